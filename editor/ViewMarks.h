// Geometry of selection marks and view invalidation, and the cursor each tracking situation
// shows: pure functions shared by the editing view and its tests.
#pragma once
#include <windows.h>

#include <optional>
#include <vector>

#include "EditSides.h"
#include "engine/include/TolqEngine.h"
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

// The mark of a selected diagram pin: four 3-unit strips along the inside of `area` (the
// pin's band with its right and bottom edges included).
std::vector<RECT> BoundaryPinMarkStrips(const RECT& area);
// The area a diagram pin's mark covers: its band normalised, right and bottom included.
RECT BoundaryPinMarkArea(RECT band);
// The area of the band a diagram pin takes when it is put at `p` in the frame of a diagram of
// `width` x `height`: nothing when `p` lies beside the frame's margins.
std::optional<RECT> DiagramPinAreaAt(POINT p, int width, int height);

// The outline of a selected rectangle while a handle is dragged: the edges that the handle
// moves change by the rectangle's own size times the scale (dragged distance / width or
// height of the grabbed component), to the nearest unit, halves away from zero.
RECT ResizedRect(const RECT& r, HandleCode handle, double sx, double sy);
// A rectangle as XOR outlines draw it: normalised, grown by one to the right and bottom.
RECT OutlineRect(RECT r);
// The quarter turns (0 to 3) of a view transform, read from its rotation part; a transform
// never set (all zero) counts as not turned.
int OrientationOf(const ViewTransform& t);

// An invalidation of view 0 at the zoom multiplier / divisor, grown by 2 on every side.
RECT ZoomedInvalidation(const RECT& r, int multiplier, int divisor);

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
