/*
 * Shows a row of icon buttons in one child window, turns their clicks into messages and remembers
 * which of them are shown. OnCreateWindow makes the navigator window, ties it to the component
 * through its user data and calls CreateButtons; after that NavigatorProc passes sizes to
 * LayoutButtons and clicks to Clicked. The flags in block_ say which buttons to make, while
 * windows_ and places_ hold what was made, so changed flags show only after CreateButtons has run
 * again. ApplyPage does this for the property sheet, and PackData and UnpackData carry the same
 * block to and from the stored state.
 */
#include "NavButtons.h"

#include <commctrl.h>

#include <cstring>
#include <new>
#include <string>

#include "framework/Module.h"
#include "framework/StateBuffer.h"
#include "TolqDBRes.h"
#include "engine/include/TolqMessages.h"

namespace tolq::db {

namespace {

// Fifteen characters and the zero byte fill the 16 bytes of NavBlock::version exactly; a longer
// text would run into the flags when the constructor copies it.
constexpr char kVersion[] = "Version 01.0000";

const OBJ_PROC kNavInputs[] = {ToObjProc(&CNavButtons::InFirstPrevious), ToObjProc(&CNavButtons::InNextLast),
                               ToObjProc(&CNavButtons::InEditing), ToObjProc(&CNavButtons::InEnableAll),
                               ToObjProc(&CNavButtons::InDisableAll)};

struct ButtonLook {
  int button;
  const char* text;
  int icon;
  int checkBox;
};
// Sorted by button number, not from left to right: LookOf takes the entry at number minus 1, so
// kNavDelete (5) must be the fifth entry although it stands seventh in the row.
constexpr ButtonLook kLooks[] = {
    {kNavFirst, "|<", IDI_NAV_FIRST, IDC_NAV_SHOW_FIRST},
    {kNavPrevious, "<", IDI_NAV_PREVIOUS, IDC_NAV_SHOW_PREVIOUS},
    {kNavNext, ">", IDI_NAV_NEXT, IDC_NAV_SHOW_NEXT},
    {kNavLast, ">|", IDI_NAV_LAST, IDC_NAV_SHOW_LAST},
    {kNavDelete, "X", IDI_NAV_DELETE, IDC_NAV_SHOW_DELETE},
    {kNavNew, "*", IDI_NAV_NEW, IDC_NAV_SHOW_NEW},
    {kNavDiscard, "<-", IDI_NAV_DISCARD, IDC_NAV_SHOW_DISCARD},
    {kNavSave, "O", IDI_NAV_SAVE, IDC_NAV_SHOW_SAVE},
};

// Takes 1 to 8 only; index 0, the navigator window, has no entry here.
const ButtonLook& LookOf(int button) { return kLooks[button - 1]; }

// The component whose sheet is open (one at a time).
CNavButtons* sheetOwner = nullptr;

// While the user data is null, before OnCreateWindow has set it or after the destructor has
// cleared it, messages get the default handling.
LRESULT CALLBACK NavigatorProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam) {
  auto* navigator = reinterpret_cast<CNavButtons*>(GetWindowLongPtrA(window, GWLP_USERDATA));
  if (navigator) {
    if (msg == WM_SIZE) {
      navigator->LayoutButtons();
      return 0;
    }
    // The buttons are made without an id, so a click is matched by the window handle in lParam.
    // The test for null keeps a button that was not made from matching an lParam of 0.
    if (msg == WM_COMMAND && HIWORD(wParam) == BN_CLICKED) {
      for (int button = 1; button <= kNavButtonCount; ++button)
        if (navigator->Window(button) && navigator->Window(button) == reinterpret_cast<HWND>(lParam)) {
          navigator->Clicked(button);
          return 0;
        }
    }
  }
  return DefWindowProcA(window, msg, wParam, lParam);
}

}  // namespace

int NavCheckBoxOf(int button) { return LookOf(button).checkBox; }

// Has to run before OnCreateWindow, which otherwise gets no window and leaves the component
// without buttons.
void RegisterNavigatorClass(HINSTANCE instance) {
  WNDCLASSA wc{};
  wc.lpfnWndProc = NavigatorProc;
  wc.hInstance = instance;
  wc.hCursor = LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
  wc.lpszClassName = kNavigatorClass;
  RegisterClassA(&wc);
}

void UnregisterNavigatorClass(HINSTANCE instance) { UnregisterClassA(kNavigatorClass, instance); }

CNavButtons::CNavButtons() {
  UESet(kNavInputs, 5);
  std::memcpy(block_.version, kVersion, sizeof kVersion);
  // All nine flags start as shown; UnpackData may replace them later.
  std::memset(block_.flags, 1, sizeof block_.flags);
}

// Cuts the ties from the sheet and the window back to this object: without an owner PageProc does
// nothing, and without user data NavigatorProc no longer calls in.
CNavButtons::~CNavButtons() {
  if (sheetOwner == this)
    sheetOwner = nullptr;
  if (windows_[0] && IsWindow(windows_[0]))
    SetWindowLongPtrA(windows_[0], GWLP_USERDATA, 0);
}

void CNavButtons::InFirstPrevious(void* data) {
  if (data)
    EnableFirstPrevious(*static_cast<const int32_t*>(data));
}
void CNavButtons::InNextLast(void* data) {
  if (data)
    EnableNextLast(*static_cast<const int32_t*>(data));
}
void CNavButtons::InEditing(void* data) {
  if (data)
    EnableEditing(*static_cast<const int32_t*>(data));
}
void CNavButtons::InEnableAll(void*) { EnableAll(); }
void CNavButtons::InDisableAll(void*) { DisableAll(); }

// Skips what is hidden or was not made. Index 0 is the navigator window itself, which EnableAll
// and DisableAll switch together with the buttons.
void CNavButtons::Enable(std::initializer_list<int> buttons, bool enable) {
  for (int index : buttons)
    if (block_.flags[index] && windows_[index])
      EnableWindow(windows_[index], enable);
}

// In this and the next two methods 1 disables the group, and 0 or any other number enables it.
void CNavButtons::EnableFirstPrevious(int32_t value) { Enable({kNavFirst, kNavPrevious}, value != 1); }
void CNavButtons::EnableNextLast(int32_t value) { Enable({kNavNext, kNavLast}, value != 1); }
void CNavButtons::EnableEditing(int32_t value) { Enable({kNavDelete, kNavNew, kNavSave}, value != 1); }
void CNavButtons::EnableAll() { Enable({0, 1, 2, 3, 4, 5, 6, 7, 8}, true); }
void CNavButtons::DisableAll() { Enable({0, 1, 2, 3, 4, 5, 6, 7, 8}, false); }

void CNavButtons::Clicked(int button) {
  SetPostMode();
  int32_t number = button;
  MessageFromElObj(kOutputClicked, &number, sizeof number);
}

void CNavButtons::OnCreateWindow() {
  int shown = 0;
  for (int button = 1; button <= kNavButtonCount; ++button)
    shown += Shown(button) ? 1 : 0;
  // With all eight buttons shown this gives 320 by 50; with six shown, 240 by 50.
  const RECT rect{0, 0, kNavButtonWidth * shown, kNavHeight};
  HWND window = CreateWindowExA(WS_EX_TRANSPARENT, kNavigatorClass, "DBNavigator", WS_CHILD, 0, 0, rect.right,
                                rect.bottom, GetHwnd(SHELL_VIEW), reinterpret_cast<HMENU>(this),
                                tolq::ModuleInstance(), nullptr);
  if (!window)
    return;
  // Stored before CreateButtons is called, which makes nothing while this handle is null.
  windows_[0] = window;
  SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  SetObjectWindow(window, &rect, SHELL_VIEW);
  SetMarkRect(SHELL_VIEW, &rect);
  SetPickRect(SHELL_VIEW, 1, FM_OUTLINE, &rect);
  CreateButtons();
  ShowWindow(window, SW_SHOW);
}

int CNavButtons::DestroyObjectWindow() {
  // The handles are forgotten first, so a WM_SIZE that still arrives finds no navigator window and
  // LayoutButtons returns.
  windows_.fill(nullptr);
  return CElemObjectUIWindow::DestroyObjectWindow();
}

void CNavButtons::CreateButtons() {
  for (int button = 1; button <= kNavButtonCount; ++button) {
    if (windows_[button])
      DestroyWindow(windows_[button]);
    windows_[button] = nullptr;
  }
  if (!windows_[0])
    return;
  int place = 0;
  // Hidden buttons take no place, so the shown ones close up: without kNavNext, kNavLast moves
  // from place 3 to place 2.
  for (int button : kNavOrder)
    places_[button] = Shown(button) ? place++ : -1;
  RECT client{};
  GetClientRect(windows_[0], &client);
  // Whole pixels only: six buttons in a 320 wide window get 53 each, and 2 pixels stay free at the
  // right.
  const int width = place ? client.right / place : 0;
  for (int button : kNavOrder) {
    if (!Shown(button))
      continue;
    const ButtonLook& look = LookOf(button);
    // Made disabled, so a button takes no click until one of the inputs enables it. If this fails,
    // the null handle makes Enable and LayoutButtons pass it over.
    HWND window = CreateWindowExA(0, "BUTTON", look.text, WS_CHILD | WS_VISIBLE | WS_DISABLED | BS_ICON,
                                  width * places_[button], 0, width, client.bottom, windows_[0], nullptr,
                                  tolq::ModuleInstance(), nullptr);
    windows_[button] = window;
    if (window)
      SendMessageA(window, BM_SETIMAGE, IMAGE_ICON,
                   reinterpret_cast<LPARAM>(LoadIconA(tolq::ModuleInstance(), MAKEINTRESOURCEA(look.icon))));
  }
}

// Uses the places of the last CreateButtons and changes only position and width; whether a button
// is enabled stays as it was.
void CNavButtons::LayoutButtons() {
  if (!windows_[0])
    return;
  int shown = 0;
  for (int button = 1; button <= kNavButtonCount; ++button)
    shown += Shown(button) && windows_[button] ? 1 : 0;
  RECT client{};
  GetClientRect(windows_[0], &client);
  const int width = shown ? client.right / shown : 0;
  for (int button = 1; button <= kNavButtonCount; ++button)
    if (windows_[button])
      MoveWindow(windows_[button], width * places_[button], 0, width, client.bottom, FALSE);
}

void CNavButtons::OnGUIMessage(GUIMESSAGE* msg) {
  if (msg->Message == GUIMSG_INIT && IsOwnSegment(*msg))
    OfferMenu(msg->intParam, IDM_DB_OBJECT);
  else if (msg->Message == GUIMSG_MENUSELECT && msg->vpParam &&
           *static_cast<const int*>(msg->vpParam) == IDC_DB_PROPERTIES) {
    try {
      ShowPropertySheet();
    } catch (const std::bad_alloc&) {
      // Without the sheet's texts there is no sheet; the buttons stay as they are.
    }
  }
  CElemObjectUIWindow::OnGUIMessage(msg);
}

// ---- the property sheet ---------------------------------------------------------------
INT_PTR CALLBACK CNavButtons::PageProc(HWND page, UINT msg, WPARAM wParam, LPARAM lParam) {
  // A dialog procedure gets no object pointer from the sheet, so the component is found through
  // sheetOwner.
  CNavButtons* owner = sheetOwner;
  if (!owner)
    return FALSE;
  switch (msg) {
    case WM_INITDIALOG:
      for (int button = 1; button <= kNavButtonCount; ++button)
        CheckDlgButton(page, NavCheckBoxOf(button), owner->Shown(button) ? BST_CHECKED : BST_UNCHECKED);
      return TRUE;
    case WM_COMMAND:
      if (HIWORD(wParam) == BN_CLICKED)
        for (int button = 1; button <= kNavButtonCount; ++button)
          if (LOWORD(wParam) == NavCheckBoxOf(button))
            PropSheet_Changed(GetParent(page), page);
      return TRUE;
    case WM_NOTIFY:
      switch (reinterpret_cast<const NMHDR*>(lParam)->code) {
        case PSN_APPLY:
          owner->ApplyPage(page);
          // The sheet reads its answer from DWLP_MSGRESULT; the TRUE returned below only says that
          // the message was handled.
          SetWindowLongPtrA(page, DWLP_MSGRESULT, PSNRET_NOERROR);
          return TRUE;
        case PSN_QUERYCANCEL:
          // FALSE here lets the cancel go ahead.
          SetWindowLongPtrA(page, DWLP_MSGRESULT, FALSE);
          return TRUE;
        default:
          return FALSE;
      }
    default:
      return FALSE;
  }
}

void CNavButtons::ApplyPage(HWND page) {
  PostMessageA(GetParent(page), PSM_CANCELTOCLOSE, 0, 0);
  SetChanged();
  for (int button = 1; button <= kNavButtonCount; ++button)
    SetShown(button, IsDlgButtonChecked(page, NavCheckBoxOf(button)) == BST_CHECKED);
  // Comes after the flags are set, since it reads them. The new buttons share the window's present
  // width and start disabled again.
  CreateButtons();
}

// Returns 0 at once while any component's sheet is open. The call to PropertySheetA is modal, so
// the local texts and structures it points to live long enough.
int CNavButtons::ShowPropertySheet() {
  if (sheetOwner)
    return 0;
  const std::string caption = tolq::LoadText(IDS_NAV_SHEET_CAPTION);
  const std::string title = tolq::LoadText(IDS_NAV_PAGE_TITLE);
  PROPSHEETPAGEA pageInfo{};
  pageInfo.dwSize = sizeof pageInfo;
  pageInfo.dwFlags = PSP_USETITLE;
  pageInfo.hInstance = tolq::ModuleInstance();
  pageInfo.pszTemplate = MAKEINTRESOURCEA(IDD_NAV_PAGE);
  pageInfo.pfnDlgProc = PageProc;
  pageInfo.pszTitle = title.c_str();
  PROPSHEETHEADERA header{};
  header.dwSize = sizeof header;
  header.dwFlags = PSH_PROPSHEETPAGE;
  header.hwndParent = GetActiveWindow();
  header.hInstance = tolq::ModuleInstance();
  header.pszCaption = caption.c_str();
  header.nPages = 1;
  header.ppsp = &pageInfo;
  // Set after the texts are loaded: if loading runs out of memory, no stale owner is left to block
  // later sheets.
  sheetOwner = this;
  const INT_PTR result = PropertySheetA(&header);
  sheetOwner = nullptr;
  return static_cast<int>(result);
}

HRESULT CNavButtons::PackData() {
  WriteData(&block_, sizeof block_);
  return CElemObjectUIWindow::PackData();
}

HRESULT CNavButtons::UnpackData() {
  const void* data = nullptr;
  int length = 0;
  GetDataPtr(&data, &length);
  // A shorter record or one with another version text leaves the present flags in place.
  if (length >= static_cast<int>(sizeof block_) && tolq::RecordReader(data, length).HasVersion(kVersion))
    std::memcpy(&block_, data, sizeof block_);
  return CElemObjectUIWindow::UnpackData();
}

}  // namespace tolq::db
