/*
 * Stores private copies of caller bytes by name, each followed by zero padding, and hands out
 * pointers into those copies.
 */
#include "NamedValues.h"

#include <cstring>

namespace tolq::engine {

void NamedValues::Set(const char* name, const void* data, int size) {
  if (!name || size < 0 || size > kMaxSize || (size > 0 && !data))
    return;
  // Only size 0 gets here with null data; non-null data with size 0 stores an empty value instead.
  if (!data) {
    values_.erase(name);
    return;
  }
  Value value;
  value.bytes.assign(static_cast<size_t>(size) + kPadding, 0);
  if (size > 0)
    std::memcpy(value.bytes.data(), data, size);
  value.size = size;
  values_[name] = std::move(value);
}

NamedValues& ProcessNamedValues() {
  static NamedValues values;
  return values;
}

const void* NamedValues::Get(const char* name, int* outSize) const {
  if (!name)
    return nullptr;
  auto it = values_.find(name);
  if (it == values_.end())
    return nullptr;
  if (outSize)
    *outSize = it->second.size;
  return it->second.bytes.data();
}

}  // namespace tolq::engine
