/*
 * Turns the raw data pointers of element inputs into typed values, reads and writes the version
 * record of the state, and packs outgoing values into the layout the receiver is given. Incoming
 * values are copied out with memcpy, so the source needs no alignment, and a null pointer gives
 * the zero value. The text senders build zero-filled buffers local to the sending function, so the
 * pointers handed to MessageFromElObj are valid only until that call returns.
 */
#include "FunctionElement.h"

#include <algorithm>
#include <vector>

namespace tolq::function {

int32_t WireInteger(const void* data) {
  int32_t value = 0;
  if (data)
    std::memcpy(&value, data, sizeof value);
  return value;
}

double WireFloat(const void* data) {
  double value = 0;
  if (data)
    std::memcpy(&value, data, sizeof value);
  return value;
}

StringValue WireString(const void* data) {
  StringValue value{0, nullptr};
  if (data)
    std::memcpy(&value, data, sizeof value);
  return value;
}

std::string WireText(const void* data) {
  const StringValue value = WireString(data);
  if (!value.text || value.length < 1)
    return {};
  // Both limits apply: a length of 5 over the bytes "ab", zero, "cd" gives "ab", and a length of 1
  // gives "a".
  return std::string(value.text, strnlen(value.text, static_cast<std::size_t>(value.length)));
}

ArrayValue WireArray(const void* data) {
  ArrayValue value{0, nullptr, nullptr};
  if (data)
    std::memcpy(&value, data, sizeof value);
  return value;
}

bool StateRecord::IsVersion() const {
  // The length is tested first so that a shorter record is not read past its end; the 16 compared
  // bytes include the terminating zero.
  return data && length >= kVersionSize && std::memcmp(data, kVersionText, kVersionSize) == 0;
}

int StateRecord::CopyTo(void* out, int size) const {
  if (!data || length <= 0 || size <= 0)
    return 0;
  // Whole 32-bit fields only: a field the record cuts short keeps its value.
  int copied = std::min(length, size);
  // A count of 30 becomes 16 + 14 / 4 * 4 = 28; counts up to 16 are copied unrounded.
  if (copied > kVersionSize)
    copied = kVersionSize + (copied - kVersionSize) / 4 * 4;
  std::memcpy(out, data, static_cast<std::size_t>(copied));
  return copied;
}

StateRecord NextRecord(CElemObjectBase& element) {
  StateRecord record;
  element.GetDataPtr(&record.data, &record.length);
  if (!record.data || record.length < 0)
    record = StateRecord{};
  return record;
}

void WriteVersion(CElemObjectBase& element) { element.WriteData(kVersionText, kVersionSize); }

void SendInteger(CElemObjectBase& element, int output, int32_t value) {
  element.MessageFromElObj(output, &value, sizeof value);
}

void SendFloat(CElemObjectBase& element, int output, double value) {
  element.MessageFromElObj(output, &value, sizeof value);
}

std::vector<char> TextBuffer(const std::string& bytes, int32_t lengthMember) {
  // Length member 10 with 3 bytes gives a buffer of 11, length member -1 with 3 bytes one of 4.
  const std::size_t size = std::max<std::size_t>(lengthMember > 0 ? static_cast<std::size_t>(lengthMember) : 0,
                                                 bytes.size()) + 1;
  std::vector<char> buffer(size, '\0');
  std::copy(bytes.begin(), bytes.end(), buffer.begin());
  return buffer;
}

void SendText(CElemObjectBase& element, int output, const std::string& bytes, int32_t lengthMember) {
  std::vector<char> buffer = TextBuffer(bytes, lengthMember);
  StringValue value{lengthMember, buffer.data()};
  element.MessageFromElObj(output, &value, sizeof value);
}

void SendText(CElemObjectBase& element, int output, const std::string& text) {
  SendText(element, output, text, static_cast<int32_t>(text.size()));
}

void SendTextArray(CElemObjectBase& element, int output, const std::vector<std::string>& texts,
                   const std::vector<int32_t>& lengths) {
  std::vector<std::vector<char>> buffers;
  std::vector<StringValue> elements;
  buffers.reserve(texts.size());
  for (std::size_t i = 0; i < texts.size(); ++i) {
    const int32_t length = i < lengths.size() ? lengths[i] : static_cast<int32_t>(texts[i].size());
    buffers.push_back(TextBuffer(texts[i], length));
    elements.push_back({length, buffers.back().data()});
  }
  int32_t count = static_cast<int32_t>(elements.size());
  // elements.data() is taken only after the loop, because the vector may move its storage while it
  // grows.
  struct {
    int32_t dimensions;
    int32_t* count;
    StringValue* elements;
  } array{1, &count, elements.data()};
  // Three 4-byte members: this holds only where pointers are 32 bits wide.
  static_assert(sizeof array == 12);
  element.MessageFromElObj(output, &array, sizeof array);
}

void SendBytes(CElemObjectBase& element, int output, const void* bytes, int32_t count) {
  // For a count below 1, bytes is not read and may be null; the receiver gets length 0 and a
  // single zero byte.
  std::vector<char> copy(static_cast<std::size_t>(count > 0 ? count : 0) + 1, '\0');
  if (count > 0)
    std::memcpy(copy.data(), bytes, static_cast<std::size_t>(count));
  StringValue value{count > 0 ? count : 0, copy.data()};
  element.MessageFromElObj(output, &value, sizeof value);
}

}  // namespace tolq::function
