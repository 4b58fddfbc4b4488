// The plain GDI baseline of pipe_bench, compiled apart: a window of the same size animated the
// same way (timer 1 at 1 ms, one invalidation per tick), whose paint only fills a memory
// bitmap and copies it with one BitBlt.
#pragma once
#include <windows.h>

// Creates the baseline window as a child of `parent`; null when it cannot.
HWND CreateBaselineWindow(HWND parent, int width, int height);
// Paints the baseline window has finished since it was created.
long BaselineFrames();
