// The shift key held for a scope, for code that reads the asynchronous key state. The state
// follows the input only once the system has taken it in: each press waits (a bounded while)
// until it shows.
#pragma once
#include <windows.h>

#include <gtest/gtest.h>

#include "HostWindow.h"

namespace tolq::testing {

class HeldShift {
 public:
  HeldShift() { Press(0); }
  ~HeldShift() { Press(KEYEVENTF_KEYUP); }
  HeldShift(const HeldShift&) = delete;
  HeldShift& operator=(const HeldShift&) = delete;

 private:
  static constexpr int kStateChecks = 200;
  static constexpr DWORD kCheckPauseMs = 5;

  static void Press(DWORD flags) {
    INPUT input{};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = VK_SHIFT;
    input.ki.dwFlags = flags;
    SendInput(1, &input, sizeof input);
    const bool down = (flags & KEYEVENTF_KEYUP) == 0;
    for (int check = 0; check < kStateChecks; ++check) {
      HostWindow::PumpPending();
      if (((GetAsyncKeyState(VK_SHIFT) & 0x8000) != 0) == down)
        return;
      Sleep(kCheckPauseMs);
    }
    ADD_FAILURE() << "the shift key's state did not follow the input";
  }
};

}  // namespace tolq::testing
