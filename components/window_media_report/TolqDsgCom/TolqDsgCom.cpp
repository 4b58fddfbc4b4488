// Entry points of the TolqDsgCom component library.
#include "TolqDsgCom.h"

#include "ComponentView.h"
#include "framework/LibraryServer.h"

extern const CLSID CLSID_TOLQ = CLSID_TolqDsgCom;

// Any type other than the view's fails and leaves `*element` untouched. On success the caller
// receives a newly allocated object.
HRESULT CreateTolqObject(int type, CElemObjectUnknown** element) {
  if (type != TOLQDSGCOM_VIEW)
    return E_FAIL;
  *element = new tolq::dsgcom::CTolqDsgCom;
  return NO_ERROR;
}

int GetTolqObjectCount() { return TOLQDSGCOM_TYPE_COUNT; }

BOOL LibraryDllMain(HINSTANCE, DWORD, LPVOID) { return TRUE; }
