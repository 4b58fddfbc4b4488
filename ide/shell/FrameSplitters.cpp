#include "ide/shell/FrameSplitters.h"

#include <algorithm>

#include "ide/core/AppState.h"
#include "ide/core/EventDispatcher.h"
#include "ide/shell/Palette.h"

namespace {

SplitterKind dragging = SplitterKind::kNone;
RECT shownBar{};  // the drag's bar on the screen while it is drawn
bool barShown = false;

// Room the confinement keeps from the frame's edges and the bar's reach beside the pointer.
constexpr int kEdgeRoom = 5;
constexpr int kBarBefore = 1;
constexpr int kBarAfter = 3;
constexpr int kBarInset = 2;

RECT ToScreen(HWND frame, RECT rect) {
  MapWindowPoints(frame, nullptr, reinterpret_cast<POINT*>(&rect), 2);
  return rect;
}

// The bar is a double focus rectangle, drawn and erased by drawing it again.
void DrawBar(const RECT& bar) {
  HDC screen = GetDC(nullptr);
  if (!screen)
    return;
  RECT inner = bar;
  DrawFocusRect(screen, &inner);
  InflateRect(&inner, -1, -1);
  DrawFocusRect(screen, &inner);
  ReleaseDC(nullptr, screen);
}

void ShowBar(const RECT& bar) {
  if (barShown)
    DrawBar(shownBar);
  shownBar = bar;
  barShown = true;
  DrawBar(shownBar);
}

void HideBar() {
  if (barShown)
    DrawBar(shownBar);
  barShown = false;
}

// The bar of a drag at the frame client point `at`, in screen coordinates.
RECT BarAt(HWND frame, const DockMetrics& metrics, SplitterKind kind, POINT at) {
  if (kind == SplitterKind::kDebug)
    return ToScreen(frame, RECT{metrics.paletteRight, at.y - kBarBefore, metrics.treeLeft, at.y + kBarAfter});
  return ToScreen(frame, RECT{at.x - kBarBefore, metrics.top + kBarInset, at.x + kBarAfter, metrics.bottom - kBarInset});
}

// Where the pointer may go during a drag, in screen coordinates: a docked window gets at most a
// third of the frame; the debug window at most the lower half of it.
RECT ConfinementOf(HWND frame, const DockMetrics& metrics, SplitterKind kind) {
  RECT client{};
  GetClientRect(frame, &client);
  if (kind == SplitterKind::kDebug)
    return ToScreen(frame, RECT{metrics.paletteRight, client.bottom / 2 + metrics.top - 2, metrics.treeLeft,
                                metrics.bottom - 1});
  RECT window{};
  GetWindowRect(frame, &window);
  const int third = (window.right - window.left) / 3;
  const RECT rows = ToScreen(frame, RECT{0, metrics.top, 0, metrics.bottom});
  if (kind == SplitterKind::kPalette)
    return RECT{window.left + kEdgeRoom, rows.top, window.left + third + kBarAfter, rows.bottom};
  return RECT{window.right - third - kBarAfter, rows.top, window.right - kEdgeRoom, rows.bottom};
}

// The drag is over: the bar goes, the pointer is free again.
void EndDrag(HWND frame) {
  dragging = SplitterKind::kNone;
  HideBar();
  ClipCursor(nullptr);
  if (frame && GetCapture() == frame)
    ReleaseCapture();
}

}  // namespace

SplitterKind SplitterAt(const DockMetrics& metrics, POINT at) {
  if (at.y < metrics.top || at.y >= metrics.bottom)
    return SplitterKind::kNone;
  if (metrics.paletteRight > 0 && at.x >= metrics.paletteRight && at.x <= metrics.paletteRight + kDockGap)
    return SplitterKind::kPalette;
  if (metrics.treeLeft < metrics.frameWidth && at.x >= metrics.treeLeft - kDockGap && at.x < metrics.treeLeft)
    return SplitterKind::kTree;
  if (at.x > metrics.paletteRight + 2 && at.x < metrics.treeLeft - kDockGap)
    return SplitterKind::kDebug;
  return SplitterKind::kNone;
}

bool TrackFrameSplitter(int mouseKind, POINT at) {
  const AppState& app = App();
  if (!app.frame)
    return false;
  if (mouseKind == kMouseLeftDown) {
    const DockMetrics metrics = CurrentDockMetrics();
    const SplitterKind kind = SplitterAt(metrics, at);
    const bool debugSplitter = kind == SplitterKind::kDebug && metrics.debugHeight > 0 && app.debugWindow;
    if (kind != SplitterKind::kPalette && kind != SplitterKind::kTree && !debugSplitter)
      return false;
    dragging = kind;
    SetCapture(app.frame);
    const RECT confinement = ConfinementOf(app.frame, metrics, kind);
    ClipCursor(&confinement);
    ShowBar(BarAt(app.frame, metrics, kind, at));
    return true;
  }
  if (dragging == SplitterKind::kNone)
    return false;
  if (mouseKind != kMouseLeftUp) {
    if (mouseKind == kMouseMove)
      ShowBar(BarAt(app.frame, CurrentDockMetrics(), dragging, at));
    return true;
  }
  const SplitterKind kind = dragging;
  EndDrag(app.frame);
  if (kind == SplitterKind::kDebug) {
    // The debug window takes the strip below the dropped splitter.
    if (app.debugWindow)
      SendMessageA(app.debugWindow, WM_SIZE, kSplitterSizeType, MAKELPARAM(0, std::max(0L, at.y)));
    return true;
  }
  const int frameWidth = CurrentDockMetrics().frameWidth;
  HWND docked = kind == SplitterKind::kPalette ? app.paletteWindow : app.structureWindow;
  const int width = ClampDockWidth(kind == SplitterKind::kPalette ? at.x : frameWidth - at.x, frameWidth);
  if (docked)
    SendMessageA(docked, WM_SIZE, kSplitterSizeType, MAKELPARAM(width, 0));
  return true;
}

void CancelFrameSplitter() {
  if (dragging != SplitterKind::kNone)
    EndDrag(App().frame);
  else if (App().frame && GetCapture() == App().frame)
    ReleaseCapture();
}

bool SetFrameSplitterCursor(HWND frame) {
  POINT at{};
  GetCursorPos(&at);
  ScreenToClient(frame, &at);
  const DockMetrics metrics = CurrentDockMetrics();
  switch (SplitterAt(metrics, at)) {
    case SplitterKind::kPalette:
    case SplitterKind::kTree:
      SetCursor(LoadCursorA(nullptr, MAKEINTRESOURCEA(32644)));  // IDC_SIZEWE
      return true;
    case SplitterKind::kDebug:
      if (metrics.debugHeight > 0)
        SetCursor(LoadCursorA(nullptr, MAKEINTRESOURCEA(32645)));  // IDC_SIZENS
      return true;
    case SplitterKind::kNone:
      break;
  }
  return false;
}
