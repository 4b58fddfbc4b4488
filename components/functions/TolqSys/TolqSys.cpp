// The library entry points of TolqSys.
#include "framework/LibraryServer.h"
#include "SysLibrary.h"

// A const at namespace scope has internal linkage in C++; extern makes this definition visible to
// the other translation units.
extern const CLSID CLSID_TOLQ = CLSID_TolqSys;

HRESULT CreateTolqObject(int type, CElemObjectUnknown** element) {
  return tolq::sys::CreateSysElement(type, element);
}

int GetTolqObjectCount() { return tolq::sys::kSysClassCount; }

BOOL LibraryDllMain(HINSTANCE, DWORD reason, LPVOID) { return tolq::sys::SysLibraryMain(reason); }
