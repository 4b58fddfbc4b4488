// The drive, environment and help components.
#include <cctype>
#include <climits>
#include <cstring>

#include "framework/Module.h"
#include "SysElements.h"
#include "SysLibrary.h"
#include "SysRes.h"

namespace tolq::sys {

namespace {
// Connects five components to Windows: drive facts and labels, the list of drive roots, single
// environment variables, the whole environment, and help files. The tables below name input
// handlers, and constructors pass them to UESet. Handlers share state through fields, so InDrive
// must supply a root before free space or a label can be read, and InName must supply a name
// before a variable is read, set or deleted. PackData and UnpackData handle fields in the same
// order and call CSysElement last. Where there is a property page, InitPage fills it, PageCommand
// changes what it shows, and ApplyPage stores the choice.
const OBJ_PROC kDriveInputs[] = {ToObjProc(&CDriveAttributes::InDrive), ToObjProc(&CDriveAttributes::InReadFree),
                                 ToObjProc(&CDriveAttributes::InReadType), ToObjProc(&CDriveAttributes::InReadLabel),
                                 ToObjProc(&CDriveAttributes::InSetLabel)};
const OBJ_PROC kLogicalInputs[] = {ToObjProc(&CDriveLogical::InList)};
const OBJ_PROC kVariableInputs[] = {ToObjProc(&CEnvironmentVariable::InName), ToObjProc(&CEnvironmentVariable::InRead),
                                    ToObjProc(&CEnvironmentVariable::InDelete), ToObjProc(&CEnvironmentVariable::InSet)};
const OBJ_PROC kEnumInputs[] = {ToObjProc(&CEnumEnvironment::InList)};
const OBJ_PROC kHelpInputs[] = {ToObjProc(&CHelp::InPath), ToObjProc(&CHelp::InContents), ToObjProc(&CHelp::InContext)};

// GetDriveTypeA answers with 0 to 6, so seven consecutive texts starting at
// IDS_SYS_DRIVE_TYPE_FIRST have to exist in the resources.
constexpr int kDriveTypeCount = 7;
constexpr int kLabelBuffer = 256;
constexpr int kDriveListBuffer = 1024;
constexpr DWORD kVariableBuffer = 1024;

// No "insert a medium" box while a drive is asked; the mode is given back afterwards.
class CriticalErrorsOff {
 public:
  // SetErrorMode sets the mode of the whole process and returns the one it replaces, so one call
  // both saves and switches.
  CriticalErrorsOff() : previous_(SetErrorMode(SEM_FAILCRITICALERRORS)) {}
  ~CriticalErrorsOff() { SetErrorMode(previous_); }
  // A copy would restore the mode a second time, possibly after other code had changed it, so
  // copying is ruled out.
  CriticalErrorsOff(const CriticalErrorsOff&) = delete;
  CriticalErrorsOff& operator=(const CriticalErrorsOff&) = delete;

 private:
  UINT previous_;
};

// The drive of a list entry "[-c-]": the first character after blanks, hyphens and brackets.
std::string EntryRoot(const std::string& entry) {
  // For "[-c-]" the loop passes over "[" and "-" and returns "c:\" at the letter. An entry made of
  // skipped characters alone ends in the empty text, which callers treat as no drive.
  for (char c : entry)
    if (c != ' ' && c != '-' && c != '[')
      return std::string(1, c) + ":\\";
  return {};
}
}  // namespace

// ---- CDriveAttributes --------------------------------------------------------------------
std::string DriveRoot(const std::string& text) {
  // Brings the accepted spellings "c", "c:" and "c:\" to the one form "c:\" that the volume calls
  // below expect. Anything else, such as "c:x" or a longer path, gives an empty text, and an empty
  // root_ means that no drive is set.
  const std::size_t length = text.size();
  if (length < 1 || length > 3)
    return {};
  if (length >= 2 && text[1] != ':')
    return {};
  if (length == 3 && text[2] != '\\')
    return {};
  return std::string(1, text[0]) + ":\\";
}

// The count has to equal the length of the table, because the pointer passed along does not carry
// it.
CDriveAttributes::CDriveAttributes() { UESet(kDriveInputs, 5); }

// Reads in the order PackData writes: version, root, then the data of the base class. Without a
// usable version root_ keeps its value, but the base class is still called.
HRESULT CDriveAttributes::UnpackData() {
  StateReader reader(*this);
  if (reader.Version()) {
    std::string root;
    reader.Text(&root, 3);
    // An empty saved root leaves root_ as it was, while a text that is no drive root clears it
    // through DriveRoot.
    if (!root.empty())
      root_ = DriveRoot(root);
  }
  return CSysElement::UnpackData();
}

HRESULT CDriveAttributes::PackData() {
  WriteVersion(*this);
  WriteText(*this, root_);
  return CSysElement::PackData();
}

void CDriveAttributes::InDrive(void* data) {
  Guarded([&] {
    const int32_t length = WireLength(data);
    const std::string text = WireText(data);
    // The announced length must lie between 1 and 3 and agree with the text actually taken over;
    // otherwise the drive is refused and root_ becomes empty.
    root_ = length >= 1 && length <= 3 && static_cast<int32_t>(text.size()) == length ? DriveRoot(text) : "";
    // Without a drive the values read from the former one no longer apply, so they are dropped
    // with it. Nothing is sent from here; a refusal shows up when a later input reports false.
    if (root_.empty()) {
      free_ = 0;
      type_.clear();
      label_.clear();
    }
  });
}

// Returns false when no drive is set or the system call fails, and then leaves *kilobytes
// untouched. The result is whole kilobytes, so less than 1024 free bytes count as 0.
bool CDriveAttributes::ReadFree(int32_t* kilobytes) const {
  if (root_.empty())
    return false;
  CriticalErrorsOff quiet;
  DWORD sectorsPerCluster = 0, bytesPerSector = 0, freeClusters = 0, clusters = 0;
  if (!SysCalls().getDiskFreeSpace(root_.c_str(), &sectorsPerCluster, &bytesPerSector, &freeClusters, &clusters))
    return false;
  // The product needs 64 bits: 64 sectors of 512 bytes and 4194304 free clusters make 137438953472
  // bytes, or 134217728 KB, whereas 32-bit arithmetic would wrap to 0.
  const unsigned long long bytes =
      static_cast<unsigned long long>(sectorsPerCluster) * bytesPerSector * static_cast<unsigned long long>(freeClusters);
  // The output is a signed 32-bit number, so a drive with more than INT_MAX kilobytes free is
  // reported as INT_MAX instead of turning negative.
  const unsigned long long kb = bytes / 1024;
  *kilobytes = kb > static_cast<unsigned long long>(INT_MAX) ? INT_MAX : static_cast<int32_t>(kb);
  return true;
}

void CDriveAttributes::InReadFree(void*) {
  Guarded([&] {
    // A drive that cannot be asked counts as 0 free; 0 kilobytes free, a full drive
    // included, is answered with 0 on the result alone.
    int32_t kilobytes = 0;
    free_ = ReadFree(&kilobytes) ? kilobytes : 0;
    if (free_ == 0) {
      SendBool(kResultOutput, false);
      return;
    }
    SendInteger(kFreeOutput, free_);
    SendBool(kResultOutput, true);
  });
}

// Uses the answer of GetDriveTypeA as an offset into consecutive string resources: a fixed disk
// answers 3 and gets the text at IDS_SYS_DRIVE_TYPE_FIRST + 3. A number beyond the known ones
// falls back to DRIVE_UNKNOWN, which is 0, so no foreign string is loaded.
std::string CDriveAttributes::ReadType() const {
  CriticalErrorsOff quiet;
  const UINT type = GetDriveTypeA(root_.c_str());
  return tolq::LoadText(IDS_SYS_DRIVE_TYPE_FIRST + (type < kDriveTypeCount ? type : DRIVE_UNKNOWN));
}

void CDriveAttributes::InReadType(void*) {
  Guarded([&] {
    type_ = ReadType();
    SendText(kTypeOutput, type_);
    SendBool(kResultOutput, true);
  });
}

// Separates "could not be read" from "has no label": a reachable volume without a label returns
// true with an empty text. On false, *label is not changed.
bool CDriveAttributes::ReadLabel(std::string* label) const {
  if (root_.empty())
    return false;
  CriticalErrorsOff quiet;
  // A drive whose root cannot be reached (no medium, a vanished share) has no label, even
  // where the system still answers the volume query from what it remembers of the drive.
  if (GetFileAttributesA(root_.c_str()) == INVALID_FILE_ATTRIBUTES)
    return false;
  char name[kLabelBuffer] = {};
  if (!GetVolumeInformationA(root_.c_str(), name, kLabelBuffer, nullptr, nullptr, nullptr, nullptr, 0))
    return false;
  label->assign(name, strnlen(name, sizeof name));
  return true;
}

void CDriveAttributes::InReadLabel(void*) {
  Guarded([&] {
    labelRead_ = ReadLabel(&label_);
    // label_ may still hold the text of an earlier read, so it is cleared, and an empty text goes
    // out before the false result.
    if (!labelRead_) {
      label_.clear();
      SendText(kLabelOutput, std::string());
      SendBool(kResultOutput, false);
      return;
    }
    SendText(kLabelOutput, label_);
    SendBool(kResultOutput, true);
  });
}

void CDriveAttributes::InSetLabel(void* data) {
  Guarded([&] {
    const std::string text = WireText(data);
    // SetVolumeLabelA would take an empty label as a request to remove the present one; here an
    // empty text is refused before the system is asked.
    if (text.empty()) {
      SendBool(kResultOutput, false);
      return;
    }
    CriticalErrorsOff quiet;
    // label_ takes the new text only after the system has accepted it. On failure the field keeps
    // its former value, although an empty text is sent.
    if (root_.empty() || !SetVolumeLabelA(root_.c_str(), text.c_str())) {
      SendText(kLabelOutput, std::string());
      SendBool(kResultOutput, false);
      return;
    }
    label_ = text;
    SendText(kLabelOutput, label_);
    SendBool(kResultOutput, true);
  });
}

const CSysElement::PageInfo* CDriveAttributes::Page() const {
  // The page description is static because the caller receives a pointer that has to stay valid
  // after the return.
  static const PageInfo info{IDD_SYS_DRIVE, IDS_SYS_CAPTION_DRIVE, IDS_SYS_TITLE_PROPERTIES};
  return &info;
}

// The Read methods work on root_, so the drive to be shown is put there for a moment and the
// former one restored at the end. Looking through drives on the page therefore changes nothing
// stored until ApplyPage. The label goes into a local variable for the same reason.
void CDriveAttributes::ShowDrive(HWND page, const std::string& root) {
  const std::string kept = root_;
  root_ = root;
  std::string label;
  SetControlText(page, IDC_SYS_LABEL_TEXT, ReadLabel(&label) ? label : "");
  SetControlText(page, IDC_SYS_TYPE_TEXT, ReadType());
  int32_t kilobytes = 0;
  SetControlText(page, IDC_SYS_FREE_TEXT,
                 ReadFree(&kilobytes) && kilobytes ? std::to_string(kilobytes) + tolq::LoadText(IDS_SYS_KBYTE) : "");
  root_ = kept;
}

void CDriveAttributes::InitPage(HWND page) {
  // A writable array, because DlgDirListComboBoxA takes a non-const buffer and may change it.
  // DDL_EXCLUSIVE keeps ordinary files out of the drive list.
  char pattern[] = "*.*";
  DlgDirListComboBoxA(page, pattern, IDC_SYS_LIST, 0, DDL_DRIVES | DDL_EXCLUSIVE);
  const std::string letterAndColon = root_.substr(0, 2);
  HWND list = GetDlgItem(page, IDC_SYS_LIST);
  const int count = static_cast<int>(SendMessageA(list, CB_GETCOUNT, 0, 0));
  for (int i = 0; i < count && !letterAndColon.empty(); ++i) {
    char entry[64] = {};
    // CB_GETLBTEXT copies without knowing the size of the buffer, so the length is asked first. At
    // most 63 characters fit beside the closing zero; longer entries are passed over.
    if (SendMessageA(list, CB_GETLBTEXTLEN, i, 0) >= static_cast<LRESULT>(sizeof entry))
      continue;
    SendMessageA(list, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(entry));
    // In an entry "[-c-]" the letter is at index 2. Both sides are lowered, so a stored "C:\"
    // finds it too.
    if (std::tolower(static_cast<unsigned char>(entry[2])) ==
        std::tolower(static_cast<unsigned char>(letterAndColon[0]))) {
      SendMessageA(list, CB_SETCURSEL, i, 0);
      break;
    }
  }
  ShowDrive(page, root_);
}

void CDriveAttributes::PageCommand(HWND page, int control, int notification) {
  if (control == IDC_SYS_LIST && notification == CBN_SELCHANGE) {
    const std::string root = EntryRoot(ControlText(page, IDC_SYS_LIST));
    if (!root.empty())
      ShowDrive(page, root);
  }
}

void CDriveAttributes::ApplyPage(HWND page) {
  HWND list = GetDlgItem(page, IDC_SYS_LIST);
  const int selected = static_cast<int>(SendMessageA(list, CB_GETCURSEL, 0, 0));
  // With nothing selected the stored drive stays, so confirming the page without a choice does not
  // lose it.
  if (selected < 0)
    return;
  char entry[64] = {};
  if (SendMessageA(list, CB_GETLBTEXTLEN, selected, 0) >= static_cast<LRESULT>(sizeof entry))
    return;
  SendMessageA(list, CB_GETLBTEXT, selected, reinterpret_cast<LPARAM>(entry));
  const std::string root = EntryRoot(entry);
  if (!root.empty())
    root_ = root;
}

// ---- CDriveLogical -----------------------------------------------------------------------
CDriveLogical::CDriveLogical() { UESet(kLogicalInputs, 1); }

HRESULT CDriveLogical::UnpackData() {
  StateReader(*this).Version();
  return CSysElement::UnpackData();
}

HRESULT CDriveLogical::PackData() {
  WriteVersion(*this);
  return CSysElement::PackData();
}

void CDriveLogical::InList(void*) {
  Guarded([&] {
    // The extra byte, zeroed with the rest, keeps the buffer terminated even when the system fills
    // all of kDriveListBuffer.
    char buffer[kDriveListBuffer + 1] = {};
    DWORD length = GetLogicalDriveStringsA(kDriveListBuffer, buffer);
    if (length == 0)
      return;
    if (length > kDriveListBuffer)
      length = kDriveListBuffer;  // the roots that fit
    std::vector<std::string> roots;
    // The roots lie one after another, each closed by a zero, with one more zero at the end. For
    // "A:\" and "C:\" the call reports 8 characters; at moves from 0 to 4 to 8 and the loop ends
    // with two roots.
    for (DWORD at = 0; at < length && buffer[at];) {
      const std::size_t size = strnlen(buffer + at, length - at);
      roots.emplace_back(buffer + at, size);
      at += static_cast<DWORD>(size) + 1;
    }
    // lengths runs parallel to roots, one entry for each text in the same order, as SendTexts is
    // given both.
    std::vector<int32_t> lengths;
    for (const std::string& root : roots)
      lengths.push_back(static_cast<int32_t>(root.size()));
    SendTexts(2, roots, lengths);
  });
}

// ---- CEnvironmentVariable ----------------------------------------------------------------
CEnvironmentVariable::CEnvironmentVariable() { UESet(kVariableInputs, 4); }

HRESULT CEnvironmentVariable::UnpackData() {
  StateReader(*this).Version();
  return CSysElement::UnpackData();
}

HRESULT CEnvironmentVariable::PackData() {
  WriteVersion(*this);
  return CSysElement::PackData();
}

// Answers only on failure; a name that was taken is silent, and the result comes with the read,
// set or delete that follows.
void CEnvironmentVariable::InName(void* data) {
  Guarded([&] {
    if (!TakeFieldText(data, kPathField, &name_))
      SendBool(kResultOutput, false);
  });
}

void CEnvironmentVariable::InRead(void*) {
  Guarded([&] {
    std::string value(kVariableBuffer, '\0');
    DWORD length = name_.empty() ? 0 : GetEnvironmentVariableA(name_.c_str(), value.data(), kVariableBuffer);
    if (length >= kVariableBuffer) {
      // Too long for the buffer: the call reported the size it needs, zero included.
      value.assign(length, '\0');
      // The variable can change between the two calls. If it has grown past the size just
      // allocated, the second answer is again a needed size and not a text length, so it is
      // treated as a failure.
      length = GetEnvironmentVariableA(name_.c_str(), value.data(), length);
      if (length >= value.size())
        length = 0;
    }
    // A missing variable and one with an empty value both give length 0 here and are both answered
    // with false.
    if (length == 0) {
      SendBool(kResultOutput, false);
      return;
    }
    value.resize(length);
    SendText(kValueOutput, value);
    SendBool(kResultOutput, true);
  });
}

// A null value makes SetEnvironmentVariableA remove the variable. The change affects this process
// and processes it starts later, not the system's settings.
void CEnvironmentVariable::InDelete(void*) {
  Guarded([&] { SendBool(kResultOutput, !name_.empty() && SetEnvironmentVariableA(name_.c_str(), nullptr)); });
}

// Refuses an empty text, so removing a variable is left to InDelete. value_ changes only after the
// system has accepted the text, and is then sent back as confirmation.
void CEnvironmentVariable::InSet(void* data) {
  Guarded([&] {
    std::string text = WireText(data);
    if (text.empty() || text.size() > kValueLimit || name_.empty() ||
        !SetEnvironmentVariableA(name_.c_str(), text.c_str())) {
      SendBool(kResultOutput, false);
      return;
    }
    value_ = std::move(text);
    SendText(kValueOutput, value_);
    SendBool(kResultOutput, true);
  });
}

// ---- CEnumEnvironment --------------------------------------------------------------------
CEnumEnvironment::CEnumEnvironment() { UESet(kEnumInputs, 1); }

HRESULT CEnumEnvironment::UnpackData() {
  StateReader(*this).Version();
  return CSysElement::UnpackData();
}

HRESULT CEnumEnvironment::PackData() {
  WriteVersion(*this);
  return CSysElement::PackData();
}

// Sends the environment as one array of name and value pairs. The records only point into entries,
// so entries must stay alive and unchanged until SendArray returns.
void CEnumEnvironment::InList(void*) {
  Guarded([&] {
    struct Record {
      WireString name;
      WireString value;
    };
    // Two strings, each a 4-byte length and a 4-byte pointer, make 16 bytes. A build with wider
    // pointers stops here instead of sending records of another layout.
    static_assert(sizeof(Record) == 16);
    static const char kBlank[] = " ";
    const auto& entries = EnvironmentSnapshot();
    std::vector<Record> records;
    records.reserve(entries.size());
    for (const auto& [name, value] : entries) {
      // A variable without a value is sent as a single blank of length 1, never as an empty
      // string.
      Record r{{static_cast<int32_t>(name.size()), name.c_str()}, {1, kBlank}};
      if (!value.empty())
        r.value = {static_cast<int32_t>(value.size()), value.c_str()};
      records.push_back(r);
    }
    SendArray(*this, 2, records.data(), static_cast<int32_t>(records.size()));
  });
}

// ---- CHelp -------------------------------------------------------------------------------
CHelp::CHelp() { UESet(kHelpInputs, 3); }

HRESULT CHelp::UnpackData() {
  StateReader reader(*this);
  if (reader.Version())
    reader.Text(&path_);
  return CSysElement::UnpackData();
}

HRESULT CHelp::PackData() {
  WriteVersion(*this);
  WriteTextWithZero(*this, path_);
  return CSysElement::PackData();
}

void CHelp::InPath(void* data) {
  Guarded([&] {
    std::string text = WireText(data);
    // An empty text is ignored, so the help file chosen before stays in use.
    if (!text.empty())
      path_ = std::move(text);
  });
}

void CHelp::InContents(void*) {
  Guarded([&] {
    // GetActiveWindow knows only windows of the calling thread. Without one there is no owner for
    // the help window, and the request is dropped without an answer.
    if (HWND active = GetActiveWindow())
      SysCalls().winHelp(active, path_.c_str(), HELP_CONTENTS, 0);
  });
}

void CHelp::InContext(void* data) {
  Guarded([&] {
    const int32_t topic = WireInteger(data);
    // The detour over uint32_t keeps a negative topic from being sign-extended where ULONG_PTR has
    // 64 bits: -1 becomes 4294967295.
    if (HWND active = GetActiveWindow())
      SysCalls().winHelp(active, path_.c_str(), HELP_CONTEXT, static_cast<ULONG_PTR>(static_cast<uint32_t>(topic)));
  });
}

const CSysElement::PageInfo* CHelp::Page() const {
  static const PageInfo info{IDD_SYS_HELP, IDS_SYS_CAPTION_HELP, IDS_SYS_TITLE_PROPERTIES};
  return &info;
}

void CHelp::InitPage(HWND page) { SetControlText(page, IDC_SYS_EDIT1, path_); }

void CHelp::PageCommand(HWND page, int control, int notification) {
  std::string path;
  // The conditions are tested from left to right, so the file dialog opens only for a click on the
  // browse button. If it returns false the edit field stays as it is.
  if (notification == BN_CLICKED && control == IDC_SYS_BROWSE1 &&
      SysCalls().chooseOpenFile(tolq::LoadText(IDS_SYS_FILTER_HELP).c_str(), "*.hlp", "c:\\", "hlp", &path, true))
    SetControlText(page, IDC_SYS_EDIT1, path);
}

void CHelp::ApplyPage(HWND page) { path_ = ControlText(page, IDC_SYS_EDIT1); }

}  // namespace tolq::sys
