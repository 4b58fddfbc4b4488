// The library entry points of TolqRept.
#include <windows.h>

#include "framework/LibraryServer.h"
#include "ReptLibrary.h"

extern const CLSID CLSID_TOLQ = CLSID_TolqRept;

HRESULT CreateTolqObject(int type, CElemObjectUnknown** element) {
  return tolq::rept::CreateReportElement(type, element);
}

int GetTolqObjectCount() { return tolq::rept::kReportClassCount; }

// The report components draw into their views' device contexts: no window class to register.
BOOL LibraryDllMain(HINSTANCE, DWORD, LPVOID) { return TRUE; }
