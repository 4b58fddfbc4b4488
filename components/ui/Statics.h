// Passive components on the system's static control ("SORVAStatic"): CStaticText, a label
// whose caption the diagram can set (input 7), and CStaticFrame, an empty rectangle of edges
// and background that groups other components and is picked only near its edges.
//
// Stored records before the component block: the version ("Version 01.0002" text,
// "Version 01.0001" frame) and the colour-table image. The frame always takes the record
// after its version as its colour table; with another version it keeps its defaults.
// The frame's visible input (6) does nothing: it is shown and hidden through property 20.
#pragma once
#include <windows.h>

#include <string>

#include "UIComponent.h"

namespace tolq::ui {

// Static control types (one enumerated field of the style, not bits).
inline constexpr DWORD kStaticTypeMask = SS_TYPEMASK;

class CStaticText : public CUIComponent {
 public:
  CStaticText();

  HRESULT UnpackData() override;
  HRESULT PackData() override;
  void OnCreateWindow() override;
  void ApplyProperty(int id, const VARIANT& value) override;
  HBRUSH GetBackgroundBrush(HDC dc) override;

  // Input 7: at most `length` characters of the text become the caption.
  virtual void SetCaption(int length, const char* text);
  // The static type for the two alignment properties (right alignment wins over no-wrap).
  static DWORD StaticType(bool rightAligned, bool noWrap);
  void IN_Caption(void* data);

 protected:
  void AddPropertyPages(PROPSHEETPAGE** pages, int* count) override;
  void InitPropertyPage(HWND page) override;
  int OnPropertyPageMessage(HWND page, UINT msg, WPARAM wParam, LPARAM lParam) override;
  int ApplyPropertyPage(HWND page) override;

 private:
  void ApplyStaticType();
};

class CStaticFrame : public CUIComponent {
 public:
  CStaticFrame();

  HRESULT UnpackData() override;
  HRESULT PackData() override;
  void OnCreateWindow() override;
  void OnGUIMessage(GUIMESSAGE* msg) override;
  void OnMouseMessage(MOUSEMESSAGE*) override {}
  void OnKeyMessage(KEYMESSAGE*) override {}
  void ApplyProperty(int id, const VARIANT& value) override;
  HBRUSH GetBackgroundBrush(HDC dc) override;
  bool ErasesBackground() const override { return false; }
  void SetVisible(int) override {}

 protected:
  void AddPropertyPages(PROPSHEETPAGE** pages, int* count) override;
  void InitPropertyPage(HWND page) override;
  int OnPropertyPageMessage(HWND page, UINT msg, WPARAM wParam, LPARAM lParam) override { return 0; }
  int ApplyPropertyPage(HWND page) override;
};

}  // namespace tolq::ui
