// The container server, created through COM from its staged, registered DLL, hosting the
// test control and Wine's controls in windows of this process.
#include <windows.h>
#include <oleauto.h>
#include <olectl.h>
#include <prsht.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "CaptionPageTyping.h"
#include "base/ComObject.h"
#include "testing/framework/HostWindow.h"
#include "OcxInterfaces.h"
#include "testing/framework/SheetDriver.h"
#include "TestCtlDescription.h"
#include "TestCtlState.h"
#include "testing/framework/TypeLibraryReadBack.h"

namespace {

using namespace tolq::testing;
using tolq::ComPtr;

// Loads the control's staged DLL into this process and calls its exported accessor. No FreeLibrary
// follows, so the module stays mapped and the returned pointer remains usable after a container is
// gone. The result is null when the export isn't found, so tests assert on it before reading
// through it.
tolq::testctl::State* ControlState() {
  const HMODULE module = LoadLibraryA(StagedPath(kTestCtlPath).c_str());
  // The step through void* keeps the compiler from warning about a cast between unrelated function
  // pointer types.
  const auto accessor = reinterpret_cast<tolq::testctl::StateAccessor>(
      reinterpret_cast<void*>(GetProcAddress(module, tolq::testctl::kStateExport)));
  return accessor ? accessor() : nullptr;
}

// Splits the 16 bytes of a CLSID in memory order into the four words CreateControlByClsid takes.
// On a little-endian machine the class id 4F1B2C3D-5E6F-4A8B-9C0D-1E2F3A4B5C6D becomes 0x4F1B2C3D,
// 0x4A8B5E6F, 0x2F1E0D9C, 0x6D5C4B3A: the second word holds Data2 in its low half and Data3 in its
// high half.
void ClsidWords(const CLSID& clsid, DWORD words[4]) { std::memcpy(words, &clsid, 16); }

// Records what the container reports back; answers Query with true.
class Callback final : public tolq::ComObject<IOcxCallback> {
 public:
  HRESULT STDMETHODCALLTYPE WriteProperty(LPCOLESTR, VARIANT*) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE ReadProperty(LPCOLESTR, VARIANT*) override { return S_OK; }
  // COM passes arguments last first, so for event 2 rgvarg[0] is the second parameter, the
  // by-reference flag. Its type is compared before the write, because pboolVal is a valid pointer
  // only for VT_BYREF | VT_BOOL.
  HRESULT STDMETHODCALLTYPE FireEvent(DISPID id, DISPPARAMS* params, VARIANT*, EXCEPINFO*, UINT*) override {
    // The id is recorded before the arguments are looked at, so the list shows the order of
    // arrival even for events whose arguments are ignored.
    events.push_back(id);
    if (id == 1 && params && params->cArgs == 1)
      changed = params->rgvarg[0].lVal;
    if (id == 2 && params && params->cArgs == 2 && params->rgvarg[0].vt == (VT_BYREF | VT_BOOL))
      *params->rgvarg[0].pboolVal = VARIANT_TRUE;
    return S_OK;
  }
  std::vector<DISPID> events;
  // Stays -1 until event 1 arrives with exactly one argument, which tells "never called" from the
  // positive value a test sends.
  LONG changed = -1;
};

// Pairs a class with the interface to request from it, so that one test body can run against each
// version.
struct Version {
  const char* name;
  CLSID clsid;
  IID iid;
};
const Version kVersions[] = {{"first", CLSID_OcxContainer, IID_IOcxContainer},
                             {"second", CLSID_OcxContainer2, IID_IOcxContainer2},
                             {"third", CLSID_OcxContainer3, IID_IOcxContainer3}};

// Uses EXPECT because the ASSERT macros return without a value and don't compile in a function
// that returns one. When creation fails the failure is recorded and the returned pointer is empty.
ComPtr<IOcxContainer3> CreateContainer() {
  ComPtr<IOcxContainer3> container;
  EXPECT_EQ(CoCreateInstance(CLSID_OcxContainer3, nullptr, CLSCTX_INPROC_SERVER, IID_IOcxContainer3,
                             container.put_void()),
            S_OK);
  return container;
}

// The caller owns the string in the returned VARIANT and has to VariantClear it, also after
// passing it to a container call.
VARIANT Text(const wchar_t* text) {
  VARIANT v;
  VariantInit(&v);
  v.vt = VT_BSTR;
  v.bstrVal = SysAllocString(text);
  return v;
}

// A VT_I4 holds no resource, so unlike a value from Text it needs no VariantClear.
VARIANT Long(LONG value) {
  VARIANT v;
  VariantInit(&v);
  v.vt = VT_I4;
  v.lVal = value;
  return v;
}

// Text longer than 127 characters is cut off by the buffer size. The buffer starts zeroed, so a
// window that writes nothing gives an empty string.
std::string WindowText(HWND window) {
  char text[128] = {};
  SendMessageA(window, WM_GETTEXT, sizeof text, reinterpret_cast<LPARAM>(text));
  return text;
}

// Left, top, right, bottom: a control 100 pixels wide and 50 high at (10, 20). The origin is off
// zero so that a placement ignoring it would be noticed.
const RECT kRect = {10, 20, 110, 70};

// Runs six combinations, three versions by two ways of naming the class. The container lives
// inside the inner loop, so each one is released before the next is created in the same host
// window.
TEST(OcxContainer, EveryVersionHostsTheControlByProgIdAndByClsid) {
  HostWindow host;
  for (const Version& v : kVersions) {
    for (bool byProgId : {true, false}) {
      SCOPED_TRACE(std::string(v.name) + (byProgId ? " by ProgID" : " by CLSID"));
      ComPtr<IOcxContainer> container;
      // The pointer is held as IOcxContainer whichever interface was requested. This relies on the
      // later interfaces beginning with the first one's methods in the same order.
      ASSERT_EQ(CoCreateInstance(v.clsid, nullptr, CLSCTX_INPROC_SERVER, v.iid, container.put_void()), S_OK);
      if (byProgId) {
        EXPECT_EQ(container->CreateControlByProgId(kTestCtlProgId, &kRect, host.hwnd(), 1), S_OK);
      } else {
        DWORD w[4];
        ClsidWords(kTestCtlClsid, w);
        // Success is 1 here, while creation by ProgID answers S_OK. Both report errors as HRESULT
        // codes, so a caller can't test the two results for one common success value.
        EXPECT_EQ(container->CreateControlByClsid(w[0], w[1], w[2], w[3], &kRect, host.hwnd(), 1), 1);
      }
      const HWND window = container->GetControlWindow();
      ASSERT_NE(window, nullptr);
      EXPECT_EQ(GetParent(window), host.hwnd());
      RECT placed;
      GetWindowRect(window, &placed);
      // GetWindowRect gives screen coordinates. Mapping from the null window to the host, with the
      // RECT taken as two points, makes them comparable with kRect, which is relative to the
      // host's client area.
      MapWindowPoints(nullptr, host.hwnd(), reinterpret_cast<POINT*>(&placed), 2);
      EXPECT_EQ(placed.left, kRect.left);
      EXPECT_EQ(placed.top, kRect.top);
      EXPECT_EQ(placed.right, kRect.right);
      EXPECT_NE(container->GetControlDispatch(), nullptr);
    }
  }
}

// Calls the control through the container by member name and reads from the control's shared State
// what actually reached it, so both ends of each call are compared.
TEST(OcxContainer, DrivesTheControlByNameAndPlacesIt) {
  tolq::testctl::State* state = ControlState();
  ASSERT_NE(state, nullptr);
  HostWindow host;
  ComPtr<IOcxContainer3> container = CreateContainer();
  ASSERT_TRUE(container);
  ASSERT_EQ(container->CreateControlByProgId(kTestCtlProgId, &kRect, host.hwnd(), 1), S_OK);
  ASSERT_NE(container->GetControlWindow(), nullptr);
  EXPECT_EQ(state->recorded.userModeType, VT_BOOL);
  EXPECT_EQ(state->recorded.userMode, 0) << "created in design mode";

  const RECT wide = {0, 0, 100, 40};
  EXPECT_EQ(container->SetControlRects(&wide, &wide), 1);
  EXPECT_EQ(state->recorded.position.right, 100);
  // There are 2540 HIMETRIC units to the inch: 100 * 2540 / 96 = 2645.83. The expected 2645 means
  // the fraction is dropped; rounding to nearest would give 2646.
  EXPECT_EQ(state->recorded.extent.cx, 2645) << "100 pixels at 96 dpi in HIMETRIC";

  VARIANT caption = Text(L"Hallo");
  EXPECT_EQ(container->PutPropertyByName("Caption", 1, &caption, nullptr), S_OK);
  VariantClear(&caption);
  // IDispatch wants the new value of a property put marked as the named argument
  // DISPID_PROPERTYPUT. The test passes only the value, so the container has to add the mark; the
  // get and the method call below must arrive without one.
  EXPECT_EQ(state->recorded.lastNamedArgCount, 1u);
  EXPECT_EQ(state->recorded.lastNamedArg, DISPID_PROPERTYPUT);
  EXPECT_EQ(WindowText(container->GetControlWindow()), "Hallo");
  VARIANT result;
  VariantInit(&result);
  EXPECT_EQ(container->GetPropertyByName("Caption", 0, nullptr, &result), S_OK);
  EXPECT_EQ(state->recorded.lastNamedArgCount, 0u);
  ASSERT_EQ(result.vt, VT_BSTR);
  EXPECT_EQ(Narrow(result.bstrVal), "Hallo");
  VariantClear(&result);
  VARIANT args[2] = {Text(L"ab"), Long(3)};  // Foo(3, "ab"), last argument first
  EXPECT_EQ(container->InvokeMethodByName("Foo", 2, args, &result), S_OK);
  EXPECT_EQ(state->recorded.lastNamedArgCount, 0u);
  EXPECT_EQ(result.lVal, 5);
  // Only the string needs clearing; args[1] is a plain number.
  VariantClear(&args[0]);
  EXPECT_EQ(container->InvokeMethodByName("Unbekannt", 0, nullptr, &result), DISP_E_UNKNOWNNAME);

  // Two effects are checked: the control is told which ambient property changed, and it then holds
  // the new value, having read 0 when it was created.
  container->SetUserMode(TRUE);
  EXPECT_EQ(state->recorded.lastAmbientChange, DISPID_AMBIENT_USERMODE);
  EXPECT_EQ(state->recorded.userMode, 1) << "1, not VARIANT_TRUE";
  container->SetUserMode(FALSE);
  EXPECT_EQ(state->recorded.userMode, 0);
}

// Refused calls must leave the container as it was: first while it is empty, then while it already
// hosts a control.
TEST(OcxContainer, BadCallsTouchNoControl) {
  HostWindow host;
  ComPtr<IOcxContainer3> container = CreateContainer();
  ASSERT_TRUE(container);
  const std::string tooLong(256, 'A');
  DWORD w[4];
  ClsidWords(kTestCtlClsid, w);
  EXPECT_EQ(container->CreateControlByProgId(kTestCtlProgId, nullptr, host.hwnd(), 1), E_POINTER);
  EXPECT_EQ(container->CreateControlByClsid(w[0], w[1], w[2], w[3], nullptr, host.hwnd(), 1), E_POINTER);
  // A name of 256 characters is rejected as an invalid argument rather than looked up as a class
  // that doesn't exist.
  EXPECT_EQ(container->CreateControlByProgId(tooLong.c_str(), &kRect, host.hwnd(), 1), E_INVALIDARG);
  EXPECT_EQ(container->GetControlWindow(), nullptr);
  // The same container now accepts a control, so the three refused attempts above haven't used it
  // up.
  ASSERT_EQ(container->CreateControlByProgId(kTestCtlProgId, &kRect, host.hwnd(), 1), S_OK);
  const HWND first = container->GetControlWindow();
  // A container takes one control. The second request has valid arguments, so E_UNEXPECTED comes
  // from the container's state and not from the call.
  EXPECT_EQ(container->CreateControlByClsid(w[0], w[1], w[2], w[3], &kRect, host.hwnd(), 1), E_UNEXPECTED);
  EXPECT_EQ(container->GetControlWindow(), first) << "the first control stays";
  VARIANT result;
  VariantInit(&result);
  EXPECT_EQ(container->InvokeMethodByName(nullptr, 0, nullptr, &result), E_POINTER);
  EXPECT_EQ(container->InvokeMethodByName("Fire", -1, nullptr, &result), E_INVALIDARG);
  // A count of 1 with a null array contradicts itself. A count of 0 with a null array is valid and
  // is how the other tests call members without arguments.
  EXPECT_EQ(container->GetPropertyByName("Caption", 1, nullptr, &result), E_INVALIDARG);
  EXPECT_EQ(container->SetEventHandlers(nullptr), 1);
}

// Runs the same sequence with and without class information from the control. Both rounds must
// deliver the same events, so the container may not depend on that information to connect.
TEST(OcxContainer, EventsReachTheCallbackAndItsAnswerTheControl) {
  tolq::testctl::State* state = ControlState();
  ASSERT_NE(state, nullptr);
  HostWindow host;
  for (int noClassInfo : {0, 1}) {
    SCOPED_TRACE(noClassInfo ? "without class information" : "with class information");
    // Set before either container of this round creates its control, so both controls are made
    // under the same condition.
    state->switches.noClassInfo = noClassInfo;
    ComPtr<Callback> callback = ComPtr<Callback>::Adopt(new Callback);
    ComPtr<IOcxContainer3> container = CreateContainer();
    ASSERT_TRUE(container);
    {
      SCOPED_TRACE("an event before the callback calls nothing");
      ComPtr<IOcxContainer3> early = CreateContainer();
      ASSERT_EQ(early->CreateControlByProgId(kTestCtlProgId, &kRect, host.hwnd(), 1), S_OK);
      VARIANT none;
      VariantInit(&none);
      // With no callback set, the events go nowhere, but the call that raises them must still
      // succeed.
      EXPECT_EQ(early->InvokeMethodByName("Fire", 0, nullptr, &none), S_OK);
      EXPECT_TRUE(callback->events.empty());
    }
    // SetCallback reports success as 0, whereas SetEventHandlers and SetControlRects answer 1.
    ASSERT_EQ(container->SetCallback(callback.get()), 0);
    ASSERT_EQ(container->CreateControlByProgId(kTestCtlProgId, &kRect, host.hwnd(), 1), S_OK);
    // The value comes back as the argument of event 1. 17 differs from the callback's initial -1,
    // so a match proves delivery.
    VARIANT value = Long(17);
    container->PutPropertyByName("Value", 1, &value, nullptr);
    VARIANT none;
    VariantInit(&none);
    EXPECT_EQ(container->InvokeMethodByName("Fire", 0, nullptr, &none), S_OK);
    // One Fire raises three events in this order. They are compared without pumping messages in
    // between, so they have to arrive before InvokeMethodByName returns.
    EXPECT_EQ(callback->events, (std::vector<DISPID>{1, 2, 3}));
    EXPECT_EQ(callback->changed, 17);
    EXPECT_EQ(state->recorded.queryAnswer, VARIANT_TRUE) << "the callback's answer through the reference";
  }
  // The State belongs to the loaded control DLL and is shared by the tests in this process, so a
  // switch left on would change the controls of later tests.
  state->switches.noClassInfo = 0;
}

// The handler is a plain function with no object behind it, so it leaves its findings in globals.
// 0 means not called, -1 called with unexpected arguments, and other values are the event's
// argument.
LONG g_handled = 0;
OcxContext g_context = 0;
HRESULT STDMETHODCALLTYPE OnChanged(OcxContext context, DISPPARAMS* params, VARIANT*, EXCEPINFO*, UINT*) {
  g_context = context;
  g_handled = params && params->cArgs == 1 ? params->rgvarg[0].lVal : -1;
  return S_OK;
}

// Here events go to a table of functions keyed by event id instead of a callback object. The
// context given at creation, 0x1234, must come back as the handler's first parameter.
TEST(OcxContainer, TheFirstVersionCallsItsHandlerTable) {
  HostWindow host;
  ComPtr<IOcxContainer> container;
  ASSERT_EQ(CoCreateInstance(CLSID_OcxContainer, nullptr, CLSCTX_INPROC_SERVER, IID_IOcxContainer,
                             container.put_void()),
            S_OK);
  ASSERT_EQ(container->CreateControlByProgId(kTestCtlProgId, &kRect, host.hwnd(), 0x1234), S_OK);
  VARIANT none;
  VariantInit(&none);
  g_handled = 0;
  container->InvokeMethodByName("Fire", 0, nullptr, &none);
  EXPECT_EQ(g_handled, 0) << "no table yet";
  // Only event 1 has an entry, although Fire also raises 2 and 3; ids without an entry simply have
  // no handler.
  OcxEventHandlerEntry entries[] = {{1, OnChanged}};
  const OcxEventHandlerTable table = {1, entries};
  EXPECT_EQ(container->SetEventHandlers(&table), 1);
  VARIANT value = Long(9);
  container->PutPropertyByName("Value", 1, &value, nullptr);
  container->InvokeMethodByName("Fire", 0, nullptr, &none);
  EXPECT_EQ(g_handled, 9);
  EXPECT_EQ(g_context, 0x1234u);
}

// Each block sets one switch before creating its control and clears it afterwards, and its
// container ends with the block, so the cases don't influence each other.
TEST(OcxContainer, SwitchedControls) {
  tolq::testctl::State* state = ControlState();
  ASSERT_NE(state, nullptr);
  HostWindow host;
  {
    SCOPED_TRACE("invisible at run time: hidden in user mode");
    state->switches.invisibleAtRuntime = 1;
    ComPtr<IOcxContainer3> container = CreateContainer();
    ASSERT_EQ(container->CreateControlByProgId(kTestCtlProgId, &kRect, host.hwnd(), 1), S_OK);
    const HWND window = container->GetControlWindow();
    ASSERT_NE(window, nullptr);
    container->SetUserMode(TRUE);
    EXPECT_FALSE(IsWindowVisible(window));
    container->SetUserMode(FALSE);
    // IsWindowVisible also depends on the parents being visible. Reading the style bit asks about
    // the control's own window alone, whatever the state of the host.
    EXPECT_TRUE(GetWindowLongW(window, GWL_STYLE) & WS_VISIBLE);
    state->switches.invisibleAtRuntime = 0;
  }
  {
    SCOPED_TRACE("a connection point that refuses the sink: created, never activated");
    state->switches.refuseAdvise = 1;
    ComPtr<IOcxContainer3> container = CreateContainer();
    container->CreateControlByProgId(kTestCtlProgId, &kRect, host.hwnd(), 1);
    EXPECT_EQ(container->GetControlWindow(), nullptr);
    // The object is created and can be reached through its dispatch. Only activation is missing,
    // which is why there is no window.
    EXPECT_NE(container->GetControlDispatch(), nullptr);
    state->switches.refuseAdvise = 0;
  }
  {
    SCOPED_TRACE("a control preferring windowless activation gets a window");
    state->switches.preferWindowless = 1;
    // The counters in State keep growing over the whole run, so tests compare against a value
    // taken beforehand instead of a fixed number.
    const int asked = state->recorded.askedWindowless;
    ComPtr<IOcxContainer3> container = CreateContainer();
    container->CreateControlByProgId(kTestCtlProgId, &kRect, host.hwnd(), 1);
    EXPECT_EQ(state->recorded.askedWindowless, asked + 1);
    EXPECT_NE(container->GetControlWindow(), nullptr);
    state->switches.preferWindowless = 0;
  }
  // A pointer to member names the switch each case turns on, so one loop body serves both.
  const struct {
    const char* what;
    int tolq::testctl::Switches::*answer;
  } nothingMade[] = {{"a class that answers success without a factory", &tolq::testctl::Switches::nullFactory},
                     {"a factory that answers success without an object", &tolq::testctl::Switches::nullObject}};
  for (const auto& c : nothingMade) {
    SCOPED_TRACE(c.what);
    // The member access c.answer binds tighter than .*, so this sets the Switches field that the
    // case points to.
    state->switches.*c.answer = 1;
    ComPtr<IOcxContainer3> container = CreateContainer();
    DWORD w[4];
    ClsidWords(kTestCtlClsid, w);
    // The answer is 1 although nothing gets hosted. A result of 1 therefore doesn't prove that a
    // control exists; GetControlWindow and GetControlDispatch tell.
    EXPECT_EQ(container->CreateControlByClsid(w[0], w[1], w[2], w[3], &kRect, host.hwnd(), 1), 1);
    state->switches.*c.answer = 0;
    EXPECT_EQ(container->GetControlWindow(), nullptr) << "nothing hosted";
    EXPECT_EQ(container->GetControlDispatch(), nullptr);
  }
}

// Checks the shutdown: releasing the container must deactivate, close and unadvise the control and
// clear its site, once each. The control is then called again while it still holds the old site.
TEST(OcxContainer, LettingGoEndsTheControlFirst) {
  tolq::testctl::State* state = ControlState();
  ASSERT_NE(state, nullptr);
  HostWindow host;
  // A copy, not a reference: the live record changes as the container ends, and the checks below
  // need the counts from before.
  const tolq::testctl::Recorded before = state->recorded;
  state->switches.keepSite = 1;
  ComPtr<IDispatch> control;
  {
    ComPtr<IOcxContainer3> container = CreateContainer();
    ASSERT_EQ(container->CreateControlByProgId(kTestCtlProgId, &kRect, host.hwnd(), 1), S_OK);
    // Held beyond the inner block so that the control can still be called once its container has
    // been released.
    control = ComPtr<IDispatch>(container->GetControlDispatch());
  }
  state->switches.keepSite = 0;
  EXPECT_EQ(state->recorded.inPlaceDeactivated, before.inPlaceDeactivated + 1);
  EXPECT_EQ(state->recorded.closed, before.closed + 1);
  EXPECT_EQ(state->recorded.unadvised, before.unadvised + 1);
  EXPECT_EQ(state->recorded.clientSiteCleared, before.clientSiteCleared + 1);
  EXPECT_EQ(state->recorded.window, nullptr);
  // The control kept its site and calls it on its next event: the site is still there.
  DISPPARAMS none = {};
  EXPECT_EQ(control->Invoke(7, IID_NULL, 0, DISPATCH_METHOD, &none, nullptr, nullptr, nullptr), S_OK);
  EXPECT_EQ(state->recorded.keptSiteCalls, before.keptSiteCalls + 1);
}

// Hosts controls other than the test control, so there is no State to read and the container's own
// answers are what is compared.
TEST(OcxContainer, WinesControls) {
  HostWindow host;
  {
    SCOPED_TRACE("the script control: no window, a dispatch");
    ComPtr<IOcxContainer3> container = CreateContainer();
    container->CreateControlByProgId("MSScriptControl.ScriptControl", &kRect, host.hwnd(), 1);
    EXPECT_EQ(container->GetControlWindow(), nullptr);
    ASSERT_NE(container->GetControlDispatch(), nullptr);
    VARIANT language = Text(L"VBScript");
    EXPECT_EQ(container->PutPropertyByName("Language", 1, &language, nullptr), S_OK);
    VariantClear(&language);
    VARIANT expression = Text(L"1+2");
    VARIANT result;
    VariantInit(&result);
    EXPECT_EQ(container->InvokeMethodByName("Eval", 1, &expression, &result), S_OK);
    VariantClear(&expression);
    VARIANT asLong;
    VariantInit(&asLong);
    // Eval may answer in any numeric type the script engine picks. Converting to VT_I4 first makes
    // the check depend on the sum alone.
    ASSERT_EQ(VariantChangeType(&asLong, &result, 0, VT_I4), S_OK);
    EXPECT_EQ(asLong.lVal, 3);
  }
  {
    SCOPED_TRACE("a class id registered nowhere");
    ComPtr<IOcxContainer3> container = CreateContainer();
    const CLSID nowhere = {0x4F1B2C3D, 0x5E6F, 0x4A8B, {0x9C, 0x0D, 0x1E, 0x2F, 0x3A, 0x4B, 0x5C, 0x6D}};
    DWORD w[4];
    ClsidWords(nowhere, w);
    // The return value isn't compared; what counts is that the container holds neither a window
    // nor a dispatch afterwards.
    container->CreateControlByClsid(w[0], w[1], w[2], w[3], &kRect, host.hwnd(), 1);
    EXPECT_EQ(container->GetControlWindow(), nullptr);
    EXPECT_EQ(container->GetControlDispatch(), nullptr);
  }
}

// Takes the client site the control recorded and queries it as the control would, for the ambient
// properties, the in-place site and the control site.
TEST(OcxContainer, TheSitesTheControlIsGiven) {
  tolq::testctl::State* state = ControlState();
  ASSERT_NE(state, nullptr);
  HostWindow host;
  ComPtr<IOcxContainer3> container = CreateContainer();
  ASSERT_EQ(container->CreateControlByProgId(kTestCtlProgId, &kRect, host.hwnd(), 1), S_OK);
  IOleClientSite* site = state->recorded.site;
  ASSERT_NE(site, nullptr);

  ComPtr<IDispatch> ambient;
  ASSERT_EQ(site->QueryInterface(IID_IDispatch, ambient.put_void()), S_OK);
  // One ambient property and the answer expected for it. For VT_BOOL the value is the raw number
  // in the variant: the container answers true as 1, not as VARIANT_TRUE, which is -1.
  struct Ambient {
    DISPID id;
    HRESULT hr;
    VARTYPE vt;
    LONG value;
  } before[] = {
      {DISPID_AMBIENT_BACKCOLOR, S_OK, VT_I4, static_cast<LONG>(GetSysColor(COLOR_BTNFACE))},
      {DISPID_AMBIENT_USERMODE, S_OK, VT_BOOL, 0},
      {DISPID_AMBIENT_UIDEAD, S_OK, VT_BOOL, 0},
      {DISPID_AMBIENT_SUPPORTSMNEMONICS, S_OK, VT_BOOL, 1},
      {-999, DISP_E_MEMBERNOTFOUND, VT_BOOL, 0},
  };
  auto read = [&](const Ambient& a) {
    SCOPED_TRACE(a.id);
    VARIANT value;
    VariantInit(&value);
    DISPPARAMS none = {};
    EXPECT_EQ(ambient->Invoke(a.id, IID_NULL, 0, DISPATCH_PROPERTYGET, &none, &value, nullptr, nullptr), a.hr);
    // A refused property has no value to compare, so the row for -999 is judged by its HRESULT
    // alone.
    if (a.hr == S_OK) {
      EXPECT_EQ(value.vt, a.vt);
      // The type decides which union member is valid. boolVal is a 16-bit number and is widened to
      // LONG by the conditional before it is compared.
      EXPECT_EQ(value.vt == VT_I4 ? value.lVal : value.boolVal, a.value);
    }
  };
  for (const Ambient& a : before)
    read(a);
  container->SetUserMode(TRUE);
  read({DISPID_AMBIENT_USERMODE, S_OK, VT_BOOL, 1});

  ComPtr<IOleInPlaceSite> inPlace;
  ASSERT_EQ(site->QueryInterface(IID_IOleInPlaceSite, inPlace.put_void()), S_OK);
  HWND parent = nullptr;
  EXPECT_EQ(inPlace->GetWindow(&parent), S_OK);
  EXPECT_EQ(parent, host.hwnd());
  // IOleInPlaceSiteWindowless and IOleInPlaceSiteEx
  const IID windowless = {0x922EADA0, 0x3424, 0x11CF, {0xB6, 0x70, 0x00, 0xAA, 0x00, 0x4C, 0xD6, 0xD8}};
  const IID extended = {0x9C2CAD80, 0x3424, 0x11CF, {0xB6, 0x70, 0x00, 0xAA, 0x00, 0x4C, 0xD6, 0xD8}};
  // Refusing the windowless interface fits the control that prefers windowless activation and
  // still gets a window. The client site leads to the in-place site, but asking the in-place site
  // for the client site is refused as well.
  for (const IID* refused : {&windowless, &extended, &IID_IOleClientSite}) {
    // Starts as a non-null value so that the check below shows the refusal really sets the pointer
    // to null.
    void* out = reinterpret_cast<void*>(1);
    EXPECT_EQ(inPlace->QueryInterface(*refused, &out), E_NOINTERFACE);
    EXPECT_EQ(out, nullptr);
  }

  ComPtr<IOleControlSite> controlSite;
  ASSERT_EQ(site->QueryInterface(IID_IOleControlSite, controlSite.put_void()), S_OK);
  // One container unit is 10 HIMETRIC and the vertical axis is reversed: (250, 250) becomes (25,
  // -25), and on the way back (2.5, 3) becomes (25, -30).
  POINTL himetric = {250, 250};
  POINTF units = {};
  EXPECT_EQ(controlSite->TransformCoords(&himetric, &units, XFORMCOORDS_HIMETRICTOCONTAINER), S_OK);
  EXPECT_EQ(units.x, 25.0f);
  EXPECT_EQ(units.y, -25.0f);
  units = {2.5f, 3.0f};
  EXPECT_EQ(controlSite->TransformCoords(&himetric, &units, XFORMCOORDS_CONTAINERTOHIMETRIC), S_OK);
  EXPECT_EQ(himetric.x, 25);
  EXPECT_EQ(himetric.y, -30);
  // A null point is accepted with S_OK, and the other point keeps what it held.
  EXPECT_EQ(controlSite->TransformCoords(nullptr, &units, XFORMCOORDS_HIMETRICTOCONTAINER), S_OK);
  EXPECT_EQ(units.x, 2.5f) << "nothing changed";
  EXPECT_EQ(controlSite->ShowPropertyFrame(), E_NOTIMPL);
}

// Dispatches this thread's messages until the condition holds or the time is up.
template <class Condition>
bool PumpUntil(Condition condition, DWORD milliseconds) {
  // The condition is tested before the clock, so one that already holds returns true without
  // waiting or dispatching.
  const DWORD start = GetTickCount();
  while (!condition()) {
    // Unsigned subtraction stays right when the tick count wraps: from 0xFFFFFFF0 to 0x10 gives 32
    // milliseconds.
    if (GetTickCount() - start > milliseconds)
      return false;
    // Wakes on new input or after 50 milliseconds, so the condition is tested again even when no
    // message arrives, and the loop doesn't spin.
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
    HostWindow::PumpPending();
  }
  return true;
}

// Navigation goes on after Navigate has returned and needs this thread's messages, so its event
// and the new address are waited for with PumpUntil instead of being checked at once.
TEST(OcxContainer, WinesWebBrowser) {
  constexpr DISPID kBeforeNavigate2 = 250;
  HostWindow host;
  ComPtr<Callback> callback = ComPtr<Callback>::Adopt(new Callback);
  ComPtr<IOcxContainer3> container = CreateContainer();
  ASSERT_EQ(container->SetCallback(callback.get()), 0);
  const RECT rect = {0, 0, 200, 150};
  ASSERT_EQ(container->CreateControlByProgId("Shell.Explorer.2", &rect, host.hwnd(), 1), S_OK);
  const HWND window = container->GetControlWindow();
  ASSERT_NE(window, nullptr);
  char className[64] = {};
  GetClassNameA(window, className, sizeof className);
  EXPECT_STREQ(className, "Shell Embedding");
  VARIANT url = Text(L"about:blank");
  VARIANT result;
  VariantInit(&result);
  EXPECT_EQ(container->InvokeMethodByName("Navigate", 1, &url, &result), S_OK);
  VariantClear(&url);
  // Searches the whole list because other events may be recorded before or after the one looked
  // for.
  EXPECT_TRUE(PumpUntil(
      [&] { return std::find(callback->events.begin(), callback->events.end(), kBeforeNavigate2) != callback->events.end(); },
      30000))
      << "no BeforeNavigate2 through the callback";
  VARIANT location;
  VariantInit(&location);
  EXPECT_TRUE(PumpUntil(
      [&] {
        // The property is read anew in each round, so the string from the previous round is freed
        // before the next one overwrites it.
        VariantClear(&location);
        return container->GetPropertyByName("LocationURL", 0, nullptr, &location) == S_OK && location.vt == VT_BSTR &&
               Narrow(location.bstrVal) == "about:blank";
      },
      30000))
      << "LocationURL did not become about:blank";
  VariantClear(&location);
}

// Keeps what a save writes, in order, and answers a load from what it holds.
class StoringCallback final : public tolq::ComObject<IOcxCallback> {
 public:
  // VARIANT is a plain struct: when the vector moves or copies an entry, only the bits go along.
  // The entry in the vector is the owner, and the destructor clears it once.
  struct Stored {
    std::wstring name;
    VARIANT value;
  };
  ~StoringCallback() override {
    for (Stored& s : stored)
      VariantClear(&s.value);
  }
  HRESULT STDMETHODCALLTYPE WriteProperty(LPCOLESTR name, VARIANT* value) override {
    Stored s{name, {}};
    VariantInit(&s.value);
    // A real copy duplicates a string and adds a reference to an object, so the stored value
    // outlasts whatever the caller does with its own variant.
    VariantCopy(&s.value, value);
    stored.push_back(s);
    return S_OK;
  }
  // Answers with the first entry of that name. The incoming variant has to be initialised, since
  // it is cleared before being filled. Names that were not saved get E_INVALIDARG.
  HRESULT STDMETHODCALLTYPE ReadProperty(LPCOLESTR name, VARIANT* value) override {
    for (Stored& s : stored)
      if (s.name == name) {
        VariantClear(value);
        return VariantCopy(value, &s.value);
      }
    return E_INVALIDARG;
  }
  HRESULT STDMETHODCALLTYPE FireEvent(DISPID, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override { return S_OK; }
  std::vector<Stored> stored;
};

// Round trip through the callback object: values set directly in the control's State are saved,
// changed in the store, loaded again and compared in the control.
TEST(OcxContainer, SavesAndLoadsThroughTheCallback) {
  tolq::testctl::State* state = ControlState();
  ASSERT_NE(state, nullptr);
  HostWindow host;
  ComPtr<StoringCallback> callback = ComPtr<StoringCallback>::Adopt(new StoringCallback);
  ComPtr<IOcxContainer3> container = CreateContainer();
  ASSERT_EQ(container->SetCallback(callback.get()), 0);
  ASSERT_EQ(container->CreateControlByProgId(kTestCtlProgId, &kRect, host.hwnd(), 1), S_OK);
  state->persisted.shortValue = -4;
  state->persisted.dbl = 2.25;
  ASSERT_EQ(container->SaveControlProperties(), S_OK);
  // Listed in the order the control writes its properties; the numeric indexes further down rely
  // on it: 1 is Short, 2 Value, 4 Double, 7 Flag and 9 Caption.
  const struct {
    const wchar_t* name;
    VARTYPE vt;
  } expected[] = {{L"Byte", VT_UI1},  {L"Short", VT_I2},   {L"Value", VT_I4},   {L"Single", VT_R4},
                  {L"Double", VT_R8}, {L"Money", VT_CY},   {L"Date", VT_DATE},  {L"Flag", VT_BOOL},
                  {L"Error", VT_ERROR}, {L"Caption", VT_BSTR}, {L"Empty", VT_BSTR}, {L"NullText", VT_BSTR}};
  // Asserted before the loop, which indexes the stored entries by the length of the table.
  ASSERT_EQ(callback->stored.size(), std::size(expected)) << "one write per property";
  for (std::size_t i = 0; i < std::size(expected); ++i) {
    EXPECT_EQ(callback->stored[i].name, expected[i].name) << i;
    EXPECT_EQ(callback->stored[i].value.vt, expected[i].vt) << i;
  }
  EXPECT_EQ(callback->stored[1].value.iVal, -4);

  // Stored values changed, then loaded: the control reports exactly them.
  callback->stored[1].value.iVal = 11;
  callback->stored[2].value.lVal = 321;
  callback->stored[4].value.dblVal = -0.5;
  callback->stored[7].value.boolVal = VARIANT_TRUE;
  // The old string is freed before the pointer is replaced. The new one belongs to the store from
  // here on and is freed by the callback's destructor.
  VariantClear(&callback->stored[9].value);
  callback->stored[9].value.vt = VT_BSTR;
  callback->stored[9].value.bstrVal = SysAllocString(L"Geladen");
  ASSERT_EQ(container->LoadControlProperties(), S_OK);
  EXPECT_EQ(state->persisted.shortValue, 11);
  EXPECT_EQ(state->value, 321);
  EXPECT_EQ(state->persisted.dbl, -0.5);
  EXPECT_EQ(state->persisted.flag, VARIANT_TRUE);
  EXPECT_EQ(WindowText(container->GetControlWindow()), "Geladen");
}

// The first version's bag: each property goes to the owner's write function and comes from
// its read function, with the owner's context value.
struct HandlerStore {
  // The pairs hold raw VARIANTs that the destructor clears. Both handlers add to contexts, so the
  // test can check the value passed with each call.
  std::vector<std::pair<std::wstring, VARIANT>> values;
  std::vector<OcxContext> contexts;
  ~HandlerStore() {
    for (auto& entry : values)
      VariantClear(&entry.second);
  }
};
// The handlers receive a context number but no pointer to the store, so they reach it through this
// global. They use it unchecked: it must be set before a save or load runs.
HandlerStore* g_store = nullptr;

HRESULT STDMETHODCALLTYPE StoreProperty(OcxContext context, LPCOLESTR name, VARIANT* value) {
  g_store->contexts.push_back(context);
  VARIANT copy;
  VariantInit(&copy);
  VariantCopy(&copy, value);
  // Stores the bits of the copy, so the string or reference it owns passes to the store and must
  // not be cleared here.
  g_store->values.emplace_back(name, copy);
  return S_OK;
}

HRESULT STDMETHODCALLTYPE AnswerProperty(OcxContext context, LPCOLESTR name, VARIANT* value) {
  g_store->contexts.push_back(context);
  for (auto& entry : g_store->values)
    if (entry.first == name) {
      VariantClear(value);
      return VariantCopy(value, &entry.second);
    }
  return E_INVALIDARG;
}

TEST(OcxContainer, TheFirstVersionSavesAndLoadsThroughItsHandlers) {
  tolq::testctl::State* state = ControlState();
  ASSERT_NE(state, nullptr);
  HostWindow host;
  HandlerStore store;
  // The store is declared before the container, so it outlives the container that calls into it.
  g_store = &store;
  const tolq::testctl::Recorded before = state->recorded;
  {
    ComPtr<IOcxContainer> container;
    ASSERT_EQ(CoCreateInstance(CLSID_OcxContainer, nullptr, CLSCTX_INPROC_SERVER, IID_IOcxContainer,
                               container.put_void()),
              S_OK);
    container->SetPropertyWriteHandler(StoreProperty);
    container->SetPropertyReadHandler(AnswerProperty);
    // 0x4711 is the owner's context. It has to come back as the first argument of the read and
    // write functions.
    ASSERT_EQ(container->CreateControlByProgId(kTestCtlProgId, &kRect, host.hwnd(), 0x4711), S_OK);
    EXPECT_GT(state->recorded.perBrowsingAsked, before.perBrowsingAsked) << "the property browsing was not taken";
    state->value = 5;
    EXPECT_EQ(container->SaveControlProperties(), S_OK);
    ASSERT_EQ(store.values.size(), 12u) << "one write per property";
    // The order of writing is the same as with the callback object: index 2 is Value and 9 is
    // Caption.
    EXPECT_EQ(store.values[2].first, L"Value");
    EXPECT_EQ(store.values[2].second.lVal, 5);

    store.values[2].second.lVal = 99;
    // Assigning a VARIANT doesn't free what it held, so the old Caption is cleared first; the
    // store then owns the string made by Text.
    VariantClear(&store.values[9].second);
    store.values[9].second = Text(L"Erste Fassung");
    // Drops the entries from the save, so the count below covers the load alone.
    store.contexts.clear();
    EXPECT_EQ(container->LoadControlProperties(), S_OK);
    EXPECT_EQ(state->value, 99);
    EXPECT_EQ(WindowText(container->GetControlWindow()), "Erste Fassung");
    // Without this, an empty list would pass the next check, since 0 matches 0.
    ASSERT_FALSE(store.contexts.empty());
    EXPECT_EQ(std::count(store.contexts.begin(), store.contexts.end(), 0x4711u), std::ptrdiff_t(store.contexts.size()))
        << "every call with the owner's context";
  }
  // The bag let go of the property browsing it kept: nothing of the control is left.
  EXPECT_EQ(state->recorded.liveObjects, before.liveObjects);
  g_store = nullptr;
}

// The control's object properties as the container hands them out and takes them back.
TEST(OcxContainer, TheControlsObjectPropertiesThroughTheCallback) {
  using namespace tolq::testctl;
  State* state = ControlState();
  ASSERT_NE(state, nullptr);
  HostWindow host;
  // Has the control include its object properties. The switch is on only around the save and the
  // load, since it lives in the shared State.
  state->switches.persistObjects = kAllObjectProperties;
  state->objects = {};
  state->objects.fontWeight = 700;
  state->objects.fontItalic = 1;
  state->objects.metafileWidth = 2000;
  state->objects.metafileHeight = 1000;
  // Eight bytes without a terminator, so the check after the load goes by length and memcmp, not
  // by string comparison.
  std::memcpy(state->objects.streamBytes, "Strom-01", 8);
  // Cleared so that what is found there at the end can only come from this test's load.
  state->loaded = {};
  ComPtr<StoringCallback> callback = ComPtr<StoringCallback>::Adopt(new StoringCallback);
  ComPtr<IOcxContainer3> container = CreateContainer();
  ASSERT_EQ(container->SetCallback(callback.get()), 0);
  ASSERT_EQ(container->CreateControlByProgId(kTestCtlProgId, &kRect, host.hwnd(), 1), S_OK);
  ASSERT_EQ(container->SaveControlProperties(), S_OK);
  state->switches.persistObjects = 0;

  // The twelve plain properties are written first, so object property n is stored at index 12 + n,
  // and the enumerator serves as that index and as the index into the names.
  constexpr std::size_t kPlain = 12;
  ASSERT_EQ(callback->stored.size(), kPlain + kObjectPropertyCount);
  struct Expected {
    ObjectProperty which;
    VARTYPE vt;
    const IID* iid;      // what the object answers
    SHORT pictureType;   // for pictures
  };
  const Expected expected[] = {
      {kFontProperty, VT_UNKNOWN, &IID_IFont, 0},
      {kBitmap256Property, VT_UNKNOWN, &IID_IPicture, PICTYPE_BITMAP},
      {kBitmap16Property, VT_UNKNOWN, &IID_IPicture, PICTYPE_BITMAP},
      {kIconProperty, VT_UNKNOWN, &IID_IPicture, PICTYPE_ICON},
      {kMonoIconProperty, VT_UNKNOWN, &IID_IPicture, PICTYPE_ICON},
      {kMetafileProperty, VT_UNKNOWN, &IID_IPicture, PICTYPE_METAFILE},
      {kEnhMetafileProperty, VT_UNKNOWN, &IID_IPicture, PICTYPE_ENHMETAFILE},
      {kStreamProperty, VT_UNKNOWN, &IID_IStream, 0},
      {kPersistedProperty, VT_UNKNOWN, &IID_IPersistStream, 0},
      {kInnerProperty, VT_UNKNOWN, &IID_IPersistPropertyBag, 0},
      {kDispatchProperty, VT_DISPATCH, &IID_IDispatch, 0},
  };
  for (const Expected& e : expected) {
    const StoringCallback::Stored& stored = callback->stored[kPlain + e.which];
    SCOPED_TRACE(::testing::Message() << "property " << e.which);
    EXPECT_EQ(stored.name, kObjectPropertyNames[e.which]);
    ASSERT_EQ(stored.value.vt, e.vt);
    // punkVal is also right for the VT_DISPATCH entry: the pointers share the union's storage, and
    // IDispatch begins with IUnknown's methods.
    ASSERT_NE(stored.value.punkVal, nullptr);
    ComPtr<IUnknown> answered;
    EXPECT_EQ(stored.value.punkVal->QueryInterface(*e.iid, answered.put_void()), S_OK);
    // 0 marks the entries that aren't pictures, for which there is no picture type to ask.
    if (e.pictureType) {
      ComPtr<IPicture> picture;
      ASSERT_EQ(stored.value.punkVal->QueryInterface(IID_IPicture, picture.put_void()), S_OK);
      SHORT type = 0;
      picture->get_Type(&type);
      EXPECT_EQ(type, e.pictureType);
    }
  }

  // Handed back, the control finds in them what it saved.
  state->switches.persistObjects = kAllObjectProperties;
  ASSERT_EQ(container->LoadControlProperties(), S_OK);
  state->switches.persistObjects = 0;
  const ObjectsLoaded& loaded = state->loaded;
  EXPECT_EQ(loaded.font, 1);
  EXPECT_EQ(loaded.fontWeight, 700);
  EXPECT_TRUE(loaded.fontItalic);
  EXPECT_EQ(loaded.paletteEntries[kBitmap256Property], 256);
  EXPECT_EQ(loaded.pictureType[kBitmap16Property], PICTYPE_BITMAP);
  EXPECT_EQ(loaded.iconColour[kIconProperty], 1);
  EXPECT_EQ(loaded.iconColour[kMonoIconProperty], 0);
  EXPECT_EQ(loaded.width[kMetafileProperty], 2000);
  EXPECT_EQ(loaded.height[kMetafileProperty], 1000);
  EXPECT_EQ(loaded.pictureType[kEnhMetafileProperty], PICTYPE_ENHMETAFILE);
  EXPECT_EQ(loaded.streamLength, 8);
  EXPECT_EQ(std::memcmp(loaded.streamBytes, "Strom-01", 8), 0);
  EXPECT_EQ(loaded.dispatchRead, S_OK);
}

// Opens the control's property page through the container and types into it while the frame is up.
TEST(OcxContainer, ThePropertyFrameShowsTheControlsPage) {
  tolq::testctl::State* state = ControlState();
  ASSERT_NE(state, nullptr);
  HostWindow host;
  ComPtr<IOcxContainer3> container = CreateContainer();
  ASSERT_EQ(container->CreateControlByProgId(kTestCtlProgId, &kRect, host.hwnd(), 1), S_OK);
  const int pagesBefore = state->recorded.pagesActivated;
  const int appliesBefore = state->recorded.pageApplies;
  // Gives the control a known caption that differs from the text typed later, so a change can be
  // told from the starting value.
  VARIANT caption = Text(L"Alt");
  container->PutPropertyByName("Caption", 1, &caption, nullptr);
  VariantClear(&caption);
  CaptionPageTyping typing(L"Neu");
  // Set up before the frame opens, because the test continues only after ShowControlPropertyFrame
  // returns; the typing has to happen in the driver's steps meanwhile. The lambda names the driver
  // within its own initialisation, so it may only run once that is complete.
  SheetDriver driver({}, [&] { typing.Step(driver); });
  EXPECT_EQ(container->ShowControlPropertyFrame(host.hwnd(), "Eigenschaften"), 1);
  ASSERT_NE(typing.Edit(), nullptr) << "the frame did not show the control's page";
  EXPECT_EQ(state->recorded.pagesActivated, pagesBefore + 1);
  // Wine's frame (8.0) closes on OK without applying its pages (seen: the page shown, text
  // typed, OK pressed, IPropertyPage::Apply never called), so the typed Caption cannot reach
  // the control here; where the frame applies, the control's Caption is the typed text.
  if (state->recorded.pageApplies > appliesBefore) {
    EXPECT_EQ(std::wstring(state->caption), L"Neu") << "the Caption confirmed in the page";
  }
}

// Reads back the registration that the other tests rely on when they create containers by class
// id.
TEST(OcxContainer, RegisteredInThePrefix) {
  struct {
    const CLSID* clsid;
    const char* name;
  } classes[] = {{&CLSID_OcxContainer, "OCX Container-Dll"},
                 {&CLSID_OcxContainer2, "OCX Container-Dll 2"},
                 {&CLSID_OcxContainer3, "OCX Container-Dll 3"}};
  for (const auto& c : classes) {
    const std::string key = ClassKey(*c.clsid);
    EXPECT_EQ(ReadClassesRootText(key, nullptr), c.name);
    // Windows paths ignore case, so the registered path may differ from the staged one in case
    // only.
    EXPECT_STRCASEEQ(ReadClassesRootText(key + "\\InprocServer32", nullptr).c_str(),
                     StagedPath("system/TolqAxc/TolqOxc.dll").c_str());
    // COM treats an in-process server without a ThreadingModel as one for the main single-threaded
    // apartment, so this value has to stay absent for its objects to be created there.
    EXPECT_EQ(ReadClassesRootText(key + "\\InprocServer32", "ThreadingModel"), "<missing>");
  }
}

}  // namespace
