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
// Reach of the docked windows' edges for a press: the palette's right of its width, the
// tree's left of the frame's width less the tree's.
constexpr int kPaletteEdgeReach = 2;
constexpr int kTreeEdgeReach = 11;
// Offsets of the dropped position the windows are told.
constexpr int kDebugDropAbove = 2;
constexpr int kPaletteDropLeft = 1;
constexpr int kTreeDropRight = 2;

int WindowWidth(HWND window) {
  RECT rect{};
  if (!window || !GetWindowRect(window, &rect))
    return 0;
  return rect.right - rect.left;
}

// The widths of the frame and its docked windows now; the tree counts while it is docked.
SplitterWidths CurrentSplitterWidths(const AppState& app) {
  SplitterWidths widths;
  widths.frame = WindowWidth(app.frame);
  widths.palette = WindowWidth(app.paletteWindow);
  if (app.structureWindow && (GetWindowLongA(app.structureWindow, GWL_STYLE) & WS_CHILD))
    widths.tree = WindowWidth(app.structureWindow);
  return widths;
}

HWND WindowOf(const AppState& app, SplitterKind kind) {
  switch (kind) {
    case SplitterKind::kPalette:
      return app.paletteWindow;
    case SplitterKind::kTree:
      return app.structureWindow;
    case SplitterKind::kDebug:
      return app.debugWindow;
    case SplitterKind::kNone:
      break;
  }
  return nullptr;
}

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

SplitterKind PressedSplitter(const SplitterWidths& widths, bool debugShown, POINT at) {
  const int paletteEdge = widths.palette + kPaletteEdgeReach;
  const int treeEdge = widths.frame - widths.tree - kTreeEdgeReach;
  if (at.x <= paletteEdge)
    return SplitterKind::kPalette;
  if (at.x >= treeEdge)
    return SplitterKind::kTree;
  return debugShown ? SplitterKind::kDebug : SplitterKind::kNone;
}

SplitterDrop DropOf(SplitterKind drag, int clientWidth, POINT at) {
  if (drag == SplitterKind::kNone)
    return {};
  if (drag == SplitterKind::kDebug)
    return {SplitterKind::kDebug, MAKELPARAM(at.x, at.y - kDebugDropAbove)};
  if (at.x < clientWidth / 2)
    return {SplitterKind::kPalette, MAKELPARAM(at.x - kPaletteDropLeft, at.y)};
  return {SplitterKind::kTree, MAKELPARAM(at.x + kTreeDropRight, at.y)};
}

bool TrackFrameSplitter(int mouseKind, POINT at) {
  const AppState& app = App();
  if (!app.frame)
    return false;
  if (mouseKind == kMouseLeftDown) {
    const DockMetrics metrics = CurrentDockMetrics();
    const bool debugShown = metrics.debugHeight > 0 && app.debugWindow;
    const SplitterKind kind = PressedSplitter(CurrentSplitterWidths(app), debugShown, at);
    if (kind == SplitterKind::kNone)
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
  RECT client{};
  GetClientRect(app.frame, &client);
  const SplitterDrop drop = DropOf(kind, client.right, at);
  if (HWND window = WindowOf(app, drop.window))
    SendMessageA(window, WM_SIZE, kSplitterSizeType, drop.position);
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
