#include "array_baseline.h"

std::int64_t BaselineStoreIntegers(const std::int32_t* values, std::size_t count) {
  std::vector<std::int32_t> copy(values, values + count);
  return static_cast<std::int64_t>(copy.size()) + copy.back();
}

std::int64_t BaselineSubArray(const std::vector<std::int32_t>& values, const std::vector<std::int32_t>& indices) {
  std::vector<std::int32_t> selected;
  selected.reserve(indices.size());
  for (std::int32_t index : indices)
    if (index >= 1 && static_cast<std::size_t>(index) <= values.size())
      selected.push_back(values[static_cast<std::size_t>(index) - 1]);
  std::int64_t sum = 0;
  for (std::int32_t value : selected)
    sum += value;
  return sum;
}

std::int64_t BaselineStoreTexts(const char* const* texts, std::size_t count) {
  std::vector<std::string> copy(texts, texts + count);
  std::int64_t sum = 0;
  for (const std::string& text : copy)
    sum += static_cast<std::int64_t>(text.size());
  return sum;
}
