// The picture of the fill-level indicator: a column (flat or a cylinder) filled from the
// bottom up to the value, in the colours of its lower, middle and upper range, with limit
// lines, a scale with labels, and a hint when the value leaves the range.
//
// The geometry is pure (ColumnGeometry, ScaleTicks, PlanLabels); DrawFStand paints it into
// any device context. Every floating-point result that becomes a coordinate saturates (NaN
// gives 0), and every tick and label loop is bounded, whatever the block holds.
#pragma once
#include <windows.h>

#include <string>
#include <vector>

#include "FStandBlock.h"

namespace tolq::pview {

// The coordinate a value becomes: truncated toward zero, NaN as 0, clamped to the range
// that GDI takes.
int SaturatedPixel(double value);
// The tick length the scale takes for a client width when it is chosen automatically.
int AutoTickLength(int width);
// The y of `value` on a column from `top` (max) to `bottom` (min); 0 when max = min.
int ValueToY(double value, double min, double max, int top, int bottom);

// The space the labels take: t the label column's width, wi the widest integer part.
struct LabelSpace {
  int width;
  int integerWidth;
};

struct ColumnGeometry {
  // Range visibility after the bounds check.
  bool lowerRange, lowerLine, upperRange, upperLine;
  bool scale, labels;
  int tick;        // the tick length used (the automatic one when that is on)
  int left, top, right, bottom;
  int scaleX;
  int labelX;      // where the label column starts
  int integerWidth;
  int yValue, yLower, yUpper;
  // The cylinder's ellipse: height e, half height h, centre lines of top and bottom.
  int e, h, yTopCentre, yBottomCentre;
};

// The column's geometry for a client of width x height; `labels` is the measured label
// space, or null when no labels are drawn (no font).
ColumnGeometry ComputeColumnGeometry(const FStandProps& props, int width, int height, const LabelSpace* labels);

// The scale's step for a range: the interval, or a thousandth of the range when the interval
// would give more than 1000 ticks or is not positive.
double ScaleStep(double min, double max, double interval);
// The y of every interior tick (bounded).
std::vector<int> ScaleTicks(double min, double max, double interval, int top, int bottom);

// The six texts the label space is measured from.
std::vector<std::string> LabelSpaceTexts(const FStandProps& props, const ColumnGeometry& geometry);

// The integer HLS colour model on a 0..360 scale, as the shading uses it.
struct Hls {
  int hue, lightness, saturation;
  bool operator==(const Hls&) const = default;
};
Hls RgbToHls(COLORREF color);
COLORREF HlsToRgb(const Hls& hls);

// One stripe of a shaded band.
struct ShadeStripe {
  int left, right;
  COLORREF color;
};
// The stripes that shade the band from left to right in the colour.
std::vector<ShadeStripe> ShadeStripes(COLORREF color, int intensity, int left, int right);
void FStandShadeRect(HDC dc, COLORREF color, int intensity, int left, int top, int right, int bottom);
void FStandShadeRegion(HDC dc, COLORREF color, int intensity, HRGN region, int left, int right, int bottom);

// Paints the whole picture; returns the tick length used (the block keeps it when the tick
// length is automatic).
int DrawFStand(HDC dc, int width, int height, const FStandProps& props, const COLORREF (&colors)[kFsColorCount]);

}  // namespace tolq::pview
