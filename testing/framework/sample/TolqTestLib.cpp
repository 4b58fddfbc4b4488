// The component classes and library entry points of TolqTestLib.
#include "TolqTestLib.h"

#include <cstdio>
#include <cstring>

#include "framework/ElemObjectUIWindow.h"
#include "framework/LibraryServer.h"
#include "framework/LibraryState.h"
#include "framework/Module.h"

// Supplies the sample element classes and creates one per CreateTolqObject call, picked by type
// number. A class with an input of its own installs a one-entry handler table through UESet in its
// constructor, and its handler sends results on with MessageFromElObj. The application window
// follows the display mode instead: the first run message creates it, other modes hide it, and the
// element's destructor destroys it. Its window procedure finds the element through the window's
// user data, while the window class outlives the elements and goes at process detach.
extern const CLSID CLSID_TOLQ = CLSID_TolqTestLib;

namespace {

// Adds one to every integer on its own input and sends the sum on its own output.
class CTestPlain : public CElemObject {
 public:
  CTestPlain() { UESet(kInputs, 1); }
  void IN_Value(void* data) {
    // A delivery without data counts as 0 and so yields 1; an incoming 4 yields 5.
    sum_ = (data ? *static_cast<int*>(data) : 0) + 1;
    MessageFromElObj(1, &sum_, sizeof sum_);
  }

 private:
  static const OBJ_PROC kInputs[1];
  int sum_ = 0;
};
const OBJ_PROC CTestPlain::kInputs[1] = {ToObjProc(&CTestPlain::IN_Value)};

class CTestView : public CElemObjectUI {};

// Pulses counted into a property text (see TolqTestLib.h).
class CTestPulseText : public CElemObject {
 public:
  explicit CTestPulseText(int id) : id_(id) { UESet(kInputs, 1); }
  void IN_Pulse(void*) {
    ++pulses_;
    std::snprintf(text_, sizeof text_, "%d", pulses_);
    // The length leaves out the terminating null: the twelfth pulse gives "12" with length 2. The
    // record lives only for this call and the next pulse rewrites text_, so a receiver that keeps
    // the text needs its own copy.
    Record record{id_, static_cast<int>(std::strlen(text_)), text_};
    MessageFromElObj(TESTLIB_PULSETEXT_OUTPUT, &record, sizeof record);
    MessageFromElObj(TESTLIB_PULSETEXT_COUNT, &pulses_, sizeof pulses_);
  }

 private:
  struct Record {
    int id;
    int length;
    const char* text;
  };
  // Two ints and a pointer make 12 bytes only where pointers are 32 bits wide; a 64-bit build
  // stops here.
  static_assert(sizeof(Record) == 12);
  static const OBJ_PROC kInputs[1];
  const int id_;
  int pulses_ = 0;
  char text_[16] = {};
};
const OBJ_PROC CTestPulseText::kInputs[1] = {ToObjProc(&CTestPulseText::IN_Pulse)};

// A push button in view 1; a click sends a pulse on its own output (output 2).
class CTestWindow : public CElemObjectUIWindow {
 public:
  void OnCreateWindow() override {
    // A second call while the view already has its window must not create another button.
    if (GetObjectWindow(SHELL_VIEW))
      return;
    HWND button = CreateWindowExA(0, "BUTTON", "Test", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, 0, 0, 60,
                                  20, GetHostWindow(), nullptr, GetModuleHandleA(nullptr), nullptr);
    // Right and bottom are the last column and row of the 60 by 20 button, hence 59 and 19.
    const RECT logical{0, 0, 59, 19};
    SetObjectWindow(button, &logical, SHELL_VIEW);
  }
  void OnGUIMessage(GUIMESSAGE* msg) override { CElemObjectUIWindow::OnGUIMessage(msg); }
};

// The application window in the run mode (see TolqTestLib.h). The window property
// "SORVA_RuntimeMode_Wnd" points to the field holding the diagram's view-1 window, by which
// the run time finds the application's windows.
class CTestAppWindow : public CElemObjectUI {
 public:
  CTestAppWindow() { UESet(kInputs, 1); }
  ~CTestAppWindow() override {
    if (window_) {
      // The property points into this object, so it goes before the object does. The user data is
      // cleared next because DestroyWindow calls WindowProc synchronously, which must then find no
      // element.
      RemovePropA(window_, kRuntimeModeProperty);
      SetWindowLongPtrA(window_, GWLP_USERDATA, 0);
      DestroyWindow(window_);
    }
  }

  void IN_Title(void* data) {
    if (!data)
      return;
    // The number is kept even while there is no window; Show applies it once the window is
    // created.
    title_ = *static_cast<int*>(data);
    ShowTitle();
  }

  void OnStandardMessage(BSTMESSAGE* msg) override {
    if (msg->Message != STDMSG_DISPLAYMODE)
      return;
    if (msg->intParam == DISPLAYMODE_RUN)
      Show();
    else if (window_)
      ShowWindow(window_, SW_HIDE);
  }

  static bool RegisterWindowClass() {
    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = WindowProc;
    windowClass.hInstance = tolq::ModuleInstance();
    windowClass.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_BTNFACE + 1));
    windowClass.lpszClassName = TESTLIB_APPWINDOW_CLASS;
    // A class left by an earlier element counts as success, since the class is shared and stays
    // registered between elements.
    return RegisterClassA(&windowClass) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
  }
  static void UnregisterWindowClass() { UnregisterClassA(TESTLIB_APPWINDOW_CLASS, tolq::ModuleInstance()); }

 private:
  static constexpr const char* kRuntimeModeProperty = "SORVA_RuntimeMode_Wnd";

  void Show() {
    // Refreshed on every show, even when the window exists: the property holds this field's
    // address, so its readers see the new handle without another SetPropA.
    view1_ = GetHwnd(SHELL_VIEW);
    if (!window_ && RegisterWindowClass()) {
      window_ = CreateWindowExA(0, TESTLIB_APPWINDOW_CLASS, "", WS_OVERLAPPEDWINDOW, 100, 100, 320, 200, nullptr,
                                nullptr, tolq::ModuleInstance(), nullptr);
      if (!window_)
        return;
      // Messages sent during CreateWindowExA arrive before this, so WindowProc has to cope with a
      // null element.
      SetWindowLongPtrA(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
      CreateWindowExA(0, "BUTTON", "OK", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, 40, 40, 120, 40, window_,
                      reinterpret_cast<HMENU>(static_cast<INT_PTR>(TESTLIB_APPWINDOW_BUTTON)),
                      tolq::ModuleInstance(), nullptr);
      SetPropA(window_, kRuntimeModeProperty, &view1_);
      ShowTitle();
    }
    if (window_) {
      ShowWindow(window_, SW_SHOW);
      UpdateWindow(window_);
    }
  }

  void ShowTitle() {
    if (!window_)
      return;
    char text[16];
    snprintf(text, sizeof text, "%d", title_);
    SetWindowTextA(window_, text);
  }

  // The count is raised first, so the first click sends 1. With this output wired to the element's
  // own title input, the third click sends 3 and the title becomes "3".
  void Clicked() {
    ++clicks_;
    SetPostMode();
    MessageFromElObj(TESTLIB_APPWINDOW_CLICKS, &clicks_, sizeof clicks_);
  }

  static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* self = reinterpret_cast<CTestAppWindow*>(GetWindowLongPtrA(window, GWLP_USERDATA));
    switch (message) {
      case WM_COMMAND:
        if (self && LOWORD(wParam) == TESTLIB_APPWINDOW_BUTTON && HIWORD(wParam) == BN_CLICKED)
          self->Clicked();
        return 0;
      case WM_CLOSE:
        // The application ends through the diagram's view; the element destroys its window.
        if (self && self->view1_)
          PostMessageA(self->view1_, WM_CLOSE, 0, 0);
        // Passing WM_CLOSE on to DefWindowProcA would destroy the window and leave window_ naming
        // a dead handle.
        return 0;
      default:
        return DefWindowProcA(window, message, wParam, lParam);
    }
  }

  static const OBJ_PROC kInputs[1];
  HWND window_ = nullptr;
  HWND view1_ = nullptr;  // the property points here
  int clicks_ = 0;
  int title_ = 0;
};
// Entry 0 is the first input after the inherited ones, here TESTLIB_APPWINDOW_TITLE (3); for the
// plain and pulse-text elements it is input 2.
const OBJ_PROC CTestAppWindow::kInputs[1] = {ToObjProc(&CTestAppWindow::IN_Title)};

}  // namespace

CElemObjectUnknown* Create_CTestPlain() { return new CTestPlain; }
CElemObjectUnknown* Create_CTestView() { return new CTestView; }
CElemObjectUnknown* Create_CTestWindow() { return new CTestWindow; }
CElemObjectUnknown* Create_CTestAppWindow() { return new CTestAppWindow; }
CElemObjectUnknown* Create_CTestPulseText(int id) { return new CTestPulseText(id); }

// Each success hands the caller a new object. On E_FAIL, as for type 15, *element is left
// untouched, so the result has to be checked first.
HRESULT CreateTolqObject(int type, CElemObjectUnknown** element) {
  constexpr int kCaptionId = 90;
  constexpr int kRequestCloseId = 159;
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
    case TESTLIB_APPWINDOW:
      *element = Create_CTestAppWindow();
      return NO_ERROR;
    case TESTLIB_PULSETEXT:
      *element = Create_CTestPulseText(kCaptionId);
      return NO_ERROR;
    case TESTLIB_PULSETEXT_159:
      *element = Create_CTestPulseText(kRequestCloseId);
      return NO_ERROR;
    case 10: case 11: case 17:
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

// Must agree with the switch above: nine types with a case of their own plus the 35 from 20 to 54
// make 44.
int GetTolqObjectCount() { return TESTLIB_CLASS_COUNT; }

BOOL LibraryDllMain(HINSTANCE, DWORD reason, LPVOID) {
  // Windows does not remove a DLL's window classes on unload, and a leftover one would point to a
  // WindowProc that is no longer mapped. Unregistering works only once no window of the class is
  // left.
  if (reason == DLL_PROCESS_DETACH)
    CTestAppWindow::UnregisterWindowClass();
  return TRUE;
}

// For the tests: whether the library was attached in run-time mode.
extern "C" int __stdcall TestLibIsRuntimeMode() { return tolq::IsRuntimeMode() ? 1 : 0; }
