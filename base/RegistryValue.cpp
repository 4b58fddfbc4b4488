/*
 * Reads registry values through a key handle that lives for one call. The text reader builds on
 * the raw one and adds the checks on type and terminator.
 */
#include "RegistryValue.h"

#include "Handles.h"

namespace tolq {

bool ReadClassesRootValue(const char* keyPath, const char* valueName, DWORD* type, void* buffer, DWORD* size) {
  if (!keyPath || !size)
    return false;
  UniqueRegKey key;
  if (RegOpenKeyExA(HKEY_CLASSES_ROOT, keyPath, 0, KEY_READ, key.put()) != ERROR_SUCCESS)
    return false;
  return RegQueryValueExA(key.get(), valueName && *valueName ? valueName : nullptr, nullptr, type,
                          static_cast<BYTE*>(buffer), size) == ERROR_SUCCESS;
}

bool ReadClassesRootText(const char* keyPath, const char* valueName, char* buffer, DWORD size) {
  if (!buffer || size == 0)
    return false;
  DWORD type = REG_NONE;
  // The query overwrites this with the value's size, while size keeps the buffer's.
  DWORD length = size;
  const bool read = ReadClassesRootValue(keyPath, valueName, &type, buffer, &length);
  if (!read || (type != REG_SZ && type != REG_EXPAND_SZ)) {
    buffer[0] = '\0';
    return false;
  }
  // A value stored without its terminator fills the buffer exactly: it then does not fit.
  if (length > 0 && buffer[length - 1] == '\0')
    return true;
  // "abc" stored without a terminator gives length 3: in a buffer of 8 the zero goes to index 3.
  // An empty value gets it at index 0.
  if (length < size) {
    buffer[length] = '\0';
    return true;
  }
  buffer[0] = '\0';
  return false;
}

std::string ClassKeyOf(REFCLSID clsid) {
  wchar_t wide[40] = {};
  char narrow[40] = {};
  StringFromGUID2(clsid, wide, 40);
  WideCharToMultiByte(CP_ACP, 0, wide, -1, narrow, sizeof narrow, nullptr, nullptr);
  return std::string("CLSID\\") + narrow;
}

}  // namespace tolq
