// CFileAccess: one file opened, read, written, moved in, measured and closed; its page.
#include <windows.h>
#include <commctrl.h>
#include <commdlg.h>
#include <prsht.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

#include "base/CurrentDirectory.h"
#include "FAccElements.h"
#include "FAccRes.h"
#include "FunctionElement.h"
#include "framework/Module.h"
#include "engine/include/TolqMessages.h"

namespace tolq::facc {

using tolq::function::Guarded;
using tolq::function::NextRecord;
using tolq::function::SendInteger;
using tolq::function::WireInteger;
using tolq::function::WireString;
using tolq::function::WireText;

namespace {

// The order fixes the input numbers: InOpen is input 3, InSize input 10. The 8 given to UESet is
// this table's length.
const OBJ_PROC kFileInputs[] = {
    ToObjProc(&CFileAccess::InOpen),  ToObjProc(&CFileAccess::InName),        ToObjProc(&CFileAccess::InRead),
    ToObjProc(&CFileAccess::InWrite), ToObjProc(&CFileAccess::InSeek),        ToObjProc(&CFileAccess::InClose),
    ToObjProc(&CFileAccess::InDisposition), ToObjProc(&CFileAccess::InSize)};

// Room for kNameField (259) characters and the closing zero.
constexpr int kPathBuffer = 260;

// The radio button of each creation disposition, CREATE_NEW first.
constexpr int kDispositionButtons[] = {IDC_FACC_CREATE_NEW, IDC_FACC_CREATE_ALWAYS, IDC_FACC_OPEN_EXISTING,
                                       IDC_FACC_OPEN_ALWAYS, IDC_FACC_TRUNCATE_EXISTING};
// Runs parallel to kDispositionButtons: the page code pairs button and value by index, so both
// tables must change together.
constexpr int kDispositions[] = {CREATE_NEW, CREATE_ALWAYS, OPEN_EXISTING, OPEN_ALWAYS, TRUNCATE_EXISTING};

}  // namespace

// ---- The file chooser --------------------------------------------------------------------
int ChooseFile(HWND owner, std::string* path) {
  // Zeroed because the dialog reads this buffer as its initial file name; an empty text means
  // none.
  char file[kPathBuffer] = {};
  // Must outlive the dialog call, since the request points into it.
  const std::string title = tolq::LoadText(IDS_FACC_OPEN_TITLE);
  OPENFILENAMEA request{};
  request.lStructSize = sizeof request;
  request.hwndOwner = owner;
  request.lpstrFile = file;
  request.nMaxFile = kPathBuffer;
  request.lpstrTitle = title.c_str();
  request.Flags = OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | OFN_NOCHANGEDIR;
  // The box keeps the current directory: relative paths of the program stay as they were.
  const CurrentDirectoryKept kept;
  // Cancelling and a failed dialog both end here, and *path stays untouched.
  if (!GetOpenFileNameA(&request))
    return 0;
  path->assign(file, strnlen(file, sizeof file));
  return 1;
}

// Returns a reference to the one static pointer, so assigning to the result replaces the chooser
// for every CFileAccess.
ChooseFileFunction& FileChooser() {
  static ChooseFileFunction chooser = &ChooseFile;
  return chooser;
}

// ---- State and inputs --------------------------------------------------------------------
CFileAccess::CFileAccess() { UESet(kFileInputs, 8); }

// Takes the records in the order PackData writes them: name, disposition, share mode, reserved
// number.
HRESULT CFileAccess::UnpackData() {
  if (NextRecord(*this).IsVersion()) {
    const tolq::function::StateRecord name = NextRecord(*this);
    if (name.data && name.length > 0) {
      const auto* text = static_cast<const char*>(name.data);
      // The record may lack its closing zero, so the search stops at the record's length. A zero
      // inside ends the name earlier: "C:\a", zero, "b" gives "C:\a".
      name_.assign(text, strnlen(text, static_cast<std::size_t>(name.length)));
    }
    // A record is taken for each number even when it is too short, so the next number still gets
    // its own record; the short one leaves its member as it was.
    for (int32_t* number : {&disposition_, &shareMode_, &reserved_}) {
      const tolq::function::StateRecord record = NextRecord(*this);
      if (record.data && record.length >= static_cast<int>(sizeof *number))
        std::memcpy(number, record.data, sizeof *number);
    }
  }
  return CElemObjectUI::UnpackData();
}

HRESULT CFileAccess::PackData() {
  tolq::function::WriteVersion(*this);
  // The closing zero is stored too: a 4-character name makes a 5-byte record. An empty name makes
  // a record of length 0, which UnpackData passes over.
  WriteData(name_.c_str(), name_.empty() ? 0 : static_cast<int>(name_.size()) + 1);
  WriteData(&disposition_, sizeof disposition_);
  WriteData(&shareMode_, sizeof shareMode_);
  WriteData(&reserved_, sizeof reserved_);
  return CElemObjectUI::PackData();
}

void CFileAccess::SendStatus(Status status) { SendInteger(*this, kStatusOutput, static_cast<int32_t>(status)); }

void CFileAccess::InOpen(void*) {
  Guarded([&] {
    // The old handle is closed before the new open, because its share mode would refuse a second
    // open for writing of the same file. release() gives up ownership first, so the handle is not
    // closed twice; a failed close is reported and opening goes on.
    if (file_ && !CloseHandle(file_.release()))
      SendStatus(Status::kCloseFailed);
    // Tested after the close, so an open without a name still closes the previous file.
    if (name_.empty()) {
      SendStatus(Status::kNoName);
      return;
    }
    // Reading and writing are requested together, so a read-only file gives kOpenFailed even if it
    // is just to be read.
    file_.reset(CreateFileA(name_.c_str(), GENERIC_READ | GENERIC_WRITE, static_cast<DWORD>(shareMode_), nullptr,
                            static_cast<DWORD>(disposition_), FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file_)
      SendStatus(Status::kOpenFailed);
  });
}

// Stores the name for the next InOpen; a file already open is not affected. An empty stream or one
// without text keeps the old name.
void CFileAccess::InName(void* data) {
  Guarded([&] {
    const StringValue value = WireString(data);
    if (value.length > 0 && value.text)
      name_ = WireText(data);
  });
}

void CFileAccess::InRead(void* data) {
  Guarded([&] {
    const int32_t count = WireInteger(data);
    if (!file_ || count <= 0)
      return;
    // count + 1 computed without overflow; a buffer that cannot be had is status 7.
    const std::size_t size = static_cast<std::size_t>(static_cast<uint32_t>(count)) + 1;
    std::unique_ptr<char[]> buffer(new (std::nothrow) char[size]);
    if (!buffer) {
      SendStatus(Status::kNoMemory);
      return;
    }
    DWORD read = 0;
    if (!ReadFile(file_.get(), buffer.get(), static_cast<DWORD>(count), &read, nullptr)) {
      SendStatus(Status::kReadFailed);
      return;
    }
    // A successful read of 0 bytes means the end of the file. Asking a 4-byte file for 10 sends 0
    // and the 4 bytes; asking again sends 1 and an empty stream.
    int32_t end = read == 0 ? 1 : 0;
    // Sent ahead of the data, so a receiver knows about the end before the stream arrives.
    MessageFromElObj(kEndOutput, &end, sizeof end);
    // Uses the extra byte: read is at most count, the buffer's last index. The stream's length
    // does not count this zero.
    buffer[read] = '\0';
    StringValue stream{static_cast<int32_t>(read), buffer.get()};
    // The stream points into the buffer, which is freed when this lambda ends.
    MessageFromElObj(kDataOutput, &stream, sizeof stream);
  });
}

void CFileAccess::InWrite(void* data) {
  Guarded([&] {
    const StringValue stream = WireString(data);
    // Negative lengths must stop here, since the cast to DWORD below would turn -1 into
    // 4294967295.
    if (!file_ || stream.length <= 0 || !stream.text)
      return;
    DWORD written = 0;
    if (!WriteFile(file_.get(), stream.text, static_cast<DWORD>(stream.length), &written, nullptr)) {
      SendStatus(Status::kWriteFailed);
      return;
    }
    SendInteger(*this, kWrittenOutput, static_cast<int32_t>(written));
  });
}

void CFileAccess::InSeek(void* data) {
  Guarded([&] {
    if (!file_ || !data)
      return;
    SeekRecord seek{};
    std::memcpy(&seek, data, sizeof seek);
    // The distance is signed and the origin is passed on unchecked; SetFilePointer itself refuses,
    // for example, -10 from FILE_BEGIN.
    if (SetFilePointer(file_.get(), seek.distance, nullptr, static_cast<DWORD>(seek.origin)) ==
        INVALID_SET_FILE_POINTER)
      SendStatus(Status::kSeekFailed);
  });
}

void CFileAccess::InClose(void*) {
  Guarded([&] {
    // With nothing open no status is sent, so closing twice is silent.
    if (file_ && !CloseHandle(file_.release()))
      SendStatus(Status::kCloseFailed);
  });
}

// The value is stored unchecked and used at the next InOpen, where one such as -1 makes
// CreateFileA fail and gives kOpenFailed.
void CFileAccess::InDisposition(void* data) {
  Guarded([&] { disposition_ = WireInteger(data); });
}

void CFileAccess::InSize(void*) {
  Guarded([&] {
    if (!file_)
      return;
    const DWORD size = GetFileSize(file_.get(), nullptr);
    if (size != INVALID_FILE_SIZE)
      SendInteger(*this, kSizeOutput, static_cast<int32_t>(size));
  });
}

// ---- The property sheet ------------------------------------------------------------------
void CFileAccess::InsertPropertySheets(PROPSHEETPAGE** sheets, int* cPages) {
  // The base class's pages come first; this page is appended behind them.
  CPropertySheets::InsertPropertySheets(sheets, cPages);
  // The result goes into a separate pointer: if realloc fails, the old array and its count are
  // still valid and the sheet lacks just this page.
  auto* grown = static_cast<PROPSHEETPAGE*>(std::realloc(*sheets, sizeof(PROPSHEETPAGE) * (*cPages + 1)));
  if (!grown)
    return;
  *sheets = grown;
  // The old count is the new page's index: with no pages yet it fills element 0 and leaves a count
  // of 1.
  PROPSHEETPAGE& page = grown[(*cPages)++];
  // realloc does not clear the added memory, so unset fields would hold leftovers without this.
  page = PROPSHEETPAGE{};
  page.dwFlags = PSP_USETITLE;
  page.hInstance = tolq::ModuleInstance();
  page.pszTemplate = MAKEINTRESOURCEA(IDD_FACC_PAGE);
  // The page keeps a pointer, which is why the title is a member and not a local.
  page.pszTitle = pageTitle_.c_str();
}

void CFileAccess::OnInitDialog(HWND page) {
  Guarded([&] {
    // Keeps typed text within the buffer that OnApplyDialog reads into.
    SendDlgItemMessageA(page, IDC_FACC_NAME, EM_LIMITTEXT, kNameField, 0);
    if (!name_.empty())
      SetDlgItemTextA(page, IDC_FACC_NAME, name_.c_str());
    // A disposition outside the table, such as -1 from the input, leaves every button unchecked.
    for (std::size_t i = 0; i < std::size(kDispositions); ++i)
      CheckDlgButton(page, kDispositionButtons[i], kDispositions[i] == disposition_ ? BST_CHECKED : BST_UNCHECKED);
  });
}

// Handles a click on the browse button alone. The chosen path goes into the text field; name_
// changes when OnApplyDialog reads that field.
int CFileAccess::ProcessWindowMessage(HWND page, UINT msg, WPARAM wParam, LPARAM) {
  Guarded([&] {
    if (msg != WM_COMMAND || LOWORD(wParam) != IDC_FACC_BROWSE || HIWORD(wParam) != BN_CLICKED)
      return;
    std::string path;
    if (FileChooser()(GetActiveWindow(), &path))
      SetDlgItemTextA(page, IDC_FACC_NAME, path.c_str());
  });
  return 0;
}

int CFileAccess::OnApplyDialog(HWND page) {
  Guarded([&] {
    // With no button checked the disposition keeps its value.
    for (std::size_t i = 0; i < std::size(kDispositions); ++i)
      if (IsDlgButtonChecked(page, kDispositionButtons[i]) == BST_CHECKED)
        disposition_ = kDispositions[i];
    char text[kNameField + 1] = {};
    GetDlgItemTextA(page, IDC_FACC_NAME, text, sizeof text);
    // Unlike InName, an emptied field clears the name.
    name_.assign(text, strnlen(text, sizeof text));
  });
  return 1;
}

int CFileAccess::ShowProperties() {
  // Must be set before the sheet is shown, because InsertPropertySheets takes its address for the
  // page.
  pageTitle_ = tolq::LoadText(IDS_FACC_TITLE);
  const std::string caption = tolq::LoadText(IDS_FACC_CAPTION);
  const int result = ShowPropertyPage(GetActiveWindow(), caption.c_str());
  if (result > 0)
    SetChanged();
  return result;
}

void CFileAccess::OnGUIMessage(GUIMESSAGE* msg) {
  if (!msg)
    return;
  Guarded([&] {
    if (msg->Message == GUIMSG_INIT) {
      if (IsOwnSegment(*msg))
        OfferMenu(msg->intParam, IDM_FACC);
    } else if (msg->Message == GUIMSG_MENUSELECT && msg->vpParam) {
      int32_t command = 0;
      std::memcpy(&command, msg->vpParam, sizeof command);
      if (command == ID_FACC_PROPERTIES)
        ShowProperties();
    }
  });
  // Each non-null message reaches the base class, whether or not it was handled above.
  CElemObjectUI::OnGUIMessage(msg);
}

}  // namespace tolq::facc
