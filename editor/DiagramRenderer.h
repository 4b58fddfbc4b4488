// Drawing of everything of a diagram that is not a component's own face: the frame band,
// the diagram's pins, the connections with their junction dots and marked halos. Draws in
// view-0 logical units into the context it is given; brushes come from the engine's format
// styles, made solid and lightened on printers and in metafiles.
#pragma once
#include <windows.h>

#include "EditSides.h"
#include "EditorState.h"
#include "engine/include/TolqEngine.h"

namespace tolq::editor {

// The screen and printer colours of the frame band and the marked halo.
inline constexpr COLORREF kFrameBandColor = RGB(255, 255, 0);
inline constexpr COLORREF kFrameBandPrinterColor = RGB(224, 224, 0);
inline constexpr COLORREF kMarkColor = RGB(128, 0, 255);

// The template points of a pin glyph of `kind` (0 to 3) turned to `orientation`; returns the
// number of points written to `out` (room for 22).
int PinGlyphPoints(int kind, GlyphOrientation orientation, POINT* out);

// The four corners of the polygon that stands for a diagonal band of `width` from `a` to `b`
// on a raster printer (which gets no square-by-square walk): the squares around both ends,
// joined along their outer corners.
void DiagonalBandPolygon(POINT a, POINT b, int width, POINT out[4]);
// The four points of the filled polygon an arrowhead becomes on printers and in metafiles,
// from the glyph's points (`n` = 14 or more head points after the stem) offset to their place.
void ArrowheadPolygon(const POINT* glyph, int n, GlyphOrientation orientation, POINT out[4]);

// A symbol pin's glyph beside the symbol's edge: inputs end one unit before the edge and point
// at it, outputs start one unit outside and point away.
struct SymbolPinGlyph {
  GlyphOrientation orientation;
  POINT anchor;
};
SymbolPinGlyph SymbolPinPlacement(POINT point, PinSide side, bool input);

class DiagramRenderer {
 public:
  // `instance` answers the format styles; `pinStyle` is the diagram's (0 draws nothing).
  DiagramRenderer(HDC dc, EngineInstance* instance, int pinStyle);

  // The four bars of the frame band of the diagram whose boundary node is given, clipped.
  void DrawFrameBand(const ComponentNode& boundary, const RECT& clip);
  // Every present diagram pin; watched pins (keys in `watches`) get the watched glyph.
  void DrawDiagramPins(const ComponentNode& boundary, const WatchMap& watches, int breakpointCode);
  // Every connection whose bounds meet `clip`, except `moving`.
  void DrawConnectionsInRect(const ComponentRecord* root, const RECT& clip, const ConnectionNode* moving);
  void DrawConnection(const ConnectionNode& connection, bool marked, const RECT* clip);
  // One pin of a component's symbol at its pin point; `watched` draws the watched glyph.
  void DrawSymbolPin(POINT point, PinSide side, bool input, bool watched, int format, bool breakpoint);
  // The symbol's BMP file image into `rect` (right and bottom included), turned by
  // `quarterTurns` (1 to 3, others none), with a frame 4 units outside in `highlight` (0:
  // none). False (nothing drawn) for an image that is not a sound BMP image.
  bool DrawSymbolImage(const BYTE* image, int size, const RECT& rect, int quarterTurns, COLORREF highlight);
  // Fills a rectangle with the brush of a style (solid or checkered).
  void FillStyled(const RECT& r, const FormatStyle& style);
  // Polyline of axis-parallel bands (diagonals walked square by square) of width `width`.
  void DrawThickPolyline(const POINT* points, int count, int width, const FormatStyle& style);

 private:
  bool Lightened() const;   // printer or metafile: styles become solid and lighter
  bool RasterPrinter() const;
  // The band of a diagonal segment: walked square by square on screen, one polygon on a
  // raster printer.
  void DrawDiagonal(POINT a, POINT b, int width, HBRUSH brush);
  FormatStyle StyleOf(int format, int* width);
  void DrawPinGlyph(POINT anchor, GlyphOrientation orientation, int kind, int format, bool breakpoint,
                    PinSide side);
  void DrawJunctionDots(const ConnectionNode& connection, const FormatStyle& style);

  HDC dc_;
  EngineInstance* instance_;
  int pinStyle_;
};

}  // namespace tolq::editor
