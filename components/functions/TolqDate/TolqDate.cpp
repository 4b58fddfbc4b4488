// The library entry points of TolqDate.
#include "DateLibrary.h"
#include "framework/LibraryServer.h"

// Without extern, a const defined at namespace scope defaults to internal linkage, and other files
// could not link to it.
extern const CLSID CLSID_TOLQ = CLSID_TolqDate;

HRESULT CreateTolqObject(int type, CElemObjectUnknown** element) {
  return tolq::date::CreateDateElement(type, element);
}

int GetTolqObjectCount() { return tolq::date::kDateClassCount; }

BOOL LibraryDllMain(HINSTANCE, DWORD, LPVOID) { return TRUE; }
