#include "ide/core/RegistrationLibrary.h"

#include <windows.h>

#include <string>

#include "base/Handles.h"
#include "ide/core/ServiceSettings.h"

bool RegisterNewComponentLibraries(const char* libraryName) {
  // By its full path beside the program: a library of that name elsewhere is never loaded.
  const std::string path = ModuleFolder(nullptr) + libraryName;
  tolq::UniqueModule library(LoadLibraryExA(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH));
  if (!library)
    return false;
  using RegisterProc = void(WINAPI*)();
  auto registerNew = reinterpret_cast<RegisterProc>(
      reinterpret_cast<void*>(GetProcAddress(library.get(), "RegisterNewCOMDlls")));
  if (!registerNew)
    return false;
  registerNew();
  return true;
}
