// Helpers of the memory-block tests: copying a live value into a contiguous block,
// restoring a stored block, reading words of a block, and comparing two values by format.
#pragma once
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

#include "FakeGenerationService.h"
#include "MemoryBlock.h"

namespace tolq::testing {

using Bytes = std::vector<std::byte>;

inline int32_t WordAt(const Bytes& block, size_t offset) { return LoadInt32(block.data() + offset); }
inline const std::byte* PointerAt(const Bytes& block, size_t offset) {
  return LoadPointer(block.data() + offset);
}
inline const std::byte* At(const Bytes& block, size_t offset) { return block.data() + offset; }
// A literal as the text pointer of a string value.
inline char* Text(const char* s) { return const_cast<char*>(s); }

// Copies a live value into a new contiguous block of the size that Size reports.
inline Bytes CopyValue(const void* value, int format, int context = 0, int* inlineSize = nullptr) {
  CMemoryBlock block(const_cast<void*>(value), context, 1);
  EXPECT_EQ(block.Build(format, nullptr), 1);
  int size = 0;
  block.Size(size, block.GetRoot());
  Bytes copy(size_t(size), std::byte{0xEE});
  const int written = block.CopyTo(copy.data());
  if (inlineSize)
    *inlineSize = written;
  return copy;
}

// The stored-block sequence: FixUp, Build on the stale block, Attach. False when refused.
inline bool RestoreBlock(Bytes& stored, int format, int context = 0) {
  CMemoryBlock block(stored.data(), context, 0, stored.size());
  block.FixUp(format);
  if (!block.Build(format, nullptr))
    return false;
  return block.Attach(block.GetRoot()) == 1;
}

// Compares two values of a format by their contents, following their pointers; every
// pointer of `b` must lie within [bBegin, bEnd). Returns the inline size of the format.
class ValueComparer {
 public:
  ValueComparer(const FakeGenerationService& catalogue, const std::byte* bBegin,
                const std::byte* bEnd)
      : catalogue_(catalogue), begin_(bBegin), end_(bEnd) {}

  int Compare(const std::byte* a, const std::byte* b, int format, const std::string& path) {
    switch (format) {
      case FORMAT_BOOL:
      case FORMAT_INTEGER:
      case FORMAT_FLOAT: {
        const int size = BuiltinInlineSize(format);
        EXPECT_EQ(std::memcmp(a, b, size_t(size)), 0) << path;
        return size;
      }
      case FORMAT_STRING:
        CompareText(a, b, path);
        return 8;
    }
    if (IsBuiltinArrayFormat(format)) {
      const int count = CompareHeader(a, b, path);
      const std::byte* ea = LoadPointer(a + 8);
      const std::byte* eb = Inside(LoadPointer(b + 8), count * BuiltinArrayElementSize(format), path);
      if (IsStringArrayFormat(format)) {
        for (int i = 0; i < count; ++i)
          CompareText(ea + 8 * i, eb + 8 * i, path + "[" + std::to_string(i) + "]");
      } else {
        EXPECT_EQ(std::memcmp(ea, eb, size_t(count * BuiltinArrayElementSize(format))), 0) << path;
      }
      return 12;
    }
    if (IsBuiltinFormat(format))
      return 0;
    const FakeFormat* description = catalogue_.FindFormat(format);
    if (!description)
      return 0;
    if (description->flags & FORMATBIT_ARRAY) {
      const int count = CompareHeader(a, b, path);
      const std::byte* ea = LoadPointer(a + 8);
      const std::byte* eb = LoadPointer(b + 8);
      int offset = 0;
      for (int i = 0; i < count; ++i)
        offset += Compare(ea + offset, Inside(eb + offset, 0, path), description->members[2],
                          path + "[" + std::to_string(i) + "]");
      return 12;
    }
    int offset = 0;
    for (size_t m = 0; m < description->members.size(); ++m)
      offset += Compare(a + offset, b + offset, description->members[m],
                        path + "." + std::to_string(m));
    return offset;
  }

 private:
  const std::byte* Inside(const std::byte* p, int bytes, const std::string& path) {
    EXPECT_TRUE(p >= begin_ && p + bytes <= end_) << path << ": pointer outside the block";
    return p;
  }
  void CompareText(const std::byte* a, const std::byte* b, const std::string& path) {
    const int32_t length = LoadInt32(a);
    ASSERT_EQ(LoadInt32(b), length) << path;
    const std::byte* tb = Inside(LoadPointer(b + 4), length + 1, path);
    EXPECT_EQ(std::memcmp(LoadPointer(a + 4), tb, size_t(length)), 0) << path;
    EXPECT_EQ(tb[length], std::byte{0}) << path;
  }
  int CompareHeader(const std::byte* a, const std::byte* b, const std::string& path) {
    const int32_t dims = LoadInt32(a);
    EXPECT_EQ(LoadInt32(b), dims) << path;
    const std::byte* sa = LoadPointer(a + 4);
    const std::byte* sb = Inside(LoadPointer(b + 4), 4 * dims, path);
    int count = dims > 0 ? 1 : 0;
    for (int i = 0; i < dims; ++i) {
      EXPECT_EQ(LoadInt32(sb + 4 * i), LoadInt32(sa + 4 * i)) << path;
      count *= LoadInt32(sa + 4 * i);
    }
    return count;
  }

  const FakeGenerationService& catalogue_;
  const std::byte* begin_;
  const std::byte* end_;
};

}  // namespace tolq::testing
