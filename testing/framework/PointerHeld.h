// The mouse pointer of the display that the test programs of the shared prefix share: one
// display, one pointer. A test there that moves the pointer, or whose code under test reads
// where it stands, holds the pointer for as long as it does, so that no other program moves it
// in between; the user's hands of UserInput.h hold it for each move and click. The hold is a
// named mutex of the prefix's wineserver, which every program on that display talks to; a
// thread may take it again while it holds it. Programs on a display of their own take it too
// and never wait.
#pragma once
#include <windows.h>

#include "base/Handles.h"

namespace tolq::testing {

class PointerHeld {
 public:
  static constexpr DWORD kLongestWaitMs = 120000;

  PointerHeld() : mutex_(CreateMutexA(nullptr, FALSE, kMutexName)) {
    if (!mutex_)
      return;
    const DWORD waited = WaitForSingleObject(mutex_.get(), kLongestWaitMs);
    // An abandoned hold is a program that ended while it held the pointer: ours now.
    held_ = waited == WAIT_OBJECT_0 || waited == WAIT_ABANDONED;
  }
  ~PointerHeld() {
    if (held_)
      ReleaseMutex(mutex_.get());
  }
  PointerHeld(const PointerHeld&) = delete;
  PointerHeld& operator=(const PointerHeld&) = delete;

  // False when the mutex could not be made or another program held the pointer for longer
  // than kLongestWaitMs.
  bool Held() const { return held_; }

 private:
  static constexpr char kMutexName[] = "TolqTestPointer";

  tolq::UniqueKernelHandle mutex_;
  bool held_ = false;
};

}  // namespace tolq::testing
