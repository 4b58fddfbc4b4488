#include "WindowPlacement.h"

namespace tolq {

void CenterWindowOver(HWND window, HWND reference) {
  const int screenWidth = GetSystemMetrics(SM_CXSCREEN);
  const int screenHeight = GetSystemMetrics(SM_CYSCREEN);
  RECT area{0, 0, screenWidth, screenHeight};
  if (reference && !IsIconic(reference))
    GetWindowRect(reference, &area);
  RECT client;
  GetClientRect(window, &client);
  RECT current;
  GetWindowRect(window, &current);
  const int width = current.right - current.left;
  const int height = current.bottom - current.top;
  // Inside the screen at the left and top edges first, then at the right and bottom ones: a
  // window wider than the screen ends at its right edge.
  int x = area.left + (area.right - area.left - client.right) / 2;
  int y = area.top + (area.bottom - area.top - client.bottom) / 2;
  if (x < 0)
    x = 0;
  if (y < 0)
    y = 0;
  if (x + width > screenWidth)
    x = screenWidth - width;
  if (y + height > screenHeight)
    y = screenHeight - height;
  SetWindowPos(window, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

}  // namespace tolq
