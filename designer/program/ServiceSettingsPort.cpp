#include "designer/program/ServiceSettingsPort.h"

#include <algorithm>
#include <vector>

#include "EngineServices.h"
#include "ide/core/ServiceSettings.h"

namespace tolq::designer {

bool ServiceSettingsPort::ReadNumber(const char* section, const char* name, int* value) {
  SystemService* service = tolq::GetSystemService();
  if (!service)
    return false;
  int type = kSettingNumber;
  int read = 0;
  int size = sizeof read;
  if (!(service->ReadSetting(section, name, &type, &read, &size) & 0xFF) || type != kSettingNumber ||
      size != sizeof read)
    return false;
  *value = read;
  return true;
}

bool ServiceSettingsPort::ReadText(const char* section, const char* name, std::size_t limit, std::string* text) {
  SystemService* service = tolq::GetSystemService();
  if (!service || limit == 0)
    return false;
  // One byte more than the field holds: a text that fills it is longer than allowed.
  std::vector<char> buffer(limit + 1, '\0');
  int type = kSettingText;
  int size = static_cast<int>(buffer.size());
  if (!(service->ReadSetting(section, name, &type, buffer.data(), &size) & 0xFF) || type != kSettingText ||
      size <= 0 || static_cast<std::size_t>(size) > buffer.size())
    return false;
  const auto end = std::find(buffer.begin(), buffer.begin() + size, '\0');
  if (end == buffer.begin() + size || static_cast<std::size_t>(end - buffer.begin()) + 1 > limit)
    return false;
  text->assign(buffer.begin(), end);
  return true;
}

bool ServiceSettingsPort::WriteText(const char* section, const char* name, const std::string& text) {
  return WriteSectionText(section, name, text);
}

}  // namespace tolq::designer
