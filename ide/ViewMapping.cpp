/*
 * Translates window pixels into diagram units, mouse events into numeric codes and zoom factors
 * into GDI mappings.
 */
#include "ViewMapping.h"

#include <cmath>

#include "EventDispatcher.h"

POINT LogicalPoint(const DocumentRecord* record, int view, int x, int y) {
  // A zoom of 0 or less counts as 1. At zoom 2 and scroll position 10, x = 101 gives 50.5 + 10,
  // cut to 60.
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
    case kMouseMove: return 10;
    default: return 0;
  }
}

// The zoom is the ratio of viewport to window, so 1.5 becomes 3 to 2. Other factors change only
// the mapping mode.
void SetZoomMapping(HDC dc, double zoom) {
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
