/*
 * Shows a video clip in an MCI window inside the element's view, steered by input pulses, a
 * property page and saved state. The settings record links them: the name input, the page and
 * UnpackData write it, and LoadMovie reads it to open and fit the clip. The playing operations
 * first ask the window for its mode and send no command in a mode that does not suit. Without a
 * window the settings are still kept, and OnCreateWindow opens the clip later.
 */
#include "Movie.h"

#include <vfw.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <utility>

#include "MMRes.h"
#include "framework/Module.h"
#include "SoundDevice.h"

namespace tolq::mm {
namespace {

// MCIWNDF_NOERRORDLG keeps a file that cannot be played from opening a modal error box.
constexpr DWORD kMovieStyle =
    WS_CHILD | WS_VISIBLE | MCIWNDF_NOAUTOSIZEWINDOW | MCIWNDF_NOAUTOSIZEMOVIE | MCIWNDF_NOMENU | MCIWNDF_NOERRORDLG;
static_assert((kMovieStyle & ~MCIWNDF_NOERRORDLG) == 0x5000000D);

// How long LoadMovie waits for a newly opened clip to report "stopped", asking at intervals.
constexpr DWORD kStopWaitMs = 2000;
constexpr DWORD kStopAskMs = 20;
constexpr int kModeTextSize = 100;

// Converting a double outside the int range is undefined, so such values are clamped. The negated
// test also catches NaN, which gives 0.
int Truncated(double value) {
  if (!(value > INT_MIN && value < INT_MAX))
    return value > 0 ? INT_MAX : 0;
  return static_cast<int>(value);
}

}  // namespace

// The ratio is clip pixels per window pixel, and the larger of the two directions decides, so that
// both fit. A 320x240 clip in a 640x666 client area with the play bar has 640 lines left: the
// ratio is max(0.5, 0.375) = 0.5, the size 640x480 and the result 0, 80, 640, 560.
RECT FitClip(const RECT& dest, int clientWidth, int clientHeight, bool playBar) {
  const int height = clientHeight - (playBar ? kPlayBarHeight : 0);
  const double ratio = std::max(static_cast<double>(dest.right) / clientWidth, static_cast<double>(dest.bottom) / height);
  int w = dest.right, h = dest.bottom;
  // A clip of 0 by 0 gives ratio 0 and must not be divided by it.
  if (ratio > 0) {
    w = Truncated(dest.right / ratio);
    h = Truncated(dest.bottom / ratio);
  }
  RECT fitted = dest;
  const int dx = (clientWidth - w) / 2, dy = (height - h) / 2;
  fitted.left += dx;
  fitted.right = w + dx;
  fitted.top += dy;
  fitted.bottom = h + dy;
  return fitted;
}

CMovie::CMovie() {
  static const OBJ_PROC inputs[] = {ToObjProc(&CMovie::In_Name),  ToObjProc(&CMovie::In_Play),
                                    ToObjProc(&CMovie::In_Pause), ToObjProc(&CMovie::In_Stop),
                                    ToObjProc(&CMovie::In_Resume), ToObjProc(&CMovie::In_Volume)};
  UESet(inputs, 6);
  std::memcpy(record_.version, kMMVersion, sizeof kMMVersion);
}

CMovie::~CMovie() {
  if (HWND window = MovieWindow())
    SendMessageA(window, WM_CLOSE, 0, 0);
}

HWND CMovie::MovieWindow() const {
  // The handle is tested at each call, because the window can be destroyed while the element lives
  // on.
  HWND window = GetObjectWindow(SHELL_VIEW);
  return window && IsWindow(window) ? window : nullptr;
}

void CMovie::In_Name(void* data) {
  if (!data)
    return;
  struct {
    int32_t length;
    const char* text;
  } value{};
  std::memcpy(&value, data, sizeof value);
  if (value.text && value.length >= 0)
    SetFileName(value.text, value.length);
}

void CMovie::In_Volume(void* data) {
  int32_t value = 0;
  if (WireInteger(data, &value))
    SetVolume(value);
}

void CMovie::SetFileName(const char* text, int32_t length) {
  // The name ends at its first zero, at length or after 259 characters, whichever comes first; the
  // memset leaves it terminated.
  const size_t size = strnlen(text, std::min<size_t>(static_cast<size_t>(length), sizeof record_.name - 1));
  std::memset(record_.name, 0, sizeof record_.name);
  std::memcpy(record_.name, text, size);
  if (!MovieWindow())
    return;
  LoadMovie();
  if (record_.playAtOnce)
    MCIWndPlay(MovieWindow());
}

int CMovie::Mode() const {
  HWND window = MovieWindow();
  if (!window)
    return 0;
  char text[kModeTextSize] = {};
  return static_cast<int>(SendMessageA(window, MCIWNDM_GETMODEA, sizeof text, reinterpret_cast<LPARAM>(text)));
}

void CMovie::Play() {
  const int mode = Mode();
  if (mode != kModeStopped && mode != kModePaused)
    return;
  pausedAt_.reset();
  MCIWndSeek(MovieWindow(), MCIWND_START);
  MCIWndPlay(MovieWindow());
}

void CMovie::Pause() {
  if (Mode() != kModePlaying)
    return;
  // Read before pausing, since the device may drop the pause and Resume then needs this frame.
  const long at = MCIWndGetPosition(MovieWindow());
  MCIWndPause(MovieWindow());
  pausedAt_ = at;
}

void CMovie::Stop() {
  pausedAt_.reset();
  const int mode = Mode();
  if (mode == kModePlaying || mode == kModePaused)
    MCIWndStop(MovieWindow());
}

void CMovie::Resume() {
  // Taken and cleared in one step, so a frame serves one resume only. It is used when the device
  // went from paused to stopped by itself; after Stop there is no frame and the clip stays
  // stopped.
  const std::optional<long> pausedAt = std::exchange(pausedAt_, std::nullopt);
  const int mode = Mode();
  if (mode == kModePaused)
    MCIWndResume(MovieWindow());
  else if (mode == kModeStopped && pausedAt)
    MCIWndPlayFrom(MovieWindow(), *pausedAt);
}

void CMovie::SetVolume(int32_t value) {
  // The volume set is the wave-out device's, not the clip's; the window only decides whether it is
  // set.
  if (MovieWindow())
    SetWaveVolume(value);
}

void CMovie::OnCreateWindow() {
  HWND window = MCIWndCreateA(GetHwnd(SHELL_VIEW), ModuleInstance(), kMovieStyle, nullptr);
  if (!window)
    return;
  // This changes the window class, so other windows of that class in the process get the black
  // background too.
  SetClassLongPtrA(window, GCLP_HBRBACKGROUND, reinterpret_cast<LONG_PTR>(GetStockObject(BLACK_BRUSH)));
  SetPickRect(SHELL_VIEW, 1, FM_OUTLINE, &rect_);
  SetMarkRect(SHELL_VIEW, &rect_);
  SetObjectWindow(window, &rect_, SHELL_VIEW);
  // Handed straight to the base class, because this class's own handler would also call LoadMovie,
  // which follows below.
  GUIMESSAGE place{GUIMSG_VIEWCHANGED, nullptr, SHELL_VIEW, nullptr};
  CElemObjectUIWindow::OnGUIMessage(&place);
  LoadMovie();
}

void CMovie::LoadMovie() {
  pausedAt_.reset();
  HWND window = MovieWindow();
  if (!window)
    return;
  MCIWndChangeStyles(window, MCIWNDF_NOPLAYBAR, record_.playBar ? 0 : MCIWNDF_NOPLAYBAR);
  OFSTRUCT found{};
  // OF_EXIST leaves no open handle behind. A missing file returns here before the former clip is
  // closed, so that clip stays in the window.
  if (OpenFile(record_.name, &found, OF_EXIST) == HFILE_ERROR)
    return;
  Stop();
  // Opening and closing size the window whatever its style says: it goes back where it was.
  RECT placed{};
  GetWindowRect(window, &placed);
  MapWindowPoints(nullptr, GetParent(window), reinterpret_cast<POINT*>(&placed), 2);
  // The window's own close of the former clip on a new open leaves Wine's device "not ready".
  MCIWndClose(window);
  const LRESULT opened = SendMessageA(window, MCIWNDM_OPENA, 0, reinterpret_cast<LPARAM>(record_.name));
  // Done before the result is tested, so a failed open gets the place restored as well.
  SetWindowPos(window, nullptr, placed.left, placed.top, placed.right - placed.left, placed.bottom - placed.top,
               SWP_NOZORDER | SWP_NOACTIVATE);
  if (opened != 0)
    return;
  RECT dest{}, client{};
  SendMessageA(window, MCIWNDM_GET_DEST, 0, reinterpret_cast<LPARAM>(&dest));
  GetClientRect(window, &client);
  RECT fitted = FitClip(dest, client.right, client.bottom, record_.playBar != 0);
  SendMessageA(window, MCIWNDM_PUT_DEST, 0, reinterpret_cast<LPARAM>(&fitted));
  // Blocks the thread for at most 100 waits of 20 ms, then goes on whatever the mode is.
  // SetFileName may start the clip right after this.
  for (DWORD waited = 0; Mode() != kModeStopped && waited < kStopWaitMs; waited += kStopAskMs)
    Sleep(kStopAskMs);
}

// ---- State -------------------------------------------------------------------------------
HRESULT CMovie::PackData() {
  WriteData(&record_, sizeof record_);
  return CElemObjectUIWindow::PackData();
}

HRESULT CMovie::UnpackData() {
  // The record is consumed even when it is not accepted, so the base class reads on from the right
  // place; the settings then stay as they are.
  const StateRecord head = NextRecord(*this);
  if (head.IsCurrent(sizeof(MovieRecord))) {
    std::memcpy(&record_, head.data, sizeof record_);
    record_.name[sizeof record_.name - 1] = '\0';
  }
  return CElemObjectUIWindow::UnpackData();
}

// ---- Context menu and sheet ----------------------------------------------------------------
void CMovie::OnGUIMessage(GUIMESSAGE* msg) {
  if (msg->Message == GUIMSG_VIEWCHANGED) {
    // The base class comes first, so the clip is fitted to the window as it leaves it. The
    // reopened clip stays stopped, as playAtOnce counts only when a name arrives.
    CElemObjectUIWindow::OnGUIMessage(msg);
    LoadMovie();
    return;
  }
  if (IsPropertiesCommand(*this, *msg)) {
    ShowPropertyPage(GetActiveWindow(), LoadText(IDS_MM_SHEET_MOVIE).c_str());
    if (HWND window = MovieWindow())
      InvalidateRect(window, nullptr, TRUE);
  }
  CElemObjectUIWindow::OnGUIMessage(msg);
}

void CMovie::CopyProperties() { backup_ = record_; }

void CMovie::FreeCopiedProperties() {}

void CMovie::RestoreProperties() { record_ = backup_; }

void CMovie::InsertPropertySheets(PROPSHEETPAGE** sheets, int* cPages) {
  // The array must come from malloc or realloc. On failure the old array and its count stay valid,
  // without this page.
  auto* grown = static_cast<PROPSHEETPAGE*>(std::realloc(*sheets, sizeof(PROPSHEETPAGE) * (*cPages + 1)));
  if (!grown)
    return;
  *sheets = grown;
  PROPSHEETPAGE& page = grown[(*cPages)++];
  page = PROPSHEETPAGE{};
  page.hInstance = ModuleInstance();
  page.pszTemplate = MAKEINTRESOURCEA(IDD_MM_MOVIE);
}

void CMovie::OnInitDialog(HWND page) {
  SetDlgItemTextA(page, IDC_MM_NAME, record_.name);
  SetChecked(page, IDC_MM_PLAYATONCE, record_.playAtOnce != 0);
  SetChecked(page, IDC_MM_PLAYBAR, record_.playBar != 0);
}

int CMovie::ProcessWindowMessage(HWND page, UINT msg, WPARAM wParam, LPARAM) {
  if (msg == WM_COMMAND && LOWORD(wParam) == IDC_MM_CHOOSE) {
    // The choice changes only the text on the page; the record takes it in OnApplyDialog.
    std::string path = ControlText(page, IDC_MM_NAME);
    if (ChooseMovieFile(&path))
      SetDlgItemTextA(page, IDC_MM_NAME, path.c_str());
  }
  return 0;
}

int CMovie::OnApplyDialog(HWND page) {
  record_.playAtOnce = IsChecked(page, IDC_MM_PLAYATONCE);
  record_.playBar = IsChecked(page, IDC_MM_PLAYBAR);
  const std::string name = ControlText(page, IDC_MM_NAME);
  std::memset(record_.name, 0, sizeof record_.name);
  // copy writes no terminator, the memset supplies it. The record must be complete before
  // LoadMovie reads it.
  name.copy(record_.name, sizeof record_.name - 1);
  SetChanged();
  LoadMovie();
  return 1;
}

bool ChooseMovieFile(std::string* path) { return ChooseOpenFile(IDS_MM_CHOOSE_MOVIE, IDS_MM_MOVIE_FILTER, "avi", path); }

}  // namespace tolq::mm
