/*
 * Translates between points on the diagram's frame and the stored form of a diagram pin, a side
 * with two fractions of the area inside the band. HitFrameMargin finds the margin,
 * PlacementInMargin turns the point into fractions, and BoundaryPinAnchor turns fractions back
 * into a point, from which the band is laid out. The remaining functions shape marker areas and
 * polylines. Nothing is stored between calls.
 */
#include "FrameGeometry.h"

#include <algorithm>
#include <cstdlib>

namespace tolq::editor {

namespace {
constexpr int kMarginDepth = 19;   // the band's pick depth
constexpr int kCorner = 21;        // margins keep off the corners
}  // namespace

// With a width of 400 the right margin covers x from 381 to 399. Corner squares belong to no
// margin, so a point there gives None.
FrameMargin HitFrameMargin(POINT p, int w, int h) {
  auto in = [](int v, int lo, int hi) { return lo <= v && v < hi; };
  if (in(p.x, w - kMarginDepth, w) && in(p.y, kCorner, h - kCorner))
    return FrameMargin::Right;
  if (in(p.x, kCorner, w - kCorner) && in(p.y, 0, kMarginDepth))
    return FrameMargin::Top;
  if (in(p.x, 0, kMarginDepth) && in(p.y, kCorner, h - kCorner))
    return FrameMargin::Left;
  if (in(p.x, kCorner, w - kCorner) && in(p.y, h - kMarginDepth, h))
    return FrameMargin::Bottom;
  return FrameMargin::None;
}

MarginPlacement PlacementInMargin(FrameMargin margin, POINT p, int w, int h) {
  const double across = h - 2 * kFrameBand;
  const double along = w - 2 * kFrameBand;
  // The fraction counts from the inner edge of the band: at a height of 440, y = 120 gives 100 /
  // 400 = 0.25. A frame with no inner height gives 0 instead of dividing by it.
  const double fy = across != 0 ? (p.y - kFrameBand) / across : 0.0;
  const double fx = along != 0 ? (p.x - kFrameBand) / along : 0.0;
  switch (margin) {
    case FrameMargin::Right: return {PinSide::Right, 1.0, fy};
    case FrameMargin::Top: return {PinSide::Top, fx, 0.0};
    case FrameMargin::Left: return {PinSide::Left, 0.0, fy};
    // None ends up here as well and is treated as the bottom side.
    default: return {PinSide::Bottom, fx, 1.0};
  }
}

// The comparisons are exact, which works because PlacementInMargin stores the fixed coordinate as
// exactly 0.0 or 1.0. Their order settles corners: (0,0) is Left and (1,0) is Top.
PinSide SideFromFractions(double x, double y) {
  if (x == 0.0)
    return PinSide::Left;
  if (y == 0.0)
    return PinSide::Top;
  if (x == 1.0)
    return PinSide::Right;
  return PinSide::Bottom;
}

bool BoundaryPinAnchor(const PinRecord& pin, int w, int h, POINT* anchor, PinSide* side) {
  if (pin.side < 0 || pin.side > 3)
    return false;
  // A fraction of 1.0 would land one past the inner area, hence the limit: at a width of 440 it
  // gives 399, then 419 with the band added, and the step to the right makes 420.
  const int a = std::min(static_cast<int>((w - 2 * kFrameBand) * pin.x), w - 2 * kFrameBand - 1);
  const int b = std::min(static_cast<int>((h - 2 * kFrameBand) * pin.y), h - 2 * kFrameBand - 1);
  POINT p{a + kFrameBand, b + kFrameBand};
  *side = static_cast<PinSide>(pin.side);
  switch (*side) {
    case PinSide::Right: ++p.x; break;
    case PinSide::Bottom: ++p.y; break;
    case PinSide::Left: --p.x; break;
    case PinSide::Top: --p.y; break;
  }
  *anchor = p;
  return true;
}

// 18 units long and 8 across, starting one unit beyond the anchor. At a width of 440 a right pin's
// anchor 420 gives 421 to 439, still inside the frame band.
RECT BoundaryPinBand(POINT a, PinSide side) {
  switch (side) {
    case PinSide::Right: return {a.x + 1, a.y - 4, a.x + 19, a.y + 4};
    case PinSide::Bottom: return {a.x - 4, a.y + 1, a.x + 4, a.y + 19};
    case PinSide::Left: return {a.x - 19, a.y - 4, a.x - 1, a.y + 4};
    default: return {a.x - 4, a.y - 19, a.x + 4, a.y - 1};
  }
}

RECT SymbolPinArea(POINT p, PinSide side) {
  switch (side) {
    case PinSide::Right: return {p.x, p.y - 3, p.x + 12, p.y + 3};
    case PinSide::Bottom: return {p.x - 4, p.y, p.x + 4, p.y + 12};
    case PinSide::Left: return {p.x - 12, p.y - 3, p.x, p.y + 3};
    default: return {p.x - 4, p.y - 12, p.x + 4, p.y};
  }
}

RECT ComponentPinMarkerArea(POINT p, PinSide side) {
  switch (side) {
    case PinSide::Right: return {p.x + 1, p.y - 3, p.x + 14, p.y + 4};
    case PinSide::Bottom: return {p.x - 3, p.y + 1, p.x + 4, p.y + 14};
    case PinSide::Left: return {p.x - 13, p.y - 3, p.x, p.y + 4};
    default: return {p.x - 3, p.y - 13, p.x + 4, p.y};
  }
}

// The cast is not a floor: y = 100 gives 96 to 105, but y = 2 gives -1 to 7, one unit less.
RECT BoundaryPinMarkerArea(POINT p, PinSide side) {
  // The half units of the marker are cut towards zero.
  auto t = [](double v) { return static_cast<int>(v); };
  switch (side) {
    case PinSide::Right: return {p.x + 1, t(p.y - 3.5), p.x + 20, t(p.y + 5.5)};
    case PinSide::Bottom: return {t(p.x - 3.5), p.y + 1, t(p.x + 5.5), p.y + 20};
    case PinSide::Left: return {p.x - 19, t(p.y - 3.5), p.x, t(p.y + 5.5)};
    default: return {t(p.x - 3.5), p.y - 19, t(p.x + 5.5), p.y};
  }
}

std::vector<POINT> ChamferCorners(const POINT* points, int count) {
  std::vector<POINT> out;
  if (!points || count <= 0)
    return out;
  out.push_back(points[0]);
  auto length = [](POINT a, POINT b) { return std::abs(a.x - b.x) + std::abs(a.y - b.y); };
  // Moves by the signs of the differences, so the distance holds for horizontal and vertical
  // segments.
  auto toward = [](POINT from, POINT to, int distance) {
    const int dx = (to.x > from.x) - (to.x < from.x);
    const int dy = (to.y > from.y) - (to.y < from.y);
    return POINT{from.x + dx * distance, from.y + dy * distance};
  };
  // Each corner becomes two points: (0,0), (10,0), (10,10) turns into (0,0), (7,0), (10,3),
  // (10,10). Taking at most half a segment keeps the cuts at its two ends from crossing, and a
  // zero-length segment adds no point.
  for (int i = 1; i + 1 < count; ++i) {
    const POINT p = points[i];
    const int d1 = length(points[i - 1], p);
    const int d2 = length(p, points[i + 1]);
    if (d1 > 0)
      out.push_back(toward(p, points[i - 1], std::min(d1 / 2, 3)));
    if (d2 > 0)
      out.push_back(toward(p, points[i + 1], std::min(d2 / 2, 3)));
  }
  if (count > 1)
    out.push_back(points[count - 1]);
  return out;
}

// The result follows bit order and may name a point twice: bits 0 and 16 with five points give 0
// and 0.
std::vector<int> JunctionDotPoints(unsigned bits, int pointCount) {
  std::vector<int> dots;
  for (int i = 0; i < 32; ++i) {
    if (!(bits & (1u << i)))
      continue;
    if (i < pointCount)
      dots.push_back(i);
    if (i >= 16 && i - 16 < pointCount)
      dots.push_back(i - 16);
  }
  return dots;
}

}  // namespace tolq::editor
