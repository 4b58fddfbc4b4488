// The free strips between the docked tool windows of the frame act as splitters: a drag on
// the strip beside the palette or the structure tree gives that window a new width.
#pragma once
#include <windows.h>

#include "ide/shell/DockLayout.h"

enum class SplitterKind { kNone, kPalette, kTree, kDebug };

// The splitter strip a frame client point lies in, as the frame's cursor shows it.
SplitterKind SplitterAt(const DockMetrics& metrics, POINT at);

// Widths of the window rectangles a press on the frame is judged by (0 for a missing window).
struct SplitterWidths {
  int frame = 0;
  int palette = 0;
  int tree = 0;
};
// The drag a left press at the frame client point `at` starts. Between the palette's edge
// (palette width + 2) and the tree's (frame width - tree width - 11) it is the debug window's,
// and only while that is shown; at or left of the palette's edge the palette's, at or right of
// the tree's the tree's.
SplitterKind PressedSplitter(const SplitterWidths& widths, bool debugShown, POINT at);

// A dropped drag: the window that takes the new position and the WM_SIZE lParam it gets.
struct SplitterDrop {
  SplitterKind window = SplitterKind::kNone;
  LPARAM position = 0;
};
// The drop of a drag at the frame client point `at`: the debug window's drag tells it
// (y - 2) << 16 | x; a side drag left of the middle of the client width tells the palette
// y << 16 | (x - 1) (its new width), else the tree y << 16 | (x + 2) (its new left edge).
SplitterDrop DropOf(SplitterKind drag, int clientWidth, POINT at);
// The frame's left-button and move events: true when a splitter drag took them.
bool TrackFrameSplitter(int mouseKind, POINT at);
// Esc, the frame losing activation or a right click on it: a running drag ends without
// resizing anything.
void CancelFrameSplitter();
// The frame's cursor over its own client area; true when it was set.
bool SetFrameSplitterCursor(HWND frame);
