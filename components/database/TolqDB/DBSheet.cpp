/*
 * Puts the database pages into a component's property sheet and moves values between their
 * controls and the settings as the user turns the pages. Page messages arrive in
 * ProcessWindowMessage, which hands activation to Activated and leaving to Left; both work
 * straight on properties_, and connection_ gets the settings before a page reads tables or fields
 * through it. CopyProperties and RestoreProperties put a backup around the editing. confirmed_
 * carries the outcome from OnApplyDialog or RestoreProperties back to ShowDatabaseSheet.
 */
#include "DBSheet.h"

#include <commctrl.h>

#include <cstdlib>
#include <cstring>
#include <new>

#include "framework/Module.h"
#include "PageBoundary.h"
#include "TolqDBRes.h"

namespace tolq::db {

namespace {

struct PageResource {
  int dialog;
  UINT title;
};
// The output page must stay last: InsertPropertySheets takes the first 3 entries or all 4. titles_
// has room for 4, so a further page needs a larger array.
constexpr PageResource kPages[] = {{IDD_DB_CONNECTION, IDS_PAGE_CONNECTION},
                                   {IDD_DB_TABLE, IDS_PAGE_TABLE},
                                   {IDD_DB_FIELDS, IDS_PAGE_FIELDS},
                                   {IDD_DB_OUTPUT, IDS_PAGE_OUTPUT}};

}  // namespace

bool CDatabaseSheet::ShowDatabaseSheet(HWND parent, const char* caption) {
  confirmed_ = false;
  const unsigned previous = GetSheetOptions();
  SetSheetOptions((previous | kForwardAllPageMessages) & ~static_cast<unsigned>(kNoApplyButton));
  ShowPropertyPage(parent, caption);
  SetSheetOptions(previous);
  // Also after Cancel: the connection keeps no user or password the user threw away.
  GivePageSettings(properties_, connection_);
  return confirmed_;
}

void CDatabaseSheet::CopyProperties() { properties_.SaveBackup(); }

// Undoes an earlier Apply too: Apply followed by Cancel makes ShowDatabaseSheet return false.
void CDatabaseSheet::RestoreProperties() {
  properties_.RestoreBackup();
  confirmed_ = false;
}

// The base class adds its pages first. *cPages is raised only at the very end, so both early
// returns leave a sheet with just those pages, even if the array has already grown.
void CDatabaseSheet::InsertPropertySheets(PROPSHEETPAGE** sheets, int* cPages) {
  CPropertySheets::InsertPropertySheets(sheets, cPages);
  const int count = withOutputPage_ ? 4 : 3;
  auto* grown = static_cast<PROPSHEETPAGE*>(std::realloc(*sheets, sizeof(PROPSHEETPAGE) * (*cPages + count)));
  if (!grown)
    return;
  *sheets = grown;
  try {
    for (int i = 0; i < count; ++i)
      titles_[i] = tolq::LoadText(kPages[i].title);
  } catch (const std::bad_alloc&) {
    return;
  }
  for (int i = 0; i < count; ++i) {
    PROPSHEETPAGE& page = grown[*cPages + i];
    std::memset(&page, 0, sizeof page);
    page.dwSize = sizeof page;
    page.dwFlags = PSP_USETITLE;
    page.hInstance = tolq::ModuleInstance();
    page.pszTemplate = MAKEINTRESOURCEA(kPages[i].dialog);
    // The page only points to the text, which therefore lives in a member and not in a local. All
    // titles are loaded before the first pointer is taken.
    page.pszTitle = titles_[i].c_str();
  }
  *cPages += count;
}

void CDatabaseSheet::OnInitDialog(HWND page) {
  // Filled here once before activation fills them again: the texts that activation finds
  // already in place raise no change of the sheet.
  switch (DatabasePageOf(page)) {
    case kPageConnection: FillConnectionPage(page, properties_); break;
    case kPageFields: InitFieldPage(page); break;
    default: break;
  }
}

void CDatabaseSheet::Activated(HWND page, DatabasePage kind) {
  switch (kind) {
    case kPageConnection: FillConnectionPage(page, properties_); break;
    case kPageTable:
      GivePageSettings(properties_, connection_);
      FillTablePage(page, properties_, connection_);
      break;
    case kPageFields:
      GivePageSettings(properties_, connection_);
      // The list reports its changes while it is being filled, so the flag must surround the whole
      // call.
      fillingFields_ = true;
      FillFieldPage(page, properties_, connection_);
      fillingFields_ = false;
      break;
    case kPageOutput: FillOutputPage(page, properties_); break;
    default: break;
  }
}

void CDatabaseSheet::Left(HWND page, DatabasePage kind) {
  if (kind == kPageConnection) {
    ReadConnectionPage(page, properties_);
    GivePageSettings(properties_, connection_);
  } else if (kind == kPageFields) {
    ReadFieldPage(page, properties_);
  }
}

int CDatabaseSheet::ProcessWindowMessage(HWND page, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_COMMAND)
    return HandlePageCommand(page, wParam, properties_) ? TRUE : FALSE;
  if (msg != WM_NOTIFY || !lParam)
    return FALSE;
  const auto* header = reinterpret_cast<const NMHDR*>(lParam);
  const DatabasePage kind = DatabasePageOf(page);
  switch (header->code) {
    case PSN_SETACTIVE: Activated(page, kind); break;
    case PSN_KILLACTIVE: Left(page, kind); break;
    case LVN_ITEMCHANGED: {
      // A field chosen or dropped by the user changes the sheet.
      const auto* change = reinterpret_cast<const NMLISTVIEW*>(lParam);
      // Only a flip of the selected bit counts: going from 0 to selected marks the sheet as
      // changed, while an item that stays selected and merely gains the focus does not.
      if (kind == kPageFields && !fillingFields_ && (change->uChanged & LVIF_STATE) &&
          ((change->uOldState ^ change->uNewState) & LVIS_SELECTED))
        SendMessageA(GetParent(page), PSM_CHANGED, reinterpret_cast<WPARAM>(page), 0);
      break;
    }
    default: break;
  }
  return FALSE;
}

int CDatabaseSheet::OnApplyDialog(HWND) {
  confirmed_ = true;
  GivePageSettings(properties_, connection_);
  return 1;
}

}  // namespace tolq::db
