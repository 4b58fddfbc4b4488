/*
 * Builds the text forms that registration checks work with: a staged file's Windows path, a
 * class's registry key and a value read below the classes root.
 */
#include "Registration.h"

#include <cstdlib>

#include "RegistryValue.h"

namespace tolq::testing {

std::string StagedPath(const char* relative) {
  const char* stage = std::getenv("TOLQ_STAGE_DIR");
  std::string path = std::string("Z:") + (stage ? stage : "") + "/" + relative;
  for (char& c : path)
    if (c == '/')
      c = '\\';
  return path;
}

std::string ClassKey(const CLSID& clsid) {
  // A GUID in braces takes 38 characters plus the terminator, so 40 is enough.
  wchar_t wide[40];
  char narrow[40];
  StringFromGUID2(clsid, wide, 40);
  WideCharToMultiByte(CP_ACP, 0, wide, -1, narrow, sizeof narrow, nullptr, nullptr);
  return std::string("CLSID\\") + narrow;
}

std::string ReadClassesRootText(const std::string& key, const char* name) {
  char value[300] = {};
  return tolq::ReadClassesRootText(key.c_str(), name, value, sizeof value) ? value : "<missing>";
}

}  // namespace tolq::testing
