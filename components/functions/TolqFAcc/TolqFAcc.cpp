// The library entry points of TolqFAcc.
#include "FAccLibrary.h"
#include "framework/LibraryServer.h"

// A const at namespace scope has internal linkage by default; extern lets the other translation
// units link to it.
extern const CLSID CLSID_TOLQ = CLSID_TolqFAcc;

HRESULT CreateTolqObject(int type, CElemObjectUnknown** element) {
  return tolq::facc::CreateFAccElement(type, element);
}

int GetTolqObjectCount() { return tolq::facc::kFAccClassCount; }

BOOL LibraryDllMain(HINSTANCE, DWORD, LPVOID) { return TRUE; }
