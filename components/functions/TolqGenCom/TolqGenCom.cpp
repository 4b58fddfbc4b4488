// The library entry points of TolqGenCom; its entry hook has nothing to do.
#include "GenComLibrary.h"
#include "framework/LibraryServer.h"

extern const CLSID CLSID_TOLQ = CLSID_TolqGenCom;

HRESULT CreateTolqObject(int type, CElemObjectUnknown** element) {
  return tolq::gencom::CreateGenComElement(type, element);
}

int GetTolqObjectCount() { return tolq::gencom::kGenComClassCount; }

BOOL LibraryDllMain(HINSTANCE, DWORD, LPVOID) { return TRUE; }
