// The picture of the pie chart: the entries as slices of a flat or raised ellipse, in the
// ten slice colours in turn, with their values (numbers or percentages) and names.
//
// Angles run from the leftmost point over the top, clockwise on the screen; a point at angle
// t on an ellipse around (xc, yc) with radii (rx, ry) is (xc - cos t rx, yc - sin t ry). A
// value that is negative or not finite counts as 0, and a sum of 0 draws the first slice as
// the whole ellipse.
#pragma once
#include <windows.h>

#include <string>
#include <vector>

#include "TorteBlock.h"

namespace tolq::pview {

// What a value counts for the sum, the angles, the labels and the percentages.
double SliceWeight(double value);
double SliceSum(const std::vector<TorteItem>& items);
// The end angle of every slice, accumulated in single precision.
std::vector<double> SliceEndAngles(const std::vector<TorteItem>& items);
// "%g" of value x 100 / sum + 0.05 cut one character after the decimal point; "-" for a sum
// of 0.
std::string PercentText(double value, double sum);

void DrawTorte(HDC dc, int width, int height, const TorteSettings& settings, const std::vector<TorteItem>& items,
               const COLORREF (&colors)[kTtColorCount]);

}  // namespace tolq::pview
