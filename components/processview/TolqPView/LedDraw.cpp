/*
 * Turns the display's value into text, places its characters on a row of equal cells and paints
 * them as seven-segment digits. DrawLed clears the background, gets the cell size from
 * ComputeLedLayout and the marks from WalkLedText, then paints each mark through the Cell that
 * CellAt derives. Layout and placement are pure and calculate in long long; coordinates are
 * narrowed to int in CellAt. Points and colons take no cell of their own but sit in the gap before
 * a digit.
 */
#include "LedDraw.h"

#include <algorithm>
#include <cmath>

#include "base/Handles.h"
#include "base/NumberText.h"

namespace tolq::pview {

// A kind outside the three cases leaves the text empty, as does the text kind with a null text.
// Decimals are clamped again here, so the caller's number need not be in range.
std::string LedText(LedKind kind, std::int32_t integer, double number, FloatFormat format, int decimals,
                    const std::string* text) {
  std::string shown;
  switch (kind) {
    case LedKind::kInteger: shown = FormatInteger(integer); break;
    case LedKind::kFloat:
      shown = format == FloatFormat::kFixed ? FormatFixed(number, std::clamp(decimals, 0, 10)) : FormatNumber(number);
      break;
    case LedKind::kText:
      if (text)
        shown = *text;
      break;
  }
  // Cuts from the end, so the beginning of a long text survives; this also bounds the number of
  // marks.
  if (shown.size() > kMaxLedText)
    shown.resize(kMaxLedText);
  return shown;
}

// Example: 120 x 30 with 8 positions and distance 5 gives cell (120 - 10) / 8 = 13, digit width 13
// - 3 - 2 = 8, height 16, top 7 and bottom 23. With no positions or no room for a cell, drawable
// stays false and WalkLedText yields no marks.
LedLayout ComputeLedLayout(int width, int height, long long positions, long long minDistance) {
  LedLayout layout{};
  if (positions < 1)
    return layout;
  layout.cell = (width - 2 * minDistance) / positions;
  if (layout.cell <= 0)
    return layout;
  layout.width = layout.cell - (10 * layout.cell) / 35 - 2 * (((5 * layout.cell) / 35) % 2);
  // A digit is twice as high as wide unless the window is lower; it is then centred vertically.
  const long long h = std::min<long long>(2 * layout.width, height);
  layout.top = (height - h) / 2;
  layout.bottom = layout.top + h;
  layout.drawable = true;
  return layout;
}

namespace {
bool IsPoint(char ch) { return ch == '.' || ch == ','; }
bool IsColon(char ch) { return ch == ':' || ch == ';'; }
}  // namespace

std::vector<LedMark> WalkLedText(const std::string& text, const LedLayout& layout, long long positions,
                                 long long minDistance, bool rightAligned) {
  std::vector<LedMark> marks;
  if (!layout.drawable)
    return marks;
  const long long cell = layout.cell, w = layout.width;
  // x is the left edge of the digit to the right of the separator; DrawPoint steps back from there
  // into the gap.
  auto separator = [&](char ch, long long x) {
    marks.push_back({x, ch, IsPoint(ch) ? LedMarkKind::kPoint : LedMarkKind::kColon});
  };
  // Left-aligned text keeps its first characters and stops once the positions are full, so a
  // separator after the last one is dropped: with 2 positions, "12." shows 12.
  if (!rightAligned) {
    long long drawn = 0;
    for (char ch : text) {
      if (drawn >= positions)
        break;
      const long long x = cell - w + drawn * cell;
      if (IsPoint(ch) || IsColon(ch)) {
        separator(ch, x);
      } else {
        marks.push_back({x, ch, LedMarkKind::kGlyph});
        ++drawn;
      }
    }
    return marks;
  }
  // From the last character backwards; a point belongs to the position drawn just before it.
  const long long last = minDistance + positions * cell - w;
  long long index = 0;  // positions walked so far
  long long drawn = 0;
  for (auto it = text.rbegin(); it != text.rend(); ++it) {
    const char ch = *it;
    const long long x = last - index * cell;
    if (IsPoint(ch) || IsColon(ch)) {
      // index has already moved past the digit on the right, so one cell is added to get back to
      // it.
      separator(ch, x + cell);
      continue;
    }
    // When the text is too long the last characters win: "1234" on 2 positions shows 34. index
    // still advances for the characters left out, so later separators keep their distance.
    if (drawn < positions) {
      marks.push_back({x, ch, LedMarkKind::kGlyph});
      ++drawn;
    }
    ++index;
  }
  return marks;
}

unsigned LedDigitPattern(char ch) {
  switch (ch) {
    case '0': return kSegA | kSegB | kSegC | kSegD | kSegE | kSegF;
    case '1': return kSegB | kSegC;
    case '2': return kSegA | kSegB | kSegD | kSegE | kSegG;
    case '3': return kSegA | kSegB | kSegC | kSegD | kSegG;
    case '4': return kSegB | kSegC | kSegF | kSegG;
    case '5': return kSegA | kSegC | kSegD | kSegF | kSegG;
    case '6': return kSegA | kSegC | kSegD | kSegE | kSegF | kSegG;
    case '7': return kSegA | kSegB | kSegC;
    case '8': return kSegA | kSegB | kSegC | kSegD | kSegE | kSegF | kSegG;
    case '9': return kSegA | kSegB | kSegC | kSegD | kSegF | kSegG;
    // Other characters, a space included, light the ring of the lower half. DrawLed sends '-', '+'
    // and 'e' to DrawSign before this is asked.
    default: return kSegC | kSegD | kSegE | kSegG;
  }
}

// Rounded up to an even number so that the middle bar splits evenly about its centre line: height
// 16 gives 1, then 2. Heights below 10 give 1, the only odd result.
int LedStroke(int top, int bottom) {
  int t = (bottom - top) / 10;
  if (t % 2 != 0)
    t += 1;
  return t == 0 ? 1 : t;
}

namespace {

// GDI device coordinates are limited to 27 bits; clamping before the cast also keeps a huge long
// long from wrapping in int.
constexpr long long kCoordinateLimit = (1LL << 27) - 1;
int Coord(long long value) { return static_cast<int>(std::clamp(value, -kCoordinateLimit, kCoordinateLimit)); }

void Polygon(HDC dc, std::initializer_list<POINT> points, COLORREF color) {
  tolq::UniqueRegion region(CreatePolygonRgn(points.begin(), static_cast<int>(points.size()), WINDING));
  tolq::UniqueBrush brush(CreateSolidBrush(color));
  FillRgn(dc, region.get(), brush.get());
}

void Box(HDC dc, int left, int top, int right, int bottom, COLORREF color) {
  const RECT rect{left, top, right, bottom};
  tolq::UniqueBrush brush(CreateSolidBrush(color));
  FillRect(dc, &rect, brush.get());
}

struct Cell {
  int x, r, top, bottom, mid, t, half, g;
};

Cell CellAt(long long x, const LedLayout& layout) {
  Cell c{};
  c.x = Coord(x);
  c.r = Coord(x + layout.width);
  c.top = Coord(layout.top);
  c.bottom = Coord(layout.bottom);
  c.mid = (c.top + c.bottom) / 2;
  c.t = LedStroke(c.top, c.bottom);
  c.half = c.t / 2;
  // The gap between neighbouring segments grows with the stroke: none at 2, one pixel at 4 or 6,
  // two from 8 up.
  c.g = c.t < 3 ? 0 : c.t < 7 ? 1 : 2;
  return c;
}

// All seven segments are painted, those outside the pattern in the unlit colour. Their ends are
// slanted so that neighbours meet along a diagonal.
void DrawDigit(HDC dc, const Cell& c, unsigned pattern, const LedColors& colors) {
  const int x = c.x, r = c.r, top = c.top, bottom = c.bottom, mid = c.mid, t = c.t, half = c.half, g = c.g;
  auto color = [&](unsigned bit) { return pattern & bit ? colors.lit : colors.unlit; };
  Polygon(dc, {{x, top + g}, {x, mid - g}, {x + t, mid - half - g}, {x + t, top + g + t}}, color(kSegF));
  Polygon(dc, {{x, mid + g}, {x, bottom - g}, {x + t, bottom - g - t}, {x + t, mid + half + g}}, color(kSegE));
  Polygon(dc, {{x + g, top}, {x + g + t, top + t}, {r - g - t, top + t}, {r - g, top}}, color(kSegA));
  Polygon(dc,
          {{x + g, mid}, {x + g + t, mid + half}, {r - g - t, mid + half}, {r - g, mid}, {r - g - t, mid - half},
           {x + g + t, mid - half}},
          color(kSegG));
  Polygon(dc, {{x + g, bottom}, {r - g, bottom}, {r - g - t, bottom - t}, {x + g + t, bottom - t}}, color(kSegD));
  Polygon(dc, {{r, top + g}, {r - t, top + g + t}, {r - t, mid - half - g}, {r, mid - g}}, color(kSegB));
  Polygon(dc, {{r, mid + g}, {r - t, mid + half + g}, {r - t, bottom - g - t}, {r, bottom - g}}, color(kSegC));
}

void DrawSign(HDC dc, const Cell& c, char ch, const LedColors& colors) {
  const int x = c.x, r = c.r, mid = c.mid, t = c.t, half = c.half;
  if (ch == '-' || ch == '+')
    Box(dc, x, mid - half, r, mid - half + t, colors.lit);
  if (ch == '+') {
    const int cx = (x + r) / 2, hw = (r - x) / 2;
    // FillRect leaves out the right and bottom edges, so a stroke of 1, where half is 0, needs cx
    // + 1 to be visible at all.
    Box(dc, cx - half, mid - hw, half == 0 ? cx + 1 : cx + half, hw < 2 ? mid + 2 : mid + hw, colors.lit);
  }
  if (ch == 'e') {
    tolq::UniquePen pen(CreatePen(PS_SOLID, (3 * t) / 4, colors.lit));
    tolq::SelectedObject selected(dc, pen.get());
    tolq::SelectedObject hollow(dc, GetStockObject(NULL_BRUSH));
    const int cx = (x + r) / 2, yc = (mid + c.bottom) / 2, rx = cx - x;
    // Arc runs counterclockwise by default: from the right end of the bar over the top and left
    // side to 0.6 radians below the horizontal, leaving the lower right open.
    Arc(dc, x, mid, r, c.bottom, r, yc, cx + static_cast<int>(rx * std::cos(0.6)),
        yc + static_cast<int>(rx * std::sin(0.6)));
    MoveToEx(dc, x, yc, nullptr);
    LineTo(dc, r, yc);
  }
}

void DrawPoint(HDC dc, const Cell& c, bool colon, COLORREF lit) {
  // In the example, x 101 and stroke 2 give 98 to 100, between the previous digit's edge at 96 and
  // this digit.
  const int left = c.x + c.half - 2 * c.t;
  Box(dc, left, c.bottom - c.t, left + c.t, c.bottom, lit);
  if (colon)
    Box(dc, left, c.mid, left + c.t, c.mid + c.t, lit);
}

}  // namespace

void DrawLed(HDC dc, int width, int height, const std::string& text, long long positions, long long minDistance,
             bool rightAligned, const LedColors& colors) {
  Box(dc, 0, 0, width, height, colors.background);
  const LedLayout layout = ComputeLedLayout(width, height, positions, minDistance);
  for (const LedMark& mark : WalkLedText(text, layout, positions, minDistance, rightAligned)) {
    // Right-aligned separators can lie far left of the window when the text is long; they are
    // skipped before any brush is made.
    if (mark.x > width + layout.cell || mark.x < -layout.cell)
      continue;  // outside the window: nothing to see
    const Cell cell = CellAt(mark.x, layout);
    switch (mark.kind) {
      case LedMarkKind::kPoint: DrawPoint(dc, cell, false, colors.lit); break;
      case LedMarkKind::kColon: DrawPoint(dc, cell, true, colors.lit); break;
      case LedMarkKind::kGlyph:
        if (mark.ch == '-' || mark.ch == '+' || mark.ch == 'e')
          DrawSign(dc, cell, mark.ch, colors);
        else
          DrawDigit(dc, cell, LedDigitPattern(mark.ch), colors);
        break;
    }
  }
}

}  // namespace tolq::pview
