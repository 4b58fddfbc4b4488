// Keys held for a scope. HeldShift: the shift key pressed through the system's input, for
// code that reads the asynchronous key state; the state follows the input only once the
// system has taken it in, so each press waits (a bounded while) until it shows.
// ThreadKeyState: a key up or down in this thread's own key state only, as GetKeyState reads
// it while a message is handled; no input reaches the system or another program.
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

class ThreadKeyState {
 public:
  ThreadKeyState(int key, bool down) : key_(key) { Set(down ? kDown : 0); }
  ~ThreadKeyState() { Set(0); }
  ThreadKeyState(const ThreadKeyState&) = delete;
  ThreadKeyState& operator=(const ThreadKeyState&) = delete;

 private:
  static constexpr BYTE kDown = 0x80;
  static constexpr int kKeyCount = 256;

  void Set(BYTE state) const {
    BYTE keys[kKeyCount] = {};
    GetKeyboardState(keys);
    keys[key_] = state;
    SetKeyboardState(keys);
  }

  int key_;
};

}  // namespace tolq::testing
