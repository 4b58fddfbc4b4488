/*
 * Turns a pipe's course, held as percentages, into pixel sections with wall corners, and supplies
 * the hit test, list edits and colour table that go with it. LayoutSections carries the main path:
 * AreaOf insets the client area, PixelOf maps the points, SetCorners builds each band on its own
 * and SquareBend then joins neighbours. It relies on NormalisePoints having run, because a slanted
 * section would still get corners for a single axis. The list edits neither normalise nor lay out
 * again, so sections computed earlier stop matching the points.
 */
#include "PipeGeometry.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace tolq::pipe {
namespace {

// GDI keeps coordinates within 27 bits; everything computed here stays inside.
constexpr double kGdiLimit = 134217727.0;

int SaturatedPixel(double value) {
  // NaN would pass through std::clamp unchanged, and converting NaN or an out-of-range double to
  // int is undefined, so both are dealt with before the cast.
  if (std::isnan(value))
    return 0;
  return static_cast<int>(std::clamp(value, -kGdiLimit, kGdiLimit));
}

float ClampedRounded(float value) {
  if (std::isnan(value) || value <= 0.0f)
    return 0.0f;
  if (value >= kFullPercent)
    return kFullPercent;
  // Only values between 0 and 100 get here, so adding a half and truncating rounds halves up: 12.5
  // becomes 13.
  return static_cast<float>(static_cast<int>(value + 0.5f));
}

POINT Moved(POINT p, std::int32_t direction, int amount) {
  switch (direction) {
    case kRight: p.x += amount; break;
    case kDown: p.y += amount; break;
    case kLeft: p.x -= amount; break;
    case kUp: p.y -= amount; break;
    default: break;
  }
  return p;
}

// Works on pixels, not percentages: in a window too small for the inset the extent is negative and
// a course running right in percent comes out as kLeft. Two points that fall on the same pixel
// give kNoLength.
std::int32_t DirectionOf(POINT start, POINT end) {
  if (start.x < end.x)
    return kRight;
  if (start.y < end.y)
    return kDown;
  if (end.x < start.x)
    return kLeft;
  if (end.y < start.y)
    return kUp;
  return kNoLength;
}

POINT MiddleOf(POINT start, POINT end, std::int32_t direction) {
  // Halving from the end with the smaller coordinate gives the same pixel whichever way the
  // section runs: 0 to 5 and 5 to 0 both yield 2, where halving from the start would give 3 for
  // the second.
  if (direction == kLeft || direction == kUp)
    return POINT{end.x + (start.x - end.x) / 2, end.y + (start.y - end.y) / 2};
  return POINT{start.x + (end.x - start.x) / 2, start.y + (end.y - start.y) / 2};
}

// The band's corners around the centre line, h to each side.
void SetCorners(PipeSection& s, int h) {
  const POINT p0 = s.start;
  const POINT p1 = s.end;
  switch (s.direction) {
    case kRight:
      s.a0 = {p0.x, p0.y - h}, s.a1 = {p1.x, p1.y - h}, s.b1 = {p1.x, p1.y + h}, s.b0 = {p0.x, p0.y + h};
      break;
    case kDown:
      s.a0 = {p0.x + h, p0.y}, s.a1 = {p1.x + h, p1.y}, s.b1 = {p1.x - h, p1.y}, s.b0 = {p0.x - h, p0.y};
      break;
    case kLeft:
      s.a0 = {p0.x, p0.y + h}, s.a1 = {p1.x, p1.y + h}, s.b1 = {p1.x, p1.y - h}, s.b0 = {p0.x, p0.y - h};
      break;
    case kUp:
      s.a0 = {p0.x - h, p0.y}, s.a1 = {p1.x - h, p1.y}, s.b1 = {p1.x + h, p1.y}, s.b0 = {p0.x + h, p0.y};
      break;
    default:
      s.a0 = s.a1 = s.b1 = s.b0 = p0;
      break;
  }
}

// Squares the bend between two sections: on a turn the inner wall is shortened by h and the
// outer one lengthened by h; where the pipe reverses both are lengthened.
void SquareBend(PipeSection& before, PipeSection& after, int h) {
  const std::int32_t d = before.direction;
  const std::int32_t n = after.direction;
  // kNoLength is 4 and would pass for kRight in the modulo below, so it has to leave first.
  if (d == kNoLength || n == kNoLength)
    return;
  enum Turn { kStraight = 0, kRightTurn = 1, kReverse = 2, kLeftTurn = 3 };
  // Directions are numbered clockwise, so the difference modulo 4 is the turn; adding 4 keeps it
  // from going negative, as in kUp to kRight: (0 - 3 + 4) % 4 = 1. With h = 10, a pipe going right
  // to (100, 50) and then down has its outer corners moved to (110, 40) and its inner ones to (90,
  // 60), the same for both sections.
  switch ((n - d + 4) % 4) {
    case kRightTurn:   // the inside is side B
      before.a1 = Moved(before.a1, d, h), before.b1 = Moved(before.b1, d, -h);
      after.a0 = Moved(after.a0, n, -h), after.b0 = Moved(after.b0, n, h);
      break;
    case kLeftTurn:    // the inside is side A
      before.a1 = Moved(before.a1, d, -h), before.b1 = Moved(before.b1, d, h);
      after.a0 = Moved(after.a0, n, h), after.b0 = Moved(after.b0, n, -h);
      break;
    case kReverse:
      before.a1 = Moved(before.a1, d, h), before.b1 = Moved(before.b1, d, h);
      after.a0 = Moved(after.a0, n, -h), after.b0 = Moved(after.b0, n, -h);
      break;
    default:
      break;
  }
}

// Reads both neighbours, so i must be neither the first nor the last index. A point where the
// course doubles back on itself also counts as lying on the line.
bool IsRedundant(const std::vector<PipePoint>& p, std::size_t i) {
  return p[i] == p[i + 1] || (p[i - 1].x == p[i].x && p[i].x == p[i + 1].x) ||
         (p[i - 1].y == p[i].y && p[i].y == p[i + 1].y);
}

bool Near(POINT a, POINT b) {
  return std::abs(a.x - b.x) <= kHoverTolerance && std::abs(a.y - b.y) <= kHoverTolerance;
}

// The tolerance applies across the centre line only, whatever the pipe's width; along the section
// the pointer must lie between its ends. A section without length is tested as a horizontal one.
bool InBand(const PipeSection& s, POINT p) {
  if (IsVertical(s.direction))
    return std::abs(p.x - s.start.x) <= kHoverTolerance && p.y >= std::min(s.start.y, s.end.y) &&
           p.y <= std::max(s.start.y, s.end.y);
  return std::abs(p.y - s.start.y) <= kHoverTolerance && p.x >= std::min(s.start.x, s.end.x) &&
         p.x <= std::max(s.start.x, s.end.x);
}

}  // namespace

std::vector<PipePoint> DefaultPoints() { return {{0, 0}, {50, 0}, {50, 100}, {100, 100}}; }

DrawingArea AreaOf(SIZE client, PipeWidths widths) {
  // A pipe of 50 with a frame of 5 gives an inset of 30, so 400 client pixels leave 340. In a
  // small window the width or height can become zero or negative.
  const int e = widths.outerFrame + widths.pipe / 2;
  return DrawingArea{e, e, static_cast<int>(client.cx) - 2 * e, static_cast<int>(client.cy) - 2 * e};
}

void NormalisePoints(std::vector<PipePoint>& points) {
  // Must run front to back: each point is final before the next is aligned to it, and the copied
  // coordinate is already a whole number that later rounding leaves alone. From (0, 0), a next
  // point (30.2, 40) becomes (0, 40).
  for (std::size_t i = 0; i < points.size(); ++i) {
    PipePoint& p = points[i];
    p.x = ClampedRounded(p.x);
    p.y = ClampedRounded(p.y);
    if (i + 1 == points.size())
      break;
    PipePoint& next = points[i + 1];
    // The next point has not been clamped yet, so its NaN is counted as 0 here to match what
    // ClampedRounded will make of it.
    const float dx = std::isnan(next.x) ? -p.x : next.x - p.x;
    const float dy = std::isnan(next.y) ? -p.y : next.y - p.y;
    if (dx != 0.0f && dy != 0.0f) {
      if (std::fabs(dy) >= std::fabs(dx))
        next.x = p.x;
      else
        next.y = p.y;
    }
  }
}

int PixelOf(int start, int extent, float percent) {
  if (std::isnan(percent))
    percent = 0.0f;
  // At 0 percent the inner division gives infinity and the outer one zero, which leaves the start.
  // For start 30, extent 400 and 50 percent the result is 30 + 400 / 2 = 230.
  return SaturatedPixel(start + static_cast<double>(extent) / (100.0 / static_cast<double>(percent)));
}

bool PercentOf(int pixel, int start, int extent, float* percent) {
  // On failure the output is left unwritten. On success it is neither rounded nor limited, so a
  // pixel outside the area gives less than 0 or more than 100.
  if (extent <= 0)
    return false;
  *percent = static_cast<float>(100.0 * (static_cast<double>(pixel) - start) / extent);
  return true;
}

std::vector<PipeSection> LayoutSections(const std::vector<PipePoint>& points, SIZE client, PipeWidths widths) {
  std::vector<PipeSection> sections;
  if (points.size() < 2)
    return sections;
  const DrawingArea area = AreaOf(client, widths);
  const int h = widths.pipe / 2;
  auto pixel = [&](const PipePoint& p) {
    return POINT{PixelOf(area.left, area.width, p.x), PixelOf(area.top, area.height, p.y)};
  };
  sections.resize(points.size() - 1);
  POINT start = pixel(points[0]);
  for (std::size_t i = 0; i < sections.size(); ++i) {
    PipeSection& s = sections[i];
    s.start = start;
    s.end = pixel(points[i + 1]);
    s.direction = DirectionOf(s.start, s.end);
    s.middle = MiddleOf(s.start, s.end, s.direction);
    SetCorners(s, h);
    start = s.end;
  }
  // Needs a second pass, since a bend moves corners of both sections. Start, end and middle stay
  // on the centre line.
  for (std::size_t i = 0; i + 1 < sections.size(); ++i)
    SquareBend(sections[i], sections[i + 1], h);
  return sections;
}

HoverResult HoverAt(const std::vector<PipeSection>& sections, POINT pointer) {
  if (sections.empty())
    return {};
  if (Near(pointer, sections.front().start))
    return {Hover::kEndPoint, 0};
  if (Near(pointer, sections.back().end))
    return {Hover::kEndPoint, static_cast<int>(sections.size()) - 1};
  // Where two bands meet at a bend, the section with the lower index wins.
  for (std::size_t i = 0; i < sections.size(); ++i)
    if (InBand(sections[i], pointer))
      return {IsVertical(sections[i].direction) ? Hover::kVertical : Hover::kHorizontal, static_cast<int>(i)};
  return {};
}

bool InsertPoint(std::vector<PipePoint>& points, int index, PipePoint point) {
  if (index < 0 || static_cast<std::size_t>(index) > points.size() || points.size() >= kMaxPoints)
    return false;
  points.insert(points.begin() + index, point);
  return true;
}

bool RemovePoint(std::vector<PipePoint>& points, int index) {
  if (points.size() <= kMinPoints || index < 0 || static_cast<std::size_t>(index) >= points.size())
    return false;
  points.erase(points.begin() + index);
  // Cleans the whole list, not just the gap, so a midpoint added by SplitSection that still lies
  // on its line can go too.
  RemoveRedundantPoints(points);
  return true;
}

bool RemoveRedundantPoints(std::vector<PipePoint>& points) {
  bool removed = false;
  // After a removal the walk goes on at the same place: the point now there has a new
  // neighbour, and the one before it is tested next.
  std::size_t i = points.size() >= 2 ? points.size() - 2 : 0;
  while (i >= 1 && points.size() > kMinPoints) {
    if (IsRedundant(points, i)) {
      points.erase(points.begin() + i);
      removed = true;
      // Erasing the second-last point would leave i on the last one, where IsRedundant would read
      // past the end: with five points and i = 3, four remain and i becomes 2.
      i = std::min(i, points.size() - 2);
    } else {
      --i;
    }
  }
  return removed;
}

bool SplitSection(std::vector<PipePoint>& points, int section) {
  if (section < 0 || static_cast<std::size_t>(section) + 1 >= points.size())
    return false;
  const PipePoint a = points[section];
  const PipePoint b = points[section + 1];
  return InsertPoint(points, section + 1, PipePoint{(a.x + b.x) / 2, (a.y + b.y) / 2});
}

bool SplitSectionAlong(std::vector<PipePoint>& points, int section, std::int32_t direction) {
  if (section < 0 || static_cast<std::size_t>(section) + 1 >= points.size())
    return false;
  const PipePoint a = points[section];
  const PipePoint b = points[section + 1];
  const PipePoint middle = IsVertical(direction) ? PipePoint{a.x, (a.y + b.y) / 2} : PipePoint{(a.x + b.x) / 2, a.y};
  return InsertPoint(points, section + 1, middle);
}

int KeepSectionInRange(int section, std::size_t pointCount) {
  // Four points make three sections, so the last index is 2 and a section of 3 is brought back to
  // 2.
  const int last = pointCount >= 2 ? static_cast<int>(pointCount) - 2 : 0;
  return std::clamp(section, 0, last);
}

PipePoint BendPoint(Bend bend, std::int32_t direction, PipePoint p) {
  // Entering through a left turn and leaving through one both use the edge on the pipe's left-hand
  // side, so the two cases share a result. If the outer point already lies on that edge, the new
  // point equals it.
  const bool left = bend == Bend::kLeftBeforeFirst || bend == Bend::kLeftAfterLast;
  switch (direction) {
    case kRight: return {p.x, left ? 0.0f : kFullPercent};
    case kDown: return {left ? kFullPercent : 0.0f, p.y};
    case kLeft: return {p.x, left ? kFullPercent : 0.0f};
    case kUp: return {left ? 0.0f : kFullPercent, p.y};
    default: return {0.0f, 0.0f};
  }
}

GradientTable BuildGradient(COLORREF fill) {
  auto channel = [](int v, int i) {
    // Steps are a sixteenth of the channel, starting at half of it: 160 runs from 80 in steps of
    // 10, reaches 160 at i = 8 and 230 at i = 15. The clamp matters for bright channels, as 200
    // would reach 287 and not fit a byte.
    const float step = static_cast<float>(v) * 0.0625f;
    const float start = static_cast<float>(v) - 8.0f * step;
    return static_cast<int>(std::clamp(start + static_cast<float>(i) * step, 0.0f, 255.0f));
  };
  GradientTable table{};
  for (int i = 0; i < kGradientSteps / 2; ++i) {
    const COLORREF c = RGB(channel(GetRValue(fill), i), channel(GetGValue(fill), i), channel(GetBValue(fill), i));
    table[i] = c;
    // Mirroring makes the last entry equal the first, so the colours run on without a jump when
    // the drawing wraps its index from 31 to 0.
    table[kGradientSteps - 1 - i] = c;
  }
  return table;
}

}  // namespace tolq::pipe
