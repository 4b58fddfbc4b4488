// The settings store as the designer's model sees it: named values in sections below the
// designer's settings root (the root section has the empty name). The program hands the
// model the store of the system service; tests hand it one in memory.
#pragma once
#include <cstddef>
#include <string>

namespace tolq::designer {

class SettingsPort {
 public:
  virtual ~SettingsPort() = default;
  // A 32-bit number; false (value untouched) when it is missing or not a 4-byte value.
  virtual bool ReadNumber(const char* section, const char* name, int* value) = 0;
  // A text of at most `limit` bytes with its zero; false when it is missing, longer or not a text.
  virtual bool ReadText(const char* section, const char* name, std::size_t limit, std::string* text) = 0;
  virtual bool WriteText(const char* section, const char* name, const std::string& text) = 0;
};

// Values of the root section.
inline constexpr const char* kRootSection = "";
inline constexpr const char* kInternalUseSetting = "InternalUse";

// Nonzero "InternalUse" switches the internal mode on; read at every call, so that a change
// takes effect at once. No store: off.
bool IsInternalUse(SettingsPort* settings);

}  // namespace tolq::designer
