// Every picture of a diagram view: the environment prepares a device context (a view
// window's paint, a printer, a metafile), the diagram paints into it (GUI message 3), and the
// environment finishes the device context. One rendering runs at a time, on the user
// interface thread, from its preparation to its finish within one call of RenderView.
#pragma once
#include <windows.h>

#include "engine/include/TolqEngine.h"
#include "ide/core/DocumentRecord.h"
#include "ide/core/MetafileExport.h"

enum class RenderMode {
  kPaint = 1,      // the invalid part of the window
  kPrint = 2,      // the diagram view on the printer the print dialog gives
  kFullPaint = 3,  // the whole view
  kMetafile = 4,   // a metafile file
};

enum RenderResult {
  kRenderDone = 0,
  kRenderNoDiagram = 10,   // the window has no document or the diagram no root component
  kRenderNotPrepared = 13, // the printer or the metafile could not be prepared
};

// Renders the view of `window` (the view's index in its document becomes the active view for
// the rendering). For kMetafile (the shell's export, RenderViewToMetafile): `file`, `enhanced`
// (else a placeable Windows metafile) and the exported region in logical units (null: the
// whole view).
int RenderView(HWND window, RenderMode mode, const char* file = nullptr, bool enhanced = false,
               const RECT* region = nullptr);

// The device context of the rendering under way; null outside one.
HDC GetRenderDC();
// What the diagram is to draw, in logical units: while printing or for a full paint the whole
// 16-bit range, while exporting the exported region, otherwise the paint rectangle.
RECT GetPaintClipRect();
// The paint under way draws everything.
void SetFullPaint();

// The screen paint: the window origin at the scroll position, the paint rectangle in logical
// units (inflated by 2), the zoom's extents, the white background when the paint asks for it.
void BeginPaintView(HWND window, POINT scroll, double zoom);
void EndPaintView();

// What a metafile export of the shell tells this rendering state: while the export runs, the
// render device context and the paint clip are the export's.
MetafileExportObserver& RenderStateDuringExport();

// Lets the diagram of `record` paint its active view into the rendering's device context:
// once for a screen, page by page for a printer.
void RenderDiagramView(DocumentRecord* record);
