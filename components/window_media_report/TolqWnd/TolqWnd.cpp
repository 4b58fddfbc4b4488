// Entry points of the TolqWnd component library.
#include "TolqWnd.h"

#include "AppWindow.h"
#include "AppWindowProc.h"
#include "framework/LibraryServer.h"

// A const at namespace scope is private to its source file in C++. The extern gives this one a
// name that other files can link to.
extern const CLSID CLSID_TOLQ = CLSID_TolqWnd;

CElemObjectUnknown* Create_CWindow() { return new tolq::wnd::CWindow; }
CElemObjectUnknown* Create_CWindow2() { return new tolq::wnd::CWindow2; }
CElemObjectUnknown* Create_CWindow3() { return new tolq::wnd::CWindow3; }
CElemObjectUnknown* Create_CWindow4() { return new tolq::wnd::CWindow4; }

// Stores a newly allocated object for types 1 to 4. For other numbers it returns E_FAIL and leaves
// the caller's pointer as it was.
HRESULT CreateTolqObject(int type, CElemObjectUnknown** element) {
  switch (type) {
    case TOLQWND_WINDOW:
      *element = Create_CWindow();
      return NO_ERROR;
    case TOLQWND_WINDOW2:
      *element = Create_CWindow2();
      return NO_ERROR;
    case TOLQWND_WINDOW3:
      *element = Create_CWindow3();
      return NO_ERROR;
    case TOLQWND_WINDOW4:
      *element = Create_CWindow4();
      return NO_ERROR;
    default:
      return E_FAIL;
  }
}

int GetTolqObjectCount() { return TOLQWND_TYPE_COUNT; }

// The window class lives as long as the library is loaded into the process. Thread attach and
// detach notices fall through both tests and do nothing.
BOOL LibraryDllMain(HINSTANCE instance, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH)
    tolq::wnd::RegisterAppWindowClass(instance);
  else if (reason == DLL_PROCESS_DETACH)
    tolq::wnd::UnregisterAppWindowClass(instance);
  return TRUE;
}
