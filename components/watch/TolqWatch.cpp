// Entry points of the TolqWatch component library.
#include "TolqWatch.h"

#include "framework/LibraryServer.h"
#include "WatchPoint.h"

// Without extern a const at namespace scope has internal linkage and could not be used from
// another source file.
extern const CLSID CLSID_TOLQ = CLSID_TolqWatch;

HRESULT CreateTolqObject(int type, CElemObjectUnknown** element) {
  // An unknown type leaves the caller's pointer untouched.
  if (type != TOLQWATCH_WATCHPOINT)
    return E_FAIL;
  *element = new CWatchPoint;
  return NO_ERROR;
}

int GetTolqObjectCount() { return 1; }

BOOL LibraryDllMain(HINSTANCE, DWORD, LPVOID) { return TRUE; }
