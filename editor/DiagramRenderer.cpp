/*
 * Paints the diagram's frame, pins, symbol images and connections onto a GDI device context. Pins
 * and routes take colour and width from StyleOf, which asks the engine and falls back to solid
 * black; StyleBrush then makes the brush. Axis-parallel pieces become filled rectangles through
 * SegmentBand, and other pieces go to DrawDiagonal. The pin style chooses between arrows, lines
 * and nothing, while the kind of device decides between exact pixels and plain polygons. Symbol
 * and diagram pins differ in placement and template but both end in DrawPinGlyph.
 */
#include "DiagramRenderer.h"

#include <algorithm>
#include <vector>

#include <cstdlib>
#include <memory>

#include "framework/Bitmap.h"
#include "ConnectionModel.h"
#include "FrameGeometry.h"
#include "base/Handles.h"
#include "Routing.h"

namespace tolq::editor {

namespace {

// The frame band covers the three units 19 to 21 from each edge, as the outer value is exclusive.
constexpr int kFrameBandInner = 19, kFrameBandOuter = 22;

// Glyph templates for orientation 1 (pointing towards +x).
constexpr POINT kGlyph0[] = {{0, 0}, {4, 0}, {0, 0}, {12, 0}, {4, 1}, {10, 1}, {4, 2}, {7, 2},
                             {4, 3}, {4, 3}, {4, -1}, {10, -1}, {4, -2}, {7, -2}, {4, -3}, {4, -3}};
constexpr POINT kGlyph1[] = {{0, 0}, {6, 0}, {0, 0},  {18, 0}, {6, 1},  {16, 1},  {6, 2},
                             {13, 2}, {6, 3}, {10, 3}, {6, 4},  {7, 4},   {6, -1},  {16, -1},
                             {6, -2}, {13, -2}, {6, -3}, {10, -3}, {6, -4}, {7, -4}};
constexpr POINT kGlyph2[] = {{0, 0}, {3, 0}, {10, 0}, {12, 0}, {7, 1}, {10, 1}, {4, 2}, {7, 2},
                             {4, -3}, {4, 3}, {7, -1}, {10, -1}, {4, -2}, {7, -2}, {4, 3}, {4, -3}};
constexpr POINT kGlyph3[] = {{0, 0},  {5, 0},   {16, 0}, {18, 0},  {13, 1}, {16, 1},  {10, 2}, {13, 2},
                             {6, 3},  {10, 3},  {6, 4},  {7, 4},   {13, -1}, {16, -1}, {10, -2}, {13, -2},
                             {6, -3}, {10, -3}, {6, -4}, {7, -4},  {6, 4},  {6, -4}};
// In each template points 0 and 1 are the stem, and from point 2 on every two points are opposite
// corners of a filled bar. Point 3 is the tip, at 12 for kinds 0 and 2 and at 18 for kinds 1 and
// 3; ArrowheadPolygon and DrawPinGlyph pick points by index, so the order must stay.
struct GlyphTemplate {
  const POINT* points;
  int count;
};
constexpr GlyphTemplate kGlyphs[4] = {{kGlyph0, 16}, {kGlyph1, 20}, {kGlyph2, 16}, {kGlyph3, 22}};

// The vertical cases swap the axes, which mirrors the glyph instead of turning it. The shape stays
// right because the templates are symmetric about their axis.
POINT Orient(POINT p, GlyphOrientation o) {
  switch (o) {
    case GlyphOrientation::MinusX: return {-p.x, p.y};
    case GlyphOrientation::PlusY: return {p.y, p.x};
    case GlyphOrientation::MinusY: return {p.y, -p.x};
    default: return p;
  }
}

// One unit along the orientation.
POINT Unit(GlyphOrientation o) { return Orient(POINT{1, 0}, o); }

bool Horizontal(GlyphOrientation o) { return o == GlyphOrientation::PlusX || o == GlyphOrientation::MinusX; }

// The lower and upper extension of a band of width w around a line.
void BandExtent(int width, int* below, int* above) {
  // Odd widths up to 11 lie centred on the line: 3 gives 1 below and 2 above, which covers -1 to
  // +1 as the upper edge is exclusive. An even width, or one outside 1 to 11, becomes a band of
  // 13.
  if (width >= 1 && width <= 11 && (width & 1)) {
    *below = (width - 1) / 2;
    *above = (width + 1) / 2;
  } else {
    *below = 6;
    *above = 7;
  }
}

// The rectangle is a copy, so clipping leaves the caller's one as it was. A null clip fills it
// whole.
void FillClipped(HDC dc, RECT r, HBRUSH brush, const RECT* clip) {
  if (clip && !IntersectRect(&r, &r, clip))
    return;
  FillRect(dc, &r, brush);
}

// The band of an axis-parallel segment; false for a diagonal one.
bool SegmentBand(POINT a, POINT b, int width, RECT* band) {
  int below = 0, above = 0;
  BandExtent(width, &below, &above);
  // The band also reaches past both ends, so that two segments meeting at a corner fill it
  // together. With width 3, (10,5) to (4,5) gives {3, 4, 12, 7}. A segment of no length is caught
  // here too and gives a square.
  if (a.y == b.y) {
    *band = RECT{std::min(a.x, b.x) - below, a.y - below, std::max(a.x, b.x) + above, a.y + above};
    return true;
  }
  if (a.x == b.x) {
    *band = RECT{a.x - below, std::min(a.y, b.y) - below, a.x + above, std::max(a.y, b.y) + above};
    return true;
  }
  return false;
}

// What FillSquare needs for each step, handed through LineDDA's single LPARAM.
struct DiagonalWalk {
  HDC dc;
  HBRUSH brush;
  int width;
};

void CALLBACK FillSquare(int x, int y, LPARAM data) {
  const auto* walk = reinterpret_cast<const DiagonalWalk*>(data);
  int below = 0, above = 0;
  BandExtent(walk->width, &below, &above);
  const RECT square{x - below, y - below, x + above, y + above};
  FillRect(walk->dc, &square, walk->brush);
}

// A brush for a format style: solid, or the 8 x 8 checker of the style's colour on white.
class StyleBrush {
 public:
  StyleBrush(HDC dc, const FormatStyle& style) {
    if (style.style == 3) {
      bitmap_ = UniqueBitmap(CreateCompatibleBitmap(dc, 8, 8));
      UniqueMemoryDc memory(CreateCompatibleDC(dc));
      if (bitmap_ && memory) {
        SelectedObject selected(memory.get(), bitmap_.get());
        // Cells whose x and y are both even or both odd take the colour, so (0,0) and (1,1) are
        // coloured and (1,0) is white.
        for (int y = 0; y < 8; ++y)
          for (int x = 0; x < 8; ++x)
            SetPixel(memory.get(), x, y, (x & 1) == (y & 1) ? style.color : RGB(255, 255, 255));
      }
      brush_ = UniqueBrush(CreatePatternBrush(bitmap_.get()));
    } else {
      brush_ = UniqueBrush(CreateSolidBrush(style.color));
    }
  }
  HBRUSH get() const { return brush_.get(); }

 private:
  UniqueBitmap bitmap_;
  UniqueBrush brush_;
};

}  // namespace

// Joins the end squares of a diagonal into one four-cornered band. After the swap f is the lower
// square; its position left or right of l tells which corners lie on the outside. For (0,0) to
// (10,10) with width 3 the corners are (9,12), (12,9), (2,-1) and (-1,2), in an order that goes
// round without crossing.
void DiagonalBandPolygon(POINT a, POINT b, int width, POINT out[4]) {
  int below = 0, above = 0;
  BandExtent(width, &below, &above);
  auto square = [&](POINT p) { return RECT{p.x - below, p.y - below, p.x + above, p.y + above}; };
  RECT f = square(a), l = square(b);
  if (l.top > f.top)
    std::swap(f, l);
  if (f.left > l.left) {
    out[0] = {f.left, f.bottom}, out[1] = {f.right, f.top}, out[2] = {l.right, l.top}, out[3] = {l.left, l.bottom};
  } else {
    out[0] = {f.left, f.top}, out[1] = {f.right, f.bottom}, out[2] = {l.right, l.bottom}, out[3] = {l.left, l.top};
  }
}

// Takes points that are already oriented and placed; n counts them without the two stem points.
// The tip is used twice, so that the point of the head stays one unit wide. Kind 1 towards +x at
// the origin gives (19,0), (6,-4), (6,5) and (19,1).
void ArrowheadPolygon(const POINT* glyph, int n, GlyphOrientation orientation, POINT out[4]) {
  POINT tip = glyph[3], base1 = glyph[n == 14 ? 14 : 18], base2 = glyph[n == 14 ? 8 : 10], tip2 = glyph[3];
  // A polygon leaves out its right and bottom edges: widen it by one unit there.
  if (Horizontal(orientation)) {
    base2.y += 1, tip2.y += 1;
    if (orientation == GlyphOrientation::PlusX)
      tip.x += 1, tip2.x += 1;
    else
      base1.x += 1, base2.x += 1;
  } else {
    base2.x += 1, tip2.x += 1;
    if (orientation == GlyphOrientation::PlusY)
      tip.y += 1, tip2.y += 1;
    else
      base1.y += 1, base2.y += 1;
  }
  out[0] = tip, out[1] = base1, out[2] = base2, out[3] = tip2;
}

// An input arrow starts 13 units out and points at the symbol, an output arrow starts 1 unit out
// and points away. With the 12 units of kinds 0 and 2 both cover the units 1 to 13: on the right
// side an input's tip lands on p.x + 13 - 12 = p.x + 1.
SymbolPinGlyph SymbolPinPlacement(POINT p, PinSide side, bool input) {
  switch (side) {
    case PinSide::Right:
      return input ? SymbolPinGlyph{GlyphOrientation::MinusX, {p.x + 13, p.y}}
                   : SymbolPinGlyph{GlyphOrientation::PlusX, {p.x + 1, p.y}};
    case PinSide::Bottom:
      return input ? SymbolPinGlyph{GlyphOrientation::MinusY, {p.x, p.y + 13}}
                   : SymbolPinGlyph{GlyphOrientation::PlusY, {p.x, p.y + 1}};
    case PinSide::Left:
      return input ? SymbolPinGlyph{GlyphOrientation::PlusX, {p.x - 13, p.y}}
                   : SymbolPinGlyph{GlyphOrientation::MinusX, {p.x - 1, p.y}};
    default:
      return input ? SymbolPinGlyph{GlyphOrientation::PlusY, {p.x, p.y - 13}}
                   : SymbolPinGlyph{GlyphOrientation::MinusY, {p.x, p.y - 1}};
  }
}

// The caller provides room for up to 22 points. For a kind outside 0 to 3 the result is 0 and
// nothing is written.
int PinGlyphPoints(int kind, GlyphOrientation orientation, POINT* out) {
  if (kind < 0 || kind > 3)
    return 0;
  const GlyphTemplate& t = kGlyphs[kind];
  for (int i = 0; i < t.count; ++i)
    out[i] = Orient(t.points[i], orientation);
  return t.count;
}

DiagramRenderer::DiagramRenderer(HDC dc, EngineInstance* instance, int pinStyle)
    : dc_(dc), instance_(instance), pinStyle_(pinStyle) {}

bool DiagramRenderer::RasterPrinter() const { return GetDeviceCaps(dc_, TECHNOLOGY) == DT_RASPRINTER; }

void DiagramRenderer::DrawDiagonal(POINT a, POINT b, int width, HBRUSH brush) {
  if (RasterPrinter()) {
    POINT polygon[4];
    DiagonalBandPolygon(a, b, width, polygon);
    // The null pen keeps the outline from being drawn on top of the filled shape.
    SelectedObject selectedBrush(dc_, brush);
    SelectedObject selectedPen(dc_, GetStockObject(NULL_PEN));
    Polygon(dc_, polygon, 4);
    return;
  }
  DiagonalWalk walk{dc_, brush, width};
  // LineDDA makes all its calls before it returns, so the walk data can live on the stack.
  LineDDA(a.x, a.y, b.x, b.y, FillSquare, reinterpret_cast<LPARAM>(&walk));
}

// Wider than RasterPrinter: enhanced metafiles count as well. They get the lighter colours and
// polygon arrowheads, but their diagonals are still drawn square by square.
bool DiagramRenderer::Lightened() const {
  return GetDeviceCaps(dc_, TECHNOLOGY) == DT_RASPRINTER || GetObjectType(dc_) == OBJ_ENHMETADC;
}

FormatStyle DiagramRenderer::StyleOf(int format, int* width) {
  FormatStyle style{0, RGB(0, 0, 0), 0};
  *width = 1;
  if (instance_)
    if (const FormatStyle* s = instance_->GetFormatBrush(format, width, 1))
      style = *s;
  // A pattern is replaced by a solid colour halfway to white, so a channel of 100 becomes (100 +
  // 255) / 2 = 177. Style 0 keeps its full colour.
  if (style.style != 0 && Lightened()) {
    style.style = 0;
    style.color = RGB((GetRValue(style.color) + 255) / 2, (GetGValue(style.color) + 255) / 2,
                      (GetBValue(style.color) + 255) / 2);
  }
  return style;
}

void DiagramRenderer::DrawFrameBand(const ComponentNode& boundary, const RECT& clip) {
  if (pinStyle_ == PINSTYLE_INVISIBLE)
    return;
  const int w = boundary.rect.right, h = boundary.rect.bottom;
  UniqueBrush brush(CreateSolidBrush(RasterPrinter() ? kFrameBandPrinterColor : kFrameBandColor));
  // The bars overlap in the corners, which does no harm with one opaque colour. For w = 200 the
  // right bar runs from x 178 up to, but not including, 181.
  const RECT bars[4] = {{kFrameBandInner, kFrameBandInner, kFrameBandOuter, h - kFrameBandInner},
                        {w - kFrameBandOuter, kFrameBandInner, w - kFrameBandInner, h - kFrameBandInner},
                        {kFrameBandInner, kFrameBandInner, w - kFrameBandInner, kFrameBandOuter},
                        {kFrameBandInner, h - kFrameBandOuter, w - kFrameBandInner, h - kFrameBandInner}};
  for (const RECT& bar : bars)
    FillClipped(dc_, bar, brush.get(), &clip);
}

void DiagramRenderer::FillStyled(const RECT& r, const FormatStyle& style) {
  StyleBrush brush(dc_, style);
  // A fixed brush origin lets the checkers of neighbouring fills join without a seam.
  SetBrushOrgEx(dc_, 0, 0, nullptr);
  FillRect(dc_, &r, brush.get());
}

void DiagramRenderer::DrawThickPolyline(const POINT* points, int count, int width, const FormatStyle& style) {
  StyleBrush brush(dc_, style);
  UniqueBrush solid(CreateSolidBrush(style.color));
  for (int i = 0; i + 1 < count; ++i) {
    RECT band{};
    if (SegmentBand(points[i], points[i + 1], width, &band)) {
      FillRect(dc_, &band, brush.get());
    } else {
      // A 45 degree line one unit wide meets only checker cells of one parity and would come out
      // all coloured or all white, so it is drawn solid.
      DrawDiagonal(points[i], points[i + 1], width, width == 1 ? solid.get() : brush.get());
    }
  }
}

void DiagramRenderer::DrawPinGlyph(POINT anchor, GlyphOrientation orientation, int kind, int format,
                                   bool breakpoint, PinSide side) {
  if (pinStyle_ == PINSTYLE_INVISIBLE || format < 0)
    return;
  POINT t[22]{};
  PinGlyphPoints(kind, orientation, t);
  // Moving the last point back turns the final bar of the arrow from one unit thick into three or
  // four. For kind 3 towards +x, (6,-4) becomes (3,-4), and with (6,4) the bar covers x 3 to 6.
  if (breakpoint && (kind == 2 || kind == 3)) {
    const POINT back = Unit(orientation);
    const int index = kind == 2 ? 15 : 21, units = kind == 2 ? 2 : 3;
    t[index].x -= back.x * units;
    t[index].y -= back.y * units;
  }
  int w = 1;
  const FormatStyle style = StyleOf(format, &w);
  const POINT unit = Unit(orientation);
  auto at = [anchor](POINT p) { return POINT{p.x + anchor.x, p.y + anchor.y}; };
  if (pinStyle_ == PINSTYLE_LINE) {
    // Both choices give the template's origin: in kinds 2 and 3 point 2 belongs to the tip, so the
    // start has to come from point 0.
    POINT line[2] = {at(t[kind >= 2 ? 0 : 2]), at(t[3])};
    // A band of width 3 sticks out one unit at each end. Pulling both ends in keeps the total
    // length, so 0 to 18 is drawn as 1 to 17.
    if (w == 3) {
      line[0].x += unit.x, line[0].y += unit.y;
      line[1].x -= unit.x, line[1].y -= unit.y;
    }
    DrawThickPolyline(line, 2, w, style);
    if (kind >= 2 || breakpoint) {
      // This is the length taken off the side lines that thicken part of the pin. A kind 2 input
      // on the left runs from 0 to 12 and its side lines start at 9, or at 6 with a breakpoint.
      const int m = (kind == 1 || kind == 3 ? 15 : 9) - (breakpoint ? 3 : 0);
      POINT beside[2] = {line[0], line[1]};
      if (Horizontal(orientation)) {
        beside[0].y += 1, beside[1].y += 1;
        if (side == PinSide::Right)
          beside[1].x -= m;
        else
          beside[0].x += m;
        DrawThickPolyline(beside, 2, w, style);
        // Goes from one unit on one side of the line to one unit on the other; the shared call
        // below draws it.
        beside[0].y -= 2, beside[1].y -= 2;
      } else {
        beside[0].x += 1, beside[1].x += 1;
        if (side == PinSide::Bottom)
          beside[1].y -= m;
        else
          beside[0].y += m;
        DrawThickPolyline(beside, 2, w, style);
        beside[0].x -= 2, beside[1].x -= 2;
      }
      DrawThickPolyline(beside, 2, w, style);
    }
    return;
  }
  // Arrow: the head as filled pairs of points, then the stem.
  const int n = kind == 0 || kind == 2 ? 14 : kind + 17;
  StyleBrush brush(dc_, style);
  if (Lightened()) {
    // Printers and metafiles get one solid polygon instead of the pixel-exact pairs.
    POINT placed[22];
    for (int i = 0; i < 2 + n; ++i)
      placed[i] = at(t[i]);
    POINT polygon[4];
    ArrowheadPolygon(placed, n, orientation, polygon);
    SetStretchBltMode(dc_, COLORONCOLOR);
    SelectedObject selectedBrush(dc_, brush.get());
    SelectedObject selectedPen(dc_, GetStockObject(NULL_PEN));
    Polygon(dc_, polygon, 4);
  } else {
    SetBrushOrgEx(dc_, 0, 0, nullptr);
    for (int i = 2; i + 1 < 2 + n; i += 2) {
      const POINT a = at(t[i]), b = at(t[i + 1]);
      // The corners belong to the bar, hence the added unit: (4,1) and (10,1) fill seven units of
      // one row. An orientation may reverse the corners, so they are sorted first.
      const RECT r{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x) + 1, std::max(a.y, b.y) + 1};
      FillRect(dc_, &r, brush.get());
    }
  }
  POINT stem[2] = {at(t[0]), at(t[1])};
  // Only the start is pulled in, as the far end of the stem runs into the head.
  if (w == 3)
    stem[0].x += unit.x, stem[0].y += unit.y;
  DrawThickPolyline(stem, 2, w, style);
}

void DiagramRenderer::DrawDiagramPins(const ComponentNode& boundary, const WatchMap& watches, int breakpointCode) {
  const TypeDescriptor* type = boundary.descriptor;
  if (!type || pinStyle_ == PINSTYLE_INVISIBLE)
    return;
  struct Shift {
    GlyphOrientation orientation;
    POINT offset;
  };
  // By side: input-table pins point away from the frame, output-table pins towards it.
  const Shift inputShift[4] = {{GlyphOrientation::PlusX, {1, 0}},
                               {GlyphOrientation::PlusY, {0, 1}},
                               {GlyphOrientation::MinusX, {-1, 0}},
                               {GlyphOrientation::MinusY, {0, -1}}};
  // These pins point back at the frame, so they start 19 units out and their 18 unit arrow ends 1
  // unit from the anchor. They cover the same units as the input-table pins, which start at 1.
  // Both arrays are indexed by the value of PinSide and must keep its order.
  const Shift outputShift[4] = {{GlyphOrientation::MinusX, {19, 0}},
                                {GlyphOrientation::MinusY, {0, 19}},
                                {GlyphOrientation::PlusX, {-19, 0}},
                                {GlyphOrientation::PlusY, {0, -19}}};
  auto drawTable = [&](const PinTable& table, int firstCode, const Shift* shifts) {
    for (int i = 0; table.pins && i < table.count; ++i) {
      const PinRecord& pin = table.pins[i];
      POINT anchor{};
      PinSide side{};
      if (!pin.present || !BoundaryPinAnchor(pin, boundary.rect.right, boundary.rect.bottom, &anchor, &side))
        continue;
      const int code = firstCode + i;
      // Watches are looked up under element 0 with the pin's code, 2048 or 3072 plus the index,
      // which is also its pick area id. The longer kinds 1 and 3 are used here, as the offset of
      // 19 requires.
      const int kind = watches.Entries().count(WatchMap::Key(0, code)) ? 3 : 1;
      const Shift& s = shifts[static_cast<int>(side)];
      DrawPinGlyph(POINT{anchor.x + s.offset.x, anchor.y + s.offset.y}, s.orientation, kind, pin.format,
                   code == breakpointCode, side);
    }
  };
  drawTable(type->tableA, 2048, inputShift);
  drawTable(type->tableB, 3072, outputShift);
}

void DiagramRenderer::DrawSymbolPin(POINT point, PinSide side, bool input, bool watched, int format,
                                    bool breakpoint) {
  const SymbolPinGlyph glyph = SymbolPinPlacement(point, side, input);
  // The short kinds 0 and 2 match the distance of 13 in SymbolPinPlacement.
  DrawPinGlyph(glyph.anchor, glyph.orientation, watched ? 2 : 0, format, breakpoint, side);
}

namespace {
struct FreeBlock {
  void operator()(void* p) const { std::free(p); }
};
}  // namespace

bool DiagramRenderer::DrawSymbolImage(const BYTE* image, int size, const RECT& rect, int quarterTurns,
                                      COLORREF highlight) {
  if (!image || size <= 0)
    return false;
  void* rawBits = nullptr;
  BITMAPINFOHEADER* rawHeader = nullptr;
  if (!SplitBmpImage(image, static_cast<size_t>(size), &rawBits, &rawHeader))
    return false;
  if (quarterTurns >= 1 && quarterTurns <= 3)
    RotateDib(&rawBits, &rawHeader, quarterTurns);
  // Ownership is taken only after the rotation, because RotateDib gets the addresses of both
  // pointers and may exchange the blocks.
  const std::unique_ptr<void, FreeBlock> bits(rawBits);
  const std::unique_ptr<BITMAPINFOHEADER, FreeBlock> header(rawHeader);

  if (GetDeviceCaps(dc_, BITSPIXEL) * GetDeviceCaps(dc_, PLANES) == 1) {
    SetStretchBltMode(dc_, HALFTONE);
    // Windows requires the brush origin to be set again after switching to HALFTONE, or the
    // pattern can be misaligned.
    SetBrushOrgEx(dc_, 0, 0, nullptr);
  } else {
    SetStretchBltMode(dc_, COLORONCOLOR);
  }
  RECT place = rect;
  // The edges of the rectangle are included, so left 100 and right 109 make 10 columns. The same
  // size serves as source and target, so the image is not scaled and the rectangle must already
  // fit the turned image.
  const int width = rect.right - rect.left + 1, height = rect.bottom - rect.top + 1;
  // Far out coordinates are drawn from the device origin: the rectangle follows the origin.
  POINT origin{};
  const bool distant = rect.right >= 32767 || rect.bottom >= 32767;
  if (distant) {
    // With the window origin at x 32000, a left edge of 32800 becomes 800 and lands on the same
    // place of the device.
    SetWindowOrgEx(dc_, 0, 0, &origin);
    OffsetRect(&place, -origin.x, -origin.y);
  }
  StretchDIBits(dc_, place.left, place.top, width, height, 0, 0, width, height, bits.get(),
                reinterpret_cast<const BITMAPINFO*>(header.get()), DIB_RGB_COLORS, SRCCOPY);
  // The origin has to be back before the highlight, which uses the unshifted rectangle.
  if (distant)
    SetWindowOrgEx(dc_, origin.x, origin.y, nullptr);
  // A highlight of 0 means none, so black cannot be used as one.
  if (highlight) {
    UniquePen pen(CreatePen(PS_SOLID, 3, highlight));
    SelectedObject selectedPen(dc_, pen.get());
    SelectedObject selectedBrush(dc_, GetStockObject(NULL_BRUSH));
    // Rectangle leaves out its right and bottom edge, hence 5 there against 4. The pen of width 3
    // then leaves a gap of two units on every side.
    Rectangle(dc_, rect.left - 4, rect.top - 4, rect.right + 5, rect.bottom + 5);
  }
  return true;
}

void DiagramRenderer::DrawJunctionDots(const ConnectionNode& connection, const FormatStyle& style) {
  StyleBrush brush(dc_, style);
  UniquePen pen(CreatePen(PS_SOLID, 1, style.color));
  SelectedObject selectedBrush(dc_, brush.get());
  SelectedObject selectedPen(dc_, pen.get());
  for (int i : JunctionDotPoints(static_cast<unsigned>(connection.junctionBits), connection.pointCount)) {
    // The dot indices count the stored points, not those of a chamfered copy. This fits because
    // dots are drawn only in the line style and corners are chamfered only in the arrow style.
    const POINT p = connection.points[i];
    Ellipse(dc_, p.x - 2, p.y - 2, p.x + 3, p.y + 3);
  }
}

void DiagramRenderer::DrawConnection(const ConnectionNode& connection, bool marked, const RECT* clip) {
  if (!connection.points || connection.pointCount < 1)
    return;
  std::vector<POINT> points(connection.points, connection.points + connection.pointCount);
  if (pinStyle_ == PINSTYLE_ARROW)
    points = ChamferCorners(connection.points, connection.pointCount);
  int w = 1;
  const FormatStyle style = StyleOf(connection.format, &w);
  const int previousRop = SetROP2(dc_, R2_COPYPEN);
  auto drawBands = [&](HBRUSH brush, int axisWidth, int diagonalWidth) {
    for (size_t i = 0; i + 1 < points.size(); ++i) {
      RECT band{};
      if (SegmentBand(points[i], points[i + 1], axisWidth, &band)) {
        FillClipped(dc_, band, brush, clip);
      } else {
        // Diagonals take no clip rectangle and are drawn whole, even where they leave it.
        DrawDiagonal(points[i], points[i + 1], diagonalWidth, brush);
      }
    }
  };
  // The halo goes first so that the line covers its middle. On axis-parallel pieces two units stay
  // visible on each side: 5 around 1, or 7 around 3.
  if (marked) {
    StyleBrush halo(dc_, FormatStyle{3, kMarkColor, 0});
    drawBands(halo.get(), w == 1 ? 5 : 7, w + 4);
  }
  {
    StyleBrush line(dc_, style);
    drawBands(line.get(), w == 1 ? 1 : 3, w);
  }
  if (pinStyle_ == PINSTYLE_LINE)
    DrawJunctionDots(connection, style);
  // An enhanced metafile context keeps R2_COPYPEN after the call; others get their previous mode
  // back.
  if (GetObjectType(dc_) != OBJ_ENHMETADC)
    SetROP2(dc_, previousRop);
}

// Later connections in walk order cover earlier ones. The one passed as `moving` is left out, and
// null leaves out none.
void DiagramRenderer::DrawConnectionsInRect(const ComponentRecord* root, const RECT& clip,
                                            const ConnectionNode* moving) {
  if (pinStyle_ == PINSTYLE_INVISIBLE)
    return;
  ForEachConnection(root, [&](ConnectionNode* c, int) {
    RECT bounds = RouteBounds(c);
    RECT common{};
    if (c != moving && IntersectRect(&common, &bounds, &clip))
      DrawConnection(*c, false, &clip);
    return true;
  });
}

}  // namespace tolq::editor
