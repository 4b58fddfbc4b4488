// What the test prefix holds about the staged, registered deliverables.
#pragma once
#include <windows.h>

#include <string>

namespace tolq::testing {

// Windows path of a file below the staged program directory, e.g. "system/TolqTest/x.dll".
std::string StagedPath(const char* relative);

// "CLSID\{...}" of a class, the key of its registration under HKEY_CLASSES_ROOT.
std::string ClassKey(const CLSID& clsid);

// A text value under HKEY_CLASSES_ROOT (name null: the key's default value), or
// "<missing>" when the key or the value is absent.
std::string ReadClassesRootText(const std::string& key, const char* name);

}  // namespace tolq::testing
