/*
 * Keeps one flag, set by DetectRuntimeMode from the calling thread's windows and read by
 * IsRuntimeMode.
 */
#include "LibraryState.h"

#include <windows.h>

namespace tolq {

namespace {

bool runtimeMode = false;

BOOL CALLBACK FindRuntimeWindow(HWND window, LPARAM found) {
  char name[260];
  if (GetClassNameA(window, name, sizeof name) > 0 &&
      lstrcmpiA(name, "SorvaMdiChild-Runtime") == 0) {
    *reinterpret_cast<bool*>(found) = true;
    // FALSE ends the enumeration at the first match; without one, found stays false.
    return FALSE;
  }
  return TRUE;
}

}  // namespace

bool IsRuntimeMode() { return runtimeMode; }

void DetectRuntimeMode() {
  bool found = false;
  EnumThreadWindows(GetCurrentThreadId(), &FindRuntimeWindow, reinterpret_cast<LPARAM>(&found));
  runtimeMode = found;
}

}  // namespace tolq
