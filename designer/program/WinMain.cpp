// Entry point of the component designer.
#include <windows.h>
#include <commctrl.h>
#include <objbase.h>

#include "designer/program/DesignerFrame.h"
#include "base/LibrarySearch.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR commandLine, int showCommand) {
  // Comes first so that it is in force before COM or the designer loads further libraries.
  tolq::KeepCurrentDirectoryOutOfLibrarySearch();
  INITCOMMONCONTROLSEX controls{sizeof controls, ICC_WIN95_CLASSES | ICC_COOL_CLASSES | ICC_BAR_CLASSES};
  InitCommonControlsEx(&controls);
  HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  const int result = tolq::designer::RunDesigner(instance, commandLine, showCommand);
  // S_FALSE (COM already initialized on this thread) also succeeds and needs its CoUninitialize; a
  // failure such as RPC_E_CHANGED_MODE must not be paired.
  if (SUCCEEDED(com))
    CoUninitialize();
  return result;
}
