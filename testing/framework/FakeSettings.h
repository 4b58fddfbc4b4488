// The settings store of the fake system service, kept in memory (ReadSetting, WriteSetting,
// DeleteSetting, EnumSettings).
#pragma once
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <utility>

#include "testing/framework/FakeEngine.h"

namespace tolq::testing {

// Answers the settings slots of `service` while it lives.
class FakeSettings {
 public:
  // The handlers capture this, so they have to be removed before values_ goes away. It also means
  // the service must outlive this object.
  ~FakeSettings() {
    for (int slot : {FakeSystemService::kReadSetting, FakeSystemService::kWriteSetting,
                     FakeSystemService::kDeleteSetting, FakeSystemService::kEnumSettings})
      service_.ClearHandler(slot);
  }
  // A copy would leave the handlers bound to the original's values_.
  FakeSettings(const FakeSettings&) = delete;
  FakeSettings& operator=(const FakeSettings&) = delete;

  explicit FakeSettings(FakeSystemService& service) : service_(service) {
    service.SetHandler(FakeSystemService::kReadSetting, [this](const FakeCall& c) -> intptr_t {
      auto it = values_.find(Key(c.Arg<const char*>(0), c.Arg<const char*>(1)));
      // Fails without writing anything when the entry is missing, the size pointer is null or the
      // buffer is too small. On success the size becomes the stored byte count.
      if (it == values_.end() || !c.Arg<int*>(4) || *c.Arg<int*>(4) < static_cast<int>(it->second.second.size()))
        return FALSE;
      *c.Arg<int*>(2) = it->second.first;
      memcpy(c.Arg<void*>(3), it->second.second.data(), it->second.second.size());
      *c.Arg<int*>(4) = static_cast<int>(it->second.second.size());
      return TRUE;
    });
    service.SetHandler(FakeSystemService::kWriteSetting, [this](const FakeCall& c) -> intptr_t {
      const auto* data = c.Arg<const char*>(3);
      // Stores exactly the given number of bytes, zeros included, and replaces an earlier value
      // together with its type.
      values_[Key(c.Arg<const char*>(0), c.Arg<const char*>(1))] = {c.Arg<int>(2),
                                                                    std::string(data, data + c.Arg<int>(4))};
      return TRUE;
    });
    service.SetHandler(FakeSystemService::kDeleteSetting, [this](const FakeCall& c) -> intptr_t {
      return values_.erase(Key(c.Arg<const char*>(0), c.Arg<const char*>(1))) ? TRUE : FALSE;
    });
    service.SetHandler(FakeSystemService::kEnumSettings, [this](const FakeCall& c) -> intptr_t {
      const std::string section = Lower(c.Arg<const char*>(0));
      int index = c.Arg<int>(1);
      for (const auto& [key, value] : values_) {
        // The index drops only on entries of the right section, because the first test
        // short-circuits. With index 1, the first match lowers it to 0 and is skipped; the second
        // is returned.
        if (key.first != section || index-- > 0)
          continue;
        // A name longer than the buffer is cut off and still terminated.
        snprintf(c.Arg<char*>(2), c.Arg<int>(3), "%s", key.second.c_str());
        return TRUE;
      }
      return FALSE;
    });
  }
  std::string Text(const char* section, const char* name) const {
    auto it = values_.find(Key(section, name));
    // c_str() ends the text at the first zero, dropping the stored terminator.
    return it == values_.end() ? "<fehlt>" : std::string(it->second.second.c_str());
  }
  int Number(const char* section, const char* name) const {
    auto it = values_.find(Key(section, name));
    // -1 also stands for a value that is not exactly 4 bytes long.
    int value = -1;
    if (it != values_.end() && it->second.second.size() == 4)
      memcpy(&value, it->second.second.data(), 4);
    return value;
  }
  void SetText(const char* section, const char* name, const std::string& text) {
    // The terminator is part of the value: "ab" is stored as 3 bytes.
    values_[Key(section, name)] = {1, text + '\0'};
  }
  size_t Count(const char* section) const {
    size_t n = 0;
    for (const auto& entry : values_)
      n += entry.first.first == Lower(section);
    return n;
  }

 private:
  static std::string Lower(std::string text) {
    CharLowerBuffA(text.data(), static_cast<DWORD>(text.size()));
    return text;
  }
  static std::pair<std::string, std::string> Key(const char* section, const char* name) {
    // Only the section ignores case; names must match exactly. Null counts as an empty string.
    return {Lower(section ? section : ""), name ? name : ""};
  }
  FakeSystemService& service_;
  // Sorted by section and then name, which sets the order EnumSettings reports. The value is the
  // type and the raw bytes.
  std::map<std::pair<std::string, std::string>, std::pair<int, std::string>> values_;
};

}  // namespace tolq::testing
