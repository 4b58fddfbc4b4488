// Entry point of the development environment.
#include <windows.h>
#include <commctrl.h>
#include <objbase.h>

#include "ide/shell/Startup.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR commandLine, int showCommand) {
  // Libraries loaded by name never come from the current directory (a folder of the user's
  // diagrams, where a planted library would otherwise be found).
  SetDllDirectoryA("");
  INITCOMMONCONTROLSEX controls{sizeof controls, ICC_WIN95_CLASSES | ICC_COOL_CLASSES | ICC_BAR_CLASSES};
  InitCommonControlsEx(&controls);
  HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  int result = RunApplication(instance, previous, commandLine, showCommand);
  if (SUCCEEDED(com))
    CoUninitialize();
  return result;
}
