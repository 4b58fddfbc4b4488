/*
 * Converts wire values, reads and writes saved state, runs the file and folder boxes, and shows a
 * component's settings in a property sheet of one page. State records are fetched one after
 * another without names, so a component must read them in the order it wrote them, version first.
 * For the sheet, ShowProperties puts the component into the page's lParam, PageCallback notes it
 * in pageOwner, and PageProc ties it to the window at WM_INITDIALOG. From then on commands and the
 * apply notification reach the component through that window. The send functions at the end shape
 * values for MessageFromElObj.
 */
#include "SysCommon.h"

#include <commctrl.h>
#include <prsht.h>
#include <shlobj.h>

#include <cstring>
#include <new>

#include "base/CurrentDirectory.h"
#include "FunctionElement.h"
#include "base/Handles.h"
#include "framework/Module.h"
#include "SysRes.h"
#include "engine/include/TolqMessages.h"

namespace tolq::sys {

// ---- Wire values -------------------------------------------------------------------------
int32_t WireLength(const void* data) {
  // Returns the length member as the sender set it, without comparing it with the text; a null
  // pointer counts as 0.
  if (!data)
    return 0;
  WireString value{};
  std::memcpy(&value, data, sizeof value);
  return value.length;
}

// Null data, a null text pointer and a length below 1 all give an empty string, so callers need
// only test for empty.
std::string WireText(const void* data) {
  if (!data)
    return {};
  WireString value{};
  std::memcpy(&value, data, sizeof value);
  if (!value.text || value.length < 1)
    return {};
  // Ends at the first zero or at the length member, whichever comes first: "abc" with length 2
  // gives "ab", with length 4 it gives "abc". The text therefore needs no closing zero.
  return std::string(value.text, strnlen(value.text, static_cast<std::size_t>(value.length)));
}

int32_t WireInteger(const void* data) {
  int32_t value = 0;
  if (data)
    std::memcpy(&value, data, sizeof value);
  return value;
}

// The limit applies to the length member, not to the characters found: with limit 10, a length of
// 11 is refused even for a three-character text. The field is written only on success, so a
// refused input leaves the old setting.
bool TakeFieldText(const void* data, int limit, std::string* field) {
  const int32_t length = WireLength(data);
  if (length < 1 || length > limit)
    return false;
  std::string text = WireText(data);
  if (text.empty())
    return false;
  *field = std::move(text);
  return true;
}

// The array header and the count lie on this call's stack, so the pointers in the message are
// valid only until the function returns.
void SendArray(CElemObjectBase& element, int output, const void* elements, int32_t count) {
  struct {
    int32_t dimensions;
    int32_t* count;
    const void* elements;
  } array{1, &count, elements};
  static_assert(sizeof array == 12);
  element.MessageFromElObj(output, &array, sizeof array);
}

// ---- State records -----------------------------------------------------------------------
bool StateReader::Version() {
  const void* data = nullptr;
  int length = 0;
  element_.GetDataPtr(&data, &length);
  // False for a missing, short or different record. Callers then skip their remaining reads and
  // keep the values they have.
  return data && length >= kVersionSize && std::memcmp(data, kSysVersion, kVersionSize) == 0;
}

// An empty record leaves the text alone, while a record holding just a zero byte clears it.
// Anything longer than the limit is cut off.
void StateReader::Text(std::string* text, int limit) {
  const void* data = nullptr;
  int length = 0;
  element_.GetDataPtr(&data, &length);
  if (!data || length <= 0)
    return;
  const auto* bytes = static_cast<const char*>(data);
  // Bounded by the record's length, because a stored text may lack its closing zero.
  std::size_t size = strnlen(bytes, static_cast<std::size_t>(length));
  if (size > static_cast<std::size_t>(limit))
    size = static_cast<std::size_t>(limit);
  text->assign(bytes, size);
}

// Leaves the value untouched if the record has fewer than four bytes, so callers must preset it.
void StateReader::Int32(int32_t* value) {
  const void* data = nullptr;
  int length = 0;
  element_.GetDataPtr(&data, &length);
  if (data && length >= static_cast<int>(sizeof *value))
    std::memcpy(value, data, sizeof *value);
}

void StateReader::Int16(int16_t* value) {
  const void* data = nullptr;
  int length = 0;
  element_.GetDataPtr(&data, &length);
  if (data && length >= static_cast<int>(sizeof *value))
    std::memcpy(value, data, sizeof *value);
}

void WriteVersion(CElemObjectBase& element) { element.WriteData(kSysVersion, kVersionSize); }

// An empty text becomes a record of no bytes, which StateReader::Text passes over without touching
// the text it was given.
void WriteText(CElemObjectBase& element, const std::string& text) {
  if (text.empty())
    element.WriteData("", 0);
  else
    element.WriteData(text.c_str(), static_cast<int>(text.size()) + 1);
}

// Here an empty text still writes its zero, one byte, so that reading it back does clear the text.
void WriteTextWithZero(CElemObjectBase& element, const std::string& text) {
  element.WriteData(text.c_str(), static_cast<int>(text.size()) + 1);
}

// With zeroAsEmpty a 0 is written as a record of no bytes and a 5 as four bytes.
// StateReader::Int32 keeps the caller's preset value for the empty one.
void WriteInt32(CElemObjectBase& element, int32_t value, bool zeroAsEmpty) {
  element.WriteData(&value, zeroAsEmpty && value == 0 ? 0 : static_cast<int>(sizeof value));
}

// ---- Replaceable system calls ------------------------------------------------------------
SystemCalls& SysCalls() {
  // Built once, at the first call, and shared: an entry replaced through the returned reference
  // applies to later callers throughout the module.
  static SystemCalls calls = [] {
    SystemCalls c;
    c.chooseOpenFile = &ChooseOpenFile;
    c.chooseFolder = &ChooseFolder;
    return c;
  }();
  return calls;
}

// ---- Browse functions --------------------------------------------------------------------
void PrepareOpenFile(OpenFileRequest* request, HWND owner, const char* description, const char* pattern,
                     const char* initialDirectory, const char* defaultExtension, bool mustExist) {
  // One filter pair: "<description> <pattern>" shown, the pattern itself matched.
  request->filter = std::string(description) + " " + pattern;
  // The zeros are appended singly because adding a C string stops at its zero. "Programs" and
  // "*.exe" give "Programs *.exe", zero, "*.exe", zero; the string's own terminator supplies the
  // second zero that ends the list.
  request->filter.push_back('\0');
  request->filter += pattern;
  request->filter.push_back('\0');
  request->initialDirectory = initialDirectory;
  // Drops one trailing backslash: "c:\" is passed on as "c:".
  if (!request->initialDirectory.empty() && request->initialDirectory.back() == '\\')
    request->initialDirectory.pop_back();
  request->file[0] = '\0';
  OPENFILENAMEA& r = request->record;
  r = OPENFILENAMEA{};
  r.lStructSize = sizeof r;
  r.hwndOwner = owner;
  // The record points into the request's own strings and buffer, so the request must stay in place
  // and alive until the box has closed.
  r.lpstrFilter = request->filter.c_str();
  r.nFilterIndex = 1;
  r.lpstrFile = request->file;
  r.nMaxFile = kPathBuffer;
  r.lpstrInitialDir = request->initialDirectory.c_str();
  r.Flags = OFN_HIDEREADONLY | OFN_PATHMUSTEXIST | OFN_NOCHANGEDIR | (mustExist ? OFN_FILEMUSTEXIST : 0);
  r.lpstrDefExt = defaultExtension;
}

// Returns 1 with the chosen path, or 0. The path is cleared first, so after a cancel it is empty,
// whereas ChooseFolder leaves it unchanged.
int ChooseOpenFile(const char* description, const char* pattern, const char* initialDirectory,
                   const char* defaultExtension, std::string* path, bool mustExist) {
  OpenFileRequest request;
  PrepareOpenFile(&request, GetActiveWindow(), description, pattern, initialDirectory, defaultExtension, mustExist);
  path->clear();
  // The box keeps the current directory: relative paths of the program stay as they were.
  const CurrentDirectoryKept kept;
  if (!SysCalls().getOpenFileName(&request.record))
    return 0;
  path->assign(request.file, strnlen(request.file, sizeof request.file));
  return 1;
}

int ChooseFolder(std::string* path) {
  BROWSEINFOA info{};
  char display[kPathBuffer] = {};
  info.hwndOwner = GetActiveWindow();
  info.pszDisplayName = display;
  info.lpszTitle = "";
  // The shell allocates the item list and leaves freeing it to the caller; this holder covers each
  // return below.
  UniqueCoTaskMem<ITEMIDLIST> list(SHBrowseForFolderA(&info));
  if (!list)
    return 0;
  char folder[MAX_PATH] = {};
  // Fails for a chosen item that has no place in the file system, such as a virtual folder; that
  // counts as no choice.
  if (!SHGetPathFromIDListA(list.get(), folder))
    return 0;
  path->assign(folder, strnlen(folder, sizeof folder));
  return 1;
}

// ---- Dialog controls ---------------------------------------------------------------------
std::string ControlText(HWND page, int id, int limit) {
  HWND control = GetDlgItem(page, id);
  const int length = control ? GetWindowTextLengthA(control) : 0;
  if (length <= 0)
    return {};
  // One character more for the zero that GetWindowTextA writes. The reported length may be larger
  // than the real one, so the string is then cut to the count actually copied.
  std::string text(static_cast<std::size_t>(length) + 1, '\0');
  text.resize(static_cast<std::size_t>(GetWindowTextA(control, text.data(), length + 1)));
  if (text.size() > static_cast<std::size_t>(limit))
    text.resize(static_cast<std::size_t>(limit));
  return text;
}

void SetControlText(HWND page, int id, const std::string& text) { SetDlgItemTextA(page, id, text.c_str()); }

bool IsChecked(HWND page, int id) { return IsDlgButtonChecked(page, id) == BST_CHECKED; }

void SetChecked(HWND page, int id, bool on) { CheckDlgButton(page, id, on ? BST_CHECKED : BST_UNCHECKED); }

// The texts must have consecutive resource numbers: entry i shows firstText + i, so the selected
// index is also the offset of its text.
void FillList(HWND page, int id, UINT firstText, int count, int selected) {
  HWND list = GetDlgItem(page, id);
  SendMessageA(list, CB_RESETCONTENT, 0, 0);
  for (int i = 0; i < count; ++i)
    SendMessageA(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(tolq::LoadText(firstText + i).c_str()));
  SendMessageA(list, CB_SETCURSEL, selected, 0);
}

// Gives -1 (CB_ERR) when nothing is selected; callers must allow for that before using it as an
// index.
int SelectedIndex(HWND page, int id) { return static_cast<int>(SendDlgItemMessageA(page, id, CB_GETCURSEL, 0, 0)); }

// ---- The property sheet ------------------------------------------------------------------
namespace {

// The component whose page is being created; the page takes it over on WM_INITDIALOG.
CSysElement* pageOwner = nullptr;

UINT CALLBACK PageCallback(HWND, UINT message, LPPROPSHEETPAGEA page) {
  if (message == PSPCB_CREATE && page)
    pageOwner = reinterpret_cast<CSysElement*>(page->lParam);
  // A page is created only if the answer to PSPCB_CREATE is not zero.
  return 1;
}

// Null until WM_INITDIALOG has stored the component, so a message that arrives earlier finds no
// owner and is passed over.
CSysElement* OwnerOf(HWND page) { return reinterpret_cast<CSysElement*>(GetWindowLongPtrA(page, DWLP_USER)); }

INT_PTR CALLBACK PageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
  INT_PTR answer = FALSE;
  Guarded([&] {
    switch (message) {
      case WM_INITDIALOG: {
        CSysElement* owner = pageOwner;
        if (!owner && lParam)
          owner = reinterpret_cast<CSysElement*>(reinterpret_cast<const PROPSHEETPAGEA*>(lParam)->lParam);
        // Must come before InitPage: filling the controls can already send WM_COMMAND to this
        // window, and OwnerOf reads what is stored here.
        SetWindowLongPtrA(page, DWLP_USER, reinterpret_cast<LONG_PTR>(owner));
        if (owner)
          owner->InitPage(page);
        answer = TRUE;
        break;
      }
      case WM_COMMAND:
        if (CSysElement* owner = OwnerOf(page))
          owner->PageCommand(page, LOWORD(wParam), HIWORD(wParam));
        break;
      case WM_NOTIFY: {
        const auto* header = reinterpret_cast<const NMHDR*>(lParam);
        if (header && header->code == static_cast<UINT>(PSN_APPLY)) {
          if (CSysElement* owner = OwnerOf(page)) {
            // The settings are taken over first, and only then is the component marked as changed.
            owner->ApplyPage(page);
            owner->SetChanged();
          }
          // A dialog procedure hands back the result of a notification through DWLP_MSGRESULT; the
          // TRUE it returns only says that the message was handled.
          SetWindowLongPtrA(page, DWLP_MSGRESULT, PSNRET_NOERROR);
          answer = TRUE;
        }
        break;
      }
      default:
        break;
    }
  });
  return answer;
}

}  // namespace

// Gives 0 for a component without a page, otherwise the result of PropertySheetA. That call is
// modal, so the locals the page and header point to live long enough.
INT_PTR CSysElement::ShowProperties() {
  const PageInfo* info = Page();
  if (!info)
    return 0;
  const std::string caption = tolq::LoadText(info->caption);
  const std::string title = tolq::LoadText(info->title);
  PROPSHEETPAGEA page{};
  page.dwSize = sizeof page;
  // PSP_USECALLBACK is what makes the system call PageCallback, and PSP_USETITLE makes it use
  // pszTitle.
  page.dwFlags = PSP_USETITLE | PSP_USECALLBACK;
  page.hInstance = tolq::ModuleInstance();
  page.pszTemplate = MAKEINTRESOURCEA(info->dialog);
  page.pfnDlgProc = &PageProc;
  page.pszTitle = title.c_str();
  page.lParam = reinterpret_cast<LPARAM>(this);
  page.pfnCallback = &PageCallback;
  PROPSHEETHEADERA header{};
  header.dwSize = sizeof header;
  // PSH_PROPSHEETPAGE says that ppsp points to page structures, not to handles. Without the Apply
  // button the settings are taken over when the user confirms with OK.
  header.dwFlags = PSH_PROPSHEETPAGE | PSH_NOAPPLYNOW;
  header.hwndParent = GetHwnd(0);
  header.hInstance = tolq::ModuleInstance();
  header.pszCaption = caption.c_str();
  header.nPages = 1;
  header.ppsp = &page;
  BeforeSheet();
  const INT_PTR result = PropertySheetA(&header);
  // Cleared so that a later page cannot take this component for its owner.
  pageOwner = nullptr;
  AfterSheet(result);
  return result;
}

// After its own handling of the menu, each message that is not null also goes to the base class.
void CSysElement::OnGUIMessage(GUIMESSAGE* msg) {
  if (!msg)
    return;
  Guarded([&] {
    if (msg->Message == GUIMSG_INIT) {
      if (IsOwnSegment(*msg))
        OfferMenu(msg->intParam, IDM_SYS);
    } else if (msg->Message == GUIMSG_MENUSELECT && msg->vpParam) {
      int32_t command = 0;
      std::memcpy(&command, msg->vpParam, sizeof command);
      if (command == ID_SYS_PROPERTIES)
        ShowProperties();
    }
  });
  CElemObjectUI::OnGUIMessage(msg);
}

// ---- Outputs -----------------------------------------------------------------------------
void CSysElement::SendImpuls(int output) { MessageFromElObj(output, reinterpret_cast<void*>(1), 4); }

// Sent as a four-byte 0 or 1, the size WireInteger reads, not as a one-byte bool.
void CSysElement::SendBool(int output, bool value) {
  int32_t word = value ? 1 : 0;
  MessageFromElObj(output, &word, sizeof word);
}

void CSysElement::SendInteger(int output, int32_t value) { MessageFromElObj(output, &value, sizeof value); }

// The length member is the caller's choice and need not be the text's size: CRegistry::InRead
// passes 256 for a number.
void CSysElement::SendText(int output, const std::string& text, int32_t lengthMember) {
  tolq::function::SendText(*this, output, text, lengthMember);
}

// Length 0 and a null pointer, which WireText reads as an empty string.
void CSysElement::SendNoText(int output) {
  WireString value{0, nullptr};
  MessageFromElObj(output, &value, sizeof value);
}

void CSysElement::SendTexts(int output, const std::vector<std::string>& texts, const std::vector<int32_t>& lengths) {
  tolq::function::SendTextArray(*this, output, texts, lengths);
}

}  // namespace tolq::sys
