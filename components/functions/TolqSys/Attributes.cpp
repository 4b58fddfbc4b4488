// The file attribute components.
#include <cstdio>

#include "framework/Module.h"
#include "SysElements.h"
#include "SysRes.h"

namespace tolq::sys {

namespace {
// The constructor passes the number of entries to UESet as a literal 7, so both have to change
// together.
const OBJ_PROC kFileAttributesInputs[] = {
    ToObjProc(&CFileAttributes::InPath),    ToObjProc(&CFileAttributes::InReadAttributes),
    ToObjProc(&CFileAttributes::InReadSize), ToObjProc(&CFileAttributes::InReadTimes),
    ToObjProc(&CFileAttributes::InSet),     ToObjProc(&CFileAttributes::InClear),
    ToObjProc(&CFileAttributes::InWord)};
const OBJ_PROC kInsertInputs[] = {ToObjProc(&CInsertFAttributes::InCompose)};
const OBJ_PROC kKonvertInputs[] = {ToObjProc(&CKonvertFAttributes::InWord)};

// The eight named bits, in the order of their texts in the string table.
struct NamedBit {
  DWORD bit;
  int konvertOutput;  // output of CKonvertFAttributes
  int pageBox;        // check box on the attribute page
};
// CKonvertFAttributes adds the row index to IDS_SYS_ATTRIBUTE_FIRST to find a text: archive, in
// row 3, uses the fourth one. Moving a row without its string would send the wrong name.
constexpr NamedBit kNamedBits[] = {
    {FILE_ATTRIBUTE_READONLY, 6, IDC_SYS_READONLY},   {FILE_ATTRIBUTE_HIDDEN, 3, IDC_SYS_HIDDEN},
    {FILE_ATTRIBUTE_SYSTEM, 7, IDC_SYS_SYSTEM},       {FILE_ATTRIBUTE_ARCHIVE, 2, IDC_SYS_ARCHIVE},
    {FILE_ATTRIBUTE_NORMAL, 4, IDC_SYS_NORMAL},       {FILE_ATTRIBUTE_TEMPORARY, 8, IDC_SYS_TEMPORARY},
    {FILE_ATTRIBUTE_COMPRESSED, 9, IDC_SYS_COMPRESSED}, {FILE_ATTRIBUTE_OFFLINE, 5, IDC_SYS_OFFLINE}};
// The order in which CKonvertFAttributes sends its outputs.
constexpr int kKonvertOrder[] = {6, 3, 7, 2, 4, 5, 8, 9};

// The seven flags of CInsertFAttributes: their bits and their check boxes.
struct InsertFlag {
  DWORD bit;
  int box;
};
// The index is also the index into flags_, which PackData writes in this order. Swapping two rows
// would give the flags of stored components another meaning. The order differs from kNamedBits, so
// the two tables cannot share an index.
constexpr InsertFlag kInsertFlags[CInsertFAttributes::kFlagCount] = {
    {FILE_ATTRIBUTE_READONLY, IDC_SYS_READONLY}, {FILE_ATTRIBUTE_HIDDEN, IDC_SYS_HIDDEN},
    {FILE_ATTRIBUTE_ARCHIVE, IDC_SYS_ARCHIVE},   {FILE_ATTRIBUTE_SYSTEM, IDC_SYS_SYSTEM},
    {FILE_ATTRIBUTE_TEMPORARY, IDC_SYS_TEMPORARY}, {FILE_ATTRIBUTE_NORMAL, IDC_SYS_NORMAL},
    {FILE_ATTRIBUTE_OFFLINE, IDC_SYS_OFFLINE}};

// Gives local time in the form "05.03.2001, 07:08:09". When either conversion fails the text is
// empty and *ok is false, so the caller can keep what it had.
std::string TimeText(const FILETIME& time, bool* ok) {
  FILETIME local{};
  SYSTEMTIME calendar{};
  *ok = FileTimeToLocalFileTime(&time, &local) && FileTimeToSystemTime(&local, &calendar);
  if (!*ok)
    return {};
  char text[32];
  std::snprintf(text, sizeof text, "%02d.%02d.%04d, %02d:%02d:%02d", calendar.wDay, calendar.wMonth, calendar.wYear,
                calendar.wHour, calendar.wMinute, calendar.wSecond);
  return text;
}

// The file opened for reading its size and times; others may keep it open for reading and
// writing meanwhile.
UniqueFile OpenForReading(const std::string& path) {
  // Opened without the flag that directories need, so a folder fails here, and its size and times
  // are answered as failures although its attributes can be read.
  return UniqueFile(CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
}
}  // namespace

// ---- CFileAttributes ---------------------------------------------------------------------
CFileAttributes::CFileAttributes() { UESet(kFileAttributesInputs, 7); }

// Must read in the order in which PackData writes: version, path, then the data of the base class.
// Without a version the path is left as it is.
HRESULT CFileAttributes::UnpackData() {
  StateReader reader(*this);
  if (reader.Version())
    reader.Text(&path_, kPathField);
  return CSysElement::UnpackData();
}

HRESULT CFileAttributes::PackData() {
  WriteVersion(*this);
  WriteText(*this, path_);
  return CSysElement::PackData();
}

// Stays silent when the path is taken over; the result output speaks up only for a failure. The
// file itself is not looked at until one of the other inputs asks for it.
void CFileAttributes::InPath(void* data) {
  Guarded([&] {
    if (!TakeFieldText(data, kPathField, &path_))
      SendBool(kResultOutput, false);
  });
}

void CFileAttributes::InReadAttributes(void*) {
  Guarded([&] {
    // An empty path is turned into the same marker a failed query returns, so one test covers
    // both.
    const DWORD attributes = path_.empty() ? INVALID_FILE_ATTRIBUTES : GetFileAttributesA(path_.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
      SendBool(kResultOutput, false);
      return;
    }
    // The value goes out before the result, so whoever reacts to the result already has the
    // attributes that belong to it. The other inputs keep this order too.
    SendInteger(kAttributesOutput, static_cast<int32_t>(attributes));
    SendBool(kResultOutput, true);
  });
}

// Writes *size only on success; the callers put in 0 otherwise.
bool CFileAttributes::ReadSize(uint32_t* size) const {
  if (path_.empty())
    return false;
  UniqueFile file = OpenForReading(path_);
  if (!file)
    return false;
  const DWORD low = GetFileSize(file.get(), nullptr);
  // INVALID_FILE_SIZE is also the low part of a possible size, so only the error code tells a
  // failure from a real one.
  if (low == INVALID_FILE_SIZE && GetLastError() != NO_ERROR)
    return false;
  *size = low;
  return true;
}

void CFileAttributes::InReadSize(void*) {
  Guarded([&] {
    // A file that cannot be measured counts as size 0; a size of 0, an empty file included,
    // is answered with 0 on the result alone. Without a path nothing is measured.
    if (path_.empty()) {
      SendBool(kResultOutput, false);
      return;
    }
    uint32_t size = 0;
    size_ = ReadSize(&size) ? size : 0;
    if (size_ == 0) {
      SendBool(kResultOutput, false);
      return;
    }
    SendInteger(kSizeOutput, static_cast<int32_t>(size_));
    SendBool(kResultOutput, true);
  });
}

// Replaces a stored text only when its time could be converted. When the file cannot be opened or
// queried, the texts from the last reading stay.
bool CFileAttributes::ReadTimes() {
  if (path_.empty())
    return false;
  UniqueFile file = OpenForReading(path_);
  FILETIME times[kTimeCount] = {};
  // GetFileTime expects the order created, accessed, written; the index constants put each time in
  // its own place.
  if (!file || !GetFileTime(file.get(), &times[kCreated], &times[kAccessed], &times[kWritten]))
    return false;
  for (int i = 0; i < kTimeCount; ++i) {
    bool ok = false;
    std::string text = TimeText(times[i], &ok);
    if (ok)
      times_[i] = std::move(text);
  }
  return true;
}

void CFileAttributes::InReadTimes(void*) {
  Guarded([&] {
    if (!ReadTimes()) {
      SendBool(kResultOutput, false);
      return;
    }
    SendText(kCreatedOutput, times_[kCreated]);
    SendText(kWrittenOutput, times_[kWritten]);
    SendText(kAccessedOutput, times_[kAccessed]);
    SendBool(kResultOutput, true);
  });
}

// The attributes are read again after setting them because the file system may not take over each
// bit; the callers send what the file really has. They must rule out an empty path beforehand.
bool CFileAttributes::Apply(DWORD attributes, DWORD* readBack) const {
  if (!SysCalls().setFileAttributes(path_.c_str(), attributes))
    return false;
  *readBack = GetFileAttributesA(path_.c_str());
  return *readBack != INVALID_FILE_ATTRIBUTES;
}

// Normally the word is added to what the file has: read-only (0x1) on a file with archive (0x20)
// sets 0x21. A word with the normal bit, with no compressed bit noted, replaces the attributes
// instead and does not need the current ones to be readable. A merged value of 0 counts as a
// failure.
void CFileAttributes::InSet(void*) {
  Guarded([&] {
    const DWORD current = path_.empty() ? INVALID_FILE_ATTRIBUTES : GetFileAttributesA(path_.c_str());
    DWORD wanted = word_;
    bool ok = !path_.empty();
    if (!((word_ & FILE_ATTRIBUTE_NORMAL) && !compressed_)) {
      ok = ok && current != INVALID_FILE_ATTRIBUTES;
      wanted = word_ | current;
      ok = ok && wanted != 0;
    }
    DWORD readBack = 0;
    if (!ok || !Apply(wanted, &readBack)) {
      SendBool(kResultOutput, false);
      return;
    }
    SendInteger(kAttributesOutput, static_cast<int32_t>(readBack));
    SendBool(kResultOutput, true);
  });
}

void CFileAttributes::InClear(void*) {
  Guarded([&] {
    const DWORD current = path_.empty() ? INVALID_FILE_ATTRIBUTES : GetFileAttributesA(path_.c_str());
    DWORD readBack = 0;
    // Only the bits of the word are removed: 0x21 without 0x1 leaves 0x20. A word of 0 would
    // change nothing and is answered as a failure.
    if (current == INVALID_FILE_ATTRIBUTES || word_ == 0 || !Apply(current & ~word_, &readBack)) {
      SendBool(kResultOutput, false);
      return;
    }
    SendInteger(kAttributesOutput, static_cast<int32_t>(readBack));
    SendBool(kResultOutput, true);
  });
}

// Only stores the word for a later set or clear and sends nothing. The compressed bit is kept
// apart because SetFileAttributes cannot change compression; InSet merely asks whether it was
// there.
void CFileAttributes::InWord(void* data) {
  const uint32_t word = static_cast<uint32_t>(WireInteger(data));
  if (word & FILE_ATTRIBUTE_COMPRESSED)
    compressed_ = true;
  word_ = word & ~static_cast<uint32_t>(FILE_ATTRIBUTE_COMPRESSED);
}

const CSysElement::PageInfo* CFileAttributes::Page() const {
  // Static, so the returned pointer stays valid after the call.
  static const PageInfo info{IDD_SYS_FILE_ATTRIBUTES, IDS_SYS_CAPTION_FILE_ATTRIBUTES, IDS_SYS_TITLE_PROPERTIES};
  return &info;
}

void CFileAttributes::FillPage(HWND page) {
  SetControlText(page, IDC_SYS_EDIT1, path_);
  const DWORD attributes = path_.empty() ? INVALID_FILE_ATTRIBUTES : GetFileAttributesA(path_.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES)
    shownAttributes_ = attributes;  // the boxes keep their values when it cannot be read
  for (const NamedBit& named : kNamedBits)
    SetChecked(page, named.pageBox, (shownAttributes_ & named.bit) != 0);
  // The size as the size input reads it: a file that cannot be measured counts as 0.
  uint32_t size = 0;
  if (!path_.empty())
    size_ = ReadSize(&size) ? size : 0;
  // A size of 0 is shown as an empty field, without a number or unit.
  SetControlText(page, IDC_SYS_SIZE_TEXT, size_ ? std::to_string(size_) + tolq::LoadText(IDS_SYS_BYTE) : "");
  // The return value is not needed: after a failure the fields show the texts stored earlier.
  ReadTimes();
  SetControlText(page, IDC_SYS_CREATED_TEXT, times_[kCreated]);
  SetControlText(page, IDC_SYS_WRITTEN_TEXT, times_[kWritten]);
  SetControlText(page, IDC_SYS_ACCESSED_TEXT, times_[kAccessed]);
}

void CFileAttributes::InitPage(HWND page) { FillPage(page); }

void CFileAttributes::PageCommand(HWND page, int control, int notification) {
  // The file dialog stands last in the condition, so it opens only for a click on the browse
  // button. Leaving it without a choice ends the method with the old path.
  std::string path;
  if (notification != BN_CLICKED || control != IDC_SYS_BROWSE_ATTRIBUTES ||
      !SysCalls().chooseOpenFile(tolq::LoadText(IDS_SYS_FILTER_ALL).c_str(), "*.*", "c:\\", "txt", &path, true))
    return;
  // Cut to the width of the path field, the same limit that loading and ApplyPage use.
  if (path.size() > static_cast<std::size_t>(kPathField))
    path.resize(kPathField);
  path_ = path;
  FillPage(page);
}

void CFileAttributes::ApplyPage(HWND page) { path_ = ControlText(page, IDC_SYS_EDIT1, kPathField); }

// ---- CInsertFAttributes ------------------------------------------------------------------
CInsertFAttributes::CInsertFAttributes() { UESet(kInsertInputs, 1); }

HRESULT CInsertFAttributes::UnpackData() {
  StateReader reader(*this);
  if (reader.Version()) {
    for (int32_t& flag : flags_)
      reader.Int32(&flag);
    // The word is not part of the record, so it has to be worked out again from the flags just
    // read.
    word_ = Compose();
  }
  return CSysElement::UnpackData();
}

HRESULT CInsertFAttributes::PackData() {
  WriteVersion(*this);
  for (int32_t flag : flags_)
    WriteInt32(*this, flag);
  return CSysElement::PackData();
}

// Only a flag of exactly 1 counts. With read-only and archive at 1 the word is 0x1 | 0x20 = 0x21.
uint32_t CInsertFAttributes::Compose() const {
  uint32_t word = 0;
  for (int i = 0; i < kFlagCount; ++i)
    if (flags_[i] == 1)
      word |= kInsertFlags[i].bit;
  return word;
}

void CInsertFAttributes::InCompose(void*) {
  Guarded([&] {
    word_ = Compose();
    SendInteger(kWordOutput, static_cast<int32_t>(word_));
  });
}

const CSysElement::PageInfo* CInsertFAttributes::Page() const {
  static const PageInfo info{IDD_SYS_INSERT_ATTRIBUTES, IDS_SYS_CAPTION_FILE_ATTRIBUTES, IDS_SYS_TITLE_PROPERTIES};
  return &info;
}

// ApplyPage writes straight into flags_, so the state from before the sheet is kept here for
// AfterSheet to bring back.
void CInsertFAttributes::BeforeSheet() { copied_ = flags_; }

void CInsertFAttributes::AfterSheet(INT_PTR result) {
  if (result == 0) {
    flags_ = copied_;
    // The word has to follow the restored flags, or it would still hold the discarded choice.
    word_ = Compose();
  }
}

void CInsertFAttributes::InitPage(HWND page) {
  for (int i = 0; i < kFlagCount; ++i)
    SetChecked(page, kInsertFlags[i].box, flags_[i] == 1);
}

// Keeps the normal box and the others mutually exclusive. A click on normal clears the rest and
// leaves normal set, even if it was set before. A click on another box sets normal only when none
// of the others is checked, so unchecking the last one brings normal back.
void CInsertFAttributes::PageCommand(HWND page, int control, int notification) {
  if (notification != BN_CLICKED)
    return;
  if (control == IDC_SYS_NORMAL) {
    for (const InsertFlag& flag : kInsertFlags)
      SetChecked(page, flag.box, flag.box == IDC_SYS_NORMAL);
    return;
  }
  // Clicks on controls that are not in the table must leave the boxes alone.
  bool known = false, anyOther = false;
  for (const InsertFlag& flag : kInsertFlags) {
    known = known || flag.box == control;
    if (flag.box != IDC_SYS_NORMAL)
      anyOther = anyOther || IsChecked(page, flag.box);
  }
  if (known)
    SetChecked(page, IDC_SYS_NORMAL, !anyOther);
}

void CInsertFAttributes::ApplyPage(HWND page) {
  for (int i = 0; i < kFlagCount; ++i)
    flags_[i] = IsChecked(page, kInsertFlags[i].box) ? 1 : 0;
  word_ = Compose();
}

// ---- CKonvertFAttributes -----------------------------------------------------------------
CKonvertFAttributes::CKonvertFAttributes() { UESet(kKonvertInputs, 1); }

HRESULT CKonvertFAttributes::UnpackData() {
  // Nothing of its own follows the version, but it must still be read so that the base class
  // starts behind it.
  StateReader(*this).Version();
  return CSysElement::UnpackData();
}

HRESULT CKonvertFAttributes::PackData() {
  WriteVersion(*this);
  return CSysElement::PackData();
}

void CKonvertFAttributes::InWord(void* data) {
  Guarded([&] {
    const uint32_t word = static_cast<uint32_t>(WireInteger(data));
    // The outer loop fixes the sending order, the inner one finds the row for that output. Each
    // output gets a message for each word, so a name from an earlier word does not linger.
    for (int output : kKonvertOrder) {
      for (int i = 0; i < static_cast<int>(std::size(kNamedBits)); ++i) {
        if (kNamedBits[i].konvertOutput != output)
          continue;
        // For the word 0x21 output 6 gets the first text and output 2 the fourth, while the
        // remaining six get an empty text.
        if (word & kNamedBits[i].bit)
          SendText(output, tolq::LoadText(IDS_SYS_ATTRIBUTE_FIRST + i));
        else
          SendText(output, std::string(), 1);
      }
    }
  });
}

}  // namespace tolq::sys
