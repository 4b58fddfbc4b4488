// Entry point of the development environment.
#include <windows.h>
#include <commctrl.h>
#include <objbase.h>

#include "ide/shell/Startup.h"
#include "base/LibrarySearch.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR commandLine, int showCommand) {
  tolq::KeepCurrentDirectoryOutOfLibrarySearch();
  INITCOMMONCONTROLSEX controls{sizeof controls, ICC_WIN95_CLASSES | ICC_COOL_CLASSES | ICC_BAR_CLASSES};
  InitCommonControlsEx(&controls);
  HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  int result = RunApplication(instance, previous, commandLine, showCommand);
  // CoUninitialize must balance each successful CoInitializeEx, S_FALSE included. After a failure
  // such as RPC_E_CHANGED_MODE there is nothing to balance, so the call is left out.
  if (SUCCEEDED(com))
    CoUninitialize();
  return result;
}
