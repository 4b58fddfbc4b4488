// The designer's component view: bound by the component designer (standard message 4096) to
// the class it edits, it draws the class's I/O functions as a list of 16-pixel lines in the
// diagram view, answers a right click on a line with the designer's commands for that
// function, and adds connectors to its own node's tables on the designer's request (4097,
// 4098). The designer's objects are held as the plain interfaces of DesignerInterfaces.h,
// valid while the designer keeps its document; nothing of the binding is saved (the element
// saves only its view section).
#pragma once
#include <windows.h>

#include <cstdint>
#include <string>

#include "ConnectorEntry.h"
#include "designer/model/DesignerInterfaces.h"
#include "framework/ElemObjectUIWindow.h"
#include "base/Handles.h"
#include "engine/include/TolqEngine.h"

namespace tolq::dsgcom {

inline constexpr int kLineHeight = 16;
inline constexpr int kMaxNameInMenu = 199;
inline constexpr COLORREF kOwnColor = RGB(0, 0, 0);
inline constexpr COLORREF kOverriddenColor = RGB(0, 0, 255);
inline constexpr COLORREF kInheritedColor = RGB(255, 0, 255);
inline constexpr COLORREF kDeclaredSeparatorColor = RGB(255, 0, 255);

// The context-menu line of a function: its name (at most 199 characters) and its kind word in
// brackets, then a blank ("Zaehlen (Eingang) ").
std::string EntryText(const designer::IIODesc& function);

class CTolqDsgCom : public CElemObjectUIWindow {
 public:
  CTolqDsgCom();
  ~CTolqDsgCom() override;

  HRESULT UnpackData() override;
  HRESULT PackData() override;
  void OnReset() override;
  void OnStandardMessage(BSTMESSAGE* msg) override;
  void OnDraw(int view, HDC hdc, RECT* drawRect) override;
  void OnMouseMessage(MOUSEMESSAGE* msg) override;

  // Adds one connector to the bound node's input or output table: false when nothing bound,
  // the table could not grow (the box "interner Fehler" is shown) or the node is damaged.
  bool AddConnector(ConnectorTable table, int format, const designer::ConnectorRequest* placement);

  bool Bound() const { return elementClass_ && instance_; }
  ComponentNode* ConnectorNode() const { return node_; }

 private:
  void Bind(const designer::ViewBinding& binding);
  void Release();
  // The element's rectangle mapped into view 0: the box drawn and the area clicks hit.
  RECT Box() const;
  HMENU BuildMenu(const designer::IFuncRef& ref, const designer::IIODesc& function) const;

  designer::IDllDesc* document_ = nullptr;
  designer::IElemDesc* elementClass_ = nullptr;
  HWND designerWindow_ = nullptr;
  EngineInstance* instance_ = nullptr;  // one reference held
  ComponentNode* node_ = nullptr;       // engine memory, not owned
};

}  // namespace tolq::dsgcom
