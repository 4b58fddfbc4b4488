/*
 * Paints a fill-level indicator into a device context, either as a flat column or as a cylinder,
 * with optional scale, labels and limit lines. A geometry step first turns settings and window
 * size into pixel positions, and the painter then draws from those numbers. The label space must
 * be measured before the geometry is final, since it narrows the column. Painting runs from back
 * to front, so later steps deliberately cover earlier ones. Shading goes through a hue, lightness
 * and saturation conversion that yields vertical stripes, which are clipped to the shape being
 * filled.
 */
#include "FStandDraw.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "base/Handles.h"
#include "base/NumberText.h"
#include "OutOfRangeHint.h"

namespace tolq::pview {

namespace {

// GDI's coordinate range on every system it runs on.
constexpr long long kCoordinateLimit = (1LL << 27) - 1;
// Every tick and label loop stops after this many steps (the thousandth rule gives 1000).
constexpr int kMaxSteps = 1002;

// Sums of pixel positions are built in 64 bits and narrowed here, so extreme margins or sizes
// saturate at the limit instead of overflowing an int.
int Coord(long long value) {
  return static_cast<int>(std::clamp(value, -kCoordinateLimit, kCoordinateLimit));
}

// Widened to long long so that the caller's further sums stay in 64 bits.
long long Trunc(double value) { return SaturatedPixel(value); }


}  // namespace

// Cuts toward zero, so 7.9 gives 7 and -7.9 gives -7. NaN is tested first because it would fail
// both range checks and reach the cast, which is undefined for NaN and for values an int can't
// hold.
int SaturatedPixel(double value) {
  if (std::isnan(value))
    return 0;
  if (value >= static_cast<double>(kCoordinateLimit))
    return static_cast<int>(kCoordinateLimit);
  if (value <= -static_cast<double>(kCoordinateLimit))
    return static_cast<int>(-kCoordinateLimit);
  return static_cast<int>(value);
}

// The steps are upper bounds on the window width: 200 still gives 8, while 201 gives 12.
int AutoTickLength(int width) {
  if (width < 51)
    return 2;
  if (width < 101)
    return 4;
  if (width < 201)
    return 8;
  if (width < 401)
    return 12;
  return 20;
}

// Linear map with min at bottom and max at top. For 0..100 on rows 10..210, the value 25 gives an
// offset of 25 * 200 / 100 = 50 and so row 160. A value outside min..max lands outside the rows,
// so callers check the range themselves. An empty span returns 0 rather than dividing by zero.
int ValueToY(double value, double min, double max, int top, int bottom) {
  if (max == min)
    return 0;
  return Coord(static_cast<long long>(bottom) -
               SaturatedPixel((value - min) * (static_cast<double>(bottom) - top) / (max - min)));
}

ColumnGeometry ComputeColumnGeometry(const FStandProps& p, int width, int height, const LabelSpace* labels) {
  ColumnGeometry g{};
  const double min = p.minValue, max = p.maxValue;
  // A limit counts when it lies within min..max, ends included. Outside that, or when it is NaN,
  // both its range and its line are switched off, whatever the settings say.
  const bool lowerInside = min <= p.lowerTop && p.lowerTop <= max;
  const bool upperInside = min <= p.upperBottom && p.upperBottom <= max;
  g.lowerRange = lowerInside && p.lowerRange;
  g.lowerLine = lowerInside && p.lowerLine;
  g.upperRange = upperInside && p.upperRange;
  g.upperLine = upperInside && p.upperLine;
  const bool cylinder = p.columnType == static_cast<std::int32_t>(ColumnType::kCylinder);
  const bool right = p.scaleSide != static_cast<std::int32_t>(ScaleSide::kLeft);
  const long long c = p.marginX, d = p.marginY, lw = p.scaleLine;
  // A wide pen is centred on the edge it follows, so half of the wider outline sticks out of the
  // column and needs room next to the scale.
  const long long halfLine = std::max(p.filledLine, p.emptyLine) / 2;
  long long L = c, T = d, R = width - c, B = height - d;
  long long scaleX = 0;
  g.scale = p.scale != 0;
  g.tick = p.tickLength;
  if (g.scale) {
    if (p.autoTick)
      g.tick = AutoTickLength(width);
    const long long wide = Trunc(1.05 * g.tick + lw + 4);
    if (right) {
      scaleX = R - lw / 2;
      if (cylinder) {
        R -= wide + halfLine;
        scaleX -= 1;
      } else {
        R -= (g.tick + lw + 4) + halfLine;
      }
    } else {
      scaleX = L + lw / 2;
      L += wide + halfLine;
    }
  }
  g.labels = labels != nullptr;
  long long labelX = c;
  if (labels) {
    // Labels sit outermost, so the scale and the column edge both move inward by the text width
    // plus a gap. The half outline is taken off here just when there is no scale, because the
    // scale branch has already done so.
    const long long t = labels->width;
    g.integerWidth = labels->integerWidth;
    if (right) {
      labelX = width - c - t - (cylinder ? 1 : 0);
      scaleX -= t + (cylinder ? 5 : 4);
      R -= t + 4;
      if (!g.scale)
        R -= halfLine;
    } else {
      labelX = c;
      scaleX += t + 4;
      L += t + 4;
      if (!g.scale)
        L += halfLine;
    }
  }
  g.left = Coord(L);
  g.top = Coord(T);
  g.right = Coord(R);
  g.bottom = Coord(B);
  g.scaleX = Coord(scaleX);
  g.labelX = Coord(labelX);
  int top = g.top, bottom = g.bottom;
  if (cylinder) {
    // The ellipse height e is depth percent of the inner height, and h is half of it. Height 220,
    // margin 10 and depth 20 give e = 40, h = 20 and centres at 30 and 190. Values are then mapped
    // between the two centres, not between the outer edges.
    const long long inner = static_cast<long long>(height) - 2 * d;
    g.e = Coord(p.depth * inner / 100);
    g.h = Coord(p.depth * inner / 200);
    g.yTopCentre = Coord(d + g.e - g.h);
    g.yBottomCentre = Coord(height - d - g.h);
    top = g.yTopCentre;
    bottom = g.yBottomCentre;
  }
  g.yValue = ValueToY(p.value, min, max, top, bottom);
  g.yLower = ValueToY(p.lowerTop, min, max, top, bottom);
  g.yUpper = ValueToY(p.upperBottom, min, max, top, bottom);
  return g;
}

// Limits a scale to 1000 steps. For 0..5000 an interval of 1 would need 5000 steps, so the step
// becomes 5. The negated comparison sends a NaN interval, as well as zero and negative ones, to
// the same fallback.
double ScaleStep(double min, double max, double interval) {
  if (!(interval > 0) || (max - min) / interval > 1000)
    return (max - min) * 0.001;
  return interval;
}

std::vector<int> ScaleTicks(double min, double max, double interval, int top, int bottom) {
  std::vector<int> ticks;
  const double step = ScaleStep(min, max, interval);
  // A reversed or empty span, or a step that is not positive and finite, yields no ticks.
  if (!(step > 0) || !std::isfinite(step) || !(max > min))
    return ticks;
  // Ticks lie on multiples of the step. Truncation moves a negative start up into the span (-25
  // with step 10 starts at -20) but a positive one down, hence the extra one (25 starts at 30).
  double i = std::trunc(min / step);
  if (min > 0)
    i += 1;
  double t = i * step;
  for (int n = 0; n < kMaxSteps && t < max - step; ++n) {
    ticks.push_back(ValueToY(t, min, max, top, bottom));
    const double next = t + step;
    if (!(next > t))
      break;  // the step no longer changes a value this far from 0
    t = next;
  }
  return ticks;
}

// Sample values for measuring the label column: both ends, the values one label step in from them,
// and the limits. The inner values matter because they can have more decimals than the ends:
// 0..100 with interval 0.25 and label interval 1 adds 0.25 and 99.75. A limit line that is not
// shown counts as 0 and so doesn't widen the column.
std::vector<std::string> LabelSpaceTexts(const FStandProps& p, const ColumnGeometry& g) {
  const double k = p.labelInterval, si = p.scaleInterval;
  return {FormatNumber(p.minValue),
          FormatNumber(p.maxValue),
          FormatNumber(p.minValue + k * si),
          FormatNumber(p.maxValue - k * si),
          FormatNumber(g.lowerLine ? p.lowerTop : 0.0),
          FormatNumber(g.upperLine ? p.upperBottom : 0.0)};
}

// ---- Shading --------------------------------------------------------------------------
Hls RgbToHls(COLORREF color) {
  const int r = GetRValue(color), g = GetGValue(color), b = GetBValue(color);
  const int high = std::max({r, g, b}), low = std::min({r, g, b});
  Hls hls{};
  // Lightness and saturation run from 0 to 360, like the hue. Adding half the divisor rounds the
  // integer division; pure red gives 92055 / 510 = 180.
  hls.lightness = ((high + low) * 360 + 255) / 510;
  // Grey has no span to divide by. Its hue is a placeholder, since the way back ignores hue when
  // saturation is 0.
  if (high == low) {
    hls.saturation = 0;
    hls.hue = 240;
    return hls;
  }
  const int span = high - low;
  // The divisor is the widest span possible at this lightness, so a fully saturated colour reaches
  // 360. It can't be 0 here because the channels differ.
  const int sum = hls.lightness <= 180 ? high + low : 510 - high - low;
  hls.saturation = (span * 360 + sum / 2) / sum;
  // Distances of the channels from the strongest one, scaled to 0..60, a sixth of the hue circle.
  // Yellow has dg = 0 and db = 60, giving hue 60; magenta gives 0 - 60 = -60, which wraps to 300.
  const int dr = ((high - r) * 60 + span / 2) / span;
  const int dg = ((high - g) * 60 + span / 2) / span;
  const int db = ((high - b) * 60 + span / 2) / span;
  if (r == high)
    hls.hue = db - dg;
  else if (g == high)
    hls.hue = 120 + dr - db;
  else
    hls.hue = 240 + dg - dr;
  if (hls.hue < 0)
    hls.hue += 360;
  if (hls.hue > 360)
    hls.hue -= 360;
  return hls;
}

namespace {

// The caller passes the hue shifted by 120 either way, so it is wrapped first. A channel rises
// over one sixth of the circle, stays at m2 for two, falls over one and rests at m1 for the
// remaining two.
int HueToValue(int m1, int m2, int hue) {
  if (hue < 0)
    hue += 360;
  if (hue > 360)
    hue -= 360;
  if (hue < 60)
    return m1 + ((m2 - m1) * hue + 30) / 60;
  if (hue < 180)
    return m2;
  if (hue < 240)
    return m1 + ((m2 - m1) * (240 - hue) + 30) / 60;
  return m1;
}

int Component(int value) { return std::clamp((value * 255 + 180) / 360, 0, 255); }

}  // namespace

COLORREF HlsToRgb(const Hls& hls) {
  const int lum = hls.lightness, sat = hls.saturation;
  // Without saturation the three channels are equal and the hue plays no part.
  if (sat == 0) {
    const int grey = std::clamp(lum * 255 / 360, 0, 255);
    return RGB(grey, grey, grey);
  }
  // m2 is the strongest channel and m1 the weakest, with the lightness midway between them.
  // Lightness 180 at saturation 360 gives m2 = 360 and m1 = 0, which at hue 0 becomes pure red
  // again.
  const auto m2 = static_cast<short>(lum <= 180 ? (lum * (360 + sat) + 180) / 360 : lum + sat - (lum * sat + 180) / 360);
  const auto m1 = static_cast<short>(2 * lum - m2);
  return RGB(Component(HueToValue(m1, m2, hls.hue + 120)), Component(HueToValue(m1, m2, hls.hue)),
             Component(HueToValue(m1, m2, hls.hue - 120)));
}

// Lays a highlight at two thirds of the width and darkens toward both sides. The stripes join
// without gaps from left to right, so together they cover the whole width.
std::vector<ShadeStripe> ShadeStripes(COLORREF color, int intensity, int left, int right) {
  std::vector<ShadeStripe> stripes;
  const Hls base = RgbToHls(color);
  // At least 1, because dl is a divisor below.
  const int dl = std::max(1, intensity * 360 / 100);
  const int brightest = std::min(base.lightness + dl, 360);
  const int f = 2 * (right - left) / 3;
  const int xm = left + f;
  // Also keeps f from being 0 in the division below: a width of 1 gives f = 0 and returns no
  // stripes, so nothing is painted.
  if (right <= left || xm == left || xm == right)
    return stripes;
  int w = 2, s = 0;
  // With room to spare the stripes get wider and the lightness falls by a fixed 2; otherwise they
  // stay 2 pixels wide and the fall gets steeper. Width 90 at intensity 50 gives dl = 180, f = 60
  // and s = 9, so 30 stripes lose about 270 on the left.
  if (f / dl >= 2) {
    w = 2 * f / dl;
    s = 2;
  } else {
    s = 3 * dl / f;
  }
  int lum = brightest;
  for (int x = xm; x > left; x -= w) {
    stripes.push_back({std::max(left, x - w), x, HlsToRgb({base.hue, lum, base.saturation})});
    lum = std::max(0, lum - s);
  }
  lum = brightest;
  // The right side is half as long as the left, so the lightness falls twice as fast and both
  // edges end about equally dark.
  for (int x = xm; x < right; x += w) {
    stripes.push_back({x, std::min(x + w, right), HlsToRgb({base.hue, lum, base.saturation})});
    lum = std::max(0, lum - 2 * s);
  }
  return stripes;
}

void FStandShadeRect(HDC dc, COLORREF color, int intensity, int left, int top, int right, int bottom) {
  for (const ShadeStripe& stripe : ShadeStripes(color, intensity, left, right)) {
    tolq::UniqueRegion region(CreateRectRgn(stripe.left, top, stripe.right, bottom));
    tolq::UniqueBrush brush(CreateSolidBrush(stripe.color));
    FillRgn(dc, region.get(), brush.get());
  }
}

// Shades a shape of any outline: full-height stripes from row 0 to bottom are cut with the region
// before filling. The cut is written into the stripe's own region, so the caller's region is left
// as it was.
void FStandShadeRegion(HDC dc, COLORREF color, int intensity, HRGN region, int left, int right, int bottom) {
  for (const ShadeStripe& stripe : ShadeStripes(color, intensity, left, right)) {
    tolq::UniqueRegion part(CreateRectRgn(stripe.left, 0, stripe.right, bottom));
    CombineRgn(part.get(), part.get(), region, RGN_AND);
    tolq::UniqueBrush brush(CreateSolidBrush(stripe.color));
    FillRgn(dc, part.get(), brush.get());
  }
}

// ---- Painting -------------------------------------------------------------------------
namespace {

// A solid pen selected for the life of the object.
class PenScope {
 public:
  // Width 0 is valid and gives a one-pixel pen in GDI; negative widths are raised to it.
  PenScope(HDC dc, int width, COLORREF color)
      : pen_(CreatePen(PS_SOLID, std::max(width, 0), color)), selected_(dc, pen_.get()) {}

 private:
  // Declared before the selection on purpose. Members are destroyed in reverse order, so the pen
  // leaves the device context before it is deleted.
  tolq::UniquePen pen_;
  tolq::SelectedObject selected_;
};

void Line(HDC dc, int x1, int y1, int x2, int y2) {
  MoveToEx(dc, x1, y1, nullptr);
  LineTo(dc, x2, y2);
}

// Polyline doesn't close a shape. Callers repeat the first point for a closed outline and leave it
// out where a neighbouring band draws the shared edge.
void Lines(HDC dc, std::initializer_list<POINT> points) {
  Polyline(dc, points.begin(), static_cast<int>(points.size()));
}

void Fill(HDC dc, COLORREF color, int left, int top, int right, int bottom) {
  const RECT rect{left, top, right, bottom};
  tolq::UniqueBrush brush(CreateSolidBrush(color));
  FillRect(dc, &rect, brush.get());
}

// Holds the state of one painting pass. The settings and colours are kept by reference and must
// outlive it.
class Painter {
 public:
  Painter(HDC dc, int width, int height, const FStandProps& p, const COLORREF (&colors)[kFsColorCount])
      : dc_(dc), W(width), H(height), p_(p), colors_(colors) {}

  int Paint() {
    LabelSpace space{};
    // If the label font can't be made, the labels are dropped and no space is reserved for them.
    const bool labels = p_.labels && MeasureLabels(&space);
    g_ = ComputeColumnGeometry(p_, W, H, labels ? &space : nullptr);
    L = g_.left, T = g_.top, R = g_.right, B = g_.bottom;
    v = p_.value, min = p_.minValue, max = p_.maxValue, lo = p_.lowerTop, up = p_.upperBottom;
    yV = g_.yValue, yLo = g_.yLower, yUp = g_.yUpper;
    Fill(dc_, colors_[kFsBackground], 0, 0, W, H);
    if (p_.columnType == static_cast<std::int32_t>(ColumnType::kCylinder)) {
      PaintCylinder();
      // PaintCylinder works with the outer bottom edge in B, while scale and labels need the rows
      // that min and max map to. For a cylinder these are the ellipse centres, so the switch has
      // to come between the two.
      T = g_.yTopCentre;
      B = g_.yBottomCentre;
    } else {
      PaintFlat();
    }
    if (g_.scale)
      PaintScale();
    else
      scalePen_.reset();
    if (labels && p_.labelInterval != 0)
      PaintLabels();
    // The pen must be deselected before it is deleted. If PaintLabels has already released both,
    // these calls do nothing.
    scalePenSelected_.reset();
    scalePen_.reset();
    // Drawn last so that it lies on top of everything else.
    if (p_.hint)
      DrawOutOfRangeHint(dc_, W, H, v, min, max);
    return g_.tick;
  }

 private:
  bool Shaded() const { return p_.shading != 0; }
  int a() const { return p_.filledLine; }
  int b() const { return p_.emptyLine; }

  void Band(COLORREF color, int left, int top, int right, int bottom) {
    if (Shaded())
      FStandShadeRect(dc_, color, p_.intensity, left, top, right, bottom);
    else
      Fill(dc_, color, left, top, right, bottom);
  }

  void Outline(int left, int top, int right, int bottom) {
    Lines(dc_, {{left, top}, {left, bottom}, {right, bottom}, {right, top}, {left, top}});
  }

  // ---- Flat column ----
  void PaintFlat() {
    // The empty part exists from min up to, but not including, max. At max the column is full, and
    // outside the range there is no meaningful split.
    if (p_.emptyMode != static_cast<std::int32_t>(EmptyMode::kNotDrawn) && min <= v && v < max) {
      Band(colors_[kFsEmpty], L, T, R, yV);
      PenScope pen(dc_, b(), colors_[kFsEmptyOutline]);
      // At min no filled outline follows, so this one closes its own lower edge. Above min that
      // edge belongs to the filled part's outline.
      if (v <= min)
        Lines(dc_, {{L, yV}, {L, T}, {R, T}, {R, yV}, {L, yV}});
      else
        Lines(dc_, {{L, yV}, {L, T}, {R, T}, {R, yV}});
    }
    const bool lower = g_.lowerRange, upper = g_.upperRange;
    if (min < v && v <= max) {
      // The middle band takes what the ranges leave. With limits 20 and 80, a value of 90 gives
      // lower 0..20, middle 20..80 and upper 80..90; 50 gives lower 0..20 and middle 20..50; 10
      // gives just a lower band up to 10.
      if (lower)
        Band(colors_[kFsLower], L, lo >= v ? yV : yLo, R, B);
      if (upper && v >= up)
        Band(colors_[kFsUpper], L, yV, R, yUp);
      const COLORREF middle = colors_[kFsFilled];
      if (lower && upper) {
        if (v >= up)
          Band(middle, L, yUp, R, yLo);
        else if (v > lo)
          Band(middle, L, yV, R, yLo);
      } else if (upper) {
        if (v >= up)
          Band(middle, L, yUp, R, B);
        else
          Band(middle, L, yV, R, B);
      } else if (lower) {
        if (v > lo)
          Band(middle, L, yV, R, yLo);
      } else {
        Band(middle, L, yV, R, B);
      }
    }
    if (v > min) {
      {
        PenScope pen(dc_, a(), colors_[kFsFilledOutline]);
        // The middle outline stays open wherever it meets a range that is drawn, because that
        // range's closed outline supplies the shared edge in its own colour.
        if (upper && !lower) {
          if (v < up) {
            Lines(dc_, {{L, B}, {L, yV}, {R, yV}, {R, B}, {L, B}});
          } else {
            Line(dc_, L, B, L, yUp);
            Line(dc_, R, yUp, R, B);
            Line(dc_, R, B, L, B);
          }
        } else if (upper && lower) {
          if (lo < v && v < up) {
            Lines(dc_, {{L, yLo}, {L, yV}, {R, yV}, {R, yLo}});
          } else if (v >= up) {
            Line(dc_, L, yLo, L, yUp);
            Line(dc_, R, yLo, R, yUp);
          }
        } else if (!lower) {
          Lines(dc_, {{L, B}, {L, yV}, {R, yV}, {R, B}, {L, B}});
        } else if (v > lo) {
          Lines(dc_, {{L, yLo}, {L, yV}, {R, yV}, {R, yLo}});
        }
      }
      if (lower) {
        PenScope pen(dc_, a(), colors_[kFsLowerOutline]);
        Outline(L, lo >= v ? yV : yLo, R, B);
      }
      if (upper && v >= up) {
        PenScope pen(dc_, a(), colors_[kFsUpperOutline]);
        Lines(dc_, {{L, yUp}, {L, yV}, {R, yV}, {R, yUp}, {L, yUp}});
      }
    }
    // Limit lines come after the outlines so that they cover an edge at the same row. They are
    // drawn even when the value hasn't reached them.
    if (g_.lowerLine) {
      PenScope pen(dc_, a(), colors_[kFsLowerLimit]);
      Line(dc_, L, yLo, R, yLo);
    }
    if (g_.upperLine) {
      PenScope pen(dc_, a(), colors_[kFsUpperLimit]);
      Line(dc_, L, yUp, R, yUp);
    }
  }

  // ---- Cylinder ----
  HRGN EllipseRgn(int left, int top, int right, int bottom) { return CreateEllipticRgn(left, top, right, bottom); }
  tolq::UniqueRegion EllipseAt(int y) { return tolq::UniqueRegion(EllipseRgn(L, y - g_.h, R, y + g_.h)); }
  tolq::UniqueRegion Rect(int left, int top, int right, int bottom) {
    return tolq::UniqueRegion(CreateRectRgn(left, top, right, bottom));
  }
  // Takes over the first region, merges the second into it and hands it back, so calls can be
  // nested on temporaries.
  tolq::UniqueRegion Union(tolq::UniqueRegion a1, const tolq::UniqueRegion& b1) {
    CombineRgn(a1.get(), a1.get(), b1.get(), RGN_OR);
    return a1;
  }
  // The wrapper is const, but the region it holds is changed.
  void Subtract(const tolq::UniqueRegion& from, HRGN what) { CombineRgn(from.get(), from.get(), what, RGN_DIFF); }

  // Arc runs counterclockwise by default, so left to right passes through the bottom and gives the
  // near half of the ellipse. BackArc swaps the end points to get the far half.
  void FrontArc(int y) { Arc(dc_, L, y - g_.h, R, y + g_.h - 1, L, y, R, y); }
  void BackArc(int y) { Arc(dc_, L, y - g_.h, R, y + g_.h - 1, R, y, L, y); }
  // Regions leave out their right edge, so R - 1 is the last filled column.
  void Sides(int y1, int y2) {
    Line(dc_, L, y1, L, y2);
    Line(dc_, R - 1, y1, R - 1, y2);
  }
  // Relies on B being the cylinder's outer bottom edge, as PaintCylinder sets it, and not the
  // lower centre.
  void BottomFrontArc(int boxTopShift, int boxBottom, int y) {
    Arc(dc_, L, B - g_.e - boxTopShift, R, boxBottom, L, y, R, y);
  }
  // The row y just sets where the two arcs meet. Together they close the ellipse whichever row is
  // passed.
  void Lid(int y) {
    Arc(dc_, L, p_.marginY, R, p_.marginY + g_.e - 1, L, y, R, y);
    Arc(dc_, L, p_.marginY, R, p_.marginY + g_.e - 1, R, y, L, y);
  }

  void FillShaded(const tolq::UniqueRegion& region, COLORREF color) {
    if (Shaded()) {
      FStandShadeRegion(dc_, color, p_.intensity, region.get(), L, R, H);
    } else {
      tolq::UniqueBrush brush(CreateSolidBrush(color));
      FillRgn(dc_, region.get(), brush.get());
    }
  }
  void FillSolid(HRGN region, COLORREF color) {
    tolq::UniqueBrush brush(CreateSolidBrush(color));
    FillRgn(dc_, region, brush.get());
  }

  // Builds the regions first, then paints the empty part, the filled part, the outlines, the limit
  // lines and finally the lid. Regions that don't apply stay empty handles and are skipped.
  void PaintCylinder() {
    const int d = p_.marginY, e = g_.e;
    B = H - d;
    const int yTC = g_.yTopCentre, yBC = g_.yBottomCentre;
    const auto mode = static_cast<EmptyMode>(p_.emptyMode);
    const bool lower = g_.lowerRange, upper = g_.upperRange;
    tolq::UniqueRegion topEllipse(EllipseRgn(L, d, R, d + e));
    tolq::UniqueRegion empty, lowerBand, upperBand, filled;
    if (mode != EmptyMode::kNotDrawn && min <= v && v < max) {
      // The lid ellipse, the surface ellipse and the box between their centres together form the
      // silhouette of the empty part.
      empty = Union(Union(tolq::UniqueRegion(EllipseRgn(L, d, R, d + e)), EllipseAt(yV)), Rect(L, yTC, R, yV));
    }
    const bool filling = min < v && v <= max;
    if (filling) {
      if (lower) {
        // With the value inside the lower range, the band ends at the surface and includes its
        // ellipse. Above it, the band ends at the limit and the ellipse there is cut out, so the
        // middle colour bulges down in front along the curve.
        if (lo >= v) {
          lowerBand = Union(Union(tolq::UniqueRegion(EllipseRgn(L, B - e, R, B)), Rect(L, yV, R, yBC)), EllipseAt(yV));
        } else {
          lowerBand = Union(tolq::UniqueRegion(EllipseRgn(L, B - e, R, B)), Rect(L, yLo, R, yBC));
          Subtract(lowerBand, EllipseAt(yLo).get());
        }
      }
      if (upper && v >= up)
        upperBand = Union(Union(EllipseAt(yUp), EllipseAt(yV)), Rect(L, yV, R, yUp));
      // Reaches down to the bottom even when ranges are shown, since they are painted over it.
      filled = Union(Union(tolq::UniqueRegion(EllipseRgn(L, B - e, R, B)), EllipseAt(yV)), Rect(L, yV, R, yBC));
    }
    // Empty part.
    if (empty) {
      if (Shaded()) {
        // The lid gets one plain colour and the wall below it the stripes, which makes the top
        // look like a flat face.
        FillSolid(topEllipse.get(), colors_[kFsEmpty]);
        // CombineRgn needs an existing region as its target, hence the empty one.
        tolq::UniqueRegion rest(CreateRectRgn(0, 0, 0, 0));
        CombineRgn(rest.get(), empty.get(), topEllipse.get(), RGN_DIFF);
        FStandShadeRegion(dc_, colors_[kFsEmpty], p_.intensity, rest.get(), L, R, H);
      } else {
        FillSolid(empty.get(), colors_[kFsEmpty]);
      }
      // A solid empty part hides the liquid surface behind its front edge. Its area is removed
      // from the bands now, otherwise their later fills would cover it.
      if (mode == EmptyMode::kSolid) {
        for (auto* region : {&upperBand, &lowerBand, &filled})
          if (*region)
            Subtract(*region, empty.get());
      }
    }
    // Filled part.
    if (filling) {
      auto paintBand = [&](const tolq::UniqueRegion& region, COLORREF color, bool lowerWithTop) {
        if (!region)
          return;
        if (!Shaded()) {
          FillSolid(region.get(), color);
          return;
        }
        tolq::UniqueRegion rest(CreateRectRgn(0, 0, 0, 0));
        // A lower band below the surface has no visible top face, so just its wall is shaded.
        if (lowerWithTop) {
          CombineRgn(rest.get(), region.get(), EllipseAt(yLo).get(), RGN_DIFF);
          FillShaded(rest, color);
          return;
        }
        tolq::UniqueRegion surface = EllipseAt(yV);
        // A solid empty part covers the surface, so it is painted then just when the column is
        // full and nothing stands above it.
        if (mode != EmptyMode::kSolid || v >= max)
          FillSolid(surface.get(), color);
        CombineRgn(rest.get(), region.get(), surface.get(), RGN_DIFF);
        FillShaded(rest, color);
      };
      // The order matters: the middle colour fills the whole height first and the ranges go over
      // it.
      paintBand(filled, colors_[kFsFilled], false);
      paintBand(lowerBand, colors_[kFsLower], lower && lo < v);
      paintBand(upperBand, colors_[kFsUpper], false);
    }
    // Back arcs of the limit lines.
    if (g_.lowerLine && mode != EmptyMode::kSolid && v <= lo) {
      PenScope pen(dc_, a(), colors_[kFsLowerLimit]);
      BackArc(yLo);
    }
    if (g_.upperLine && mode != EmptyMode::kSolid && v <= up) {
      PenScope pen(dc_, a(), colors_[kFsUpperLimit]);
      BackArc(yUp);
    }
    // Outlines.
    if (v > min && max > min) {
      if (max > v && mode != EmptyMode::kNotDrawn) {
        PenScope pen(dc_, b(), colors_[kFsEmptyOutline]);
        Sides(yV, yTC);
      }
      // The far half of the surface edge shows unless a solid empty part stands in front of it. At
      // or above max there is no such part, which is why several branches also test v >= max.
      const bool back = mode != EmptyMode::kSolid;
      if (lower) {
        {
          PenScope pen(dc_, a(), colors_[kFsLowerOutline]);
          const int y = upper ? yBC - 1 : yBC;
          Arc(dc_, L, B - e - 1, R, B - 1, L, y, R, y);
          if (v > lo) {
            Sides(yBC, yLo);
            FrontArc(yLo);
          } else {
            Sides(yBC, yV);
            FrontArc(yV);
            // When the value sits exactly on a drawn lower limit, the limit line supplies this arc
            // in its own colour.
            if (back && (v != lo || !g_.lowerLine))
              BackArc(yV);
          }
        }
        if (upper) {
          {
            PenScope pen(dc_, a(), colors_[kFsFilledOutline]);
            if (v >= up) {
              Sides(yLo, yUp);
            } else if (v > lo) {
              Sides(yLo, yV);
              FrontArc(yV);
              if (back)
                BackArc(yV);
            }
          }
          if (v >= up) {
            PenScope pen(dc_, a(), colors_[kFsUpperOutline]);
            FrontArc(yUp);
            Sides(yUp, yV);
            FrontArc(yV);
            if ((back || v >= max) && (v != up || !g_.upperLine))
              BackArc(yV);
          }
        } else if (v > lo) {
          PenScope pen(dc_, a(), colors_[kFsFilledOutline]);
          Sides(yLo, yV);
          FrontArc(yV);
          if (back || v >= max)
            BackArc(yV);
        }
      } else if (upper) {
        {
          PenScope pen(dc_, a(), colors_[kFsFilledOutline]);
          BottomFrontArc(0, B - 1, yBC);
          if (v >= up) {
            Sides(yBC, yUp);
          } else {
            Sides(yBC, yV);
            FrontArc(yV);
          }
        }
        if (v >= up) {
          PenScope pen(dc_, a(), colors_[kFsUpperOutline]);
          Sides(yUp, yV);
          FrontArc(yUp);
          FrontArc(yV);
          if ((back || v >= max) && (v != up || !g_.upperLine))
            BackArc(yV);
        }
      } else {
        PenScope pen(dc_, a(), colors_[kFsFilledOutline]);
        Sides(yV, yBC);
        BottomFrontArc(0, B - 1, yBC);
        FrontArc(yV);
        if (back || v >= max)
          BackArc(yV);
      }
    } else if (mode != EmptyMode::kNotDrawn && (v <= min || max <= min)) {
      // Nothing is filled, so the whole vessel is outlined with the empty part's pen. The far
      // bottom edge is added just for the translucent mode, where it can be seen through the wall.
      PenScope pen(dc_, b(), colors_[kFsEmptyOutline]);
      Sides(yBC, yTC);
      BottomFrontArc(0, B - 1, yBC);
      Lid(yV);
      if (mode == EmptyMode::kTranslucent)
        Arc(dc_, L, B - e, R, B - 1, R, yBC, L, yBC);
    }
    // Limit lines.
    if (g_.lowerLine) {
      PenScope pen(dc_, a(), colors_[kFsLowerLimit]);
      // The near half is in front of the contents and is drawn at every level. The far half needs
      // a value at or below the limit and an empty part that isn't solid.
      FrontArc(yLo);
      if (mode != EmptyMode::kSolid && v <= lo)
        BackArc(yLo);
    }
    if (g_.upperLine) {
      PenScope pen(dc_, a(), colors_[kFsUpperLimit]);
      FrontArc(yUp);
      if (mode != EmptyMode::kSolid && v <= up)
        BackArc(yUp);
    }
    // Lid.
    if (max > min && max > v && mode != EmptyMode::kNotDrawn) {
      // Last, so that the rim lies over the sides and limit lines that touch it.
      PenScope pen(dc_, b(), colors_[kFsEmptyOutline]);
      Lid(yTC);
    }
  }

  // ---- Scale and labels ----
  bool MeasureLabels(LabelSpace* space) {
    // The font is kept for PaintLabels, which relies on this having succeeded.
    font_.reset(CreateFontIndirectA(&p_.labelFont));
    if (!font_)
      return false;
    tolq::SelectedObject selected(dc_, font_.get());
    // The label texts depend on which limit lines are shown, which the geometry decides
    // before the label space; measure with the range checks alone.
    const ColumnGeometry ranges = ComputeColumnGeometry(p_, W, H, nullptr);
    int wi = 0, wf = 0;
    std::size_t longestInt = 0, longestRest = 0;
    for (const std::string& text : LabelSpaceTexts(p_, ranges)) {
      // Integer part and decimals are measured apart because labels are aligned at the decimal
      // point. For -12.5 and 3.25 the column has to hold -12 on the left and .25 on the right. The
      // longest part by character count stands for the widest.
      const std::size_t dot = text.find('.');
      const std::string integer = text.substr(0, dot), rest = dot == std::string::npos ? "" : text.substr(dot);
      if (integer.size() > longestInt) {
        longestInt = integer.size();
        wi = Width(integer);
      }
      if (rest.size() > longestRest) {
        longestRest = rest.size();
        wf = Width(rest);
      }
    }
    space->integerWidth = wi;
    // Adds 5 percent of slack: parts of 20 and 10 pixels reserve 31.
    space->width = SaturatedPixel(1.05 * (wi + wf));
    return true;
  }

  int Width(const std::string& text) {
    SIZE size{};
    if (!GetTextExtentPoint32A(dc_, text.c_str(), static_cast<int>(text.size()), &size))
      return 3;
    return size.cx;
  }

  void PaintScale() {
    // Held in members, not in a PenScope, because PaintLabels draws its ticks with the same pen
    // after this method returns.
    scalePen_.reset(CreatePen(PS_SOLID, std::max(p_.scaleLine, 0), colors_[kFsScale]));
    scalePenSelected_.emplace(dc_, scalePen_.get());
    const int xT = TickEnd();
    Line(dc_, g_.scaleX, T, xT, T);
    Line(dc_, g_.scaleX, B, xT, B);
    for (int y : ScaleTicks(min, max, p_.scaleInterval, T, B))
      Line(dc_, g_.scaleX, y, xT, y);
  }

  bool RightScale() const { return p_.scaleSide != static_cast<std::int32_t>(ScaleSide::kLeft); }
  // Ticks point from the scale line toward the column, so a right scale draws them leftward.
  int TickEnd() const { return RightScale() ? g_.scaleX - g_.tick : g_.scaleX + g_.tick; }
  // Starts 3 pixels farther out on the label side, so labelled ticks stand out from plain ones. It
  // uses whichever pen is currently selected.
  void LabelledTick(int y) {
    if (!g_.scale)
      return;
    if (RightScale())
      Line(dc_, g_.scaleX + 3, y, g_.scaleX - g_.tick, y);
    else
      Line(dc_, g_.scaleX - 3, y, g_.scaleX + g_.tick, y);
  }
  void Label(double value, int top) {
    const std::string text = FormatNumber(value);
    const std::size_t dot = text.find('.');
    const int xL = RightScale() ? g_.labelX : p_.marginX;
    // Shifts the text right by the unused integer width, which puts the decimal points in one
    // vertical line. With 18 pixels reserved, an integer part 6 wide starts 12 further in.
    const int x = xL + g_.integerWidth - Width(text.substr(0, dot));
    TextOutA(dc_, x, top, text.c_str(), static_cast<int>(text.size()));
  }

  void PaintLabels() {
    tolq::SelectedObject font(dc_, font_.get());
    const COLORREF oldColor = SetTextColor(dc_, colors_[kFsLabels]);
    const int oldMode = SetBkMode(dc_, TRANSPARENT);
    SIZE size{};
    const std::string lowest = FormatNumber(min);
    GetTextExtentPoint32A(dc_, lowest.c_str(), static_cast<int>(lowest.size()), &size);
    // Rows from half to hB are those where text centred on the row still fits in the window.
    const int cy = size.cy, half = cy / 2, hB = H - half;
    struct Shown {
      bool on;
      int y;
    };
    const Shown lines[] = {{g_.lowerLine, yLo}, {g_.upperLine, yUp}};
    // Lowest value at B.
    bool lowOk = B >= T + half + 5 && B >= 2 * half + 5;
    // The end labels give way to a visible limit closer than half a text height plus 5 pixels,
    // since the limit's label matters more.
    for (const Shown& line : lines)
      if (line.on && !(line.y + half + 5 <= B && line.y + half + 5 <= hB))
        lowOk = false;
    if (lowOk) {
      // If the row is too near the window's bottom edge, the text moves up to fit while its tick
      // stays at B.
      Label(min, hB >= B ? B - half : hB - half);
      LabelledTick(B);
    }
    // Highest value at T.
    bool highOk = true;
    for (const Shown& line : lines)
      if (line.on && (line.y - cy / 2 - 5 < T || line.y - cy / 2 - 5 < half))
        highOk = false;
    if (highOk) {
      Label(max, T >= half ? T - cy / 2 : half - cy / 2);
      LabelledTick(T);
    }
    // Interior labels.
    const double si = p_.scaleInterval;
    const double base = si > 1000 ? (max - min) * 0.001 : si;
    const double step0 = p_.labelInterval * base;
    if (step0 > 0 && std::isfinite(step0) && max > min && B > T) {
      // Finds the first multiple of the step above a non-negative min, so 20 with step 10 starts
      // at 30. For a negative min, truncation already moves up: -25 starts at -20.
      const double quotient = std::trunc(min / step0);
      double first = quotient * step0;
      if (min / step0 >= 0)
        first = (quotient + 1) * step0;
      double step = step0;
      bool any = true;
      // When neighbouring labels would be closer than 0.8 of the text height, the step is
      // multiplied. Over 200 pixels and a span of 100, step 2 gives 4 pixels; with text 16 high n
      // becomes 4, so labels come every 8 units or 16 pixels.
      if ((B - T) / ((max - min) / step0) < 0.8 * cy) {
        const double n = std::trunc(0.8 * cy * (max - min) / ((B - T) * step0) + 1);
        // The negated test also catches NaN; interior labels are then left out.
        if (!(n + 1 < 2147483640.0))
          any = false;
        step = n * step0;
      }
      double t = first;
      for (int count = 0; any && count < kMaxSteps && t < max; ++count) {
        const int y = ValueToY(t, min, max, T, B);
        bool nearLine = false;
        for (const Shown& line : lines)
          if (line.on && line.y - cy / 2 - 5 < y && y < line.y + cy / 2 + 5)
            nearLine = true;
        // An interior label must keep clear of both column ends and of the text area at the
        // window's edges, with 5 pixels to spare.
        if (!nearLine && y + cy / 2 + 5 <= B && y + cy / 2 + 5 <= hB && y >= T + cy / 2 + 5 && y >= half + cy / 2 + 5) {
          Label(t, y - cy / 2);
          LabelledTick(y);
        }
        // Ends the loop when the step is too small to change t at this magnitude.
        const double next = t + step;
        if (!(next > t))
          break;
        t = next;
      }
    }
    // From here the labelled ticks take the colour of their limit, so the scale pen is released
    // first.
    scalePenSelected_.reset();
    scalePen_.reset();
    // Centres the text on the limit but keeps it in the window. With height 200 and text 16 high,
    // row 3 gives top 0 and row 198 gives top 184.
    auto limitTop = [&](int y) { return half <= y && y <= hB ? y - cy / 2 : y < half ? half - cy / 2 : hB - cy / 2; };
    // If the two limit labels would collide, the upper one wins. The test against half covers an
    // upper label that was pushed down from the window's top edge.
    if (g_.lowerLine && !(g_.upperLine && (yLo < yUp + cy / 2 + 5 || yLo < half + cy / 2 + 5))) {
      SetTextColor(dc_, colors_[kFsLowerLimit]);
      PenScope pen(dc_, p_.scaleLine, colors_[kFsLowerLimit]);
      Label(lo, limitTop(yLo));
      LabelledTick(yLo);
    }
    if (g_.upperLine) {
      SetTextColor(dc_, colors_[kFsUpperLimit]);
      PenScope pen(dc_, p_.scaleLine, colors_[kFsUpperLimit]);
      Label(up, limitTop(yUp));
      LabelledTick(yUp);
    }
    // The device context belongs to the caller, so its text settings are put back.
    SetTextColor(dc_, oldColor);
    SetBkMode(dc_, oldMode);
  }

  HDC dc_;
  int W, H;
  const FStandProps& p_;
  const COLORREF (&colors_)[kFsColorCount];
  ColumnGeometry g_{};
  // Working copies of the geometry. T and B change meaning for a cylinder once its body is
  // painted.
  int L = 0, T = 0, R = 0, B = 0, yV = 0, yLo = 0, yUp = 0;
  double v = 0, min = 0, max = 0, lo = 0, up = 0;
  tolq::UniqueFont font_;
  // The pen comes before its selection so that destruction deselects it first.
  tolq::UniquePen scalePen_;
  std::optional<tolq::SelectedObject> scalePenSelected_;
};

}  // namespace

// Returns the tick length actually used, which differs from the stored one when an automatic
// length was applied.
int DrawFStand(HDC dc, int width, int height, const FStandProps& props, const COLORREF (&colors)[kFsColorCount]) {
  return Painter(dc, width, height, props, colors).Paint();
}

}  // namespace tolq::pview
