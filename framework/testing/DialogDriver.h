// Drives the modal dialog that the code under test opens next, from a thread timer: the
// action fills its fields and presses its buttons; the timer keeps ticking, so an action can
// answer the dialog step by step (`Step` counts the ticks it was called for). When no dialog
// appears in time every visible window of the thread is closed, so that a dialog that cannot
// be driven fails the test instead of hanging it.
#pragma once
#include <windows.h>

#include <functional>

#include "ThreadWindows.h"

namespace tolq::testing {

class DialogDriver {
 public:
  // The action returns true once it is done with the dialog.
  using Action = std::function<bool(HWND dialog, int step)>;

  explicit DialogDriver(Action action) : action_(std::move(action)) {
    active_ = this;
    timer_ = SetTimer(nullptr, 0, kTickMs, Tick);
  }
  ~DialogDriver() {
    KillTimer(nullptr, timer_);
    active_ = nullptr;
  }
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
  static constexpr DWORD kGiveUpMs = 30000;

  static void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD) {
    DialogDriver* self = active_;
    if (!self || self->done_)
      return;
    HWND dialog = FindAnyThreadDialog();
    if (!dialog) {
      if (!self->dialog_ && GetTickCount() - self->start_ > kGiveUpMs)
        CloseVisibleThreadWindows();
      return;
    }
    self->dialog_ = dialog;
    self->done_ = self->action_(dialog, self->step_++);
  }

  static inline DialogDriver* active_ = nullptr;
  Action action_;
  UINT_PTR timer_ = 0;
  DWORD start_ = GetTickCount();
  HWND dialog_ = nullptr;
  int step_ = 0;
  bool done_ = false;
};

}  // namespace tolq::testing
