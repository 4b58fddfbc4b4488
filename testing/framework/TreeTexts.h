// Reading a tree-view control's items as the user sees them.
#pragma once

#include <windows.h>
#include <commctrl.h>

#include <string>
#include <vector>

namespace tolq::testing {

// The item in `relation` (TVGN_ROOT, TVGN_CHILD, TVGN_NEXT, ...) to `item`; null when none.
inline HTREEITEM RelatedTreeItem(HWND tree, UINT relation, HTREEITEM item = nullptr) {
  return reinterpret_cast<HTREEITEM>(SendMessageA(tree, TVM_GETNEXTITEM, relation, reinterpret_cast<LPARAM>(item)));
}

// The item's text, at most 255 characters.
inline std::string TreeItemText(HWND tree, HTREEITEM item) {
  char text[256] = {};
  TVITEMA read{};
  read.mask = TVIF_TEXT | TVIF_HANDLE;
  read.hItem = item;
  read.pszText = text;
  read.cchTextMax = sizeof text;
  SendMessageA(tree, TVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&read));
  return text;
}

// The texts of a row's children in their order; the root rows' texts without a row.
inline std::vector<std::string> TreeRowTexts(HWND tree, HTREEITEM parent = nullptr) {
  std::vector<std::string> texts;
  for (HTREEITEM row = parent ? RelatedTreeItem(tree, TVGN_CHILD, parent) : RelatedTreeItem(tree, TVGN_ROOT); row;
       row = RelatedTreeItem(tree, TVGN_NEXT, row))
    texts.push_back(TreeItemText(tree, row));
  return texts;
}

}  // namespace tolq::testing
