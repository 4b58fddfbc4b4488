// Entry point of the component designer.
#include <windows.h>
#include <commctrl.h>
#include <objbase.h>

#include "designer/program/DesignerFrame.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR commandLine, int showCommand) {
  // Libraries loaded by name never come from the current directory (a folder of the user's
  // descriptions, where a planted library would otherwise be found).
  SetDllDirectoryA("");
  INITCOMMONCONTROLSEX controls{sizeof controls, ICC_WIN95_CLASSES | ICC_COOL_CLASSES | ICC_BAR_CLASSES};
  InitCommonControlsEx(&controls);
  HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  const int result = tolq::designer::RunDesigner(instance, commandLine, showCommand);
  if (SUCCEEDED(com))
    CoUninitialize();
  return result;
}
