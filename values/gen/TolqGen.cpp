// The library entry points of TolqGen.
#include "GenLibrary.h"
#include "framework/LibraryServer.h"

extern const CLSID CLSID_TOLQ = CLSID_TolqGen;

HRESULT CreateTolqObject(int type, CElemObjectUnknown** element) { return tolq::gen::CreateGenElement(type, element); }

int GetTolqObjectCount() { return tolq::gen::GEN_CLASS_COUNT; }

// A failed registration does not stop the library from loading, because the result is ignored and
// TRUE returned; it is reported when the matrix class is first needed.
BOOL LibraryDllMain(HINSTANCE instance, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH)
    tolq::gen::RegisterMatrixWindowClass(instance);
  else if (reason == DLL_PROCESS_DETACH)
    tolq::gen::UnregisterMatrixWindowClass(instance);
  return TRUE;
}
