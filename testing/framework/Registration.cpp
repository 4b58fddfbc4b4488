/*
 * Builds Windows paths to staged files and reads class registrations as text a test can compare
 * directly.
 */
#include "Registration.h"

#include <cstdlib>

#include "base/RegistryValue.h"

namespace tolq::testing {

std::string StagedPath(const char* relative) {
  const char* stage = std::getenv("TOLQ_STAGE_DIR");
  // Wine usually maps Z: to the Unix root: stage /s with a/b.dll gives Z:\s\a\b.dll.
  std::string path = std::string("Z:") + (stage ? stage : "") + "/" + relative;
  for (char& c : path)
    if (c == '/')
      c = '\\';
  return path;
}

std::string ClassKey(const CLSID& clsid) { return tolq::ClassKeyOf(clsid); }

std::string ReadClassesRootText(const std::string& key, const char* name) {
  char value[300] = {};
  return tolq::ReadClassesRootText(key.c_str(), name, value, sizeof value) ? value : "<missing>";
}

}  // namespace tolq::testing
