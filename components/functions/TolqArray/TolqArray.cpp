// The library entry points of TolqArray.
#include "ArrayLibrary.h"
#include "framework/LibraryServer.h"

extern const CLSID CLSID_TOLQ = CLSID_TolqArray;

// A type outside the catalogue gives E_FAIL; on S_OK the caller owns the new element and has to
// delete it.
HRESULT CreateTolqObject(int type, CElemObjectUnknown** element) {
  return tolq::array::CreateArrayElement(type, element);
}

int GetTolqObjectCount() { return tolq::array::kArrayClassCount; }

BOOL LibraryDllMain(HINSTANCE, DWORD, LPVOID) { return TRUE; }
