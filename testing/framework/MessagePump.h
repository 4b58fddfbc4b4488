// The tests' wait for what the thread's messages bring about: timers, posted deliveries and
// the events of controls arrive only while the thread's messages are dispatched.
#pragma once
#include <windows.h>

namespace tolq::testing {

// A wait long enough for the emulated program under load.
inline constexpr DWORD kPumpTimeoutMs = 10000;

// Dispatches the thread's messages until `done` holds, each first offered to `takes` (true: it
// handled the message, as a program's loop hands its keys to its accelerators); false when
// `done` still does not hold after `timeoutMs`.
template <class Condition, class Takes>
bool PumpUntilTaking(Condition done, Takes takes, DWORD timeoutMs = kPumpTimeoutMs) {
  const DWORD start = GetTickCount();
  while (!done()) {
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
      if (takes(&message))
        continue;
      TranslateMessage(&message);
      DispatchMessageA(&message);
    }
    if (GetTickCount() - start > timeoutMs)
      return done();
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
  }
  return true;
}

// Dispatches the thread's messages until `done` holds; false when it still does not after
// `timeoutMs`.
template <class Condition>
bool PumpUntil(Condition done, DWORD timeoutMs = kPumpTimeoutMs) {
  return PumpUntilTaking(done, [](MSG*) { return false; }, timeoutMs);
}

}  // namespace tolq::testing
