// The editor's small dialogs: rasters, comment font size, tooltip texts; their placement
// beside the mouse cursor; point and pixel sizes of fonts; the library's message boxes.
#pragma once
#include <windows.h>
#include <commdlg.h>

#include <optional>
#include <string>

namespace tolq::editor {

// Where a window of `size` goes beside the point `p` on a screen of `screen`: below and to
// the right when it fits, else above or to the left; a large window stays on the screen.
POINT PlaceNearPoint(SIZE size, POINT p, SIZE screen);
// Moves `window` there (on the primary screen).
void PositionNearPoint(HWND window, POINT p);
void PositionNearCursor(HWND window);

// Font heights of point sizes on the screen, and back.
int PointsToPixels(int points);
int PixelsToPoints(int height);

// The hourglass while a long edit runs, and the arrow again after it.
inline void WaitCursor() { SetCursor(LoadCursorA(nullptr, IDC_WAIT)); }
inline void ArrowCursor() { SetCursor(LoadCursorA(nullptr, IDC_ARROW)); }

// A message box with a text and a caption of the library's string table, owned by the
// active window.
int ShowLibraryMessage(UINT textId, UINT captionId, UINT style);

// The raster dialog's fields from its packed value (symbol raster low, connection raster high,
// each signed 16 bits, negative when that raster is off), and the packed answer of OK.
struct RasterFields {
  bool symbolOn = false;
  int symbol = 0;
  bool connectionOn = false;
  int connection = 0;
};
RasterFields RasterFieldsOf(LONG packed);
inline constexpr int kRasterMin = 1, kRasterMax = 50;
struct RasterAnswer {
  LONG packed = 0;
  int badField = 0;   // the edit whose value is out of range (0: none, the dialog ends)
};
RasterAnswer RasterAnswerOf(bool symbolOn, const std::string& symbol, bool connectionOn,
                            const std::string& connection);
inline constexpr int kFontSizeMin = 3, kFontSizeMax = 300;
// A font size typed into dialog 139; none when it is no whole number from 3 to 300.
std::optional<int> FontSizeOf(const std::string& text);

// The modal dialogs: the packed rasters (0 cancelled), the point size (0 cancelled), the
// tooltip text (false cancelled).
LONG AskRasters(HWND owner, LONG packed);
int AskFontSize(HWND owner, int current);
bool AskTooltip(HWND owner, int dialogId, std::string* text);

// The common font dialog; tests put their own runner in.
using FontDialogRunner = BOOL (*)(CHOOSEFONTA* choose);
FontDialogRunner SetFontDialogRunner(FontDialogRunner runner);
BOOL RunFontDialog(CHOOSEFONTA* choose);

}  // namespace tolq::editor
