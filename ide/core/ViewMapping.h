// How the hosts address a view's contents: window points in the view's logical units, the
// records of the mouse and paint GUI messages, and the mapping mode of a zoom.
#pragma once
#include <windows.h>

#include <cstddef>
#include <cstdint>

#include "ide/core/DocumentRecord.h"

// Mouse record of GUI message 8: {code, point in logical units, view, keys}.
struct MouseRecord {
  int32_t code;
  POINT* point;
  int32_t view;
  int32_t keys;
};
static_assert(sizeof(MouseRecord) == 16 && offsetof(MouseRecord, keys) == 12);

// Paint record of GUI message 3: the clip rectangle in logical units and the device context.
struct PaintRecord {
  RECT clip;
  HDC dc;
};
static_assert(sizeof(PaintRecord) == 20);

// The point of a view window's client area in the view's logical units (zoom and scroll),
// each coordinate truncated toward zero.
POINT LogicalPoint(const DocumentRecord* record, int view, int x, int y);
// The mouse record's code of a dispatcher mouse kind (0 left down ... 6 move); 0 for others.
int MouseCode(int kind);
// The view's zoom as the extents of an anisotropic mapping: 1.0 maps 1:1, 1.5 maps 2:3 and
// 2.0 maps 1:2; other zooms keep the extents.
void SetZoomMapping(HDC dc, double zoom);
// Paints the view window through its diagram: the window origin at the view's scroll
// position, the zoom mapping, the white background when the paint asks for it, GUI message 3
// with the clip (the whole coordinate range when `full`), then HM_AFTERPAINT to the window
// unless one is under way. Returns the clip painted, empty when nothing was.
RECT PaintViewWindow(DocumentRecord* record, int view, HWND window, bool full, bool& afterPaintUnderWay);
