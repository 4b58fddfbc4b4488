/*
 * Paints pipe windows and keeps their flow animation going. A paint copies the parent's pixels to
 * an off-screen canvas, draws the pipe over them and copies the result to the window. While the
 * pipe is animated, the paint also starts a timer whose tick invalidates the window and so brings
 * on the next paint. The painting flag and the flow phase are shared by all pipe windows.
 */
#include "RoehreWindow.h"

#include "base/Handles.h"
#include "Roehre.h"
#include "framework/WindowMap.h"

namespace tolq::pipe {
namespace {

// Library-wide, on the user-interface thread: a pipe paint in progress.
bool painting = false;

// Gives null for a window that is not in the map or belongs to another kind of object, so callers
// have to test the result.
CRoehre* PipeOf(HWND window) { return dynamic_cast<CRoehre*>(HwndMapLookup(window)); }

// What lies behind the window: the parent's pixels under it.
void CopyParentPixels(HWND window, HDC target, SIZE size) {
  HWND parent = GetParent(window);
  if (!parent)
    return;
  RECT r{};
  GetWindowRect(window, &r);
  MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&r), 2);
  WindowDc parentDc(parent);
  if (parentDc)
    BitBlt(target, 0, 0, size.cx, size.cy, parentDc.get(), r.left, r.top, SRCCOPY);
}

void Paint(HWND window, CRoehre& pipe) {
  PaintDc paint(window);
  if (!paint)
    return;
  RECT client{};
  GetClientRect(window, &client);
  const SIZE size{client.right, client.bottom};
  if (size.cx <= 0 || size.cy <= 0)
    return;
  MemoryCanvas canvas(paint.get(), size.cx, size.cy);
  if (!canvas)
    return;
  CopyParentPixels(window, canvas.dc(), size);
  DrawPipe(canvas.dc(), pipe.Sections(), pipe.Look(), PipeMarkers{pipe.Editing(), pipe.SelectedSection()},
           SharedFlowPhase());
  canvas.CopyTo(paint.get());
}

}  // namespace

// Created at the first call and kept until the process ends, so references to it stay valid.
FlowPhase& SharedFlowPhase() {
  static FlowPhase phase;
  return phase;
}

LRESULT CALLBACK RoehreWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_SIZE:
      if (CRoehre* pipe = PipeOf(window))
        pipe->Layout();
      break;
    case WM_PAINT: {
      CRoehre* pipe = PipeOf(window);
      // A paint that arrives while another pipe paint is running is skipped, not nested.
      if (!pipe || painting) {
        // Validated all the same, so that no stream of WM_PAINT follows.
        PaintDc skipped(window);
        return 0;
      }
      painting = true;
      Paint(window, *pipe);
      painting = false;
      if (pipe->Animated())
        SetTimer(window, kFlowTimer, static_cast<UINT>(pipe->Settings().interval), nullptr);
      return 0;
    }
    case WM_ERASEBKGND:
      // Reports the background as erased: the canvas covers the whole client area, and erasing
      // first would flicker.
      return 1;
    case WM_TIMER:
      if (wParam == kFlowTimer) {
        // The timer is stopped and set anew, so each tick counts as a single shot and takes up a
        // changed interval. Setting it here as well keeps the ticks coming when no paint follows.
        KillTimer(window, kFlowTimer);
        InvalidateRect(window, nullptr, FALSE);
        CRoehre* pipe = PipeOf(window);
        if (pipe && pipe->Animated())
          SetTimer(window, kFlowTimer, static_cast<UINT>(pipe->Settings().interval), nullptr);
        return 0;
      }
      break;
    default:
      break;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

bool RegisterRoehreClass(HINSTANCE instance) {
  WNDCLASSA wc{};
  wc.style = 0;
  wc.lpfnWndProc = RoehreWndProc;
  wc.hInstance = instance;
  wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(LTGRAY_BRUSH));
  wc.lpszClassName = kRoehreWindowClass;
  return RegisterClassA(&wc) != 0;
}

void UnregisterRoehreClass(HINSTANCE instance) { UnregisterClassA(kRoehreWindowClass, instance); }

}  // namespace tolq::pipe
