// The pipe's window class "SORVALRoehre": laid out on WM_SIZE, painted double-buffered over a
// copy of the parent's pixels, animated by timer 1 while animation and gradient are both on.
#pragma once
#include <windows.h>

#include "PipeDrawing.h"

namespace tolq::pipe {

inline constexpr UINT_PTR kFlowTimer = 1;

bool RegisterRoehreClass(HINSTANCE instance);
void UnregisterRoehreClass(HINSTANCE instance);
LRESULT CALLBACK RoehreWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// The flow phase that every pipe of the process shares: each animated repaint moves it.
FlowPhase& SharedFlowPhase();

}  // namespace tolq::pipe
