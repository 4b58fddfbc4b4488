// The state block an element writes (SaveState), copied out of the task memory it came in.
#pragma once
#include <windows.h>
#include <objbase.h>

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

}  // namespace tolq::testing
