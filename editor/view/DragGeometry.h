// The pure geometry of the tracking's drags: how far a resize may go, where the handle of the
// diagram's extent goes, and which way a drag held beyond a view's edge scrolls it.
#pragma once
#include <windows.h>

#include <vector>

#include "EditSides.h"

namespace tolq::editor {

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

// The lines to scroll while the cursor is beyond the view's edge (10 units inside the client
// area): -1 left / up, 1 right / down, 0 none.
struct ScrollLines {
  int horizontal;
  int vertical;
};
ScrollLines AutoScrollLines(POINT cursor, const RECT& client);

}  // namespace tolq::editor
