// The state block an element writes (SaveState), copied out of the task memory it came in,
// and taken apart into its records for tests that damage one of them.
#pragma once
#include <windows.h>
#include <objbase.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

namespace tolq::testing {

template <class Element>
std::vector<BYTE> SavedState(Element& element) {
  void* buffer = nullptr;
  int length = 0;
  EXPECT_EQ(element.SaveState(&buffer, &length), 0);
  std::vector<BYTE> bytes(static_cast<BYTE*>(buffer), static_cast<BYTE*>(buffer) + length);
  CoTaskMemFree(buffer);
  return bytes;
}

// A state block: the head word -1, the component's own records (each a length word and its
// bytes), then the framework's sections, which start with a negative word.
struct StateImage {
  std::vector<std::vector<BYTE>> own;
  std::vector<BYTE> sections;

  // Takes apart at most `records` own records; a length word that is negative or runs past the
  // block ends them.
  static StateImage Of(const std::vector<BYTE>& bytes,
                       std::size_t records = std::numeric_limits<std::size_t>::max()) {
    StateImage image;
    std::size_t at = 4;
    while (image.own.size() < records && at + 4 <= bytes.size()) {
      int32_t length = 0;
      std::memcpy(&length, &bytes[at], 4);
      if (length < 0 || static_cast<std::size_t>(length) > bytes.size() - at - 4)
        break;
      image.own.emplace_back(bytes.begin() + at + 4, bytes.begin() + at + 4 + length);
      at += 4 + length;
    }
    image.sections.assign(bytes.begin() + std::min(at, bytes.size()), bytes.end());
    return image;
  }

  std::vector<BYTE> Bytes() const {
    std::vector<BYTE> bytes(4, 0xFF);
    for (const auto& record : own) {
      const int32_t length = static_cast<int32_t>(record.size());
      bytes.insert(bytes.end(), reinterpret_cast<const BYTE*>(&length), reinterpret_cast<const BYTE*>(&length) + 4);
      bytes.insert(bytes.end(), record.begin(), record.end());
    }
    bytes.insert(bytes.end(), sections.begin(), sections.end());
    return bytes;
  }
};

}  // namespace tolq::testing
