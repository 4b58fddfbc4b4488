// Geometry of the diagram frame and of what is drawn along pins and connections: frame
// margins, diagram-pin anchors and bands, watch-marker areas, chamfered corners and the
// points that carry junction dots. Pure functions; W and H are the diagram's extent.
#pragma once
#include <windows.h>

#include <vector>

#include "EditSides.h"
#include "engine/include/TolqEngine.h"

namespace tolq::editor {

// Width of the frame band in which the diagram pins sit.
inline constexpr int kFrameBand = 20;

// The margin a point of the frame band lies in (right and bottom edges excluded).
FrameMargin HitFrameMargin(POINT p, int width, int height);

// Side and position fractions of a diagram pin placed at `p` in `margin`.
struct MarginPlacement {
  PinSide side;
  double x;
  double y;
};
MarginPlacement PlacementInMargin(FrameMargin margin, POINT p, int width, int height);
// The side of a diagram pin given by its two fractions.
PinSide SideFromFractions(double x, double y);

// The anchor of a diagram pin on the frame, one unit off the band towards its side.
// Returns false (nothing written) for a pin whose side is not 0 to 3.
bool BoundaryPinAnchor(const PinRecord& pin, int width, int height, POINT* anchor, PinSide* side);

// The band of a diagram pin (its pick area and its mark), from its anchor.
RECT BoundaryPinBand(POINT anchor, PinSide side);
// The pick area of a pin of the element's symbol in the enclosing diagram.
RECT SymbolPinArea(POINT point, PinSide side);
// The area beside a pin where its watch marker is drawn: component pins and diagram pins.
RECT ComponentPinMarkerArea(POINT point, PinSide side);
RECT BoundaryPinMarkerArea(POINT point, PinSide side);

// The polyline with every inner corner cut by up to 3 units on either side.
std::vector<POINT> ChamferCorners(const POINT* points, int count);

// The indices of the route points that carry a junction dot: bit i marks point i, and bits
// 16 and above also point i - 16.
std::vector<int> JunctionDotPoints(unsigned bits, int pointCount);

}  // namespace tolq::editor
