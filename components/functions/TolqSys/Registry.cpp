// The registry component.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "FunctionElement.h"
#include "framework/Module.h"
#include "SysElements.h"
#include "SysRes.h"

namespace tolq::sys {

namespace {
// The constructor passes this table to UESet with a count of 8, so adding or removing a handler
// means changing that number too.
const OBJ_PROC kRegistryInputs[] = {
    ToObjProc(&CRegistry::InPath),         ToObjProc(&CRegistry::InRead),        ToObjProc(&CRegistry::InDeleteKey),
    ToObjProc(&CRegistry::InDeleteValue),  ToObjProc(&CRegistry::InCreateSubkey), ToObjProc(&CRegistry::InWrite),
    ToObjProc(&CRegistry::InListSubkeys), ToObjProc(&CRegistry::InListValues)};

// The byte count offered to the registry for one value. The buffers are declared one byte longer,
// so a value that fills all 1024 bytes is still followed by a zero.
constexpr DWORD kDataBuffer = 1024;
constexpr DWORD kNameBuffer = 256;
// The length member of a number read as decimal text.
constexpr int32_t kNumberTextLength = 256;
constexpr int kAccessCount = 3;
// Parallel to the entries of the access list on the page: ApplyPage stores the selected index in
// accessChoice_ and the mask at that index in access_. Reordering one without the other would show
// a different access than the one used.
constexpr REGSAM kAccessMasks[kAccessCount] = {KEY_READ, KEY_WRITE, KEY_READ | KEY_WRITE};
constexpr DWORD kPlatformWindows95 = VER_PLATFORM_WIN32_WINDOWS;
constexpr DWORD kPlatformNt = VER_PLATFORM_WIN32_NT;

// The text list entry of a root key.
int RootTextIndex(HKEY root) {
  // The order is that of the text resources from IDS_SYS_ROOT_FIRST on. It is not the position in
  // the page's list: with the Windows 95 platform HKEY_DYN_DATA stands at position 5 there, but
  // its text index is 6.
  static const HKEY kRoots[] = {HKEY_CLASSES_ROOT, HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE, HKEY_USERS,
                                HKEY_CURRENT_CONFIG, HKEY_PERFORMANCE_DATA, HKEY_DYN_DATA};
  for (int i = 0; i < static_cast<int>(std::size(kRoots)); ++i)
    if (kRoots[i] == root)
      return i;
  return 0;
}

// A one-dimensional array of String elements, as the lists send it.
struct TextArray {
  int32_t dimensions;
  int32_t* count;
  WireString* elements;
};
// One number and two pointers of four bytes each; the receiver gets these bytes as they are, so
// the build must use 32-bit pointers.
static_assert(sizeof(TextArray) == 12);
}  // namespace

// The position in this vector is what rootChoice_ stores: InitPage fills the list in this order
// and ApplyPage maps the selected index back through it. Index 5 means HKEY_PERFORMANCE_DATA on NT
// and HKEY_DYN_DATA on Windows 95.
std::vector<HKEY> RegistryRoots(DWORD platform) {
  std::vector<HKEY> roots{HKEY_CLASSES_ROOT, HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE, HKEY_USERS, HKEY_CURRENT_CONFIG};
  if (platform == kPlatformNt) {
    roots.push_back(HKEY_PERFORMANCE_DATA);
  } else if (platform == kPlatformWindows95) {
    roots.push_back(HKEY_DYN_DATA);
  } else {
    // An unrecognised platform, including the 0 that PlatformId gives when its query fails, is
    // offered both special roots, seven entries in all.
    roots.push_back(HKEY_PERFORMANCE_DATA);
    roots.push_back(HKEY_DYN_DATA);
  }
  return roots;
}

DWORD PlatformId() {
  OSVERSIONINFOA version{};
  // GetVersionExA reads the size to learn which structure it was given and fails if it is not set.
  version.dwOSVersionInfoSize = sizeof version;
  return GetVersionExA(&version) ? version.dwPlatformId : 0;
}

CRegistry::CRegistry() { UESet(kRegistryInputs, 8); }

// Reads the records in the order PackData writes them. An empty or too short record leaves the
// member as it is, which is why root and access are first copied into locals that hold their
// current values.
HRESULT CRegistry::UnpackData() {
  StateReader reader(*this);
  if (reader.Version()) {
    // The root is stored as 32 bits. The predefined handles are sign-extended constants, so
    // HKEY_LOCAL_MACHINE, 0x80000002, becomes a negative number here and the same handle again on
    // the way back through INT_PTR.
    int32_t root = static_cast<int32_t>(reinterpret_cast<INT_PTR>(root_));
    reader.Int32(&root);
    root_ = reinterpret_cast<HKEY>(static_cast<INT_PTR>(root));
    reader.Text(&path_, kDirectoryField);
    int32_t access = static_cast<int32_t>(access_);
    reader.Int32(&access);
    access_ = static_cast<REGSAM>(access);
    reader.Int32(&rootChoice_);
    reader.Int32(&accessChoice_);
    // A key opened with the former root, path or access no longer fits; the next input that needs
    // one opens it with the loaded settings.
    key_.reset();
  }
  return CSysElement::UnpackData();
}

// The records carry no names, so their order and number must match UnpackData. Numbers that are
// zero are written as empty records.
HRESULT CRegistry::PackData() {
  WriteVersion(*this);
  WriteInt32(*this, static_cast<int32_t>(reinterpret_cast<INT_PTR>(root_)), true);
  WriteText(*this, path_);
  WriteInt32(*this, static_cast<int32_t>(access_), true);
  WriteInt32(*this, rootChoice_, true);
  WriteInt32(*this, accessChoice_, true);
  return CSysElement::PackData();
}

// Closes the former key before trying the new one. After a failure key_ is therefore empty, and a
// later EnsureOpen tries again with the same settings.
bool CRegistry::Open() {
  key_.reset();
  HKEY opened = nullptr;
  if (RegOpenKeyExA(root_, path_.c_str(), 0, access_, &opened) != ERROR_SUCCESS)
    return false;
  key_.reset(opened);
  index_ = 0;
  return true;
}

// Reuses an open key without comparing it with the settings, so code that changes root_, path_ or
// access_ must reset key_ or call Open itself.
bool CRegistry::EnsureOpen() { return key_ || Open(); }

void CRegistry::InPath(void* data) {
  Guarded([&] {
    // The old key is closed even if the new path is refused. In that case path_ keeps its former
    // text, the result is false, and the next input that needs a key reopens the former path.
    key_.reset();
    SendBool(kResultOutput, TakeFieldText(data, kDirectoryField, &path_) && Open());
  });
}

// Sends the value before the result. Without a name or an open key only the false result goes out;
// if the query fails, an empty text is sent ahead of it.
void CRegistry::InRead(void* data) {
  Guarded([&] {
    const std::string name = WireText(data);
    if (name.empty() || !EnsureOpen()) {
      SendBool(kResultOutput, false);
      return;
    }
    // One byte more than the registry may fill: every text sent ends inside the buffer.
    char buffer[kDataBuffer + 1] = {};
    // In: the room in the buffer; out: the bytes of the value. A value longer than 1024 bytes
    // makes the query fail and takes the failure path below.
    DWORD type = 0, size = kDataBuffer;
    if (RegQueryValueExA(key_.get(), name.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size) !=
        ERROR_SUCCESS) {
      SendNoText(kValueOutput);
      SendBool(kResultOutput, false);
      return;
    }
    // The length members are the agreed ones (256 for a number, the byte count plus one
    // otherwise); the bytes behind them are the value's own, then zeros.
    if (type == REG_DWORD && size >= sizeof(DWORD)) {
      // The DWORD is read as a signed number: 0xFFFFFFFF is sent as "-1".
      int32_t number = 0;
      std::memcpy(&number, buffer, sizeof number);
      SendText(kValueOutput, std::to_string(number), kNumberTextLength);
    } else {
      // The byte count includes a stored closing zero: "abc" saved with its zero gives read = 4
      // and a length member of 5.
      const DWORD read = std::min<DWORD>(size, kDataBuffer);
      SendText(kValueOutput, std::string(buffer, read), static_cast<int32_t>(read) + 1);
    }
    SendBool(kResultOutput, true);
  });
}

void CRegistry::InDeleteKey(void*) {
  Guarded([&] {
    // The open key itself: an empty subkey name (a null one is refused by some systems).
    SendBool(kResultOutput, EnsureOpen() && RegDeleteKeyA(key_.get(), "") == ERROR_SUCCESS);
  });
}

// The registry takes an empty value name as the key's default value; refusing it here keeps an
// empty input from deleting that one.
void CRegistry::InDeleteValue(void* data) {
  Guarded([&] {
    const std::string name = WireText(data);
    SendBool(kResultOutput,
             !name.empty() && EnsureOpen() && RegDeleteValueA(key_.get(), name.c_str()) == ERROR_SUCCESS);
  });
}

void CRegistry::InCreateSubkey(void* data) {
  Guarded([&] {
    const std::string name = WireText(data);
    if (name.empty() || !EnsureOpen()) {
      SendBool(kResultOutput, false);
      return;
    }
    // The handle of the subkey is released when the lambda ends; the component stays on the key it
    // had open.
    UniqueRegKey created;
    // Tells whether the key was created or already there. It is not looked at, so an existing
    // subkey also gives true.
    DWORD disposition = 0;
    // The class parameter of RegCreateKeyExA is a pointer to non-const char, which a string
    // literal does not convert to.
    char emptyClass[] = "";
    SendBool(kResultOutput, RegCreateKeyExA(key_.get(), name.c_str(), 0, emptyClass, REG_OPTION_NON_VOLATILE, access_,
                                            nullptr, created.put(), &disposition) == ERROR_SUCCESS);
  });
}

void CRegistry::InWrite(void* data) {
  Guarded([&] {
    // Stays zeroed when data is null, so the name comes out empty and the input is answered with
    // false.
    RegistryValueRecord record{};
    if (data)
      std::memcpy(&record, data, sizeof record);
    const std::string name = WireText(&record.name);
    const std::string text = WireText(&record.data);
    if (name.empty() || record.type == 0 || text.empty() || !EnsureOpen()) {
      SendBool(kResultOutput, false);
      return;
    }
    LONG result = ERROR_INVALID_PARAMETER;
    // Type 1 stores a number, 2 a text and 3 the text's bytes as binary. Type 0 has been refused
    // above, and other types reach the default branch.
    switch (record.type) {
      case 1: {
        // atoi stops at the first character that is no digit: "12abc" stores 12, and "abc" stores
        // 0.
        const int32_t number = std::atoi(text.c_str());
        result = RegSetValueExA(key_.get(), name.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number),
                                sizeof number);
        break;
      }
      case 2:
      case 3:
        // The text and its zero.
        result = RegSetValueExA(key_.get(), name.c_str(), 0, record.type == 2 ? REG_SZ : REG_BINARY,
                                reinterpret_cast<const BYTE*>(text.c_str()), static_cast<DWORD>(text.size()) + 1);
        break;
      default:
        // Stores the name with no data at all, although the check above still asked for a text.
        result = RegSetValueExA(key_.get(), name.c_str(), 0, REG_NONE, nullptr, 0);
        break;
    }
    SendBool(kResultOutput, result == ERROR_SUCCESS);
  });
}

void CRegistry::InListSubkeys(void*) {
  Guarded([&] {
    if (!EnsureOpen()) {
      SendBool(kResultOutput, false);
      return;
    }
    std::vector<std::string> names, paths;
    LONG result = ERROR_SUCCESS;
    // Indices must run from 0 without gaps; the loop ends at the first call that does not succeed,
    // and result keeps the reason for the check at the end.
    for (index_ = 0;; ++index_) {
      char name[kNameBuffer] = {};
      char className[kNameBuffer] = {};
      // Set anew for each subkey, because the call overwrites both sizes with the lengths it
      // found.
      DWORD nameSize = kNameBuffer, classSize = kNameBuffer;
      result = RegEnumKeyExA(key_.get(), index_, name, &nameSize, nullptr, className, &classSize, nullptr);
      if (result != ERROR_SUCCESS)
        break;
      names.emplace_back(name, strnlen(name, std::min<DWORD>(nameSize, kNameBuffer)));
      // The path is relative to the root, in the form InPath takes: path_ "Software" and subkey
      // "Demo" give "Software\Demo".
      paths.push_back(path_ + "\\" + names.back());
    }
    // These elements point into names and paths. They are built only after both vectors are
    // complete, since a growing vector may move its strings and leave the pointers dangling.
    std::vector<WireString> nameElements, pathElements;
    for (std::size_t i = 0; i < names.size(); ++i) {
      nameElements.push_back({static_cast<int32_t>(names[i].size()), names[i].c_str()});
      pathElements.push_back({static_cast<int32_t>(paths[i].size()), paths[i].c_str()});
    }
    int32_t nameCount = static_cast<int32_t>(names.size()), pathCount = nameCount;
    TextArray lists[2] = {{1, &nameCount, nameElements.data()}, {1, &pathCount, pathElements.data()}};
    static_assert(sizeof lists == 24);
    MessageFromElObj(kSubkeysOutput, lists, sizeof lists);
    // A key without subkeys counts as success, because the enumeration then ends with
    // ERROR_NO_MORE_ITEMS. An error gives false only if no name was read before it.
    SendBool(kResultOutput, !names.empty() || result == ERROR_NO_MORE_ITEMS);
  });
}

void CRegistry::InListValues(void*) {
  Guarded([&] {
    if (!EnsureOpen()) {
      SendBool(kResultOutput, false);
      return;
    }
    struct Entry {
      std::string name, data;
      // The length member to send, which may exceed data.size(): "abc" stored with its zero has
      // three characters here but length 4.
      int32_t length;
    };
    std::vector<Entry> entries;
    for (index_ = 0;; ++index_) {
      char name[kNameBuffer] = {};
      BYTE buffer[kDataBuffer + 1] = {};
      DWORD nameSize = kNameBuffer, type = 0, size = kDataBuffer;
      if (RegEnumValueA(key_.get(), index_, name, &nameSize, nullptr, &type, buffer, &size) != ERROR_SUCCESS)
        break;
      Entry entry{std::string(name, strnlen(name, sizeof name)), {}, 0};
      if (type == REG_DWORD && size >= sizeof(DWORD)) {
        int32_t number = 0;
        std::memcpy(&number, buffer, sizeof number);
        entry.data = std::to_string(number);
        // The number of digits, unlike InRead, which sends a fixed 256: the value 42 gives 2.
        entry.length = static_cast<int32_t>(entry.data.size());
      } else {
        // The bytes up to the first zero in a zeroed buffer one byte longer than the
        // registry's byte count, which is the length member.
        const char* text = reinterpret_cast<const char*>(buffer);
        entry.length = static_cast<int32_t>(std::min<DWORD>(size, kDataBuffer));
        entry.data.assign(text, strnlen(text, static_cast<std::size_t>(entry.length)));
      }
      entries.push_back(std::move(entry));
    }
    struct Record {
      WireString name;
      WireString data;
    };
    static_assert(sizeof(Record) == 16);
    // Owns the bytes the records point to, as entries owns the names; both must live until
    // SendArray has returned.
    std::vector<std::vector<char>> buffers;
    buffers.reserve(entries.size());
    std::vector<Record> records;
    for (const Entry& e : entries) {
      buffers.push_back(tolq::function::TextBuffer(e.data, e.length));
      records.push_back({{static_cast<int32_t>(e.name.size()), e.name.c_str()}, {e.length, buffers.back().data()}});
    }
    SendArray(*this, kValuesOutput, records.data(), static_cast<int32_t>(records.size()));
    SendBool(kResultOutput, true);
  });
}

const CSysElement::PageInfo* CRegistry::Page() const {
  static const PageInfo info{IDD_SYS_REGISTRY, IDS_SYS_CAPTION_REGISTRY, IDS_SYS_TITLE_PROPERTIES};
  return &info;
}

void CRegistry::InitPage(HWND page) {
  FillList(page, IDC_SYS_ACCESS_LIST, IDS_SYS_ACCESS_FIRST, kAccessCount, accessChoice_);
  HWND list = GetDlgItem(page, IDC_SYS_LIST);
  SendMessageA(list, CB_RESETCONTENT, 0, 0);
  // Each loaded text lives until its SendMessageA call returns, which is enough because the list
  // box part keeps its own copy.
  for (HKEY root : RegistryRoots(PlatformId()))
    SendMessageA(list, CB_ADDSTRING, 0,
                 reinterpret_cast<LPARAM>(tolq::LoadText(IDS_SYS_ROOT_FIRST + RootTextIndex(root)).c_str()));
  SendMessageA(list, CB_SETCURSEL, rootChoice_, 0);
  SetControlText(page, IDC_SYS_EDIT1, path_);
}

void CRegistry::ApplyPage(HWND page) {
  const std::vector<HKEY> roots = RegistryRoots(PlatformId());
  const int root = SelectedIndex(page, IDC_SYS_LIST);
  // Without a selection the index is -1; root and choice then stay as they were, and they change
  // only together.
  if (root >= 0 && root < static_cast<int>(roots.size())) {
    rootChoice_ = root;
    root_ = roots[root];
  }
  const int access = SelectedIndex(page, IDC_SYS_ACCESS_LIST);
  if (access >= 0 && access < kAccessCount) {
    accessChoice_ = access;
    access_ = kAccessMasks[access];
  }
  path_ = ControlText(page, IDC_SYS_EDIT1, kDirectoryField);
  // Opens at once with the new settings, so the user's choice is answered on the result output
  // without waiting for an input.
  const bool opened = Open();
  SetPostMode();  // the page runs outside a delivery
  SendBool(kResultOutput, opened);
}

}  // namespace tolq::sys
