// The navigator (type 7): a row of up to eight icon buttons in the user-interface view —
// first, previous, next, last, discard, save, delete, new — whose clicks send the button's
// number on output 2 (through the window route: the click comes outside a delivery). Inputs
// 3 to 7 enable and disable groups of the shown buttons; which buttons are shown is chosen on
// the component's own property sheet.
//
// Stored record: the 25-byte block {"Version 01.0000", 9 flags: the navigator window, then
// buttons 1 to 8 (1 shown)}, taken only whole.
#pragma once
#include <windows.h>

#include <array>
#include <cstdint>
#include <initializer_list>

#include "framework/ElemObjectUIWindow.h"
#include "NavButtonOrder.h"

namespace tolq::db {

// Width of one button in a freshly made navigator window, and the window's height.
inline constexpr int kNavButtonWidth = 40;
inline constexpr int kNavHeight = 50;

struct NavBlock {
  char version[16];
  uint8_t flags[1 + kNavButtonCount];  // [0] the navigator window, [n] button n
};
static_assert(sizeof(NavBlock) == 25);

void RegisterNavigatorClass(HINSTANCE instance);
void UnregisterNavigatorClass(HINSTANCE instance);

class CNavButtons : public CElemObjectUIWindow {
 public:
  static constexpr int kOutputClicked = 2;

  CNavButtons();
  ~CNavButtons() override;

  HRESULT UnpackData() override;
  HRESULT PackData() override;
  void OnGUIMessage(GUIMESSAGE* msg) override;
  void OnCreateWindow() override;
  int DestroyObjectWindow() override;

  virtual void EnableFirstPrevious(int32_t value);
  virtual void EnableNextLast(int32_t value);
  virtual void EnableEditing(int32_t value);
  virtual void EnableAll();
  virtual void DisableAll();

  // Inputs 3 to 7.
  void InFirstPrevious(void* data);
  void InNextLast(void* data);
  void InEditing(void* data);
  void InEnableAll(void* data);
  void InDisableAll(void* data);

  bool Shown(int button) const { return block_.flags[button] != 0; }
  void SetShown(int button, bool shown) { block_.flags[button] = shown ? 1 : 0; }
  // Button n's window (null when not made), the navigator window for 0.
  HWND Window(int index) const { return windows_[index]; }
  // Destroys the buttons and makes the shown ones again, all disabled.
  void CreateButtons();
  // Places the shown buttons over the navigator window's client area.
  void LayoutButtons();
  // A click of button n: its number on output 2, through the window route.
  void Clicked(int button);

  // The property sheet; its result.
  int ShowPropertySheet();
  // The page's Apply: the flags from its check boxes, the buttons made again.
  void ApplyPage(HWND page);

 private:
  void Enable(std::initializer_list<int> buttons, bool enable);
  static INT_PTR CALLBACK PageProc(HWND page, UINT msg, WPARAM wParam, LPARAM lParam);

  NavBlock block_;
  std::array<HWND, 1 + kNavButtonCount> windows_{};
  std::array<int, 1 + kNavButtonCount> places_{};
};

// The check box of button n on the property page.
int NavCheckBoxOf(int button);

}  // namespace tolq::db
