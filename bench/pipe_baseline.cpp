/*
 * Animates a window through a chain in which each step starts the next: a paint ends by setting a
 * timer, and its tick invalidates the window, which brings the next paint. The thread's message
 * loop has to keep running for the frame count to grow.
 */
#include "pipe_baseline.h"

namespace {

constexpr UINT_PTR kTimer = 1;
constexpr char kClass[] = "TolqPipeBaseline";
long frames = 0;

LRESULT CALLBACK BaselineProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_ERASEBKGND:
      // Reports the background as erased, since the BitBlt covers the whole client area.
      return 1;
    case WM_PAINT: {
      PAINTSTRUCT paint;
      HDC dc = BeginPaint(window, &paint);
      RECT client;
      GetClientRect(window, &client);
      HDC memory = CreateCompatibleDC(dc);
      HBITMAP bitmap = CreateCompatibleBitmap(dc, client.right, client.bottom);
      HGDIOBJ previous = SelectObject(memory, bitmap);
      FillRect(memory, &client, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
      BitBlt(dc, 0, 0, client.right, client.bottom, memory, 0, 0, SRCCOPY);
      // Puts the old bitmap back first, because a bitmap still selected into a DC must not be
      // deleted.
      SelectObject(memory, previous);
      DeleteObject(bitmap);
      DeleteDC(memory);
      EndPaint(window, &paint);
      ++frames;
      SetTimer(window, kTimer, 1, nullptr);
      return 0;
    }
    case WM_TIMER:
      // A timer repeats until killed; stopping it here gives one tick per paint.
      KillTimer(window, kTimer);
      InvalidateRect(window, nullptr, FALSE);
      return 0;
    default:
      return DefWindowProcA(window, message, wParam, lParam);
  }
}

}  // namespace

HWND CreateBaselineWindow(HWND parent, int width, int height) {
  WNDCLASSA wc{};
  wc.lpfnWndProc = BaselineProc;
  wc.hInstance = GetModuleHandleA(nullptr);
  wc.lpszClassName = kClass;
  RegisterClassA(&wc);
  return CreateWindowExA(0, kClass, "", WS_CHILD | WS_VISIBLE, 0, 0, width, height, parent, nullptr,
                         GetModuleHandleA(nullptr), nullptr);
}

long BaselineFrames() { return frames; }
