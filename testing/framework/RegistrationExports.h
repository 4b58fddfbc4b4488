// The registration exports of a library called as a registration tool calls them.
#pragma once
#include <windows.h>

#include <string>

#include "base/Handles.h"

namespace tolq::testing {

// Calls a registration export of a library ("DllRegisterServer", "DllUnregisterServer"): its
// result, or E_FAIL when the library does not load or lacks the export.
inline HRESULT CallRegistrationExport(const std::string& path, const char* name) {
  tolq::UniqueModule library(LoadLibraryA(path.c_str()));
  if (!library)
    return E_FAIL;
  using Export = HRESULT(STDAPICALLTYPE*)();
  auto call = reinterpret_cast<Export>(reinterpret_cast<void*>(GetProcAddress(library.get(), name)));
  return call ? call() : E_FAIL;
}

}  // namespace tolq::testing
