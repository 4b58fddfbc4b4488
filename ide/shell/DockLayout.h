// Where the tool windows docked in the frame and the MDI client between them go: the palette
// at the left, the structure tree at the right, the debug window above the status bar, all
// between the tool bars and the status bar. The free strips between them are splitters.
#pragma once
#include <windows.h>

// Gap between a docked tool window and the MDI client; it is also the splitter strip.
inline constexpr int kDockGap = 3;

// The frame's client area as the docked windows see it, in frame client coordinates.
struct DockMetrics {
  int frameWidth = 0;
  int top = 0;          // bottom of the tool bars
  int bottom = 0;       // top of the status bar
  int paletteRight = 0; // right edge of the palette; 0 without one
  int treeLeft = 0;     // left edge of the structure tree; the frame width without one
  int debugHeight = 0;  // 0 while the debug window is hidden
};

// Width of a docked tool window at start: the stored width when there is one (above 0), at
// most a third of the frame's client width; without one a fifth of it.
int RestoredDockWidth(int stored, bool present, int frameWidth);
// A width held to at most a third of the frame's client width (and at least 0).
int ClampDockWidth(int width, int frameWidth);

// The MDI client between the palette, the tree and the debug window (down to the status
// bar while the debug window is hidden).
RECT MdiClientArea(const DockMetrics& metrics);
// The palette's rectangle for a width, and the tree's.
RECT PaletteArea(const DockMetrics& metrics, int width);
RECT TreeArea(const DockMetrics& metrics, int width);

// The metrics of the running program's frame and docked windows (App()).
DockMetrics CurrentDockMetrics();
// Places the MDI client by the current metrics.
void PlaceMdiClient();
// Creates a docked tool window from its dialog template (modeless, a child of the frame) and
// shows it; null when it cannot be made.
HWND ShowDockedDialog(HINSTANCE instance, int templateId, HWND frame, DLGPROC procedure);
// The window's rectangle in the frame's client coordinates.
RECT RectInFrame(HWND window);
