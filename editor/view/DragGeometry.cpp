/*
 * Turns the pointer positions of a drag into offsets and points that stay in the allowed range.
 * For a resize, ComputeResizeLimits reduces all record sizes to bounds for the one grabbed handle,
 * and Clamp holds an offset inside them. The extent and scrolling functions stand apart from that
 * path, and no state is kept between calls.
 */
#include "view/DragGeometry.h"

#include <algorithm>
#include <cmath>

namespace tolq::editor {

namespace {

constexpr int kScrollMargin = 10;
constexpr int kFarthestCoordinate = 32746;

// A corner passes one horizontal and one vertical test, so it gets limits on both axes; an edge
// passes just one.
bool MovesLeft(HandleCode h) {
  return h == HandleCode::LeftEdge || h == HandleCode::BottomLeft || h == HandleCode::TopLeft;
}
bool MovesRight(HandleCode h) {
  return h == HandleCode::RightEdge || h == HandleCode::BottomRight || h == HandleCode::TopRight;
}
bool MovesTop(HandleCode h) {
  return h == HandleCode::TopEdge || h == HandleCode::TopLeft || h == HandleCode::TopRight;
}
bool MovesBottom(HandleCode h) {
  return h == HandleCode::BottomEdge || h == HandleCode::BottomLeft || h == HandleCode::BottomRight;
}

}  // namespace

// std::clamp needs min <= max; ComputeResizeLimits keeps min <= 0 <= max on both axes.
POINT ResizeLimits::Clamp(POINT offset) const {
  return POINT{std::clamp(static_cast<int>(offset.x), minDx, maxDx), std::clamp(static_cast<int>(offset.y), minDy, maxDy)};
}

ResizeLimits ComputeResizeLimits(const std::vector<RECT>& sizes, const RECT& grabbed, HandleCode handle) {
  double toLeft = 1e6, toTop = 1e6, toRight = 1e6, toBottom = 1e6;
  int narrowest = 32767, lowest = 32767;
  for (const RECT& r : sizes) {
    const int w = r.right - r.left, h = r.bottom - r.top;
    // Skipping empty rectangles keeps the divisors here and below above zero.
    if (w <= 0 || h <= 0)
      continue;
    // The growth factor at which the left edge reaches 0: a record from 100 to 150 gives 150 / 50
    // = 3, so a grabbed width of 80 may move left by (3 - 1) * 80 = 160.
    toLeft = std::min(toLeft, static_cast<double>(r.right) / w);
    toTop = std::min(toTop, static_cast<double>(r.bottom) / h);
    toRight = std::min(toRight, static_cast<double>(kFarthestCoordinate - r.left) / w);
    toBottom = std::min(toBottom, static_cast<double>(kFarthestCoordinate - r.top) / h);
    narrowest = std::min(narrowest, w);
    lowest = std::min(lowest, h);
  }
  const int gw = grabbed.right - grabbed.left, gh = grabbed.bottom - grabbed.top;
  ResizeLimits limits;
  if (gw <= 0 || gh <= 0 || narrowest == 32767)
    return limits;
  // The grabbed rectangle may shrink until the smallest record would be 4 units.
  const int shrinkX = std::max(0, gw - static_cast<int>(std::ceil(4.0 * gw / narrowest)));
  // With a grabbed size of 80 and a smallest of 20, ceil(4 * 80 / 20) = 16 units must remain, so
  // 64 may go.
  const int shrinkY = std::max(0, gh - static_cast<int>(std::ceil(4.0 * gh / lowest)));
  if (MovesLeft(handle))
    limits.minDx = std::min(0, static_cast<int>((toLeft - 1) * -gw)), limits.maxDx = shrinkX;
  if (MovesRight(handle))
    limits.minDx = -shrinkX, limits.maxDx = std::max(0, static_cast<int>((toRight - 1) * gw));
  if (MovesTop(handle))
    limits.minDy = std::min(0, static_cast<int>((toTop - 1) * -gh)), limits.maxDy = shrinkY;
  if (MovesBottom(handle))
    limits.minDy = -shrinkY, limits.maxDy = std::max(0, static_cast<int>((toBottom - 1) * gh));
  return limits;
}

POINT ResizeAnchor(const RECT& grabbed, HandleCode handle, POINT p) {
  if (MovesLeft(handle))
    p.x = grabbed.left;
  if (MovesRight(handle))
    p.x = grabbed.right;
  if (MovesTop(handle))
    p.y = grabbed.top;
  if (MovesBottom(handle))
    p.y = grabbed.bottom;
  return p;
}

POINT ExtentHandlePoint(int handleCode, POINT p, POINT corner) {
  constexpr int kRightEdge = 6, kBottomEdge = 7;
  if (handleCode == kRightEdge)
    p.y = corner.y;
  if (handleCode == kBottomEdge)
    p.x = corner.x;
  // The minimum also raises a coordinate taken over from `corner`.
  return POINT{std::max<LONG>(p.x, kSmallestExtent), std::max<LONG>(p.y, kSmallestExtent)};
}

ScrollLines AutoScrollLines(POINT p, const RECT& client) {
  const RECT inner{client.left + kScrollMargin, client.top + kScrollMargin, client.right - kScrollMargin,
                   client.bottom - kScrollMargin};
  ScrollLines lines{0, 0};
  // The left test comes first, so it wins where a client narrower than 20 units turns `inner`
  // inside out.
  if (p.x < inner.left)
    lines.horizontal = -1;
  else if (p.x > inner.right)
    lines.horizontal = 1;
  if (p.y < inner.top)
    lines.vertical = -1;
  else if (p.y > inner.bottom)
    lines.vertical = 1;
  return lines;
}

}  // namespace tolq::editor
