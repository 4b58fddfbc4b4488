/*
 * Implements small function elements that turn a value into a pulse, route it to one of two
 * outputs, or store a number or text until it is read. Each constructor passes a table of input
 * handlers to UESet; the handlers take the incoming data and send results with MessageFromElObj or
 * SendBytes. Derived classes vary the shared handlers through Pulses, ChoosesTrue, Accepts and
 * SendStored. UnpackData takes an element's own record first and then calls its base class, in the
 * order in which PackData wrote them, so the two must be changed together.
 */
#include "GenComElements.h"

#include <cstring>

#include "FunctionElement.h"

namespace tolq::gencom {

using tolq::function::Guarded;
using tolq::function::NextRecord;
using tolq::function::StateRecord;
using tolq::function::VersionedRecord;
using tolq::function::WireInteger;
using tolq::function::WireString;
using tolq::function::WriteVersion;
using tolq::function::WriteVersioned;

namespace {

// The pointer argument carries the number 1 itself and not an address.
void SendPulse(CElemObjectBase& element) { element.MessageFromElObj(kPulseOutput, reinterpret_cast<void*>(1), 4); }

// Reads {version, fields} when the record is of this version and holds the fields whole.
template <class Fields>
bool ReadWhole(CElemObjectBase& element, Fields* fields) {
  // The record is used up even when it is refused; the fields then keep what the caller had in
  // them. Extra bytes at the end are ignored.
  const StateRecord record = NextRecord(element);
  VersionedRecord<Fields> read{};
  if (!record.IsVersion() || record.length < static_cast<int>(sizeof read))
    return false;
  std::memcpy(&read, record.data, sizeof read);
  *fields = read.fields;
  return true;
}

// The fixed record of the String memory: the text follows in a record of its own.
struct StringMemoryFields {
  int32_t length;
  int32_t reserved;
};
// These sizes are the stored layout: 16 bytes go before the fields, so an int32_t gives 20. A
// change would make states saved earlier unreadable.
static_assert(sizeof(VersionedRecord<StringMemoryFields>) == 24);
static_assert(sizeof(VersionedRecord<int32_t>) == 20);
static_assert(sizeof(VersionedRecord<double>) == 24);

}  // namespace

// ---- To-pulse ------------------------------------------------------------------------------
namespace {
const OBJ_PROC kToImpulsInputs[] = {ToObjProc(&CToImpuls::OnValue)};
}

CToImpuls::CToImpuls() { UESet(kToImpulsInputs, 1); }

HRESULT CToImpuls::UnpackData() {
  // Steps over the version record that PackData wrote, so that the base class finds its own record
  // next.
  NextRecord(*this);
  return CElemObject::UnpackData();
}

HRESULT CToImpuls::PackData() {
  WriteVersion(*this);
  return CElemObject::PackData();
}

void CToImpuls::OnValue(void* data) {
  if (Pulses(data))
    SendPulse(*this);
}

bool CToImpuls::Pulses(const void*) const { return true; }

// Lets just the two truth values through: 0 and 1 both pulse, a 2 or a null pointer does not.
bool CBoolToImpuls::Pulses(const void* data) const {
  if (!data)
    return false;
  const int32_t value = WireInteger(data);
  return value == 0 || value == 1;
}

// ---- If-else -------------------------------------------------------------------------------
namespace {
const OBJ_PROC kIfElseInputs[] = {ToObjProc(&CIfElse::OnValue), ToObjProc(&CIfElse::SetCondition)};
}

CIfElse::CIfElse(int valueSize) : valueSize_(valueSize) { UESet(kIfElseInputs, 2); }

HRESULT CIfElse::UnpackData() {
  ReadWhole(*this, &condition_);
  return CElemObject::UnpackData();
}

HRESULT CIfElse::PackData() {
  WriteVersioned(*this, condition_);
  return CElemObject::PackData();
}

void CIfElse::OnValue(void* data) {
  if (!Accepts(data))
    return;
  // valueSize_ must not exceed the size of last_, as nothing here checks it.
  std::memcpy(last_, data, static_cast<std::size_t>(valueSize_));
  MessageFromElObj(ChoosesTrue(condition_) ? kTrueOutput : kFalseOutput, last_, valueSize_);
}

// A new condition sends nothing by itself; it applies from the next value on.
void CIfElse::SetCondition(void* data) {
  if (data)
    condition_ = WireInteger(data);
}

bool CIfElse::ChoosesTrue(int32_t condition) const { return condition == 1; }

bool CIfElse::Accepts(const void* data) const { return data != nullptr; }

// Here any nonzero condition chooses the true output: a 2 goes there, while CIfElse sends it to
// the false one.
bool Cstring_ifelse::ChoosesTrue(int32_t condition) const { return condition != 0; }

bool Cstring_ifelse::Accepts(const void* data) const {
  const StringValue value = WireString(data);
  return data && value.text && value.length >= 0;
}

// ---- Memories ------------------------------------------------------------------------------
namespace {
const OBJ_PROC kReadInputs[] = {ToObjProc(&CMemoryBase::Read)};
}

CMemoryBase::CMemoryBase() { UESet(kReadInputs, 1); }

HRESULT CMemoryBase::UnpackData() {
  NextRecord(*this);
  return CElemObject::UnpackData();
}

HRESULT CMemoryBase::PackData() {
  WriteVersion(*this);
  return CElemObject::PackData();
}

void CMemoryBase::Read(void*) {
  Guarded([this] { SendStored(); });
}

template <class Value>
CValueMemory<Value>::CValueMemory() {
  static const OBJ_PROC kStoreInputs[] = {ToObjProc(&CValueMemory::Store)};
  // The base constructor has run before, so the Read handler is passed to UESet ahead of Store.
  UESet(kStoreInputs, 1);
}

template <class Value>
HRESULT CValueMemory<Value>::UnpackData() {
  ReadWhole(*this, &value_);
  return CMemoryBase::UnpackData();
}

template <class Value>
HRESULT CValueMemory<Value>::PackData() {
  WriteVersioned(*this, value_);
  return CMemoryBase::PackData();
}

template <class Value>
void CValueMemory<Value>::SendStored() {
  // The receiver gets a pointer to a local copy, so it cannot change the stored value and must not
  // keep the pointer.
  Value copy = value_;
  MessageFromElObj(kPulseOutput, &copy, static_cast<int>(sizeof copy));
}

template <class Value>
void CValueMemory<Value>::Store(void* data) {
  if (data)
    std::memcpy(&value_, data, sizeof value_);
}

// The template bodies are in this source file, so another value type needs its own line here.
template class CValueMemory<int32_t>;
template class CValueMemory<double>;

namespace {
const OBJ_PROC kStringStoreInputs[] = {ToObjProc(&CMemoryString::Store)};
}

CMemoryString::CMemoryString() {
  UESet(kStringStoreInputs, 1);
  Keep("", 0, 0);
}

// Keeps length bytes plus a zero, of which at most available are taken from the text. With length
// 5 and "ab" available as 2, six zeroed bytes are reserved, two are copied and length_ becomes 5.
// Callers must rule out a negative length. If memory runs out, the former text stays.
bool CMemoryString::Keep(const char* text, int32_t length, int32_t available) {
  const std::size_t size = static_cast<std::size_t>(length) + 1;
  tolq::UniqueCoTaskMem<char> kept(static_cast<char*>(CoTaskMemAlloc(size)));
  if (!kept)
    return false;
  std::memset(kept.get(), 0, size);
  const std::size_t limit = static_cast<std::size_t>(length < available ? length : available);
  if (limit)
    std::memcpy(kept.get(), text, strnlen(text, limit));
  // The old buffer is released after the copy, so the source may even lie inside it.
  text_ = std::move(kept);
  length_ = length;
  return true;
}

void CMemoryString::Store(void* data) {
  const StringValue value = WireString(data);
  if (!value.text || value.length < 0)
    return;
  Keep(value.text, value.length, value.length);
}

void CMemoryString::SendStored() {
  tolq::function::SendBytes(*this, kPulseOutput, text_.get(), text_ ? length_ : 0);
}

HRESULT CMemoryString::UnpackData() {
  StringMemoryFields fields{0, 0};
  if (ReadWhole(*this, &fields)) {
    // PackData writes no text record for an empty text; asking for one here would swallow the
    // record of the base class.
    if (fields.length <= 0) {
      Keep("", 0, 0);
    } else {
      // The text is what its record holds: a record shorter than the stored length cuts it.
      const StateRecord record = NextRecord(*this);
      const int32_t held = record.data && record.length > 0 ? record.length : 0;
      // With a stored length of 10 and a record of 6 bytes, 6 are kept.
      const int32_t length = fields.length < held ? fields.length : held;
      Keep(held ? static_cast<const char*>(record.data) : "", length, length);
    }
  }
  return CMemoryBase::UnpackData();
}

HRESULT CMemoryString::PackData() {
  WriteVersioned(*this, StringMemoryFields{length_, 0});
  if (length_ > 0 && text_)
    WriteData(text_.get(), length_);
  return CMemoryBase::PackData();
}

}  // namespace tolq::gencom
