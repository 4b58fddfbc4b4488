/*
 * Keeps the database settings in memory and turns them into a byte record and back. GetRecordSize,
 * Write and Read go through the same fields in the same order, so a new or moved field has to be
 * changed in all three. A caller asks for the size, provides the buffer and then calls Write,
 * which does not check the room itself. Read trusts no length in the record and stops at the first
 * field that does not fit, keeping what it has taken so far. Running out of memory is caught
 * inside the methods and does not reach the caller as an exception.
 */
#include "Properties.h"

#include <cstring>
#include <new>

namespace tolq::db {

namespace {

// A missing text takes 4 bytes, an empty one 5 and "abc" 8: the length, the characters and the
// zero byte.
int32_t TextSize(const std::optional<std::string>& text) {
  return 4 + (text ? static_cast<int32_t>(text->size()) + 1 : 0);
}

// Moves through a buffer without knowing its end. Numbers are copied with memcpy because after a
// text they may lie at any address.
class RecordWriter {
 public:
  explicit RecordWriter(void* buffer) : at_(static_cast<char*>(buffer)) {}
  void Int(int32_t value) {
    std::memcpy(at_, &value, 4);
    at_ += 4;
  }
  void Text(const std::optional<std::string>& text) {
    if (!text) {
      Int(0);
      return;
    }
    // The zero byte is counted, so an empty text is stored as length 1 and stays distinct from a
    // missing one, stored as 0.
    Int(static_cast<int32_t>(text->size()) + 1);
    std::memcpy(at_, text->c_str(), text->size() + 1);
    at_ += text->size() + 1;
  }

 private:
  char* at_;
};

// Reads fields while they fit; once one does not, every later read fails too.
class RecordReader {
 public:
  // A null buffer or a negative length counts as empty, so the first read fails.
  RecordReader(const void* buffer, int32_t length)
      : at_(static_cast<const char*>(buffer)), left_(buffer && length > 0 ? length : 0) {}
  bool Int(int32_t* value) {
    if (failed_ || left_ < 4)
      return Fail();
    std::memcpy(value, at_, 4);
    at_ += 4;
    left_ -= 4;
    return true;
  }
  // A text into `out` (nullopt when missing); false when it does not fit.
  bool Text(std::optional<std::string>* out) {
    int32_t length = 0;
    if (!Int(&length))
      return false;
    if (length <= 0) {
      out->reset();
      return true;
    }
    // Checked before any byte is touched; `out` keeps its value when the length goes beyond the
    // record.
    if (length > left_)
      return Fail();
    const void* zero = std::memchr(at_, '\0', static_cast<size_t>(length));
    const size_t size = zero ? static_cast<const char*>(zero) - at_ : static_cast<size_t>(length);
    try {
      out->emplace(at_, size);
    } catch (const std::bad_alloc&) {
      out->reset();
    }
    // Moves by the stored length even when the text ended earlier: six bytes holding "ab", a zero
    // and three more give "ab", and the next field still starts in the right place.
    at_ += length;
    left_ -= length;
    return true;
  }
  int32_t Left() const { return failed_ ? 0 : left_; }
  bool Fail() {
    failed_ = true;
    return false;
  }

 private:
  const char* at_;
  int32_t left_;
  bool failed_ = false;
};

}  // namespace

bool CProperties::Set(Text& member, const char* text) {
  try {
    if (text)
      member.emplace(text);
    else
      member.reset();
    return true;
  } catch (const std::bad_alloc&) {
    return false;
  }
}

bool CProperties::SetFolder(Text& member, const char* text) {
  if (!text)
    return Set(member, nullptr);
  try {
    // The new text is built aside and moved in at the end, so a failure leaves the member as it
    // was. "D:\db\" becomes "D:\db".
    std::string folder(text);
    if (!folder.empty() && folder.back() == '\\')
      folder.pop_back();
    member = std::move(folder);
    return true;
  } catch (const std::bad_alloc&) {
    return false;
  }
}

// The elements are read as int32_t without a check of their type, so the caller must pass an
// integer array.
bool CProperties::SetFieldSelection(const tolq::ArrayValue* array) {
  if (!array || array->dimensionCount != 1 || !array->sizes || array->sizes[0] <= 0 || !array->elements)
    return SetFieldSelection(std::vector<int32_t>{});
  const auto* numbers = static_cast<const int32_t*>(array->elements);
  try {
    return SetFieldSelection(std::vector<int32_t>(numbers, numbers + array->sizes[0]));
  } catch (const std::bad_alloc&) {
    return false;
  }
}

bool CProperties::SetFieldSelection(const std::vector<int32_t>& fields) {
  try {
    current_.fields = fields;
    return true;
  } catch (const std::bad_alloc&) {
    return false;
  }
}

// With every text missing and no fields this is 56 bytes; three field numbers make it 68. The
// doubled empty text stands for the run-time user and password.
int32_t CProperties::GetRecordSize() const {
  const Values& v = current_;
  return 4 + 4 + TextSize(v.dataSource) + TextSize(v.directory) + TextSize(v.runtimeDirectory) +
         TextSize(v.userName) + TextSize(v.password) + 2 * TextSize(std::nullopt) + 4 + TextSize(v.tableName) +
         TextSize(v.commandText) + 4 + 4 * static_cast<int32_t>(v.fields.size()) + 4;
}

void CProperties::Write(void* buffer) const {
  const Values& v = current_;
  RecordWriter out(buffer);
  out.Int(kWriterVersion);
  out.Int(v.type);
  out.Text(v.dataSource);
  out.Text(v.directory);
  out.Text(v.runtimeDirectory);
  out.Text(v.userName);
  out.Text(v.password);
  // The run-time user and password belong to the running program: they never reach a saved
  // diagram or a built program.
  out.Text(std::nullopt);
  out.Text(std::nullopt);
  out.Int(v.sourceMode);
  out.Text(v.tableName);
  out.Text(v.commandText);
  out.Int(static_cast<int32_t>(v.fields.size()));
  for (int32_t field : v.fields)
    out.Int(field);
  out.Int(v.outputKind);
}

void CProperties::Read(const void* buffer, int32_t length) {
  RecordReader in(buffer, length);
  int32_t recordVersion = 0;
  // Nothing has been changed yet at this point, so an unknown version leaves the object untouched.
  if (!in.Int(&recordVersion) || recordVersion < 1 || recordVersion > 3)
    return;
  version_ = kWriterVersion;
  Values& v = current_;
  if (!in.Int(&v.type) || !in.Text(&v.dataSource) || !in.Text(&v.directory) || !in.Text(&v.runtimeDirectory))
    return;
  // Version 1 goes straight from the run-time directory to the source mode; the four texts then
  // keep their present values.
  if (recordVersion >= 2 && (!in.Text(&v.userName) || !in.Text(&v.password) || !in.Text(&v.runtimeUserName) ||
                             !in.Text(&v.runtimePassword)))
    return;
  if (!in.Int(&v.sourceMode) || !in.Text(&v.tableName) || !in.Text(&v.commandText))
    return;
  int32_t count = 0;
  // The count is tested before memory is taken for it: with 30 bytes left at most 7 numbers fit,
  // so a count of 8 ends the reading.
  if (!in.Int(&count) || count < 0 || count > kMaxFields || count > in.Left() / 4)
    return;
  std::vector<int32_t> fields;
  try {
    fields.resize(static_cast<size_t>(count));
  } catch (const std::bad_alloc&) {
    fields.clear();
  }
  for (int32_t& field : fields)
    in.Int(&field);
  if (fields.size() != static_cast<size_t>(count))
    in.Fail();  // not kept, not read: the bytes stay unread
  v.fields.swap(fields);
  // Kept as it was if the record ends after the field numbers, or if the numbers could not be
  // stored.
  in.Int(&v.outputKind);
}

void CProperties::SaveBackup() {
  try {
    backup_ = current_;
  } catch (const std::bad_alloc&) {
  }
}

// Needs a SaveBackup before each call: the backup is empty afterwards, and a second restore would
// set every value to its default.
void CProperties::RestoreBackup() {
  current_ = std::move(backup_);
  backup_ = Values{};
}

void CProperties::CopyFrom(const CProperties& other) {
  // Without this test the setters below would be handed pointers into the very texts they replace.
  if (&other == this)
    return;
  current_.type = other.current_.type;
  SetDataSource(other.DataSource());
  SetDirectory(other.Directory());
  SetRuntimeDirectory(other.RuntimeDirectory());
  SetUserName(other.UserName());
  SetPassword(other.Password());
  current_.sourceMode = other.current_.sourceMode;
  SetTableName(other.TableName());
  SetCommandText(other.CommandText());
  SetFieldSelection(other.current_.fields);
  current_.outputKind = other.current_.outputKind;
}

}  // namespace tolq::db
