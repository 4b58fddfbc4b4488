// The pages of a property sheet (a wizard) driven as a user drives them: the current page,
// a list item chosen, a button clicked on a page, a button of the sheet pressed.
#pragma once
#include <windows.h>

#include <gtest/gtest.h>
#include <prsht.h>

namespace tolq::testing {

inline HWND CurrentPage(HWND sheet) {
  return reinterpret_cast<HWND>(SendMessageA(sheet, PSM_GETCURRENTPAGEHWND, 0, 0));
}

// Selects the item with the text, as a click would, telling the page.
inline void Select(HWND page, int list, const char* text) {
  const LRESULT index = SendDlgItemMessageA(page, list, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                            reinterpret_cast<LPARAM>(text));
  ASSERT_NE(index, LB_ERR) << text;
  SendDlgItemMessageA(page, list, LB_SETCURSEL, static_cast<WPARAM>(index), 0);
  SendMessageA(page, WM_COMMAND, MAKEWPARAM(list, LBN_SELCHANGE), reinterpret_cast<LPARAM>(GetDlgItem(page, list)));
}

inline void Click(HWND page, int button) {
  SendMessageA(page, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(page, button)));
}

// A button of the sheet (PSBTN_NEXT, PSBTN_FINISH, ...), posted as the sheet's own click.
inline void Press(HWND sheet, int button) { PostMessageA(sheet, PSM_PRESSBUTTON, button, 0); }

}  // namespace tolq::testing
