#include "ide/core/InstallKeys.h"

#include <windows.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "Handles.h"

namespace {

constexpr DWORD kLongestSubkeyName = 256;
constexpr DWORD kLongestCommandLine = 255;

// The subkey with the greatest version; ties keep the first, 0 or less is never kept.
std::string NewestVersion(HKEY key) {
  std::string kept;
  double keptVersion = 0;
  for (DWORD index = 0;; ++index) {
    char name[kLongestSubkeyName] = {};
    DWORD length = kLongestSubkeyName;
    const LONG result = RegEnumKeyExA(key, index, name, &length, nullptr, nullptr, nullptr, nullptr);
    if (result == ERROR_MORE_DATA)
      continue;
    if (result != ERROR_SUCCESS)
      break;
    const double version = InstallVersionOf(name);
    if (version > keptVersion) {
      keptVersion = version;
      kept = name;
    }
  }
  return kept;
}

std::string ExecutableOf(HKEY key, const std::string& subkey) {
  HKEY opened = nullptr;
  if (RegOpenKeyExA(key, subkey.c_str(), 0, KEY_READ, &opened) != ERROR_SUCCESS)
    return {};
  tolq::UniqueRegKey version(opened);
  char value[kLongestCommandLine + 1] = {};
  DWORD size = kLongestCommandLine;
  DWORD type = 0;
  if (RegQueryValueExA(version.get(), "Executable", nullptr, &type, reinterpret_cast<BYTE*>(value), &size) !=
          ERROR_SUCCESS ||
      type != REG_SZ)
    return {};
  value[std::min<DWORD>(size, kLongestCommandLine)] = '\0';
  return value;
}

}  // namespace

double InstallVersionOf(const char* subkeyName) {
  const char* blank = subkeyName ? std::strrchr(subkeyName, ' ') : nullptr;
  if (!blank)
    return 0;
  char* end = nullptr;
  const double version = std::strtod(blank + 1, &end);
  return end == blank + 1 ? 0 : version;
}

std::string InstalledCommandLine(const char* key) {
  HKEY opened = nullptr;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, key, 0, KEY_READ, &opened) != ERROR_SUCCESS &&
      RegOpenKeyExA(HKEY_CURRENT_USER, key, 0, KEY_READ, &opened) != ERROR_SUCCESS)
    return {};
  tolq::UniqueRegKey owned(opened);
  const std::string newest = NewestVersion(owned.get());
  return newest.empty() ? std::string() : ExecutableOf(owned.get(), newest);
}
