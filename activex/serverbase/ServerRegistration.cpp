/*
 * Writes, deletes and reads the registry keys that let COM find an in-process server. Registration
 * and removal build the same key path from the class id's text, so both must keep using GuidText.
 * The readers open keys with read access only and report failure as false.
 */
#include "ServerRegistration.h"

#include <objbase.h>

#include <cstring>

#include "base/Handles.h"

namespace tolq::ax {
namespace {

// Creates the key or opens an existing one, so registering again overwrites the text.
bool SetDefault(const std::string& path, const std::string& value) {
  HKEY raw = nullptr;
  if (RegCreateKeyExA(HKEY_CLASSES_ROOT, path.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &raw, nullptr) !=
      ERROR_SUCCESS)
    return false;
  const UniqueRegKey key(raw);
  // REG_SZ data counts its closing zero: "abc" is written as 4 bytes.
  return RegSetValueExA(raw, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                        static_cast<DWORD>(value.size() + 1)) == ERROR_SUCCESS;
}

}  // namespace

std::string GuidText(REFGUID id) {
  // The text takes 38 characters and a zero, which fits in 40.
  wchar_t wide[40] = {};
  StringFromGUID2(id, wide, 40);
  char narrow[40] = {};
  WideCharToMultiByte(CP_ACP, 0, wide, -1, narrow, sizeof narrow, nullptr, nullptr);
  return narrow;
}

bool RegisterInprocClass(REFCLSID clsid, const char* name, HMODULE module) {
  char path[MAX_PATH] = {};
  const DWORD length = GetModuleFileNameA(module, path, MAX_PATH);
  // A path that does not fit is cut and reported as MAX_PATH, so that length must not be
  // registered.
  if (length == 0 || length >= MAX_PATH)
    return false;
  const std::string key = "CLSID\\" + GuidText(clsid);
  return SetDefault(key, name) && SetDefault(key + "\\InprocServer32", path);
}

bool UnregisterInprocClass(REFCLSID clsid) {
  const std::string key = "CLSID\\" + GuidText(clsid);
  // The subkey goes first because RegDeleteKeyA refuses a key that still has subkeys.
  const bool server = RegDeleteKeyA(HKEY_CLASSES_ROOT, (key + "\\InprocServer32").c_str()) == ERROR_SUCCESS;
  const bool classKey = RegDeleteKeyA(HKEY_CLASSES_ROOT, key.c_str()) == ERROR_SUCCESS;
  return server && classKey;
}

bool ClassesRootKeyExists(const std::string& path) {
  UniqueRegKey key;
  return RegOpenKeyExA(HKEY_CLASSES_ROOT, path.c_str(), 0, KEY_READ, key.put()) == ERROR_SUCCESS;
}

bool ReadClassesRootDefault(const std::string& path, std::string* value) {
  UniqueRegKey key;
  if (RegOpenKeyExA(HKEY_CLASSES_ROOT, path.c_str(), 0, KEY_READ, key.put()) != ERROR_SUCCESS)
    return false;
  // One byte more than the query may fill, so data stored without a zero still ends in one.
  char text[kClassesRootTextLimit + 1] = {};
  DWORD size = kClassesRootTextLimit;
  DWORD type = 0;
  if (RegQueryValueExA(key.get(), nullptr, nullptr, &type, reinterpret_cast<BYTE*>(text), &size) != ERROR_SUCCESS ||
      (type != REG_SZ && type != REG_EXPAND_SZ))
    return false;
  *value = std::string(text, strnlen(text, sizeof text));
  return true;
}

bool ForEachRegisteredClass(const std::function<bool(const std::string& key, REFCLSID clsid)>& visit) {
  UniqueRegKey classes;
  if (RegOpenKeyExA(HKEY_CLASSES_ROOT, "CLSID", 0, KEY_READ, classes.put()) != ERROR_SUCCESS)
    return false;
  char subkey[kClassesRootTextLimit];
  for (DWORD index = 0;; ++index) {
    // Set anew each round, because the call replaces it with the length of the name found.
    DWORD size = sizeof subkey;
    if (RegEnumKeyExA(classes.get(), index, subkey, &size, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
      break;
    const std::string text(subkey);
    const std::wstring wide(text.begin(), text.end());
    CLSID clsid;
    if (FAILED(CLSIDFromString(wide.c_str(), &clsid)))
      continue;
    if (!visit("CLSID\\" + text, clsid))
      break;
  }
  // Also true when the visitor ended the walk early.
  return true;
}

}  // namespace tolq::ax
