// Registration of an in-process server class below HKEY_CLASSES_ROOT\CLSID: the class key
// with its name and the InprocServer32 key with the module's full path, no threading model.
#pragma once
#include <windows.h>

#include <string>

namespace tolq::ax {

// "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}"
std::string GuidText(REFGUID id);

bool RegisterInprocClass(REFCLSID clsid, const char* name, HMODULE module);
// Deletes InprocServer32, then the class key. False when either could not be deleted.
bool UnregisterInprocClass(REFCLSID clsid);

}  // namespace tolq::ax
