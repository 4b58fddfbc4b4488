// Text displays: one line of text painted by the library's own "TextAnzeige" window,
// centred in the component's rectangle in its font and colours. CText reports a press
// (output 3) and release (output 4) of the left mouse button; input 7 sets the text, input 8
// moves the display (while the diagram runs it stays where it was moved). CText2 adds input
// 9, which repaints at once without erasing.
//
// Stored records before the component block: ["Version 01.0000" of CText2] "Version 01.0001"
// and the colour-table image. A CText2 block whose first record is not its own version is
// read as a CText block.
#pragma once
#include <windows.h>

#include <string>

#include "UIComponent.h"

namespace tolq::ui {

inline constexpr int kPropTextDisplayText = kPropText;

// Data of input 8.
struct MoveRecord {
  std::int32_t x, y, width, height;
};
static_assert(sizeof(MoveRecord) == 16);

class CText : public CUIComponent {
 public:
  CText();

  HRESULT UnpackData() override;
  HRESULT PackData() override;
  void OnCreateWindow() override;
  void OnDraw(int view, HDC hdc, RECT* drawRect) override;
  int OnRunMode(int runMode) override;
  void ApplyProperty(int id, const VARIANT& value) override;
  HBRUSH GetBackgroundBrush(HDC dc) override;

  virtual void SetText(int length, const char* text);
  virtual void MoveTo(int x, int y, int width, int height);
  // The display window's mouse: output 3 on a press, 4 on a release (window route).
  void OnDisplayButton(UINT message);
  // WM_PAINT of the display window.
  void PaintDisplay(HWND window);

  bool Moved() const { return moved_; }

  void IN_Text(void* data);
  void IN_Move(void* data);

  static constexpr int kOutputPressed = 3;
  static constexpr int kOutputReleased = 4;

 protected:
  void AddPropertyPages(PROPSHEETPAGE** pages, int* count) override;
  void InitPropertyPage(HWND page) override;
  int OnPropertyPageMessage(HWND page, UINT msg, WPARAM wParam, LPARAM lParam) override;
  int ApplyPropertyPage(HWND page) override;

 private:
  void MoveToRemembered();
  bool moved_ = false;
  MoveRecord movedRect_{};
};

class CText2 : public CText {
 public:
  CText2();
  HRESULT UnpackData() override;
  HRESULT PackData() override;
  virtual void Repaint();
  void IN_Repaint(void* data);
};

}  // namespace tolq::ui
