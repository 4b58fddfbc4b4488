// The saved desktop: which diagram windows were open, where and how shown.
#pragma once
#include <windows.h>

// Writes one window's entry (`number` 1 and up) and the window count; 0 only writes the
// count. The rectangle is stored relative to `origin`.
void WriteDesktopLayout(const char* title, int showState, const RECT& rectangle, int number, POINT origin,
                        int view);
// Closes every diagram window of the MDI client, each asked like at the end of a session;
// with `saveDesktop` the visible ones are recorded first. False when a window refused.
bool CloseAllDocumentWindows(bool saveDesktop);
