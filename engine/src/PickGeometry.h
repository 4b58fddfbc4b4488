// Plane geometry of the window registry's hit testing: boxes, the affine segment transform
// and the area-against-box test.
//
// Areas are kept as float points in a segment's own coordinates; every test maps them into
// view coordinates first and computes in double. The views are planar: z is ignored.
#pragma once
#include <cstddef>

namespace tolq::engine {

struct FloatPoint {
  float x;
  float y;
};

struct PlanePoint {
  double x;
  double y;
};

// An axis-aligned box with inclusive edges (left <= right, top <= bottom).
struct PickBox {
  double left;
  double top;
  double right;
  double bottom;

  // The box of half width hw and half height hh centred on (x, y).
  static PickBox Around(double x, double y, double hw, double hh);
  // The smallest box holding every point.
  static PickBox Bounding(const FloatPoint* points, size_t count);

  PickBox Grown(double by) const { return {left - by, top - by, right + by, bottom + by}; }
  PickBox United(const PickBox& other) const;
  bool Overlaps(const PickBox& other) const;
  bool Contains(PlanePoint p) const;
  PlanePoint Centre() const { return {(left + right) / 2, (top + bottom) / 2}; }
};

// x' = xx*x + xy*y + tx, y' = yx*x + yy*y + ty: the planar part of a 4x4 matrix given row
// by row for column vectors (x, y, z, 1), as views hand their transforms over.
class AffineMap {
 public:
  AffineMap() = default;  // the identity
  // False (out unchanged) when an entry that takes part in the mapping is not finite.
  static bool FromRowMajor(const double* m16, AffineMap* out);

  PlanePoint Apply(FloatPoint p) const;
  // A box holding the image of the box (exact for maps without rotation or shear).
  PickBox ApplyToBox(const PickBox& box) const;

 private:
  double xx_ = 1, xy_ = 0, tx_ = 0;
  double yx_ = 0, yy_ = 1, ty_ = 0;
  bool identity_ = true;
};

enum class AreaShape {
  Filled,   // a polygon, or a polyline that returns to its first point
  Outline,  // an open polyline: only its line segments count
};

// Whether the area's image under `map` touches the box: a filled area when its outline
// (closed from the last point back to the first) crosses or lies in the box, or when the
// box's centre lies inside it (even-odd rule); an outline when one of its line segments
// touches the box. A single point is a segment of length 0. count must be at least 1.
bool AreaTouchesBox(const FloatPoint* points, size_t count, AreaShape shape, const AffineMap& map,
                    const PickBox& box);

}  // namespace tolq::engine
