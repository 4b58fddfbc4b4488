// The free strips between the docked tool windows of the frame act as splitters: a drag on
// the strip beside the palette or the structure tree gives that window a new width.
#pragma once
#include <windows.h>

#include "ide/shell/DockLayout.h"

enum class SplitterKind { kNone, kPalette, kTree, kDebug };

// The splitter strip a frame client point lies in.
SplitterKind SplitterAt(const DockMetrics& metrics, POINT at);
// The frame's left-button and move events: true when a splitter drag took them.
bool TrackFrameSplitter(int mouseKind, POINT at);
// Esc, the frame losing activation or a right click on it: a running drag ends without
// resizing anything.
void CancelFrameSplitter();
// The frame's cursor over its own client area; true when it was set.
bool SetFrameSplitterCursor(HWND frame);
