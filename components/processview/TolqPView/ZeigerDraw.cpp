/*
 * Draws a pointer gauge with GDI, keeping the arithmetic apart from the painting. A first set of
 * functions turns the property block and the window size into pixels and angles: dial geometry
 * first, then pointer, ranges, ticks and text place, which build on it. Painter computes the
 * geometry once per picture and paints in layers from the background up, so later layers cover
 * earlier ones. The block is also written: fitted font heights go back into it, and one fit cache
 * per shape lets the next picture skip the measuring.
 */
#include "ZeigerDraw.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "FStandDraw.h"
#include "base/Handles.h"
#include "base/NumberText.h"
#include "OutOfRangeHint.h"

namespace tolq::pview {

using namespace gauge;

namespace {

// Sums are formed in double or long long and narrowed here last, so an extreme stored value
// saturates instead of overflowing an int. An argument of plain int would be ambiguous between the
// two overloads, which is why callers widen it first, as in 1LL * R.
int Px(double value) { return SaturatedPixel(value); }

// Radii, pointer sizes and text positions beyond +-1000 % draw as those bounds: the regions
// and figures of a hostile stored block stay of a size GDI makes in no time.
constexpr int kMaxPercent = 1000;
int Percent(int value) { return std::clamp(value, -kMaxPercent, kMaxPercent); }
int Px(long long value) { return SaturatedPixel(static_cast<double>(value)); }

// The point at angle a and radius r around the centre, each coordinate truncated.
POINT At(const DialGeometry& d, double a, double r) {
  // Sets the angle convention for the whole drawing: 0 points down, pi/2 left, pi up and 3pi/2
  // right, so a growing angle runs clockwise on the screen. GDI's Arc runs counter-clockwise by
  // default, hence the swapped end points wherever an arc is drawn.
  return {Px(d.cx - static_cast<double>(Px(std::sin(a) * r))), Px(d.cy + static_cast<double>(Px(r * std::cos(a))))};
}

RECT Square(int cx, int cy, long long r) { return {Px(cx - r), Px(cy - r), Px(cx + r), Px(cy + r)}; }

// ---- The half-round shapes ------------------------------------------------------------
// Where the edge of a half dial lies and what is hidden behind it.
enum class Edge { kBottom, kTop, kLeft, kRight };
enum class RangeRule { kLying, kHanging, kRight, kLeft };

struct HalfShape {
  Edge edge;          // the window edge the straight side stands on
  double base;        // the angle where the visible half begins
  // The pointer is turned by pi when cos(a)*hiddenCos + sin(a)*hiddenSin is above 0, or 0
  // too when inclusive.
  double hiddenCos, hiddenSin;
  bool hiddenInclusive;
  bool foldStrict;    // a tick folds only beyond the visible half, not on its end
  RangeRule rangeRule;
  UINT textFormat;
};

// Indexed by DialShape. The visible half runs from base to base + pi: the lying dial from pi/2
// (left) over the top to 3pi/2 (right), the hanging one from 3pi/2 (right) through the bottom to
// 5pi/2 (left). The hidden vector points out of the visible half, so a positive product with the
// pointer's cosine and sine means that the pointer lies behind the edge.
const HalfShape kHalfShapes[kShapeCount] = {
    {},  // shape 0 is the round dial
    {Edge::kBottom, kHalfPi, 1, 0, true, false, RangeRule::kLying, DT_CENTER},
    {Edge::kTop, kThreeHalfPi, -1, 0, false, false, RangeRule::kHanging, DT_CENTER},
    {Edge::kLeft, kPi, 0, 1, true, false, RangeRule::kRight, DT_LEFT},
    {Edge::kRight, 0, 0, -1, false, true, RangeRule::kLeft, DT_RIGHT},
};

bool Horizontal(Edge edge) { return edge == Edge::kBottom || edge == Edge::kTop; }

// asin(sin(x)), plus 2 pi when negative: an angle folded into the half turn around 0.
double Fold(double x) {
  // The result lies in 0..pi/2 or 3pi/2..2pi: 45 and 135 degrees both give 45, and -90 gives 270.
  // ComputeDial halves it, which keeps the zero position within the visible half.
  const double folded = std::asin(std::sin(x));
  return folded < 0 ? folded + kTwoPi : folded;
}

// Tells whether a range runs past the end of the visible half. What lies beyond must reappear at
// the other end, as folded ticks do, and ComputeRange gets that by adding pi to the extent. Lying
// dial, start 225 and extent 90 degrees: the end 315 is beyond 270, so the extent becomes 270 and
// the sector reaches 495, that is 135. Visible of it are 225..270 and 90..135.
bool ExtentGrows(RangeRule rule, double start, double extent) {
  const double end = start + extent;
  switch (rule) {
    case RangeRule::kLying: return end > kThreeHalfPi;
    case RangeRule::kHanging: return extent > kPi || (kHalfPi < end && end < kThreeHalfPi) || end > kFiveHalfPi;
    case RangeRule::kRight: return end > kTwoPi;
    case RangeRule::kLeft: return end > kPi;
  }
  return false;
}

}  // namespace

// The shape is a plain integer from the block; this test has to come before it is used as an index
// into kHalfShapes or the fit caches.
bool IsDrawnShape(int shape) { return shape >= 0 && shape < kShapeCount; }

// Everything later is derived from this result: centre, radii, zero angle a0, signed sweep b in
// radians and pointer angle alpha. The value is not limited to the scale, so a value above the
// maximum turns the pointer on past the end.
DialGeometry ComputeDial(const ZeigerProps& p, int W, int H) {
  DialGeometry d;
  d.shape = p.shape;
  // A gap beyond twice the window's larger side draws as that bound.
  const long long side = std::max(W, H);
  long long g = std::clamp<long long>(p.gap, -2 * side, 2 * side);
  const double m = p.minValue, M = p.maxValue, v = p.value;
  if (p.shape == static_cast<int>(DialShape::kRound)) {
    long long left, top, right, bottom;
    if (W < H) {
      // Keeps the dial from vanishing under a large gap. With W = 100 a gap of 44 still gives
      // radius 6, while 45 or more is replaced by 47, which gives radius 3. A negative gap passes
      // and makes the dial larger than the window.
      if (W / 2 < g + 6)
        g = W / 2 - 3;
      const long long h = (W - 2 * g) / 2;
      left = g, right = W - g, top = H / 2 - h, bottom = H / 2 + h;
    } else {
      if (H / 2 < g + 6)
        g = H / 2 - 3;
      const long long h = (H - 2 * g) / 2;
      top = g, bottom = H - g, left = W / 2 - h, right = W / 2 + h;
    }
    const long long Wb = right - left, Hb = bottom - top;
    d.gap = Px(g);
    d.dial = {Px(left), Px(top), Px(right), Px(bottom)};
    d.cx = Px(left + Wb / 2);
    d.cy = Px(top + Hb / 2);
    d.R = Px(Wb / 2 < Hb / 2 ? Wb / 2 : Hb / 2);
    auto across = [&](double percent) { return static_cast<long long>(Px(0.01 * percent * Wb * 0.5)); };
    auto down = [&](double percent) { return static_cast<long long>(Px(0.01 * percent * Hb * 0.5)); };
    auto box = [&](double percent) {
      return RECT{Px(d.cx - across(percent)), Px(d.cy - down(percent)), Px(d.cx + across(percent)),
                  Px(d.cy + down(percent))};
    };
    d.scaleOuter = box(Percent(p.scaleOuter));
    d.ro = Px(across(Percent(p.scaleOuter)));
    d.ri = Px(Wb * 0.01 * Percent(p.scaleInner) * 0.5);
    // Short ticks end here, halfway between the two scale radii; long ticks run on to ri.
    d.rm = Px(d.ro - (static_cast<double>(d.ro) - d.ri) * 0.5);
    const int rangeLarge = std::max(Percent(p.rangeInner), Percent(p.rangeOuter));
    const int rangeSmall = std::min(Percent(p.rangeInner), Percent(p.rangeOuter));
    d.rangeOuter = box(rangeLarge);
    d.rangeInner = box(rangeSmall);
    d.rr = Px(across(rangeLarge));
    // The round dial sorts the two label radii, so la is the outer one and the band is never
    // negative.
    d.la = 0.01 * std::max(Percent(p.labelInner), Percent(p.labelOuter)) * Wb * 0.5;
    d.li = Wb * 0.01 * std::min(Percent(p.labelInner), Percent(p.labelOuter)) * 0.5;
    d.band = d.la - d.li;
    d.a0 = p.zero * kPi * kPer180;
    d.b = p.sweep * kPi * kPer180;
    // An empty scale leaves the pointer at the zero position instead of dividing by zero.
    // Otherwise alpha is linear in the value: scale 0..100, zero 45 and sweep 270 degrees, value
    // 50 gives 45 + 135 = 180, straight up.
    const double f = M != m ? (v - m) * kTwoPi / (M - m) : 0;
    d.alpha = f * (d.b * kPerTwoPi) + d.a0;
    return d;
  }
  if (!IsDrawnShape(p.shape))
    return d;
  const HalfShape& s = kHalfShapes[p.shape];
  long long R;
  // The radius takes what the tighter direction allows, with the gap kept on both sides. For a
  // dial on the bottom edge with gap 5, a 400 x 150 window is limited by its height (150 - 10 =
  // 140), a 200 x 150 window by its width ((200 - 10) / 2 = 95).
  if (Horizontal(s.edge))
    R = 2LL * H < W ? H - 2 * g : (W - 2 * g) / 2;
  else
    R = H >= 2LL * W ? W - 2 * g : (H - 2 * g) / 2;
  // A gap larger than the window would give a negative radius; 3 is the least, as on the round
  // dial.
  R = std::max(R, 3LL);
  switch (s.edge) {
    case Edge::kBottom: d.cx = W / 2, d.cy = Px(H - g); break;
    case Edge::kTop: d.cx = W / 2, d.cy = Px(g); break;
    case Edge::kLeft: d.cx = Px(g), d.cy = H / 2; break;
    case Edge::kRight: d.cx = Px(W - g), d.cy = H / 2; break;
  }
  d.gap = Px(g);
  d.R = Px(R);
  d.dial = Square(d.cx, d.cy, d.R);
  const long long r = d.R;
  d.ri = Px(r * Percent(p.scaleInner) / 100);
  d.ro = Px(r * Percent(p.scaleOuter) / 100);
  d.scaleOuter = Square(d.cx, d.cy, d.ro);
  const long long rangeSmall = r * std::min(Percent(p.rangeInner), Percent(p.rangeOuter)) / 100;
  d.rr = Px(r * std::max(Percent(p.rangeInner), Percent(p.rangeOuter)) / 100);
  d.rangeOuter = Square(d.cx, d.cy, d.rr);
  d.rangeInner = Square(d.cx, d.cy, rangeSmall);
  // In the order stored, not sorted.
  d.li = static_cast<double>(r * Percent(p.labelInner) / 100);
  d.la = static_cast<double>(r * Percent(p.labelOuter) / 100);
  d.band = d.la - d.li;
  d.rm = Px(d.ro - (static_cast<double>(d.ro) - d.ri) * 0.5);
  d.a0 = s.base + 0.5 * Fold(p.zero * kPi * kPer180);
  // Half dials use half the stored sweep: 360 degrees cover the visible half turn exactly.
  d.b = p.sweep * kPi * kPer360;
  const double f = M != m ? (v - m) * kPi / (M - m) : 0;
  double alpha = f * (d.b * kPerPi) + d.a0;
  const double toward = std::cos(alpha) * s.hiddenCos + std::sin(alpha) * s.hiddenSin;
  // A pointer behind the edge comes back in at the other end of the half dial, where the ticks
  // fold too. Lying dial, alpha 300 degrees: the cosine is 0.5, so alpha becomes 480, which is
  // 120, the same place as a tick folded from 300.
  if (toward > 0 || (s.hiddenInclusive && toward == 0))
    alpha += kPi;
  d.alpha = alpha;
  return d;
}

PointerPoints ComputePointer(const ZeigerProps& p, const DialGeometry& d) {
  PointerPoints pt{};
  const double a = d.alpha, R = d.R;
  // The length setting 0..100 maps to 0.2..1.0 of the dial radius, so length 0 still shows a short
  // pointer.
  const double L = Percent(p.pointerLength) * 0.008 + 0.2;
  pt.tip = {Px(d.cx - static_cast<double>(Px(L * std::sin(a) * R))), Px(d.cy + static_cast<double>(Px(R * (L * std::cos(a)))))};
  // With the stub, the base lies beyond the centre, opposite the tip, at a third of the tip's
  // distance: a tip 90 pixels above the centre puts the base 30 below it.
  if (p.tailStub)
    pt.base = {Px(d.cx + static_cast<double>(Px(L * std::sin(a) * R) / 3)),
               Px(d.cy + (static_cast<long long>(d.cy) - pt.tip.y) / 3)};
  else
    pt.base = {d.cx, d.cy};
  pt.pentagon = p.pointerForm == static_cast<int>(PointerForm::kPentagon);
  // Half the pointer's width as a vector along (cos a, sin a), which is at right angles to the
  // pointer's direction (-sin a, cos a). Added and subtracted, it gives the two corners at the
  // base and, for the pentagon, the two at the shoulder.
  long long ox, oy;
  if (pt.pentagon) {
    const double w = Percent(p.pointerWidth) * 0.002;
    ox = Px(w * std::cos(a) * R);
    oy = Px(R * (w * std::sin(a)));
    // The pentagon keeps its full width up to four fifths of the way from the centre to the tip
    // and narrows from there.
    const long long sx = d.cx + 4 * (static_cast<long long>(pt.tip.x) - d.cx) / 5;
    const long long sy = d.cy + 4 * (static_cast<long long>(pt.tip.y) - d.cy) / 5;
    pt.shoulder = {Px(sx), Px(sy)};
    pt.shoulderPlus = {Px(sx + ox), Px(sy + oy)};
    pt.shoulderMinus = {Px(sx - ox), Px(sy - oy)};
  } else {
    const double w = Percent(p.pointerWidth) * 0.003;
    ox = Px(R * (std::cos(a) * w));
    oy = Px(R * (std::sin(a) * w));
  }
  pt.basePlus = {Px(pt.base.x + ox), Px(pt.base.y + oy)};
  pt.baseMinus = {Px(pt.base.x - ox), Px(pt.base.y - oy)};
  return pt;
}

// Maps the two bounds to angles with the same linear rule as the ticks. Scale 0..100, zero 45,
// sweep 270 degrees, range 20..40: start 99, extent 54. The result never has a negative extent.
RangeArc ComputeRange(const ZeigerProps& p, const DialGeometry& d, int range) {
  const double m = p.minValue, M = p.maxValue;
  if (!(M != m))
    return {d.a0, 0};  // an empty scale has no ranges
  const double lo = p.rangeLow[range], hi = p.rangeHigh[range];
  RangeArc arc;
  arc.start = (lo - m) * d.b / (M - m) + d.a0;
  arc.extent = (hi - m) * d.b / (M - m) - (arc.start - d.a0);
  // Swapped bounds or a negative sweep give a negative extent. The arc is then described from its
  // other end, since ComputeRangeCut expects to go clockwise from start to end: start 153 with
  // extent -54 becomes start 99 with extent 54.
  if (arc.extent < 0) {
    arc.start += arc.extent;
    arc.extent = -arc.extent;
  }
  if (p.shape != static_cast<int>(DialShape::kRound) && IsDrawnShape(p.shape)) {
    // The comparisons in ExtentGrows expect a start within one turn. On the hanging dial a start
    // of 405 degrees becomes 45, the same place; with extent 90 the end 135 then falls into the
    // hidden upper half and the extent grows.
    if (arc.start < 0 || arc.start > kTwoPi)
      arc.start = Fold(arc.start);
    if (ExtentGrows(kHalfShapes[p.shape].rangeRule, arc.start, arc.extent))
      arc.extent += kPi;
  }
  // Bounds that are not finite, or that overflow, end up as an empty range, which PaintRanges
  // skips.
  if (!std::isfinite(arc.start) || !std::isfinite(arc.extent))
    arc.extent = 0;
  return arc;
}

// Builds a polygon that cuts the range's sector out of the ring. It goes from the centre through
// the end point, then counter-clockwise from quadrant to quadrant by way of outer corners until it
// reaches the quadrant of the start point. As angles grow clockwise, this walk back from end to
// start covers the range itself.
RangeCut ComputeRangeCut(const DialGeometry& d, const RangeArc& arc, int W, int H) {
  RangeCut cut{};
  const POINT ps = At(d, arc.start, d.rr), pe = At(d, arc.start + arc.extent, d.rr);
  const long long R = d.R;
  int sx = pe.x < d.cx ? -1 : 1, sy = pe.y < d.cy ? -1 : 1;
  cut.polygon.push_back({d.cx, d.cy});
  cut.polygon.push_back(pe);
  cut.polygon.push_back({Px(d.cx + sx * R), Px(d.cy + sy * R)});
  auto holdsStart = [&] {
    // A start point on an axis counts for both neighbouring quadrants, so the walk stops at the
    // first of them.
    return sx * (static_cast<long long>(ps.x) - d.cx) >= 0 && sy * (static_cast<long long>(ps.y) - d.cy) >= 0;
  };
  // Counter-clockwise on the screen: top-left, bottom-left, bottom-right, top-right.
  for (int step = 0; step < 4 && !holdsStart(); ++step) {
    if (sx < 0 && sy < 0) {
      sy = 1;
      cut.polygon.push_back({0, H});
    } else if (sx < 0) {
      sx = 1;
      cut.polygon.push_back({W, H});
    } else if (sy > 0) {
      sy = -1;
      cut.polygon.push_back({W, 0});
    } else {
      sx = -1;
      cut.polygon.push_back({0, 0});
    }
  }
  cut.polygon.push_back(ps);
  const bool apart = (static_cast<long long>(pe.x) - d.cx) * (static_cast<long long>(ps.x) - d.cx) < 0 ||
                     (static_cast<long long>(pe.y) - d.cy) * (static_cast<long long>(ps.y) - d.cy) < 0;
  cut.whole = arc.extent >= kTwoPi;
  // With both points in one quadrant no corner is walked, and the polygon is just the narrow wedge
  // between them. For a short range that wedge is the range; for a long one it is the gap. Start
  // 60 with extent 340 degrees ends at 40: the wedge 40..60 has to be subtracted, not intersected.
  cut.intersect = apart || arc.extent < kPi;
  return cut;
}

double GaugeInterval(double min, double max, double interval) {
  // Zero, negative and NaN intervals, and those giving more than 1000 steps, are replaced by a
  // thousandth of the scale: 0..100 with interval 0.05 would need 2000 steps and gets 0.1.
  if (!(interval > 0) || (max - min) / interval > 1000)
    return (max - min) * 0.001;
  return interval;
}

// Ticks lie on multiples of the interval, not at distances from the minimum. A reversed, empty or
// infinite scale has none.
std::vector<GaugeTick> GaugeTicks(const ZeigerProps& p, const DialGeometry& d) {
  std::vector<GaugeTick> ticks;
  const double m = p.minValue, M = p.maxValue;
  if (!(M > m) || !std::isfinite(M - m))
    return ticks;
  const double step = GaugeInterval(m, M, p.interval);
  if (!(step > 0) || !std::isfinite(step))
    return ticks;
  const double angleStep = step * d.b / (M - m);
  // Finds the first multiple of step that is not below the minimum. Minimum 12, step 5: trunc
  // gives 2, plus 1 is 3, so 15. Minimum 10 also gives 15 at first, and the step back below
  // corrects it to 10. Minimum -12 gives -10 directly, because trunc rounds towards zero.
  double n = std::trunc(m / step);
  if (m > 0)
    n += 1;
  double t = n * step;
  if (t - step >= m)
    t -= step;
  double a = (t - m) * d.b / (M - m) + d.a0;
  const bool fullCircle = p.sweep >= 358 || p.sweep <= -358;
  const bool half = p.shape != static_cast<int>(DialShape::kRound) && IsDrawnShape(p.shape);
  for (int k = 0; k < kMaxTicks && t <= M; ++k) {
    GaugeTick tick{};
    tick.value = t;
    tick.angle = a;
    if (half) {
      const HalfShape& s = kHalfShapes[p.shape];
      const double end = s.base + kPi;
      // Which side counts as beyond depends on the direction of the sweep. Subtracting pi serves
      // both cases, since a - pi and a + pi are the same point on the dial.
      const bool beyond = d.b >= 0 ? (s.foldStrict ? a > end : a >= end) : (s.foldStrict ? a < s.base : a <= s.base);
      if (beyond)
        tick.angle = a - kPi;
    }
    // Counted from the first tick drawn, not from value 0. With longTicks 2 and labelCount 5,
    // ticks 0, 2, 4, 5, 6, 8 and 10 are long, and 0, 5 and 10 are labelled. The zero tests also
    // keep the remainder from dividing by zero.
    const bool labelStep = p.labelCount != 0 && k % p.labelCount == 0;
    tick.isLong = (p.longTicks != 0 && k % p.longTicks == 0) || labelStep;
    // On a nearly closed circle the labels of minimum and maximum would fall on each other, so the
    // minimum's is left out; its tick stays.
    tick.labelled = labelStep && !(fullCircle && t <= m);
    ticks.push_back(tick);
    const double next = t + step;
    if (!(next > t))
      break;  // the step no longer changes a value this far from 0
    t = next;
    a += angleStep;
  }
  return ticks;
}

std::string FitSampleText(double min, double max, double interval) {
  std::string longest;
  // The neighbours of both ends are tried as well, because a fractional interval can make them
  // longer than the ends themselves. Length is counted in characters, and on a tie the earlier
  // candidate stays.
  for (double value : {max, min, min + interval, max - interval}) {
    std::string text = FormatNumber(value);
    if (text.size() > longest.size())
      longest = std::move(text);
  }
  return longest;
}

// Changes the font height until the longest sample label is about as wide as the label band.
// Returns true only if something was measured; an unchanged band and scale return false and leave
// the font alone.
bool FitLabelFont(LOGFONTA* font, double band, double min, double max, double interval, int clientHeight,
                  FitCache* cache, TextMeasurer& measurer) {
  // A band that moved by no more than one pixel does not count as a change. The comparison is with
  // the previous call, since the cache is rewritten at the end of each one.
  const bool moved = band - 1 > cache->band || cache->band > band + 1 || max != cache->max || min != cache->min ||
                     interval != cache->interval;
  bool measured = false;
  if (moved) {
    // The height stays between the client height and its negative: a font that stops growing
    // (a bitmap face) or a hostile stored height ends the loops.
    const long long limit = std::max(clientHeight, 4);
    font->lfHeight = static_cast<LONG>(std::clamp<long long>(font->lfHeight, -limit, limit));
    const std::string sample = FitSampleText(min, max, interval);
    SIZE size{};
    if (!sample.empty() && measurer.Measure(*font, sample, &size)) {
      measured = true;
      const long long k = SaturatedPixel(band);
      bool ok = true;
      // A negative lfHeight is a character height, so counting up makes the font smaller; -4 is
      // the smallest reached this way.
      if (size.cx > k) {
        while (font->lfHeight < -4) {
          ++font->lfHeight;
          if (!(ok = measurer.Measure(*font, sample, &size)) || size.cx <= k)
            break;
        }
      }
      // Grows until the sample is at least as wide as the band, also after shrinking. Band 30 with
      // widths 34, 32 and 28 at heights -14, -13 and -12: from -14 it shrinks to -12, then grows
      // back to -13 and stays at 32. A failed measurement ends the loop at the height just tried.
      while (ok && size.cx < k && font->lfHeight > -limit) {
        --font->lfHeight;
        ok = measurer.Measure(*font, sample, &size);
      }
    }
  }
  *cache = {band, max, min, interval};
  return measured;
}

TextPlacement PlaceGaugeText(const ZeigerProps& p, const DialGeometry& d, int W, int H, int lines, SIZE widest) {
  const long long tw = widest.cx, th = widest.cy, n = lines;
  const long long cx = d.cx, cy = d.cy;
  long long left = 0, top = 0, right = 0, bottom = 0;
  const bool half = p.shape != static_cast<int>(DialShape::kRound) && IsDrawnShape(p.shape);
  const UINT format = half ? kHalfShapes[p.shape].textFormat : DT_CENTER;
  // Manual position: percentages of the window, pushed back when the text would pass the right or
  // bottom edge. W = 200, text width 60, textX 90: left 180 becomes 140 and right 240 becomes 200.
  // Text wider than the window gets a negative left.
  if (!p.autoText) {
    left = static_cast<long long>(Percent(p.textX)) * W / 100;
    right = left + tw;
    top = static_cast<long long>(Percent(p.textY)) * H / 100;
    bottom = top + n * th;
    top = std::min(top, H - n * th);
    bottom = std::min<long long>(bottom, H);
    left = std::min(left, W - tw);
    right = std::min<long long>(right, W);
  } else if (!half) {
    left = cx - tw / 2;
    right = left + tw;
    // Starts below the hub: the factor 0.0035 of the diameter is 0.007 of the radius, more than
    // the 0.0052 of the larger hub, and the 5 pixels here exceed the hub's fixed 3.
    top = cy + Px(Percent(p.pointerWidth) * (static_cast<double>(d.dial.bottom) - d.dial.top) * 0.0035) + 5;
    bottom = std::min<long long>(top + n * th, H);
  } else {
    // The same distance as on the round dial, here measured from the centre into the visible half:
    // upwards, downwards, to the right or to the left.
    const long long e = Px(Percent(p.pointerWidth) * static_cast<double>(d.R) * 0.007);
    switch (kHalfShapes[p.shape].edge) {
      case Edge::kBottom:
        left = cx - tw / 2, right = left + tw, top = cy - e - n * th - 5, bottom = cy - e - 5;
        break;
      case Edge::kTop:
        left = cx - tw / 2, right = left + tw, top = cy + e + 5, bottom = top + n * th;
        break;
      case Edge::kLeft:
        left = cx + e + 5, right = left + tw, top = cy - n * th / 2, bottom = top + n * th;
        break;
      case Edge::kRight:
        left = cx - e - tw - 5, right = left + tw, top = cy - n * th / 2, bottom = top + n * th;
        break;
    }
    bottom = std::min<long long>(bottom, H);
  }
  return {{Px(left), Px(top), Px(right), Px(bottom)}, format};
}

// ---- Painting -------------------------------------------------------------------------
namespace {

int PenWidth(int width) { return std::clamp(width, 0, kMaxPenWidth); }

void Fill(HDC dc, COLORREF color, const RECT& rect) {
  tolq::UniqueBrush brush(CreateSolidBrush(color));
  FillRect(dc, &rect, brush.get());
}

// Measures in the memory context with fonts made from the LOGFONT.
class DcMeasurer : public TextMeasurer {
 public:
  explicit DcMeasurer(HDC dc) : dc_(dc) {}
  bool Measure(const LOGFONTA& font, const std::string& text, SIZE* size) override {
    tolq::UniqueFont made(CreateFontIndirectA(&font));
    if (!made)
      return false;
    tolq::SelectedObject selected(dc_, made.get());
    return GetTextExtentPoint32A(dc_, text.c_str(), static_cast<int>(text.size()), size) != 0;
  }

 private:
  HDC dc_;
};

class Painter {
 public:
  Painter(HDC dc, int width, int height, ZeigerProps* p, const std::string* text,
          const COLORREF (&colors)[kZgColorCount], FitCache (&caches)[kShapeCount])
      : dc_(dc), W(width), H(height), p_(*p), text_(text), colors_(colors), caches_(caches) {}

  // The order matters. The geometry comes first, as the other steps read d_. The font is fitted
  // before the scale and the text, which both use its height. The round outline goes over the
  // ranges, while a half dial gets its outline last, together with its edge.
  void Paint() {
    d_ = ComputeDial(p_, W, H);
    half_ = p_.shape != static_cast<int>(DialShape::kRound);
    const HalfShape* s = half_ ? &kHalfShapes[p_.shape] : nullptr;
    const PointerPoints pointer = ComputePointer(p_, d_);
    Fill(dc_, colors_[kZgBackground], {0, 0, W, H});
    PaintDial(s);
    PaintRanges(s);
    if (!half_ && p_.dialLine != 0) {
      tolq::UniquePen pen(CreatePen(PS_SOLID, PenWidth(p_.dialLine), colors_[kZgDialOutline]));
      tolq::SelectedObject selected(dc_, pen.get());
      const RECT& b = d_.dial;
      Arc(dc_, b.left, b.top, b.right, b.bottom, b.left, d_.cy, b.right, d_.cy);
      Arc(dc_, b.left, b.top, b.right, b.bottom, b.right, d_.cy, b.left, d_.cy);
    }
    if (p_.fitFont) {
      DcMeasurer measurer(dc_);
      FitLabelFont(&p_.labelFont, d_.band, p_.minValue, p_.maxValue, p_.interval, H, &caches_[p_.shape], measurer);
    }
    {
      tolq::UniquePen scalePen(CreatePen(PS_SOLID, PenWidth(p_.scaleLine), colors_[kZgScale]));
      tolq::SelectedObject scaleSelected(dc_, scalePen.get());
      PaintScale();
      PaintText(s);
    }
    PaintArc(s);
    // The hub is painted twice: a larger disc under the pointer and a smaller one over it, so the
    // pointer seems to be held between them. With pointer width 0 both still have radius 3.
    if (p_.hub)
      PaintHub(3 + Px(Percent(p_.pointerWidth) * static_cast<double>(d_.R) * 0.0052));
    PaintPointer(pointer);
    if (p_.hub)
      PaintHub(3 + Px(Percent(p_.pointerWidth) * static_cast<double>(d_.R) * 0.0034));
    if (s)
      PaintEdge(*s);
    if (p_.hint)
      DrawOutOfRangeHint(dc_, W, H, p_.value, p_.minValue, p_.maxValue);
  }

 private:
  void PaintDial(const HalfShape* s) {
    tolq::UniqueRegion dial(CreateEllipticRgnIndirect(&d_.dial));
    // Only the dials on the bottom and top edge are clipped here. For the left and right ones the
    // half behind the edge is covered later by the strip in PaintEdge.
    if (s && Horizontal(s->edge)) {
      const RECT clip = s->edge == Edge::kBottom ? RECT{0, 0, W, Px(static_cast<long long>(H) - d_.gap)}
                                                 : RECT{0, d_.gap, W, H};
      tolq::UniqueRegion rect(CreateRectRgnIndirect(&clip));
      CombineRgn(dial.get(), dial.get(), rect.get(), RGN_AND);
    }
    tolq::UniqueBrush brush(CreateSolidBrush(colors_[kZgDial]));
    FillRgn(dc_, dial.get(), brush.get());
  }

  void PaintRanges(const HalfShape* s) {
    // The region is made in three cuts: a ring between the two radii, its visible half on a half
    // dial, then the sector from ComputeRangeCut. Where ranges overlap, the later one covers the
    // earlier.
    for (int i = 0; i < 3; ++i) {
      const RangeArc arc = ComputeRange(p_, d_, i);
      if (!(arc.extent > 0))
        continue;
      tolq::UniqueRegion ring(CreateEllipticRgnIndirect(&d_.rangeOuter));
      tolq::UniqueRegion inner(CreateEllipticRgnIndirect(&d_.rangeInner));
      CombineRgn(ring.get(), ring.get(), inner.get(), RGN_DIFF);
      if (s) {
        RECT plane{};
        switch (s->edge) {
          case Edge::kBottom: plane = {0, 0, W, d_.cy}; break;
          case Edge::kTop: plane = {0, d_.cy, W, H}; break;
          case Edge::kLeft: plane = {d_.cx, 0, W, H}; break;
          case Edge::kRight: plane = {0, 0, d_.cx, H}; break;
        }
        tolq::UniqueRegion rect(CreateRectRgnIndirect(&plane));
        CombineRgn(ring.get(), ring.get(), rect.get(), RGN_AND);
      }
      const RangeCut cut = ComputeRangeCut(d_, arc, W, H);
      if (!cut.whole) {
        tolq::UniqueRegion polygon(
            CreatePolygonRgn(cut.polygon.data(), static_cast<int>(cut.polygon.size()), WINDING));
        CombineRgn(ring.get(), ring.get(), polygon.get(), cut.intersect ? RGN_AND : RGN_DIFF);
      }
      tolq::UniqueBrush brush(CreateSolidBrush(colors_[kZgRange1 + i]));
      FillRgn(dc_, ring.get(), brush.get());
    }
  }

  void PaintScale() {
    tolq::UniqueFont font(CreateFontIndirectA(&p_.labelFont));
    std::optional<tolq::SelectedObject> selected;
    if (font)
      selected.emplace(dc_, font.get());
    const COLORREF oldColor = SetTextColor(dc_, colors_[kZgLabels]);
    const int oldMode = SetBkMode(dc_, TRANSPARENT);
    for (const GaugeTick& tick : GaugeTicks(p_, d_)) {
      const double a = tick.angle;
      const POINT outer = At(d_, a, d_.ro);
      const POINT inner = At(d_, a, tick.isLong ? d_.ri : d_.rm);
      MoveToEx(dc_, outer.x, outer.y, nullptr);
      LineTo(dc_, inner.x, inner.y);
      if (!tick.labelled)
        continue;
      const std::string label = FormatNumber(tick.value);
      SIZE size{};
      if (!GetTextExtentPoint32A(dc_, label.c_str(), static_cast<int>(label.size()), &size))
        continue;
      // Shifts the label so that it lies inside the label radius at each angle. At the left (sin
      // 1) the text begins at the anchor, at the right (sin -1) it ends there; at the top (cos -1)
      // it hangs below it, at the bottom it stands above it.
      const double ax = d_.cx - static_cast<double>(Px(std::sin(a) * d_.la));
      const double ay = Px(d_.la * std::cos(a)) + static_cast<double>(d_.cy);
      const int x = Px(ax - (1 - std::sin(a)) * size.cx * 0.5);
      const int y = Px(ay - (std::cos(a) + 1) * size.cy * 0.5);
      TextOutA(dc_, x, y, label.c_str(), static_cast<int>(label.size()));
    }
    SetTextColor(dc_, oldColor);
    SetBkMode(dc_, oldMode);
  }

  void PaintText(const HalfShape*) {
    if (!text_ || text_->empty())
      return;
    // Written into the block itself, so the text font keeps this height after the picture is done.
    // PaintText therefore has to run after the label font is fitted.
    if (p_.textAsLabels)
      p_.textFont.lfHeight = p_.labelFont.lfHeight;
    tolq::UniqueFont font(CreateFontIndirectA(&p_.textFont));
    std::optional<tolq::SelectedObject> selected;
    if (font)
      selected.emplace(dc_, font.get());
    const COLORREF oldColor = SetTextColor(dc_, colors_[kZgText]);
    const int oldMode = SetBkMode(dc_, TRANSPARENT);
    const std::string& text = *text_;
    const int lines = 1 + static_cast<int>(std::count(text.begin(), text.end(), '\n'));
    // The widest line within the first 200 characters.
    SIZE widest{};
    bool measured = false;
    // The limit applies to the measuring alone: the line count and the drawing use the whole text.
    // The height of the widest line serves as the line height for the placement.
    const std::size_t scan = std::min<std::size_t>(text.size(), 200);
    for (std::size_t from = 0; from <= scan;) {
      std::size_t to = text.find('\n', from);
      if (to == std::string::npos || to > scan)
        to = scan;
      SIZE size{};
      if (GetTextExtentPoint32A(dc_, text.c_str() + from, static_cast<int>(to - from), &size)) {
        if (!measured || size.cx > widest.cx)
          widest = size;
        measured = true;
      }
      from = to + 1;
    }
    if (measured) {
      TextPlacement place = PlaceGaugeText(p_, d_, W, H, lines, widest);
      DrawTextA(dc_, text.c_str(), static_cast<int>(text.size()), &place.rect, place.format);
    }
    SetTextColor(dc_, oldColor);
    SetBkMode(dc_, oldMode);
  }

  void PaintArc(const HalfShape* s) {
    if (p_.scaleLine == 0 || !p_.arc)
      return;
    tolq::UniquePen pen(CreatePen(PS_SOLID, PenWidth(p_.scaleLine), colors_[kZgScale]));
    tolq::SelectedObject selected(dc_, pen.get());
    const RECT& box = d_.scaleOuter;
    double end = d_.a0 + d_.b;
    // An end beyond the visible half is turned to the other end, like the ticks. Lying dial, zero
    // 180 and b 135 degrees: the end 315 becomes 135, and the arc shows 180..270 and 90..135. The
    // part that runs behind the edge is covered by PaintEdge.
    if (s && ((d_.b >= 0 && end > s->base + kPi) || (d_.b < 0 && end < s->base)))
      end -= kPi;
    const POINT ps = At(d_, d_.a0, d_.ro), pe = At(d_, end, d_.ro);
    // For a full turn both end points nearly coincide, and rounding could leave a single arc tiny.
    // Drawing it in both directions closes the circle in either case.
    if (d_.b >= kTwoPi || d_.b <= -kTwoPi) {
      Arc(dc_, box.left, box.top, box.right, box.bottom, pe.x, pe.y, ps.x, ps.y);
      Arc(dc_, box.left, box.top, box.right, box.bottom, ps.x, ps.y, pe.x, pe.y);
    } else if (d_.b > 0) {
      Arc(dc_, box.left, box.top, box.right, box.bottom, pe.x, pe.y, ps.x, ps.y);
    } else {
      Arc(dc_, box.left, box.top, box.right, box.bottom, ps.x, ps.y, pe.x, pe.y);
    }
  }

  void PaintHub(int radius) {
    tolq::UniqueBrush brush(CreateSolidBrush(colors_[kZgHub]));
    // Ellipse always draws its outline with the selected pen. Without an outline width the pen
    // takes the hub's own colour, because a pen of width 0 still draws one pixel.
    tolq::UniquePen pen(CreatePen(PS_SOLID, PenWidth(p_.hubLine), colors_[p_.hubLine != 0 ? kZgHubOutline : kZgHub]));
    tolq::SelectedObject brushSelected(dc_, brush.get());
    tolq::SelectedObject penSelected(dc_, pen.get());
    Ellipse(dc_, Px(static_cast<long long>(d_.cx) - radius), Px(static_cast<long long>(d_.cy) - radius),
            Px(static_cast<long long>(d_.cx) + radius), Px(static_cast<long long>(d_.cy) + radius));
  }

  void PaintPointer(const PointerPoints& pt) {
    std::vector<POINT> fill;
    if (pt.pentagon)
      fill = {pt.basePlus, pt.baseMinus, pt.shoulderMinus, pt.tip, pt.shoulderPlus};
    else
      fill = {pt.basePlus, pt.baseMinus, pt.tip};
    {
      tolq::UniqueRegion region(CreatePolygonRgn(fill.data(), static_cast<int>(fill.size()), WINDING));
      tolq::UniqueBrush brush(CreateSolidBrush(colors_[kZgPointer]));
      FillRgn(dc_, region.get(), brush.get());
    }
    if (p_.pointerLine == 0)
      return;
    tolq::UniquePen pen(CreatePen(PS_SOLID, PenWidth(p_.pointerLine), colors_[kZgPointerOutline]));
    tolq::SelectedObject selected(dc_, pen.get());
    // Besides the outline, a line is drawn along the pointer's middle: up to the shoulder on the
    // pentagon, up to the tip on the triangle.
    if (pt.pentagon) {
      MoveToEx(dc_, pt.base.x, pt.base.y, nullptr);
      LineTo(dc_, pt.shoulder.x, pt.shoulder.y);
      const POINT outline[] = {pt.tip, pt.shoulderPlus, pt.basePlus, pt.baseMinus, pt.shoulderMinus, pt.tip};
      Polyline(dc_, outline, 6);
    } else {
      MoveToEx(dc_, pt.base.x, pt.base.y, nullptr);
      LineTo(dc_, pt.tip.x, pt.tip.y);
      const POINT outline[] = {pt.basePlus, pt.baseMinus, pt.tip, pt.basePlus};
      Polyline(dc_, outline, 4);
    }
  }

  // Runs after pointer and hub, because its strip in the background colour hides what they and the
  // scale arc left behind the straight edge. The dial's outline follows, so that the strip does
  // not cover it.
  void PaintEdge(const HalfShape& s) {
    const long long g = d_.gap;
    RECT strip{};
    switch (s.edge) {
      case Edge::kBottom: strip = {0, Px(H - g), W, H}; break;
      case Edge::kTop: strip = {0, 0, W, Px(g)}; break;
      case Edge::kLeft: strip = {0, 0, Px(g), H}; break;
      case Edge::kRight: strip = {Px(W - g), 0, W, H}; break;
    }
    Fill(dc_, colors_[kZgBackground], strip);
    if (p_.dialLine == 0)
      return;
    tolq::UniquePen pen(CreatePen(PS_SOLID, PenWidth(p_.dialLine), colors_[kZgDialOutline]));
    tolq::SelectedObject selected(dc_, pen.get());
    const RECT& b = d_.dial;
    const int cx = d_.cx, cy = d_.cy, R = d_.R;
    switch (s.edge) {
      case Edge::kBottom: Arc(dc_, b.left, b.top, b.right, b.bottom, Px(cx + 1LL * R), cy, Px(cx - 1LL * R), cy); break;
      case Edge::kTop: Arc(dc_, b.left, b.top, b.right, b.bottom, Px(cx - 1LL * R), cy, Px(cx + 1LL * R), cy); break;
      case Edge::kLeft: Arc(dc_, b.left, b.top, b.right, b.bottom, cx, Px(cy + 1LL * R), cx, Px(cy - 1LL * R)); break;
      case Edge::kRight: Arc(dc_, b.left, b.top, b.right, b.bottom, cx, Px(cy - 1LL * R), cx, Px(cy + 1LL * R)); break;
    }
    if (Horizontal(s.edge)) {
      MoveToEx(dc_, Px(cx - 1LL * R), cy, nullptr);
      LineTo(dc_, Px(cx + 1LL * R - 1), cy);
    } else {
      MoveToEx(dc_, cx, Px(cy - 1LL * R), nullptr);
      LineTo(dc_, cx, Px(cy + 1LL * R - 1));
    }
  }

  HDC dc_;
  int W, H;
  ZeigerProps& p_;
  const std::string* text_;
  const COLORREF (&colors_)[kZgColorCount];
  FitCache (&caches_)[kShapeCount];
  DialGeometry d_;
  bool half_ = false;
};

}  // namespace

// Other shape numbers draw nothing, not even the background; Painter relies on this check when it
// indexes by shape. props must be writable, as the font heights in it may change.
void DrawZeiger(HDC dc, int width, int height, ZeigerProps* props, const std::string* text,
                const COLORREF (&colors)[kZgColorCount], FitCache (&caches)[kShapeCount]) {
  if (!IsDrawnShape(props->shape))
    return;
  Painter(dc, width, height, props, text, colors, caches).Paint();
}

}  // namespace tolq::pview
