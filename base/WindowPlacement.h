// Where a dialog or popup goes on the screen.
#pragma once
#include <windows.h>

namespace tolq {

// Centres the window's client size over the reference window (the screen when there is none
// or it is minimised), then moves it back inside the screen where it sticks out at an edge.
void CenterWindowOver(HWND window, HWND reference);

}  // namespace tolq
