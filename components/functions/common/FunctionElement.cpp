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
  return std::string(value.text, strnlen(value.text, static_cast<std::size_t>(value.length)));
}

ArrayValue WireArray(const void* data) {
  ArrayValue value{0, nullptr, nullptr};
  if (data)
    std::memcpy(&value, data, sizeof value);
  return value;
}

bool StateRecord::IsVersion() const {
  return data && length >= kVersionSize && std::memcmp(data, kVersionText, kVersionSize) == 0;
}

int StateRecord::CopyTo(void* out, int size) const {
  if (!data || length <= 0 || size <= 0)
    return 0;
  // Whole 32-bit fields only: a field the record cuts short keeps its value.
  int copied = std::min(length, size);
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

void SendText(CElemObjectBase& element, int output, const std::string& text) {
  std::vector<char> copy(text.begin(), text.end());
  copy.push_back('\0');
  StringValue value{static_cast<int32_t>(text.size()), copy.data()};
  element.MessageFromElObj(output, &value, sizeof value);
}

void SendBytes(CElemObjectBase& element, int output, const void* bytes, int32_t count) {
  std::vector<char> copy(static_cast<std::size_t>(count > 0 ? count : 0) + 1, '\0');
  if (count > 0)
    std::memcpy(copy.data(), bytes, static_cast<std::size_t>(count));
  StringValue value{count > 0 ? count : 0, copy.data()};
  element.MessageFromElObj(output, &value, sizeof value);
}

}  // namespace tolq::function
