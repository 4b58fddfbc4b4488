// Driving the pages of a database sheet from a test, as a user would: the pages by their
// index, the type chosen, a table or a data source picked, fields selected, Apply pressed.
#pragma once
#include <windows.h>
#include <commctrl.h>
#include <prsht.h>

#include <initializer_list>

#include "TolqDBRes.h"

namespace tolq::db::testing {

enum PageIndex { kConnectionIndex = 0, kTableIndex = 1, kFieldsIndex = 2, kOutputIndex = 3 };
inline constexpr int kApplyButton = 0x3021;
inline HWND CurrentPage(HWND sheet) { return reinterpret_cast<HWND>(SendMessageA(sheet, PSM_GETCURRENTPAGEHWND, 0, 0)); }
inline void Notify(HWND dialog, int id, int code) {
  SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, code), reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
}
inline void ChooseType(HWND page, const char* text) {
  const LRESULT index = SendDlgItemMessageA(page, IDC_DB_TYPE, CB_FINDSTRINGEXACT, -1, reinterpret_cast<LPARAM>(text));
  SendDlgItemMessageA(page, IDC_DB_TYPE, CB_SETCURSEL, index, 0);
  Notify(page, IDC_DB_TYPE, CBN_SELCHANGE);
}
inline void SelectEntry(HWND dialog, int id, const char* text) {
  const LRESULT index = SendDlgItemMessageA(dialog, id, LB_FINDSTRINGEXACT, -1, reinterpret_cast<LPARAM>(text));
  SendDlgItemMessageA(dialog, id, LB_SETCURSEL, index, 0);
  Notify(dialog, id, LBN_SELCHANGE);
}
inline void SelectFields(HWND page, std::initializer_list<int> items) {
  HWND list = GetDlgItem(page, IDC_DB_FIELD_LIST);
  LVITEMA none{};
  none.stateMask = LVIS_SELECTED;
  SendMessageA(list, LVM_SETITEMSTATE, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&none));
  for (int index : items) {
    LVITEMA item{};
    item.stateMask = LVIS_SELECTED;
    item.state = LVIS_SELECTED;
    SendMessageA(list, LVM_SETITEMSTATE, index, reinterpret_cast<LPARAM>(&item));
  }
}

}  // namespace tolq::db::testing
