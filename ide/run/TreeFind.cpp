/*
 * Extends the common find dialog with a result list and runs its searches over the structure tree
 * that is shown. ShowTreeFindDialog opens the dialog, the hook procedure sets up and resizes its
 * controls, and the owner hands the registered find message to HandleTreeFindMessage, which starts
 * a search or clears the state when the dialog closes. Hits are kept as index paths instead of
 * item handles, so a command on a row looks its item up again when it is used. The single
 * FindState is shared by these steps and must outlive the dialog, which keeps pointers into it.
 */
#include "ide/run/TreeFind.h"

#include <commdlg.h>
#include <dlgs.h>

#include <algorithm>
#include <array>

#include "framework/Module.h"
#include "ide/core/AppState.h"
#include "ide/core/DocumentRecord.h"
#include "ide/core/IdeRes.h"
#include "ide/core/MessageBoxes.h"
#include "ide/documents/DocumentWindows.h"
#include "ide/run/StructureTree.h"

namespace {

constexpr size_t kSearchTextSize = 1024;

// The values serve both as insertion positions and as sub-item numbers, so the columns have to be
// added in this order.
enum HitColumn : int { kColumnNumber = 0, kColumnText = 1, kColumnLocation = 2 };

struct FindState {
  FINDREPLACEA find{};
  // The dialog writes the search text here. Closing does not clear it, so the next opening starts
  // with the last text.
  std::array<char, kSearchTextSize> text{};
  HWND dialog = nullptr;
  // The size of the whole window, frame included, as WM_GETMINMAXINFO expects it.
  SIZE minimum{};
  // This and the rectangles below are the layout of the template in client coordinates. Each
  // resize is computed from them, not from the previous size, so rounding or clamping cannot add
  // up.
  RECT clientAtStart{};
  RECT listAtStart{};
  RECT editAtStart{};
  RECT searchAtStart{};
  RECT closeAtStart{};
  DocumentRecord* document = nullptr;  // the document searched
  HWND tree = nullptr;                 // its tree control at the time
  // A row of the list refers to its hit by the index in this vector, so the vector and the rows
  // have to be replaced together.
  std::vector<TreeHit> hits;
};

FindState& Find() {
  static FindState state;
  return state;
}

// The common dialog reports to its owner through a message whose number is only known at run time;
// registering the same string again yields the same number.
UINT FindMessage() {
  static const UINT message = RegisterWindowMessageA(FINDMSGSTRINGA);
  return message;
}

// Texts are cut to the buffer: at most 511 characters and the terminator. Matching and the result
// list both work on the cut text.
std::string ItemText(HWND tree, HTREEITEM handle) {
  char text[512] = {};
  TVITEMA item{};
  item.mask = TVIF_TEXT | TVIF_HANDLE;
  item.hItem = handle;
  item.pszText = text;
  item.cchTextMax = sizeof text;
  SendMessageA(tree, TVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&item));
  return text;
}

HTREEITEM Next(HWND tree, UINT relation, HTREEITEM item) {
  return reinterpret_cast<HTREEITEM>(SendMessageA(tree, TVM_GETNEXTITEM, relation, reinterpret_cast<LPARAM>(item)));
}

// Walks the tree depth first and records an item before its children. `ancestors` holds the texts
// from the root down to the parent of `item`, and each call leaves it as it found it.
void Search(HWND tree, HTREEITEM item, const std::string& search, bool matchCase, bool wholeName,
            std::vector<std::string>& ancestors, std::vector<TreeHit>& hits) {
  // The number of ancestors is the depth of the item, 0 for a root, so this bounds the recursion.
  if (ancestors.size() > static_cast<size_t>(kMaxTreeDepth))
    return;
  const std::string text = ItemText(tree, item);
  if (TreeTextMatches(text, search, matchCase, wholeName))
    hits.push_back(TreeHit{GetTreeItemPath(tree, item), text, TreeLocationText(ancestors)});
  // Pushed only after the item's own location was built, so an item is not listed among its
  // ancestors.
  ancestors.push_back(text);
  for (HTREEITEM child = Next(tree, TVGN_CHILD, item); child; child = Next(tree, TVGN_NEXT, child))
    Search(tree, child, search, matchCase, wholeName, ancestors, hits);
  ancestors.pop_back();
}

RECT ChildRect(HWND dialog, int id) {
  RECT rect{};
  HWND control = GetDlgItem(dialog, id);
  GetWindowRect(control, &rect);
  // With a count of 2 the rectangle is converted as two points, from screen to client coordinates
  // of the dialog.
  MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&rect), 2);
  return rect;
}

void AddColumn(HWND list, int index, const char* title, int width) {
  LVCOLUMNA column{};
  column.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_SUBITEM;
  column.pszText = const_cast<char*>(title);
  column.cx = width;
  column.iSubItem = index;
  SendMessageA(list, LVM_INSERTCOLUMNA, index, reinterpret_cast<LPARAM>(&column));
}

// Runs once for each opened dialog, before any resize is handled, and records the template's
// layout that LayOutDialog and the minimum size depend on.
void InitDialog(HWND dialog) {
  FindState& state = Find();
  state.dialog = dialog;
  RECT window{};
  GetWindowRect(dialog, &window);
  state.minimum = SIZE{window.right - window.left, window.bottom - window.top};
  GetClientRect(dialog, &state.clientAtStart);
  state.listAtStart = ChildRect(dialog, IDC_TREE_FIND_HITS);
  state.editAtStart = ChildRect(dialog, edt1);
  state.searchAtStart = ChildRect(dialog, IDOK);
  state.closeAtStart = ChildRect(dialog, IDCANCEL);
  HWND list = GetDlgItem(dialog, IDC_TREE_FIND_HITS);
  SendMessageA(list, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_FULLROWSELECT, LVS_EX_FULLROWSELECT);
  RECT client{};
  GetClientRect(list, &client);
  const int width = client.right - client.left;
  AddColumn(list, kColumnNumber, tolq::LoadText(IDS_FIND_COLUMN_NUMBER).c_str(), width / 10);
  AddColumn(list, kColumnText, tolq::LoadText(IDS_FIND_COLUMN_COMPONENT).c_str(), width * 2 / 5);
  // The last column takes what the integer divisions leave over: a width of 405 gives 40, 162 and
  // 203, which fills the list exactly.
  AddColumn(list, kColumnLocation, tolq::LoadText(IDS_FIND_COLUMN_LOCATION).c_str(),
            width - width / 10 - width * 2 / 5);
}

// The list and the search field grow to the right; the two buttons keep their distance
// from the right edge.
void LayOutDialog(HWND dialog) {
  const FindState& state = Find();
  RECT client{};
  GetClientRect(dialog, &client);
  // How far the client area differs from the start: 400 wide at first and 460 now gives 60, which
  // widens the list and the field by 60 and moves the buttons right by 60.
  const int grow = (client.right - client.left) - (state.clientAtStart.right - state.clientAtStart.left);
  const int growDown = (client.bottom - client.top) - (state.clientAtStart.bottom - state.clientAtStart.top);
  // Changes the size only. The clamp to 0 keeps a very small window from asking for a negative
  // width or height.
  auto stretch = [&](int id, const RECT& start, int down) {
    SetWindowPos(GetDlgItem(dialog, id), nullptr, 0, 0, std::max<int>(0, start.right - start.left + grow),
                 std::max<int>(0, start.bottom - start.top + down), SWP_NOMOVE | SWP_NOZORDER);
  };
  stretch(IDC_TREE_FIND_HITS, state.listAtStart, growDown);
  stretch(edt1, state.editAtStart, 0);
  for (const auto& [id, start] : {std::pair<int, RECT>{IDOK, state.searchAtStart}, {IDCANCEL, state.closeAtStart}})
    SetWindowPos(GetDlgItem(dialog, id), nullptr, start.left + grow, start.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  InvalidateRect(dialog, nullptr, TRUE);
}

// Rebuilds all rows from the hits. The visible number starts at 1, while the lParam holds the
// index from 0 that SelectedHit returns.
void FillList(HWND list, const std::vector<TreeHit>& hits) {
  SendMessageA(list, LVM_DELETEALLITEMS, 0, 0);
  for (size_t i = 0; i < hits.size(); ++i) {
    std::string number = std::to_string(i + 1);
    LVITEMA item{};
    item.mask = LVIF_TEXT | LVIF_PARAM;
    item.iItem = static_cast<int>(i);
    item.pszText = number.data();
    item.lParam = static_cast<LPARAM>(i);
    // The other two texts go to the row the control reports, which need not be the one asked for.
    const int row = static_cast<int>(SendMessageA(list, LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&item)));
    for (const auto& [column, text] : {std::pair<int, const std::string*>{kColumnText, &hits[i].text},
                                       {kColumnLocation, &hits[i].location}}) {
      LVITEMA sub{};
      sub.iSubItem = column;
      sub.pszText = const_cast<char*>(text->c_str());
      SendMessageA(list, LVM_SETITEMTEXTA, row, reinterpret_cast<LPARAM>(&sub));
    }
  }
}

// Forgets the previous result first, so when no structure tree is shown the list ends up empty and
// the user is told that nothing was found.
void RunSearch(const FINDREPLACEA& find) {
  FindState& state = Find();
  WaitCursor wait;
  state.document = nullptr;
  state.tree = nullptr;
  state.hits.clear();
  // The test for a window comes first because a record without a tree would otherwise match when
  // no tree is shown and both handles are null.
  for (DocumentRecord* record = FirstDocumentRecord(); record; record = record->next)
    if (record->treeWindow && record->treeWindow == ShownStructureTree()) {
      state.document = record;
      state.tree = record->treeWindow;
    }
  if (state.tree)
    state.hits = SearchTreeItems(state.tree, find.lpstrFindWhat ? find.lpstrFindWhat : "",
                                 (find.Flags & FR_MATCHCASE) != 0, (find.Flags & FR_WHOLEWORD) != 0);
  FillList(GetDlgItem(state.dialog, IDC_TREE_FIND_HITS), state.hits);
  if (state.hits.empty())
    ShowInfoById(IDS_TREE_NOTHING_FOUND);
}

// Returns the index into the hits of the selected row, or -1 without a selection.
int SelectedHit(HWND list) {
  const int row = static_cast<int>(SendMessageA(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
  if (row < 0)
    return -1;
  LVITEMA item{};
  item.mask = LVIF_PARAM;
  item.iItem = row;
  SendMessageA(list, LVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&item));
  return static_cast<int>(item.lParam);
}

// The tree item a command of the result list works on: the hit's item, or its parent.
HTREEITEM CommandItem(HWND list, UINT command) {
  const FindState& state = Find();
  // The document may have been closed or its tree rebuilt since the search. IsDocumentLinked has
  // to be asked before the record is read, since the stored pointer may be stale by then; a
  // different tree window makes the paths useless too.
  const int hit = SelectedHit(list);
  if (hit < 0 || static_cast<size_t>(hit) >= state.hits.size() || !state.document ||
      !IsDocumentLinked(state.document) || state.document->treeWindow != state.tree || !state.tree)
    return nullptr;
  // A copy, because going to the parent shortens it: {2, 0} becomes {2}, and {2} becomes the empty
  // path, which stands for the root.
  std::vector<int> path = state.hits[hit].path;
  if (command == IDC_TREE_OPEN_PARENT) {
    if (path.empty())
      return nullptr;  // the root has no parent
    path.pop_back();
  }
  HTREEITEM item = FindTreeItem(state.tree, path);
  // Null also when the item exists but cannot be opened; the menu grays its command on the same
  // answer.
  return item && TreeItemOpens(state.tree, item) ? item : nullptr;
}

// The lookup is repeated here, although the menu has already made it, because the commands also
// arrive from the keyboard and the tree may have changed in between.
void OpenHit(HWND list, UINT command) {
  HTREEITEM item = CommandItem(list, command);
  if (!item)
    return;
  DocumentRecord* document = Find().document;
  // When the document has a child record, the diagram window on display is the child's, so that
  // one is brought to the front before the tree selection moves.
  HWND shown = document->child ? document->child->views[kDiagramView] : document->views[kDiagramView];
  if (shown && App().mdiClient)
    SendMessageA(App().mdiClient, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(shown), 0);
  SendMessageA(Find().tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(item));
}

// Selects the row under the cursor when no row is selected.
void SelectRowUnderCursor(HWND list) {
  if (SendMessageA(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED) >= 0)
    return;
  LVHITTESTINFO hit{};
  // The position of the cursor now, in screen coordinates; the hit test needs it relative to the
  // list. A click beside the rows gives -1 and leaves the selection empty.
  GetCursorPos(&hit.pt);
  ScreenToClient(list, &hit.pt);
  const int row = static_cast<int>(SendMessageA(list, LVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit)));
  if (row < 0)
    return;
  LVITEMA item{};
  item.stateMask = item.state = LVIS_SELECTED | LVIS_FOCUSED;
  SendMessageA(list, LVM_SETITEMSTATE, row, reinterpret_cast<LPARAM>(&item));
}

// The menu of the result list at `at` (screen), for the selected hit.
void ShowHitMenuAt(HWND dialog, HWND list, POINT at) {
  HMENU menu = LoadMenuA(App().instance, MAKEINTRESOURCEA(IDM_TREE_FIND));
  HMENU popup = menu ? GetSubMenu(menu, 0) : nullptr;
  if (popup) {
    // Each command is tried without being carried out, so an entry is enabled exactly when OpenHit
    // would find an item for it.
    for (UINT command : {IDC_TREE_OPEN_ITEM, IDC_TREE_OPEN_PARENT})
      EnableMenuItem(popup, command, MF_BYCOMMAND | (CommandItem(list, command) ? MF_ENABLED : MF_GRAYED));
    // The choice comes back to the dialog as WM_COMMAND with the command's number, handled in the
    // hook procedure. The popup belongs to the loaded menu and goes with it below.
    TrackPopupMenu(popup, TPM_LEFTALIGN | TPM_RIGHTBUTTON, at.x, at.y, 0, dialog, nullptr);
  }
  if (menu)
    DestroyMenu(menu);
}

void ShowHitMenu(HWND dialog, HWND list) {
  SelectRowUnderCursor(list);
  POINT at{};
  GetCursorPos(&at);
  ShowHitMenuAt(dialog, list, at);
}

// The row keys work on: the selected one, else the focused one, which becomes selected.
int KeyboardRow(HWND list) {
  int row = static_cast<int>(SendMessageA(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
  if (row >= 0)
    return row;
  row = static_cast<int>(SendMessageA(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_FOCUSED));
  // Without selection and focus, as after a fresh search, the first row is used; -1 is left only
  // for an empty list.
  if (row < 0 && SendMessageA(list, LVM_GETITEMCOUNT, 0, 0) > 0)
    row = 0;
  if (row >= 0) {
    LVITEMA item{};
    item.stateMask = item.state = LVIS_SELECTED | LVIS_FOCUSED;
    SendMessageA(list, LVM_SETITEMSTATE, row, reinterpret_cast<LPARAM>(&item));
  }
  return row;
}

// The menu key (or Shift+F10) in the result list: the menu below the row keys work on.
void ShowHitMenuByKey(HWND dialog, HWND list) {
  const int row = KeyboardRow(list);
  RECT bounds{};
  // LVM_GETITEMRECT reads from `left` which part of the row is wanted before it overwrites the
  // rectangle, so this has to be set first.
  bounds.left = LVIR_LABEL;
  if (row < 0 || !SendMessageA(list, LVM_GETITEMRECT, row, reinterpret_cast<LPARAM>(&bounds)))
    GetClientRect(list, &bounds);
  // The lower left corner of the row's label, or of the whole list when there is no row to go by.
  POINT at{bounds.left, bounds.bottom};
  ClientToScreen(list, &at);
  ShowHitMenuAt(dialog, list, at);
}

// Enter while the result list has the focus opens the hit (the search button takes it
// elsewhere); false when it is not the list's.
bool OpenHitByKey(HWND dialog) {
  HWND list = GetDlgItem(dialog, IDC_TREE_FIND_HITS);
  if (!list || GetFocus() != list || KeyboardRow(list) < 0)
    return false;
  // The key counts as used even if the hit cannot be opened; otherwise Enter would start a new
  // search and replace the list.
  OpenHit(list, IDC_TREE_OPEN_ITEM);
  return true;
}

}  // namespace

std::vector<TreeHit> SearchTreeItems(HWND tree, const std::string& search, bool matchCase, bool wholeName) {
  std::vector<TreeHit> hits;
  std::vector<std::string> ancestors;
  // A tree control can have several top items, so the siblings of the first root are searched as
  // well. A null tree gives no hits.
  for (HTREEITEM root = tree ? Next(tree, TVGN_ROOT, nullptr) : nullptr; root; root = Next(tree, TVGN_NEXT, root))
    Search(tree, root, search, matchCase, wholeName, ancestors, hits);
  return hits;
}

HWND TreeFindDialog() { return Find().dialog; }

void ShowTreeFindDialog(HWND owner) {
  FindState& state = Find();
  if (state.dialog && IsWindow(state.dialog)) {
    SetFocus(state.dialog);
    return;
  }
  FindMessage();
  // FindTextA returns at once and the dialog goes on using this structure and the text buffer,
  // which is why both live in the static state and are filled anew only when no dialog is open.
  state.find = FINDREPLACEA{};
  state.find.lStructSize = sizeof state.find;
  state.find.hwndOwner = owner;
  state.find.hInstance = App().instance;
  state.find.Flags = FR_ENABLETEMPLATE | FR_ENABLEHOOK | FR_HIDEUPDOWN | FR_DOWN;
  state.find.lpstrFindWhat = state.text.data();
  state.find.wFindWhatLen = static_cast<WORD>(state.text.size());
  state.find.lpTemplateName = MAKEINTRESOURCEA(IDD_TREE_FIND);
  state.find.lpfnHook = TreeFindHookProc;
  if (HWND dialog = FindTextA(&state.find))
    ShowWindow(dialog, SW_SHOW);
}

// Closing is tested first, since it invalidates the window handle and the result; a search needs
// the dialog for its list. The message counts as handled even if neither applies.
bool HandleTreeFindMessage(UINT message, LPARAM lParam) {
  if (message != FindMessage() || !lParam)
    return false;
  const auto* find = reinterpret_cast<const FINDREPLACEA*>(lParam);
  FindState& state = Find();
  if (find->Flags & FR_DIALOGTERM) {
    state.dialog = nullptr;
    state.hits.clear();
    state.document = nullptr;
    state.tree = nullptr;
  } else if ((find->Flags & FR_FINDNEXT) && state.dialog) {
    RunSearch(*find);
  }
  return true;
}

// Returning 0 passes a message on to the common dialog's own handling, a nonzero value ends it
// here.
UINT_PTR CALLBACK TreeFindHookProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      InitDialog(dialog);
      return TRUE;
    case WM_GETMINMAXINFO:
      // Size messages can arrive before WM_INITDIALOG, when no layout is recorded yet; the
      // comparison lets them pass.
      if (Find().dialog == dialog) {
        auto* limits = reinterpret_cast<MINMAXINFO*>(lParam);
        limits->ptMinTrackSize = POINT{Find().minimum.cx, Find().minimum.cy};
      }
      return 0;
    case WM_SIZE:
      if (Find().dialog == dialog)
        LayOutDialog(dialog);
      return 0;
    case WM_NOTIFY: {
      const auto* header = reinterpret_cast<const NMHDR*>(lParam);
      if (!header || header->idFrom != IDC_TREE_FIND_HITS)
        return 0;
      if (header->code == static_cast<UINT>(NM_RCLICK))
        ShowHitMenu(dialog, header->hwndFrom);
      else if (header->code == static_cast<UINT>(NM_CLICK))
        SelectRowUnderCursor(header->hwndFrom);
      return 0;
    }
    case WM_CONTEXTMENU:
      // From the keyboard only (no position); a click reached the list's own notification.
      if (lParam == -1 && reinterpret_cast<HWND>(wParam) == GetDlgItem(dialog, IDC_TREE_FIND_HITS)) {
        ShowHitMenuByKey(dialog, reinterpret_cast<HWND>(wParam));
        return TRUE;
      }
      return 0;
    case WM_COMMAND:
      if (LOWORD(wParam) == IDC_TREE_OPEN_ITEM || LOWORD(wParam) == IDC_TREE_OPEN_PARENT) {
        OpenHit(GetDlgItem(dialog, IDC_TREE_FIND_HITS), LOWORD(wParam));
        return TRUE;
      }
      // IDOK is the search button, which Enter triggers from anywhere in the dialog. Only with the
      // focus in the list does it open a hit; else the 0 lets the search start.
      if (LOWORD(wParam) == IDOK && OpenHitByKey(dialog))
        return TRUE;
      return 0;
    default:
      return 0;
  }
}
