/*
 * Runs three modal dialogs over the designer's current document. Each dialog procedure fills its
 * controls at WM_INITDIALOG and passes EndOnOkOrCancel a lambda that writes the result to the
 * document. Tables tie controls to record fields, option bits or folders, and filling and reading
 * walk the same table, so the two directions cannot drift apart. The folders dialog is opened from
 * the library dialog and has its own OK: folders accepted there are in the document at once,
 * however the library dialog ends.
 */
#include "designer/program/SettingsDialogs.h"

#include <shlobj.h>

#include <array>
#include <memory>

#include "framework/Module.h"

#include "designer/DesignerRes.h"
#include "designer/program/DesignerFrame.h"
#include "designer/program/DesignerMessages.h"
#include "designer/program/DialogFields.h"
#include "designer/program/MainPanel.h"
#include "ide/core/MessageBoxes.h"

namespace tolq::designer {
namespace {

struct VendorField {
  VendorText text;
  int control;
};
constexpr VendorField kVendorFields[] = {
    {VendorText::kName, IDC_DSG_VENDOR_NAME},         {VendorText::kCity, IDC_DSG_VENDOR_CITY},
    {VendorText::kZip, IDC_DSG_VENDOR_ZIP},           {VendorText::kStreet, IDC_DSG_VENDOR_STREET},
    {VendorText::kCountry, IDC_DSG_VENDOR_COUNTRY},   {VendorText::kPhone, IDC_DSG_VENDOR_PHONE},
    {VendorText::kFax, IDC_DSG_VENDOR_FAX},           {VendorText::kEmail, IDC_DSG_VENDOR_EMAIL},
    {VendorText::kInternet, IDC_DSG_VENDOR_INTERNET}, {VendorText::kRemark, IDC_DSG_VENDOR_REMARK},
};
// Stops the build when a vendor text is added without a row here. Only the count is compared, so a
// text listed twice in place of another would go unnoticed.
static_assert(std::size(kVendorFields) == CVendorData::kTexts);

struct CompilerChoice {
  std::int32_t compiler;
  int radio;
};
// Developer Studio 4.2, 5.0, 6.0, Visual Studio .NET 2002, 2003, 2005 (its radio hidden).
constexpr CompilerChoice kCompilerChoices[] = {{kCompilerDevStudio42, IDC_DSG_COMPILER_DS42},
                                               {3, IDC_DSG_COMPILER_DS50},
                                               {5, IDC_DSG_COMPILER_DS60},
                                               {6, IDC_DSG_COMPILER_NET2002},
                                               {7, IDC_DSG_COMPILER_NET2003},
                                               {8, IDC_DSG_COMPILER_NET2005}};
// CheckRadioButton clears every button whose id lies between these two before it checks one, so
// they must stay the lowest and the highest id of the group.
constexpr int kFirstCompilerRadio = IDC_DSG_COMPILER_DS42;
constexpr int kLastCompilerRadio = IDC_DSG_COMPILER_NET2005;

struct OptionBox {
  int control;
  std::uint32_t option;
};
// Each box stands for one option bit. Bits without a row here pass through the dialog unchanged.
constexpr OptionBox kOptionBoxes[] = {{IDC_DSG_LIBRARY_UPDATE, kOptionUpdateProjectFiles},
                                      {IDC_DSG_LIBRARY_ONE_INSTANCE, kOptionOneInstancePerLibrary},
                                      {IDC_DSG_LIBRARY_MFC, kOptionMfcDialogs},
                                      {IDC_DSG_LIBRARY_RELATIVE, kOptionRelativePaths}};

// A folder of the folders dialog: its field, its chooser's button and title; in the order the
// document takes them.
struct FolderRow {
  CDllDesc::Folder folder;
  int field;
  int button;
  UINT title;
};
constexpr FolderRow kFolderRows[] = {
    {CDllDesc::Folder::kProject, IDC_DSG_FOLDER_PROJECT, IDC_DSG_BROWSE_PROJECT, IDS_DSG_BROWSE_PROJECT},
    {CDllDesc::Folder::kSource, IDC_DSG_FOLDER_SOURCE, IDC_DSG_BROWSE_SOURCE, IDS_DSG_BROWSE_SOURCE},
    {CDllDesc::Folder::kHeader, IDC_DSG_FOLDER_HEADER, IDC_DSG_BROWSE_HEADER, IDS_DSG_BROWSE_HEADER},
    {CDllDesc::Folder::kResource, IDC_DSG_FOLDER_RESOURCE, IDC_DSG_BROWSE_RESOURCE, IDS_DSG_BROWSE_RESOURCE},
    {CDllDesc::Folder::kObject, IDC_DSG_FOLDER_OBJECT, IDC_DSG_BROWSE_OBJECT, IDS_DSG_BROWSE_OBJECT},
    {CDllDesc::Folder::kComponent, IDC_DSG_FOLDER_COMPONENT, IDC_DSG_BROWSE_COMPONENT, IDS_DSG_BROWSE_COMPONENT},
};
// With a row for each folder, the loops over this table reach the whole FolderTexts array, which
// is indexed by the folder's enum value and not by the row.
static_assert(std::size(kFolderRows) == CDllDesc::kFolders);

using FolderTexts = std::array<std::string, CDllDesc::kFolders>;

bool IsFolder(const std::string& path) {
  const DWORD attributes = GetFileAttributesA(path.c_str());
  // The test for failure has to come first: INVALID_FILE_ATTRIBUTES has all bits set, so a missing
  // path would otherwise pass as a directory.
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// An item list the shell handed out, given back to the shell's allocator.
struct ShellItemListDeleter {
  void operator()(ITEMIDLIST* list) const {
    IMalloc* shellAllocator = nullptr;
    // SHGetMalloc hands out a counted reference, which is why the allocator is released once the
    // list is freed.
    if (SUCCEEDED(SHGetMalloc(&shellAllocator)) && shellAllocator) {
      shellAllocator->Free(list);
      shellAllocator->Release();
    }
  }
};
using ShellItemList = std::unique_ptr<ITEMIDLIST, ShellItemListDeleter>;

// The start folder can only be selected once the chooser's window exists, hence the wait for
// BFFM_INITIALIZED. The last parameter is BrowseFolder's lParam, the characters of a path or 0 for
// none; TRUE in the message tells the chooser that it gets a path and not an item list.
int CALLBACK BrowseCallback(HWND chooser, UINT message, LPARAM, LPARAM start) {
  if (message == BFFM_INITIALIZED && start)
    SendMessageA(chooser, BFFM_SETSELECTIONA, TRUE, start);
  return 0;
}

void ShowVendor(HWND dialog, const CVendorData& vendor) {
  for (const VendorField& field : kVendorFields)
    SetDlgItemTextA(dialog, field.control, vendor.Text(field.text).c_str());
}

// Reads the fields into a fresh record, so the result depends on the dialog alone and serves both
// OK and the button that stores the defaults.
CVendorData ReadVendor(HWND dialog) {
  CVendorData vendor;
  for (const VendorField& field : kVendorFields)
    vendor.texts[static_cast<int>(field.text)] = DialogText(dialog, field.control);
  return vendor;
}

SettingsPort* Settings() { return &Designer().settings; }

// The MFC option differs from the document's: the update option must go with it.
bool MfcChanged(HWND dialog) {
  const CDllDesc* doc = Designer().document.get();
  // Without a document the stored option counts as off.
  const bool stored = doc && (doc->dllData.options & kOptionMfcDialogs);
  return DialogChecked(dialog, IDC_DSG_LIBRARY_MFC) != stored;
}

void InitLibraryDialog(HWND dialog, const CDllDesc& doc) {
  CentreOverFrame(dialog);
  // The limit holds for what the user types; a longer comment already in the document is still
  // shown whole by the next call.
  SendDlgItemMessageA(dialog, IDC_DSG_LIBRARY_COMMENT, EM_LIMITTEXT, kDialogFieldChars, 0);
  SetDlgItemTextA(dialog, IDC_DSG_LIBRARY_COMMENT, doc.dllData.comment.c_str());
  SetDlgItemTextA(dialog, IDC_DSG_LIBRARY_NAME, doc.name.c_str());
  SetDlgItemTextA(dialog, IDC_DSG_LIBRARY_FOLDER, doc.defaultDir.c_str());
  for (const OptionBox& box : kOptionBoxes)
    CheckDlgButton(dialog, box.control, (doc.dllData.options & box.option) ? BST_CHECKED : BST_UNCHECKED);
  if (const int radio = CompilerRadio(doc.dllData.compiler))
    CheckRadioButton(dialog, kFirstCompilerRadio, kLastCompilerRadio, radio);
}

// Handles the clicks that do not end the dialog. Its main task is the tie between two boxes: while
// the MFC box differs from the document, the update box is checked and locked.
void OnLibraryCommand(HWND dialog, int control) {
  switch (control) {
    case IDC_DSG_COMPILER_DS42:
    case IDC_DSG_COMPILER_DS50:
    case IDC_DSG_COMPILER_DS60:
      EnableWindow(GetDlgItem(dialog, IDC_DSG_LIBRARY_MFC), TRUE);
      // The lock is worked out afresh, since the Borland radio disables both boxes: with MFC
      // stored as off and now checked, MfcChanged is true and the update box stays disabled.
      EnableWindow(GetDlgItem(dialog, IDC_DSG_LIBRARY_UPDATE), !MfcChanged(dialog));
      return;
    case IDC_DSG_COMPILER_BORLAND:
      // Disabling leaves the check marks as they are, and AcceptLibraryDialog reads them from
      // disabled boxes too.
      EnableWindow(GetDlgItem(dialog, IDC_DSG_LIBRARY_UPDATE), FALSE);
      EnableWindow(GetDlgItem(dialog, IDC_DSG_LIBRARY_MFC), FALSE);
      return;
    case IDC_DSG_LIBRARY_UPDATE:
      if (DialogChecked(dialog, IDC_DSG_LIBRARY_UPDATE))
        ShowMessageById(IDS_DSG_UPDATE_OVERWRITES, MB_OK);
      return;
    case IDC_DSG_LIBRARY_FOLDERS:
      EditFolders(PanelDialogOwner());
      return;
    case IDC_DSG_LIBRARY_MFC:
      // Back at the document's value, the update box is the user's choice again. It keeps its
      // check mark, even one that was set by the code below.
      if (!MfcChanged(dialog)) {
        EnableWindow(GetDlgItem(dialog, IDC_DSG_LIBRARY_UPDATE), TRUE);
        return;
      }
      if (!DialogChecked(dialog, IDC_DSG_LIBRARY_UPDATE)) {
        ShowMessageById(IDS_DSG_MFC_NEEDS_UPDATE, MB_OK);
        // CheckDlgButton sends no click, so the overwrite message of the update case does not
        // appear as well. Once disabled, the box still reads as checked, and OK stores the update
        // option together with the MFC change.
        CheckDlgButton(dialog, IDC_DSG_LIBRARY_UPDATE, BST_CHECKED);
      }
      EnableWindow(GetDlgItem(dialog, IDC_DSG_LIBRARY_UPDATE), FALSE);
      return;
    default:
      return;
  }
}

// Edits a copy of the whole record, so that members without a control keep their values, and hands
// it to the document in a single SetDllData call.
void AcceptLibraryDialog(HWND dialog, CDllDesc& doc) {
  CDllData data = doc.dllData;
  data.comment = DialogText(dialog, IDC_DSG_LIBRARY_COMMENT);
  for (const CompilerChoice& choice : kCompilerChoices)
    if (DialogChecked(dialog, choice.radio))
      data.compiler = choice.compiler;
  for (const OptionBox& box : kOptionBoxes) {
    if (DialogChecked(dialog, box.control))
      data.options |= box.option;
    else
      data.options &= ~box.option;
  }
  doc.SetDllData(data);
}

// Keeps the working texts and the fields in step. The document is touched only by the accept
// lambda; the standard button empties all the texts, which takes effect with OK like any other
// change.
INT_PTR OnFoldersCommand(HWND dialog, FolderTexts& texts, int control) {
  if (control == IDC_DSG_FOLDERS_STANDARD) {
    for (const FolderRow& row : kFolderRows) {
      texts[static_cast<int>(row.folder)].clear();
      SetDlgItemTextA(dialog, row.field, "");
    }
    return TRUE;
  }
  for (const FolderRow& row : kFolderRows)
    if (row.button == control) {
      std::string& text = texts[static_cast<int>(row.folder)];
      // The text is a reference into the array, so a chosen folder is already kept when the field
      // is updated; after a cancelled chooser both stay as they were.
      if (BrowseFolder(dialog, tolq::LoadText(row.title), text))
        SetDlgItemTextA(dialog, row.field, text.c_str());
      return TRUE;
    }
  // What gets stored is the array, not the contents of the fields, so code that changes a field
  // must change its text too.
  const auto accept = [&] {
    if (CDllDesc* doc = Designer().document.get())
      for (const FolderRow& row : kFolderRows)
        doc->SetFolder(row.folder, texts[static_cast<int>(row.folder)]);
    return true;
  };
  return EndOnOkOrCancel(dialog, control, accept) ? TRUE : FALSE;
}

}  // namespace

// If only C:\work exists, C:\work\lib\out is cut to C:\work\lib and then to C:\work, which is
// returned. The separator goes with its component, so each round shortens the text and the loop
// ends, at the latest with an empty string.
std::string NearestExistingFolder(const std::string& path) {
  std::string folder = path;
  while (!folder.empty() && !IsFolder(folder)) {
    const std::size_t separator = folder.find_last_of("\\/");
    folder = separator == std::string::npos ? std::string() : folder.substr(0, separator);
  }
  return folder;
}

bool BrowseFolder(HWND owner, const std::string& title, std::string& path) {
  // The browse structure carries a bare pointer to these characters, so the string has to live
  // until the chooser returns.
  const std::string start = NearestExistingFolder(path);
  // The chooser's top is the computer with its drives.
  PIDLIST_ABSOLUTE drives = nullptr;
  if (FAILED(SHGetSpecialFolderLocation(owner, CSIDL_DRIVES, &drives)))
    drives = nullptr;
  const ShellItemList root(drives);
  BROWSEINFOA browse{};
  browse.hwndOwner = owner;
  browse.pidlRoot = root.get();
  browse.lpszTitle = title.c_str();
  browse.ulFlags = BIF_RETURNONLYFSDIRS;
  browse.lpfn = BrowseCallback;
  browse.lParam = start.empty() ? 0 : reinterpret_cast<LPARAM>(start.c_str());
  const ShellItemList chosen(SHBrowseForFolderA(&browse));
  // The shell returns no list when the user cancels. The caller's path is assigned only after the
  // chosen item has also yielded a file system path, so it is unchanged whenever the result is
  // false.
  if (!chosen)
    return false;
  char text[MAX_PATH] = {};
  const bool named = SHGetPathFromIDListA(chosen.get(), text) != FALSE;
  if (!named)
    return false;
  path = text;
  return true;
}

INT_PTR CALLBACK FoldersDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* texts = DialogState<FolderTexts>(dialog, message, lParam);
  // Windows sends a dialog some messages before WM_INITDIALOG, such as WM_SETFONT, when the array
  // passed by EditFolders has not arrived yet.
  if (!texts)
    return FALSE;
  if (message == WM_INITDIALOG) {
    CentreOverFrame(dialog);
    // Array and fields start with the same folders, so OK without a change gives the document back
    // what it had.
    if (const CDllDesc* doc = Designer().document.get()) {
      SetDlgItemTextA(dialog, IDC_DSG_FOLDER_DEFAULT, doc->defaultDir.c_str());
      for (const FolderRow& row : kFolderRows) {
        (*texts)[static_cast<int>(row.folder)] = doc->folders[static_cast<int>(row.folder)];
        SetDlgItemTextA(dialog, row.field, doc->folders[static_cast<int>(row.folder)].c_str());
      }
    }
    return TRUE;
  }
  // Enter and Esc arrive as IDOK and IDCANCEL with a zero high word, which equals BN_CLICKED, so
  // they pass this test like real clicks.
  if (message != WM_COMMAND || HIWORD(wParam) != BN_CLICKED)
    return FALSE;
  return OnFoldersCommand(dialog, *texts, LOWORD(wParam));
}

bool EditFolders(HWND owner) {
  if (!Designer().document)
    return false;
  FolderTexts texts;
  // The call returns only when the dialog has ended, so the local array outlives its use. A dialog
  // that cannot be created gives a value other than IDOK and thus false.
  return DialogBoxParamA(Designer().instance, MAKEINTRESOURCEA(IDD_DSG_FOLDERS), owner, FoldersDlgProc,
                         reinterpret_cast<LPARAM>(&texts)) == IDOK;
}

int CompilerRadio(std::int32_t compiler) {
  for (const CompilerChoice& choice : kCompilerChoices)
    if (choice.compiler == compiler)
      return choice.radio;
  return 0;
}

std::int32_t CompilerOfRadio(int radio) {
  for (const CompilerChoice& choice : kCompilerChoices)
    if (choice.radio == radio)
      return choice.compiler;
  return 0;
}

INT_PTR CALLBACK VendorDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  CDllDesc* doc = Designer().document.get();
  if (message == WM_INITDIALOG) {
    CentreOverFrame(dialog);
    for (const VendorField& field : kVendorFields)
      SendDlgItemMessageA(dialog, field.control, EM_LIMITTEXT, kDialogFieldChars, 0);
    if (doc)
      ShowVendor(dialog, doc->vendor);
    ShowWindow(GetDlgItem(dialog, IDC_DSG_VENDOR_FROM_SETTINGS), IsInternalUse(Settings()) ? SW_SHOW : SW_HIDE);
    return TRUE;
  }
  if (message != WM_COMMAND)
    return FALSE;
  switch (LOWORD(wParam)) {
    case IDC_DSG_VENDOR_STORE_DEFAULTS:
      // Takes the fields as they stand, without going through the document; a later Cancel does
      // not undo it.
      ReadVendor(dialog).StoreDefaults(Settings());
      return TRUE;
    case IDC_DSG_VENDOR_FROM_SETTINGS: {
      // The defaults go into a temporary record and from there only into the fields, so the
      // document's vendor data stays as it is until OK.
      CVendorData defaults;
      defaults.LoadDefaults(Settings());
      ShowVendor(dialog, defaults);
      return TRUE;
    }
    // The notification code is not tested in this dialog, so the edit fields' own notifications
    // also end up here, with the field's id as the control.
    default: {
      const auto accept = [&] {
        if (doc)
          doc->SetVendorData(ReadVendor(dialog));
        return true;
      };
      return EndOnOkOrCancel(dialog, LOWORD(wParam), accept) ? TRUE : FALSE;
    }
  }
}

INT_PTR CALLBACK LibraryDataDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  CDllDesc* doc = Designer().document.get();
  if (message == WM_INITDIALOG) {
    if (doc)
      InitLibraryDialog(dialog, *doc);
    return TRUE;
  }
  if (message != WM_COMMAND || HIWORD(wParam) != BN_CLICKED)
    return FALSE;
  const int control = LOWORD(wParam);
  const bool ended = EndOnOkOrCancel(dialog, control, [&] {
    if (doc)
      AcceptLibraryDialog(dialog, *doc);
    return true;
  });
  // Clicks are handled as ordinary commands only if they did not end the dialog, so
  // OnLibraryCommand never sees one that did.
  if (!ended)
    OnLibraryCommand(dialog, control);
  return TRUE;
}

bool EditVendorData() {
  if (!Designer().document)
    return false;
  return DialogBoxParamA(Designer().instance, MAKEINTRESOURCEA(IDD_DSG_VENDOR), PanelDialogOwner(), VendorDlgProc,
                         0) == IDOK;
}

bool EditLibraryData() {
  if (!Designer().document)
    return false;
  return DialogBoxParamA(Designer().instance, MAKEINTRESOURCEA(IDD_DSG_LIBRARY_DATA), PanelDialogOwner(),
                         LibraryDataDlgProc, 0) == IDOK;
}

}  // namespace tolq::designer
