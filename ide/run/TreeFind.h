// The structure tree's find dialog: the common find dialog with a result list, searching
// the item texts of the shown document's tree; a hit opens its component or its parent.
#pragma once
#include <windows.h>
#include <commctrl.h>

#include <string>
#include <vector>

struct DocumentRecord;

// One hit: the item's path from the root (sub-centre numbers, top level first), its text
// and the texts of its ancestors as "<a><b>".
struct TreeHit {
  std::vector<int> path;
  std::string text;
  std::string location;
};

// Every item of the tree whose text matches, each before its children.
std::vector<TreeHit> SearchTreeItems(HWND tree, const std::string& search, bool matchCase, bool wholeName);

// Opens the find dialog owned by the structure tree window, or focuses it when it is open.
void ShowTreeFindDialog(HWND owner);
// The open find dialog, or null.
HWND TreeFindDialog();
// The registered message of the common find dialog reached the owner; true when it was it.
bool HandleTreeFindMessage(UINT message, LPARAM lParam);
UINT_PTR CALLBACK TreeFindHookProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
