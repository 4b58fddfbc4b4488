// Entry points of the TolqUiEx user-interface component library.
#include "Catalogue.h"
#include "framework/LibraryServer.h"
#include "UiLibrary.h"

// A const at namespace scope has internal linkage by default. The extern on this definition makes
// the symbol visible to other translation units, so dropping it would break linking for them.
extern const CLSID CLSID_TOLQ = tolq::ui::kLibraryClsid;

HRESULT CreateTolqObject(int type, CElemObjectUnknown** element) { return tolq::ui::CreateUiObject(type, element); }

int GetTolqObjectCount() { return tolq::ui::kClassCount; }

BOOL LibraryDllMain(HINSTANCE instance, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH)
    tolq::ui::AttachLibrary(instance);
  else if (reason == DLL_PROCESS_DETACH)
    tolq::ui::DetachLibrary();
  return TRUE;
}
