/*
 * Takes owned copies of wire arrays and finds their elements by index. Take gets the sizes and
 * their product from ElementCount, copies the raw values and, for strings, has TakeTexts replace
 * the sender's text pointers with pointers into one owned buffer. Position turns indices into an
 * element offset by the sizes stored in the last Take.
 */
#include "ArrayCopy.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <stdexcept>

namespace tolq::array {

int64_t ElementCount(const ArrayValue& array, int dimensions, int32_t* sizes) {
  for (int d = 0; d < dimensions; ++d)
    sizes[d] = 0;
  if (!array.sizes || !array.elements)
    return -1;
  int64_t count = 1;
  for (int d = 0; d < dimensions; ++d) {
    if (d < array.dimensionCount)
      std::memcpy(&sizes[d], array.sizes + d, sizeof sizes[d]);
    if (sizes[d] < 0)
      return -1;
    count *= sizes[d];
    // Checked after every factor, so a count of at most INT32_MAX enters each multiplication and
    // the product fits 64 bits. Sizes 70000, 70000, 0 therefore give -1, not 0.
    if (count > INT32_MAX)
      return -1;
  }
  return count;
}

void ArrayCopy::Clear() {
  std::fill(std::begin(sizes_), std::end(sizes_), 0);
  count_ = 0;
  std::vector<std::byte>().swap(values_);
  std::vector<char>().swap(texts_);
}

bool ArrayCopy::Take(const ArrayValue& array) {
  Clear();
  int32_t sizes[kMaxDimensions] = {};
  const int64_t count = ElementCount(array, dimensions_, sizes);
  if (count <= 0)
    return false;
  const uint64_t bytes = static_cast<uint64_t>(count) * ElementBytes(kind_);
  if (bytes > PTRDIFF_MAX)
    return false;
  try {
    const auto* from = static_cast<const std::byte*>(array.elements);
    values_.assign(from, from + static_cast<std::size_t>(bytes));
    std::copy(sizes, sizes + dimensions_, sizes_);
    count_ = static_cast<int32_t>(count);
    if (kind_ == ElementKind::kString && !TakeTexts()) {
      Clear();
      return false;
    }
  } catch (const std::bad_alloc&) {
    Clear();
    return false;
  } catch (const std::length_error&) {
    Clear();
    return false;
  }
  return true;
}

bool ArrayCopy::TakeTexts() {
  // Each text gets max(length member, text length) + 1 zero-filled bytes, so that the
  // length member it is sent back with never leads a receiver past its copy.
  auto* entries = reinterpret_cast<StringValue*>(values_.data());
  std::vector<uint32_t> textLengths(static_cast<std::size_t>(count_));
  uint64_t total = 0;
  for (int32_t i = 0; i < count_; ++i) {
    const StringValue& e = entries[i];
    textLengths[i] = e.text ? static_cast<uint32_t>(std::strlen(e.text)) : 0;
    total += std::max<uint64_t>(textLengths[i], e.length > 0 ? static_cast<uint64_t>(e.length) : 0) + 1;
    if (total > PTRDIFF_MAX)
      return false;
  }
  // Sized once for all texts: growing later could move the buffer and leave the pointers stored
  // below dangling.
  texts_.assign(static_cast<std::size_t>(total), '\0');
  std::size_t at = 0;
  for (int32_t i = 0; i < count_; ++i) {
    StringValue& e = entries[i];
    if (textLengths[i])
      std::memcpy(texts_.data() + at, e.text, textLengths[i]);
    // Must match the sum of the first pass. Text "abc" with length member 5 takes max(3, 5) + 1 =
    // 6 bytes.
    const uint64_t room = std::max<uint64_t>(textLengths[i], e.length > 0 ? static_cast<uint64_t>(e.length) : 0) + 1;
    e.text = texts_.data() + at;
    at += static_cast<std::size_t>(room);
  }
  return true;
}

int64_t ArrayCopy::Position(const int32_t* indices) const {
  int64_t position = 0;
  for (int d = 0; d < dimensions_; ++d) {
    if (indices[d] < 1 || indices[d] > sizes_[d])
      return -1;
    // The last index runs fastest: with sizes 2 and 3, indices 2 and 1 give 1 * 3 + 0 = 3.
    position = position * sizes_[d] + (indices[d] - 1);
  }
  return position;
}

}  // namespace tolq::array
