// The development environment's program-wide state (App()) as the program has it when its
// start begins (only the instance handle set), for the life of a fixture: reset when the
// fixture is made and again when it goes, so that the suites of one test program never see
// each other's windows, menus and options.
#pragma once
#include <windows.h>

#include "ide/core/AppState.h"

namespace tolq::testing {

class ScopedAppState {
 public:
  ScopedAppState() { Reset(); }
  ~ScopedAppState() { Reset(); }
  ScopedAppState(const ScopedAppState&) = delete;
  ScopedAppState& operator=(const ScopedAppState&) = delete;

  static void Reset() {
    App() = AppState{};
    App().instance = GetModuleHandleA(nullptr);
  }
};

}  // namespace tolq::testing
