// Entry points of the test components' library, for a test program that serves it in process.
#include "TestCtlLibrary.h"

#include "framework/LibraryServer.h"
#include "TestCtlComponent.h"

extern const CLSID CLSID_TOLQ = CLSID_TolqAxTest;

namespace {
// TolqTest.TestCtlGone
constexpr CLSID kTestCtlGone = {0x2CFEE325, 0x28A2, 0x4D06, {0x9A, 0xE1, 0xAB, 0x67, 0x4E, 0x1D, 0x9B, 0xC8}};
}  // namespace

HRESULT CreateTolqObject(int type, CElemObjectUnknown** element) {
  switch (type) {
    case TOLQAXTEST_TESTCTL:
      *element = new CTolqTestCtlComponent;
      return NO_ERROR;
    case TOLQAXTEST_TESTCTLGONE:
      *element = new CTolqTestCtlComponent(kTestCtlGone);
      return NO_ERROR;
    default:
      return E_FAIL;
  }
}

int GetTolqObjectCount() { return TOLQAXTEST_TYPE_COUNT; }

BOOL LibraryDllMain(HINSTANCE, DWORD, LPVOID) { return TRUE; }
