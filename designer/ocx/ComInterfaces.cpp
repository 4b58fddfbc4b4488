/*
 * Fills a dialog with the registered COM classes and lets the user load one, look through its
 * interfaces and members, copy its identifiers or write a wrapper class. ShowComInterfaces
 * collects the classes and runs the dialog; the class tree's items carry a raw pointer to a class
 * record or an interface index, and the popup commands start from its selection through
 * SelectedClass. LoadTypeInfo copies the service's description into the record and ReleaseTypeInfo
 * frees it. The member tree points into that description, so it must be emptied before the members
 * are freed.
 */
#include "designer/ocx/ComInterfaces.h"

#include <commctrl.h>
#include <objbase.h>

#include <cstring>
#include <new>

#include "base/Handles.h"
#include "base/MessageBox.h"
#include "framework/Module.h"
#include "activex/serverbase/ServerRegistration.h"
#include "designer/DesignerRes.h"
#include "designer/ocx/OcxInterfaceBrowser.h"
#include "designer/program/FileCommands.h"
#include "ide/core/FileBoxes.h"
#include "ide/core/MessageBoxes.h"
#include "ide/core/WaitCursor.h"

namespace tolq::designer {

using generate::OcxInterfaceDesc;

// The service's interface record is the first part of an interface description.
static_assert(sizeof(OcxInterfaceRecord) == offsetof(OcxInterfaceDesc, memberCount));

namespace {

// The in and out bits of a parameter's flags: the direction names' range.
constexpr USHORT kDirectionMask = PARAMFLAG_FIN | PARAMFLAG_FOUT;
constexpr const char* kWrapperPattern = "*.*";
constexpr std::size_t kFolderSettingBytes = MAX_PATH;

// The params of each member go back to the COM task allocator and the array to delete[], matching
// the new[] in DescribeMembers. Pointer and count are reset, so a second call finds nothing to
// free.
void FreeMembers(OcxInterfaceDesc& iface) {
  for (int m = 0; iface.members && m < iface.memberCount; ++m)
    CoTaskMemFree(iface.members[m].params);
  delete[] iface.members;
  iface.members = nullptr;
  iface.memberCount = 0;
}

// The members of the interface from the service, as many as it says it has.
void DescribeMembers(ComTypeInfoService& service, OcxInterfaceDesc& iface) {
  const int handle = service.GetTypeInfoAt(static_cast<int>(iface.handle));
  USHORT count = 0;
  if (!handle || FAILED(service.GetFunctionCount(handle, &count)) || count == 0)
    return;
  // The trailing () initialises the array, so a member that the service does not fill holds no
  // stray params pointer when FreeMembers comes to it.
  iface.members = new (std::nothrow) OcxMemberDesc[count]();
  if (!iface.members)
    return;
  iface.memberCount = count;
  for (int m = 0; m < count; ++m)
    service.DescribeFunction(handle, m, &iface.members[m]);
}

// What the dialog works on; its parameter.
struct DialogState {
  CPtrList* classes;
  generate::GenerationRun* run;
};

HWND ClassTree(HWND dialog) { return GetDlgItem(dialog, IDC_DSG_COM_CLASSES); }
HWND MemberTree(HWND dialog) { return GetDlgItem(dialog, IDC_DSG_COM_MEMBERS); }

LPARAM ItemData(HWND tree, HTREEITEM item) {
  TVITEMA data{};
  data.mask = TVIF_PARAM | TVIF_HANDLE;
  data.hItem = item;
  return TreeView_GetItem(tree, &data) ? data.lParam : 0;
}

// TVI_SORT orders siblings by text, so an item's position says nothing about its place in the
// source; the data has to carry the index or pointer. With withButton the item shows an expand
// button while it still has no children.
HTREEITEM InsertItem(HWND tree, HTREEITEM parent, const std::string& text, LPARAM data, bool withButton) {
  TVINSERTSTRUCTA insert{};
  insert.hParent = parent;
  insert.hInsertAfter = TVI_SORT;
  insert.item.mask = TVIF_TEXT | TVIF_PARAM | (withButton ? TVIF_CHILDREN : 0);
  insert.item.pszText = const_cast<char*>(text.c_str());
  insert.item.lParam = data;
  insert.item.cChildren = withButton ? 1 : 0;
  return reinterpret_cast<HTREEITEM>(
      SendMessageA(tree, TVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&insert)));
}

// The selected item of the class tree: its class and, for an interface item, the interface's
// index (else -1).
struct Selection {
  HTREEITEM classItem = nullptr;
  CCOMInterfaceInfo* info = nullptr;
  int iface = -1;
};

// A selected child yields its index and its parent's class. With three interfaces loaded, an index
// of 3 or more falls back to -1, so callers may index Interfaces() with any iface that is not
// negative.
Selection SelectedClass(HWND dialog) {
  HWND tree = ClassTree(dialog);
  Selection selection;
  HTREEITEM item = TreeView_GetSelection(tree);
  if (!item)
    return selection;
  if (HTREEITEM parent = TreeView_GetParent(tree, item)) {
    selection.iface = static_cast<int>(ItemData(tree, item));
    item = parent;
  }
  selection.classItem = item;
  selection.info = reinterpret_cast<CCOMInterfaceInfo*>(ItemData(tree, item));
  if (selection.info && selection.iface >= static_cast<int>(selection.info->Interfaces().size()))
    selection.iface = -1;
  return selection;
}

void ClearMemberView(HWND dialog) {
  TreeView_DeleteAllItems(MemberTree(dialog));
  SetDlgItemTextA(dialog, IDC_DSG_COM_SIGNATURE, "");
  SetDlgItemTextA(dialog, IDC_DSG_COM_DOC, "");
}

// Each item keeps the address of its OcxMemberDesc inside iface, so the items are good only until
// FreeMembers runs. The names are fixed arrays; strnlen also copes with one that fills its array
// without a zero.
void ShowInterfaceMembers(HWND dialog, const OcxInterfaceDesc& iface) {
  ClearMemberView(dialog);
  CheckDlgButton(dialog, IDC_DSG_COM_EVENT, (iface.flags & generate::kEventInterface) ? BST_CHECKED : BST_UNCHECKED);
  for (int m = 0; iface.members && m < iface.memberCount; ++m) {
    const OcxMemberDesc& member = iface.members[m];
    InsertItem(MemberTree(dialog), TVI_ROOT, std::string(member.name, strnlen(member.name, sizeof member.name)),
               reinterpret_cast<LPARAM>(&member), false);
  }
}

void SetBold(HWND tree, HTREEITEM item, bool bold) {
  TVITEMA data{};
  data.mask = TVIF_STATE | TVIF_HANDLE;
  data.hItem = item;
  data.stateMask = TVIS_BOLD;
  data.state = bold ? TVIS_BOLD : 0;
  TreeView_SetItem(tree, &data);
}

// Call it only for a class that is not loaded, as LoadTypeInfo requires. After a failure the class
// gets neither bold text nor children, yet its popup offers the release command, because it counts
// as loaded.
void CreateInstance(HWND dialog, const Selection& selection) {
  ClearMemberView(dialog);
  HWND tree = ClassTree(dialog);
  bool loaded = false;
  {
    WaitCursor wait;
    loaded = selection.info->LoadTypeInfo();
  }
  if (!loaded)
    return;
  SetBold(tree, selection.classItem, true);
  const auto& interfaces = selection.info->Interfaces();
  for (std::size_t i = 0; i < interfaces.size(); ++i)
    InsertItem(tree, selection.classItem,
               std::string(interfaces[i].name, strnlen(interfaces[i].name, sizeof interfaces[i].name)),
               static_cast<LPARAM>(i), false);
  TreeView_Expand(tree, selection.classItem, TVE_EXPAND);
}

// Moving the selection to the class first makes OnNotify empty the member view if an interface was
// selected, so no item points at the members when ReleaseTypeInfo frees them. It also keeps the
// selection from moving from child to child during the deletion.
void ReleaseInstance(HWND dialog, const Selection& selection) {
  HWND tree = ClassTree(dialog);
  TreeView_SelectItem(tree, selection.classItem);
  SetBold(tree, selection.classItem, false);
  TreeView_Expand(tree, selection.classItem, TVE_COLLAPSE);
  while (HTREEITEM child = TreeView_GetChild(tree, selection.classItem))
    TreeView_DeleteItem(tree, child);
  selection.info->ReleaseTypeInfo();
  ClearMemberView(dialog);
}

// Needs a selection whose iface is 0 or above, which OnPopupCommand checks. Without a settings
// store the file box gets an empty folder; an empty path from the box ends the call with nothing
// written.
void GenerateInterface(generate::GenerationRun& run, const Selection& selection) {
  const OcxInterfaceDesc& iface = selection.info->Interfaces()[static_cast<std::size_t>(selection.iface)];
  std::string folder;
  if (SettingsPort* settings = run.Doc().Settings())
    settings->ReadText(kPathsSection, kDataFolderSetting, kFolderSettingBytes, &folder);
  const std::string proposed(iface.name, strnlen(iface.name, sizeof iface.name));
  const ChosenFile chosen = ShowFileBox(
      {FileBox::Save, folder, FileFilter({{IDS_DSG_COM_FILTER, kWrapperPattern}}), 0, "", proposed.c_str()});
  if (chosen.path.empty())
    return;
  const int result = WriteComWrapperFiles(run, chosen.path, selection.info->clsid, iface);
  ShowMessageBox(ActiveBoxOwner(), LoadText(result == 0 ? IDS_DSG_COM_WRITTEN : IDS_DSG_COM_NOT_WRITTEN).c_str(),
                 LoadText(IDS_DSG_COM_CAPTION).c_str(), MB_OK);
}

// The popup of the item under the cursor, which becomes the selected item.
void ShowItemPopup(HWND dialog) {
  HWND tree = ClassTree(dialog);
  POINT cursor{};
  GetCursorPos(&cursor);
  TVHITTESTINFO hit{};
  hit.pt = cursor;
  ScreenToClient(tree, &hit.pt);
  HTREEITEM item = TreeView_HitTest(tree, &hit);
  if (!item)
    return;
  // The menu's choice comes back to the dialog as WM_COMMAND, and OnPopupCommand then reads the
  // tree's selection, not this item. The clicked item must therefore be selected before the menu
  // opens.
  TreeView_SelectItem(tree, item);
  const Selection selection = SelectedClass(dialog);
  if (!selection.info)
    return;
  UniqueMenu popup(CreatePopupMenu());
  if (!popup)
    return;
  auto add = [&](UINT command, UINT text) { AppendMenuA(popup.get(), MF_STRING, command, LoadText(text).c_str()); };
  if (TreeView_GetParent(tree, item)) {
    add(IDC_DSG_COM_GENERATE, IDS_DSG_COM_GENERATE);
    add(IDC_DSG_COM_COPY_IID, IDS_DSG_COM_COPY_IID);
  } else if (selection.info->Loaded()) {
    add(IDC_DSG_COM_RELEASE, IDS_DSG_COM_RELEASE);
    add(IDC_DSG_COM_COPY_GUID, IDS_DSG_COM_COPY_GUID);
  } else {
    add(IDC_DSG_COM_CREATE, IDS_DSG_COM_CREATE);
    add(IDC_DSG_COM_COPY_GUID, IDS_DSG_COM_COPY_GUID);
  }
  TrackPopupMenu(popup.get(), TPM_LEFTBUTTON, cursor.x, cursor.y, 0, dialog, nullptr);
}

INT_PTR OnNotify(HWND dialog, const NMHDR& header) {
  if (header.idFrom == IDC_DSG_COM_CLASSES) {
    if (header.code == NM_RCLICK) {
      ShowItemPopup(dialog);
      return TRUE;
    }
    // Either code can arrive, as the tree sends ANSI or Unicode notifications depending on the
    // format agreed with its parent.
    if (header.code == TVN_SELCHANGEDA || header.code == TVN_SELCHANGEDW) {
      const Selection selection = SelectedClass(dialog);
      if (selection.info && selection.iface >= 0) {
        ShowInterfaceMembers(dialog, selection.info->Interfaces()[static_cast<std::size_t>(selection.iface)]);
      } else {
        CheckDlgButton(dialog, IDC_DSG_COM_EVENT, BST_UNCHECKED);
        ClearMemberView(dialog);
      }
    }
    return FALSE;
  }
  if (header.idFrom == IDC_DSG_COM_MEMBERS && (header.code == TVN_SELCHANGEDA || header.code == TVN_SELCHANGEDW)) {
    const auto& changed = reinterpret_cast<const NMTREEVIEWA&>(header);
    const auto* member = reinterpret_cast<const OcxMemberDesc*>(changed.itemNew.lParam);
    // Emptying the member tree also reports a selection change, but without a new item; there is
    // nothing to show then.
    if (!changed.itemNew.hItem || !member)
      return FALSE;
    SetDlgItemTextA(dialog, IDC_DSG_COM_SIGNATURE, ComMemberSignature(*member).c_str());
    SetDlgItemTextA(dialog, IDC_DSG_COM_DOC, std::string(member->doc, strnlen(member->doc, sizeof member->doc)).c_str());
  }
  return FALSE;
}

void OnPopupCommand(HWND dialog, DialogState& state, int command) {
  const Selection selection = SelectedClass(dialog);
  if (!selection.info)
    return;
  switch (command) {
    case IDC_DSG_COM_CREATE:
      if (!selection.info->Loaded())
        CreateInstance(dialog, selection);
      return;
    case IDC_DSG_COM_RELEASE:
      ReleaseInstance(dialog, selection);
      return;
    case IDC_DSG_COM_COPY_GUID:
      CopyTextToClipboard(dialog, ax::GuidText(selection.info->clsid));
      return;
    case IDC_DSG_COM_COPY_IID:
      if (selection.iface >= 0)
        CopyTextToClipboard(dialog, ax::GuidText(selection.info->Interfaces()[static_cast<std::size_t>(selection.iface)].iid));
      return;
    case IDC_DSG_COM_GENERATE:
      if (selection.iface >= 0)
        GenerateInterface(*state.run, selection);
      return;
    default:
      return;
  }
}

}  // namespace

// Creates the service, loads the class by its CLSID, then copies each interface record and asks
// for its members. Setting loaded_ first lets ReleaseTypeInfo reset the class after a failure at
// any step. Call it only while Loaded() is false: a second run would overwrite the members
// pointers without freeing their arrays.
bool CCOMInterfaceInfo::LoadTypeInfo() {
  loaded_ = true;
  ComPtr<ComTypeInfoService> service;
  if (FAILED(CoCreateInstance(CLSID_ComTypeInfoService, nullptr, CLSCTX_INPROC_SERVER, IID_ComTypeInfoService,
                              service.put_void())) ||
      !service)
    return false;
  if (FAILED(service->LoadByClsid(clsid)))
    return false;
  const OcxInterfaceList* list = service->ListInterfaces();
  if (!list || list->count < 1 || !list->records)
    return false;
  try {
    interfaces_.resize(static_cast<std::size_t>(list->count));
  } catch (const std::bad_alloc&) {
    return false;
  }
  for (int i = 0; i < list->count; ++i) {
    OcxInterfaceDesc& iface = interfaces_[static_cast<std::size_t>(i)];
    // The copied record ends where memberCount begins, so the two fields behind it are set by
    // hand. They stay 0 and null when the service reports no functions.
    std::memcpy(&iface, &list->records[i], sizeof(OcxInterfaceRecord));
    iface.memberCount = 0;
    iface.members = nullptr;
    DescribeMembers(*service.get(), iface);
  }
  return true;
}

void CCOMInterfaceInfo::ReleaseTypeInfo() {
  if (!loaded_)
    return;
  for (OcxInterfaceDesc& iface : interfaces_)
    FreeMembers(iface);
  interfaces_.clear();
  loaded_ = false;
}

// The callback returns true for classes it leaves out, so that the enumeration goes on, and false
// when a record cannot be stored. A record belongs to the list's owner once Append succeeds; until
// then it is deleted here.
bool EnumComClasses(CPtrList& list) {
  WaitCursor wait;
  return ax::ForEachRegisteredClass([&](const std::string& key, REFCLSID clsid) {
    std::string name;
    std::string progId;
    if (ax::ClassesRootKeyExists(key + "\\Control") || !ax::ReadClassesRootDefault(key, &name) ||
        !ax::ReadClassesRootDefault(key + "\\ProgID", &progId))
      return true;
    auto* info = new (std::nothrow) CCOMInterfaceInfo(name, progId, clsid);
    if (!info || !list.Append(info)) {
      delete info;
      return false;
    }
    return true;
  });
}

std::string ComClassText(const CCOMInterfaceInfo& info) { return info.name + " [" + info.progId + "]"; }

// Works on copies, so the stored flags stay whole for the wrapper writer. The mask is 3: flags
// 0x11 (in, optional) become 1 and 0x0A (out, retval) become 2. The local params must outlive
// masked, which only borrows their address.
std::string ComMemberSignature(const OcxMemberDesc& member) {
  std::vector<OcxParamDesc> params;
  if (member.params && member.paramCount > 0)
    params.assign(member.params, member.params + member.paramCount);
  for (OcxParamDesc& param : params)
    param.flags &= kDirectionMask;
  OcxMemberDesc masked = member;
  masked.params = params.empty() ? nullptr : params.data();
  masked.paramCount = static_cast<int>(params.size());
  return EventCallText(masked, false);
}

// The clipboard needs a GMEM_MOVEABLE block, and CF_TEXT needs the closing zero, hence size() + 1.
// After a successful SetClipboardData the system owns the block, so it is freed here only when
// placing it failed.
bool CopyTextToClipboard(HWND owner, const std::string& text) {
  HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, text.size() + 1);
  if (!memory)
    return false;
  if (void* bytes = GlobalLock(memory)) {
    std::memcpy(bytes, text.c_str(), text.size() + 1);
    GlobalUnlock(memory);
  }
  if (!OpenClipboard(owner)) {
    GlobalFree(memory);
    return false;
  }
  EmptyClipboard();
  const bool placed = SetClipboardData(CF_TEXT, memory) != nullptr;
  CloseClipboard();
  if (!placed)
    GlobalFree(memory);
  return placed;
}

// D:\out\IShape.v2.h gives the folder D:\out and the base name IShape.v2. The dot is sought after
// the folder is cut off, so one in a folder name does not count. A bare file name goes to the
// current folder.
int WriteComWrapperFiles(generate::GenerationRun& run, const std::string& chosenPath, const CLSID& clsid,
                         const OcxInterfaceDesc& iface) {
  const std::size_t slash = chosenPath.find_last_of("\\/:");
  const std::string folder = slash == std::string::npos ? "." : chosenPath.substr(0, slash);
  std::string baseName = slash == std::string::npos ? chosenPath : chosenPath.substr(slash + 1);
  if (const std::size_t dot = baseName.rfind('.'); dot != std::string::npos)
    baseName.resize(dot);
  return generate::WriteOleWrapperClass(run, folder, baseName, clsid, iface);
}

// The dialog is modal, so state and classes can live on the stack. The records are deleted only
// after it has closed, because its tree items point at them; each record's destructor frees what
// was loaded.
int ShowComInterfaces(HWND parent, generate::GenerationRun& run) {
  CPtrList classes;
  EnumComClasses(classes);
  DialogState state{&classes, &run};
  DialogBoxParamA(ModuleInstance(), MAKEINTRESOURCEA(IDD_DSG_COM_INTERFACES), parent, ComInterfacesDlgProc,
                  reinterpret_cast<LPARAM>(&state));
  classes.RemoveAll(ListItems::kDelete);
  return 0;
}

// WM_INITDIALOG stores the state pointer in DWLP_USER before it fills the tree. Notifications and
// popup commands that arrive earlier find it null and do nothing.
INT_PTR CALLBACK ComInterfacesDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* state = reinterpret_cast<DialogState*>(GetWindowLongPtrA(dialog, DWLP_USER));
  switch (message) {
    case WM_INITDIALOG: {
      state = reinterpret_cast<DialogState*>(lParam);
      SetWindowLongPtrA(dialog, DWLP_USER, lParam);
      CenterWindowOn(dialog, GetParent(dialog));
      for (CCOMInterfaceInfo* info : state->classes->As<CCOMInterfaceInfo>())
        InsertItem(ClassTree(dialog), TVI_ROOT, ComClassText(*info), reinterpret_cast<LPARAM>(info), true);
      TreeView_SelectItem(ClassTree(dialog), nullptr);
      return TRUE;
    }
    case WM_NOTIFY:
      return state ? OnNotify(dialog, *reinterpret_cast<const NMHDR*>(lParam)) : FALSE;
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case IDOK:
        case IDCANCEL:
          EndDialog(dialog, LOWORD(wParam));
          return TRUE;
        case IDC_DSG_COM_GENERATE:
        case IDC_DSG_COM_COPY_GUID:
        case IDC_DSG_COM_COPY_IID:
        case IDC_DSG_COM_CREATE:
        case IDC_DSG_COM_RELEASE:
          if (state)
            OnPopupCommand(dialog, *state, LOWORD(wParam));
          return TRUE;
        default:
          return FALSE;
      }
    default:
      return FALSE;
  }
}

}  // namespace tolq::designer
