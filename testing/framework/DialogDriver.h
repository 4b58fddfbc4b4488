// Drives the modal dialog that the code under test opens next, from a thread timer: the
// action fills its fields and presses its buttons; the timer keeps ticking, so an action can
// answer the dialog step by step (`Step` counts the ticks it was called for). When no dialog
// appears in time every visible window of the thread is closed, so that a dialog that cannot
// be driven fails the test instead of hanging it (the timer is ModalTimer's).
#pragma once
#include <windows.h>

#include <functional>

#include "ModalTimer.h"
#include "ThreadWindows.h"

namespace tolq::testing {

class DialogDriver {
 public:
  // The action returns true once it is done with the dialog.
  using Action = std::function<bool(HWND dialog, int step)>;

  explicit DialogDriver(Action action) : action_(std::move(action)) {}
  DialogDriver(const DialogDriver&) = delete;
  DialogDriver& operator=(const DialogDriver&) = delete;

  bool Found() const { return dialog_ != nullptr; }
  HWND Dialog() const { return dialog_; }

  static void Press(HWND dialog, int button) {
    HWND control = GetDlgItem(dialog, button);
    SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED), reinterpret_cast<LPARAM>(control));
  }
  static void Type(HWND dialog, int control, const char* text) { SetDlgItemTextA(dialog, control, text); }

 private:
  static constexpr UINT kTickMs = 50;

  // Waits until a dialog of the thread shows, then answers it until the action is done.
  bool Tick() {
    if (done_)
      return false;
    HWND dialog = FindAnyThreadDialog();
    if (!dialog)
      return !dialog_;
    dialog_ = dialog;
    done_ = action_(dialog, step_++);
    return false;
  }

  Action action_;
  HWND dialog_ = nullptr;
  int step_ = 0;
  bool done_ = false;
  ModalTimer timer_{[this] { return Tick(); }, kTickMs, ModalGroup::kDialogs};  // last: starts ticking
};

}  // namespace tolq::testing
