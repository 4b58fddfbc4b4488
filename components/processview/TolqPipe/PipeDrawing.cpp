#include "PipeDrawing.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <string>

#include "base/Handles.h"
#include "base/NumberText.h"

namespace tolq::pipe {
namespace {

// A position along a section's direction, and the point on a wall at such a position.
int Along(POINT p, std::int32_t direction) {
  switch (direction) {
    case kRight: return p.x;
    case kDown: return p.y;
    case kLeft: return -p.x;
    default: return -p.y;
  }
}

POINT AtAlong(POINT wall, std::int32_t direction, int t) {
  switch (direction) {
    case kRight: wall.x = t; break;
    case kDown: wall.y = t; break;
    case kLeft: wall.x = -t; break;
    default: wall.y = -t; break;
  }
  return wall;
}

int Sign(int v) { return (v > 0) - (v < 0); }

using GradientPens = std::array<UniquePen, kGradientSteps>;

// One-pixel lines across the band, each in the next colour of the table, from the start
// corners to the end corners. A wall's point waits at its start corner until the walk reaches
// it and stops at its end corner; the walk is bounded by the band's length plus the pipe width,
// so a wall whose end corner lies before its start (a U-turn shorter than the pipe is wide)
// cannot hold it up.
void DrawSectionGradient(HDC dc, const PipeSection& s, int pipeWidth, const GradientPens& pens, int& index) {
  const std::int32_t d = s.direction;
  if (d == kNoLength)
    return;
  const int a0 = Along(s.a0, d), a1 = std::max(a0, Along(s.a1, d));
  const int b0 = Along(s.b0, d), b1 = std::max(b0, Along(s.b1, d));
  const int end = std::max(a1, b1);
  const long long limit = std::llabs(static_cast<long long>(Along(s.end, d)) - Along(s.start, d)) + pipeWidth;
  long long steps = 0;
  for (int t = std::min(a0, b0); t < end && steps < limit; ++t, ++steps) {
    const POINT pa = AtAlong(s.a0, d, std::clamp(t, a0, a1));
    const POINT pb = AtAlong(s.b0, d, std::clamp(t, b0, b1));
    SelectObject(dc, pens[index].get());
    MoveToEx(dc, pa.x, pa.y, nullptr);
    // LineTo leaves out its last pixel: one further reaches the wall.
    LineTo(dc, pb.x + Sign(pb.x - pa.x), pb.y + Sign(pb.y - pa.y));
    index = (index + 1) % kGradientSteps;
  }
}

void DrawSectionPlain(HDC dc, const PipeSection& s) {
  const POINT corners[] = {s.a0, s.a1, s.b1, s.b0};
  Polygon(dc, corners, 4);
}

void Line(HDC dc, POINT from, POINT to) {
  MoveToEx(dc, from.x, from.y, nullptr);
  LineTo(dc, to.x, to.y);
}

void DrawInnerFrame(HDC dc, const std::vector<PipeSection>& sections, std::size_t i) {
  const PipeSection& s = sections[i];
  if (i > 0)
    Line(dc, s.a0, s.b0);
  if (i + 1 < sections.size())
    Line(dc, s.a1, s.b1);
}

void DrawOuterFrame(HDC dc, const std::vector<PipeSection>& sections, std::size_t i) {
  const PipeSection& s = sections[i];
  Line(dc, s.a0, s.a1);
  Line(dc, s.b0, s.b1);
  if (i == 0)
    Line(dc, s.a0, s.b0);
  if (i + 1 == sections.size())
    Line(dc, s.a1, s.b1);
}

// A frame around the section's midpoint: t along its direction, s across it (to the right).
struct MarkerFrame {
  POINT middle;
  std::int32_t direction;
  POINT At(int t, int s) const {
    switch (direction) {
      case kRight: return {middle.x + t, middle.y + s};
      case kDown: return {middle.x - s, middle.y + t};
      case kLeft: return {middle.x - t, middle.y - s};
      default: return {middle.x + s, middle.y - t};
    }
  }
  // The rectangle between two positions along and two across, normalised.
  RECT Box(int t0, int t1, int s0, int s1) const {
    const POINT p = At(t0, s0), q = At(t1, s1);
    return RECT{std::min(p.x, q.x), std::min(p.y, q.y), std::max(p.x, q.x), std::max(p.y, q.y)};
  }
};

// The section's number, an arrowhead at its midpoint and two bars along its centre line, as
// one path whose region is inverted.
void DrawSectionMarker(HDC dc, const PipeSection& s, int number, bool selected) {
  if (s.direction == kNoLength)
    return;
  const int a = selected ? 6 : 4;
  const MarkerFrame frame{s.middle, s.direction};
  const int startAt = -std::abs(Along(s.middle, s.direction) - Along(s.start, s.direction));
  const int endAt = std::abs(Along(s.end, s.direction) - Along(s.middle, s.direction));

  LOGFONTA lf{};
  lf.lfHeight = -MulDiv(2 * a, GetDeviceCaps(dc, LOGPIXELSY), 72);
  lf.lfWeight = FW_BOLD;
  lf.lfQuality = ANTIALIASED_QUALITY;
  lstrcpynA(lf.lfFaceName, "Arial", LF_FACESIZE);
  UniqueFont font(CreateFontIndirectA(&lf));
  SelectedObject fontScope(dc, font.get());
  const std::string text = FormatInteger(number);
  SIZE extent{};
  GetTextExtentPoint32A(dc, text.c_str(), static_cast<int>(text.size()), &extent);
  const int textAlong = IsVertical(s.direction) ? extent.cy : extent.cx;
  const int textAcross = IsVertical(s.direction) ? extent.cx : extent.cy;

  SelectedObject pen(dc, GetStockObject(NULL_PEN));
  SelectedObject brush(dc, GetStockObject(BLACK_BRUSH));
  const int oldMode = SetBkMode(dc, TRANSPARENT);
  BeginPath(dc);
  const RECT textBox = frame.Box(-textAlong - 1, -1, -textAcross / 2, textAcross - textAcross / 2);
  TextOutA(dc, textBox.left, textBox.top, text.c_str(), static_cast<int>(text.size()));
  const POINT arrow[] = {frame.At(0, -a), frame.At(2 * a, 0), frame.At(0, a)};
  Polygon(dc, arrow, 3);
  if (startAt + a < -textAlong - 1) {
    const RECT bar = frame.Box(startAt + a, -textAlong - 1, -a / 2, a - a / 2);
    Rectangle(dc, bar.left, bar.top, bar.right, bar.bottom);
  }
  if (3 * a < endAt - a) {
    const RECT bar = frame.Box(3 * a, endAt - a, -a / 2, a - a / 2);
    Rectangle(dc, bar.left, bar.top, bar.right, bar.bottom);
  }
  EndPath(dc);
  SetBkMode(dc, oldMode);
  UniqueRegion region(PathToRegion(dc));
  if (region)
    InvertRgn(dc, region.get());
}

}  // namespace

void FlowPhase::Advance(bool forward) {
  value = forward ? (value + kGradientSteps - 1) % kGradientSteps : (value + 1) % kGradientSteps;
}

void DrawPipe(HDC dc, const std::vector<PipeSection>& sections, const PipeLook& look, const PipeMarkers& markers,
              FlowPhase& phase) {
  GradientPens pens;
  if (look.gradient)
    for (int i = 0; i < kGradientSteps; ++i)
      pens[i].reset(CreatePen(PS_SOLID, 1, look.table[i]));
  UniqueBrush fill(CreateSolidBrush(look.fill));
  UniquePen inner(CreatePen(PS_SOLID, look.innerFrame, look.inner));
  UniquePen outer(CreatePen(PS_SOLID, look.outerFrame, look.outer));
  SelectedObject penScope(dc, GetStockObject(NULL_PEN));
  SelectedObject brushScope(dc, fill.get());

  int index = look.animation ? phase.value : 0;
  for (std::size_t i = 0; i < sections.size(); ++i) {
    const PipeSection& s = sections[i];
    if (look.gradient) {
      DrawSectionGradient(dc, s, look.pipeWidth, pens, index);
    } else {
      SelectObject(dc, GetStockObject(NULL_PEN));
      DrawSectionPlain(dc, s);
    }
    if (look.innerFrame > 0) {
      SelectObject(dc, inner.get());
      DrawInnerFrame(dc, sections, i);
    }
    if (look.outerFrame > 0) {
      SelectObject(dc, outer.get());
      DrawOuterFrame(dc, sections, i);
    }
    if (markers.shown)
      DrawSectionMarker(dc, s, static_cast<int>(i) + 1, static_cast<int>(i) == markers.selected);
  }
  SelectObject(dc, GetStockObject(NULL_PEN));
  if (look.gradient && look.animation)
    phase.Advance(look.forward);
}

}  // namespace tolq::pipe
