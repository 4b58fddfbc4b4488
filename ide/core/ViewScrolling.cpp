/*
 * Keeps a view's extents, pages, scroll positions and scroll bars in step with its window. A new
 * window size goes through UpdateViewScrollBars, which lays out the bars and corrects the
 * positions; a new extent is stored first and then sends the window a WM_SIZE to get there. Scroll
 * bar and wheel requests end in ScrollView, which moves both the stored position and the pixels.
 * The state lives in the document's record, in logical units, while client sizes and bar widths
 * are pixels. Positions are kept even, because at zoom 1.5 two logical units make three whole
 * pixels.
 */
#include "ide/core/ViewScrolling.h"

#include <algorithm>
#include <cmath>

#include "engine/include/TolqMessages.h"

namespace {

// One notch of the mouse wheel.
constexpr int kWheelNotch = 120;

int Trunc(double value) { return static_cast<int>(std::trunc(value)); }
bool IsOdd(int value) { return value % 2 != 0; }

// Fits one direction's position into 0 .. extent - page; reports whether it was pulled back
// and whether the view must be drawn again.
void FitPosition(ViewScroll& scroll, double zoomedExtent, int previousPage, bool& lowered, bool& repaint) {
  // The page may exceed the extent when the view fits, so the difference is held at 0 or above.
  const int maximum = std::max(0, scroll.extent - scroll.page);
  if (maximum == 0 && zoomedExtent > previousPage)
    repaint = true;
  if (scroll.position > maximum) {
    scroll.position = maximum;
    lowered = true;
    repaint = true;
  } else if (scroll.position < 0) {
    scroll.position = 0;
    repaint = true;
  }
  // The position is not negative at this point, so an odd one is at least 1 and taking 1 off
  // cannot take it below 0.
  if (IsOdd(scroll.position))
    scroll.position -= 1;
}

void SetBar(HWND window, int bar, const ViewScroll& scroll) {
  SCROLLINFO info{};
  info.cbSize = sizeof info;
  info.fMask = SIF_ALL;
  info.nMin = 0;
  // The range includes its last value, hence the minus 1. Windows lets the thumb go to nMax -
  // nPage + 1: an extent of 421 and a page of 267 give 154, the same limit as in FitPosition. A
  // page that covers the whole range makes the bar disappear.
  info.nMax = scroll.extent - 1;
  info.nPage = static_cast<UINT>(std::max(0, scroll.page));
  info.nPos = scroll.position;
  SetScrollInfo(window, bar, &info, TRUE);
}

constexpr int32_t kExtentMargin = 21;

// Lets the window's size handling bring its scroll bars up to the new extents.
void ResizeToItself(HWND window, bool evenWhenMinimized) {
  if (!window || (IsIconic(window) && !evenWhenMinimized))
    return;
  RECT client;
  GetClientRect(window, &client);
  // Storing an extent causes no size message by itself, so one is sent with the unchanged client
  // size. It is sent, not posted, and so is handled before this returns.
  SendMessageA(window, WM_SIZE, IsZoomed(window) ? SIZE_MAXIMIZED : SIZE_RESTORED,
               MAKELPARAM(client.right, client.bottom));
}

}  // namespace

ScrollBarMetrics SystemScrollBarMetrics() {
  return ScrollBarMetrics{GetSystemMetrics(SM_CXVSCROLL), GetSystemMetrics(SM_CYHSCROLL)};
}

// Decides which bars are needed, sets both pages and corrects both positions; it touches no
// window. The barShown values must still describe the window as measured, since they tell whether
// a bar's width is missing from the client size.
ScrollBarLayout LayOutScrollBars(ViewScroll& h, ViewScroll& v, double zoom, int clientWidth, int clientHeight,
                                 const ScrollBarMetrics& metrics) {
  const int t1 = metrics.verticalBarWidth;
  const int t2 = metrics.horizontalBarHeight;
  if (zoom <= 0)
    zoom = 1.0;
  // The area the view would have without any bar.
  const int width = v.barShown ? clientWidth + t1 : clientWidth;
  const int height = h.barShown ? clientHeight + t2 : clientHeight;
  const double zoomedWidth = h.extent * zoom;
  const double zoomedHeight = v.extent * zoom;
  const int previousHorizontalPage = h.page;
  const int previousVerticalPage = v.page;

  bool showHorizontal = false;
  bool showVertical = false;
  // A bar takes room from the other direction, so four cases arise. With an area of 400 x 300,
  // bars of 17 and contents of 500 x 290, the horizontal bar alone would leave 283 for a height of
  // 290; the last case then shows both.
  if (zoomedWidth <= width && zoomedHeight <= height) {
    h.page = Trunc(width / zoom);
    v.page = Trunc(height / zoom);
  } else if (zoomedWidth > width && zoomedHeight + t2 <= height) {
    showHorizontal = true;
    h.page = Trunc(width / zoom);
    v.page = Trunc((height - t2) / zoom);
  } else if (zoomedHeight > height && zoomedWidth + t1 <= width) {
    showVertical = true;
    h.page = Trunc((width - t1) / zoom);
    v.page = Trunc(height / zoom);
  } else {
    showHorizontal = showVertical = true;
    h.page = Trunc((width - t1) / zoom);
    v.page = Trunc((height - t2) / zoom);
  }
  // Pages differ from their extents by even numbers: widened where the view fits, narrowed
  // where a bar of the other direction takes room.
  const int evenFix = (showVertical) ? -1 : 1;
  // An extent of 421 and a page of 266 differ by 155. The page becomes 267 without a vertical bar
  // and 265 with one, so the greatest position is 154 or 156, even in both cases.
  for (ViewScroll* scroll : {&h, &v})
    if (IsOdd(scroll->extent - scroll->page))
      scroll->page += evenFix;
  h.barShown = showHorizontal ? 1 : 0;
  v.barShown = showVertical ? 1 : 0;
  // A direction without a bar could not be scrolled back by the user, so it returns to the start.
  // This happens before FitPosition, which therefore does not report it as lowered.
  if (!showHorizontal)
    h.position = 0;
  if (!showVertical)
    v.position = 0;

  ScrollBarLayout layout{};
  FitPosition(h, zoomedWidth, previousHorizontalPage, layout.horizontalLowered, layout.repaint);
  FitPosition(v, zoomedHeight, previousVerticalPage, layout.verticalLowered, layout.repaint);
  return layout;
}

// Works out the target position without changing anything. `position` counts just for the two
// thumb codes; an unknown code leaves the view where it is.
int NextScrollPosition(const ViewScroll& scroll, int code, int position) {
  const int maximum = std::max(0, scroll.extent - scroll.page);
  int delta = 0;
  switch (code) {
    case kScrollToEnd: delta = maximum - scroll.position; break;
    case kScrollLineDown: delta = scroll.step / 4; break;
    case kScrollLineUp: delta = -(scroll.step / 4); break;
    case kScrollPageDown: delta = scroll.page; break;
    case kScrollPageUp: delta = -scroll.page; break;
    case kScrollThumbPosition:
    case kScrollThumbTrack: delta = position - scroll.position; break;
    case kScrollToTop: delta = -scroll.position; break;
    default: break;
  }
  // Holds the target within the scrollable range, so a page step near an end stops at that end.
  int next = std::clamp(scroll.position + delta, 0, maximum);
  // Steps are kept even by rounding toward the start. With a step of 20 a line is 5: from 10, line
  // down gives 15 and then 14, line up gives 5 and then 4.
  if (IsOdd(scroll.position - next) && next > 0)
    next -= 1;
  return next;
}

// Returns the corrected positions, or (0, 0) for a missing record or a view index out of range.
// Without a window the stored state is still brought up to date.
POINT UpdateViewScrollBars(DocumentRecord* record, int view, int clientWidth, int clientHeight) {
  if (!record || view < 0 || view >= kViewCount)
    return POINT{0, 0};
  ViewScroll& h = record->horizontal[view];
  ViewScroll& v = record->vertical[view];
  const ScrollBarLayout layout =
      LayOutScrollBars(h, v, record->zoom[view], clientWidth, clientHeight, SystemScrollBarMetrics());
  HWND window = record->views[view];
  if (window) {
    SetBar(window, SB_HORZ, h);
    SetBar(window, SB_VERT, v);
    if (layout.repaint)
      InvalidateRect(window, nullptr, TRUE);
    if (layout.verticalLowered)
      ScrollView(window, SB_VERT, v, kScrollToEnd, 0);
    if (layout.horizontalLowered)
      ScrollView(window, SB_HORZ, h, kScrollToEnd, 0);
    if (layout.verticalLowered || layout.horizontalLowered)
      UpdateWindow(window);
  }
  return POINT{h.position, v.position};
}

// Does nothing when the target equals the present position, so no repaint is caused at either end
// of the range. Without a window just the stored position changes.
int ScrollView(HWND window, int bar, ViewScroll& scroll, int code, int position) {
  const int next = NextScrollPosition(scroll, code, position);
  if (next == scroll.position)
    return next;
  const int logicalDelta = next - scroll.position;
  // Stored before the window is scrolled, since PaintViewWindow takes its origin from the record
  // and has to find the new position there.
  scroll.position = next;
  if (!window)
    return next;

  const bool horizontal = bar == SB_HORZ;
  // The distance is mapped as two points and subtracted afterwards, so the origins of the device
  // context drop out and just the scale remains. If no device context is available, the logical
  // distance is used as pixels.
  POINT points[2] = {{0, 0}, {horizontal ? logicalDelta : 0, horizontal ? 0 : logicalDelta}};
  POINT unit[2] = {{0, 0}, {1, 1}};
  if (HDC dc = GetDC(window)) {
    LPtoDP(dc, points, 2);
    LPtoDP(dc, unit, 2);
    ReleaseDC(window, dc);
  }
  const int deviceDelta = horizontal ? points[1].x - points[0].x : points[1].y - points[0].y;
  if (logicalDelta > 0) {
    // Content drawn at a fraction of a device unit at the far edge would otherwise stay.
    RECT client;
    GetClientRect(window, &client);
    // The stripe is as wide as one logical unit on the device, and at least one pixel.
    const int stripe = std::max<int>(1, horizontal ? unit[1].x - unit[0].x : unit[1].y - unit[0].y);
    if (horizontal)
      client.left = client.right - stripe;
    else
      client.top = client.bottom - stripe;
    InvalidateRect(window, &client, TRUE);
  }
  SetScrollPos(window, bar, next, TRUE);
  UINT flags = SW_ERASE | SW_INVALIDATE;
  // Child windows travel with the contents just in the user-interface view; in other views they
  // keep their place.
  if (const DocumentRecord* record = FindDocumentRecord(window);
      record && FindViewIndex(record, window) == kUserInterfaceView)
    flags |= SW_SCROLLCHILDREN;
  // The contents move against the scroll direction: going down by 30 pixels shifts the pixels up
  // by 30, and the uncovered part is erased and invalidated.
  ScrollWindowEx(window, horizontal ? -deviceDelta : 0, horizontal ? 0 : -deviceDelta, nullptr, nullptr, nullptr,
                 nullptr, flags);
  return next;
}

void ScrollViewWindow(HWND window, bool horizontal, int code, int position, HWND control) {
  DocumentRecord* record = FindDocumentRecord(window);
  const int view = FindViewIndex(record, window);
  if (view < 0)
    return;
  if (control && control != window) {
    // A component's own scroll bar: the component reacts, the view stays where it is.
    if (!record->instance)
      return;
    // The third value tells the direction, 0 for horizontal and 1 for vertical.
    ScrollNotification scroll{code, control, horizontal ? 0 : 1, position};
    GUIMESSAGE forwarded{GUIMSG_FORWARD, nullptr, kUserInterfaceView, &scroll};
    record->instance->SendGuiMessage(&forwarded);
    return;
  }
  ViewScroll& state = horizontal ? record->horizontal[view] : record->vertical[view];
  // A request for a direction without a bar is dropped, which keeps its position at 0.
  if (!state.barShown)
    return;
  ScrollView(window, horizontal ? SB_HORZ : SB_VERT, state, code, position);
  UpdateWindow(window);
}

// The caller keeps wheelSum between messages, so fine-grained wheels add up: three turns of 40
// reach 120 and scroll one line.
void TurnViewWindowWheel(HWND window, bool horizontal, int delta, int& wheelSum) {
  wheelSum += delta;
  if (wheelSum > -kWheelNotch && wheelSum < kWheelNotch)
    return;
  // The remainder is dropped: a single turn of 180 scrolls one line and the extra 60 is lost. The
  // sign of the last delta gives the direction, as that delta carried the sum over the limit.
  wheelSum = 0;
  DocumentRecord* record = FindDocumentRecord(window);
  const int view = FindViewIndex(record, window);
  if (view < 0)
    return;
  ViewScroll& state = horizontal ? record->horizontal[view] : record->vertical[view];
  if (state.barShown)
    ScrollView(window, horizontal ? SB_HORZ : SB_VERT, state, delta > 0 ? kScrollLineUp : kScrollLineDown, 0);
  UpdateWindow(window);
}

// False tells the caller that the window is not a view of a diagram and nothing was done.
bool SizeViewWindow(HWND window, int width, int height) {
  DocumentRecord* record = FindDocumentRecord(window);
  const int view = FindViewIndex(record, window);
  if (view < 0)
    return false;
  UpdateViewScrollBars(record, view, width, height);
  return true;
}

// Releases any confinement of the cursor first, even when the window turns out not to be a view. A
// size of 400 x 300 gives extents of 421 x 321. Unlike GrowViewExtent, this can also shrink the
// view.
void SetViewExtent(const ViewSize& size, HWND window) {
  ClipCursor(nullptr);
  DocumentRecord* record = FindDocumentRecord(window);
  const int view = FindViewIndex(record, window);
  if (view < 0)
    return;
  const int32_t width = size.width + kExtentMargin;
  const int32_t height = size.height + kExtentMargin;
  record->horizontal[view].extent = width;
  record->vertical[view].extent = height;
  // The diagram view's extent is shared: the root component's rectangle takes it while keeping its
  // left top corner, and the print view gets the same extents.
  if (view == kDiagramView) {
    if (ComponentNode* root = RootNodeOf(record->instance)) {
      root->rect.right = root->rect.left + width;
      root->rect.bottom = root->rect.top + height;
    }
    record->horizontal[kPrintView].extent = width;
    record->vertical[kPrintView].extent = height;
  }
  // A minimized window is skipped here; its extents are already stored.
  ResizeToItself(record->views[view], false);
}

void GrowViewExtent(const ViewSize& size, HWND window) {
  DocumentRecord* record = FindDocumentRecord(window);
  const int view = FindViewIndex(record, window);
  if (view < 0)
    return;
  ViewScroll& h = record->horizontal[view];
  ViewScroll& v = record->vertical[view];
  // Each direction grows on its own: with a present extent of 421, a requested width of 380 gives
  // 401 and leaves 421 in place.
  const int32_t width = std::max(size.width + kExtentMargin, h.extent);
  const int32_t height = std::max(size.height + kExtentMargin, v.extent);
  // Returning early avoids a needless size message when the contents already fit into the extents.
  if (width == h.extent && height == v.extent)
    return;
  h.extent = width;
  v.extent = height;
  ResizeToItself(record->views[view], true);
}
