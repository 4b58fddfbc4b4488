// Entry points of the pipe library TolqPipe.
#include "TolqPipe.h"

#include "framework/LibraryServer.h"
#include "Roehre.h"
#include "RoehreWindow.h"

extern const CLSID CLSID_TOLQ = CLSID_TolqPipe;

CElemObjectUnknown* Create_CRoehre() { return new tolq::pipe::CRoehre; }

// A type number other than 1 gets E_FAIL with *element left unwritten. On success the caller
// receives the new object, and no pointer to it is kept here.
HRESULT CreateTolqObject(int type, CElemObjectUnknown** element) {
  if (type != TOLQPIPE_ROEHRE)
    return E_FAIL;
  *element = Create_CRoehre();
  return NO_ERROR;
}

int GetTolqObjectCount() { return TOLQPIPE_TYPE_COUNT; }

// Thread notifications match neither branch and also return TRUE.
BOOL LibraryDllMain(HINSTANCE instance, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH)
    tolq::pipe::RegisterRoehreClass(instance);
  else if (reason == DLL_PROCESS_DETACH)
    tolq::pipe::UnregisterRoehreClass(instance);
  return TRUE;
}
