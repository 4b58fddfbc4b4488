/*
 * Shows component information, plain or rich text, in modeless dialogs that each hold a read-only
 * rich-edit control. A table maps each dialog to its record and holds the rich-edit library that
 * all of them share. ShowInfoWindow loads the library, creates and registers the dialog, lays it
 * out and streams the text in. Closing leads through WM_DESTROY to ForgetInfoWindow, which frees
 * the record and, after the last window, the library. The table has no lock, so all of this
 * belongs on one user-interface thread.
 */
#include "ide/dialogs/InfoWindows.h"

#include <algorithm>
#include <cstring>
#include <cwchar>
#include <map>
#include <memory>
#include <string>

#include "base/Handles.h"
#include "framework/Module.h"
#include "ide/core/AppState.h"
#include "ide/core/IdeRes.h"

namespace {

constexpr SIZE kUnmeasuredSize{340, 256};
constexpr SIZE kOwnerlessSize{342, 256};
constexpr int kInset = 4;
constexpr int kDefaultButtonHeight = 20;
constexpr int kCloseButtonId = 1;

struct RichEditLibrary {
  const char* file;
  const char* windowClass;
};
// Tried in this order. Each library registers its own window class, so file and class name have to
// stay paired.
constexpr RichEditLibrary kRichEditLibraries[] = {{"Riched20.dll", "RichEdit20A"}, {"Riched32.dll", "RICHEDIT"}};

struct InfoWindow {
  HWND text = nullptr;
  std::string copy;       // the info text until it has been streamed in
  size_t position = 0;    // read position in the copy
  CShowInfoRichEditOleCallback* callback = nullptr;  // one reference
};

struct InfoWindowTable {
  std::map<HWND, std::unique_ptr<InfoWindow>> windows;
  HMODULE library = nullptr;
  const char* windowClass = nullptr;
};

InfoWindowTable& Table() {
  static InfoWindowTable table;
  return table;
}

// A library that is already loaded ends the loop at once. The table thus holds one load reference
// however many windows open, matched by the single FreeLibrary on unloading.
bool LoadRichEditLibrary() {
  InfoWindowTable& table = Table();
  for (const RichEditLibrary& candidate : kRichEditLibraries) {
    if (table.library)
      break;
    table.library = LoadLibraryA(candidate.file);
    table.windowClass = table.library ? candidate.windowClass : nullptr;
  }
  return table.library != nullptr;
}

void UnloadRichEditLibraryWhenUnused() {
  InfoWindowTable& table = Table();
  if (!table.windows.empty() || !table.library)
    return;
  FreeLibrary(table.library);
  table.library = nullptr;
  table.windowClass = nullptr;
}

// Null also answers the question whether a window is an information window at all; InfoWindowOwner
// and CloseInfoWindow use it that way.
InfoWindow* RecordOf(HWND window) {
  auto found = Table().windows.find(window);
  return found == Table().windows.end() ? nullptr : found->second.get();
}

// Hands the control the next piece of the text, at most what it asks for.
DWORD CALLBACK ReadInfoText(DWORD_PTR cookie, LPBYTE buffer, LONG wanted, LONG* given) {
  auto* record = reinterpret_cast<InfoWindow*>(cookie);
  // Taking the smaller value keeps this unsigned subtraction from wrapping round. With 10000 bytes
  // and requests of 4096, the calls give 4096, 4096 and 1808; a further call finds the copy empty
  // and gives 0, which tells the control that the text has ended.
  const size_t left = record->copy.size() - std::min(record->position, record->copy.size());
  const size_t count = std::min(left, static_cast<size_t>(std::max(0L, wanted)));
  std::memcpy(buffer, record->copy.data() + record->position, count);
  record->position += count;
  *given = static_cast<LONG>(count);
  if (record->position >= record->copy.size()) {
    std::string().swap(record->copy);  // read to the end: the copy is no longer needed
    record->position = 0;
  }
  // Zero lets the control go on reading; any other value would abort the stream.
  return 0;
}

// Searching backwards from position 0 tests only the start of the text, so a text with a blank
// before the RTF mark is shown as plain text.
bool IsRichText(const std::string& text) { return text.rfind("{\\rtf", 0) == 0; }

void StreamIn(InfoWindow& record) {
  const WPARAM format = IsRichText(record.copy) ? SF_RTF : SF_TEXT;
  // The record's address is the cookie that ReadInfoText gets back. EM_STREAMIN returns only when
  // reading is over, so this local structure lives long enough.
  EDITSTREAM stream{reinterpret_cast<DWORD_PTR>(&record), 0, ReadInfoText};
  SendMessageA(record.text, EM_STREAMIN, format, reinterpret_cast<LPARAM>(&stream));
  // Frees the copy also when the control stopped reading before its end.
  std::string().swap(record.copy);
}

HWND CreateInfoRichEdit(HWND dialog, InfoWindow& record) {
  // Created with no size, since LayoutInfoWindow gives the control its place afterwards.
  record.text = CreateWindowExA(WS_EX_CLIENTEDGE, Table().windowClass, "RICHEDIT",
                                WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_HSCROLL | WS_CLIPCHILDREN | ES_MULTILINE |
                                    ES_AUTOVSCROLL | ES_AUTOHSCROLL | ES_READONLY,
                                0, 0, 0, 0, dialog, nullptr, App().instance, nullptr);
  if (!record.text)
    return nullptr;
  SendMessageA(record.text, EM_SETTARGETDEVICE, 0, 0);  // wrap at the window's width
  auto* callback = new (std::nothrow) CShowInfoRichEditOleCallback;
  if (callback) {
    record.callback = callback;
    // The root storage has to exist before the control can ask for storage for an embedded object;
    // without it GetNewStorage fails. The text itself needs neither the storage nor the callback.
    callback->CreateRootStorage();
    SendMessageA(record.text, EM_SETOLECALLBACK, 0, reinterpret_cast<LPARAM>(callback));
  }
  return record.text;
}

// A third of the screen each way, centred over the owner (over the screen without one).
void PlaceInfoWindow(HWND dialog) {
  HWND owner = GetWindow(dialog, GW_OWNER);
  const int screenWidth = GetSystemMetrics(SM_CXSCREEN);
  const int screenHeight = GetSystemMetrics(SM_CYSCREEN);
  SIZE size{screenWidth / 3, screenHeight / 3};
  if (size.cx <= 0 || size.cy <= 0)
    size = owner ? kUnmeasuredSize : kOwnerlessSize;
  RECT around{0, 0, screenWidth, screenHeight};
  if (owner)
    GetWindowRect(owner, &around);
  // On a 1920 x 1080 screen the size is 640 x 360. Over an owner reaching from 100 to 1100 across,
  // x is (100 + 1100 - 640) / 2 = 280. Negative results are raised to 0 below, so the window does
  // not start beyond the left or top edge of the primary screen.
  const int x = (around.left + around.right - size.cx) / 2;
  const int y = (around.top + around.bottom - size.cy) / 2;
  SetWindowPos(dialog, nullptr, std::max(0, x), std::max(0, y), size.cx, size.cy, SWP_NOZORDER | SWP_NOACTIVATE);
}

void LayoutInfoWindow(HWND dialog) {
  RECT client{};
  GetClientRect(dialog, &client);
  HWND button = GetDlgItem(dialog, kCloseButtonId);
  RECT bounds{};
  int buttonHeight = kDefaultButtonHeight;
  if (button && GetWindowRect(button, &bounds)) {
    // These are screen coordinates, but only their differences are used, so they need no
    // conversion to the client area.
    buttonHeight = bounds.bottom - bounds.top;
    const int width = bounds.right - bounds.left;
    SetWindowPos(button, nullptr, client.right - kInset - width, client.bottom - kInset - buttonHeight, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER);
  }
  // Three insets lie above, between and below text and button: a client area of 400 x 300 with a
  // button 20 high gives a text of 392 x 268. A size message can arrive before the dialog has a
  // record, and then only the button is moved.
  if (const InfoWindow* record = RecordOf(dialog); record && record->text)
    MoveWindow(record->text, kInset, kInset, std::max(0L, client.right - 2 * kInset),
               std::max(0L, client.bottom - buttonHeight - 3 * kInset), TRUE);
}

// Destroys the text control, releases the callback and takes the window out of the table;
// the last window unloads the rich-edit library.
void ForgetInfoWindow(HWND window) {
  InfoWindowTable& table = Table();
  auto found = table.windows.find(window);
  if (found == table.windows.end())
    return;
  // The record leaves the table before anything is destroyed, so a message arriving meanwhile
  // finds no half-dismantled entry. The control must be gone before the library is unloaded,
  // because its window procedure lives there.
  std::unique_ptr<InfoWindow> record = std::move(found->second);
  table.windows.erase(found);
  if (record->text && IsWindow(record->text))
    DestroyWindow(record->text);
  if (record->callback)
    record->callback->Release();
  UnloadRichEditLibraryWhenUnused();
}

// The active window owns a new information window; an information window hands that role
// to its own owner, so that closing one never takes another with it.
HWND InfoWindowOwner() {
  HWND owner = GetActiveWindow();
  // Windows destroys owned windows together with their owner, so the walk goes up until it meets a
  // window that is not in the table, or none.
  while (owner && RecordOf(owner))
    owner = GetWindow(owner, GW_OWNER);
  return owner;
}

}  // namespace

bool CShowInfoRichEditOleCallback::CreateRootStorage() {
  if (root_)
    return true;
  // Without a name the system creates a temporary file, which is deleted when the storage is
  // released.
  return SUCCEEDED(StgCreateDocfile(nullptr,
                                    STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE | STGM_DELETEONRELEASE, 0,
                                    &root_));
}

HRESULT STDMETHODCALLTYPE CShowInfoRichEditOleCallback::GetNewStorage(LPSTORAGE* storage) {
  if (!storage)
    return E_INVALIDARG;
  *storage = nullptr;
  if (!root_)
    return E_FAIL;
  ++storages_;
  wchar_t name[64] = {};
  // The running count keeps the names apart within the one root: an object at address 4096 with a
  // count of 3 yields "SI40963".
  std::swprintf(name, 64, L"SI%lu%d", static_cast<unsigned long>(reinterpret_cast<uintptr_t>(this)), storages_);
  name[31] = L'\0';  // storage names hold at most 31 characters
  return root_->CreateStorage(name, STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0, 0, storage);
}

CShowInfoRichEditOleCallback::~CShowInfoRichEditOleCallback() {
  if (root_)
    root_->Release();
}

// Returns null without a text, a rich-edit library or a dialog. If just the text control cannot be
// created, the empty dialog is still shown and returned.
HWND ShowInfoWindow(const char* componentName, const char* text) {
  if (!text || !LoadRichEditLibrary())
    return nullptr;
  const std::string title = tolq::LoadText(IDS_COMPONENT_INFO_TITLE) + (componentName ? componentName : "");
  auto record = std::make_unique<InfoWindow>();
  record->copy = text;
  HWND dialog = CreateDialogParamA(App().instance, MAKEINTRESOURCEA(IDD_INFO), InfoWindowOwner(), InfoDlgProc, 0);
  if (!dialog) {
    // The library may have been loaded for this window alone, so it is let go unless other windows
    // still use it.
    UnloadRichEditLibraryWhenUnused();
    return nullptr;
  }
  SetWindowTextA(dialog, title.c_str());
  // Moving the unique pointer into the table leaves the record where it is, so this reference
  // stays valid afterwards.
  InfoWindow& entry = *record;
  Table().windows[dialog] = std::move(record);
  CreateInfoRichEdit(dialog, entry);
  PlaceInfoWindow(dialog);
  LayoutInfoWindow(dialog);
  ShowWindow(dialog, SW_SHOW);
  if (entry.text) {
    StreamIn(entry);
    SetFocus(entry.text);
  }
  return dialog;
}

// Both ways take the record out of the table: destroying a live dialog does so through WM_DESTROY,
// while a handle that is no longer a window is forgotten directly. Windows lets only the thread
// that created the dialog destroy it.
void CloseInfoWindow(HWND window) {
  if (!RecordOf(window))
    return;
  if (IsWindow(window))
    DestroyWindow(window);  // the dialog lets go of its record when it is destroyed
  else
    ForgetInfoWindow(window);
}

void CloseAllInfoWindows() {
  // Each pass removes the first entry, so the beginning is fetched anew; an iterator kept across
  // the call would be invalid. The loop relies on CloseInfoWindow removing its entry.
  while (!Table().windows.empty())
    CloseInfoWindow(Table().windows.begin()->first);
}

int OpenInfoWindowCount() { return static_cast<int>(Table().windows.size()); }

HWND InfoWindowText(HWND window) {
  const InfoWindow* record = RecordOf(window);
  return record ? record->text : nullptr;
}

INT_PTR CALLBACK InfoDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG:
      // A shared icon belongs to the system and must not be destroyed here, which is why the
      // handle is not kept.
      if (HANDLE icon = LoadImageA(App().instance, MAKEINTRESOURCEA(IDI_PROGRAM), IMAGE_ICON, 0, 0,
                                   LR_SHARED | LR_DEFAULTSIZE))
        SendMessageA(dialog, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icon));
      return TRUE;
    case WM_SIZE:
      if (wParam == SIZE_RESTORED || wParam == SIZE_MINIMIZED || wParam == SIZE_MAXIMIZED)
        LayoutInfoWindow(dialog);
      return TRUE;
    case WM_COMMAND:
      // Besides the button, this catches Esc, which the dialog keyboard handling reports as
      // IDCANCEL.
      if (LOWORD(wParam) == kCloseButtonId || LOWORD(wParam) == IDCANCEL) {
        CloseInfoWindow(dialog);
        return TRUE;
      }
      return FALSE;
    case WM_CLOSE:
      CloseInfoWindow(dialog);
      return TRUE;
    case WM_DESTROY:
      ForgetInfoWindow(dialog);
      return FALSE;
    default:
      return FALSE;
  }
}
