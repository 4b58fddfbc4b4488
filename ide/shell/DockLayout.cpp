/*
 * Computes where the docked tool windows and the MDI client go inside the frame.
 * CurrentDockMetrics measures the live windows into a DockMetrics, and the area functions turn
 * such a record into rectangles by arithmetic alone, so they need no windows. PlaceMdiClient joins
 * the two steps for the MDI client; it has to run after a docked window has moved, because the
 * client's edges are read from the windows' present positions.
 */
#include "ide/shell/DockLayout.h"

#include <algorithm>

#include "ide/core/AppState.h"
#include "ide/run/DebugWindow.h"
#include "ide/shell/Toolbars.h"

int ClampDockWidth(int width, int frameWidth) {
  return std::clamp(width, 0, std::max(0, frameWidth / 3));
}

int RestoredDockWidth(int stored, bool present, int frameWidth) {
  // With a frame 900 wide, no stored width or one of 0 gives 180, a stored 250 stays, and a stored
  // 400 is cut to 300.
  if (!present || stored <= 0)
    return std::max(0, frameWidth / 5);
  return ClampDockWidth(stored, frameWidth);
}

RECT MdiClientArea(const DockMetrics& metrics) {
  const LONG left = metrics.paletteRight > 0 ? metrics.paletteRight + kDockGap : 0;
  const LONG right = metrics.treeLeft < metrics.frameWidth ? metrics.treeLeft - kDockGap : metrics.frameWidth;
  // The strip above the debug window is its splitter; without the window there is none.
  const LONG bottom = metrics.bottom - (metrics.debugHeight > 0 ? metrics.debugHeight + kDockGap : 0);
  // When the docked windows leave no room, right and bottom are held at left and top, so the
  // rectangle is empty but not inverted.
  return RECT{left, metrics.top, std::max(left, right), std::max<LONG>(metrics.top, bottom)};
}

RECT PaletteArea(const DockMetrics& metrics, int width) {
  return RECT{0, metrics.top, std::max(0, width), std::max(metrics.top, metrics.bottom)};
}

RECT TreeArea(const DockMetrics& metrics, int width) {
  const LONG left = std::max(0, metrics.frameWidth - std::max(0, width));
  return RECT{left, metrics.top, metrics.frameWidth, std::max(metrics.top, metrics.bottom)};
}

RECT RectInFrame(HWND window) {
  RECT rect{};
  if (!window || !GetWindowRect(window, &rect))
    return RECT{};
  if (HWND frame = App().frame)
    MapWindowPoints(nullptr, frame, reinterpret_cast<POINT*>(&rect), 2);
  return rect;
}

DockMetrics CurrentDockMetrics() {
  const AppState& app = App();
  DockMetrics metrics;
  RECT client{};
  if (app.frame)
    GetClientRect(app.frame, &client);
  metrics.frameWidth = client.right;
  metrics.top = ToolbarAreaHeight();
  metrics.bottom = client.bottom;
  if (app.statusBar && IsWindowVisible(app.statusBar)) {
    RECT bar{};
    GetWindowRect(app.statusBar, &bar);
    metrics.bottom -= bar.bottom - bar.top;
  }
  // The docked windows count while they hide themselves to be laid out.
  if (app.paletteWindow)
    metrics.paletteRight = RectInFrame(app.paletteWindow).right;
  metrics.treeLeft = metrics.frameWidth;
  // A structure window without WS_CHILD is not docked and takes no room, so treeLeft stays at the
  // frame width.
  if (app.structureWindow && (GetWindowLongA(app.structureWindow, GWL_STYLE) & WS_CHILD))
    metrics.treeLeft = RectInFrame(app.structureWindow).left;
  // The debug window's own visibility counts, also while the frame is not shown yet.
  if (app.debugWindow && (GetWindowLongA(app.debugWindow, GWL_STYLE) & WS_VISIBLE)) {
    RECT debug{};
    GetWindowRect(app.debugWindow, &debug);
    metrics.debugHeight = debug.bottom - debug.top;
  }
  return metrics;
}

void PlaceMdiClient() {
  HWND client = App().mdiClient;
  if (!client)
    return;
  // Comes first because the metrics below take the debug window's height from its rectangle.
  PlaceDebugWindow();
  const RECT area = MdiClientArea(CurrentDockMetrics());
  MoveWindow(client, area.left, area.top, area.right - area.left, area.bottom - area.top, TRUE);
}

HWND ShowDockedDialog(HINSTANCE instance, int templateId, HWND frame, DLGPROC procedure) {
  HWND dialog = CreateDialogParamA(instance, MAKEINTRESOURCEA(templateId), frame, procedure, 0);
  if (dialog)
    ShowWindow(dialog, SW_SHOW);
  return dialog;
}
