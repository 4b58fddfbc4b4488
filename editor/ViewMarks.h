// Geometry of selection marks and view invalidation, and the cursor each tracking situation
// shows: pure functions shared by the editing view and its tests.
#pragma once
#include <windows.h>

#include <vector>

#include "EditSides.h"
#include "view/Tracking.h"

namespace tolq::editor {

inline constexpr COLORREF kSelectionMarkColor = RGB(128, 0, 255);
inline constexpr int kObjectNotResizable = 0x10;

// The four 5-unit bands of a selection frame and, in view 1 unless the component is not
// resizable, the eight 5 x 5 handles. Nothing for an empty rectangle.
struct MarkFrame {
  std::vector<RECT> bands;
  std::vector<RECT> handles;
};
MarkFrame MarkFrameOf(RECT rect, int view, int objectFlags);

// The outline of a selected rectangle while a handle is dragged: the edges that the handle
// moves change by the rectangle's own size times the scale (dragged distance / width or
// height of the grabbed component), to the nearest unit, halves away from zero.
RECT ResizedRect(const RECT& r, HandleCode handle, double sx, double sy);
// How far the grabbed handle may move (dx, dy against the grab point): no resized record may
// leave the coordinate range to the left or top or beyond 32746, and none may shrink below
// four units times its share of the grabbed size. A direction the handle does not move is
// held at 0.
struct ResizeLimits {
  int minDx = 0, maxDx = 0, minDy = 0, maxDy = 0;
  POINT Clamp(POINT offset) const;
};
// `sizes` are the rectangles of the resizable records of the view, `grabbed` the one whose
// handle is held.
ResizeLimits ComputeResizeLimits(const std::vector<RECT>& sizes, const RECT& grabbed, HandleCode handle);
// The point on the grabbed edge or corner of `grabbed` nearest `p` (the anchor of a resize).
POINT ResizeAnchor(const RECT& grabbed, HandleCode handle, POINT p);
// The corner of the diagram's extent while its handle (own code 6 right edge, 7 bottom edge,
// 8 corner) is dragged to `p`: the edge the handle does not move stays at `corner`, and
// neither coordinate goes below 71.
POINT ExtentHandlePoint(int handleCode, POINT p, POINT corner);
inline constexpr int kSmallestExtent = 71;

// A rectangle as XOR outlines draw it: normalised, grown by one to the right and bottom.
RECT OutlineRect(RECT r);

// An invalidation of view 0 at the zoom multiplier / divisor, grown by 2 on every side.
RECT ZoomedInvalidation(const RECT& r, int multiplier, int divisor);

// The lines to scroll while the cursor is beyond the view's edge (10 units inside the client
// area): -1 left / up, 1 right / down, 0 none.
struct ScrollLines {
  int horizontal;
  int vertical;
};
ScrollLines AutoScrollLines(POINT cursor, const RECT& client);

// What the cursor is over, for choosing its shape.
struct CursorSituation {
  bool blocked = false;
  bool externalDrag = false, validDropTarget = false;
  bool runModeView1 = false;
  TrackState state = TrackState::Idle;
  bool ctrl = false;
  HandleCode handle = HandleCode::None;
  bool comment = false;
  int ownCode = 5;
  bool pin = false, validEndPin = false;
  bool connection = false, verticalSegment = false;
  bool anyComponent = false;
  bool startPinIsOutput = false;
};
// A cursor: a system cursor (IDC_*) or one of the library's cursor resources.
struct CursorChoice {
  bool library;
  int id;   // IDC_* value or library resource id
};
CursorChoice ChooseCursor(const CursorSituation& s);

// The library's cursor resources.
inline constexpr int kCursorConnect = 103, kCursorNoConnect = 104, kCursorPlace = 105, kCursorNewInput = 106,
                     kCursorNewOutput = 107, kCursorExternalDrag = 113;

}  // namespace tolq::editor
