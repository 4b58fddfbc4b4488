/*
 * Paints a warning over a component's picture, choosing at most one shape from the value and the
 * two limits. DrawOutOfRangeHint builds a Hint for a single call, and Paint selects a black pen
 * and a red brush that the outline and text steps then rely on. The red area is painted first,
 * then its outline, then the text, because each would be covered by the step before it if the
 * order were turned. Coordinates are fractions of the width and height, so the shapes scale with
 * the picture.
 */
#include "OutOfRangeHint.h"

#include <cmath>

#include "FStandDraw.h"
#include "base/Handles.h"

namespace tolq::pview {

namespace {

constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr char kOutOfRange[] = "OUT OF RANGE";

void Line(HDC dc, int x1, int y1, int x2, int y2) {
  MoveToEx(dc, x1, y1, nullptr);
  LineTo(dc, x2, y2);
}

// Polyline neither fills nor closes the figure, so a closed outline has to repeat its first point
// at the end.
void Lines(HDC dc, std::initializer_list<POINT> points) {
  Polyline(dc, points.begin(), static_cast<int>(points.size()));
}

class Hint {
 public:
  Hint(HDC dc, int width, int height, double value, double min, double max)
      : dc_(dc), W(width), H(height), v(value), min(min), max(max) {}

  // The text is drawn with the context's background colour behind it, so that colour is set to red
  // for the call and put back afterwards. DrawTextA takes a changeable rectangle, hence the copy
  // of the bar.
  void HintText(const RECT& bar) {
    RECT rect = bar;
    const COLORREF old = SetBkColor(dc_, kRed);
    DrawTextA(dc_, kOutOfRange, -1, &rect, DT_SINGLELINE | DT_VCENTER | DT_CENTER);
    SetBkColor(dc_, old);
  }

  void Paint() {
    // Pen and brush are declared before the scopes that select them, so they are destroyed after
    // those scopes; a GDI object must not be deleted while it is still selected.
    tolq::UniquePen pen(CreatePen(PS_SOLID, 3, kBlack));
    tolq::UniqueBrush red(CreateSolidBrush(kRed));
    tolq::SelectedObject penScope(dc_, pen.get());
    tolq::SelectedObject brushScope(dc_, red.get());
    // Half sizes around the centre, in whole pixels: 200 by 80 gives hw 80, hh 10, cx 100 and cy
    // 40, so the bar runs from (20, 30) to (180, 50).
    const int hw = 2 * W / 5, hh = H / 8, cx = W / 2, cy = H / 2;
    const RECT bar{cx - hw, cy - hh, cx + hw, cy + hh};
    // The limits are checked before the value, since a value cannot be judged against an empty or
    // reversed scale. A NaN value therefore still gets the rings here, but fails both later
    // comparisons.
    if (min >= max) {
      PaintRings(red.get());
    } else if (v < min) {
      Rectangle(dc_, bar.left, bar.top, bar.right, bar.bottom);
      HintText(bar);
    } else if (v > max) {
      const int vh = 2 * H / 5, vw = W / 8;
      tolq::UniqueRegion cross(CreateRectRgn(bar.left, bar.top, bar.right, bar.bottom));
      tolq::UniqueRegion upright(CreateRectRgn(cx - vw, cy - vh, cx + vw, cy + vh));
      // The two rectangles are joined into one region, which then needs only one fill and shows no
      // inner edges.
      CombineRgn(cross.get(), cross.get(), upright.get(), RGN_OR);
      FillRgn(dc_, cross.get(), red.get());
      // A region fill draws no border, so the twelve corners of the cross are traced with the pen.
      Lines(dc_, {{cx - vw, cy - vh}, {cx + vw, cy - vh}, {cx + vw, cy - hh}, {cx + hw, cy - hh}, {cx + hw, cy + hh},
                  {cx + vw, cy + hh}, {cx + vw, cy + vh}, {cx - vw, cy + vh}, {cx - vw, cy + hh}, {cx - hw, cy + hh},
                  {cx - hw, cy - hh}, {cx - vw, cy - hh}, {cx - vw, cy - vh}});
      HintText(bar);
    }
  }

  // Where the line from `from` in direction `dir` meets the ellipse in the box; the first
  // or the last meeting point.
  static POINT Meet(const RECT& box, double fx, double fy, double dx, double dy, bool last) {
    const double cx = (box.left + box.right) / 2.0, cy = (box.top + box.bottom) / 2.0;
    const double rx = (box.right - box.left) / 2.0, ry = (box.bottom - box.top) / 2.0;
    // A box without extent has no ellipse and would divide by zero below; the start point is
    // returned instead.
    if (rx <= 0 || ry <= 0)
      return {SaturatedPixel(fx), SaturatedPixel(fy)};
    // Dividing by the radii turns the ellipse into a unit circle, and the meeting points become
    // the roots t of qa*t*t + qb*t + qc = 0. For the box (0, 0, 20, 10), a start at (0, 5) and the
    // direction (1, 0), the roots are 0 and 20.
    const double ox = (fx - cx) / rx, oy = (fy - cy) / ry, ux = dx / rx, uy = dy / ry;
    const double qa = ux * ux + uy * uy, qb = 2 * (ox * ux + oy * uy), qc = ox * ox + oy * oy - 1;
    const double disc = qb * qb - 4 * qa * qc;
    if (qa <= 0 || disc < 0)
      return {SaturatedPixel(fx), SaturatedPixel(fy)};
    const double root = std::sqrt(disc);
    const double t = last ? (-qb + root) / (2 * qa) : (-qb - root) / (2 * qa);
    return {SaturatedPixel(fx + t * dx - (last ? 0.5 : 0)), SaturatedPixel(fy + t * dy - (last ? 0.5 : 0))};
  }

  void PaintRings(HBRUSH red) {
    const int w2 = W / 2;
    const int h1 = SaturatedPixel(0.1 * H), h2 = SaturatedPixel(0.2 * H), h4 = SaturatedPixel(0.4 * H),
              h5 = SaturatedPixel(0.5 * H), h7 = SaturatedPixel(0.7 * H), h9 = SaturatedPixel(0.9 * H);
    const int w1 = SaturatedPixel(0.1 * W), w25 = SaturatedPixel(0.25 * W), w75 = SaturatedPixel(0.75 * W),
              w9 = SaturatedPixel(0.9 * W);
    const RECT upperOuter{w1, h1, w9, h5}, upperInner{w25, h2, w75, h4};
    // The lower ring is the upper one moved down by 0.3 H at equal size: with H = 100 the outer
    // boxes span 10 to 50 and 40 to 80.
    const RECT lowerOuter{w1, h4, w9, h4 + h5 - h1}, lowerInner{w25, h5, w75, h7};
    {
      tolq::UniqueRegion ring(CreateEllipticRgnIndirect(&upperOuter));
      tolq::UniqueRegion inner(CreateEllipticRgnIndirect(&upperInner));
      CombineRgn(ring.get(), ring.get(), inner.get(), RGN_DIFF);
      // Cuts away the part left of the centre and below the slanted line, which opens the upper
      // ring at its lower left.
      const POINT cut[] = {{w2, h5}, {w2, h4}, {0, 0}, {0, h5}};
      tolq::UniqueRegion polygon(CreatePolygonRgn(cut, 4, WINDING));
      CombineRgn(ring.get(), ring.get(), polygon.get(), RGN_DIFF);
      FillRgn(dc_, ring.get(), red);
    }
    {
      tolq::UniqueRegion ring(CreateEllipticRgnIndirect(&lowerOuter));
      tolq::UniqueRegion inner(CreateEllipticRgnIndirect(&lowerInner));
      CombineRgn(ring.get(), ring.get(), inner.get(), RGN_DIFF);
      const POINT cut[] = {{w2, h4}, {w2, h5}, {W, h9}, {W, h5}};
      tolq::UniqueRegion polygon(CreatePolygonRgn(cut, 4, WINDING));
      CombineRgn(ring.get(), ring.get(), polygon.get(), RGN_DIFF);
      FillRgn(dc_, ring.get(), red);
    }
    // Outlines: the upper ring from its bottom points to the line through (0, 0) and
    // (W/2, 0.4H); the lower ring from its top points to the parallel through (W/2, 0.5H).
    const double dx = w2, dy = h4;
    const POINT uo = Meet(upperOuter, 0, 0, dx, dy, false), ui = Meet(upperInner, 0, 0, dx, dy, false);
    // Arc runs counter-clockwise by default, so from the bottom point it passes the right side and
    // the top before it ends at the cut.
    Arc(dc_, upperOuter.left, upperOuter.top, upperOuter.right, upperOuter.bottom, w2, h5, uo.x, uo.y);
    Arc(dc_, upperInner.left, upperInner.top, upperInner.right, upperInner.bottom, w2, h4, ui.x, ui.y);
    Line(dc_, uo.x, uo.y, ui.x, ui.y);
    // The ray starts inside the outer ellipse and at the top of the inner one, so only the last
    // meeting point lies ahead of it.
    const POINT lo2 = Meet(lowerOuter, w2, h5, dx, dy, true), li = Meet(lowerInner, w2, h5, dx, dy, true);
    Arc(dc_, lowerOuter.left, lowerOuter.top, lowerOuter.right, lowerOuter.bottom, w2, h4, lo2.x, lo2.y);
    Arc(dc_, lowerInner.left, lowerInner.top, lowerInner.right, lowerInner.bottom, w2, h5, li.x, li.y);
    Line(dc_, lo2.x, lo2.y, li.x, li.y);
    ::Ellipse(dc_, SaturatedPixel(0.425 * W), SaturatedPixel(0.85 * H), SaturatedPixel(0.575 * W),
            SaturatedPixel(0.95 * H));
  }


 private:
  HDC dc_;
  int W, H;
  double v, min, max;
};

}  // namespace

void DrawOutOfRangeHint(HDC dc, int width, int height, double value, double min, double max) {
  Hint(dc, width, height, value, min, max).Paint();
}

}  // namespace tolq::pview
