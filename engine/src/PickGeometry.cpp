#include "PickGeometry.h"

#include <algorithm>
#include <cmath>

namespace tolq::engine {

namespace {

// Liang-Barsky clipping of the segment a-b against the box, edges included.
bool LineSegmentTouchesBox(PlanePoint a, PlanePoint b, const PickBox& box) {
  double enter = 0, leave = 1;
  // Keeps the part of the segment where p * t <= q.
  auto clip = [&](double p, double q) {
    if (p == 0)
      return q >= 0;
    const double t = q / p;
    if (p < 0) {
      if (t > leave)
        return false;
      enter = std::max(enter, t);
    } else {
      if (t < enter)
        return false;
      leave = std::min(leave, t);
    }
    return true;
  };
  const double dx = b.x - a.x, dy = b.y - a.y;
  return clip(-dx, a.x - box.left) && clip(dx, box.right - a.x) && clip(-dy, a.y - box.top) &&
         clip(dy, box.bottom - a.y);
}

// Whether the horizontal ray from p to the right crosses the edge a-b (half-open in y, so
// that a vertex on the ray is counted once).
bool RayCrossesEdge(PlanePoint p, PlanePoint a, PlanePoint b) {
  if ((a.y > p.y) == (b.y > p.y))
    return false;
  const double crossingX = a.x + (p.y - a.y) * (b.x - a.x) / (b.y - a.y);
  return p.x < crossingX;
}

}  // namespace

PickBox PickBox::Around(double x, double y, double hw, double hh) {
  return {x - hw, y - hh, x + hw, y + hh};
}

PickBox PickBox::Bounding(const FloatPoint* points, size_t count) {
  PickBox box{points[0].x, points[0].y, points[0].x, points[0].y};
  for (size_t i = 1; i < count; ++i) {
    box.left = std::min<double>(box.left, points[i].x);
    box.right = std::max<double>(box.right, points[i].x);
    box.top = std::min<double>(box.top, points[i].y);
    box.bottom = std::max<double>(box.bottom, points[i].y);
  }
  return box;
}

PickBox PickBox::United(const PickBox& other) const {
  return {std::min(left, other.left), std::min(top, other.top), std::max(right, other.right),
          std::max(bottom, other.bottom)};
}

bool PickBox::Overlaps(const PickBox& other) const {
  return left <= other.right && other.left <= right && top <= other.bottom && other.top <= bottom;
}

bool PickBox::Contains(PlanePoint p) const {
  return left <= p.x && p.x <= right && top <= p.y && p.y <= bottom;
}

bool AffineMap::FromRowMajor(const double* m, AffineMap* out) {
  // Row 0: x' = m0 x + m1 y + m2 z + m3; row 1 likewise from m4. z is always 0.
  const double used[] = {m[0], m[1], m[3], m[4], m[5], m[7]};
  for (double v : used)
    if (!std::isfinite(v))
      return false;
  AffineMap map;
  map.xx_ = m[0];
  map.xy_ = m[1];
  map.tx_ = m[3];
  map.yx_ = m[4];
  map.yy_ = m[5];
  map.ty_ = m[7];
  map.identity_ = map.xx_ == 1 && map.xy_ == 0 && map.tx_ == 0 && map.yx_ == 0 && map.yy_ == 1 &&
                  map.ty_ == 0;
  *out = map;
  return true;
}

PlanePoint AffineMap::Apply(FloatPoint p) const {
  if (identity_)
    return {p.x, p.y};
  return {xx_ * p.x + xy_ * p.y + tx_, yx_ * p.x + yy_ * p.y + ty_};
}

PickBox AffineMap::ApplyToBox(const PickBox& box) const {
  if (identity_)
    return box;
  // The image of a box is a parallelogram; its bounds come from the four corners.
  const double xs[] = {box.left, box.right};
  const double ys[] = {box.top, box.bottom};
  PickBox out{INFINITY, INFINITY, -INFINITY, -INFINITY};
  for (double x : xs)
    for (double y : ys) {
      const double mx = xx_ * x + xy_ * y + tx_, my = yx_ * x + yy_ * y + ty_;
      out = {std::min(out.left, mx), std::min(out.top, my), std::max(out.right, mx),
             std::max(out.bottom, my)};
    }
  return out;
}

bool AreaTouchesBox(const FloatPoint* points, size_t count, AreaShape shape, const AffineMap& map,
                    const PickBox& box) {
  if (shape == AreaShape::Outline) {
    PlanePoint previous = map.Apply(points[0]);
    if (count == 1)
      return box.Contains(previous);
    for (size_t i = 1; i < count; ++i) {
      const PlanePoint current = map.Apply(points[i]);
      if (LineSegmentTouchesBox(previous, current, box))
        return true;
      previous = current;
    }
    return false;
  }
  // Filled: the outline from the last point round to the last point again.
  const PlanePoint centre = box.Centre();
  bool centreInside = false;
  PlanePoint previous = map.Apply(points[count - 1]);
  for (size_t i = 0; i < count; ++i) {
    const PlanePoint current = map.Apply(points[i]);
    if (LineSegmentTouchesBox(previous, current, box))
      return true;
    if (RayCrossesEdge(centre, previous, current))
      centreInside = !centreInside;
    previous = current;
  }
  return centreInside;
}

}  // namespace tolq::engine
