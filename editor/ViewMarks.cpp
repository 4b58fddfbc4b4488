/*
 * Computes the rectangles that selection marks, resize outlines and invalidations cover, and picks
 * the cursor for a tracking situation. The functions share no state and draw nothing: callers pass
 * coordinates or a filled CursorSituation and get plain values back. Rectangles follow the Win32
 * convention that right and bottom lie just outside, so several functions add one to take in the
 * edge. For a diagram pin the path runs from a point through the frame margin to a band, then to
 * the mark area that BoundaryPinMarkStrips cuts up.
 */
#include "ViewMarks.h"

#include <algorithm>

#include "FrameGeometry.h"

namespace tolq::editor {

namespace {
constexpr int kBand = 5;
constexpr int kPinMarkStrip = 3;
// IDC_* values are small integers dressed as string pointers; turning them back lets CursorChoice
// carry both kinds of cursor in one int.
int Id(LPCSTR resource) { return static_cast<int>(reinterpret_cast<uintptr_t>(resource)); }
}  // namespace

MarkFrame MarkFrameOf(RECT rc, int view, int objectFlags) {
  MarkFrame frame;
  if (rc.left > rc.right)
    std::swap(rc.left, rc.right);
  if (rc.top > rc.bottom)
    std::swap(rc.top, rc.bottom);
  if (rc.left == rc.right || rc.top == rc.bottom)
    return frame;
  // The edges r and b lie two beyond the rectangle, so r - 1 is the exclusive end that still
  // covers the pixel at rc.right. With left 10 and right 50, r is 52: the left band spans 10 to 15
  // and the right band 46 to 51.
  const int l = rc.left, t = rc.top, r = rc.right + 2, b = rc.bottom + 2;
  frame.bands = {{l, t, l + kBand, b - 1}, {r - 6, t, r - 1, b - 1}, {l, t, r - 1, t + kBand}, {l, b - 6, r - 1, b - 1}};
  if (view == 1 && !(objectFlags & kObjectNotResizable)) {
    // The middle handles are centred between the outer edges. With t = 10 and b = 52 they run from
    // 28 to 33, again five units.
    const int midY0 = (t + b - 6) / 2, midY1 = (t + b + 6) / 2 - 1;
    const int midX0 = (l + r - 6) / 2, midX1 = (l + r + 6) / 2 - 1;
    frame.handles = {{l, t, l + 5, t + 5},         {l, b - 6, l + 5, b - 1},     {r - 6, t, r - 1, t + 5},
                     {r - 6, b - 6, r - 1, b - 1}, {l, midY0, l + 5, midY1},     {r - 6, midY0, r - 1, midY1},
                     {midX0, t, midX1, t + 5},     {midX0, b - 6, midX1, b - 1}};
  }
  return frame;
}

RECT BoundaryPinMarkArea(RECT band) {
  if (band.left > band.right)
    std::swap(band.left, band.right);
  if (band.top > band.bottom)
    std::swap(band.top, band.bottom);
  band.right += 1, band.bottom += 1;
  return band;
}

std::optional<RECT> DiagramPinAreaAt(POINT p, int width, int height) {
  const FrameMargin margin = HitFrameMargin(p, width, height);
  if (margin == FrameMargin::None)
    return std::nullopt;
  const MarginPlacement place = PlacementInMargin(margin, p, width, height);
  // A temporary record with just side, x and y set goes through the same anchor and band functions
  // as a pin would, so no pin has to exist yet.
  PinRecord pin{};
  pin.side = static_cast<int>(place.side);
  pin.x = place.x;
  pin.y = place.y;
  POINT anchor{};
  PinSide side = PinSide::Right;
  if (!BoundaryPinAnchor(pin, width, height, &anchor, &side))
    return std::nullopt;
  return BoundaryPinMarkArea(BoundaryPinBand(anchor, side));
}

std::vector<RECT> BoundaryPinMarkStrips(const RECT& a) {
  return {{a.left, a.top, a.left + kPinMarkStrip, a.bottom},
          {a.right - kPinMarkStrip, a.top, a.right, a.bottom},
          {a.left, a.top, a.right, a.top + kPinMarkStrip},
          {a.left, a.bottom - kPinMarkStrip, a.right, a.bottom}};
}

RECT ResizedRect(const RECT& r, HandleCode handle, double sx, double sy) {
  // The cast cuts toward zero, so half a unit is added away from zero first: 2.5 gives 3 and -2.5
  // gives -3.
  auto round = [](double v) { return static_cast<int>(v < 0 ? v - 0.5 : v + 0.5); };
  // The scale applies to this rectangle's own size: 40 wide at sx 0.25 moves the edge by 10.
  // Nothing is clamped, so a large scale can turn the rectangle over; OutlineRect puts such edges
  // back in order.
  const int dx = round((r.right - r.left) * sx);
  const int dy = round((r.bottom - r.top) * sy);
  RECT out = r;
  switch (handle) {
    case HandleCode::LeftEdge: out.left += dx; break;
    case HandleCode::RightEdge: out.right += dx; break;
    case HandleCode::TopEdge: out.top += dy; break;
    case HandleCode::BottomEdge: out.bottom += dy; break;
    case HandleCode::BottomLeft: out.left += dx, out.bottom += dy; break;
    case HandleCode::BottomRight: out.right += dx, out.bottom += dy; break;
    case HandleCode::TopLeft: out.left += dx, out.top += dy; break;
    case HandleCode::TopRight: out.right += dx, out.top += dy; break;
    default: break;
  }
  return out;
}

int OrientationOf(const ViewTransform& t) {
  // This test must come first, since an all-zero matrix would otherwise fall through to 3.
  if (t.m[0][0] == 0 && t.m[0][1] == 0 && t.m[1][0] == 0 && t.m[1][1] == 0)
    return 0;
  if (t.m[0][0] > 0 && t.m[1][1] > 0)
    return 0;
  if (t.m[0][0] < 0)
    return 2;
  // Here the diagonal no longer decides, and the signs of the other two elements tell one quarter
  // turn from three.
  if (t.m[0][1] < 0 && t.m[1][0] > 0)
    return 1;
  return 3;
}

RECT OutlineRect(RECT r) {
  if (r.left > r.right)
    std::swap(r.left, r.right);
  if (r.top > r.bottom)
    std::swap(r.top, r.bottom);
  return RECT{r.left, r.top, r.right + 1, r.bottom + 1};
}

RECT ZoomedInvalidation(const RECT& r, int multiplier, int divisor) {
  auto scale = [multiplier, divisor](int v) {
    // A zero divisor means no scaling. The product is formed in double so that it cannot overflow
    // an int, and the margin of 2 makes up for the cut fraction.
    return divisor ? static_cast<int>(static_cast<double>(v) * multiplier / divisor) : v;
  };
  return RECT{scale(r.left) - 2, scale(r.top) - 2, scale(r.right) + 2, scale(r.bottom) + 2};
}

CursorChoice ChooseCursor(const CursorSituation& s) {
  const CursorChoice arrow{false, Id(IDC_ARROW)}, cross{false, Id(IDC_CROSS)}, no{false, Id(IDC_NO)};
  const CursorChoice nwse{false, Id(IDC_SIZENWSE)}, we{false, Id(IDC_SIZEWE)}, ns{false, Id(IDC_SIZENS)},
      nesw{false, Id(IDC_SIZENESW)};
  auto library = [](int id) { return CursorChoice{true, id}; };
  const bool frameSide = s.ownCode >= 0 && s.ownCode <= 3;
  // The order of the tests is the priority: a block beats a drag from outside, which beats run
  // mode, and only then does the tracking state count.
  if (s.blocked)
    return arrow;
  if (s.externalDrag)
    return library(s.validDropTarget ? kCursorPlace : kCursorExternalDrag);
  if (s.runModeView1)
    return s.anyComponent ? CursorChoice{false, 0} : arrow;   // 0: the component's own cursor stays
  switch (s.state) {
    case TrackState::Idle:
      // Ctrl is tested before the handles, so a handle under the cursor has no effect while it is
      // held.
      if (s.ctrl)
        return s.pin ? library(kCursorConnect) : s.anyComponent ? arrow : cross;
      switch (s.handle) {
        case HandleCode::BottomRight: case HandleCode::TopLeft: return nwse;
        case HandleCode::Body: return arrow;
        case HandleCode::LeftEdge: case HandleCode::RightEdge: return we;
        case HandleCode::TopEdge: case HandleCode::BottomEdge: return ns;
        case HandleCode::BottomLeft: case HandleCode::TopRight: return nesw;
        // Only None goes on to the tests below; the other handle codes have returned by then.
        case HandleCode::None: break;
        default: return CursorChoice{false, Id(IDC_APPSTARTING)};
      }
      if (s.comment)
        return arrow;
      if (s.ownCode == 6)
        return we;
      if (s.ownCode == 7)
        return ns;
      if (s.ownCode == 8)
        return nwse;
      if (s.pin)
        return library(kCursorConnect);
      if (s.connection)
        return s.verticalSegment ? we : ns;
      if (s.ownCode == 5)
        return s.anyComponent ? arrow : cross;
      return cross;
    case TrackState::RubberBand: case TrackState::RubberArmed: case TrackState::AreaBand: case TrackState::AreaArmed:
      return cross;
    case TrackState::Moving: case TrackState::Pressed:
      return arrow;
    case TrackState::MovingDiagramPin:
      return frameSide ? arrow : no;
    case TrackState::DrawingConnection:
      if (s.pin)
        return library(s.validEndPin ? kCursorConnect : kCursorNoConnect);
      if (frameSide)
        return library(s.startPinIsOutput ? kCursorNewOutput : kCursorNewInput);
      return library(kCursorNoConnect);
    case TrackState::AddingPin:
      return frameSide ? library(kCursorPlace) : no;
    case TrackState::Placing: case TrackState::Copying:
      return library(kCursorPlace);
    case TrackState::DraggingSegment:
      return s.verticalSegment ? we : ns;
    default:
      if (s.pin)
        return library(kCursorConnect);
      if (s.connection || s.anyComponent)
        return arrow;
      return cross;
  }
}

}  // namespace tolq::editor
