// Push buttons: CButton, the base the push buttons share with the check boxes and radio
// buttons (an optional picture shown instead of the caption); CCommandButton, which sends a
// pulse on output 3 when clicked, may be the default button of its window, can be clicked by
// a function key, ESC or RETURN while the diagram runs and shows a tool tip; and
// CCommandButton2, which also sends pulses when the left mouse button goes down (output 4)
// and up (output 5) on it.
//
// Stored records before the component block: ["Version 01.0000" of CCommandButton2]
// "Version 01.0000" (CCommandButton), "Version 01.0001" (CButton), 4 bytes stretch, 4 bytes
// picture size, and with a size the picture (a whole BMP file).
//
// Hot keys match on the key alone: a button with RETURN also fires on Ctrl+RETURN, and
// of two components with one key only the one registered first is served.
#pragma once
#include <windows.h>

#include <cstdint>
#include <vector>

#include "UIComponent.h"
#include "UiLibrary.h"

namespace tolq::ui {

class CButton : public CUIComponent {
 public:
  CButton();

  HRESULT UnpackData() override;
  HRESULT PackData() override;
  void OnDraw(int view, HDC hdc, RECT* drawRect) override {}
  void OnCreateWindow() override { ApplyPicture(); }

  // Shows the picture on the control, fitted into its client area less 3 pixels a side.
  void ApplyPicture();
  // The size a picture of w x h gets on a client area of cw x ch (already less the border).
  static SIZE FittedSize(int width, int height, int clientWidth, int clientHeight, bool stretch);

  const std::vector<BYTE>& Picture() const { return picture_; }
  void SetPicture(std::vector<BYTE> picture) { picture_ = std::move(picture); }
  bool Stretch() const { return stretch_ != 0; }
  void SetStretch(bool stretch) { stretch_ = stretch ? 1 : 0; }
  HBITMAP ShownBitmap() const { return shown_.get(); }

 protected:
  void SavePropertyBackup() override;
  void RestorePropertyBackup() override;
  void ReleasePropertyBackup() override;

 private:
  std::vector<BYTE> picture_;
  std::int32_t stretch_ = 0;
  std::vector<BYTE> pictureBackup_;
  std::int32_t stretchBackup_ = 0;
  tolq::UniqueBitmap shown_;
};

class CCommandButton : public CButton, public HotKeyTarget {
 public:
  CCommandButton();
  ~CCommandButton() override;

  HRESULT UnpackData() override;
  HRESULT PackData() override;
  void OnDraw(int view, HDC hdc, RECT* drawRect) override { CElemObjectUIWindow::OnDraw(view, hdc, drawRect); }
  void OnCreateWindow() override;
  int OnRunMode(int runMode) override;
  int DestroyObjectWindow() override;
  void OnGUIMessage(GUIMESSAGE* msg) override;

  void ApplyProperty(int id, const VARIANT& value) override;
  HBRUSH GetBackgroundBrush(HDC dc) override;
  int DefaultButtonState() const override { return GetBoolProperty(kPropDefault) ? 1 : 0; }
  void OnHotKeysSwitched(bool on) override;
  void HotKeyPressed() override;

  void RegisterButtonHotKey();
  virtual void UnregisterButtonHotKey();
  // The virtual key of a Hotkey value: 1-12 F1-F12, 13 ESC, 14 RETURN, above 14 the value
  // itself; 0 for none (0, negative or beyond 255).
  static int HotKeyVirtualKey(int value);
  // The key registered now (0: none).
  int RegisteredHotKey() const { return registeredKey_; }

 protected:
  void AddPropertyPages(PROPSHEETPAGE** pages, int* count) override;
  void InitPropertyPage(HWND page) override;
  int OnPropertyPageMessage(HWND page, UINT msg, WPARAM wParam, LPARAM lParam) override;
  int ApplyPropertyPage(HWND page) override;

  void OnClicked() { SendPulse(kOutputClicked); }
  static constexpr int kOutputClicked = 3;

 private:
  void UpdateHotKey();
  void UpdateToolTip();
  void ShowCaptionMode(HWND page, bool pictureMode);
  void DrawPreview(HWND page);

  int registeredKey_ = 0;
  RECT lastClient_{};
  std::string pageTitle_;
};

class CCommandButton2 : public CCommandButton {
 public:
  CCommandButton2();

  HRESULT UnpackData() override;
  HRESULT PackData() override;
  bool OnControlLeftButton(UINT message) override;
  void UnregisterButtonHotKey() override;

  static constexpr int kOutputPressed = 4;
  static constexpr int kOutputReleased = 5;

 private:
  bool pressRefused_ = false;
};

}  // namespace tolq::ui
