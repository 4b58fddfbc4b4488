// Records of stored blocks as the tests build them: {int32 length, bytes}.
#pragma once
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace tolq::ui::testing {

inline std::vector<BYTE> Record(const void* data, int length) {
  std::vector<BYTE> record(4);
  std::memcpy(record.data(), &length, 4);
  const auto* bytes = static_cast<const BYTE*>(data);
  record.insert(record.end(), bytes, bytes + length);
  return record;
}
inline std::vector<BYTE> IntRecord(std::int32_t value) { return Record(&value, 4); }
// A version text zero-padded to 16 bytes.
inline std::vector<BYTE> VersionRecord(const char* version) {
  char text[16] = {};
  std::memcpy(text, version, std::min<std::size_t>(std::strlen(version), sizeof text - 1));
  return Record(text, 16);
}
inline std::vector<BYTE> TextRecord(const std::string& text, bool terminated = true) {
  return Record(text.c_str(), static_cast<int>(text.size()) + (terminated ? 1 : 0));
}

}  // namespace tolq::ui::testing
