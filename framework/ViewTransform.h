// Mapping of an element's logical coordinates into its views.
//
// A ViewTransform (declared with the engine records) is a type word and a 4x4 matrix of
// doubles, row by row; points are column vectors (x, y, z, 1), so
//   x' = m00*x + m01*y + m02*z + m03,   y' = m10*x + m11*y + m12*z + m13.
// The type (TRANSFORM_*) says which entries matter, so that mapping and composing stay
// cheap for the common cases; the constructors below always fill the whole matrix. Types 20
// and above stand for a full 4x4 matrix that a host may hand in.
#pragma once
#include <windows.h>

#include "engine/include/TolqEngine.h"

namespace tolq {

// Constructors; each returns t.
ViewTransform* SetIdentityTransform(ViewTransform* t);
ViewTransform* SetTranslateTransform(ViewTransform* t, double dx, double dy);
// Quarter, half and three-quarter turn (x towards y) about the point (cx, cy).
ViewTransform* SetRotate90Transform(ViewTransform* t, double cx, double cy);
ViewTransform* SetRotate180Transform(ViewTransform* t, double cx, double cy);
ViewTransform* SetRotate270Transform(ViewTransform* t, double cx, double cy);

// out = a*b: the mapping that applies b first and then a. out may be a or b.
ViewTransform* ComposeTransform(ViewTransform* out, const ViewTransform* a,
                                const ViewTransform* b);

// Maps count integer points, rounding each coordinate to floor(v + 0.5) (clamped to the
// range of LONG); in and out may be the same array. Transforms of type 20 and above leave
// out as it is. Returns out.
POINT* TransformPoints(const ViewTransform* t, int count, const POINT* in, POINT* out);

// Swaps the coordinates so that left <= right and top <= bottom; returns rect (null stays null).
RECT* NormalizeRect(RECT* rect);

// Type 3 mapping of the box `from` onto the box `to` (each six floats: x0, y0, z0, x1, y1,
// z1). An axis on which both boxes are flat keeps scale 1; a flat (or inverted) source
// axis gets scale 1e10. Returns t.
ViewTransform* SetBoxTransform(ViewTransform* t, const float* from, const float* to);

// Kind 0 gives the identity, kinds 12, 13 and 14 the turn of that type about the centre of
// a symbol of width x height placed about the origin, or about the centre of rect. Any
// other kind (or a null rect) leaves t unchanged and returns null; otherwise returns t.
ViewTransform* SetRotationForSize(ViewTransform* t, int kind, int width, int height);
ViewTransform* SetRotationForRect(ViewTransform* t, int kind, const RECT* rect);

}  // namespace tolq
