/*
 * Runs the designer's side panel: a class tree and a data-type tree behind a tab control, and the
 * commands that act on their selection. State sits in the single MainPanelState that Panel()
 * returns, whose record pointers are borrowed from the open document. A tree notice enters
 * MainPanelDlgProc, which has the selection recorded first and then updates the class symbol and
 * the menus; commands arrive as WM_COMMAND and pass through OnPanelCommand. Because rows hold raw
 * record pointers, ClearPanelTrees has to run before a document is destroyed, and the next update
 * command refills the trees.
 */
#include "designer/program/MainPanel.h"

#include <algorithm>
#include <string>
#include <unordered_map>
#include <vector>

#include "framework/Module.h"
#include "designer/DesignerRes.h"
#include "designer/program/ClassDialog.h"
#include "designer/program/ClassSymbol.h"
#include "designer/program/DataTypeDialogs.h"
#include "designer/program/DesignerFrame.h"
#include "designer/program/DesignerPanel.h"
#include "designer/program/FunctionDialogs.h"
#include "designer/program/GenerationCommands.h"
#include "designer/program/PanelMenus.h"
#include "designer/program/PanelRows.h"

namespace tolq::designer {
namespace {

constexpr int kImageSize = 16;
constexpr int kImageCount = 2;
// The images' light grey shows the tree's own background.
constexpr COLORREF kImageBackground = RGB(192, 192, 192);
constexpr int kProgressInset = 3;
// Status bar parts count from zero, so 2 is the third part.
constexpr int kProgressPart = 2;
// BuildPanel inserts the tabs at these positions and OnTabChange compares the current tab with
// kTypeTab, so the two must stay in step.
constexpr int kClassTab = 0;
constexpr int kTypeTab = 1;

// Set while the trees are rebuilt: the selection notices of deleted rows are not the user's.
bool filling = false;

HIMAGELIST CreateClassImages(HINSTANCE instance) {
  HIMAGELIST images = ImageList_Create(kImageSize, kImageSize, ILC_COLOR4 | ILC_MASK, kImageCount, 0);
  if (!images)
    return nullptr;
  // The order of the bitmaps decides the image indices, on which kStandardClassImage (0) and
  // kUserClassImage (1) rely.
  for (UINT bitmapId : {IDB_DSG_CLASS_BOX, IDB_DSG_CLASS_SHAPES}) {
    HBITMAP bitmap = LoadBitmapA(instance, MAKEINTRESOURCEA(bitmapId));
    if (bitmap) {
      // The image list copies the pixels, so the bitmap can be deleted straight afterwards.
      ImageList_AddMasked(images, bitmap, kImageBackground);
      DeleteObject(bitmap);
    }
  }
  return images;
}

HWND CreateTree(HWND parent, int id, bool visible, HINSTANCE instance) {
  // The tree starts without a size; SizePanel gives it one. TVS_SHOWSELALWAYS keeps the selected
  // row marked while another window has the focus.
  const DWORD style = WS_CHILD | WS_DLGFRAME | WS_CLIPSIBLINGS | TVS_HASLINES | TVS_HASBUTTONS | TVS_LINESATROOT |
                      TVS_SHOWSELALWAYS | (visible ? WS_VISIBLE : 0);
  HWND tree = CreateWindowExA(WS_EX_CLIENTEDGE, WC_TREEVIEWA, "", style, 0, 0, 0, 0, parent,
                              reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), instance, nullptr);
  if (tree)
    SetWindowPos(tree, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  return tree;
}

void AddTab(HWND tabs, int index, UINT textId) {
  // TCITEMA wants a non-const pointer, hence the local string. The control copies the text, so the
  // string may end with this function.
  std::string text = tolq::LoadText(textId);
  TCITEMA item{};
  item.mask = TCIF_TEXT;
  item.pszText = text.data();
  SendMessageA(tabs, TCM_INSERTITEMA, index, reinterpret_cast<LPARAM>(&item));
}

// Steps 1 to 5 of the panel's creation: images, tab control, both trees, progress bar (hidden
// until a generation run shows it). The trees are the panel's children above the tab control,
// so that their notices reach the panel.
bool BuildPanel(HWND dialog) {
  MainPanelState& panel = Panel();
  HINSTANCE instance = Designer().instance;
  panel.panel = dialog;
  panel.images = CreateClassImages(instance);
  panel.tabs = CreateWindowExA(0, WC_TABCONTROLA, "",
                               WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | WS_CLIPSIBLINGS | WS_BORDER | TCS_FOCUSNEVER,
                               0, 0, 0, 0, dialog, reinterpret_cast<HMENU>(static_cast<INT_PTR>(IDC_DSG_PANEL_TABS)),
                               instance, nullptr);
  if (!panel.tabs)
    return false;
  SendMessageA(panel.tabs, WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT)), FALSE);
  AddTab(panel.tabs, kClassTab, IDS_DSG_TAB_CLASSES);
  AddTab(panel.tabs, kTypeTab, IDS_DSG_TAB_TYPES);
  panel.typeTree = CreateTree(dialog, IDC_DSG_TYPE_TREE, false, instance);
  panel.classTree = CreateTree(dialog, IDC_DSG_CLASS_TREE, true, instance);
  if (!panel.typeTree || !panel.classTree)
    return false;
  if (panel.images)
    TreeView_SetImageList(panel.classTree, panel.images, TVSIL_NORMAL);
  // The bar is a child of the status bar, not of this dialog, so destroying the dialog does not
  // take it along and WM_DESTROY removes it by hand. Without a status bar there is no progress
  // bar.
  if (HWND status = Designer().statusBar)
    panel.progress = CreateWindowExA(0, PROGRESS_CLASSA, "", WS_CHILD, 0, 0, 0, 0, status,
                                     reinterpret_cast<HMENU>(static_cast<INT_PTR>(kRunProgressBarId)), instance,
                                     nullptr);
  panel.typesShown = false;
  panel.rememberedClassRow = nullptr;
  return true;
}

void SizePanel(HWND dialog) {
  MainPanelState& panel = Panel();
  RECT client{};
  GetClientRect(dialog, &client);
  // WM_SIZE can arrive before WM_INITDIALOG has built the controls, hence the null checks.
  if (panel.tabs)
    MoveWindow(panel.tabs, 0, 0, client.right, client.bottom, TRUE);
  RECT header{};
  if (panel.tabs)
    TabCtrl_GetItemRect(panel.tabs, 0, &header);
  // Both trees get the same area, the hidden one too, so a tab change needs no new layout. With
  // tab headers ending at 21 in a client area 500 high, a tree goes to y 21 with height 479.
  for (HWND tree : {panel.classTree, panel.typeTree})
    if (tree)
      MoveWindow(tree, 0, header.bottom, client.right, client.bottom - header.bottom, TRUE);
}

void ForgetSelection() {
  // Clears the record pointers only; the remembered row and the shown document are left to the
  // callers.
  MainPanelState& panel = Panel();
  panel.selectedClass = nullptr;
  panel.currentClass = nullptr;
  panel.selectedType = nullptr;
  panel.currentRef = nullptr;
}

// Command 2130: the tab control follows the document; a new or closed document refills the
// trees (the rows of a closed one point at records that are gone).
void OnPanelUpdate() {
  MainPanelState& panel = Panel();
  const CDllDesc* doc = Designer().document.get();
  if (panel.tabs)
    EnableWindow(panel.tabs, doc != nullptr);
  if (!doc)
    panel.rememberedClassRow = nullptr;
  // Documents are told apart by address. ClearPanelTrees sets shownDocument to null, so a new
  // document is noticed even if it lands at the old one's address.
  if (doc == panel.shownDocument)
    return;
  ForgetSelection();
  panel.rememberedClassRow = nullptr;
  panel.shownDocument = doc;
  FillClassTree();
  FillTypeTree();
}

// Command 4225: the selected record of the notifying tree.
void TrackSelection(HWND tree) {
  MainPanelState& panel = Panel();
  HTREEITEM row = TreeView_GetSelection(tree);
  if (tree == panel.classTree) {
    // The cast from void* holds because InsertClassRows stores CElemDesc pointers in this tree's
    // rows.
    panel.selectedClass = row ? static_cast<CElemDesc*>(ItemRecord(tree, row)) : nullptr;
    return;
  }
  // A row without a record selects its parent's.
  void* record = nullptr;
  for (HTREEITEM at = row; at && !record; at = TreeView_GetParent(tree, at))
    record = ItemRecord(tree, at);
  panel.selectedType = static_cast<CTypDesc*>(record);
}

void OnSelectionChanged(HWND tree) {
  MainPanelState& panel = Panel();
  // Sent, not posted: the command runs through MainPanelDlgProc to TrackSelection before the call
  // returns, so the selectedClass tested next already belongs to the new row.
  SendMessageA(panel.panel, WM_COMMAND, IDC_DSG_PANEL_SELECTION, reinterpret_cast<LPARAM>(tree));
  if (tree == panel.classTree && panel.selectedClass) {
    // Picking a standard class closes the symbol of the user class shown before it, as only user
    // classes have one here.
    if (panel.selectedClass->id < kFirstUserClassId) {
      CloseClassSymbol();
      panel.currentClass = nullptr;
      panel.currentRef = nullptr;
    } else if (panel.selectedClass != panel.currentClass) {
      // Reached only when the class differs. SelectTreeRow's deselection leaves currentClass
      // alone, so selecting the same row again keeps currentRef and does not show the symbol anew.
      panel.currentClass = panel.selectedClass;
      panel.currentRef = nullptr;
      if (CDllDesc* doc = Designer().document.get())
        ShowClassSymbol(*doc, *panel.currentClass);
    }
  }
  UpdateDesignerMenus();
}

void OnTabChange() {
  MainPanelState& panel = Panel();
  const bool toTypes = TabCtrl_GetCurSel(panel.tabs) == kTypeTab;
  // A repeated notice for the same tab must stop here: the class tree is already deselected by
  // then, so going on would overwrite the remembered row with null.
  if (toTypes == panel.typesShown)
    return;
  panel.typesShown = toTypes;
  if (toTypes) {
    // Read before the deselection below. That deselection sends a notice which clears
    // selectedClass but not currentClass, so currentClass is cleared here.
    panel.rememberedClassRow = TreeView_GetSelection(panel.classTree);
    TreeView_SelectItem(panel.classTree, nullptr);
    panel.currentClass = nullptr;
    panel.currentRef = nullptr;
    CloseClassSymbol();
    ShowWindow(panel.classTree, SW_HIDE);
    ShowWindow(panel.typeTree, SW_SHOW);
    InvalidateRect(panel.panel, nullptr, TRUE);
    UpdateDesignerMenus();
    return;
  }
  // Selecting the row runs OnSelectionChanged. As currentClass was cleared on leaving the tab, a
  // user class gets its symbol shown again.
  if (panel.rememberedClassRow)
    TreeView_SelectItem(panel.classTree, panel.rememberedClassRow);
  ShowWindow(panel.typeTree, SW_HIDE);
  ShowWindow(panel.classTree, SW_SHOW);
  InvalidateRect(panel.panel, nullptr, TRUE);
}

void ShowMenu(const std::vector<PanelMenuEntry>& entries) {
  MainPanelState& panel = Panel();
  if (entries.empty())
    return;
  HMENU menu = CreatePopupMenu();
  if (!menu)
    return;
  for (const PanelMenuEntry& entry : entries)
    AppendMenuA(menu, MF_STRING, entry.command, entry.text.c_str());
  POINT at{};
  GetCursorPos(&at);
  // Without TPM_RETURNCMD the chosen command is posted to the panel as WM_COMMAND, so it reaches
  // OnPanelCommand after the menu has been destroyed.
  TrackPopupMenu(menu, TPM_LEFTALIGN | TPM_LEFTBUTTON, at.x, at.y, 0, panel.panel, nullptr);
  DestroyMenu(menu);
}

void OnRightClick(HWND tree) {
  MainPanelState& panel = Panel();
  const DWORD position = GetMessagePos();
  TVHITTESTINFO hit{};
  // Screen coordinates are negative on monitors left of or above the primary one. The casts
  // through short keep the sign: a low word of 0xFFF6 becomes -10, not 65526.
  hit.pt = {static_cast<short>(LOWORD(position)), static_cast<short>(HIWORD(position))};
  ScreenToClient(tree, &hit.pt);
  HTREEITEM row = TreeView_HitTest(tree, &hit);
  if (!row || !(hit.flags & (TVHT_ONITEM | TVHT_ONITEMRIGHT)))
    return;
  // Selecting sends its notices at once, so selectedClass or selectedType already matches the
  // clicked row when the menu entries are built from it.
  SelectTreeRow(tree, row);
  const bool internal = IsInternalUse(&Designer().settings);
  if (tree == panel.classTree)
    ShowMenu(ClassMenuEntries(panel.selectedClass, internal));
  else
    ShowMenu(TypeMenuEntries(panel.selectedType, true));
}

// The component view's toggles of the current function reference.
bool ToggleRefFlag(int command) {
  struct Toggle {
    int command;
    std::int32_t bits;
  };
  static constexpr Toggle kToggles[] = {{kCmdOverride, kRefOverride},
                                        {kCmdOverrideOnDraw, kRefOnDraw},
                                        {kCmdOverrideOnMouseMessage, kRefOnMouseMessage},
                                        {kCmdOverrideOnKeyMessage, kRefOnKeyMessage},
                                        {kCmdOverrideOnGuiMessage, kRefOnGuiMessage}};
  MainPanelState& panel = Panel();
  for (const Toggle& toggle : kToggles) {
    if (toggle.command != command)
      continue;
    CDllDesc* doc = Designer().document.get();
    // The reference is passed on only while the current class still lists it, so a pointer kept
    // from a removed function is not used.
    if (doc && panel.currentClass && panel.currentRef && panel.currentClass->funcRefs.Contains(panel.currentRef))
      doc->SwitchRefFlags(*panel.currentClass, *panel.currentRef, toggle.bits);
    // A command from the table counts as handled even when there is no reference to toggle.
    return true;
  }
  return false;
}

// The commands of the component view's menu end with the view shown again for the current class.
bool IsViewCommand(int command) { return command >= kCmdAddInput && command <= kCmdOverrideOnGuiMessage; }

bool OnViewOrPanelCommand(int command, LPARAM lParam);

bool OnPanelCommand(int command, LPARAM lParam) {
  const bool handled = OnViewOrPanelCommand(command, lParam);
  // The refresh follows the command, so the symbol shows its result. IsViewCommand is a plain
  // range test: a command value placed between its two limits gets this refresh as well.
  if (handled && IsViewCommand(command))
    RefreshClassView();
  return handled;
}

bool OnViewOrPanelCommand(int command, LPARAM lParam) {
  MainPanelState& panel = Panel();
  switch (command) {
    case IDC_DSG_PANEL_UPDATE:
      OnPanelUpdate();
      return true;
    case IDC_DSG_CLASS_DERIVE:
      DeriveClass();
      return true;
    case IDC_DSG_CLASS_DELETE:
      DeleteClass();
      return true;
    case IDC_DSG_CLASS_EDIT:
      EditClass();
      return true;
    case IDC_DSG_CLASS_COPY:
      CopyClass();
      return true;
    case IDC_DSG_TYPE_NEW:
      NewDataType(PanelDialogOwner());
      return true;
    case IDC_DSG_TYPE_DELETE:
      DeleteDataType();
      return true;
    case IDC_DSG_TYPE_EDIT:
      EditDataType(PanelDialogOwner());
      return true;
    case kCmdAddInput:
      NewIOFunction(kIoInput);
      return true;
    case kCmdAddOutput:
      NewIOFunction(kIoOutput);
      return true;
    case kCmdAddServer:
      NewClientServerFunction(kIoServer);
      return true;
    case kCmdAddClient:
      NewClientServerFunction(kIoClient);
      return true;
    case kCmdPinRaster:
      EditRaster();
      return true;
    case kCmdOcxBrowser:
      BrowseOcxInterface();
      return true;
    case kCmdEditFunction:
      EditFunction();
      return true;
    case kCmdDeleteFunction:
      DeleteFunction();
      return true;
    case IDC_DSG_PANEL_SELECTION:
      TrackSelection(reinterpret_cast<HWND>(lParam));
      return true;
    case kCmdFunctionPicked: {
      // Only a reference of the current class is taken: the view reports its class's own.
      auto* ref = reinterpret_cast<IFuncRef*>(lParam);
      // Cleared first, so a null or foreign reference leaves none selected. The incoming pointer
      // is only compared, not dereferenced; each own reference is converted to IFuncRef* for this,
      // because a base's address may differ from that of the whole object.
      panel.currentRef = nullptr;
      if (panel.currentClass)
        for (CFuncRef* own : panel.currentClass->funcRefs.As<CFuncRef>())
          if (static_cast<IFuncRef*>(own) == ref)
            panel.currentRef = own;
      return true;
    }
    default:
      return ToggleRefFlag(command);
  }
}

}  // namespace

void RefreshClassView() {
  MainPanelState& panel = Panel();
  CDllDesc* doc = Designer().document.get();
  // The command before this call may have removed the class, so the pointer is looked up in the
  // document before it is dereferenced.
  if (doc && panel.currentClass && doc->classes.Contains(panel.currentClass))
    ShowClassSymbol(*doc, *panel.currentClass);
}

MainPanelState& Panel() {
  // Made on first use and kept until the program ends. WM_DESTROY resets the contents in place, so
  // references returned earlier stay valid.
  static MainPanelState state;
  return state;
}

bool InitDesigner(HWND frame, HWND mdiClient) {
  MainPanelState& panel = Panel();
  panel.frame = frame;
  panel.mdiClient = mdiClient;
  ForgetSelection();
  // Null here makes the first update command with an open document fill the trees.
  panel.shownDocument = nullptr;
  if (HMENU menu = frame ? GetMenu(frame) : nullptr)
    TrimDesignerMenu(menu, IsInternalUse(&Designer().settings));
  CreateMainPanel(frame);
  // The frame places the new panel beside the MDI client.
  if (frame && panel.panel)
    SendMessageA(frame, WM_SIZE, 0, 0);
  UpdateDesignerMenus();
  UpdateDesignerTitle();
  // The handle is set during WM_INITDIALOG and reset by WM_DESTROY, so it tells whether the panel
  // survived its creation.
  return panel.panel != nullptr;
}

HWND CreateMainPanel(HWND frame) {
  if (!frame)
    return nullptr;
  HWND dialog = CreateDialogParamA(Designer().instance, MAKEINTRESOURCEA(IDD_DSG_MAIN_PANEL), frame,
                                   MainPanelDlgProc, 0);
  if (!dialog)
    return nullptr;
  // WM_INITDIALOG has already run inside CreateDialogParamA, so a missing class tree means the
  // build stopped short. Destroying the dialog then runs WM_DESTROY, which frees what was made and
  // resets the state.
  if (!Panel().classTree) {
    DestroyWindow(dialog);
    return nullptr;
  }
  ShowWindow(dialog, SW_SHOW);
  return dialog;
}

HWND GetMainPanel() { return Panel().panel; }

void OnDeleteKey() {
  if (!Designer().document || !Panel().panel)
    return;
  if (Panel().typesShown)
    DeleteDataType();
  else
    DeleteClass();
}

HWND PanelDialogOwner() { return Panel().mdiClient ? Panel().mdiClient : Designer().frame; }

INT_PTR CALLBACK MainPanelDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  MainPanelState& panel = Panel();
  switch (message) {
    case WM_INITDIALOG:
      BuildPanel(dialog);
      // FALSE keeps the dialog manager from giving a control the focus.
      return FALSE;
    case WM_SIZE:
      SizePanel(dialog);
      return TRUE;
    case WM_NOTIFY: {
      const auto* header = reinterpret_cast<const NMHDR*>(lParam);
      if (!header || filling)
        return FALSE;
      if (header->hwndFrom == panel.tabs && header->code == TCN_SELCHANGE)
        OnTabChange();
      else if (header->hwndFrom == panel.classTree || header->hwndFrom == panel.typeTree) {
        if (header->code == TVN_SELCHANGEDA || header->code == TVN_SELCHANGEDW)
          OnSelectionChanged(header->hwndFrom);
        else if (header->code == NM_RCLICK) {
          OnRightClick(header->hwndFrom);
          // A dialog procedure's return value only says that the message was handled; the tree
          // gets its answer from DWLP_MSGRESULT, where nonzero suppresses its default handling. It
          // is set last because messages handled while the menu was open may have changed it.
          SetWindowLongPtrA(dialog, DWLP_MSGRESULT, TRUE);
          return TRUE;
        }
      }
      return FALSE;
    }
    case WM_COMMAND:
      if (OnPanelCommand(LOWORD(wParam), lParam)) {
        SetWindowLongPtrA(dialog, DWLP_MSGRESULT, 0);
        return TRUE;
      }
      return FALSE;
    case WM_DESTROY:
      CloseClassSymbol();
      // A tree view does not destroy the image list it was given, so the panel does.
      if (panel.images)
        ImageList_Destroy(panel.images);
      // The status bar may have gone first and taken the bar with it, hence the IsWindow test.
      if (panel.progress && IsWindow(panel.progress))
        DestroyWindow(panel.progress);
      // Handles and record pointers are dropped together, so later calls find nulls: GetMainPanel
      // returns null and PanelDialogOwner falls back to the designer's frame.
      panel = MainPanelState{};
      return FALSE;
    default:
      return FALSE;
  }
}

HTREEITEM InsertTreeRow(HWND tree, HTREEITEM parent, const std::string& text, int image, const void* record) {
  if (!tree)
    return nullptr;
  std::string label = text;
  TVINSERTSTRUCTA insert{};
  insert.hParent = parent ? parent : TVI_ROOT;
  insert.hInsertAfter = TVI_SORT;
  insert.item.mask = TVIF_TEXT | TVIF_PARAM | TVIF_IMAGE | TVIF_SELECTEDIMAGE;
  insert.item.pszText = label.data();
  insert.item.iImage = image;
  // If this were left at zero, a selected user class would switch to image 0, the standard one.
  insert.item.iSelectedImage = image;
  insert.item.lParam = reinterpret_cast<LPARAM>(record);
  return reinterpret_cast<HTREEITEM>(SendMessageA(tree, TVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&insert)));
}

void SetTreeRowText(HWND tree, HTREEITEM row, const std::string& text) {
  if (!tree || !row)
    return;
  std::string label = text;
  TVITEMA item{};
  item.mask = TVIF_TEXT | TVIF_HANDLE;
  item.hItem = row;
  item.pszText = label.data();
  SendMessageA(tree, TVM_SETITEMA, 0, reinterpret_cast<LPARAM>(&item));
}

void* ItemRecord(HWND tree, HTREEITEM row) {
  if (!tree || !row)
    return nullptr;
  TVITEMA item{};
  item.mask = TVIF_PARAM | TVIF_HANDLE;
  item.hItem = row;
  // Null also comes back for a row inserted without a record, such as an enum value's, so callers
  // cannot tell that from a failed query.
  if (!SendMessageA(tree, TVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&item)))
    return nullptr;
  return reinterpret_cast<void*>(item.lParam);
}

HTREEITEM FindTreeRow(HWND tree, const void* record) {
  if (!tree || !record)
    return nullptr;
  // Depth first with a stack of rows still to visit (a tree's depth is the document's).
  std::vector<HTREEITEM> pending;
  for (HTREEITEM row = TreeView_GetRoot(tree); row; row = TreeView_GetNextSibling(tree, row))
    pending.push_back(row);
  // The stack is filled in reverse so that the topmost row is taken first. With roots A and B, and
  // A1 and A2 under A, it holds B, A, then B, A2, A1 once A is popped: the visiting order is A,
  // A1, A2, B.
  std::vector<HTREEITEM> order(pending.rbegin(), pending.rend());
  while (!order.empty()) {
    HTREEITEM row = order.back();
    order.pop_back();
    if (ItemRecord(tree, row) == record)
      return row;
    std::vector<HTREEITEM> children;
    for (HTREEITEM child = TreeView_GetChild(tree, row); child; child = TreeView_GetNextSibling(tree, child))
      children.push_back(child);
    order.insert(order.end(), children.rbegin(), children.rend());
  }
  return nullptr;
}

void SelectTreeRow(HWND tree, HTREEITEM row) {
  if (!tree)
    return;
  // The tree sends no selection notice for a row that is already selected, so it is deselected
  // first. A null row simply leaves nothing selected.
  TreeView_SelectItem(tree, nullptr);
  TreeView_SelectItem(tree, row);
}

namespace {

// The rows of the document's classes: a user class under the row of its base when the base
// stands before it in the list, every other class at the top, the rows under one parent in the
// tree's own alphabetical order (TVI_SORT). In time about linear in the classes: each parent's
// rows are handed to the tree from the last in that order to the first, so that the tree's
// search for a row's place ends at the first row it compares with.
void InsertClassRows(HWND tree, const CDllDesc& doc) {
  struct Row {
    const CElemDesc* cls;
    std::string text;
  };
  // The rows under each parent (null: the top), in list order.
  std::unordered_map<const CElemDesc*, std::vector<Row>> children;
  std::unordered_map<std::int32_t, const CElemDesc*> listed;  // the first class of an id met so far
  for (const CElemDesc* cls : doc.classes.As<CElemDesc>()) {
    // Not entered in listed either, so a user class based on it finds no parent and goes to the
    // top.
    if (cls->id == kClassElemObjectBase)
      continue;
    const CElemDesc* parent = nullptr;
    if (cls->id >= kFirstUserClassId) {
      // Only classes met earlier can be found, so the parent links cannot form a cycle, whatever
      // ids the document holds.
      const auto base = listed.find(cls->baseId);
      parent = base == listed.end() ? nullptr : base->second;
    }
    children[parent].push_back({cls, ClassRowText(*cls, ControlBracket::kRebuilt)});
    // emplace keeps an existing entry, so with a repeated id the first class remains the parent.
    listed.emplace(cls->id, cls);
  }
  // The null pair stands for the top level. A class is added only once its own row exists, because
  // its children need that handle as their parent.
  std::vector<std::pair<const CElemDesc*, HTREEITEM>> pending{{nullptr, nullptr}};
  while (!pending.empty()) {
    const auto [parent, parentRow] = pending.back();
    pending.pop_back();
    const auto found = children.find(parent);
    if (found == children.end())
      continue;
    std::vector<Row>& rows = found->second;
    // Last first; rows the tree orders alike keep their list order among themselves.
    std::stable_sort(rows.begin(), rows.end(),
                     [](const Row& a, const Row& b) { return lstrcmpiA(a.text.c_str(), b.text.c_str()) > 0; });
    // For A, B and C the order here is C, B, A: B goes in front of C after one comparison, then A
    // in front of B.
    for (const Row& row : rows) {
      const bool user = row.cls->id >= kFirstUserClassId;
      HTREEITEM inserted =
          InsertTreeRow(tree, parentRow, row.text, user ? kUserClassImage : kStandardClassImage, row.cls);
      if (inserted)
        pending.push_back({row.cls, inserted});
    }
  }
}

}  // namespace

void FillClassTree() {
  MainPanelState& panel = Panel();
  if (!panel.classTree)
    return;
  filling = true;
  // With nothing selected, the tree does not move the selection from row to row while it deletes
  // them.
  TreeView_SelectItem(panel.classTree, nullptr);
  TreeView_DeleteAllItems(panel.classTree);
  CloseClassSymbol();
  // Notices are ignored while filling is set, so the fields they would update are cleared by hand.
  panel.selectedClass = nullptr;
  panel.currentClass = nullptr;
  panel.currentRef = nullptr;
  if (const CDllDesc* doc = Designer().document.get())
    InsertClassRows(panel.classTree, *doc);
  filling = false;
}

void ClearPanelTrees() {
  MainPanelState& panel = Panel();
  filling = true;
  for (HWND tree : {panel.classTree, panel.typeTree})
    if (tree) {
      TreeView_SelectItem(tree, nullptr);
      TreeView_DeleteAllItems(tree);
    }
  filling = false;
  ForgetSelection();
  // The remembered handle died with its row, and a null shownDocument makes the next update refill
  // the trees.
  panel.rememberedClassRow = nullptr;
  panel.shownDocument = nullptr;
}

HTREEITEM AddTypeRow(const CTypDesc& type) {
  MainPanelState& panel = Panel();
  HTREEITEM row = InsertTreeRow(panel.typeTree, nullptr, TypeRowText(type), 0, &type);
  const CDllDesc* doc = Designer().document.get();
  // Outside internal use the type's row stands alone, without member rows.
  if (!row || !doc || !IsInternalUse(&Designer().settings))
    return row;
  // The member rows, a user type's members again beneath it; a type reached again on its own
  // path is not expanded a second time.
  struct Pending {
    const CTypDesc* type;
    HTREEITEM row;
    std::vector<const CTypDesc*> path;
  };
  // Each entry carries the types from the top row down to its own. If A has a member of type B and
  // B one of type A, the rows are A, B, A, and the last is not expanded. Since a path covers one
  // branch only, a type used by two members is expanded under both.
  std::vector<Pending> pending{{&type, row, {&type}}};
  while (!pending.empty()) {
    Pending next = std::move(pending.back());
    pending.pop_back();
    if (next.type->IsArray())
      continue;
    for (const CTypMemberDesc* member : next.type->members.As<CTypMemberDesc>()) {
      // In an enum typeOrValue is the member's value; in other types it is the id of the member's
      // type, and a member whose type is not found gets no row.
      if (next.type->IsEnum()) {
        InsertTreeRow(panel.typeTree, next.row, member->name + " = " + std::to_string(member->typeOrValue), 0,
                      nullptr);
        continue;
      }
      const CTypDesc* memberType = doc->FindType(member->typeOrValue);
      if (!memberType)
        continue;
      HTREEITEM memberRow = InsertTreeRow(panel.typeTree, next.row, TypeRowText(*memberType), 0, member);
      bool seen = false;
      for (const CTypDesc* on : next.path)
        seen = seen || on == memberType;
      // Types with ids up to kLastStandardFormatId stay single rows.
      if (memberRow && memberType->id > kLastStandardFormatId && !seen) {
        std::vector<const CTypDesc*> path = next.path;
        path.push_back(memberType);
        pending.push_back({memberType, memberRow, std::move(path)});
      }
    }
  }
  return row;
}

void FillTypeTree() {
  MainPanelState& panel = Panel();
  if (!panel.typeTree)
    return;
  filling = true;
  TreeView_SelectItem(panel.typeTree, nullptr);
  TreeView_DeleteAllItems(panel.typeTree);
  panel.selectedType = nullptr;
  if (const CDllDesc* doc = Designer().document.get()) {
    const bool internal = IsInternalUse(&Designer().settings);
    // Types without kFormatMemberType get no row; those marked kFormatInternal get one in internal
    // use only.
    for (const CTypDesc* type : doc->types.As<CTypDesc>())
      if ((type->formatFlags & kFormatMemberType) && (internal || !(type->formatFlags & kFormatInternal)))
        AddTypeRow(*type);
  }
  filling = false;
}

FrameLayout ComputeFrameLayout(int clientWidth, int clientHeight, int top, int statusHeight, int statusWidth) {
  // Integer division leaves the rounding rest to the MDI client: a client width of 1000 gives the
  // panel 0 to 333 and the MDI client 333 to 1000. The status parts are right edges, so a width of
  // 1000 gives 500, 750 and 1000.
  const int third = clientWidth / 3;
  const int bottom = clientHeight - statusHeight;
  FrameLayout layout{};
  layout.panel = {0, top, third, bottom};
  layout.mdiClient = {third, top, clientWidth, bottom};
  layout.statusParts[0] = statusWidth / 2;
  layout.statusParts[1] = statusWidth * 3 / 4;
  layout.statusParts[2] = statusWidth;
  return layout;
}

void LayOutMainPanel(const FrameLayout& layout) {
  MainPanelState& panel = Panel();
  if (panel.panel)
    MoveWindow(panel.panel, layout.panel.left, layout.panel.top, layout.panel.right - layout.panel.left,
               layout.panel.bottom - layout.panel.top, TRUE);
  HWND status = Designer().statusBar;
  if (!status)
    return;
  int parts[3] = {layout.statusParts[0], layout.statusParts[1], layout.statusParts[2]};
  // The parts must be set before SB_GETRECT below, which reports the third part's new rectangle.
  SendMessageA(status, SB_SETPARTS, 3, reinterpret_cast<LPARAM>(parts));
  RECT part{};
  if (panel.progress && SendMessageA(status, SB_GETRECT, kProgressPart, reinterpret_cast<LPARAM>(&part))) {
    // Negative amounts shrink the rectangle on all sides: a part of 100 by 20 leaves a bar of 94
    // by 14.
    InflateRect(&part, -kProgressInset, -kProgressInset);
    MoveWindow(panel.progress, part.left, part.top, part.right - part.left, part.bottom - part.top, TRUE);
  }
}

}  // namespace tolq::designer
