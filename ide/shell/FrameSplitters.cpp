#include "ide/shell/FrameSplitters.h"

#include <algorithm>

#include "ide/core/AppState.h"
#include "ide/core/EventDispatcher.h"
#include "ide/shell/Palette.h"

namespace {

SplitterKind dragging = SplitterKind::kNone;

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
    return true;
  }
  if (dragging == SplitterKind::kNone)
    return false;
  if (mouseKind != kMouseLeftUp)
    return true;
  const SplitterKind kind = dragging;
  dragging = SplitterKind::kNone;
  if (GetCapture() == app.frame)
    ReleaseCapture();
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
  dragging = SplitterKind::kNone;
  if (App().frame && GetCapture() == App().frame)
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
