/*
 * Does the array work with standard vectors and returns a number computed from the copied data, so
 * that the copying has a used result and can be checked.
 */
#include "array_baseline.h"

#include <cstring>

std::int64_t BaselineStoreIntegers(const std::int32_t* values, std::size_t count) {
  std::vector<std::int32_t> copy(values, values + count);
  // Reads the last element, so count must be at least 1.
  return static_cast<std::int64_t>(copy.size()) + copy.back();
}

std::int64_t BaselineSubArray(const std::vector<std::int32_t>& values, const std::vector<std::int32_t>& indices) {
  std::vector<std::int32_t> selected;
  selected.reserve(indices.size());
  // The lower bound is tested before the cast, which would turn a negative index into a huge one.
  // Index 1 selects values[0].
  for (std::int32_t index : indices)
    if (index >= 1 && static_cast<std::size_t>(index) <= values.size())
      selected.push_back(values[static_cast<std::size_t>(index) - 1]);
  std::int64_t sum = 0;
  for (std::int32_t value : selected)
    sum += value;
  return sum;
}

std::int64_t BaselineStoreTexts(const char* const* texts, std::size_t count) {
  // Measured first, then copied end to end into one zero-filled buffer, each with its end
  // mark, and the entries pointed at their copies.
  std::vector<std::size_t> lengths(count);
  std::size_t total = 0;
  for (std::size_t i = 0; i < count; ++i)
    total += (lengths[i] = std::strlen(texts[i])) + 1;
  // Never resized afterwards, so the pointers in copies stay valid. The zero fill supplies each
  // end mark.
  std::vector<char> buffer(total, '\0');
  std::vector<const char*> copies(count);
  std::size_t at = 0;
  for (std::size_t i = 0; i < count; ++i) {
    std::memcpy(buffer.data() + at, texts[i], lengths[i]);
    copies[i] = buffer.data() + at;
    at += lengths[i] + 1;
  }
  std::int64_t sum = 0;
  for (std::size_t i = 0; i < count; ++i)
    sum += static_cast<std::int64_t>(std::strlen(copies[i]));
  return sum;
}
