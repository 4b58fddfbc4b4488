// The tool bar component CSymbolleiste (type 28): a Windows tool bar in the user-interface
// view whose buttons show the pictures of an image list handed over on input 8 (only lists
// issued by the library's image list components are taken). Each button has an id (its
// command is id + 40000, the id of a menu item of the container's menu), a style, a state and
// a tool tip. A click sends the id on output 3; input 7 sets a button's state {id, state:
// 1 visible, 2 enabled, 4 checked}, input 9 asks it (output 4).
//
// Stored records before the component block: "Version 01.0000" | count (2) | current (2) |
// width (2) | height (2) | per button the 20-byte TBBUTTON, the tool tip's length with its zero
// (2) and the tool tip. The image list is not stored.
#pragma once
#include <windows.h>
#include <commctrl.h>

#include <cstdint>
#include <string>
#include <vector>

#include "base/Handles.h"
#include "UIComponent.h"

namespace tolq::ui {

inline constexpr int kPropTooltips = 291;
inline constexpr int kPropBarAlign = 243;
inline constexpr int kPropItemCount = 600;
inline constexpr int kToolbarCommandBase = 40000;

// The button record as the tool bar takes it (TBBUTTON of 32-bit Windows).
struct ToolbarButtonRecord {
  std::int32_t image;
  std::int32_t command;
  BYTE state;
  BYTE style;
  BYTE reserved[2];
  std::uint32_t data;
  std::int32_t text;
};
static_assert(sizeof(ToolbarButtonRecord) == 20 && sizeof(TBBUTTON) == 20);

struct ToolbarButton {
  ToolbarButtonRecord record;
  std::string tooltip;
};
using ToolbarButtons = std::vector<ToolbarButton>;

// Button-state bits of inputs 7 and 9.
enum ButtonStateBit : int { kButtonVisible = 1, kButtonEnabled = 2, kButtonChecked = 4 };

// The tool bar's state byte for the input's bits, other bits kept.
BYTE ToolbarState(BYTE current, int bits);
// The input's bits of a tool bar state.
int ButtonStateBits(BYTE state);
// Inserts a new button (image 0, enabled, button style) at the position; its id is 1 + the
// highest id of the bar (0 for the first). Returns the position.
int InsertToolbarButton(ToolbarButtons* buttons, int position);

// Data of input 7.
struct ButtonStateInput {
  std::int32_t id;
  std::int32_t state;
};
static_assert(sizeof(ButtonStateInput) == 8);

class CSymbolleiste : public CUIComponent {
 public:
  CSymbolleiste();
  ~CSymbolleiste() override;

  HRESULT UnpackData() override;
  HRESULT PackData() override;
  void OnCreateWindow() override;
  int DestroyObjectWindow() override;
  void OnGUIMessage(GUIMESSAGE* msg) override;
  void OnDraw(int view, HDC hdc, RECT* drawRect) override;
  int OnRunMode(int runMode) override;
  void ApplyProperty(int id, const VARIANT& value) override;

  virtual void SetButtonState(int id, int state);
  virtual void SetImageList(HIMAGELIST list);
  virtual void GetButtonState(int id);
  virtual int RunModeHook() { return 1; }

  const ToolbarButtons& Buttons() const { return buttons_; }
  void SetButtons(ToolbarButtons buttons);
  int ButtonWidth() const { return width_; }
  int ButtonHeight() const { return height_; }
  void RebuildButtons();

  void IN_SetState(void* data);
  void IN_SetImageList(void* data);
  void IN_GetState(void* data);

  static constexpr int kInputSetState = 7, kInputImageList = 8, kInputGetState = 9;
  static constexpr int kOutputClicked = 3, kOutputState = 4;

 protected:
  void AddPropertyPages(PROPSHEETPAGE** pages, int* count) override;
  void InitPropertyPage(HWND page) override;
  int OnPropertyPageMessage(HWND page, UINT msg, WPARAM wParam, LPARAM lParam) override;
  int ApplyPropertyPage(HWND page) override;
  void SavePropertyBackup() override;
  void RestorePropertyBackup() override;
  void ReleasePropertyBackup() override;

 private:
  void ShowCurrentButton(HWND page);
  void ShowPreview(HWND page, const ToolbarButton* button);
  void SetIndexRange(HWND page) const;
  ToolbarButton* Current();

  HIMAGELIST imageList_ = nullptr;
  int width_ = 16, height_ = 16;
  int current_ = 0;
  ToolbarButtons buttons_;
  ToolbarButtons backupButtons_;
  int backupWidth_ = 16, backupHeight_ = 16, backupCurrent_ = 0;
  std::string buttonsTitle_, generalTitle_;
  HBITMAP previewOwnImage_ = nullptr;  // the preview button's image before the page showed one
  tolq::UniqueBitmap previewImage_;
};

}  // namespace tolq::ui
