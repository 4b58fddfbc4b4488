/*
 * Runs the editor's modal dialogs and keeps their number checks, packing and placement in plain
 * functions that need no dialog. An Ask function passes its start value as the dialog parameter,
 * the dialog procedure fills the controls from it on WM_INITDIALOG, and OK reads them back and
 * ends the dialog with the answer, which DialogBoxParamA returns. A rejected number shows a
 * message and leaves the dialog open. Cancelling ends with 0, so an accepted answer has to be
 * nonzero. The font runner is the only state kept between calls.
 */
#include "dialogs/EditDialogs.h"

#include <commctrl.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

#include "EditorRes.h"
#include "base/MessageBox.h"
#include "framework/Module.h"

namespace tolq::editor {
namespace {

// Pixels left free between the point and the window, in both directions.
constexpr int kNearDistance = 50;

// Without a screen DC or a positive answer 96 is taken, so PixelsToPoints has a usable divisor.
int ScreenPixelsPerInch() {
  HDC screen = GetDC(nullptr);
  const int dpi = screen ? GetDeviceCaps(screen, LOGPIXELSY) : 96;
  if (screen)
    ReleaseDC(nullptr, screen);
  return dpi > 0 ? dpi : 96;
}

// A whole decimal number, the whole text of it (blanks around it allowed).
std::optional<long> WholeNumber(const std::string& text) {
  const char* begin = text.c_str();
  char* end = nullptr;
  // strtol sets errno on overflow but never clears it; an old ERANGE would reject a good number.
  errno = 0;
  const long value = std::strtol(begin, &end, 10);
  // No digit read, as in an empty text, or a value beyond the range of long.
  if (end == begin || errno == ERANGE)
    return std::nullopt;
  // strtol skips the blanks in front itself, those behind are skipped here: " 12 " gives 12, while
  // "12a" and "1.5" stop at a character that is no blank and give none.
  while (*end == ' ')
    ++end;
  if (*end != '\0')
    return std::nullopt;
  return value;
}

// A control that does not exist reads as an empty text. The buffer has one byte more than the
// length, for the terminator.
std::string ItemText(HWND dialog, int id) {
  HWND item = GetDlgItem(dialog, id);
  const int length = item ? GetWindowTextLengthA(item) : 0;
  std::vector<char> text(static_cast<size_t>(length) + 1, '\0');
  if (item)
    GetWindowTextA(item, text.data(), length + 1);
  return text.data();
}

BOOL RunChooseFont(CHOOSEFONTA* choose) { return ChooseFontA(choose); }

// "Abbruch" and closing end every modal dialog here with 0.
bool Cancelled(UINT message, WPARAM wParam) {
  // The dialog manager sends IDCANCEL for the Escape key as well.
  return message == WM_CLOSE || (message == WM_COMMAND && LOWORD(wParam) == IDCANCEL);
}
// Never null, since SetFontDialogRunner replaces null by the system dialog; RunFontDialog relies
// on that.
FontDialogRunner g_fontRunner = &RunChooseFont;

// ---- Raster dialog (128)
INT_PTR CALLBACK RasterDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (Cancelled(message, wParam)) {
    EndDialog(dialog, 0);
    return TRUE;
  }
  switch (message) {
    case WM_INITDIALOG: {
      const RasterFields fields = RasterFieldsOf(static_cast<LONG>(lParam));
      SetDlgItemInt(dialog, IDC_ED_RASTER_SYMBOL_VALUE, static_cast<UINT>(fields.symbol), TRUE);
      CheckDlgButton(dialog, IDC_ED_RASTER_SYMBOL_ON, fields.symbolOn ? BST_CHECKED : BST_UNCHECKED);
      // A raster that is off still shows its number, but greyed, so switching it on brings the old
      // value back.
      EnableWindow(GetDlgItem(dialog, IDC_ED_RASTER_SYMBOL_VALUE), fields.symbolOn);
      SetDlgItemInt(dialog, IDC_ED_RASTER_CONNECTION_VALUE, static_cast<UINT>(fields.connection), TRUE);
      CheckDlgButton(dialog, IDC_ED_RASTER_CONNECTION_ON, fields.connectionOn ? BST_CHECKED : BST_UNCHECKED);
      EnableWindow(GetDlgItem(dialog, IDC_ED_RASTER_CONNECTION_VALUE), fields.connectionOn);
      PositionNearCursor(dialog);
      return TRUE;
    }
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case IDC_ED_RASTER_SYMBOL_ON:
        case IDC_ED_RASTER_CONNECTION_ON: {
          const int box = LOWORD(wParam);
          const int edit = box == IDC_ED_RASTER_SYMBOL_ON ? IDC_ED_RASTER_SYMBOL_VALUE : IDC_ED_RASTER_CONNECTION_VALUE;
          // Only the edit's state follows the box; its text stays and OK reads it even when the
          // raster is off.
          EnableWindow(GetDlgItem(dialog, edit), IsDlgButtonChecked(dialog, box) == BST_CHECKED);
          return TRUE;
        }
        case IDOK: {
          const RasterAnswer answer = RasterAnswerOf(
              IsDlgButtonChecked(dialog, IDC_ED_RASTER_SYMBOL_ON) == BST_CHECKED,
              ItemText(dialog, IDC_ED_RASTER_SYMBOL_VALUE),
              IsDlgButtonChecked(dialog, IDC_ED_RASTER_CONNECTION_ON) == BST_CHECKED,
              ItemText(dialog, IDC_ED_RASTER_CONNECTION_VALUE));
          if (answer.badField) {
            ShowLibraryMessage(IDS_ED_RASTER_RANGE, IDS_ED_INFO_CAPTION, MB_OK | MB_ICONINFORMATION);
            SetFocus(GetDlgItem(dialog, answer.badField));
            return TRUE;
          }
          // Both halves are at least 1 in magnitude, so this is never the 0 of a cancelled dialog.
          EndDialog(dialog, answer.packed);
          return TRUE;
        }
        default:
          return FALSE;
      }
    default:
      return FALSE;
  }
}

// ---- Font size dialog (139)
INT_PTR CALLBACK FontSizeDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (Cancelled(message, wParam)) {
    EndDialog(dialog, 0);
    return TRUE;
  }
  switch (message) {
    case WM_INITDIALOG:
      // The range limits the spin button's steps, not what is typed, so OK checks the text again
      // with FontSizeOf.
      SendDlgItemMessageA(dialog, IDC_ED_FONT_SIZE_SPIN, UDM_SETRANGE32, kFontSizeMin, kFontSizeMax);
      SetDlgItemInt(dialog, IDC_ED_FONT_SIZE_VALUE, static_cast<UINT>(lParam), TRUE);
      PositionNearCursor(dialog);
      return TRUE;
    case WM_COMMAND:
      if (LOWORD(wParam) == IDOK) {
        const std::optional<int> size = FontSizeOf(ItemText(dialog, IDC_ED_FONT_SIZE_VALUE));
        if (!size) {
          ShowLibraryMessage(IDS_ED_FONT_SIZE_RANGE, IDS_ED_INFO_CAPTION, MB_OK | MB_ICONINFORMATION);
          SetFocus(GetDlgItem(dialog, IDC_ED_FONT_SIZE_VALUE));
          return TRUE;
        }
        EndDialog(dialog, *size);
        return TRUE;
      }
      return FALSE;
    default:
      return FALSE;
  }
}

// ---- Tooltip dialogs (117-119): the parameter is the caller's text.
INT_PTR CALLBACK TooltipDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (Cancelled(message, wParam)) {
    EndDialog(dialog, 0);
    return TRUE;
  }
  switch (message) {
    case WM_INITDIALOG: {
      // The pointer is kept for OK. The caller's string outlives it because DialogBoxParamA
      // returns only after the dialog has ended.
      SetWindowLongPtrA(dialog, DWLP_USER, lParam);
      const auto* text = reinterpret_cast<const std::string*>(lParam);
      SetDlgItemTextA(dialog, IDC_ED_TOOLTIP_TEXT, text ? text->c_str() : "");
      PositionNearCursor(dialog);
      return TRUE;
    }
    case WM_COMMAND:
      if (LOWORD(wParam) == IDOK) {
        // Written on OK only, so cancelling leaves the caller's text as it was.
        if (auto* text = reinterpret_cast<std::string*>(GetWindowLongPtrA(dialog, DWLP_USER)))
          *text = ItemText(dialog, IDC_ED_TOOLTIP_TEXT);
        EndDialog(dialog, 1);
        return TRUE;
      }
      return FALSE;
    default:
      return FALSE;
  }
}

}  // namespace

POINT PlaceNearPoint(SIZE size, POINT p, SIZE screen) {
  const int w = size.cx, h = size.cy, W = screen.cx, H = screen.cy;
  POINT at{};
  // A window that with its gap exceeds half the screen in either direction goes to the roomier
  // side of the point. On 1920x1080 a 1000x300 window at (1500,200) counts as large, as 1050 >
  // 960, and lands at (450,250).
  if (w + kNearDistance > W / 2 || h + kNearDistance > H / 2) {
    at.x = p.x < W / 2 ? p.x + kNearDistance : p.x - w - kNearDistance;
    at.y = p.y < H / 2 ? p.y + kNearDistance : p.y - h - kNearDistance;
    if (at.x < 0)
      at.x = 0;
    // With the same window and p.x = 900 the left edge would be 950 and the right one 1950, so it
    // moves back to 920.
    if (at.x + w > W)
      at.x = W - w;
    if (at.y < 0)
      at.y = 0;
    if (at.y + h > H)
      at.y = H - h;
    return at;
  }
  // Below right is taken only when both directions fit; otherwise both flip, and one may flip back
  // below.
  if (p.x + w + kNearDistance <= W && p.y + h + kNearDistance <= H)
    return POINT{p.x + kNearDistance, p.y + kNearDistance};
  at.y = p.y - h - kNearDistance;
  at.x = p.x - w - kNearDistance;
  // One correction is enough. Here the window with its gap is at most half the screen, so when
  // there is no room above there is room below, and it was the width that failed, which leaves
  // room on the left. A 400x200 window at (1800,100) on 1920x1080 gets y = -150, corrected to 150,
  // and keeps x = 1350.
  if (at.y < 0)
    at.y = p.y + kNearDistance;
  else if (at.x < 0)
    at.x = p.x + kNearDistance;
  return at;
}

// Keeps the window's present size; a null or invalid handle leaves everything as it is.
void PositionNearPoint(HWND window, POINT p) {
  RECT r{};
  if (!window || !GetWindowRect(window, &r))
    return;
  const SIZE size{r.right - r.left, r.bottom - r.top};
  const POINT at = PlaceNearPoint(size, p, SIZE{GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)});
  MoveWindow(window, at.x, at.y, size.cx, size.cy, TRUE);
}

void PositionNearCursor(HWND window) {
  POINT cursor{};
  GetCursorPos(&cursor);
  PositionNearPoint(window, cursor);
}

// GDI reads a negative height as the character height without the internal leading. At 96 pixels
// per inch 10 points are 13.33 pixels, rounded to -13, and PixelsToPoints gives 9.75, rounded to
// 10 again.
int PointsToPixels(int points) { return -MulDiv(points, ScreenPixelsPerInch(), 72); }
int PixelsToPoints(int height) { return -MulDiv(height, 72, ScreenPixelsPerInch()); }

int ShowLibraryMessage(UINT textId, UINT captionId, UINT style) {
  // Zeroed first, so a string that cannot be loaded shows as empty text.
  char caption[256] = {}, text[2048] = {};
  LoadStringA(tolq::ModuleInstance(), captionId, caption, sizeof caption);
  LoadStringA(tolq::ModuleInstance(), textId, text, sizeof text);
  return tolq::ShowMessageBox(GetActiveWindow(), text, caption, style);
}

RasterFields RasterFieldsOf(LONG packed) {
  // LOWORD and HIWORD drop the sign and int16_t restores it: a high word of 0xFFF6 is -10, a
  // connection raster of 10 that is off. A half of 0 counts as on.
  const int symbol = static_cast<int16_t>(LOWORD(packed));
  const int connection = static_cast<int16_t>(HIWORD(packed));
  return RasterFields{symbol >= 0, symbol < 0 ? -symbol : symbol, connection >= 0,
                      connection < 0 ? -connection : connection};
}

RasterAnswer RasterAnswerOf(bool symbolOn, const std::string& symbol, bool connectionOn,
                            const std::string& connection) {
  RasterAnswer answer;
  auto value = [&](bool on, const std::string& text, int field) {
    const std::optional<long> v = WholeNumber(text);
    if (v && *v >= kRasterMin && *v <= kRasterMax)
      return static_cast<int>(*v);
    // Only the first bad field is kept, and only a raster that is on can be bad.
    if (on && !answer.badField)
      answer.badField = field;
    return kRasterMin;   // an unused raster with a bad value becomes 1
  };
  // The symbol raster goes first, so its edit gets the focus when both values are bad.
  const int a = value(symbolOn, symbol, IDC_ED_RASTER_SYMBOL_VALUE);
  const int b = value(connectionOn, connection, IDC_ED_RASTER_CONNECTION_VALUE);
  if (answer.badField)
    return answer;
  // The sign carries the switch: symbol 10 on and connection 5 off give the low word 0x000A and
  // the high word 0xFFFB.
  answer.packed = MAKELONG(static_cast<WORD>(static_cast<int16_t>(symbolOn ? a : -a)),
                           static_cast<WORD>(static_cast<int16_t>(connectionOn ? b : -b)));
  return answer;
}

std::optional<int> FontSizeOf(const std::string& text) {
  const std::optional<long> v = WholeNumber(text);
  if (!v || *v < kFontSizeMin || *v > kFontSizeMax)
    return std::nullopt;
  return static_cast<int>(*v);
}

LONG AskRasters(HWND owner, LONG packed) {
  return static_cast<LONG>(DialogBoxParamA(tolq::ModuleInstance(), MAKEINTRESOURCEA(IDD_ED_RASTER), owner,
                                           &RasterDlgProc, packed));
}

int AskFontSize(HWND owner, int current) {
  // The spin control's window class must be registered before the dialog is created, or its
  // creation fails.
  INITCOMMONCONTROLSEX controls{sizeof controls, ICC_UPDOWN_CLASS};
  InitCommonControlsEx(&controls);
  const INT_PTR chosen = DialogBoxParamA(tolq::ModuleInstance(), MAKEINTRESOURCEA(IDD_ED_FONT_SIZE), owner,
                                         &FontSizeDlgProc, current);
  // The -1 of a dialog that could not be created becomes 0 too, like a cancelled one.
  return chosen > 0 ? static_cast<int>(chosen) : 0;
}

bool AskTooltip(HWND owner, int dialogId, std::string* text) {
  return DialogBoxParamA(tolq::ModuleInstance(), MAKEINTRESOURCEA(dialogId), owner, &TooltipDlgProc,
                         reinterpret_cast<LPARAM>(text)) == 1;
}

// The previous runner is returned so that a test can put it back.
FontDialogRunner SetFontDialogRunner(FontDialogRunner runner) {
  FontDialogRunner previous = g_fontRunner;
  g_fontRunner = runner ? runner : &RunChooseFont;
  return previous;
}

BOOL RunFontDialog(CHOOSEFONTA* choose) { return g_fontRunner(choose); }

}  // namespace tolq::editor
