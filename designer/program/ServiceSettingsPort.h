// The designer's settings store in the program: the system service's settings below the
// designer's settings root (ide/core/ServiceSettings.h sets the root at start).
#pragma once
#include "SettingsPort.h"

namespace tolq::designer {

class ServiceSettingsPort : public SettingsPort {
 public:
  bool ReadNumber(const char* section, const char* name, int* value) override;
  bool ReadText(const char* section, const char* name, std::size_t limit, std::string* text) override;
  bool WriteText(const char* section, const char* name, const std::string& text) override;
  bool EnumValue(const char* section, int index, std::size_t limit, SettingEntry* entry) override;
};

}  // namespace tolq::designer
