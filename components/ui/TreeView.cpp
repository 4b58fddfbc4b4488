/*
 * Shows a tree of CTree nodes in a Windows tree view and lets the diagram and a property sheet
 * change it. root_ owns the nodes; an item's data is a bare pointer to its node, which NodeOf
 * looks up in root_ before handing it out. Inputs name items by 32-bit handles, change nodes and
 * items together and answer on outputs. The property pages edit root_ itself through a tree of
 * their own; the component's window follows when they are applied, and a copy taken before lets
 * them be undone. The nodes are stored with the component if SaveContent is set.
 */
#include "TreeView.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <iterator>

#include "framework/Module.h"
#include "framework/StateBuffer.h"
#include "engine/include/TolqMessages.h"
#include "UiLibrary.h"
#include "UiRes.h"

namespace tolq::ui {
namespace {

constexpr char kTreeViewVersion[] = "Version 01.0003";
constexpr char kTreeViewVersionNoColors[] = "Version 01.0002";
constexpr char kTreeViewVersionNoTree[] = "Version 01.0001";
// UnpackData sorts stored blocks by these: kNoTree has neither tree nor colour table, kNoColors
// has a tree but no colour table.
enum StoredVersion : int { kOtherVersion = 0, kNoTree = 1, kNoColors = 2, kWithColors = 3 };

constexpr RECT kTreeViewRect{0, 0, 100, 200};
constexpr int kMaxItemText = 999;
// The node dialog reads at most this many characters of its parameter field.
constexpr int kParameterDigits = 19;

// Page commands of the page tree's popup menu.
constexpr int kAddNodeCommand = 1025;
constexpr int kDeleteNodeCommand = 1026;
constexpr int kEditNodeCommand = 1027;

// InsertMode's 4294901762 is 0xFFFF0002, the 32-bit value of TVI_LAST, so new nodes go to the end
// unless the property is changed.
const PropertyDefault kTreeViewProperties[] = {
    {"Enabled", kTypeBool, "1", kSettable, kPropEnabled},
    {"Visible", kTypeBool, "1", kSettable, kPropVisible},
    {"TabStop", kTypeBool, "1", kSettable, kPropTabStop},
    {"Group", kTypeBool, "0", kSettable, kPropGroup},
    {"has lines", kTypeBool, "1", kSettable, kPropHasLines},
    {"has buttons", kTypeBool, "1", kSettable, kPropHasButtons},
    {"lines at root", kTypeBool, "1", kSettable, kPropLinesAtRoot},
    {"EditLabels", kTypeBool, "0", kSettable, kPropTreeEditLabels},
    {"Border", kTypeBool, "0", kSettable, kPropBorder},
    {"ShowSelAlways", kTypeBool, "1", kSettable, kPropShowSelAlways},
    {"ClientEdge", kTypeBool, "1", kSettable, kPropClientEdge},
    {"StaticEdge", kTypeBool, "0", kSettable, kPropStaticEdge},
    {"ModalFrame", kTypeBool, "0", kSettable, kPropModalFrame},
    {"SaveContent", kTypeBool, "1", kSettable, kPropTreeSaveContent},
    {"InsertMode", VT_INT, "4294901762", kSettable, kPropTreeInsertMode},
    {"BackColor", kTypeInteger, "-1", kSettable, kPropBackColor},
    {"TextColor", kTypeUnsigned, "0", kSettable, kPropTextColor},
    {"Font", kTypeFont, "NULL", kSettable, kPropFont},
};
static_assert(std::size(kTreeViewProperties) == 18);

constexpr StyleBit kTreeViewStyles[] = {
    {kPropHasButtons, GWL_STYLE, TVS_HASBUTTONS},     {kPropHasLines, GWL_STYLE, TVS_HASLINES},
    {kPropLinesAtRoot, GWL_STYLE, TVS_LINESATROOT},   {kPropBorder, GWL_STYLE, WS_BORDER},
    {kPropGroup, GWL_STYLE, WS_GROUP},                {kPropTreeEditLabels, GWL_STYLE, TVS_EDITLABELS},
    {kPropShowSelAlways, GWL_STYLE, TVS_SHOWSELALWAYS}, {kPropClientEdge, GWL_EXSTYLE, WS_EX_CLIENTEDGE},
    {kPropStaticEdge, GWL_EXSTYLE, WS_EX_STATICEDGE}, {kPropModalFrame, GWL_EXSTYLE, WS_EX_DLGMODALFRAME},
};

constexpr PageCheck kTreeViewChecks[] = {
    {IDC_TV_VISIBLE, kPropVisible},           {IDC_TV_ENABLED, kPropEnabled},
    {IDC_TV_GROUP, kPropGroup},               {IDC_TV_TABSTOP, kPropTabStop},
    {IDC_TV_BUTTONS, kPropHasButtons},        {IDC_TV_LINES, kPropHasLines},
    {IDC_TV_LINESATROOT, kPropLinesAtRoot},   {IDC_TV_EDITLABELS, kPropTreeEditLabels},
    {IDC_TV_SHOWSELALWAYS, kPropShowSelAlways}, {IDC_TV_BORDER, kPropBorder},
    {IDC_TV_CLIENTEDGE, kPropClientEdge},     {IDC_TV_STATICEDGE, kPropStaticEdge},
    {IDC_TV_MODALFRAME, kPropModalFrame},     {IDC_TV_SAVECONTENT, kPropTreeSaveContent},
};

// UESet gets bare function pointers and a count, so the place in this array is what tells one
// input from another.
const OBJ_PROC kTreeViewInputs[] = {
    ToObjProc(&CTreeView::IN_AddItem),    ToObjProc(&CTreeView::IN_DeleteItem), ToObjProc(&CTreeView::IN_DeleteAllItems),
    ToObjProc(&CTreeView::IN_SelectItem), ToObjProc(&CTreeView::IN_GetItem),    ToObjProc(&CTreeView::IN_SetItem),
    ToObjProc(&CTreeView::IN_SetItems),   ToObjProc(&CTreeView::IN_GetItems),
};

// The page tree's item under the last right click, and the node dialog's values.
HTREEITEM pageHit = nullptr;
// Carries the values into the modal node dialog and back out. The component's objects share this
// one set, so it is read right after RunNodeDialog returns.
struct NodeDialogValues {
  std::string text;
  int parameter = 0;
} nodeDialog;

const char* TextOf(const char* text) { return text ? text : ""; }

HTREEITEM ItemOf(std::int32_t value) { return reinterpret_cast<HTREEITEM>(static_cast<INT_PTR>(value)); }
std::int32_t ValueOf(HTREEITEM item) { return static_cast<std::int32_t>(reinterpret_cast<INT_PTR>(item)); }

HTREEITEM NextItem(HWND tree, HTREEITEM item, UINT relation) {
  return reinterpret_cast<HTREEITEM>(SendMessageA(tree, TVM_GETNEXTITEM, relation, reinterpret_cast<LPARAM>(item)));
}

HTREEITEM InsertTreeItem(HWND tree, HTREEITEM parent, HTREEITEM after, const std::string& text, CTree* node) {
  TVINSERTSTRUCTA insert{};
  insert.hParent = parent;
  insert.hInsertAfter = after;
  insert.item.mask = TVIF_TEXT | TVIF_PARAM;
  insert.item.pszText = const_cast<char*>(text.c_str());
  insert.item.lParam = reinterpret_cast<LPARAM>(node);
  return reinterpret_cast<HTREEITEM>(SendMessageA(tree, TVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&insert)));
}

// The item's text and item data; false when the control does not answer.
bool ReadTreeItem(HWND tree, HTREEITEM item, std::string* text, LPARAM* data) {
  // Room for 999 characters and the zero; a longer item text comes back cut.
  char buffer[kMaxItemText + 1] = {};
  TVITEMA read{};
  read.mask = TVIF_TEXT | TVIF_PARAM;
  read.hItem = item;
  read.pszText = buffer;
  read.cchTextMax = sizeof buffer;
  if (!SendMessageA(tree, TVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&read)))
    return false;
  buffer[kMaxItemText] = 0;
  *text = buffer;
  *data = read.lParam;
  return true;
}

// Searches the item, its later siblings and what hangs below them. The wanted handle is merely
// compared, so a number from the diagram that names no item can be tested without handing it to
// the control.
bool Contains(HWND tree, HTREEITEM first, HTREEITEM wanted) {
  for (HTREEITEM item = first; item; item = NextItem(tree, item, TVGN_NEXT))
    if (item == wanted || Contains(tree, NextItem(tree, item, TVGN_CHILD), wanted))
      return true;
  return false;
}

// Compares addresses without following the pointer, so it may be asked about a node that has
// already been freed. The parent itself does not count.
bool HoldsNode(const CTree& parent, const CTree* node) {
  for (int n = 1; n <= parent.ChildCount(); ++n) {
    const CTree* child = parent.Child(n);
    if (child == node || HoldsNode(*child, node))
      return true;
  }
  return false;
}

TreeInsert InsertOf(HTREEITEM mode) {
  if (mode == TVI_FIRST)
    return TreeInsert::kFirst;
  if (mode == TVI_SORT)
    return TreeInsert::kSorted;
  return TreeInsert::kLast;
}

// Appends in the order of the nodes, whatever the insert mode, because the model's own order is to
// be shown. When an item cannot be made, its descendants are left out too, since they would have
// no parent.
void FillTreeControl(HWND tree, HTREEITEM parent, const CTree& node) {
  for (int n = 1; n <= node.ChildCount(); ++n) {
    CTree* child = node.Child(n);
    if (HTREEITEM item = InsertTreeItem(tree, parent, TVI_LAST, child->text, child))
      FillTreeControl(tree, item, *child);
  }
}

struct CollectedItem {
  std::string parentPath;
  std::string text;
  std::int32_t parameter;
};

// Walks the control depth first, a parent before its children, which is the order SetItems needs.
// Positions count from 1 among siblings: the first child of the second top-level item is collected
// with parentPath "2", and its own children with "2.1".
void CollectItems(HWND tree, HTREEITEM parent, const std::string& parentPath, std::vector<CollectedItem>* items) {
  int position = 0;
  for (HTREEITEM item = NextItem(tree, parent, parent ? TVGN_CHILD : TVGN_ROOT); item;
       item = NextItem(tree, item, TVGN_NEXT)) {
    ++position;
    std::string text;
    LPARAM data = 0;
    if (ReadTreeItem(tree, item, &text, &data))
      items->push_back({parentPath, text, data ? reinterpret_cast<const CTree*>(data)->parameter : 0});
    CollectItems(tree, item, ChildPath(parentPath, position), items);
  }
}

INT_PTR CALLBACK NodeDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG:
      SetDlgItemTextA(dialog, IDC_TV_NODE_PARAMETER, std::to_string(nodeDialog.parameter).c_str());
      SetDlgItemTextA(dialog, IDC_TV_NODE_TEXT, nodeDialog.text.c_str());
      SendDlgItemMessageA(dialog, IDC_TV_NODE_TEXT, EM_SETSEL, 0, -1);
      return TRUE;
    case WM_COMMAND:
      if (LOWORD(wParam) == IDOK) {
        char digits[kParameterDigits + 1] = {};
        GetDlgItemTextA(dialog, IDC_TV_NODE_PARAMETER, digits, sizeof digits);
        int parameter = 0;
        if (!CTreeView::ParseNodeParameter(digits, &parameter)) {
          MessageBeep(MB_ICONWARNING);
          return TRUE;  // the dialog stays open on a number beyond 32 bits
        }
        const int length = GetWindowTextLengthA(GetDlgItem(dialog, IDC_TV_NODE_TEXT));
        // One byte more than the text, for the zero GetDlgItemTextA writes: "abc" needs 4 bytes
        // and is then resized to 3.
        std::string text(static_cast<std::size_t>(length > 0 ? length : 0) + 1, '\0');
        GetDlgItemTextA(dialog, IDC_TV_NODE_TEXT, text.data(), length + 1);
        text.resize(static_cast<std::size_t>(length > 0 ? length : 0));
        nodeDialog = {text, parameter};
        EndDialog(dialog, 1);
        return TRUE;
      }
      if (LOWORD(wParam) == IDCANCEL) {
        EndDialog(dialog, 0);
        return TRUE;
      }
      return FALSE;
    default:
      return FALSE;
  }
}

// DialogBoxParamA gives 1 after OK, 0 after Cancel and -1 when the dialog cannot be made, so
// comparing with 1 treats the last two alike. On true, nodeDialog holds the entered values.
bool RunNodeDialog(HWND owner, const std::string& text, int parameter) {
  nodeDialog = {text, parameter};
  return DialogBoxParamA(tolq::ModuleInstance(), MAKEINTRESOURCEA(IDD_TREEVIEW_NODE), owner, NodeDialogProc, 0) == 1;
}

}  // namespace

std::string ChildPath(const std::string& parentPath, int position) {
  return parentPath.empty() ? std::to_string(position) : parentPath + "." + std::to_string(position);
}

// Takes an empty field as 0 and otherwise wants a decimal number that runs to the end of the text
// and fits an int: "-7" passes, "12x" stops at the x, and 2147483648 is one above INT_MAX. On
// false the parameter is left as it was.
bool CTreeView::ParseNodeParameter(const char* text, int* parameter) {
  if (!text || !*text) {
    *parameter = 0;
    return true;
  }
  // strtoll sets errno on overflow but does not clear it, so an old ERANGE would refuse a good
  // number.
  errno = 0;
  char* end = nullptr;
  const long long value = std::strtoll(text, &end, 10);
  if (errno == ERANGE || end == text || *end != 0 || value < INT_MIN || value > INT_MAX)
    return false;
  *parameter = static_cast<int>(value);
  return true;
}

CTreeView::CTreeView() : root_(std::make_unique<CTree>()) {
  UESet(kTreeViewInputs, static_cast<int>(std::size(kTreeViewInputs)));
  SetTypeCaption(tolq::LoadText(IDS_TYPE_TREEVIEW).c_str());
  SetProperties(kTreeViewProperties, static_cast<int>(std::size(kTreeViewProperties)));
  SetInitialRect(kTreeViewRect);
  InitTextAndBackColors(COLOR_WINDOW);
}

CTreeView::~CTreeView() = default;

// The mode is stored as unsigned decimal text. 4294901762 does not fit an int, hence strtoll; the
// cast to 32 bits then gives back the TVI_ value. A missing text gives 0, which InsertOf takes as
// last.
HTREEITEM CTreeView::InsertMode() const {
  const char* text = GetPropertyText(kPropTreeInsertMode);
  const long long value = text ? std::strtoll(text, nullptr, 10) : 0;
  return reinterpret_cast<HTREEITEM>(static_cast<INT_PTR>(static_cast<std::uint32_t>(value)));
}

// ---- Inputs -----------------------------------------------------------------------------
void CTreeView::IN_AddItem(void* data) {
  if (const auto* record = static_cast<const TreeItemRecord*>(data))
    AddItem(ItemOf(record->item), TextOf(record->text), record->parameter);
}
void CTreeView::IN_DeleteItem(void* data) {
  if (data)
    DeleteItem(ItemOf(*static_cast<const std::int32_t*>(data)));
}
void CTreeView::IN_DeleteAllItems(void*) { DeleteAllItems(); }
void CTreeView::IN_SelectItem(void* data) {
  if (data)
    SelectItem(ItemOf(*static_cast<const std::int32_t*>(data)));
}
void CTreeView::IN_GetItem(void* data) {
  if (data)
    GetItem(ItemOf(*static_cast<const std::int32_t*>(data)));
}
void CTreeView::IN_SetItem(void* data) {
  if (const auto* record = static_cast<const TreeItemRecord*>(data))
    SetItem(ItemOf(record->item), TextOf(record->text), record->parameter);
}
void CTreeView::IN_SetItems(void* data) { SetItems(static_cast<const ArrayValue*>(data)); }
void CTreeView::IN_GetItems(void*) { GetItems(); }

// The walk starts at the first top-level item and meets real items, so 0 and TVI_ROOT are both
// unknown here.
bool CTreeView::KnowsItem(HWND tree, HTREEITEM item) const {
  return tree && item && Contains(tree, NextItem(tree, nullptr, TVGN_ROOT), item);
}

// Turns a handle into its node in three steps: the control must hold the item, answer for it, and
// carry a pointer that is still in root_. It serves the page tree as well, since its items point
// to the same nodes.
CTree* CTreeView::NodeOf(HWND tree, HTREEITEM item) const {
  if (!KnowsItem(tree, item))
    return nullptr;
  std::string text;
  LPARAM data = 0;
  if (!ReadTreeItem(tree, item, &text, &data))
    return nullptr;
  auto* node = reinterpret_cast<CTree*>(data);
  return HoldsNode(*root_, node) ? node : nullptr;
}

void CTreeView::AddItem(HTREEITEM parent, const char* text, int parameter) {
  HWND control = Control();
  if (!control)
    return;
  CTree* parentNode = NodeOf(control, parent);
  // An unknown parent, 0 included, means the top level; node and handle must switch together.
  if (!parentNode) {
    parentNode = root_.get();
    parent = TVI_ROOT;
  }
  // The node comes first because the item needs its address.
  CTree* node = parentNode->AddChild(CTree::NewNode(text, parameter), InsertOf(InsertMode()));
  const HTREEITEM item = InsertTreeItem(control, parent, InsertMode(), text, node);
  // The diagram needs this handle to name the item later; 0 tells that the control refused it.
  SendInteger(kOutputNewItem, ValueOf(item));
}

void CTreeView::DeleteItem(HTREEITEM item) {
  HWND control = Control();
  CTree* node = NodeOf(control, item);
  if (!node)
    return;
  // The item goes first, so that the control's notifications never see a freed node.
  SendMessageA(control, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(item));
  // Takes the node out of the tree; the local owner then frees it with its descendants on return.
  std::unique_ptr<CTree> removed = root_->RemoveNode(*node);
}

void CTreeView::DeleteAllItems() {
  HWND control = Control();
  if (!control)
    return;
  SendMessageA(control, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(TVI_ROOT));
  root_->Clear();
}

// Sends the text from the control and the parameter from the node. For an unknown item the record
// goes out with handle 0, parameter 0 and an empty text, so a request is still answered.
void CTreeView::SendItem(HTREEITEM item) {
  HWND control = Control();
  TreeItemRecord record{};
  std::string text;
  LPARAM data = 0;
  if (KnowsItem(control, item) && ReadTreeItem(control, item, &text, &data)) {
    auto* node = reinterpret_cast<const CTree*>(data);
    record.item = ValueOf(item);
    record.parameter = HoldsNode(*root_, node) ? node->parameter : 0;
  } else {
    text.clear();
  }
  record.length = static_cast<std::int32_t>(text.size());
  // Points into the local string, so the record is good only until this method returns.
  record.text = text.c_str();
  MessageFromElObj(kOutputItem, &record, sizeof record);
}

void CTreeView::SelectItem(HTREEITEM item) {
  HWND control = Control();
  if (!control)
    return;
  // TVM_SELECTITEM makes the control report TVN_SELCHANGED, which OnGUIMessage would send on as
  // well. The flag mutes that, and the explicit SendItem gives one answer, even when the item was
  // selected already.
  selecting_ = true;
  if (KnowsItem(control, item))
    SendMessageA(control, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(item));
  selecting_ = false;
  SendItem(item);
}

void CTreeView::GetItem(HTREEITEM item) {
  if (Control())
    SendItem(item);
}

void CTreeView::SetItem(HTREEITEM item, const char* text, int parameter) {
  HWND control = Control();
  CTree* node = NodeOf(control, item);
  if (!node)
    return;
  // The item keeps its place even with TVI_SORT. The parameter needs no message to the control, as
  // it lives in the node.
  node->text = text;
  node->parameter = parameter;
  TVITEMA change{};
  change.mask = TVIF_TEXT;
  change.hItem = item;
  change.pszText = const_cast<char*>(text);
  SendMessageA(control, TVM_SETITEMA, 0, reinterpret_cast<LPARAM>(&change));
}

// Replaces the whole tree with the records. Each parentPath is looked up among the entries made so
// far, so a parent must come before its children: a first record with an empty parentPath gets
// path "1", and a next one with parentPath "1" gets "1.1". A null or empty array just clears the
// tree.
void CTreeView::SetItems(const ArrayValue* records) {
  HWND control = Control();
  if (!control)
    return;
  SendMessageA(control, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(TVI_ROOT));
  root_->Clear();
  if (!records || !records->sizes || records->dimensions < 1 || *records->sizes <= 0 || !records->elements)
    return;
  const auto* elements = static_cast<const TreePathRecord*>(records->elements);
  struct Entry {
    HTREEITEM item = nullptr;
    CTree* node = nullptr;
    std::string path;
  };
  std::vector<Entry> entries;
  const HTREEITEM mode = InsertMode();
  for (std::int32_t k = 0; k < *records->sizes; ++k) {
    const TreePathRecord& record = elements[k];
    const std::string parentPath = TextOf(record.parentPath);
    HTREEITEM parentItem = TVI_ROOT;
    CTree* parentNode = root_.get();
    if (!parentPath.empty()) {
      parentNode = nullptr;
      for (const Entry& entry : entries)
        if (entry.node && entry.path == parentPath) {
          parentItem = entry.item;
          parentNode = entry.node;
          break;
        }
    }
    // A dropped record gets an entry too, whose null node keeps it from being found as a parent.
    entries.emplace_back();
    if (!parentNode)
      continue;
    std::unique_ptr<CTree> made = CTree::NewNode(TextOf(record.text), record.parameter);
    // The control comes first here: if it refuses the item, made frees the node and root_ is
    // untouched. Moving the unique pointer into root_ later does not change the node's address, so
    // the item data stays right.
    const HTREEITEM item = InsertTreeItem(control, parentItem, mode, made->text, made.get());
    if (!item)
      continue;
    CTree* node = parentNode->AddChild(std::move(made), TreeInsert::kLast);
    // The path depends on where the control put the item, so siblings are counted up to it. This
    // is its place at the moment of insertion; earlier entries are not renumbered.
    int position = 0;
    for (HTREEITEM sibling = NextItem(control, parentItem == TVI_ROOT ? nullptr : parentItem,
                                      parentItem == TVI_ROOT ? TVGN_ROOT : TVGN_CHILD);
         sibling; sibling = NextItem(control, sibling, TVGN_NEXT)) {
      ++position;
      if (sibling == item)
        break;
    }
    entries.back() = {item, node, ChildPath(parentPath, position)};
  }
}

void CTreeView::GetItems() {
  HWND control = Control();
  if (!control)
    return;
  std::vector<CollectedItem> items;
  CollectItems(control, nullptr, "", &items);
  // The records point into the strings of items, so items is filled completely before this and
  // stays alive until the message is sent; growing it later could move the strings.
  std::vector<TreePathRecord> records;
  for (const CollectedItem& item : items)
    records.push_back({static_cast<std::int32_t>(item.parentPath.size()), item.parentPath.c_str(),
                       static_cast<std::int32_t>(item.text.size()), item.text.c_str(), item.parameter});
  std::int32_t count = static_cast<std::int32_t>(records.size());
  ArrayValue array{1, &count, records.empty() ? nullptr : records.data()};
  MessageFromElObj(kOutputItems, &array, sizeof array);
}

// ---- Window -----------------------------------------------------------------------------
void CTreeView::OnCreateWindow() {
  const DWORD style = (GetBoolProperty(kPropHasButtons) ? TVS_HASBUTTONS : 0) |
                      (GetBoolProperty(kPropHasLines) ? TVS_HASLINES : 0) |
                      (GetBoolProperty(kPropLinesAtRoot) ? TVS_LINESATROOT : 0);
  HWND control = CreateControl(WC_TREEVIEWA, kTreeViewClass, "", style, WS_EX_CLIENTEDGE);
  if (!control)
    return;
  // The control's notifications name the element by its pick segment.
  SetWindowLongA(control, GWL_ID, GetPickSegmentId(SHELL_VIEW));
  if (GetBoolProperty(kPropVisible))
    ShowWindow(control, SW_SHOW);
  RefillTree(control);
}

// Serves the component's window and the page tree. Item handles taken before the call no longer
// hold afterwards and must not be kept.
void CTreeView::RefillTree(HWND tree) {
  if (!tree)
    return;
  SendMessageA(tree, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(TVI_ROOT));
  FillTreeControl(tree, TVI_ROOT, *root_);
}

void CTreeView::ApplyProperty(int id, const VARIANT& value) {
  const bool on = VariantIsOn(value);
  if (ApplyStyleBit(kTreeViewStyles, id, on))
    return;
  HWND control = Control();
  switch (id) {
    case kPropEnabled:
      if (control)
        EnableWindow(control, on);
      break;
    case kPropVisible:
      if (control)
        ShowWindow(control, on ? SW_SHOW : SW_HIDE);
      break;
    case kPropFont:
      ApplyFontDescription();
      break;
    case kPropBackColor:
      // Set outside the window test, so the colour is also taken while no control exists.
      SetBackgroundColor(GetIntProperty(id));
      if (control) {
        SendMessageA(control, TVM_SETBKCOLOR, 0, static_cast<LPARAM>(ColorOfValue(GetIntProperty(id))));
        InvalidateRect(control, nullptr, TRUE);
      }
      break;
    case kPropTextColor:
      if (control) {
        SendMessageA(control, TVM_SETTEXTCOLOR, 0, static_cast<LPARAM>(ColorOfValue(GetIntProperty(id))));
        InvalidateRect(control, nullptr, TRUE);
      }
      break;
    default:
      break;
  }
}

HBRUSH CTreeView::GetBackgroundBrush(HDC dc) {
  SetBkMode(dc, TRANSPARENT);
  return ControlColors(dc, true);
}

void CTreeView::OnGUIMessage(GUIMESSAGE* msg) {
  if (msg->Message == GUIMSG_COMMAND && msg->vpParam && !selecting_) {
    const auto* notification = static_cast<const ControlNotification*>(msg->vpParam);
    // Takes a selection change only from this component's own window in that view. The cast is
    // there because TVN_SELCHANGEDA is an unsigned constant for a negative number. A cleared
    // selection has a null item and so sends an empty record.
    if (ValidView(notification->view) && notification->control &&
        notification->control == GetObjectWindow(notification->view) &&
        notification->code == static_cast<std::int32_t>(TVN_SELCHANGEDA) && notification->header) {
      const auto* change = reinterpret_cast<const NMTREEVIEWA*>(notification->header);
      SendItem(change->itemNew.hItem);
    }
  }
  CUIComponent::OnGUIMessage(msg);
}

// ---- State ------------------------------------------------------------------------------
HRESULT CTreeView::PackData() {
  WriteVersion(kTreeViewVersion);
  WriteColorTable();
  const BYTE content = GetIntProperty(kPropTreeSaveContent) == 1 ? 1 : 0;
  WriteData(&content, sizeof content);
  if (content) {
    tolq::CBlob tree;
    root_->Write(tree);
    const void* bytes = nullptr;
    int size = 0;
    tree.GetBuffer(&bytes, &size);
    WriteData(bytes, size);
  }
  return CUIComponent::PackData();
}

HRESULT CTreeView::UnpackData() {
  int version = kOtherVersion;
  if (NextRecordIs(kTreeViewVersion))
    version = kWithColors;
  else if (NextRecordIs(kTreeViewVersionNoColors))
    version = kNoColors;
  else if (NextRecordIs(kTreeViewVersionNoTree))
    version = kNoTree;
  // Skips the version record, known or not. The two older versions have one more record here,
  // which is skipped below; after an unknown version the base class reads on at once.
  SkipRecord();
  if (version == kWithColors)
    ReadColorTable();
  else if (version != kOtherVersion)
    SkipRecord();
  if (version == kWithColors || version == kNoColors) {
    const void* data = nullptr;
    int length = 0;
    GetDataPtr(&data, &length);
    BYTE content = 0;
    tolq::RecordReader reader(data, length);
    // A tree record follows only when the content byte is 1; otherwise the next record already
    // belongs to the base class.
    if (length == 1 && reader.Read(&content) && content == 1) {
      GetDataPtr(&data, &length);
      tolq::CBlob tree(data, data ? length : 0);
      root_->Read(tree);
    }
  }
  const HRESULT result = CUIComponent::UnpackData();
  if (version == kWithColors)
    TextAndBackFromColors();
  else
    ColorsFromTextAndBack();
  return result;
}

// ---- Property sheet ---------------------------------------------------------------------
void CTreeView::AddPropertyPages(PROPSHEETPAGE** pages, int* count) {
  // The titles are members because AddPage gets only their c_str pointers, which a local string
  // would not keep valid after this method.
  standardTitle_ = tolq::LoadText(IDS_LV_PAGE_STANDARD);
  advancedTitle_ = tolq::LoadText(IDS_LV_PAGE_ADVANCED);
  AddPage(pages, count, IDD_TREEVIEW, standardTitle_.c_str());
  AddColorPage(pages, count);
  AddPage(pages, count, IDD_TREEVIEW_NODES, advancedTitle_.c_str());
}

void CTreeView::InitPropertyPage(HWND page) {
  // The sheet comes up in the middle of the screen.
  if (HWND sheet = GetParent(page))
    CenterWindow(sheet, nullptr);
  // One method serves the different pages: each block runs when the page has its control.
  if (HWND mode = GetDlgItem(page, IDC_TV_MODE)) {
    const HTREEITEM modes[] = {TVI_FIRST, TVI_LAST, TVI_SORT};
    const std::vector<std::string> texts = ListTexts(IDS_TV_INSERT_MODES);
    int selected = 0;
    for (std::size_t i = 0; i < std::size(modes) && i < texts.size(); ++i) {
      const LRESULT at = SendMessageA(mode, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(texts[i].c_str()));
      // The TVI_ value travels as item data, so reading the choice later does not depend on the
      // order of the texts.
      SendMessageA(mode, CB_SETITEMDATA, static_cast<WPARAM>(at), reinterpret_cast<LPARAM>(modes[i]));
      if (modes[i] == InsertMode())
        selected = static_cast<int>(i);
    }
    SendMessageA(mode, CB_SETCURSEL, static_cast<WPARAM>(selected), 0);
    PropertiesToPageChecks(page, kTreeViewChecks);
  }
  if (HWND tree = GetDlgItem(page, IDC_TV_NODES)) {
    pageTree_ = tree;
    RefillTree(tree);
  }
}

// Works on root_ directly; undoing relies on the backup. A null or unknown hit adds at the top
// level. The component's own window does not show the node before ApplyPropertyPage refills it.
HTREEITEM CTreeView::AddPageNode(HWND tree, HTREEITEM hit, const std::string& text, int parameter) {
  CTree* parent = hit ? NodeOf(tree, hit) : nullptr;
  if (!parent) {
    parent = root_.get();
    hit = TVI_ROOT;
  }
  CTree* node = parent->AddChild(CTree::NewNode(text, parameter), InsertOf(InsertMode()));
  const HTREEITEM item = InsertTreeItem(tree, hit, InsertMode(), text, node);
  if (item)
    SendMessageA(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(item));
  return item;
}

bool CTreeView::EditPageNode(HWND tree, HTREEITEM hit, const std::string& text, int parameter) {
  CTree* node = NodeOf(tree, hit);
  if (!node)
    return false;
  TVITEMA change{};
  change.mask = TVIF_TEXT;
  change.hItem = hit;
  change.pszText = const_cast<char*>(text.c_str());
  // The control is changed first and the node only if that succeeded, so the two do not drift
  // apart.
  if (!SendMessageA(tree, TVM_SETITEMA, 0, reinterpret_cast<LPARAM>(&change)))
    return false;
  node->text = text;
  node->parameter = parameter;
  return true;
}

bool CTreeView::DeletePageNode(HWND tree, HTREEITEM hit) {
  CTree* node = NodeOf(tree, hit);
  if (!node)
    return false;
  // Item before node, as in DeleteItem. The component's own window may still have an item for this
  // node, which is why NodeOf checks with HoldsNode.
  SendMessageA(tree, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(hit));
  std::unique_ptr<CTree> removed = root_->RemoveNode(*node);
  return true;
}

void CTreeView::ChoosePageInsertMode(HWND tree, HTREEITEM mode) {
  // Unsigned, so that TVI_SORT is written as 4294901763 and not as -65533.
  const std::string text = std::to_string(static_cast<std::uint32_t>(reinterpret_cast<UINT_PTR>(mode)));
  SetPropertyById(kPropTreeInsertMode, static_cast<int>(text.size()), text.c_str());
  // SortChildren exchanges contents between nodes, so the items' pointers lead to other texts
  // afterwards and the tree has to be refilled. A null tree leaves just root_ sorted.
  if (mode == TVI_SORT) {
    root_->SortChildren(true);
    RefillTree(tree);
  }
}

int CTreeView::OnPropertyPageMessage(HWND page, UINT msg, WPARAM wParam, LPARAM lParam) {
  HWND tree = GetDlgItem(page, IDC_TV_NODES);
  if (msg == WM_COMMAND) {
    switch (LOWORD(wParam)) {
      case IDC_TV_MODE:
        if (HIWORD(wParam) == CBN_SELCHANGE) {
          HWND mode = GetDlgItem(page, IDC_TV_MODE);
          const LRESULT selected = SendMessageA(mode, CB_GETCURSEL, 0, 0);
          // The mode can change while no node page has been made or after its window is gone; then
          // the nodes are sorted without a refill.
          if (selected != CB_ERR)
            ChoosePageInsertMode(pageTree_ && IsWindow(pageTree_) ? pageTree_ : nullptr,
                                 reinterpret_cast<HTREEITEM>(SendMessageA(mode, CB_GETITEMDATA, static_cast<WPARAM>(selected), 0)));
        }
        return 0;
      case kAddNodeCommand:
        if (tree && RunNodeDialog(page, tolq::LoadText(IDS_TV_NEW_NODE), 0))
          AddPageNode(tree, pageHit, nodeDialog.text, nodeDialog.parameter);
        return 0;
      case kEditNodeCommand:
        // NodeOf also refuses a hit whose item is no longer in the tree.
        if (CTree* node = tree ? NodeOf(tree, pageHit) : nullptr)
          if (RunNodeDialog(page, node->text, node->parameter))
            EditPageNode(tree, pageHit, nodeDialog.text, nodeDialog.parameter);
        return 0;
      case kDeleteNodeCommand:
        if (tree)
          DeletePageNode(tree, pageHit);
        return 0;
      default:
        return OnFontButton(page, msg, wParam, IDC_TV_FONT);
    }
  }
  if (msg == WM_NOTIFY && lParam && tree) {
    const auto* header = reinterpret_cast<const NMHDR*>(lParam);
    if (header->hwndFrom == tree && header->code == NM_RCLICK) {
      TVHITTESTINFO hit{};
      // NM_RCLICK carries no position, so the cursor is asked and turned into client coordinates
      // for the hit test. The menu below needs screen coordinates and reads the cursor anew.
      GetCursorPos(&hit.pt);
      ScreenToClient(tree, &hit.pt);
      SendMessageA(tree, TVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit));
      constexpr UINT kOnItem = TVHT_ONITEMICON | TVHT_ONITEMLABEL | TVHT_ONITEMSTATEICON | TVHT_ONITEMRIGHT;
      // A click on the empty area clears the hit; then only adding is offered. The hit is kept
      // outside this method because the menu's choice arrives as a later WM_COMMAND.
      pageHit = (hit.flags & kOnItem) ? hit.hItem : nullptr;
      tolq::UniqueMenu menu(CreatePopupMenu());
      if (!menu)
        return 0;
      const UINT greyed = pageHit ? 0 : MF_GRAYED;
      AppendMenuA(menu.get(), MF_STRING, kAddNodeCommand, tolq::LoadText(IDS_TV_ADD_NODE).c_str());
      AppendMenuA(menu.get(), MF_STRING | greyed, kEditNodeCommand, tolq::LoadText(IDS_TV_EDIT_NODE).c_str());
      AppendMenuA(menu.get(), MF_STRING | greyed, kDeleteNodeCommand, tolq::LoadText(IDS_TV_DELETE_NODE).c_str());
      POINT cursor{};
      GetCursorPos(&cursor);
      TrackPopupMenu(menu.get(), TPM_LEFTALIGN | TPM_RIGHTBUTTON, cursor.x, cursor.y, 0, page, nullptr);
      return TRUE;
    }
  }
  return 0;
}

int CTreeView::ApplyPropertyPage(HWND page) {
  if (HWND mode = GetDlgItem(page, IDC_TV_MODE)) {
    PageChecksToProperties(page, kTreeViewChecks);
    const LRESULT selected = SendMessageA(mode, CB_GETCURSEL, 0, 0);
    if (selected != CB_ERR) {
      const auto value = static_cast<std::uint32_t>(SendMessageA(mode, CB_GETITEMDATA, static_cast<WPARAM>(selected), 0));
      const std::string text = std::to_string(value);
      SetPropertyById(kPropTreeInsertMode, static_cast<int>(text.size()), text.c_str());
    }
  }
  TextAndBackFromColors();
  // The pages edited root_ without touching this window: nodes may have been added, renamed,
  // sorted or deleted, so its items are made anew.
  RefillTree(Control());
  SetChanged();
  return TRUE;
}

void CTreeView::SavePropertyBackup() {
  // The pages change root_ itself, so cancelling needs this deep copy. CopyFrom takes the ids
  // along, and restored nodes keep their identity.
  backup_ = std::make_unique<CTree>();
  backup_->CopyFrom(*root_);
  CUIComponent::SavePropertyBackup();
}

void CTreeView::RestorePropertyBackup() {
  if (backup_) {
    // The items go before the nodes they name.
    if (pageTree_ && IsWindow(pageTree_))
      SendMessageA(pageTree_, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(TVI_ROOT));
    if (HWND control = Control())
      SendMessageA(control, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(TVI_ROOT));
    // Frees the edited nodes and leaves backup_ null, so a second call would not touch the tree.
    root_ = std::move(backup_);
    RefillTree(Control());
  }
  pageHit = nullptr;
  CUIComponent::RestorePropertyBackup();
}

void CTreeView::ReleasePropertyBackup() {
  backup_.reset();
  // The page tree belongs to the sheet; a kept handle could later name a dead window.
  pageTree_ = nullptr;
  pageHit = nullptr;
  CUIComponent::ReleasePropertyBackup();
}

}  // namespace tolq::ui
