// Byte access to values: unaligned loads and stores of the 32-bit words and pointers of a
// value, and the extent that reads of a stored block are checked against.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace tolq {

inline int32_t LoadInt32(const std::byte* p) {
  int32_t value;
  std::memcpy(&value, p, sizeof value);
  return value;
}
inline void StoreInt32(std::byte* p, int32_t value) { std::memcpy(p, &value, sizeof value); }
inline const std::byte* LoadPointer(const std::byte* p) {
  const std::byte* value;
  std::memcpy(&value, p, sizeof value);
  return value;
}
inline void StorePointer(std::byte* p, const void* value) { std::memcpy(p, &value, sizeof value); }

// The bytes a memory block may read: the extent of a stored block, or no limit for a value
// whose own pointers are followed (or a stored block of unknown length).
class SourceBounds {
 public:
  SourceBounds() = default;
  SourceBounds(const std::byte* begin, size_t size) : begin_(begin), size_(size), bounded_(true) {}

  // True when `bytes` bytes from p may be read; a null p holds no bytes.
  bool Holds(const std::byte* p, int64_t bytes) const {
    if (bytes < 0)
      return false;
    if (bytes == 0)
      return true;
    if (!p)
      return false;
    if (!bounded_)
      return true;
    if (p < begin_ || size_t(p - begin_) > size_)
      return false;
    return uint64_t(bytes) <= size_ - size_t(p - begin_);
  }

 private:
  const std::byte* begin_ = nullptr;
  size_t size_ = 0;
  bool bounded_ = false;
};

}  // namespace tolq
