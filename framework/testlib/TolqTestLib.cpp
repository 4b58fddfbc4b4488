// The component classes and library entry points of TolqTestLib.
#include "TolqTestLib.h"

#include "ElemObjectUIWindow.h"
#include "LibraryServer.h"
#include "LibraryState.h"

extern const CLSID CLSID_TOLQ = CLSID_TolqTestLib;

namespace {

// Adds one to every integer on its own input and sends the sum on its own output.
class CTestPlain : public CElemObject {
 public:
  CTestPlain() { UESet(kInputs, 1); }
  void IN_Value(void* data) {
    sum_ = (data ? *static_cast<int*>(data) : 0) + 1;
    MessageFromElObj(1, &sum_, sizeof sum_);
  }

 private:
  static const OBJ_PROC kInputs[1];
  int sum_ = 0;
};
const OBJ_PROC CTestPlain::kInputs[1] = {ToObjProc(&CTestPlain::IN_Value)};

class CTestView : public CElemObjectUI {};

// A push button in view 1; a click sends a pulse on its own output (output 2).
class CTestWindow : public CElemObjectUIWindow {
 public:
  void OnCreateWindow() override {
    if (GetObjectWindow(SHELL_VIEW))
      return;
    HWND button = CreateWindowExA(0, "BUTTON", "Test", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, 0, 0, 60,
                                  20, GetHostWindow(), nullptr, GetModuleHandleA(nullptr), nullptr);
    const RECT logical{0, 0, 59, 19};
    SetObjectWindow(button, &logical, SHELL_VIEW);
  }
  void OnGUIMessage(GUIMESSAGE* msg) override { CElemObjectUIWindow::OnGUIMessage(msg); }
};

}  // namespace

CElemObjectUnknown* Create_CTestPlain() { return new CTestPlain; }
CElemObjectUnknown* Create_CTestView() { return new CTestView; }
CElemObjectUnknown* Create_CTestWindow() { return new CTestWindow; }

HRESULT CreateTolqObject(int type, CElemObjectUnknown** element) {
  switch (type) {
    case TESTLIB_PLAIN:
      *element = Create_CTestPlain();
      return NO_ERROR;
    case TESTLIB_VIEW:
      *element = Create_CTestView();
      return NO_ERROR;
    case TESTLIB_WINDOW:
      *element = Create_CTestWindow();
      return NO_ERROR;
    case 10: case 11: case 13: case 14: case 17:
      *element = Create_CTestPlain();
      return NO_ERROR;
    default:
      if (type >= 20 && type <= 54) {
        *element = Create_CTestPlain();
        return NO_ERROR;
      }
      return E_FAIL;
  }
}

int GetTolqObjectCount() { return TESTLIB_CLASS_COUNT; }

BOOL LibraryDllMain(HINSTANCE, DWORD, LPVOID) { return TRUE; }

// For the tests: whether the library was attached in run-time mode.
extern "C" int __stdcall TestLibIsRuntimeMode() { return tolq::IsRuntimeMode() ? 1 : 0; }
