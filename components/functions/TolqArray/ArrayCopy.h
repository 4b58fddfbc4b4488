// The copy of an array that an array component keeps: its dimension sizes and its elements,
// Integer (4 bytes), Float (8 bytes) or String ({length member, text}, the texts owned).
//
// An array on a wire is outside input. Only as many sizes are read as the array's dimension
// count gives (a missing size counts as 0); a null sizes or elements pointer, a negative size,
// a size product beyond 32 bits or a copy that cannot be allocated leave an empty copy.
// Element positions are computed in 64 bits.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "values/Formats.h"

namespace tolq::array {

enum class ElementKind { kInteger, kFloat, kString };

// Bytes of an element's value as it is stored and sent.
constexpr int ElementBytes(ElementKind kind) { return kind == ElementKind::kFloat ? 8 : kind == ElementKind::kInteger ? 4 : 8; }

inline constexpr int kMaxDimensions = 3;

class ArrayCopy {
 public:
  ArrayCopy(ElementKind kind, int dimensions) : kind_(kind), dimensions_(dimensions) {}

  // Replaces the copy by one of `array` read as an array of this copy's dimensions; false
  // when the copy is empty afterwards.
  bool Take(const ArrayValue& array);
  void Clear();

  ElementKind Kind() const { return kind_; }
  int32_t Size(int dimension) const { return sizes_[dimension]; }
  int32_t Count() const { return count_; }
  bool Empty() const { return count_ == 0; }
  // The position of 1-based indices (as many as the copy has dimensions), or -1 when one
  // lies outside its dimension.
  int64_t Position(const int32_t* indices) const;
  // The value of the element at a position below Count(): ElementBytes(Kind()) bytes; a
  // String's text pointer leads to a zero-filled buffer at least as long as its length member.
  const void* Element(int64_t position) const { return values_.data() + position * ElementBytes(kind_); }

 private:
  bool TakeTexts();

  ElementKind kind_;
  int dimensions_;
  int32_t sizes_[kMaxDimensions] = {};
  int32_t count_ = 0;
  std::vector<std::byte> values_;  // Count() values
  std::vector<char> texts_;        // the String elements' texts, one after another
};

// The number of elements that `dimensions` sizes of a wire array give, or -1 when the array
// cannot be read as such (see above); the sizes read go to `sizes`.
int64_t ElementCount(const ArrayValue& array, int dimensions, int32_t* sizes);

}  // namespace tolq::array
