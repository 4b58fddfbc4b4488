#include "designer/program/ServiceSettingsPort.h"

#include <algorithm>
#include <vector>

#include "framework/EngineServices.h"
#include "ide/core/ServiceSettings.h"

namespace tolq::designer {
namespace {

// The longest value name the store keeps, with its zero: the enumeration asks with a buffer
// this large, so that a name too long for the caller is skipped instead of ending the walk.
constexpr std::size_t kStoreNameCapacity = 16384;

}  // namespace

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

bool ServiceSettingsPort::EnumValue(const char* section, int index, std::size_t limit, SettingEntry* entry) {
  SystemService* service = tolq::GetSystemService();
  if (!service || !entry)
    return false;
  std::vector<char> name(kStoreNameCapacity + 1, '\0');
  int type = 0;
  if (!(service->EnumSettings(section, index, name.data(), static_cast<int>(kStoreNameCapacity), &type) & 0xFF))
    return false;
  // The service's zero is trusted no further than its buffer.
  const auto end = std::find(name.begin(), name.begin() + kStoreNameCapacity, '\0');
  const auto length = static_cast<std::size_t>(end - name.begin());
  *entry = SettingEntry{};
  entry->fits = length < kStoreNameCapacity && length + 1 <= limit;
  if (entry->fits)
    entry->name.assign(name.begin(), end);
  entry->text = type == kSettingText;
  return true;
}

}  // namespace tolq::designer
