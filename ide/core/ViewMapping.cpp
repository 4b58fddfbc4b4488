/*
 * Converts between a view's pixels and its logical units and paints a view through its engine.
 * Scroll position and zoom come from the document's record, so mouse points and painting agree on
 * where the contents lie.
 */
#include "ide/core/ViewMapping.h"

#include <cmath>

#include "base/Handles.h"
#include "engine/include/TolqMessages.h"
#include "ide/core/EventDispatcher.h"

POINT LogicalPoint(const DocumentRecord* record, int view, int x, int y) {
  // A zoom that is not positive counts as 1.0, which also prevents a division by zero. At zoom 2.0
  // and position 40, x = 101 gives 50.5 + 40, cut to 90. The view index must be valid; it is not
  // checked here.
  const double zoom = record->zoom[view] > 0 ? record->zoom[view] : 1.0;
  return POINT{static_cast<LONG>(std::trunc(x / zoom + record->horizontal[view].position)),
               static_cast<LONG>(std::trunc(y / zoom + record->vertical[view].position))};
}

int MouseCode(int kind) {
  switch (kind) {
    case kMouseLeftDown: return 1;
    case kMouseLeftUp: return 2;
    case kMouseDoubleClick: return 3;
    case kMouseRightDown: return 4;
    case 4: return 5;
    case 5: return 6;
    // A move stands apart at 10, so the code cannot be worked out from the kind by adding one.
    case kMouseMove: return 10;
    default: return 0;
  }
}

void SetZoomMapping(HDC dc, double zoom) {
  // The mode has to be set first, because extents are ignored in the fixed mapping modes.
  // Whole-number extents give exact ratios: at 1.5, ten logical units become 15 pixels.
  SetMapMode(dc, MM_ANISOTROPIC);
  SIZE window{0, 0};
  SIZE viewport{0, 0};
  if (zoom == 1.0)
    window = viewport = SIZE{1, 1};
  else if (zoom == 1.5)
    window = SIZE{2, 2}, viewport = SIZE{3, 3};
  else if (zoom == 2.0)
    window = SIZE{1, 1}, viewport = SIZE{2, 2};
  else
    return;
  SetWindowExtEx(dc, window.cx, window.cy, nullptr);
  SetViewportExtEx(dc, viewport.cx, viewport.cy, nullptr);
  SetViewportOrgEx(dc, 0, 0, nullptr);
}

RECT PaintViewWindow(DocumentRecord* record, int view, HWND window, bool full, bool& afterPaintUnderWay) {
  tolq::PaintDc paint(window);
  const HDC dc = paint.get();
  const POINT origin{record->horizontal[view].position, record->vertical[view].position};
  POINT previousOrigin{};
  SetWindowOrgEx(dc, origin.x, origin.y, &previousOrigin);
  PaintRecord contents{paint.area(), dc};
  // Moves the paint area by the change of origin. From origin 0 to scroll position (100, 40), an
  // area of (10, 10)-(50, 50) becomes (110, 50)-(150, 90), and the next line widens it by 2 on
  // each side.
  OffsetRect(&contents.clip, origin.x - previousOrigin.x, origin.y - previousOrigin.y);
  InflateRect(&contents.clip, 2, 2);
  SetZoomMapping(dc, record->zoom[view]);
  if (paint.paint().fErase)
    FillRect(dc, &contents.clip, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  // Widened after the background fill, so the white covers just the area being painted.
  if (full)
    contents.clip = RECT{-32768, -32768, 32767, 32767};
  RECT painted{};
  if (!IsRectEmpty(&contents.clip) && record->instance) {
    GUIMESSAGE message{GUIMSG_PAINT, nullptr, view, &contents};
    record->instance->SendGuiMessage(&message);
    // The caller's flag stops recursion: a paint caused while HM_AFTERPAINT is handled finds it
    // set and sends no further one.
    if (!afterPaintUnderWay) {
      afterPaintUnderWay = true;
      SendMessageA(window, HM_AFTERPAINT, reinterpret_cast<WPARAM>(&contents.clip), 0);
      afterPaintUnderWay = false;
    }
    // Read last, as the engine and the window both got a pointer to the clip and may have changed
    // it.
    painted = contents.clip;
  }
  SetWindowOrgEx(dc, 0, 0, nullptr);
  return painted;
}
