// Scroll bars of the view windows: which bars a view needs at its zoom and client size, and
// how a scroll code moves a view. The arithmetic is kept apart from the windows so that it
// can be checked on its own.
#pragma once
#include <windows.h>

#include "engine/include/TolqMessages.h"
#include "ide/core/DocumentRecord.h"

// Scroll codes the window procedures hand to the dispatcher (mapped from SB_*).
enum ViewScrollCode : int {
  kScrollToEnd = 0,
  kScrollEnded = 1,
  kScrollLineDown = 2,
  kScrollLineUp = 3,
  kScrollPageDown = 4,
  kScrollPageUp = 5,
  kScrollThumbPosition = 6,
  kScrollThumbTrack = 7,
  kScrollToTop = 8,
};

// Thickness of the scroll bars in pixels.
struct ScrollBarMetrics {
  int verticalBarWidth;     // SM_CXVSCROLL
  int horizontalBarHeight;  // SM_CYHSCROLL
};
ScrollBarMetrics SystemScrollBarMetrics();

struct ScrollBarLayout {
  bool repaint;            // the whole view must be drawn again
  bool horizontalLowered;  // the horizontal position had to be pulled back
  bool verticalLowered;
};

// Chooses the bars for a client area of cw x ch pixels and fits pages and positions; the
// pages differ from their extents by even numbers and the positions stay even.
ScrollBarLayout LayOutScrollBars(ViewScroll& horizontal, ViewScroll& vertical, double zoom, int clientWidth,
                                 int clientHeight, const ScrollBarMetrics& metrics);
// The position a scroll code leads to (`position` is the thumb's for the thumb codes).
int NextScrollPosition(const ViewScroll& scroll, int code, int position);

// Lays out the bars of the record's view and sets them on its window; returns the positions.
POINT UpdateViewScrollBars(DocumentRecord* record, int view, int clientWidth, int clientHeight);
// Moves the view by the code, scrolls the window's contents and returns the new position.
int ScrollView(HWND window, int bar, ViewScroll& scroll, int code, int position);

// What both programs do with a view window's scroll, wheel and size messages.
// A scroll message: a component's own scroll bar (`control`) hears of it through its diagram,
// the view's own bar moves the view.
void ScrollViewWindow(HWND window, bool horizontal, int code, int position, HWND control);
// Wheel turns add up in `wheelSum`; each full notch moves the view one line (up for a turn
// away from the user).
void TurnViewWindowWheel(HWND window, bool horizontal, int delta, int& wheelSum);
// A view window's new size lays its scroll bars out again; false when it shows no view.
bool SizeViewWindow(HWND window, int width, int height);
// The view's extents become the size plus a margin (for view 0 also the diagram's and the
// print view's); the window then fits its scroll bars.
void SetViewExtent(const ViewSize& size, HWND window);
// The same, but extents only grow.
void GrowViewExtent(const ViewSize& size, HWND window);
