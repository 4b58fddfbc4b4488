// The picture of the pointer gauge: a round dial (shape 0) or half a dial standing on one
// window edge (shapes 1 to 4), three coloured ranges, a scale of ticks and labels, a free
// text, the pointer between two hubs and a hint when the value leaves the scale.
//
// Angles: a point at angle a and radius r around (cx, cy) is (cx - r sin a, cy + r cos a);
// angle 0 points straight down, pi/2 to the left, pi up, and angles grow clockwise on the
// screen.
//
// The geometry is pure (DialGeometry, PointerPoints, RangeArc, GaugeTicks) and the label
// font is fitted through a TextMeasurer, so that both run without a device context. Every
// result that becomes a coordinate saturates, and the tick loop is bounded whatever the
// block holds.
#pragma once
#include <windows.h>

#include <string>
#include <vector>

#include "ZeigerBlock.h"

namespace tolq::pview {

// The constants of the gauge's drawing, with their exact values.
namespace gauge {
inline constexpr double kPi = 3.1415926535;
inline constexpr double kTwoPi = 6.283185307;
inline constexpr double kHalfPi = 1.57079632675;
inline constexpr double kThreeHalfPi = 4.71238898025;
inline constexpr double kFiveHalfPi = 7.85398163375;
inline constexpr double kPer180 = 0.005555555555555556;
inline constexpr double kPer360 = 0.002777777777777778;
inline constexpr double kPerTwoPi = 0.15915494309644432;
inline constexpr double kPerPi = 0.31830988619288864;
// The tick loop stops after this many ticks (the thousandth rule gives about 1000).
inline constexpr int kMaxTicks = 1002;
// Pens wider than this are drawn this wide (the pages and properties allow up to 10).
inline constexpr int kMaxPenWidth = 10;
}  // namespace gauge

// The shape's dial, radii and angles for one paint.
struct DialGeometry {
  int shape = 0;
  int gap = 0;
  RECT dial{};       // the dial circle's box
  int cx = 0, cy = 0;
  int R = 0;         // dial radius
  RECT scaleOuter{};  // the box of the scale arc
  int ro = 0, ri = 0, rm = 0;  // tick outer, long-tick inner, short-tick inner radius
  RECT rangeOuter{}, rangeInner{};
  int rr = 0;        // radius of the range cut points
  double la = 0, li = 0;  // label anchor and inner radius
  double band = 0;   // la - li, the width the labels are fitted to
  double a0 = 0, b = 0;  // zero angle and sweep (half the sweep in the half-round shapes)
  double alpha = 0;  // the value's angle, turned into the visible half where it must be
};

// Whether the shape is one the gauge draws (0..4).
bool IsDrawnShape(int shape);
DialGeometry ComputeDial(const ZeigerProps& props, int width, int height);

struct PointerPoints {
  POINT tip, base;
  POINT basePlus, baseMinus;
  POINT shoulder, shoulderPlus, shoulderMinus;  // the pentagon's
  bool pentagon;
};
PointerPoints ComputePointer(const ZeigerProps& props, const DialGeometry& dial);

// A colour range as an angle and an extent (extent <= 0 draws nothing).
struct RangeArc {
  double start, extent;
};
RangeArc ComputeRange(const ZeigerProps& props, const DialGeometry& dial, int range);

// The polygon that cuts a range ring: centre, Pe, the corners walked counter-clockwise from
// Pe's quadrant to Ps's, and Ps. `intersect` false subtracts it instead; `whole` keeps the ring.
struct RangeCut {
  std::vector<POINT> polygon;
  bool whole;
  bool intersect;
};
RangeCut ComputeRangeCut(const DialGeometry& dial, const RangeArc& arc, int width, int height);

struct GaugeTick {
  double value;
  double angle;  // where it is drawn (folded into the visible half)
  bool isLong;
  bool labelled;  // a label is drawn beside it
};
// The scale's interval after the rule: an interval of 0 or below, or one that gives more than
// 1000 ticks, becomes a thousandth of the range.
double GaugeInterval(double min, double max, double interval);
// Every tick, bounded; none when the range is empty or not a finite positive span.
std::vector<GaugeTick> GaugeTicks(const ZeigerProps& props, const DialGeometry& dial);

// Measures texts in a font; false when the font cannot be made or the text not measured.
class TextMeasurer {
 public:
  virtual ~TextMeasurer() = default;
  virtual bool Measure(const LOGFONTA& font, const std::string& text, SIZE* size) = 0;
};

// What the label font was last fitted to, one record per shape of each gauge.
struct FitCache {
  double band = 0, max = 0, min = 0, interval = 0;
};
// The text the labels are fitted by: the longest of the highest, the lowest, the lowest plus
// one interval and the highest less one (the earlier on equal length).
std::string FitSampleText(double min, double max, double interval);
// Fits the label font's height to the band when the band moved by more than a pixel or the
// values changed since the cache was taken; true when it measured. The height stays within
// the client height, whatever the font does.
bool FitLabelFont(LOGFONTA* font, double band, double min, double max, double interval, int clientHeight,
                  FitCache* cache, TextMeasurer& measurer);

// The additional text's rectangle and DrawTextA alignment for `lines` lines of the widest
// line's size.
struct TextPlacement {
  RECT rect;
  UINT format;
};
TextPlacement PlaceGaugeText(const ZeigerProps& props, const DialGeometry& dial, int width, int height, int lines,
                             SIZE widest);

// Paints the whole picture. The fitted label height and the text height that follows it are
// written back into *props; caches holds one record per shape.
void DrawZeiger(HDC dc, int width, int height, ZeigerProps* props, const std::string* text,
                const COLORREF (&colors)[kZgColorCount], FitCache (&caches)[kShapeCount]);

}  // namespace tolq::pview
