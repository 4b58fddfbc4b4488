// The settings store as the designer's model sees it: named values in sections below the
// designer's settings root (the root section has the empty name). The program hands the
// model the store of the system service; tests hand it one in memory.
#pragma once
#include <cstddef>
#include <string>
#include <vector>

namespace tolq::designer {

// A value of a section as the enumeration finds it.
struct SettingEntry {
  std::string name;   // empty when the name does not fit the caller's limit
  bool fits = false;  // the name with its zero fits the limit
  bool text = false;  // the value is a text
};

class SettingsPort {
 public:
  virtual ~SettingsPort() = default;
  // A 32-bit number; false (value untouched) when it is missing or not a 4-byte value.
  virtual bool ReadNumber(const char* section, const char* name, int* value) = 0;
  // A text of at most `limit` bytes with its zero; false when it is missing, longer or not a text.
  virtual bool ReadText(const char* section, const char* name, std::size_t limit, std::string* text) = 0;
  virtual bool WriteText(const char* section, const char* name, const std::string& text) = 0;
  // The value at `index` of the section in the store's order; false past the last value (or
  // without a store). A name longer than `limit` bytes with its zero is not handed out.
  virtual bool EnumValue(const char* section, int index, std::size_t limit, SettingEntry* entry) = 0;
};

// The most values an enumeration of one section looks at.
inline constexpr int kMaxEnumeratedValues = 4096;

// The names of the section's text values that fit `limit` bytes with their zero, in the
// store's order; values of another type, longer names and the unnamed value are skipped.
std::vector<std::string> TextValueNames(SettingsPort* settings, const char* section, std::size_t limit);

// Values of the root section.
inline constexpr const char* kRootSection = "";
inline constexpr const char* kInternalUseSetting = "InternalUse";

// Nonzero "InternalUse" switches the internal mode on; read at every call, so that a change
// takes effect at once. No store: off.
bool IsInternalUse(SettingsPort* settings);

}  // namespace tolq::designer
