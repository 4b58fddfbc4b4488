// The mouse pointer of the display that the test programs of the shared prefix share: one
// display, one pointer. A test there that moves the pointer, or whose code under test reads
// where it stands, holds the pointer for as long as it does, so that no other program moves it
// in between. The hold is a named mutex of the prefix's wineserver, which every program on that
// display talks to; programs on a display of their own take it too and never wait.
#pragma once
#include <windows.h>

#include <gtest/gtest.h>

#include "base/Handles.h"

namespace tolq::testing {

class PointerHeld {
 public:
  PointerHeld() : mutex_(CreateMutexA(nullptr, FALSE, kMutexName)) {
    if (!mutex_) {
      ADD_FAILURE() << "the pointer's mutex could not be made";
      return;
    }
    const DWORD waited = WaitForSingleObject(mutex_.get(), kLongestWaitMs);
    // An abandoned hold is a program that ended while it held the pointer: ours now.
    held_ = waited == WAIT_OBJECT_0 || waited == WAIT_ABANDONED;
    if (!held_)
      ADD_FAILURE() << "another test program held the pointer for longer than " << kLongestWaitMs << " ms";
  }
  ~PointerHeld() {
    if (held_)
      ReleaseMutex(mutex_.get());
  }
  PointerHeld(const PointerHeld&) = delete;
  PointerHeld& operator=(const PointerHeld&) = delete;

 private:
  static constexpr char kMutexName[] = "TolqTestPointer";
  static constexpr DWORD kLongestWaitMs = 120000;

  tolq::UniqueKernelHandle mutex_;
  bool held_ = false;
};

}  // namespace tolq::testing
