// The structure tree docked at the right of the frame: for the active document the
// hierarchy of its diagram, the root and its components with diagrams of their own, and on
// request elementary components and invisible objects. Each document has its own tree
// control inside the one window.
#pragma once
#include <windows.h>
#include <commctrl.h>

#include <string>
#include <vector>

#include "engine/include/TolqEngine.h"

struct DocumentRecord;

// The tree options of the settings ("TreeShowElem", "TreeShowType", "TreeShowSzNr",
// "TreeShowInvObj"; the last only counts with "InternalUse").
struct TreeOptions {
  bool showElementary = false;
  bool showType = false;
  bool showSubCentre = false;
  bool showInvisible = false;
};
TreeOptions ReadTreeOptions();

// Item kinds, which are also the image indexes (plus kTreeMarkedImage while marked).
enum TreeItemKind : int {
  kTreeInvisible = 0,
  kTreeSubDiagram = 1,
  kTreeElementary = 2,
  kTreeNoOpen = 3,
};
inline constexpr int kTreeMarkedImage = 4;
// Walks below this depth are not followed (damaged or cyclic component records).
inline constexpr int kMaxTreeDepth = 64;
inline constexpr const char* kDebugInfoName = "__Debug__Info__";

TreeItemKind TreeKindOf(const ComponentNode& node);
// The item text: the name ("noname", for invisible objects "editor", when it has none) with
// the type and sub-centre numbers the options ask for.
std::string TreeItemText(const char* name, TreeItemKind kind, int type, int subCentre, const TreeOptions& options);
// The find dialog's match of an item text against the search text.
bool TreeTextMatches(const std::string& text, const std::string& search, bool matchCase, bool wholeName);
// "<a><b>" for the ancestors a, b of an item, from the root down.
std::string TreeLocationText(const std::vector<std::string>& ancestors);

// Told to the document's tree control while a sub-diagram is written back: wParam nonzero
// ignores the reports of replaced components, 0 heeds them again.
inline constexpr UINT HM_TREESUPPRESS = 1055;
// Told to the document's tree control (lParam: the reporting document) when the diagram
// changed as a whole may have: a component's settings gave it a new name, or the diagram was
// saved. Every item follows the diagram from the root.
inline constexpr UINT HM_TREEFOLLOW = WM_USER + 60;
// The component record of a diagram's top level.
inline constexpr int kTopRecordNumber = 1;

// The item reached from the root by the sub-centre numbers of `path` (top level first; the
// root itself for an empty path), or null.
HTREEITEM FindTreeItem(HWND tree, const std::vector<int>& path);
// The sub-centre numbers from the top level down to the item (the root excluded).
std::vector<int> GetTreeItemPath(HWND tree, HTREEITEM item);
// The item's children again from the component its path reaches in the diagram, the item
// expanded; an item whose component is gone is deleted.
void RebuildTreeItem(HWND tree, HTREEITEM item, EngineInstance* instance);

// Whether selecting the item opens it: the root, components with a diagram of their own,
// and with invisible objects shown also the components of the other kinds.
bool TreeItemOpens(HWND tree, HTREEITEM item);
// The tree control shown for the active document, or null.
HWND ShownStructureTree();

// Selects the root item of the document's tree, which closes the sub-diagrams opened in its
// place; true when they are closed.
bool SelectStructureTreeRoot(DocumentRecord* root);
// The items of the root document's tree reached by the paths show the diagram again.
void RefreshStructureTreeAlong(DocumentRecord* root, const std::vector<std::vector<int>>& paths);

// Creates the window (modeless, a child of the frame) and shows it; null when it fails.
HWND CreateStructureTree(HWND frame, HINSTANCE instance);
INT_PTR CALLBACK TreeDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
// Reads the options again and brings every document's tree up to date.
void RefreshStructureTrees();
