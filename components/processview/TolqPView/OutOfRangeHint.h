// The hint the graphic components paint over their picture when the value leaves its
// scale: a red bar with "OUT OF RANGE" below the lowest value, a red cross with the text
// above the highest, and two red pieces with a dot when the lowest value is not below the
// highest. A value within the scale (or NaN) paints nothing.
#pragma once
#include <windows.h>

namespace tolq::pview {

void DrawOutOfRangeHint(HDC dc, int width, int height, double value, double min, double max);

}  // namespace tolq::pview
