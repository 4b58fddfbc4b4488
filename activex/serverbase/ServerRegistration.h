// Registration of an in-process server class below HKEY_CLASSES_ROOT\CLSID: the class key
// with its name and the InprocServer32 key with the module's full path, no threading model;
// and the reading of registered classes' keys.
#pragma once
#include <windows.h>

#include <functional>
#include <string>

namespace tolq::ax {

// "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}"
std::string GuidText(REFGUID id);

bool RegisterInprocClass(REFCLSID clsid, const char* name, HMODULE module);
// Deletes InprocServer32, then the class key. False when either could not be deleted.
bool UnregisterInprocClass(REFCLSID clsid);

// What a key below HKEY_CLASSES_ROOT holds: whether it opens, and its default text (read up
// to kClassesRootTextLimit bytes with its zero; false when the key or a text value is missing
// or the text is longer).
inline constexpr unsigned kClassesRootTextLimit = 256;
bool ClassesRootKeyExists(const std::string& path);
bool ReadClassesRootDefault(const std::string& path, std::string* value);

// Calls `visit` with the key ("CLSID\{...}") and the class id of every class below
// HKEY_CLASSES_ROOT\CLSID whose key name is a class id, until it returns false; false when
// "CLSID" cannot be opened.
bool ForEachRegisteredClass(const std::function<bool(const std::string& key, REFCLSID clsid)>& visit);

}  // namespace tolq::ax
