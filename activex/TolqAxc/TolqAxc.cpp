// The library entry points of TolqAxc.
#include <windows.h>
#include <commctrl.h>

#include "AxcLibrary.h"
#include "framework/LibraryServer.h"

// Supplies the library's class id, element factory and class count, the last two forwarded to
// tolq::axc, and initialises the common controls at process attach.
extern const CLSID CLSID_TOLQ = CLSID_TolqAxc;

HRESULT CreateTolqObject(int type, CElemObjectUnknown** element) {
  return tolq::axc::CreateAxcElement(type, element);
}

int GetTolqObjectCount() { return tolq::axc::kAxcClassCount; }

BOOL LibraryDllMain(HINSTANCE, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH)
    InitCommonControls();
  return TRUE;
}
