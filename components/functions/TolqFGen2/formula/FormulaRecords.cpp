/*
 * Writes and reads the elementary values of stored objects as CBlob blocks: version, int32, flag
 * and text. The read functions mirror the write functions and have to be called in the same order.
 * A wrong version or a block too short for its field ends in a CException instead of a status.
 */
#include "FormulaRecords.h"

#include <cstring>

namespace tolq::fgen2 {

namespace {

[[noreturn]] void ThrowShortRecord() { throw CException(-2, "CBlob::GetData", "out of data"); }

}  // namespace

void ThrowWrongVersion(const char* context) {
  throw CException(kErrorWrongVersion, context, kWrongVersion);
}

// Compares up to the first zero, or the full length without one, so bytes behind the zero do not
// count. An empty record matches no text.
bool RecordHoldsText(const void* data, int length, const char* text) {
  if (!data || length <= 0)
    return false;
  const auto* bytes = static_cast<const char*>(data);
  const void* zero = std::memchr(bytes, 0, length);
  const std::size_t size = zero ? static_cast<const char*>(zero) - bytes : length;
  return std::string(bytes, size) == text;
}

void WriteVersion(CBlob& blob) { blob.WriteData(kObjectVersion, sizeof kObjectVersion); }

void CheckVersion(CBlob& blob, const char* context) {
  const std::optional<std::string> text = ReadText(blob);
  if (!text || *text != kObjectVersion)
    ThrowWrongVersion(context);
}

void WriteInt32(CBlob& blob, std::int32_t value) { blob.WriteData(&value, sizeof value); }

// Writes exactly 1 or 0, while ReadByte takes any nonzero byte as true.
void WriteByte(CBlob& blob, bool value) {
  const unsigned char byte = value ? 1 : 0;
  blob.WriteData(&byte, 1);
}

// Null gets length 0 and an empty text length 1, its zero; ReadText returns them as nullopt and as
// an empty string.
void WriteText(CBlob& blob, const char* text) {
  blob.WriteData(text, text ? static_cast<int>(std::strlen(text)) + 1 : 0);
}

void ReadField(CBlob& blob, void* field, std::size_t size) {
  const void* data = nullptr;
  int length = 0;
  blob.GetData(&data, &length, false);
  // Tested before the field is written. A longer block passes, and its surplus bytes are ignored.
  if (static_cast<std::size_t>(length) < size)
    ThrowShortRecord();
  blob.GetData(&data, &length, true);
  std::memcpy(field, data, size);
}

std::int32_t ReadInt32(CBlob& blob) {
  std::int32_t value = 0;
  ReadField(blob, &value, sizeof value);
  return value;
}

bool ReadByte(CBlob& blob) {
  unsigned char byte = 0;
  ReadField(blob, &byte, 1);
  return byte != 0;
}

std::optional<std::string> ReadText(CBlob& blob) {
  const void* data = nullptr;
  int length = 0;
  blob.GetData(&data, &length, true);
  if (length == 0)
    return std::nullopt;
  const auto* bytes = static_cast<const char*>(data);
  const void* zero = std::memchr(bytes, 0, length);
  return std::string(bytes, zero ? static_cast<const char*>(zero) - bytes : length);
}

}  // namespace tolq::fgen2
