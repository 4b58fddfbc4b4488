// Helpers of the formula tests: values made in one expression, a settings' variable by name,
// an element's saved state, the bytes of a stored integer.
#pragma once
#include <gtest/gtest.h>
#include <objbase.h>

#include <cstdint>
#include <string>
#include <vector>

#include "framework/ElemObject.h"
#include "FormulaSettings.h"
#include "FormulaValue.h"

namespace tolq::fgen2::testing {

inline CValue Int(std::int32_t value) {
  CValue v;
  v.SetInt(value);
  return v;
}

inline CValue Text(const char* text) {
  CValue v;
  v.SetString(text);
  return v;
}

inline const CVar* Named(const FormulaSettings& settings, const char* name) {
  return FindByName(settings.Variables(), name);
}

// The element's state block as SaveState hands it out.
inline std::vector<unsigned char> Save(CElemObjectUnknown& element) {
  void* buffer = nullptr;
  int length = 0;
  EXPECT_EQ(element.SaveState(&buffer, &length), 0);
  std::vector<unsigned char> bytes(static_cast<unsigned char*>(buffer), static_cast<unsigned char*>(buffer) + length);
  CoTaskMemFree(buffer);
  return bytes;
}

// A 32-bit integer as the four bytes a record stores.
inline std::string Int32(std::int32_t value) { return std::string(reinterpret_cast<const char*>(&value), 4); }

}  // namespace tolq::fgen2::testing
