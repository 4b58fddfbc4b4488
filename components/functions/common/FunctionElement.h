// What the element classes of the function libraries share: bounded reading of the values
// that arrive on their inputs, the version record that opens their state blocks, and the
// outputs they send.
//
// Wire values are outside input: a String is read up to the smaller of its length member and
// its terminating zero, a null pointer or a length member below 1 gives an empty text.
#pragma once
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "framework/ElemObject.h"
#include "values/Formats.h"

namespace tolq::function {

inline constexpr char kVersionText[] = "Version 01.0000";
inline constexpr int kVersionSize = 16;
static_assert(sizeof kVersionText == kVersionSize);

// ---- Wire values -------------------------------------------------------------------------
// The 32-bit value of an Integer or bool input (0 without data).
int32_t WireInteger(const void* data);
// The 8-byte value of a Float input (0 without data).
double WireFloat(const void* data);
// The inline part of a String input ({0, null} without data).
StringValue WireString(const void* data);
// The text of a String input (see above).
std::string WireText(const void* data);
// The inline part of an array input ({0, null, null} without data).
ArrayValue WireArray(const void* data);

// ---- State records -----------------------------------------------------------------------
// The next record of the state being read: its bytes and length (null, 0 when there is none).
struct StateRecord {
  const void* data = nullptr;
  int length = 0;
  // Whether it is the version text.
  bool IsVersion() const;
  // Copies the record's first bytes into `out`: the fields it holds whole are replaced, the
  // others keep their values. Returns the bytes copied.
  int CopyTo(void* out, int size) const;
};
StateRecord NextRecord(CElemObjectBase& element);

// Appends the version record.
void WriteVersion(CElemObjectBase& element);

// A fixed record that opens with the version text: `Fields` after it, as the state stores it.
template <class Fields>
struct VersionedRecord {
  char version[kVersionSize];
  Fields fields;
};

// Writes {version, fields}.
template <class Fields>
void WriteVersioned(CElemObjectBase& element, const Fields& fields) {
  VersionedRecord<Fields> record{};
  std::memcpy(record.version, kVersionText, kVersionSize);
  record.fields = fields;
  element.WriteData(&record, static_cast<int>(sizeof record));
}

// Reads {version, fields}: false (fields unchanged) when the record does not open with the
// version text; otherwise the fields the record holds whole are taken.
template <class Fields>
bool ReadVersioned(CElemObjectBase& element, Fields* fields) {
  const StateRecord record = NextRecord(element);
  if (!record.IsVersion())
    return false;
  VersionedRecord<Fields> read{};
  read.fields = *fields;
  record.CopyTo(&read, static_cast<int>(sizeof read));
  *fields = read.fields;
  return true;
}

// ---- Outputs -----------------------------------------------------------------------------
void SendInteger(CElemObjectBase& element, int output, int32_t value);
void SendFloat(CElemObjectBase& element, int output, double value);
// The one way a function library sends a text: {length member, bytes}. The bytes (which may
// hold zeros) are copied into a buffer of max(length member, byte count) + 1 bytes, zero-filled
// behind them and freed after the send, so a receiver that takes as many bytes as the length
// member says (a file write) never reads past the buffer or the sender's memory.
std::vector<char> TextBuffer(const std::string& bytes, int32_t lengthMember);
void SendText(CElemObjectBase& element, int output, const std::string& bytes, int32_t lengthMember);
// The text with its character count as the length member.
void SendText(CElemObjectBase& element, int output, const std::string& text);
// A one-dimensional String array {1, &count, elements}: the texts with these length members
// (missing ones: the character count), each in a buffer of the rule above.
void SendTextArray(CElemObjectBase& element, int output, const std::vector<std::string>& texts,
                   const std::vector<int32_t>& lengths);
// {count, bytes} with a zero byte behind them.
void SendBytes(CElemObjectBase& element, int output, const void* bytes, int32_t count);

// Runs an input handler or page body so that no exception leaves it.
template <class Body>
void Guarded(Body body) noexcept {
  try {
    body();
  } catch (...) {
  }
}

}  // namespace tolq::function
