/*
 * Reads, writes, deletes and lists typed values below a root key in HKEY_CURRENT_USER. SetRoot has
 * to come first: while the root is empty, all four operations answer false. KeyPath joins root and
 * section, and each operation opens its key anew for just the access it needs. Failures are
 * reported only as false, without the registry's error code.
 */
#include "SettingsStore.h"

#include <windows.h>

#include <cstring>
#include <vector>

#include "base/Handles.h"
#include "TolqEngine.h"

namespace tolq::engine {
namespace {

// Registry value names are at most 16383 characters.
constexpr DWORD kMaxNameLength = 16383;

// 0 marks a registry type with no matching setting type, such as REG_QWORD: Read refuses such a
// value, while Enum still lists it with type 0.
int SettingTypeOf(DWORD registryType) {
  switch (registryType) {
    case REG_SZ:
    case REG_EXPAND_SZ:
      return SETTING_TEXT;
    case REG_BINARY:
      return SETTING_BYTES;
    case REG_DWORD:
      return SETTING_INT32;
    default:
      return 0;
  }
}

UniqueRegKey OpenKey(const std::string& path, REGSAM access) {
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, access, &key) != ERROR_SUCCESS)
    return UniqueRegKey();
  return UniqueRegKey(key);
}

}  // namespace

void SettingsStore::SetRoot(const char* root) { root_ = root ? root : ""; }

std::string SettingsStore::KeyPath(const char* section) const {
  std::string path = root_;
  if (section) {
    // Leading backslashes are dropped because the join adds its own. A section that is null or
    // holds nothing else means the root key itself.
    while (*section == '\\')
      ++section;
    if (*section) {
      path += '\\';
      path += section;
    }
  }
  return path;
}

bool SettingsStore::Read(const char* section, const char* name, int* type, void* buffer,
                         int* size) const {
  if (root_.empty() || !name || !size || *size < 0 || (*size > 0 && !buffer))
    return false;
  UniqueRegKey key = OpenKey(KeyPath(section), KEY_QUERY_VALUE);
  if (!key)
    return false;
  DWORD registryType = 0, stored = 0;
  if (RegQueryValueExA(key.get(), name, nullptr, &registryType, nullptr, &stored) != ERROR_SUCCESS)
    return false;
  const int settingType = SettingTypeOf(registryType);
  if (settingType == 0 || stored > static_cast<DWORD>(kMaxValueSize))
    return false;
  // One byte more than stored, so that a text the registry holds without its zero gets one.
  std::vector<BYTE> value(stored + 1, 0);
  // The value may change between the two queries: a longer one makes the second query fail, and a
  // different setting type is caught by the comparison.
  DWORD read = stored;
  if (RegQueryValueExA(key.get(), name, nullptr, &registryType, value.data(), &read) != ERROR_SUCCESS ||
      SettingTypeOf(registryType) != settingType)
    return false;
  size_t valueSize = read;
  // Text ends at its first zero, which the size includes: "ab" stored without a zero has read = 2
  // and yields 3 bytes, the last from the spare byte.
  if (settingType == SETTING_TEXT)
    valueSize = strnlen(reinterpret_cast<const char*>(value.data()), read) + 1;
  else if (settingType == SETTING_INT32 && read != sizeof(DWORD))
    return false;
  if (type)
    *type = settingType;
  // A buffer that is too small gives false but still sets type and size, so a caller can ask with
  // size 0 and call again. The failures above leave both untouched.
  const bool fits = valueSize <= static_cast<size_t>(*size);
  if (fits)
    std::memcpy(buffer, value.data(), valueSize);
  *size = static_cast<int>(valueSize);
  return fits;
}

bool SettingsStore::Write(const char* section, const char* name, int type, const void* data,
                          int size) const {
  if (root_.empty() || !name || size < 0 || size > kMaxValueSize || (size > 0 && !data))
    return false;
  DWORD registryType = 0;
  std::vector<BYTE> value;
  const BYTE* bytes = static_cast<const BYTE*>(data);
  switch (type) {
    case SETTING_TEXT: {
      // Text is cut at the first zero within size and stored with exactly one: 6 bytes holding
      // "ab", a zero and "cd" with its zero become 3.
      const size_t length = size > 0 ? strnlen(static_cast<const char*>(data), size) : 0;
      value.assign(bytes, bytes + length);
      value.push_back(0);
      registryType = REG_SZ;
      break;
    }
    case SETTING_BYTES:
      if (size > 0)
        value.assign(bytes, bytes + size);
      registryType = REG_BINARY;
      break;
    case SETTING_INT32:
      if (size != sizeof(DWORD))
        return false;
      value.assign(bytes, bytes + size);
      registryType = REG_DWORD;
      break;
    default:
      return false;
  }
  HKEY created = nullptr;
  // Creates the section's key and missing parents. This comes after the type and size checks, so a
  // refused value leaves no empty key behind.
  if (RegCreateKeyExA(HKEY_CURRENT_USER, KeyPath(section).c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                      KEY_SET_VALUE, nullptr, &created, nullptr) != ERROR_SUCCESS)
    return false;
  UniqueRegKey key(created);
  return RegSetValueExA(key.get(), name, 0, registryType, value.data(),
                        static_cast<DWORD>(value.size())) == ERROR_SUCCESS;
}

bool SettingsStore::Delete(const char* section, const char* name) const {
  if (root_.empty() || !name)
    return false;
  UniqueRegKey key = OpenKey(KeyPath(section), KEY_SET_VALUE);
  // Also false when the key or the value did not exist.
  return key && RegDeleteValueA(key.get(), name) == ERROR_SUCCESS;
}

bool SettingsStore::Enum(const char* section, int index, char* nameBuffer, int nameSize,
                         int* type) const {
  if (root_.empty() || index < 0 || !nameBuffer || nameSize <= 0)
    return false;
  UniqueRegKey key = OpenKey(KeyPath(section), KEY_QUERY_VALUE);
  if (!key)
    return false;
  std::vector<char> name(kMaxNameLength + 1);
  // Going in, length counts the room for the closing zero; coming back, it does not, hence the + 1
  // in the check and the copy.
  DWORD length = kMaxNameLength + 1, registryType = 0;
  // An index past the last value fails here, which ends a caller's counting loop.
  if (RegEnumValueA(key.get(), static_cast<DWORD>(index), name.data(), &length, nullptr,
                    &registryType, nullptr, nullptr) != ERROR_SUCCESS)
    return false;
  // A name that does not fit is not handed out cut short: the caller would act on another value.
  if (length + 1 > static_cast<DWORD>(nameSize))
    return false;
  std::memcpy(nameBuffer, name.data(), length + 1);
  if (type)
    *type = SettingTypeOf(registryType);
  return true;
}

}  // namespace tolq::engine
