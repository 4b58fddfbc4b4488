// A settings store in memory for the designer's model: numbers and texts by section and name,
// each value of the type it was stored with.
#pragma once
#include <map>
#include <string>
#include <utility>
#include <variant>

#include "SettingsPort.h"

// A number and a text share one slot per section and name: a later store replaces the earlier
// value together with its type, and a read for the other type then fails without touching the
// caller's variable.
class MemorySettings : public tolq::designer::SettingsPort {
 public:
  void SetNumber(const std::string& section, const std::string& name, int value) { values_[{section, name}] = value; }
  void SetText(const std::string& section, const std::string& name, std::string text) {
    values_[{section, name}] = std::move(text);
  }

  bool ReadNumber(const char* section, const char* name, int* value) override {
    auto it = values_.find({section, name});
    if (it == values_.end() || !std::holds_alternative<int>(it->second))
      return false;
    *value = std::get<int>(it->second);
    return true;
  }
  bool ReadText(const char* section, const char* name, std::size_t limit, std::string* text) override {
    auto it = values_.find({section, name});
    if (it == values_.end() || !std::holds_alternative<std::string>(it->second))
      return false;
    const std::string& stored = std::get<std::string>(it->second);
    // The limit counts a terminating null as a C buffer does: a text of 4 characters needs a limit
    // of 5, and with 4 the read fails and leaves *text as it was.
    if (stored.size() + 1 > limit)
      return false;
    *text = stored;
    return true;
  }
  bool WriteText(const char* section, const char* name, const std::string& text) override {
    SetText(section, name, text);
    return true;
  }
  bool EnumValue(const char* section, int index, std::size_t limit, tolq::designer::SettingEntry* entry) override {
    for (const auto& [key, value] : values_) {
      // The section is compared first, so index counts down on entries of that section only: index
      // 1 passes over its first name in map order and stops at the second. An index beyond the
      // last entry ends in false.
      if (key.first != section || index-- > 0)
        continue;
      *entry = {};
      // A name that is too long still counts as found: the call returns true with fits false and
      // no name filled in, so an enumeration by index can go on past it.
      entry->fits = key.second.size() + 1 <= limit;
      if (entry->fits)
        entry->name = key.second;
      entry->text = std::holds_alternative<std::string>(value);
      return true;
    }
    return false;
  }

 private:
  std::map<std::pair<std::string, std::string>, std::variant<int, std::string>> values_;
};
