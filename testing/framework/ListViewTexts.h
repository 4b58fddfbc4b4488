// Reading a list-view control's cells as the user sees them.
#pragma once

#include <windows.h>
#include <commctrl.h>

#include <string>

namespace tolq::testing {

// The text of column `column` of row `row`, at most 299 characters.
inline std::string ListViewCellText(HWND list, int row, int column) {
  char text[300] = {};
  LVITEMA cell{};
  cell.iSubItem = column;
  cell.pszText = text;
  cell.cchTextMax = sizeof text;
  SendMessageA(list, LVM_GETITEMTEXTA, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&cell));
  return text;
}

}  // namespace tolq::testing
