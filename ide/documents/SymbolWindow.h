// The symbol window: the root component's symbol of the active diagram, in the top-right
// corner of the diagram's window.
#pragma once
#include <windows.h>

// Message 1041: wParam the root component node, lParam the diagram's view-0 window (both 0
// when no diagram remains).
inline constexpr UINT kSymbolWindowShow = WM_USER + 17;

// Creates the symbol window (dialog 142) owned by the window; it shows nothing until 1041.
HWND CreateSymbolWindow(HWND owner);
