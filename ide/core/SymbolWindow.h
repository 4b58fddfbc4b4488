// The symbol window: the root component's symbol of the active diagram, in the top-right
// corner of the diagram's window.
#pragma once
#include <windows.h>

#include "ide/core/EventDispatcher.h"

// Message 1041: wParam the root component node, lParam the diagram's view-0 window (both 0
// when no diagram remains).
inline constexpr UINT kSymbolWindowShow = WM_USER + 17;

// Where a program keeps the window's template (an empty dialog) and its context menu, whose
// commands go to the frame. Closing the window sends the program's command 118 (the option).
struct SymbolWindowResources {
  HINSTANCE instance;
  UINT dialog;
  UINT contextMenu;
};
inline constexpr UINT kSymbolWindowOptionCommand = 118;

// A view's requests about the tool window: 1028 makes the window it names the tool window
// (App().symbolWindow), 1026 has the tool window place and draw itself anew.
void TakeToolWindowRequest(const HostRequest& request);

// Creates the symbol window owned by the window; it shows nothing until 1041.
HWND CreateSymbolWindow(HWND owner, const SymbolWindowResources& resources);

// The symbol window (App().symbolWindow) lying over `view` is drawn again where a paint of the
// view covered it; `painted` is in the view's client pixels.
void RedrawSymbolWindowOverlap(HWND view, const RECT& painted);
