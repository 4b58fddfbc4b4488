/*
 * Keeps one tree control per document, made when the document is first activated, and shows the
 * current one in a docked dialog. Items carry their sub-centre number, and the path of these
 * numbers finds an item again after a rebuild and leads to its record in the engine. FillTree
 * builds a tree, and UpdateTreeItem brings it in line with changes reported to TreeControlProc. A
 * selection goes through OpenSelected, which closes what is open in the document's place and opens
 * the item's diagram. Selection changes that must open nothing run inside a QuietSelection.
 */
#include "ide/run/StructureTree.h"

#include <commctrl.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <map>
#include <set>

#include "engine/include/TolqMessages.h"
#include "ide/core/AppState.h"
#include "ide/core/DocumentRecord.h"
#include "ide/core/IdeRes.h"
#include "ide/dialogs/SmallDialogs.h"
#include "ide/documents/ComponentReplace.h"
#include "ide/documents/DocumentWindows.h"
#include "ide/documents/InPlaceDiagrams.h"
#include "ide/run/TreeFind.h"
#include "ide/shell/DockLayout.h"
#include "ide/shell/Palette.h"
#include "ide/core/ServiceSettings.h"

namespace {

constexpr const char* kWidthName = "TreeSize";
constexpr const char* kNoName = "noname";
constexpr const char* kInvisibleName = "editor";
// Given as the default when reading, so that a missing width can be told from a stored one.
constexpr int kMissingWidth = INT_MIN;
constexpr int kInset = 4;
constexpr UINT kTreeScrollTime = 100;
constexpr int kImageSize = 16;
// The position here is the image index, and InsertItem uses the item kind directly as that index.
// The marked images follow the plain ones in the same order, kTreeMarkedImage further on, so both
// halves must change together.
constexpr int kImageBitmaps[] = {IDB_TREE_INVISIBLE, IDB_TREE_SUBDIAGRAM, IDB_TREE_ELEMENTARY, IDB_TREE_NOOPEN,
                                 IDB_TREE_INVISIBLE_MARKED, IDB_TREE_SUBDIAGRAM_MARKED,
                                 IDB_TREE_ELEMENTARY_MARKED, IDB_TREE_NOOPEN_MARKED};

struct TreeState {
  HWND dialog = nullptr;
  HWND shown = nullptr;  // the tree control of the current document
  HIMAGELIST images = nullptr;
  TreeOptions options;
  int quiet = 0;                // selection changes are not acted upon while above 0
  bool replaceSuppressed = false;  // reports of replaced components are ignored meanwhile
};

TreeState& State() {
  static TreeState state;
  return state;
}

// Selection changes made by the tree's own work do not open anything.
class QuietSelection {
 public:
  // A count and not a flag: ShowDocument, FillTree and ShowOpenSubDiagram each open such a scope
  // inside the other, and the tree stays quiet until the outermost one ends.
  QuietSelection() { ++State().quiet; }
  ~QuietSelection() { --State().quiet; }
  QuietSelection(const QuietSelection&) = delete;
  QuietSelection& operator=(const QuietSelection&) = delete;
};

// Keeps the frame from drawing while the windows of a document change places.
class FrozenDrawing {
 public:
  // Windows lets one window at a time be locked, so the call can fail. The lock is lifted only if
  // this object got it, which leaves a lock held elsewhere alone.
  explicit FrozenDrawing(HWND window) : locked_(window && LockWindowUpdate(window)) {}
  ~FrozenDrawing() {
    if (locked_)
      LockWindowUpdate(nullptr);
  }
  FrozenDrawing(const FrozenDrawing&) = delete;
  FrozenDrawing& operator=(const FrozenDrawing&) = delete;

 private:
  bool locked_;
};

bool Flag(const std::string& name) { return ReadNumberSetting(name.c_str(), 0) != 0; }

// Null when the descriptor or its name record is missing; TreeItemText puts a substitute text in
// place of a null name.
const char* NameOf(const ComponentNode& node) {
  const NameRecord* names = node.descriptor ? node.descriptor->names : nullptr;
  return names ? names->name : nullptr;
}

int TypeFlags(const ComponentNode& node) { return node.descriptor ? node.descriptor->flags : 0; }

HTREEITEM InsertItem(HWND tree, HTREEITEM parent, const std::string& text, TreeItemKind kind, int subCentre) {
  TVINSERTSTRUCTA insert{};
  insert.hParent = parent;
  insert.hInsertAfter = TVI_LAST;
  insert.item.mask = TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_PARAM;
  insert.item.pszText = const_cast<char*>(text.c_str());
  insert.item.iImage = insert.item.iSelectedImage = kind;
  // Sorting, paths and the search for a child all read the sub-centre number from here, so it must
  // be set on each item.
  insert.item.lParam = subCentre;
  return reinterpret_cast<HTREEITEM>(SendMessageA(tree, TVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&insert)));
}

// Compares instead of subtracting, because a difference of two LPARAM values could overflow or
// lose its sign when cut to int.
int CALLBACK CompareSubCentres(LPARAM first, LPARAM second, LPARAM) {
  return first < second ? -1 : first > second ? 1 : 0;
}

void SortChildren(HWND tree, HTREEITEM parent) {
  TVSORTCB sort{parent, CompareSubCentres, 0};
  SendMessageA(tree, TVM_SORTCHILDRENCB, 0, reinterpret_cast<LPARAM>(&sort));
}

// Whether a component of a diagram gets an item with these options.
bool ShowsItem(const ComponentNode& node, const TreeOptions& options) {
  // A component with this name gets no item, whatever the options say.
  const char* name = NameOf(node);
  if (name && std::string(name) == kDebugInfoName)
    return false;
  const TreeItemKind kind = TreeKindOf(node);
  return !(kind == kTreeElementary && !options.showElementary) && !(kind == kTreeInvisible && !options.showInvisible);
}

// Whether the item of this component lists what its diagram holds.
bool ShowsChildren(const ComponentNode& node, const TreeOptions& options) {
  // A diagram that may not be opened still gets its item, but its contents are listed only with
  // `showInvisible`.
  return node.kind == KIND_DIAGRAM && (!(TypeFlags(node) & TYPEFLAG_NOOPEN) || options.showInvisible);
}

std::string ItemTextOf(const ComponentNode& node, TreeItemKind kind, EngineInstance* instance, int subCentre,
                       const TreeOptions& options) {
  return TreeItemText(NameOf(node), kind, instance->GetComponentNumber(node.identity), subCentre, options);
}

// The components of diagram record `number` that get items, by sub-centre number.
std::map<int, const ComponentNode*> ShownChildren(EngineInstance* instance, int number, const TreeOptions& options) {
  // When two shown nodes have the same element id, the first one stays, because emplace does not
  // replace an entry.
  std::map<int, const ComponentNode*> shown;
  const ComponentRecord* record = instance->GetComponent(number);
  std::set<const ComponentNode*> seen;  // a node list that runs into itself ends there
  for (const ComponentNode* node = record ? record->firstNode : nullptr; node && seen.insert(node).second;
       node = node->next)
    if (ShowsItem(*node, options))
      shown.emplace(node->elementId, node);
  return shown;
}

// Declared ahead because this function and InsertComponentItem call each other.
void InsertChildren(HWND tree, HTREEITEM parent, EngineInstance* instance, int number, const TreeOptions& options,
                    std::set<int>& path);

HTREEITEM InsertComponentItem(HWND tree, HTREEITEM parent, const ComponentNode& node, EngineInstance* instance,
                              const TreeOptions& options, std::set<int>& path) {
  const TreeItemKind kind = TreeKindOf(node);
  HTREEITEM item =
      InsertItem(tree, parent, ItemTextOf(node, kind, instance, node.elementId, options), kind, node.elementId);
  // For a diagram, `identity` is the number of the record with its contents, so the walk goes on
  // there.
  if (item && ShowsChildren(node, options))
    InsertChildren(tree, item, instance, node.identity, options, path);
  return item;
}

// The items of the components of diagram record `number` under `parent`, recursively.
void InsertChildren(HWND tree, HTREEITEM parent, EngineInstance* instance, int number, const TreeOptions& options,
                    std::set<int>& path) {
  // `path` holds the record numbers from the start of the walk down to this one, not all records
  // seen so far.
  if (path.size() >= static_cast<size_t>(kMaxTreeDepth) || !path.insert(number).second)
    return;  // too deep, or a record that contains itself
  for (const auto& [subCentre, node] : ShownChildren(instance, number, options))
    InsertComponentItem(tree, parent, *node, instance, options, path);
  SortChildren(tree, parent);
  // Taken out again so that the same diagram can be listed in several places. If record 7 is used
  // twice side by side, both items list its contents; if 7 holds itself, the inner item stays
  // without children.
  path.erase(number);
}

HTREEITEM NextItem(HWND tree, UINT relation, HTREEITEM item) {
  return reinterpret_cast<HTREEITEM>(SendMessageA(tree, TVM_GETNEXTITEM, relation, reinterpret_cast<LPARAM>(item)));
}

HTREEITEM RootItem(HWND tree) { return NextItem(tree, TVGN_ROOT, nullptr); }
HTREEITEM Selected(HWND tree) { return NextItem(tree, TVGN_CARET, nullptr); }

// Calls `visit` with each child item of `parent` and its sub-centre number.
template <class Visit>
void ForEachChild(HWND tree, HTREEITEM parent, Visit visit) {
  // The next sibling is asked for after `visit` returns, so `visit` must not delete the child it
  // is given.
  for (HTREEITEM child = NextItem(tree, TVGN_CHILD, parent); child; child = NextItem(tree, TVGN_NEXT, child)) {
    TVITEMA item{};
    item.mask = TVIF_PARAM | TVIF_IMAGE | TVIF_HANDLE;
    item.hItem = child;
    SendMessageA(tree, TVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&item));
    // The third argument is the image index, from which the kind and the mark can be read.
    visit(child, static_cast<int>(item.lParam), item.iImage);
  }
}

// The text is asked for only when a buffer is given. The structure starts zeroed, so number and
// image are 0 when no item can be read.
TVITEMA ReadItem(HWND tree, HTREEITEM handle, char* text = nullptr, int size = 0) {
  TVITEMA item{};
  item.mask = TVIF_PARAM | TVIF_IMAGE | TVIF_HANDLE | (text ? TVIF_TEXT : 0);
  item.hItem = handle;
  item.pszText = text;
  item.cchTextMax = size;
  SendMessageA(tree, TVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&item));
  return item;
}

// Asks for the first child each time, because a deleted item cannot lead to its sibling. A delete
// that fails ends the loop, which would otherwise meet the same child forever.
void DeleteChildren(HWND tree, HTREEITEM parent) {
  while (HTREEITEM child = NextItem(tree, TVGN_CHILD, parent))
    if (!SendMessageA(tree, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(child)))
      break;
}

// The change notices arrive while the message is being sent, so quiet has to last no longer than
// this call.
void Reselect(HWND tree, HTREEITEM item) {
  QuietSelection quiet;
  SendMessageA(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(item));
}

// The children of the item get the marked image when their numbers are listed, else the
// plain one.
void MarkChildrenOf(HWND tree, HTREEITEM parent, const std::set<int>& marked) {
  ForEachChild(tree, parent, [&](HTREEITEM child, int subCentre, int image) {
    // The old mark is taken off first, so marking an item twice does not move its image index
    // beyond the marked images.
    const int plain = image % kTreeMarkedImage;
    TVITEMA item{};
    item.mask = TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_HANDLE;
    item.hItem = child;
    item.iImage = item.iSelectedImage = plain + (marked.count(subCentre) ? kTreeMarkedImage : 0);
    SendMessageA(tree, TVM_SETITEMA, 0, reinterpret_cast<LPARAM>(&item));
  });
}

void MarkChildren(HWND tree, const int32_t* numbers, int count) {
  // The count comes with a message and is held between 0 and 65536. A null array gives an empty
  // set, which takes the marks off the children of the selected item.
  const std::set<int> marked(numbers, numbers + (numbers ? std::clamp(count, 0, 1 << 16) : 0));
  MarkChildrenOf(tree, Selected(tree), marked);
}

DocumentRecord* DocumentOfTree(HWND tree) {
  for (DocumentRecord* record = FirstDocumentRecord(); record; record = record->next)
    if (record->treeWindow == tree)
      return record;
  return nullptr;
}

// The open sub-diagram's current state under its item, in place of the root's.
void ShowOpenSubDiagram(HWND tree, const DocumentRecord* record) {
  HTREEITEM item = Selected(tree);
  // The root item stands for the document itself, so the sub-diagram's contents are put below
  // another selected item or nowhere.
  if (!record->child || !record->child->instance || !item || item == RootItem(tree))
    return;
  QuietSelection quiet;
  DeleteChildren(tree, item);
  // A new set, because record numbers in the sub-diagram's instance have nothing to do with those
  // of the document's instance.
  std::set<int> walked;
  // The sub-diagram is an instance of its own here, so its contents start at its top record and
  // not at the number it has in the document.
  InsertChildren(tree, item, record->child->instance, kTopRecordNumber, State().options, walked);
  SendMessageA(tree, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(item));
}

// The whole tree of the document's diagram, the root expanded; the item selected before
// (the root in a new tree) is selected again.
void FillTree(HWND tree, DocumentRecord* record) {
  QuietSelection quiet;
  // Read before the items are deleted: their handles end with them, while the path can be followed
  // in the new tree. In an empty tree the path is empty and leads to the root.
  const std::vector<int> selectedPath = GetTreeItemPath(tree, Selected(tree));
  SendMessageA(tree, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(TVI_ROOT));
  EngineInstance* instance = record ? record->instance : nullptr;
  const InfoRecord* info = instance ? instance->GetInfo() : nullptr;
  if (!info || !info->root)
    return;
  const TreeOptions& options = State().options;
  const ComponentNode& root = *info->root;
  HTREEITEM item = InsertItem(tree, TVI_ROOT,
                              TreeItemText(NameOf(root), kTreeSubDiagram,
                                           instance->GetComponentNumber(root.identity), 0, options),
                              kTreeSubDiagram, 0);
  std::set<int> path;
  if (item)
    InsertChildren(tree, item, instance, kTopRecordNumber, options, path);
  SendMessageA(tree, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(item));
  HTREEITEM again = FindTreeItem(tree, selectedPath);
  // When the former item no longer exists, the root is selected instead.
  SendMessageA(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(again ? again : item));
  // Comes last because it works on the selection that was just restored.
  ShowOpenSubDiagram(tree, record);
}

DocumentRecord* TreeOwner(DocumentRecord* record);

void SetItemLook(HWND tree, HTREEITEM handle, const std::string& text, TreeItemKind kind) {
  // The mark is kept nowhere but in the image index, so it is read from there and put on the new
  // image.
  const bool marked = ReadItem(tree, handle).iImage >= kTreeMarkedImage;
  TVITEMA item{};
  item.mask = TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_HANDLE;
  item.hItem = handle;
  item.pszText = const_cast<char*>(text.c_str());
  item.iImage = item.iSelectedImage = kind + (marked ? kTreeMarkedImage : 0);
  SendMessageA(tree, TVM_SETITEMA, 0, reinterpret_cast<LPARAM>(&item));
}

// What an item shows: the component, the instance that holds it and the number of its
// diagram record (0: none).
struct ItemSource {
  const ComponentNode* node = nullptr;
  EngineInstance* instance = nullptr;
  int record = 0;
};

// Brings the item in line with its component: text and image (the marked state kept) and,
// with children, the children of its diagram, existing ones updated, new ones inserted, the
// ones gone or no longer shown deleted, sorted. The selected item (not the root) shows the
// diagram of the sub-diagram opened in its place when there is one.
void UpdateItem(HWND tree, HTREEITEM item, ItemSource source, int subCentre, bool withChildren,
                const DocumentRecord* inPlace, std::set<int>& path) {
  const bool isRoot = item == RootItem(tree);
  const TreeOptions& options = State().options;
  // `look` gives the item's text and image, `below` its children. They differ when the diagram
  // open in place has no root component to show: the look then stays with the document's own
  // component.
  ItemSource look = source;
  ItemSource below = source;
  std::set<int> ownPath;  // record numbers of the sub-diagram open in the item's place
  std::set<int>* walked = &path;
  if (inPlace && inPlace->instance && source.instance != inPlace->instance && !isRoot && item == Selected(tree)) {
    below = ItemSource{source.node, inPlace->instance, kTopRecordNumber};
    const InfoRecord* info = inPlace->instance->GetInfo();
    if (info && info->root)
      look = below = ItemSource{info->root, inPlace->instance, kTopRecordNumber};
    // One item at most stands for the open sub-diagram, so the items below it are not compared
    // again. They are walked with a set of their own, since their record numbers come from the
    // other instance.
    inPlace = nullptr;
    walked = &ownPath;
  }
  const TreeItemKind kind = isRoot ? kTreeSubDiagram : TreeKindOf(*look.node);
  SetItemLook(tree, item, ItemTextOf(*look.node, kind, look.instance, subCentre, options), kind);
  if (!withChildren)
    return;
  std::map<int, const ComponentNode*> wanted;
  // When the walk is not allowed, `wanted` stays empty, and the loop below then collects all
  // present children for deletion.
  const bool walk = below.record && (isRoot || ShowsChildren(*below.node, options)) &&
                    walked->size() < static_cast<size_t>(kMaxTreeDepth) && walked->insert(below.record).second;
  if (walk)
    wanted = ShownChildren(below.instance, below.record, options);
  // With the items 2, 3 and 5 present and 3, 5 and 8 wanted, 3 and 5 are updated and leave
  // `wanted`, 2 is deleted and 8 is inserted. The deletions wait until ForEachChild has ended, as
  // it still needs each child to reach the next.
  std::vector<HTREEITEM> gone;
  ForEachChild(tree, item, [&](HTREEITEM child, int number, int) {
    const auto found = wanted.find(number);
    if (found == wanted.end()) {
      gone.push_back(child);
      return;
    }
    const ComponentNode* node = found->second;
    // Taken out at once, so that a second item with the same number counts as gone. The node was
    // read first because the iterator ends with the erase.
    wanted.erase(found);
    UpdateItem(tree, child, ItemSource{node, below.instance, node->kind == KIND_DIAGRAM ? node->identity : 0}, number,
               true, inPlace, *walked);
  });
  for (HTREEITEM child : gone)
    SendMessageA(tree, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(child));
  for (const auto& [number, node] : wanted)
    InsertComponentItem(tree, item, *node, below.instance, options, *walked);
  // New items were added at the end, so the order by number has to be made again.
  SortChildren(tree, item);
  // Erased only when this call inserted it. Otherwise the number belongs to a call further up,
  // which still needs it to stop a record that contains itself.
  if (walk)
    walked->erase(below.record);
}

// The component an item stands for in the document's diagram: the root component for the
// root item, else the node its path reaches.
ItemSource SourceOf(HWND tree, HTREEITEM item, EngineInstance* instance) {
  const InfoRecord* info = instance ? instance->GetInfo() : nullptr;
  if (!info || !info->root || !item)
    return {};
  std::vector<int> path = GetTreeItemPath(tree, item);
  // An empty path means the root item, which has no number within a parent record.
  if (path.empty())
    return ItemSource{info->root, instance, kTopRecordNumber};
  // For the path {4, 7} the record reached through {4} is searched for the node with the element
  // id 7; for {7} it is the top record. A `holder` of 0 means that the way there no longer exists.
  const int subCentre = path.back();
  path.pop_back();
  const int holder = path.empty() ? kTopRecordNumber : ResolveElementPath(instance, path);
  const ComponentRecord* record = holder ? instance->GetComponent(holder) : nullptr;
  std::set<const ComponentNode*> seen;
  for (const ComponentNode* node = record ? record->firstNode : nullptr; node && seen.insert(node).second;
       node = node->next)
    if (node->elementId == subCentre)
      return ItemSource{node, instance, node->kind == KIND_DIAGRAM ? node->identity : 0};
  return {};
}

// The item and, with children, everything below it again from the document's diagram; an
// item whose component is gone is deleted (the selected one stays until the selection moves).
void UpdateTreeItem(HWND tree, HTREEITEM item, DocumentRecord* record, bool withChildren) {
  if (!tree || !item || !record || !record->instance)
    return;
  QuietSelection quiet;
  const ItemSource source = SourceOf(tree, item, record->instance);
  if (!source.node) {
    // If the selected item were deleted, the control would select another one by itself.
    if (item != Selected(tree))
      SendMessageA(tree, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(item));
    return;
  }
  std::set<int> path;
  UpdateItem(tree, item, source, static_cast<int>(ReadItem(tree, item).lParam), withChildren, record->child, path);
  // The root and the item open in the document's place show what they hold, also when
  // their first children came only now.
  if (withChildren && (item == RootItem(tree) || item == Selected(tree)))
    SendMessageA(tree, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(item));
}

// The selected item's text and image from the root component of the document that reports
// (the sub-diagram open in its place, or the document itself); a sub-diagram's report also
// brings the item's children in line with it.
void RefreshSelectedItem(HWND tree, DocumentRecord* reporting, DocumentRecord* owner) {
  HTREEITEM item = Selected(tree);
  if (!item)
    return;
  QuietSelection quiet;
  // A report from a sub-diagram needs the full update, which takes the item's look and children
  // from the diagram open in its place.
  if (reporting != owner && item != RootItem(tree)) {
    UpdateTreeItem(tree, item, owner, true);
    return;
  }
  const InfoRecord* info = reporting->instance ? reporting->instance->GetInfo() : nullptr;
  if (!info || !info->root)
    return;
  const TreeItemKind kind = item == RootItem(tree) ? kTreeSubDiagram : TreeKindOf(*info->root);
  const int subCentre = static_cast<int>(ReadItem(tree, item).lParam);
  SetItemLook(tree, item, ItemTextOf(*info->root, kind, reporting->instance, subCentre, State().options), kind);
}

// The child of the selected item with that sub-centre number, or null.
HTREEITEM ChildOfSelected(HWND tree, int subCentre) {
  HTREEITEM found = nullptr;
  ForEachChild(tree, Selected(tree), [&](HTREEITEM child, int number, int) {
    if (number == subCentre && !found)
      found = child;
  });
  return found;
}

void DeleteChildItem(HWND tree, int subCentre) {
  if (HTREEITEM found = ChildOfSelected(tree, subCentre))
    SendMessageA(tree, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(found));
}

// Runs without a QuietSelection, so the change notice reaches OpenSelected and the child's diagram
// opens, unless a caller is quiet already.
void SelectChild(HWND tree, int subCentre) {
  if (HTREEITEM found = ChildOfSelected(tree, subCentre))
    SendMessageA(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(found));
}

// The editor's reports to a document's tree: a component came, went or changed (the items
// concerned follow the diagram, the others stay as they are), components were marked, one
// is to be selected.
LRESULT CALLBACK TreeControlProc(HWND tree, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR) {
  switch (message) {
    case HM_TREESUPPRESS:
      // The flag belongs to the shared state, so it holds for the trees of all documents and not
      // just for this control.
      State().replaceSuppressed = wParam != 0;
      return 0;
    case HM_TREEREPLACE:
      if (State().replaceSuppressed)
        return 0;
      [[fallthrough]];
    case HM_TREEINSERT:
    case HM_TREEDELETE:
    case HM_TREEREFRESH:
    case HM_TREEFOLLOW: {
      // lParam is the document that reports, which may be a sub-diagram open in place; TreeOwner
      // leads from it to the document that has the tree. A report that reaches another document's
      // tree is dropped. An insert or a replacement updates the selected item with everything
      // below it.
      auto* reporting = reinterpret_cast<DocumentRecord*>(lParam);
      DocumentRecord* owner = TreeOwner(reporting);
      if (!reporting || !owner || owner->treeWindow != tree)
        return 0;
      // An empty tree has no item to update, so the first report of whatever kind fills it
      // completely.
      if (!RootItem(tree))
        FillTree(tree, owner);
      else if (message == HM_TREEDELETE)
        DeleteChildItem(tree, static_cast<int>(wParam));
      else if (message == HM_TREEREFRESH)
        RefreshSelectedItem(tree, reporting, owner);
      else if (message == HM_TREEFOLLOW)
        UpdateTreeItem(tree, RootItem(tree), owner, true);
      else
        UpdateTreeItem(tree, Selected(tree), owner, true);
      return 0;
    }
    case HM_MARKED:
      // wParam: the editor's pair {marked element ids, their count}.
      if (const auto* pair = reinterpret_cast<const int32_t*>(wParam))
        MarkChildren(tree, reinterpret_cast<const int32_t*>(static_cast<intptr_t>(pair[0])), pair[1]);
      return 0;
    case HM_TREESELECT:
      SelectChild(tree, static_cast<int>(wParam));
      return 0;
    default:
      return DefSubclassProc(tree, message, wParam, lParam);
  }
}

// A right click on a component of the diagram shown marks it there: alone, or with Shift
// added to or taken from the marked ones.
void MarkFromTree(HWND tree) {
  TVHITTESTINFO hit{};
  // The right-click notice brings no position, so the cursor's present one is used.
  GetCursorPos(&hit.pt);
  ScreenToClient(tree, &hit.pt);
  const auto item = reinterpret_cast<HTREEITEM>(SendMessageA(tree, TVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit)));
  // The children of the selected item are the components of the diagram shown. A click on an item
  // at another level is ignored, because its number would mean something in a different diagram.
  const HTREEITEM selected = Selected(tree);
  if (!item || !selected ||
      reinterpret_cast<HTREEITEM>(SendMessageA(tree, TVM_GETNEXTITEM, TVGN_PARENT, reinterpret_cast<LPARAM>(item))) !=
          selected)
    return;
  DocumentRecord* record = DocumentOfTree(tree);
  if (!record || !record->instance)
    return;
  int subCentre = 0;
  int image = 0;
  ForEachChild(tree, selected, [&](HTREEITEM child, int number, int shown) {
    if (child == item) {
      subCentre = number;
      image = shown;
    }
  });
  if (GetKeyState(VK_SHIFT) < 0) {
    // Whether the component is marked is read from its image, which HM_MARKED keeps up to date.
    GUIMESSAGE toggle{image >= kTreeMarkedImage ? GUIMSG_UNSELECT : GUIMSG_SELECTONLY, nullptr, 0, nullptr};
    record->instance->SendGuiToNode(subCentre, &toggle);
    return;
  }
  // GUIMSG_SELECTONLY to one node is also what adds a mark with Shift, so the others have to be
  // unselected first.
  GUIMESSAGE none{GUIMSG_UNSELECT, nullptr, 0, nullptr};
  record->instance->SendGuiMessage(&none);
  GUIMESSAGE one{GUIMSG_SELECTONLY, nullptr, 0, nullptr};
  record->instance->SendGuiToNode(subCentre, &one);
}

void ActivateDocumentView(DocumentRecord* record) {
  // The stored view is limited to a valid index. When its window is missing or hidden, the diagram
  // view is activated instead.
  const int active = std::clamp<int>(record->activeView, 0, kViewCount - 1);
  HWND shown = record->views[active];
  HWND window = shown && (GetWindowLongA(shown, GWL_STYLE) & WS_VISIBLE) ? shown : record->views[kDiagramView];
  if (window && App().mdiClient)
    SendMessageA(App().mdiClient, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(window), 0);
}

// Closes what is open in the document's place. When the changes of a closed sub-diagram
// were dropped, the item it was opened from shows the root's diagram again.
bool CloseOpenSubDiagrams(HWND tree, DocumentRecord* record, HTREEITEM previous) {
  DocumentRecord* chain = record->child;
  if (!chain)
    return true;
  // The path is kept because the handle may be gone by the time the item is looked for again.
  const std::vector<int> previousPath = GetTreeItemPath(tree, previous);
  if (previous)
    MarkChildrenOf(tree, previous, {});
  DocumentRecord* innermost = chain;
  // The depth limit ends the walk even if the chain of children should run in a circle.
  for (int depth = 0; innermost->child && depth < kMaxTreeDepth; ++depth)
    innermost = innermost->child;
  // Read before the chain is closed, because the innermost document may no longer exist
  // afterwards.
  const bool modified = innermost->instance && innermost->instance->IsModified();
  // Unhooked during the close. It is hooked on again only when the close was refused and the
  // sub-diagram is still in the document list.
  record->child = nullptr;
  if (!CloseSubDiagramChain(chain)) {
    if (IsDocumentLinked(chain))
      record->child = chain;
    return false;
  }
  // Both answers are taken here and not in the condition below, where the second call would be
  // skipped whenever the first gave true.
  const bool writtenBack = TakeWriteBackAnswer();
  const bool writtenIntoAll = TakeWriteAllAnswer();
  if (modified && !writtenBack && !writtenIntoAll)
    if (HTREEITEM item = FindTreeItem(tree, previousPath))
      RebuildTreeItem(tree, item, record->instance);
  return true;
}

// A new item was selected: whatever is open in the document's place closes, and the item's
// sub-diagram opens there.
void OpenSelected(HWND tree, HTREEITEM previous, HTREEITEM selected) {
  if (State().quiet)
    return;
  DocumentRecord* record = DocumentOfTree(tree);
  if (!record || !record->instance)
    return;
  // The control has already moved the selection when this runs, so for an item that does not open
  // it is moved back quietly.
  if (!TreeItemOpens(tree, selected)) {
    Reselect(tree, previous);
    return;
  }
  WaitCursor wait;
  FrozenDrawing frozen(App().frame);
  // Must be read before the close, which can rebuild items and so end the handle `selected`.
  const std::vector<int> path = GetTreeItemPath(tree, selected);
  if (!CloseOpenSubDiagrams(tree, record, previous)) {
    Reselect(tree, previous);
    return;
  }
  // Rebuilt items have new handles: the selection follows the path.
  HTREEITEM target = FindTreeItem(tree, path);
  if (target != Selected(tree))
    Reselect(tree, target ? target : RootItem(tree));
  // An empty path is the root item: nothing is left to open, and the document's own view comes
  // forward. The same happens when the chosen item vanished during the close.
  if (path.empty() || !target) {
    ActivateDocumentView(record);
    return;
  }
  GUIMESSAGE marking{GUIMSG_MARKEDREQUEST, nullptr, 0, nullptr};
  record->instance->SendGuiMessage(&marking);
  if (!OpenSubDiagramInPlace(record, path, false))
    Reselect(tree, RootItem(tree));  // an item that cannot be opened is not selected
}

HIMAGELIST MakeImages() {
  HIMAGELIST images = ImageList_Create(kImageSize, kImageSize, ILC_COLOR24 | ILC_MASK, 8, 0);
  for (int id : kImageBitmaps) {
    HBITMAP bitmap = LoadBitmapA(App().instance, MAKEINTRESOURCEA(id));
    // White becomes the transparent colour. The image list keeps its own copy, so the bitmap can
    // be deleted right afterwards.
    ImageList_AddMasked(images, bitmap, RGB(255, 255, 255));
    if (bitmap)
      DeleteObject(bitmap);
  }
  return images;
}

RECT TreeControlArea(HWND dialog) {
  RECT client{};
  GetClientRect(dialog, &client);
  RECT button{};
  GetWindowRect(GetDlgItem(dialog, IDC_TREE_FIND), &button);
  const int buttonHeight = button.bottom - button.top;
  // For a client area of 200 by 400 and a button 20 high, the tree goes from (4, 4) to (196, 372).
  // The buttons then stand at 376 and leave 4 pixels below them. In a very small window the size
  // becomes 0 and not negative.
  return RECT{kInset, kInset, std::max<LONG>(kInset, client.right - kInset),
              std::max<LONG>(kInset, client.bottom - 2 * kInset - buttonHeight)};
}

void LayOut(HWND dialog) {
  const RECT area = TreeControlArea(dialog);
  // Hidden trees are moved as well, so that one has the right size when its document becomes
  // current.
  for (DocumentRecord* record = FirstDocumentRecord(); record; record = record->next)
    if (record->treeWindow)
      MoveWindow(record->treeWindow, area.left, area.top, area.right - area.left, area.bottom - area.top, TRUE);
  int x = area.left;
  for (int id : {IDC_TREE_FIND, IDC_TREE_OPTIONS}) {
    HWND button = GetDlgItem(dialog, id);
    RECT bounds{};
    GetWindowRect(button, &bounds);
    SetWindowPos(button, nullptr, x, area.bottom + kInset, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    x += bounds.right - bounds.left + kInset;
  }
  PlaceMdiClient();
}

void PlaceAtRight(HWND dialog, int width) {
  const RECT area = TreeArea(CurrentDockMetrics(), width);
  MoveWindow(dialog, area.left, area.top, area.right - area.left, area.bottom - area.top, TRUE);
}

int Width(HWND dialog) {
  RECT own{};
  GetWindowRect(dialog, &own);
  return own.right - own.left;
}

// Shows the tree of the document (of its root when it is opened in place), made on first use.
// The document whose tree shows the record: its root when it is opened in place (also while
// it opens, before it knows its root).
DocumentRecord* TreeOwner(DocumentRecord* record) {
  if (!record || record->root)
    return record ? record->root : nullptr;
  for (DocumentRecord* other = FirstDocumentRecord(); other; other = other->next)
    if (other->child == record)
      return other->root ? other->root : other;
  return record;
}

void ShowDocument(DocumentRecord* record) {
  TreeState& state = State();
  QuietSelection quiet;
  // From here on `record` is the document that owns the tree, so a sub-diagram opened in place
  // shows the tree of its root.
  record = TreeOwner(record);
  HWND tree = record ? record->treeWindow : nullptr;
  if (record && !tree && record->instance) {
    const RECT area = TreeControlArea(state.dialog);
    tree = CreateWindowExA(WS_EX_CLIENTEDGE, WC_TREEVIEWA, "",
                           WS_CHILD | WS_BORDER | TVS_HASLINES | TVS_LINESATROOT | TVS_HASBUTTONS | TVS_SHOWSELALWAYS,
                           area.left, area.top, area.right - area.left, area.bottom - area.top, state.dialog, nullptr,
                           App().instance, nullptr);
    if (tree) {
      SendMessageA(tree, TVM_SETSCROLLTIME, kTreeScrollTime, 0);
      SendMessageA(tree, WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT)), FALSE);
      SendMessageA(tree, TVM_SETIMAGELIST, TVSIL_NORMAL, reinterpret_cast<LPARAM>(state.images));
      // Stored before the control is subclassed, because TreeControlProc takes reports only when
      // the owner's `treeWindow` is this control.
      record->treeWindow = tree;
      SetWindowSubclass(tree, TreeControlProc, 0, 0);
      FillTree(tree, record);
    }
  }
  // The control shown before may have been destroyed with its document, so its handle is tested
  // first.
  if (state.shown && state.shown != tree && IsWindow(state.shown))
    ShowWindow(state.shown, SW_HIDE);
  state.shown = tree;
  if (tree)
    ShowWindow(tree, SW_SHOW);
}

void Init(HWND dialog) {
  TreeState& state = State();
  // Set before the window is moved: TreeDlgProc ignores WM_SIZE until it finds its dialog here.
  state.dialog = dialog;
  App().structureWindow = dialog;
  const std::string section = ComputerSettingsSection();
  const int stored = ReadSectionNumber(section.c_str(), kWidthName, kMissingWidth);
  PlaceAtRight(dialog, RestoredDockWidth(stored, stored != kMissingWidth, CurrentDockMetrics().frameWidth));
  LayOut(dialog);
}

void Destroy(HWND dialog) {
  TreeState& state = State();
  // The width has to be read now, while the window still has its rectangle.
  WriteSectionNumber(ComputerSettingsSection().c_str(), kWidthName, Width(dialog));
  for (DocumentRecord* record = FirstDocumentRecord(); record; record = record->next)
    record->treeWindow = nullptr;  // destroyed with the window
  if (App().structureWindow == dialog)
    App().structureWindow = nullptr;
  // A tree view does not destroy the normal image list it was given, so this is done here once for
  // all trees.
  if (state.images)
    ImageList_Destroy(state.images);
  state = TreeState{};
}

}  // namespace

TreeOptions ReadTreeOptions() {
  TreeOptions options;
  options.showElementary = Flag("TreeShowElem");
  options.showType = Flag("TreeShowType");
  options.showSubCentre = Flag("TreeShowSzNr");
  // Takes both settings; one that is missing counts as 0, so by default nothing invisible is
  // listed.
  options.showInvisible = Flag("TreeShowInvObj") && Flag("InternalUse");
  return options;
}

TreeItemKind TreeKindOf(const ComponentNode& node) {
  const int flags = node.descriptor ? node.descriptor->flags : 0;
  // The order of the tests decides: a node that is no diagram is invisible whatever its flags say,
  // and a diagram with both flags counts as one that may not be opened.
  if (node.kind != KIND_DIAGRAM)
    return kTreeInvisible;
  if (flags & TYPEFLAG_NOOPEN)
    return kTreeNoOpen;
  if (flags & TYPEFLAG_SINGLEELEMENT)
    return kTreeElementary;
  return kTreeSubDiagram;
}

std::string TreeItemText(const char* name, TreeItemKind kind, int type, int subCentre, const TreeOptions& options) {
  // An empty name is treated like a missing one.
  const char* shown = name && *name ? name : kind == kTreeInvisible ? kInvisibleName : kNoName;
  char suffix[64] = {};
  // With type 12 and sub-centre 3 the name is followed by " [T12 - S3]", " [S3]" or " [T12]". The
  // longest suffix, with two numbers of 11 characters, fits the 64 bytes easily.
  if (options.showSubCentre && options.showType)
    std::snprintf(suffix, sizeof suffix, " [T%d - S%d]", type, subCentre);
  else if (options.showSubCentre)
    std::snprintf(suffix, sizeof suffix, " [S%d]", subCentre);
  else if (options.showType)
    std::snprintf(suffix, sizeof suffix, " [T%d]", type);
  return std::string(shown) + suffix;
}

bool TreeTextMatches(const std::string& text, const std::string& search, bool matchCase, bool wholeName) {
  std::string item = text;
  std::string wanted = search;
  // Both texts are copies, so they can be put into lower case in place without touching the
  // caller's strings.
  if (!matchCase) {
    CharLowerBuffA(item.data(), static_cast<DWORD>(item.size()));
    CharLowerBuffA(wanted.data(), static_cast<DWORD>(wanted.size()));
  }
  // An empty search is found in every text, but as a whole name it matches just an empty one.
  return wholeName ? item == wanted : item.find(wanted) != std::string::npos;
}

// The ancestors "Plant" and "Tank" give "<Plant><Tank>"; an empty list gives an empty text.
std::string TreeLocationText(const std::vector<std::string>& ancestors) {
  std::string location;
  for (const std::string& ancestor : ancestors)
    location += "<" + ancestor + ">";
  return location;
}

bool TreeItemOpens(HWND tree, HTREEITEM item) {
  if (!tree || !item)
    return false;
  if (item == RootItem(tree))
    return true;
  // The kind is read back from the image index after the mark is taken off. Without that a marked
  // item would match none of the kinds below.
  const TreeItemKind kind = static_cast<TreeItemKind>(ReadItem(tree, item).iImage % kTreeMarkedImage);
  return kind == kTreeSubDiagram ||
         (State().options.showInvisible && (kind == kTreeElementary || kind == kTreeNoOpen));
}

HWND ShownStructureTree() { return State().shown; }

// An empty path gives the root item. Once a step finds no child, the result stays null for the
// rest of the path.
HTREEITEM FindTreeItem(HWND tree, const std::vector<int>& path) {
  HTREEITEM item = tree ? RootItem(tree) : nullptr;
  for (int subCentre : path) {
    HTREEITEM found = nullptr;
    if (item)
      ForEachChild(tree, item, [&](HTREEITEM child, int number, int) {
        if (number == subCentre && !found)
          found = child;
      });
    item = found;
  }
  return item;
}

std::vector<int> GetTreeItemPath(HWND tree, HTREEITEM item) {
  std::vector<int> path;
  // The root has no parent and adds no number, so it gives an empty path. An item 7 below an item
  // 4 below the root gives {4, 7}. The length test ends the climb in a tree that is too deep.
  for (HTREEITEM parent = item ? NextItem(tree, TVGN_PARENT, item) : nullptr;
       parent && path.size() <= static_cast<size_t>(kMaxTreeDepth); item = parent, parent = NextItem(tree, TVGN_PARENT, item))
    path.insert(path.begin(), static_cast<int>(ReadItem(tree, item).lParam));
  return path;
}

// Deletes and inserts everything below the item, unlike UpdateItem, which keeps the items that
// still fit. Handles of items below are not valid afterwards; the item itself keeps its handle,
// text and image.
void RebuildTreeItem(HWND tree, HTREEITEM item, EngineInstance* instance) {
  if (!tree || !item || !instance)
    return;
  QuietSelection quiet;
  const int number = ResolveElementPath(instance, GetTreeItemPath(tree, item));
  // 0 means that the path no longer leads to a diagram, so the item goes as well.
  if (!number) {
    SendMessageA(tree, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(item));
    return;
  }
  const int image = ReadItem(tree, item).iImage;
  DeleteChildren(tree, item);
  // The same rule as in ShowsChildren, but read from the item's image because no node is at hand
  // here.
  const bool hiddenChildren = image % kTreeMarkedImage == kTreeNoOpen && !State().options.showInvisible;
  std::set<int> walked;
  if (!hiddenChildren)
    InsertChildren(tree, item, instance, number, State().options, walked);
  SendMessageA(tree, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(item));
}

bool SelectStructureTreeRoot(DocumentRecord* root) {
  HWND tree = root ? root->treeWindow : nullptr;
  HTREEITEM rootItem = tree ? RootItem(tree) : nullptr;
  if (!rootItem)
    return false;
  // Selecting the root sends the change notice during the call, and OpenSelected closes the open
  // sub-diagrams from there. When the root is selected already no notice comes, so the close is
  // called directly.
  HTREEITEM selected = Selected(tree);
  if (selected == rootItem)
    CloseOpenSubDiagrams(tree, root, selected);  // nothing changes selection: close directly
  else
    SendMessageA(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(rootItem));
  // A refused close leaves `child` set or puts the selection back, so both are tested.
  return !root->child && Selected(tree) == rootItem;
}

void RefreshStructureTreeAlong(DocumentRecord* root, const std::vector<std::vector<int>>& paths) {
  HWND tree = root ? root->treeWindow : nullptr;
  if (!tree || !root->instance)
    return;
  // Each path is looked up anew, because rebuilding an earlier item may have replaced the items on
  // a later path. Paths without an item are skipped.
  for (const std::vector<int>& path : paths)
    if (HTREEITEM item = FindTreeItem(tree, path))
      RebuildTreeItem(tree, item, root->instance);
}

void RefreshStructureTrees() {
  TreeState& state = State();
  // Read before the walk, as both ways of filling the trees take the options from the shared
  // state.
  state.options = ReadTreeOptions();
  WaitCursor wait;
  for (DocumentRecord* record = FirstDocumentRecord(); record; record = record->next) {
    HWND tree = record->treeWindow;
    if (!tree)
      continue;
    if (HTREEITEM root = RootItem(tree))
      UpdateTreeItem(tree, root, record, true);
    else
      FillTree(tree, record);
  }
  // Newly inserted items start with plain images, so the marking is requested again for the tree
  // in view.
  if (DocumentRecord* shown = DocumentOfTree(state.shown); shown && shown->instance) {
    GUIMESSAGE marking{GUIMSG_MARKEDREQUEST, nullptr, 0, nullptr};
    shown->instance->SendGuiMessage(&marking);
  }
}

HWND CreateStructureTree(HWND frame, HINSTANCE instance) {
  TreeState& state = State();
  // Options and images have to be ready before the dialog exists, because the first document shown
  // builds its tree from both.
  state.options = ReadTreeOptions();
  INITCOMMONCONTROLSEX controls{sizeof controls, ICC_TREEVIEW_CLASSES};
  InitCommonControlsEx(&controls);
  state.images = MakeImages();
  return ShowDockedDialog(instance, IDD_STRUCTURE_TREE, frame, TreeDlgProc);
}

INT_PTR CALLBACK TreeDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  TreeState& state = State();
  switch (message) {
    case WM_INITDIALOG:
      Init(dialog);
      return TRUE;
    case WM_SIZE:
      // Size messages can arrive before WM_INITDIALOG has stored the dialog, and the layout must
      // not run until then.
      if (state.dialog != dialog)
        return FALSE;
      if (wParam == kSplitterSizeType) {
        // The frame's splitter was dropped: the low word is the window's new left edge.
        const int frameWidth = CurrentDockMetrics().frameWidth;
        // In a frame 1000 wide, a drop at 760 asks for a width of 240, which is then limited by
        // ClampDockWidth.
        PlaceAtRight(dialog, ClampDockWidth(frameWidth - LOWORD(lParam), frameWidth));
      }
      LayOut(dialog);
      return TRUE;
    case HM_TOOLLAYOUT:
      // Keeps the present width as far as the frame's new width allows and puts the window at the
      // right edge again.
      PlaceAtRight(dialog, ClampDockWidth(Width(dialog), CurrentDockMetrics().frameWidth));
      LayOut(dialog);
      return TRUE;
    case HM_DOCACTIVATED:
      ShowDocument(reinterpret_cast<DocumentRecord*>(lParam));
      return TRUE;
    case WM_NOTIFY: {
      const auto* header = reinterpret_cast<const NMHDR*>(lParam);
      // Notices from trees of other documents are ignored, so only the tree in view can open
      // something.
      if (!header || header->hwndFrom != state.shown)
        return FALSE;
      if (header->code == static_cast<UINT>(NM_RCLICK)) {
        MarkFromTree(header->hwndFrom);
        return TRUE;
      }
      // Either form can arrive, depending on the control's notice format. Just the item handles
      // are used, which both forms hold at the same place.
      if (header->code == static_cast<UINT>(TVN_SELCHANGEDA) || header->code == static_cast<UINT>(TVN_SELCHANGEDW)) {
        const auto* change = reinterpret_cast<const NMTREEVIEWA*>(lParam);
        OpenSelected(header->hwndFrom, change->itemOld.hItem, change->itemNew.hItem);
        return TRUE;
      }
      return FALSE;
    }
    case WM_COMMAND:
      if (LOWORD(wParam) == IDC_TREE_FIND) {
        ShowTreeFindDialog(dialog);
        return TRUE;
      }
      if (LOWORD(wParam) == IDC_TREE_OPTIONS) {
        // The trees are updated with newly read options only after the answer 1.
        if (ShowTreeOptionsDialog(App().frame ? App().frame : dialog) == 1)
          RefreshStructureTrees();
        return TRUE;
      }
      return FALSE;
    case WM_DESTROY:
      if (state.dialog == dialog)
        Destroy(dialog);
      return FALSE;
    default:
      return HandleTreeFindMessage(message, lParam) ? TRUE : FALSE;
  }
}
