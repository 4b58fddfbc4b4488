/*
 * Runs a modal property sheet of three pages for a window element, moving values between the
 * element's property table and the dialog controls. OpenPropertySheet builds the page records and
 * ShowModal runs the sheet; meanwhile the shared `sheet` object tells the page procedure which
 * element is being edited. Initialising a page reads the table into its controls, commands keep
 * dependent controls in step, and applying stores the controls and then calls ApplyProperties.
 * Cancelling puts back a copy of the table taken before the sheet opened, so changes already
 * applied are undone too.
 */
#include "AppWindowSheet.h"

#include <commctrl.h>

#include <cstring>
#include <iterator>
#include <memory>
#include <optional>
#include <string>

#include "AppWindow.h"
#include "framework/ColorPage.h"
#include "framework/Module.h"
#include "TolqWndRes.h"

namespace tolq::wnd {

static_assert(kPageRecordSize == 48 && kHeaderRecordSize == 52);
// The records are passed at these fixed sizes, not at sizeof. The structures must be at least as
// large, because OpenPropertySheet copies 48 bytes out of each page record.
static_assert(sizeof(PROPSHEETPAGEA) >= kPageRecordSize && sizeof(PROPSHEETHEADERA) >= kHeaderRecordSize);

namespace {

constexpr int kPageCount = 3;
// Entries in each list of kLists: the values 0 to 3, with consecutive text ids starting at
// firstText.
constexpr int kListItems = 4;
// Without the terminator; the edit text is cut to this length when it is read.
constexpr int kMaxCaption = 511;

const ColorPageLayout kColorLayout = SequentialColorPageLayout(IDD_APPWINDOW_COLORS, IDC_APP_COLOR_FIRST);

// The one open sheet: its element, its window (from page activation) and the table as it
// was when it opened.
struct OpenSheet {
  CWindow* element = nullptr;
  HWND window = nullptr;
  std::optional<PropertyTable> saved;
};
// Set only while ShowModal runs. `window` stays null until a page is first activated, and `saved`
// is empty outside the modal call.
OpenSheet sheet;

struct CheckBinding {
  int control;
  int property;
};
// The check boxes every window has.
constexpr CheckBinding kChecks[] = {
    {IDC_APP_ENABLED, kIdEnabled},           {IDC_APP_VISIBLE, kIdVisible},
    {IDC_APP_TITLEBAR, kIdTitleBar},         {IDC_APP_SYSMENU, kIdSystemMenu},
    {IDC_APP_MINBOX, kIdMinBox},             {IDC_APP_MAXBOX, kIdMaxBox},
    {IDC_APP_CLIPCHILDREN, kIdClipChildren}, {IDC_APP_SYSTEMMODAL, kIdSystemModal},
    {IDC_APP_CLIENTEDGE, kIdClientEdge},     {IDC_APP_STATICEDGE, kIdStaticEdge},
    {IDC_APP_TRANSPARENT, kIdTransparent},   {IDC_APP_RIGHTALIGNED, kIdRightAligned},
    {IDC_APP_CONTEXTHELP, kIdContextHelp},   {IDC_APP_CONTROLPARENT, kIdControlParent},
    {IDC_APP_OPENMAXIMIZED, kIdOpenMaximized},
};
// The check boxes types 2 to 4 add.
constexpr CheckBinding kLaterChecks[] = {
    {IDC_APP_REQUESTCLOSE, kIdRequestClose},
    {IDC_APP_USEPARENTCOLOR, kIdUseParentColor},
    {IDC_APP_CLOSEONESC, kIdCloseOnEsc},
};
struct ListBinding {
  int control;
  int property;
  int firstText;
};
constexpr ListBinding kLists[] = {
    {IDC_APP_STYLE, kIdStyle, IDS_APP_STYLE_FIRST},
    {IDC_APP_BORDER, kIdBorderStyle, IDS_APP_BORDER_FIRST},
    {IDC_APP_SCROLLING, kIdScrolling, IDS_APP_SCROLL_FIRST},
};
constexpr int kTitleBarBoxes[] = {IDC_APP_SYSMENU, IDC_APP_MINBOX, IDC_APP_MAXBOX};

// One binding table serves several pages: a control that the page lacks is skipped, so each page
// fills just its own boxes.
void FillChecks(HWND page, const PropertyTable& table, const CheckBinding* checks, int count) {
  for (int i = 0; i < count; ++i)
    if (GetDlgItem(page, checks[i].control))
      CheckDlgButton(page, checks[i].control, table.IsOn(checks[i].property) ? BST_CHECKED : BST_UNCHECKED);
}

// The GetDlgItem test matters here: a missing box reads as unchecked, so without the test one page
// would write "0" over properties shown on another.
void StoreChecks(HWND page, PropertyTable& table, const CheckBinding* checks, int count) {
  for (int i = 0; i < count; ++i)
    if (GetDlgItem(page, checks[i].control))
      table.SetText(checks[i].property, IsDlgButtonChecked(page, checks[i].control) == BST_CHECKED ? "1" : "0", 1);
}

void Enable(HWND page, int control, bool enable) {
  if (HWND item = GetDlgItem(page, control))
    EnableWindow(item, enable);
}

// False also when the page has no style list or nothing is selected. The decision rests on the
// item data, which holds the property value, not on the row number.
bool ChildStyleChosen(HWND page) {
  HWND list = GetDlgItem(page, IDC_APP_STYLE);
  if (!list)
    return false;
  const LRESULT item = SendMessageA(list, CB_GETCURSEL, 0, 0);
  return item != CB_ERR && SendMessageA(list, CB_GETITEMDATA, item, 0) == kChildWindow;
}

// With a title bar the system menu and the boxes may be chosen; without, they are off.
void ApplyTitleBarRule(HWND page) {
  if (!GetDlgItem(page, IDC_APP_TITLEBAR))
    return;
  const bool titleBar = IsDlgButtonChecked(page, IDC_APP_TITLEBAR) == BST_CHECKED;
  for (int box : kTitleBarBoxes) {
    // Ticks cleared here are not remembered: switching the title bar on again enables the boxes
    // but leaves them empty.
    if (!titleBar)
      CheckDlgButton(page, box, BST_UNCHECKED);
    Enable(page, box, titleBar);
  }
}

void ShowModal(CWindow& element, HWND owner, PROPSHEETPAGEA* pages) {
  PROPSHEETHEADERA header{};
  header.dwSize = kHeaderRecordSize;
  header.dwFlags = PSH_PROPSHEETPAGE;
  header.hwndParent = IsWindow(owner) ? owner : GetActiveWindow();
  header.hInstance = ModuleInstance();
  const std::string caption = LoadText(IDS_APP_SHEET_CAPTION);
  header.pszCaption = caption.c_str();
  header.nPages = kPageCount;
  header.nStartPage = 0;
  header.ppsp = pages;
  // Must be set before PropertySheetA, since the page procedure ignores messages while no element
  // is set. The table is copied now, before any page can write to it.
  sheet.element = &element;
  sheet.window = nullptr;
  sheet.saved = element.Properties();
  const INT_PTR result = PropertySheetA(&header);
  sheet.saved.reset();
  sheet.element = nullptr;
  sheet.window = nullptr;
  // Positive means that changes were saved; 0 (nothing saved) and -1 (failure) leave the element
  // unmarked.
  if (result > 0)
    element.SetChanged();
}

// The copy is kept, not consumed, so the query and the reset notification, from however many
// pages, can each restore the same state.
void RestoreSavedProperties() {
  if (!sheet.element || !sheet.saved)
    return;
  CWindow& element = *sheet.element;
  element.Properties() = *sheet.saved;
  element.ApplyProperties(1);
  // Comes after ApplyProperties so that a level 1 window in edit mode ends up disabled whatever
  // the table says.
  if (element.GetRunMode() == kEditMode && element.GetLevel() == 1 && element.Window())
    EnableWindow(element.Window(), FALSE);
}

}  // namespace

void CWindow::OpenPropertySheet(int view) {
  // The page records keep bare pointers into these strings, so they must live until the modal call
  // returns.
  const std::string titles[kPageCount] = {LoadText(IDS_APP_PAGE_STANDARD), LoadText(IDS_APP_PAGE_MORE),
                                          LoadText(IDS_APP_PAGE_COLORS)};
  const int dialogs[] = {IDD_APPWINDOW_STANDARD, IDD_APPWINDOW_MORE};
  PROPSHEETPAGEA pages[kPageCount]{};
  for (int i = 0; i < 2; ++i) {
    pages[i].dwSize = kPageRecordSize;
    pages[i].dwFlags = PSP_USETITLE | PSP_USECALLBACK;
    pages[i].hInstance = ModuleInstance();
    pages[i].pszTemplate = MAKEINTRESOURCEA(dialogs[i]);
    pages[i].pszTitle = titles[i].c_str();
    pages[i].pfnDlgProc = AppPageProc;
    pages[i].pfnCallback = AppPageCallback;
    pages[i].lParam = reinterpret_cast<LPARAM>(this);
  }
  MakeColorPage(&pages[2], &Colors(), titles[2].c_str(), kColorLayout);
  // Overrides whatever size the colour page was given: it must equal the packing step, or the
  // sheet would look for the next record in the wrong place.
  pages[2].dwSize = kPageRecordSize;
  // The sheet steps through the records by their size: they lie packed at that size.
  BYTE packed[kPageCount * kPageRecordSize];
  // With 48-byte records the pages start at offsets 0, 48 and 96 of a 144-byte buffer.
  for (int i = 0; i < kPageCount; ++i)
    std::memcpy(packed + i * kPageRecordSize, &pages[i], kPageRecordSize);
  ShowModal(*this, GetHwnd(view), reinterpret_cast<PROPSHEETPAGEA*>(packed));
}

UINT CALLBACK AppPageCallback(HWND, UINT message, LPPROPSHEETPAGEA page) {
  if (message == PSPCB_CREATE && page)
    sheet.element = reinterpret_cast<CWindow*>(page->lParam);
  // A nonzero answer to PSPCB_CREATE lets the page be created; zero would prevent it.
  return 1;
}

INT_PTR CALLBACK AppPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
  CWindow* element = sheet.element;
  if (!element)
    return 0;
  switch (message) {
    case WM_INITDIALOG:
      element->InitPropertyPage(page);
      return 1;
    case WM_COMMAND: {
      const int result = element->OnPropertyPageCommand(page, message, wParam, lParam);
      const int code = HIWORD(wParam);
      // Filling the controls during initialisation also raises change notifications.
      // `sheet.window` is still null then, so they do not mark the page as changed.
      if ((code == EN_CHANGE || code == CBN_SELCHANGE || code == BN_CLICKED) && sheet.window)
        SendMessageA(sheet.window, PSM_CHANGED, reinterpret_cast<WPARAM>(page), 0);
      return result;
    }
    case WM_NOTIFY: {
      const auto* header = reinterpret_cast<const NMHDR*>(lParam);
      if (!header)
        return 0;
      switch (header->code) {
        case PSN_QUERYCANCEL:
        case PSN_RESET:
          // Cancel from any page (the colour page answers its own query) puts the table back.
          RestoreSavedProperties();
          // FALSE allows the cancel to go ahead. Results of notifications travel through
          // DWLP_MSGRESULT, while TRUE only says that the message was handled.
          SetWindowLongPtrA(page, DWLP_MSGRESULT, FALSE);
          return TRUE;
        case PSN_APPLY:
          SetWindowLongPtrA(page, DWLP_MSGRESULT,
                            element->ApplyPropertyPage(page) ? PSNRET_NOERROR : PSNRET_INVALID_NOCHANGEPAGE);
          return TRUE;
        case PSN_SETACTIVE:
        case PSN_KILLACTIVE:
          // For these notifications the sender is the sheet itself, which gives the handle that
          // PSM_CHANGED needs.
          sheet.window = header->hwndFrom;
          SetWindowLongPtrA(page, DWLP_MSGRESULT, 0);
          return TRUE;
        default:
          return element->OnPropertyPageCommand(page, message, wParam, lParam);
      }
    }
    default:
      return 0;
  }
}

void CWindow::InitPropertyPage(HWND page) {
  if (GetDlgItem(page, IDC_APP_CAPTION))
    if (const std::string* caption = Properties().GetText(kIdCaption))
      SetDlgItemTextA(page, IDC_APP_CAPTION, caption->c_str());
  FillChecks(page, Properties(), kChecks, static_cast<int>(std::size(kChecks)));
  for (const ListBinding& binding : kLists) {
    HWND list = GetDlgItem(page, binding.control);
    if (!list)
      continue;
    SendMessageA(list, CB_RESETCONTENT, 0, 0);
    for (int value = 0; value < kListItems; ++value) {
      const std::string text = LoadText(binding.firstText + value);
      const LRESULT item = SendMessageA(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
      SendMessageA(list, CB_SETITEMDATA, item, value);
    }
    // Rows are added in value order, so the value serves as the row index. A value outside 0 to 3
    // selects nothing, and ApplyPropertyPage then leaves that property as it was.
    SendMessageA(list, CB_SETCURSEL, Properties().GetInt(binding.property), 0);
  }
  // Needs the check boxes filled already, because it reads the title bar box; the style test after
  // it likewise needs the filled list.
  ApplyTitleBarRule(page);
  if (ChildStyleChosen(page))
    Enable(page, IDC_APP_TITLEBAR, false);
}

void CWindow2::InitPropertyPage(HWND page) {
  if (HWND requestClose = GetDlgItem(page, IDC_APP_REQUESTCLOSE))
    ShowWindow(requestClose, SW_SHOW);
  // Adds the later boxes, then leaves the common controls to the base class.
  FillChecks(page, Properties(), kLaterChecks, static_cast<int>(std::size(kLaterChecks)));
  CWindow::InitPropertyPage(page);
}

int CWindow::OnPropertyPageCommand(HWND page, UINT message, WPARAM wParam, LPARAM) {
  if (message != WM_COMMAND)
    return 0;
  const int id = LOWORD(wParam);
  const int code = HIWORD(wParam);
  if (id == IDC_APP_TITLEBAR && code == BN_CLICKED) {
    ApplyTitleBarRule(page);
  } else if (id == IDC_APP_STYLE && code == CBN_CLOSEUP) {
    if (ChildStyleChosen(page)) {
      // The box is cleared before ApplyTitleBarRule reads it, so the system menu and size boxes go
      // off as well. Setting a check by code sends no BN_CLICKED, hence the explicit call.
      CheckDlgButton(page, IDC_APP_TITLEBAR, BST_UNCHECKED);
      Enable(page, IDC_APP_TITLEBAR, false);
      ApplyTitleBarRule(page);
    } else {
      Enable(page, IDC_APP_TITLEBAR, true);
    }
  }
  return 0;
}

int CWindow::ApplyPropertyPage(HWND page) {
  if (GetDlgItem(page, IDC_APP_CAPTION)) {
    char caption[kMaxCaption + 1] = "";
    GetDlgItemTextA(page, IDC_APP_CAPTION, caption, sizeof caption);
    Properties().SetText(kIdCaption, caption, static_cast<int>(std::strlen(caption)));
  }
  StoreChecks(page, Properties(), kChecks, static_cast<int>(std::size(kChecks)));
  for (const ListBinding& binding : kLists) {
    HWND list = GetDlgItem(page, binding.control);
    if (!list)
      continue;
    const LRESULT item = SendMessageA(list, CB_GETCURSEL, 0, 0);
    // No selection: the stored value is kept.
    if (item == CB_ERR)
      continue;
    Properties().SetText(binding.property, std::to_string(SendMessageA(list, CB_GETITEMDATA, item, 0)));
  }
  TakeBackColorFromTable();
  const HWND host = GetHostWindow();
  // A running level 1 window whose host is minimised is taken through edit mode and back, with a
  // view change sent after each switch, before the new properties are applied.
  if (GetLevel() == 1 && IsRunning() && host && IsIconic(host)) {
    GUIMESSAGE place{GUIMSG_VIEWCHANGED, nullptr, SHELL_VIEW, nullptr};
    OnRunMode(kEditMode);
    IN_GUIMessage(&place);
    OnRunMode(kRunMode);
    IN_GUIMessage(&place);
  }
  ApplyProperties(1);
  if (IsEditing() && GetLevel() == 1 && Window())
    EnableWindow(Window(), FALSE);
  if (host)
    UpdateWindow(host);
  InvalidateView(SHELL_VIEW, nullptr, 1);
  return 1;
}

int CWindow2::ApplyPropertyPage(HWND page) {
  // Stored first because the base call ends by applying the table, which must already hold these
  // values.
  StoreChecks(page, Properties(), kLaterChecks, static_cast<int>(std::size(kLaterChecks)));
  CWindow::ApplyPropertyPage(page);
  return 1;
}

}  // namespace tolq::wnd
