/*
 * Builds, multiplies and applies 4x4 transforms, with the type word steering each step. The
 * constructors start from the identity matrix and set the type to match the entries they fill.
 * Composed looks at both types to pick the cheapest product and gives the result a type, which
 * MapPoint then uses to decide which entries it reads. Type and matrix therefore have to agree: an
 * entry that the type does not announce is ignored when points are mapped.
 */
#include "ViewTransform.h"

#include <climits>
#include <cmath>
#include <utility>

namespace tolq {

namespace {

// Types from 20 up carry a full 4x4 matrix (handed in by a host as a base transform).
constexpr int kFirstGeneralType = 20;

// Relies on the three turn types being consecutive, as do QuarterTurns (1, 2 or 3) and the way
// back from quarters to a type in AffineProduct.
bool IsTurn(int type) { return type >= TRANSFORM_ROTATE90 && type <= TRANSFORM_ROTATE270; }

int QuarterTurns(int turnType) { return turnType - TRANSFORM_ROTATE90 + 1; }

// Adding a translation to a pure scale makes it a scale and translation; every other type
// already carries its translation column.
int WithTranslation(int type) {
  return type == TRANSFORM_SCALE ? TRANSFORM_SCALE_TRANSLATE : type;
}

// Rows 0 to 2 of column 3 of a*b: a's translation plus a's linear part applied to b's.
void SetProductTranslation(ViewTransform& out, const ViewTransform& a, const ViewTransform& b) {
  // Reads only a and b, so out must be a separate copy; row 3 is left as it was.
  for (int r = 0; r < 3; ++r)
    out.m[r][3] = a.m[r][3] + a.m[r][0] * b.m[0][3] + a.m[r][1] * b.m[1][3] + a.m[r][2] * b.m[2][3];
}

ViewTransform FullProduct(const ViewTransform& a, const ViewTransform& b) {
  ViewTransform out = a;
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) {
      double sum = 0;
      for (int k = 0; k < 4; ++k)
        sum += a.m[r][k] * b.m[k][c];
      out.m[r][c] = sum;
    }
  out.type = TRANSFORM_GENERAL;
  return out;
}

// The 3x3 linear parts multiplied, the translation carried through, row 3 kept from a.
ViewTransform AffineProduct(const ViewTransform& a, const ViewTransform& b) {
  ViewTransform out = a;
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c)
      out.m[r][c] = a.m[r][0] * b.m[0][c] + a.m[r][1] * b.m[1][c] + a.m[r][2] * b.m[2][c];
  SetProductTranslation(out, a, b);
  out.type = TRANSFORM_AFFINE;
  if (IsTurn(a.type) && IsTurn(b.type)) {
    // Quarter turns add up modulo 4; a full turn leaves only the translation.
    const int quarters = (QuarterTurns(a.type) + QuarterTurns(b.type)) % 4;
    // A three-quarter turn and a half turn give (3 + 2) % 4 = 1, hence TRANSFORM_ROTATE90.
    out.type = quarters == 0 ? TRANSFORM_TRANSLATE : TRANSFORM_ROTATE90 + quarters - 1;
  }
  return out;
}

ViewTransform Composed(const ViewTransform& a, const ViewTransform& b) {
  if (b.type == TRANSFORM_IDENTITY)
    return a;
  if (a.type == TRANSFORM_IDENTITY)
    return b;
  // Applied last, a translation simply adds to b's own; b's linear part stays untouched.
  if (a.type == TRANSFORM_TRANSLATE) {
    ViewTransform out = b;
    for (int r = 0; r < 3; ++r)
      out.m[r][3] += a.m[r][3];
    out.type = WithTranslation(b.type);
    return out;
  }
  // Applied first, the translation still passes through a's linear part: with a scale of 2 an
  // offset of 5 becomes 10.
  if (b.type == TRANSFORM_TRANSLATE) {
    ViewTransform out = a;
    SetProductTranslation(out, a, b);
    out.type = WithTranslation(a.type);
    return out;
  }
  if (a.type >= kFirstGeneralType)
    return FullProduct(a, b);
  return AffineProduct(a, b);
}

// Halves go up: 2.5 gives 3 and -2.5 gives -2. NaN would slip through both range checks, and
// casting it or an out-of-range value to LONG is undefined, so all three are handled before the
// cast.
LONG RoundToLong(double v) {
  const double rounded = std::floor(v + 0.5);
  if (std::isnan(rounded))
    return 0;
  if (rounded <= LONG_MIN)
    return LONG_MIN;
  if (rounded >= LONG_MAX)
    return LONG_MAX;
  return static_cast<LONG>(rounded);
}

// Types 0 to 19 map points in the plane; the general types (and unknown ones) do not.
bool MapsPoints(int type) { return type >= 0 && type < kFirstGeneralType; }

POINT MapPoint(const ViewTransform& t, POINT p) {
  const double x = p.x, y = p.y;
  switch (t.type) {
    case TRANSFORM_IDENTITY:
      return p;
    case TRANSFORM_TRANSLATE:
      return {RoundToLong(x + t.m[0][3]), RoundToLong(y + t.m[1][3])};
    case TRANSFORM_SCALE:
      return {RoundToLong(t.m[0][0] * x), RoundToLong(t.m[1][1] * y)};
    case TRANSFORM_SCALE_TRANSLATE:
      return {RoundToLong(t.m[0][0] * x + t.m[0][3]), RoundToLong(t.m[1][1] * y + t.m[1][3])};
    // The turns take their signs from the type and read only the translation from the matrix.
    case TRANSFORM_ROTATE90:
      return {RoundToLong(t.m[0][3] - y), RoundToLong(t.m[1][3] + x)};
    case TRANSFORM_ROTATE180:
      return {RoundToLong(t.m[0][3] - x), RoundToLong(t.m[1][3] - y)};
    case TRANSFORM_ROTATE270:
      return {RoundToLong(t.m[0][3] + y), RoundToLong(t.m[1][3] - x)};
    default:
      return {RoundToLong(t.m[0][0] * x + t.m[0][1] * y + t.m[0][3]),
              RoundToLong(t.m[1][0] * x + t.m[1][1] * y + t.m[1][3])};
  }
}

// Identity matrix with the linear part {m00 m01; m10 m11} and the translation (m03, m13).
ViewTransform* SetPlanar(ViewTransform* t, int type, double m00, double m01, double m10,
                         double m11, double m03, double m13) {
  // Comes first because it resets the type and every entry that the parameters do not cover.
  SetIdentityTransform(t);
  t->m[0][0] = m00, t->m[0][1] = m01, t->m[0][3] = m03;
  t->m[1][0] = m10, t->m[1][1] = m11, t->m[1][3] = m13;
  t->type = type;
  return t;
}

ViewTransform* SetTurn(ViewTransform* t, int kind, double cx, double cy) {
  switch (kind) {
    case TRANSFORM_IDENTITY:
      return SetIdentityTransform(t);
    case TRANSFORM_ROTATE90:
      return SetRotate90Transform(t, cx, cy);
    case TRANSFORM_ROTATE180:
      return SetRotate180Transform(t, cx, cy);
    case TRANSFORM_ROTATE270:
      return SetRotate270Transform(t, cx, cy);
    default:
      return nullptr;
  }
}

// Centre coordinate of a symbol extent placed about the origin.
double SymbolCentre(int extent) { return extent > 0 && extent % 2 == 1 ? 0.0 : -0.5; }

double BoxScale(float fromMin, float fromMax, float toMin, float toMax) {
  const float d = fromMax - fromMin;
  const float e = toMax - toMin;
  // Has to precede the next test, which would give two flat boxes the scale 1e10. That test also
  // catches inverted axes, where d is negative.
  if (d == 0 && e == 0)
    return 1;
  if (d < 1e-10)
    return 1e10;
  return static_cast<double>(e) / d;
}

}  // namespace

ViewTransform* SetIdentityTransform(ViewTransform* t) {
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c)
      t->m[r][c] = r == c ? 1.0 : 0.0;
  t->type = TRANSFORM_IDENTITY;
  return t;
}

ViewTransform* SetTranslateTransform(ViewTransform* t, double dx, double dy) {
  return SetPlanar(t, TRANSFORM_TRANSLATE, 1, 0, 0, 1, dx, dy);
}

// About (10, 20) the translation is (30, 10), so the point (12, 20) maps to (30 - 20, 10 + 12) =
// (10, 22): two to the right becomes two along y.
ViewTransform* SetRotate90Transform(ViewTransform* t, double cx, double cy) {
  return SetPlanar(t, TRANSFORM_ROTATE90, 0, -1, 1, 0, cx + cy, cy - cx);
}

ViewTransform* SetRotate180Transform(ViewTransform* t, double cx, double cy) {
  return SetPlanar(t, TRANSFORM_ROTATE180, -1, 0, 0, -1, 2 * cx, 2 * cy);
}

ViewTransform* SetRotate270Transform(ViewTransform* t, double cx, double cy) {
  return SetPlanar(t, TRANSFORM_ROTATE270, 0, 1, -1, 0, cx - cy, cx + cy);
}

// Composed returns its result by value, so a and b are read completely before out is written, even
// when they are the same object.
ViewTransform* ComposeTransform(ViewTransform* out, const ViewTransform* a,
                                const ViewTransform* b) {
  *out = Composed(*a, *b);
  return out;
}

POINT* TransformPoints(const ViewTransform* t, int count, const POINT* in, POINT* out) {
  if (!MapsPoints(t->type))
    return out;
  for (int i = 0; i < count; ++i)
    out[i] = MapPoint(*t, in[i]);
  return out;
}

RECT* NormalizeRect(RECT* rect) {
  if (!rect)
    return nullptr;
  if (rect->left > rect->right)
    std::swap(rect->left, rect->right);
  if (rect->top > rect->bottom)
    std::swap(rect->top, rect->bottom);
  return rect;
}

ViewTransform* SetBoxTransform(ViewTransform* t, const float* from, const float* to) {
  SetIdentityTransform(t);
  t->type = TRANSFORM_SCALE_TRANSLATE;
  for (int axis = 0; axis < 3; ++axis) {
    const double scale = BoxScale(from[axis], from[axis + 3], to[axis], to[axis + 3]);
    t->m[axis][axis] = scale;
    // Chosen so that the source minimum lands on the target minimum: 10..20 onto 0..40 has scale 4
    // and offset 0 - 10 * 4 = -40, so 10 gives 0 and 20 gives 40.
    t->m[axis][3] = to[axis] - from[axis] * scale;
  }
  return t;
}

// An extent of 4 covers -2..1 with centre -0.5, so a half turn maps x to -1 - x and swaps -2 with
// 1. An extent of 5 covers -2..2 about 0.
ViewTransform* SetRotationForSize(ViewTransform* t, int kind, int width, int height) {
  return SetTurn(t, kind, SymbolCentre(width), SymbolCentre(height));
}

ViewTransform* SetRotationForRect(ViewTransform* t, int kind, const RECT* rect) {
  if (!rect)
    return nullptr;
  // Doubles keep right - left from overflowing LONG on extreme rectangles.
  const double left = rect->left, top = rect->top;
  const double cx = left + (rect->right - left) * 0.5;
  const double cy = top + (rect->bottom - top) * 0.5;
  return SetTurn(t, kind, cx, cy);
}

}  // namespace tolq
