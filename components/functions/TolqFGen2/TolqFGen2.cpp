// The library entry points of TolqFGen2.
#include <windows.h>
#include <commctrl.h>

#include "FGen2Library.h"
#include "framework/LibraryServer.h"

extern const CLSID CLSID_TOLQ = CLSID_TolqFGen2;

HRESULT CreateTolqObject(int type, CElemObjectUnknown** element) {
  return tolq::fgen2::CreateFGen2Element(type, element);
}

int GetTolqObjectCount() { return tolq::fgen2::kFGen2ClassCount; }

// The variables page of the formula component holds a list view.
BOOL LibraryDllMain(HINSTANCE, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH)
    InitCommonControls();
  return TRUE;
}
