// Values of the class registrations below HKEY_CLASSES_ROOT, read as they stand.
//
//   char name[256];
//   if (ReadClassesRootText("CLSID\\{...}", "", name, sizeof name)) ...  // the default value
#pragma once
#include <windows.h>

#include <string>

namespace tolq {

// Opens HKEY_CLASSES_ROOT\keyPath for reading and queries the value `valueName` (null or
// empty: the key's default value) into buffer. *size holds the buffer's size going in and
// the value's size coming out. True when read; false when the key or the value is missing
// or the value does not fit (the buffer then holds nothing of it).
bool ReadClassesRootValue(const char* keyPath, const char* valueName, DWORD* type, void* buffer, DWORD* size);

// A text value (REG_SZ or REG_EXPAND_SZ, not expanded) as a zero-terminated text of at most
// size - 1 characters. False, with an empty buffer, when it is missing, of another type or
// does not fit with its terminator.
bool ReadClassesRootText(const char* keyPath, const char* valueName, char* buffer, DWORD size);

// The key of a class below HKEY_CLASSES_ROOT: "CLSID\\" and the braced class id.
std::string ClassKeyOf(REFCLSID clsid);

// The name under which every component library registers its class (the default value of
// its class key).
inline constexpr char kComponentLibraryClassName[] = "Tolq-Object-Dll";

}  // namespace tolq
