/*
 * Registers a window class whose procedure paints by filling a client-sized memory bitmap and
 * copying it across, and counts those paints in one total for the class.
 */
#include "pview_baseline.h"

namespace tolq::bench {

namespace {

// Never reset, so a caller takes the difference of two readings.
int paints = 0;

LRESULT CALLBACK PlainPaintProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message != WM_PAINT)
    return DefWindowProcA(window, message, wParam, lParam);
  PAINTSTRUCT paint;
  // Validates the update region; without this WM_PAINT would keep coming.
  HDC dc = BeginPaint(window, &paint);
  RECT client;
  GetClientRect(window, &client);
  HDC memory = CreateCompatibleDC(dc);
  HBITMAP bitmap = CreateCompatibleBitmap(dc, client.right, client.bottom);
  HGDIOBJ old = SelectObject(memory, bitmap);
  HBRUSH brush = CreateSolidBrush(RGB(192, 192, 192));
  FillRect(memory, &client, brush);
  DeleteObject(brush);
  BitBlt(dc, 0, 0, client.right, client.bottom, memory, 0, 0, SRCCOPY);
  // A bitmap still selected into a device context cannot be deleted, so the old one goes back
  // first.
  SelectObject(memory, old);
  DeleteObject(bitmap);
  DeleteDC(memory);
  EndPaint(window, &paint);
  ++paints;
  return 0;
}

}  // namespace

const char* PlainPaintClass() {
  // The initialiser runs on the first call only.
  static const ATOM atom = [] {
    WNDCLASSA wc{};
    wc.lpfnWndProc = &PlainPaintProc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = "TolqPlainPaint";
    return RegisterClassA(&wc);
  }();
  (void)atom;
  return "TolqPlainPaint";
}

int PlainPaintCount() { return paints; }

}  // namespace tolq::bench
