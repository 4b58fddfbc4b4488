// The test control itself, driven by hand through a bare client site of this file's own:
// what the container server's tests will rely on (its window, its records, its events).
#include <windows.h>
#include <ocidl.h>
#include <olectl.h>
#include <oleauto.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "base/ComObject.h"
#include "base/Handles.h"
#include "testing/framework/HostWindow.h"
#include "TestCtlDescription.h"
#include "TestCtlState.h"

namespace {

using namespace tolq::testing;
using tolq::ComPtr;

// Loads the staged control library by path and asks its exported accessor for the control's state,
// through which the tests set switches and read records. The LoadLibraryA reference is not given
// back, so the module stays mapped and the returned pointer stays good after the last control
// object is gone. A missing export gives null, which the tests must check first.
tolq::testctl::State* ControlState() {
  const HMODULE module = LoadLibraryA(StagedPath(kTestCtlPath).c_str());
  // The step through void* avoids the compiler warning about casting between unrelated function
  // types.
  const auto accessor = reinterpret_cast<tolq::testctl::StateAccessor>(
      reinterpret_cast<void*>(GetProcAddress(module, tolq::testctl::kStateExport)));
  return accessor ? accessor() : nullptr;
}

// A client site with an in-place site and an ambient UserMode, nothing more.
class BareSite final : public tolq::ComObject<IOleClientSite, IOleInPlaceSite, IDispatch> {
 public:
  // The rectangle is in client coordinates of the parent; GetWindow and GetWindowContext hand the
  // two values to the control when it activates.
  BareSite(HWND parent, RECT rect) : parent_(parent), rect_(rect) {}
  // Read on every ambient query, but a change here reaches the control only once a test calls
  // OnAmbientPropertyChange.
  VARIANT_BOOL userMode = VARIANT_FALSE;

  // IOleWindow is the base of IOleInPlaceSite and is not in the template's interface list, so it
  // is answered here, with the reference COM requires. Other interfaces, and a null out pointer,
  // go on to ComObject.
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    if (out && IsEqualIID(iid, IID_IOleWindow)) {
      *out = static_cast<IOleInPlaceSite*>(this);
      AddRef();
      return S_OK;
    }
    return ComObject::QueryInterface(iid, out);
  }
  // IOleClientSite
  HRESULT STDMETHODCALLTYPE SaveObject() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetMoniker(DWORD, DWORD, IMoniker** out) override {
    *out = nullptr;
    return E_NOTIMPL;
  }
  // Counts the calls because the first test uses this method as its proof that the control still
  // reached the site after letting go of it.
  HRESULT STDMETHODCALLTYPE GetContainer(IOleContainer** out) override {
    *out = nullptr;
    ++containerAsked;
    return E_NOINTERFACE;
  }
  HRESULT STDMETHODCALLTYPE ShowObject() override { return S_OK; }
  HRESULT STDMETHODCALLTYPE OnShowWindow(BOOL) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE RequestNewObjectLayout() override { return E_NOTIMPL; }
  // IOleInPlaceSite
  HRESULT STDMETHODCALLTYPE GetWindow(HWND* out) override {
    *out = parent_;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE ContextSensitiveHelp(BOOL) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE CanInPlaceActivate() override { return S_OK; }
  HRESULT STDMETHODCALLTYPE OnInPlaceActivate() override { return S_OK; }
  HRESULT STDMETHODCALLTYPE OnUIActivate() override { return S_OK; }
  // Position and clip are the same rectangle, so the container clips nothing off the control. Null
  // frame and document mean there is no border space or menu to negotiate, and the frame info is
  // left as the caller filled it.
  HRESULT STDMETHODCALLTYPE GetWindowContext(IOleInPlaceFrame** frame, IOleInPlaceUIWindow** document, LPRECT position,
                                             LPRECT clip, LPOLEINPLACEFRAMEINFO) override {
    *frame = nullptr;
    *document = nullptr;
    *position = rect_;
    *clip = rect_;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Scroll(SIZE) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE OnUIDeactivate(BOOL) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE OnInPlaceDeactivate() override {
    ++deactivated;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE DiscardUndoState() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE DeactivateAndUndo() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE OnPosRectChange(LPCRECT) override { return S_OK; }
  // IDispatch: the ambient properties
  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override {
    *count = 0;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
  // UserMode is the one ambient property answered; for another id, or without a result to fill,
  // the control gets DISP_E_MEMBERNOTFOUND.
  HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS*, VARIANT* result, EXCEPINFO*,
                                   UINT*) override {
    if (id != DISPID_AMBIENT_USERMODE || !result)
      return DISP_E_MEMBERNOTFOUND;
    // The result is an out parameter whose old contents mean nothing, so it is initialised and not
    // cleared.
    VariantInit(result);
    result->vt = VT_BOOL;
    result->boolVal = userMode;
    return S_OK;
  }

  int containerAsked = 0;
  int deactivated = 0;

 private:
  HWND parent_;
  RECT rect_;
};

// An event sink that answers Query with true.
class Sink final : public tolq::ComObject<IDispatch> {
 public:
  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override {
    *count = 0;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
  // Logs each event as "id(argument count) ", so a test can compare order and counts in one
  // string, trailing space included.
  HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT*, EXCEPINFO*,
                                   UINT*) override {
    events += std::to_string(id) + "(" + std::to_string(params->cArgs) + ") ";
    if (id == 1 && params->cArgs == 1)
      changedValue = params->rgvarg[0].lVal;
    // Arguments arrive last first, so slot 0 is the second parameter of event 2. Type and count
    // are checked before writing through the pointer, because a by-value argument has no address
    // there.
    if (id == 2 && params->cArgs == 2 && params->rgvarg[0].vt == (VT_BYREF | VT_BOOL))
      *params->rgvarg[0].pboolVal = VARIANT_TRUE;
    return S_OK;
  }
  std::string events;
  LONG changedValue = 0;
};

// Asks the window itself for its text. The zeroed buffer yields an empty string if nothing is
// copied, and longer text is cut to 127 characters.
std::string WindowText(HWND window) {
  char text[128] = {};
  SendMessageA(window, WM_GETTEXT, sizeof text, reinterpret_cast<LPARAM>(text));
  return text;
}

// Sets property 2 by late binding. The caller owns the arguments of an Invoke, so the string is
// freed here once the call is back, whether it succeeded or not.
HRESULT PutCaption(IDispatch* control, const wchar_t* caption) {
  VARIANT value;
  VariantInit(&value);
  value.vt = VT_BSTR;
  value.bstrVal = SysAllocString(caption);
  // Automation requires the new value of a property put to be a named argument with this id; the
  // test checks that the control saw it.
  DISPID named = DISPID_PROPERTYPUT;
  DISPPARAMS params = {&value, &named, 1, 1};
  const HRESULT hr = control->Invoke(2, IID_NULL, 0, DISPATCH_PROPERTYPUT, &params, nullptr, nullptr, nullptr);
  VariantClear(&value);
  return hr;
}

// Takes one control through a container's whole sequence: site, activation, property, extent,
// ambient change, events, release. The order matters, since later steps use the window and the
// connection made earlier.
TEST(TestCtl, InPlaceWithItsWindowRecordsAndEvents) {
  tolq::testctl::State* state = ControlState();
  ASSERT_NE(state, nullptr);
  // The state outlives a single control, so counters are compared with this copy and not with
  // zero.
  const tolq::testctl::Recorded before = state->recorded;
  state->switches.keepSite = 1;
  HostWindow host;
  const RECT rect = {10, 20, 110, 70};
  auto* site = new BareSite(host.hwnd(), rect);
  // Held outside the inner block so that the site outlives the control, which calls it even after
  // its client site was cleared.
  ComPtr<BareSite> siteRef = ComPtr<BareSite>::Adopt(site);
  {
    // The inner block ends the life of the interface pointers declared in it before the live
    // objects are counted.
    ComPtr<IOleObject> control;
    ASSERT_EQ(CoCreateInstance(kTestCtlClsid, nullptr, CLSCTX_INPROC_SERVER, IID_IOleObject, control.put_void()), S_OK);
    // The site must be set before activation; the control already asks it for UserMode here, which
    // the recorded type confirms.
    ASSERT_EQ(control->SetClientSite(site), S_OK);
    EXPECT_EQ(state->recorded.userModeType, VT_BOOL);
    EXPECT_EQ(control->DoVerb(OLEIVERB_INPLACEACTIVATE, nullptr, site, 0, host.hwnd(), &rect), S_OK);
    HWND window = state->recorded.window;
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(GetParent(window), host.hwnd());
    RECT placed;
    GetWindowRect(window, &placed);
    // GetWindowRect answers in screen coordinates; mapping both corners back to the host makes
    // them comparable with rect, whose bottom is 20 + 50 = 70.
    MapWindowPoints(nullptr, host.hwnd(), reinterpret_cast<POINT*>(&placed), 2);
    EXPECT_EQ(placed.left, 10);
    EXPECT_EQ(placed.bottom, 70);

    ComPtr<IDispatch> dispatch;
    ASSERT_EQ(control->QueryInterface(IID_IDispatch, dispatch.put_void()), S_OK);
    ASSERT_EQ(PutCaption(dispatch.get(), L"Hallo"), S_OK);
    EXPECT_EQ(state->recorded.lastNamedArg, DISPID_PROPERTYPUT);
    EXPECT_EQ(WindowText(window), "Hallo") << "the window shows the Caption";

    // Extents are in units of 0.01 mm: 2645 is 100 pixels at 96 dpi (100 * 2540 / 96), rounded
    // down.
    SIZEL extent = {2645, 1322};
    EXPECT_EQ(control->SetExtent(DVASPECT_CONTENT, &extent), S_OK);
    EXPECT_EQ(state->recorded.extent.cx, 2645);
    // Changing the site's value is not enough; the control reads it again on the notification
    // below.
    site->userMode = VARIANT_TRUE;
    ComPtr<IOleControl> oleControl;
    ASSERT_EQ(control->QueryInterface(IID_IOleControl, oleControl.put_void()), S_OK);
    oleControl->OnAmbientPropertyChange(DISPID_AMBIENT_USERMODE);
    EXPECT_EQ(state->recorded.lastAmbientChange, DISPID_AMBIENT_USERMODE);
    EXPECT_EQ(state->recorded.userMode, VARIANT_TRUE);

    ComPtr<IConnectionPointContainer> points;
    ASSERT_EQ(control->QueryInterface(IID_IConnectionPointContainer, points.put_void()), S_OK);
    ComPtr<IConnectionPoint> point;
    ASSERT_EQ(points->FindConnectionPoint(kTestCtlEventsIid, point.put()), S_OK);
    ComPtr<Sink> sink = ComPtr<Sink>::Adopt(new Sink);
    DWORD cookie = 0;
    ASSERT_EQ(point->Advise(static_cast<IDispatch*>(sink.get()), &cookie), S_OK);
    DISPPARAMS none = {};
    // Method 7 fires events 1, 2 and 3 in that order, with one, two and no arguments.
    ASSERT_EQ(dispatch->Invoke(7, IID_NULL, 0, DISPATCH_METHOD, &none, nullptr, nullptr, nullptr), S_OK);
    EXPECT_EQ(sink->events, "1(1) 2(2) 3(0) ");
    EXPECT_EQ(state->recorded.queryAnswer, VARIANT_TRUE) << "the sink's answer through the reference";
    // Disconnected before method 7 runs again below, so the sink does not get that second round.
    EXPECT_EQ(point->Unadvise(cookie), S_OK);

    // What a container does when it lets go; the control keeps its site (switch) and calls
    // it once more on its next event.
    ComPtr<IOleInPlaceObject> inPlace;
    ASSERT_EQ(control->QueryInterface(IID_IOleInPlaceObject, inPlace.put_void()), S_OK);
    EXPECT_EQ(inPlace->InPlaceDeactivate(), S_OK);
    EXPECT_FALSE(IsWindow(window));
    EXPECT_EQ(control->Close(OLECLOSE_NOSAVE), S_OK);
    EXPECT_EQ(control->SetClientSite(nullptr), S_OK);
    EXPECT_EQ(state->recorded.clientSiteCleared, before.clientSiteCleared + 1);
    // The site was cleared, yet keepSite makes the control call it once more. Its own counter
    // rises by one and the site sees exactly one GetContainer, so no earlier step asked for the
    // container.
    dispatch->Invoke(7, IID_NULL, 0, DISPATCH_METHOD, &none, nullptr, nullptr, nullptr);
    EXPECT_EQ(state->recorded.keptSiteCalls, before.keptSiteCalls + 1);
    EXPECT_EQ(site->containerAsked, 1);
  }
  // The switch lives in the shared state and would otherwise change how controls in later tests
  // behave.
  state->switches.keepSite = 0;
  EXPECT_EQ(state->recorded.liveObjects, before.liveObjects);
}

// The control draws itself through IViewObject on whatever device context it is given and
// records that context's technology.
TEST(TestCtl, DrawsThroughItsViewObject) {
  // Draws without a client site, an activation or a window: a freshly created object has to be
  // able to render itself.
  tolq::testctl::State* state = ControlState();
  ASSERT_NE(state, nullptr);
  ComPtr<IViewObject> view;
  ASSERT_EQ(CoCreateInstance(kTestCtlClsid, nullptr, CLSCTX_INPROC_SERVER, IID_IViewObject, view.put_void()), S_OK);
  // The 16 by 16 bitmap leaves a border of two pixels around these bounds, so (8, 8) tests the
  // inside and (0, 0) the outside.
  const RECTL bounds = {2, 2, 14, 14};

  tolq::WindowDc screen(nullptr);
  tolq::UniqueMemoryDc memory(CreateCompatibleDC(screen.get()));
  // Made compatible with the screen and not with the memory context, which starts with a
  // monochrome bitmap and would give one without colour.
  tolq::UniqueBitmap bitmap(CreateCompatibleBitmap(screen.get(), 16, 16));
  const HGDIOBJ old = SelectObject(memory.get(), bitmap.get());
  const int draws = state->recorded.draws;
  ASSERT_EQ(view->Draw(DVASPECT_CONTENT, 0, nullptr, nullptr, nullptr, memory.get(), &bounds, nullptr, nullptr, 0),
            S_OK);
  EXPECT_EQ(state->recorded.draws, draws + 1);
  EXPECT_EQ(state->recorded.drawTechnology, DT_RASDISPLAY);
  EXPECT_EQ(GetPixel(memory.get(), 8, 8), RGB(0, 128, 192)) << "inside the bounds, in the control's colour";
  EXPECT_NE(GetPixel(memory.get(), 0, 0), RGB(0, 128, 192)) << "nothing outside the bounds";
  // A bitmap cannot be deleted while it is selected into a context, so the old one goes back
  // before the handles are released.
  SelectObject(memory.get(), old);

  HDC metafile = CreateMetaFileW(nullptr);
  ASSERT_NE(metafile, nullptr);
  EXPECT_EQ(view->Draw(DVASPECT_CONTENT, 0, nullptr, nullptr, nullptr, metafile, &bounds, nullptr, nullptr, 0), S_OK);
  EXPECT_EQ(state->recorded.drawTechnology, DT_METAFILE);
  // Closing ends the context and gives the metafile handle, which is a separate object and has to
  // be deleted too.
  DeleteMetaFile(CloseMetaFile(metafile));
  EXPECT_EQ(view->Draw(DVASPECT_CONTENT, 0, nullptr, nullptr, nullptr, nullptr, &bounds, nullptr, nullptr, 0),
            E_INVALIDARG);
}

}  // namespace
