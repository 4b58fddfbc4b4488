// The library entry points of TolqStrOp.
#include "framework/LibraryServer.h"
#include "StrOpLibrary.h"

// Publishes the library's class id and passes object creation and the class count on to the strop
// functions; the entry point does no work.
extern const CLSID CLSID_TOLQ = CLSID_TolqStrOp;

HRESULT CreateTolqObject(int type, CElemObjectUnknown** element) {
  return tolq::strop::CreateStrOpElement(type, element);
}

int GetTolqObjectCount() { return tolq::strop::kStrOpClassCount; }

BOOL LibraryDllMain(HINSTANCE, DWORD, LPVOID) { return TRUE; }
