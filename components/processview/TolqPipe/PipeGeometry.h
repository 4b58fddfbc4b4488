// The pipe's course as pure logic: the point list in percent of the drawing area, its
// normalisation, the pixel sections laid out from it, what the mouse hovers over, the point
// list operations of the editing and the bend table of the context menu, and the gradient
// table of the fill.
//
// Nothing here touches a window or a device context; the component (Roehre.h) and the
// drawing (PipeDrawing.h) are built on these functions.
#pragma once
#include <windows.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace tolq::pipe {

// One point of the course: percent of the drawing area (0 left or top, 100 right or bottom).
struct PipePoint {
  float x;
  float y;
};
static_assert(sizeof(PipePoint) == 8 && offsetof(PipePoint, y) == 4);

inline bool operator==(const PipePoint& a, const PipePoint& b) { return a.x == b.x && a.y == b.y; }

inline constexpr int kMinPoints = 3;
inline constexpr int kMaxPoints = 10000;
inline constexpr float kFullPercent = 100.0f;

// The course of a new pipe: right along the top, down the middle, right along the bottom.
std::vector<PipePoint> DefaultPoints();

enum Direction : std::int32_t { kRight = 0, kDown = 1, kLeft = 2, kUp = 3, kNoLength = 4 };

inline bool IsVertical(std::int32_t direction) { return direction == kDown || direction == kUp; }

// One section (points i and i + 1) in pixels of the window's client area. Side A is the
// left-hand wall seen in the section's direction, side B the right-hand wall (y downwards).
struct PipeSection {
  POINT start;
  POINT end;
  POINT a0;   // start of side A
  POINT a1;   // end of side A
  POINT b1;   // end of side B
  POINT b0;   // start of side B
  POINT middle;
  std::int32_t direction;
};
static_assert(sizeof(PipeSection) == 60 && offsetof(PipeSection, direction) == 56);

// The widths that decide the geometry.
struct PipeWidths {
  int pipe;         // 1..100
  int outerFrame;   // 0..pipe / 2
};

// The client area inset on every side by the outer frame plus half the pipe width.
struct DrawingArea {
  int left;
  int top;
  int width;
  int height;
};
DrawingArea AreaOf(SIZE client, PipeWidths widths);

// Clamps every coordinate to 0..100 (NaN counts as 0), rounds it to the nearest integer and
// makes every section horizontal or vertical: a next point that differs in both coordinates
// takes this point's x when it lies at least as far away vertically, else this point's y.
void NormalisePoints(std::vector<PipePoint>& points);

// The sections of normalised points in a client area of the given size (count - 1 of them;
// none for fewer than two points): pixel ends, direction, midpoint, the band's corners with
// half the pipe width, squared at every bend.
std::vector<PipeSection> LayoutSections(const std::vector<PipePoint>& points, SIZE client, PipeWidths widths);

// Pixel of a percentage along an area's edge: start + extent / (100 / percent), truncated
// toward zero and kept within GDI's range (0 percent gives the start).
int PixelOf(int start, int extent, float percent);
// Percentage of a pixel along an area's edge (the inverse used by the mouse); false when
// the extent is zero or negative.
bool PercentOf(int pixel, int start, int extent, float* percent);

// What the pointer is over, tested in this order: the first point, the last point, then the
// sections' bands, each within a tolerance of 3 pixels.
enum class Hover { kNothing, kHorizontal, kVertical, kEndPoint };
struct HoverResult {
  Hover what = Hover::kNothing;
  int section = -1;
};
inline constexpr int kHoverTolerance = 3;
HoverResult HoverAt(const std::vector<PipeSection>& sections, POINT pointer);

// Point list operations. Each answers false where the editing gives a warning beep and then
// leaves the list as it was.
// Inserts at 0..count (count appends).
bool InsertPoint(std::vector<PipePoint>& points, int index, PipePoint point);
// Removes a point when at least four exist, then the redundant ones.
bool RemovePoint(std::vector<PipePoint>& points, int index);
// Removes, from the second-last down to the second, every point that equals the next one or
// lies on one line with both neighbours (never below three points); true when one went.
bool RemoveRedundantPoints(std::vector<PipePoint>& points);
// The section's midpoint inserted after its start point (both coordinates halfway).
bool SplitSection(std::vector<PipePoint>& points, int section);
// Ctrl+click: the point inserted at the middle of the section along its direction, the
// other coordinate that of the start point.
bool SplitSectionAlong(std::vector<PipePoint>& points, int section, std::int32_t direction);
// The index of the section within count points after the list changed (0 without sections).
int KeepSectionInRange(int section, std::size_t pointCount);

// The bends of the context menu: a new first point entering the first section, or a new last
// point leaving the last one, through a left or right turn from or to the window's edge.
enum class Bend { kLeftBeforeFirst, kRightBeforeFirst, kLeftAfterLast, kRightAfterLast };
// The new point for the direction of the first or last section and its outer point.
PipePoint BendPoint(Bend bend, std::int32_t direction, PipePoint outer);

// The fill's 32 colours: darkest at both ends, the fill colour itself in the middle.
inline constexpr int kGradientSteps = 32;
using GradientTable = std::array<COLORREF, kGradientSteps>;
GradientTable BuildGradient(COLORREF fill);

}  // namespace tolq::pipe
