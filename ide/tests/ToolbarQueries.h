// Reading the frame's tool-bar buttons back through the rebar, for tests.
#pragma once
#include <windows.h>
#include <commctrl.h>

#include "ide/core/AppState.h"

namespace tolq::testing {

// The tool bar of the rebar's band that has the command, or null.
inline HWND ToolbarWithCommand(UINT command) {
  HWND rebar = App().rebar;
  const int bands = rebar ? static_cast<int>(SendMessageA(rebar, RB_GETBANDCOUNT, 0, 0)) : 0;
  for (int index = 0; index < bands; ++index) {
    REBARBANDINFOA band{};
    band.cbSize = REBARBANDINFOA_V6_SIZE;
    band.fMask = RBBIM_CHILD;
    SendMessageA(rebar, RB_GETBANDINFOA, index, reinterpret_cast<LPARAM>(&band));
    if (band.hwndChild && SendMessageA(band.hwndChild, TB_COMMANDTOINDEX, command, 0) != -1)
      return band.hwndChild;
  }
  return nullptr;
}

// Whether the command's button is enabled (false when no band has it).
inline bool ToolbarButtonEnabled(UINT command) {
  HWND toolbar = ToolbarWithCommand(command);
  return toolbar && SendMessageA(toolbar, TB_ISBUTTONENABLED, command, 0) != 0;
}

}  // namespace tolq::testing
