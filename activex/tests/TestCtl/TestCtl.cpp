// The test control: an in-process, apartment-threaded control server whose type library
// (resource TYPELIB 1) describes a dispinterface with properties and methods and a source
// dispinterface with three events. In place it shows a child window painted in one colour
// whose text is its Caption. It records what its hosts call and takes switches that make it
// misbehave on purpose (TestCtlState.h).
#include <windows.h>
#include <ocidl.h>
#include <olectl.h>
#include <oleidl.h>
#include <oleauto.h>

#include <cwchar>
#include <type_traits>
#include <string>
#include <vector>

#include "base/ComObject.h"
#include "base/Handles.h"
#include "base/ModuleLock.h"
#include "ServerRegistration.h"
#include "TestCtlState.h"
#include "TestPictures.h"

namespace {

using tolq::ComPtr;
using tolq::ax::GuidText;
using tolq::testctl::State;

#ifdef GONE_BUILD
// {2CFEE325-28A2-4D06-9AE1-AB674E1D9BC8}
constexpr CLSID kClsid = {0x2CFEE325, 0x28A2, 0x4D06, {0x9A, 0xE1, 0xAB, 0x67, 0x4E, 0x1D, 0x9B, 0xC8}};
// {77E1BADB-6998-4695-81B8-8EB4CC901405}
constexpr GUID kLibraryId = {0x77E1BADB, 0x6998, 0x4695, {0x81, 0xB8, 0x8E, 0xB4, 0xCC, 0x90, 0x14, 0x05}};
// {059A3272-04C1-4F26-A6DB-B9F4296AC16A}
constexpr IID kEventsIid = {0x059A3272, 0x04C1, 0x4F26, {0xA6, 0xDB, 0xB9, 0xF4, 0x29, 0x6A, 0xC1, 0x6A}};
// {C1CD6C39-8DDE-4ED2-B9EE-178006CBDB73}
constexpr IID kControlIid = {0xC1CD6C39, 0x8DDE, 0x4ED2, {0xB9, 0xEE, 0x17, 0x80, 0x06, 0xCB, 0xDB, 0x73}};
// This build and the one under #else differ in every id, in the ProgID and in the class name, so
// both can be registered side by side and neither's DllUnregisterServer removes the other's keys.
constexpr char kProgId[] = "TolqTest.TestCtlGone";
// {EBA83459-1CF4-4054-B183-0B0AFEDD8BC6}
constexpr CLSID kPageClsid = {0xEBA83459, 0x1CF4, 0x4054, {0xB1, 0x83, 0x0B, 0x0A, 0xFE, 0xDD, 0x8B, 0xC6}};
// Registered as the default text of both the CLSID key and the ProgID key; with " Seite" appended
// it also names the property page's class.
constexpr char kClassName[] = "TolqTestCtlGone";
#else
// {E0E18174-8AA6-464A-8B2C-6AAE6653E3A4}
constexpr CLSID kClsid = {0xE0E18174, 0x8AA6, 0x464A, {0x8B, 0x2C, 0x6A, 0xAE, 0x66, 0x53, 0xE3, 0xA4}};
// {6E14F8D1-B8FA-4121-B927-C2139833DDA7}
constexpr GUID kLibraryId = {0x6E14F8D1, 0xB8FA, 0x4121, {0xB9, 0x27, 0xC2, 0x13, 0x98, 0x33, 0xDD, 0xA7}};
// {D8E03C03-617F-4626-A47F-D482B4A586B3}
constexpr IID kEventsIid = {0xD8E03C03, 0x617F, 0x4626, {0xA4, 0x7F, 0xD4, 0x82, 0xB4, 0xA5, 0x86, 0xB3}};
// {888A36C0-9C2E-494C-887F-652C96E696F5}
constexpr IID kControlIid = {0x888A36C0, 0x9C2E, 0x494C, {0x88, 0x7F, 0x65, 0x2C, 0x96, 0xE6, 0x96, 0xF5}};
constexpr char kProgId[] = "TolqTest.TestCtl";
// {7D412895-36D2-46AD-B2B7-ABF372DDF4EC}
constexpr CLSID kPageClsid = {0x7D412895, 0x36D2, 0x46AD, {0xB2, 0xB7, 0xAB, 0xF3, 0x72, 0xDD, 0xF4, 0xEC}};
constexpr char kClassName[] = "TolqTestCtl";
#endif

// Member ids of the control's dispinterface and of its events (as in the IDL).
enum Member : DISPID {
  // GetIDsOfNames takes these numbers from the type library while Invoke switches on the constants
  // here, so a number changed in one place alone sends a call to the wrong member. kValue,
  // kCaption, kLevel and kTitle are handled as properties, the rest as methods.
  kValue = 1,
  kCaption = 2,
  kFoo = 3,
  kTwice = 4,
  kShade = 5,
  kAttach = 6,
  kFire = 7,
  kLevel = 10,
  kTitle = 11,
};
// FireEvents sends these in this order, each as a DISPATCH_METHOD call on the connected sink.
enum Event : DISPID { kChanged = 1, kQuery = 2, kPing = 3 };

// One constant is enough because EventPoint holds a single sink. It must not be 0, the value
// Advise leaves in the cookie when it refuses.
constexpr DWORD kCookie = 1;

// Set by DllMain on process attach, before an entry point can run. The module's path, the window
// class and the windows all depend on it.
HINSTANCE g_module = nullptr;
// One record for the whole module, not one per control: value, level, caption and title are shared
// by all the instances, and a new control starts with whatever the last one left. TestCtlState
// hands out its address, so a test sets switches and reads counters directly, without a lock.
State g_state = {};

// The type library is a resource of this very module, so the module's own path is also the
// library's path for LoadTypeLibEx.
std::wstring ModulePath() {
  wchar_t path[MAX_PATH] = {};
  GetModuleFileNameW(g_module, path, MAX_PATH);
  return path;
}

// The type information of one interface of the embedded library, or null.
ComPtr<ITypeInfo> TypeInfoOf(REFGUID id) {
  ComPtr<ITypeLib> library;
  ComPtr<ITypeInfo> info;
  // REGKIND_NONE loads the library without touching the registry, so type information can be had
  // from an unregistered copy too. If the load or the lookup fails, info stays null and the
  // callers turn that into their own error codes.
  if (SUCCEEDED(LoadTypeLibEx(ModulePath().c_str(), REGKIND_NONE, library.put())))
    library->GetTypeInfoOfGuid(id, info.put());
  return info;
}

// Copies a BSTR into a fixed field, cutting it to fit. The size counts characters including the
// terminator and must be at least 1, or size - 1 would wrap around. With a field of 8 and a text
// of 10, n becomes 7 and the terminator lands at index 7. A null BSTR gives an empty field.
void CopyCaption(wchar_t* field, std::size_t size, BSTR text) {
  std::size_t n = text ? SysStringLen(text) : 0;
  if (n >= size)
    n = size - 1;
  // A null BSTR arrives here with n at 0; the test keeps the null pointer away from wmemcpy.
  if (n)
    std::wmemcpy(field, text, n);
  field[n] = L'\0';
}

class TestControl;

// The one connection point of the control, for its default source interface; one sink.
class EventPoint final : public tolq::ComObject<IConnectionPoint> {
 public:
  // The owner is kept without a reference. The control owns this point, so a counted pointer back
  // would form a cycle and neither object would ever be destroyed.
  explicit EventPoint(IConnectionPointContainer* owner) : owner_(owner) {}
  // Called by the control's destructor. A host may still hold the connection point then, and would
  // otherwise reach a destroyed container through owner_.
  void Orphan() { owner_ = nullptr; }
  // Lends the pointer without adding a reference; null while nobody is connected.
  IDispatch* Sink() const { return sink_.get(); }

  HRESULT STDMETHODCALLTYPE GetConnectionInterface(IID* iid) override {
    if (!iid)
      return E_POINTER;
    *iid = kEventsIid;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetConnectionPointContainer(IConnectionPointContainer** out) override {
    if (!out)
      return E_POINTER;
    *out = owner_;
    // The null owner has already been written to the caller's pointer, so an orphaned point
    // answers with null and an error together.
    if (!owner_)
      return E_UNEXPECTED;
    owner_->AddRef();
    return S_OK;
  }
  // Connects the one sink. A second Advise is refused until Unadvise has dropped the first, and
  // the refuseAdvise switch refuses every one. The cookie is zeroed before these checks, so a
  // refused caller is left with a value Unadvise rejects, and the connection is counted only once
  // a sink is really held.
  HRESULT STDMETHODCALLTYPE Advise(IUnknown* sink, DWORD* cookie) override {
    if (!sink || !cookie)
      return E_POINTER;
    *cookie = 0;
    if (g_state.switches.refuseAdvise || sink_)
      return CONNECT_E_CANNOTCONNECT;
    // A sink must answer the source interface or IDispatch.
    if (FAILED(sink->QueryInterface(kEventsIid, sink_.put_void())) &&
        FAILED(sink->QueryInterface(IID_IDispatch, sink_.put_void())))
      return CONNECT_E_CANNOTCONNECT;
    ++g_state.recorded.connections;
    *cookie = kCookie;
    return S_OK;
  }
  // Needs both the right cookie and a connected sink, so a repeated Unadvise with cookie 1 fails
  // and recorded.unadvised counts real disconnections only.
  HRESULT STDMETHODCALLTYPE Unadvise(DWORD cookie) override {
    if (cookie != kCookie || !sink_)
      return CONNECT_E_NOCONNECTION;
    ++g_state.recorded.unadvised;
    sink_.reset();
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE EnumConnections(IEnumConnections** out) override {
    if (out)
      *out = nullptr;
    return E_NOTIMPL;
  }

 private:
  IConnectionPointContainer* owner_;  // the control, which outlives its use here
  // Filled through either the event interface or IDispatch. A dispinterface has the layout of
  // IDispatch, so one pointer type serves both. Null means the point is free.
  ComPtr<IDispatch> sink_;
};

// The control itself. An instance owns just its sites, window, extent and connection point, while
// its property values and the record of calls live in g_state. The usual course is SetClientSite,
// optionally Load, then DoVerb, which creates the window, and finally Close or InPlaceDeactivate,
// which destroys it.
class TestControl final : public tolq::ComObject<IDispatch, IProvideClassInfo, IConnectionPointContainer, IOleObject,
                                                  IOleInPlaceObject, IOleControl, IViewObject, IPersistPropertyBag,
                                                  ISpecifyPropertyPages, IPerPropertyBrowsing> {
 public:
  // The new EventPoint already carries one reference. Adopt takes that one over instead of adding
  // another, which would leave the point alive for good.
  TestControl() : events_(ComPtr<EventPoint>::Adopt(new EventPoint(this))) {
    ++g_state.recorded.liveObjects;
    ++g_state.recorded.created;
  }
  // The recorded site is cleared only if it is this control's own, since another instance may have
  // recorded its site since. The window goes here too when the host never closed the control, but
  // the in-place site is not told. Orphan must come before the memory is freed, because the
  // connection point can outlive the control.
  ~TestControl() override {
    if (g_state.recorded.site == site_.get())
      g_state.recorded.site = nullptr;
    DestroyControlWindow();
    events_->Orphan();
    --g_state.recorded.liveObjects;
  }

  // Handles what the base class's interface list cannot express and passes the rest on. The
  // noClassInfo switch hides an interface the object does implement, and the control's own
  // dispinterface is answered with its IDispatch.
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    if (out && g_state.switches.noClassInfo && IsEqualIID(iid, IID_IProvideClassInfo)) {
      *out = nullptr;
      return E_NOINTERFACE;
    }
    // Only counts the question; the answer still comes from the base class below.
    if (IsEqualIID(iid, IID_IPerPropertyBrowsing))
      ++g_state.recorded.perBrowsingAsked;
    if (out && IsEqualIID(iid, kControlIid)) {
      *out = static_cast<IDispatch*>(this);
      AddRef();
      return S_OK;
    }
    // IOleWindow is a base of IOleInPlaceObject and not an entry of its own in the list above, so
    // it is answered by hand.
    if (out && IsEqualIID(iid, IID_IOleWindow)) {
      *out = static_cast<IOleInPlaceObject*>(this);
      AddRef();
      return S_OK;
    }
    return ComObject::QueryInterface(iid, out);
  }

  // IDispatch
  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override {
    if (!count)
      return E_POINTER;
    *count = 1;
    return S_OK;
  }
  // One type description exists, at index 0. release() hands the reference held by the temporary
  // ComPtr to the caller, who must release it.
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT index, LCID, ITypeInfo** out) override {
    if (!out)
      return E_POINTER;
    *out = nullptr;
    if (index != 0)
      return DISP_E_BADINDEX;
    *out = TypeInfoOf(kControlIid).release();
    return *out ? S_OK : TYPE_E_ELEMENTNOTFOUND;
  }
  // Names are resolved by the type library, which is loaded again on each call, so there is no
  // second table of names to keep in step with the IDL.
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) override {
    const ComPtr<ITypeInfo> info = TypeInfoOf(kControlIid);
    if (!info)
      return E_UNEXPECTED;
    return DispGetIDsOfNames(info.get(), names, count, ids);
  }
  HRESULT STDMETHODCALLTYPE Invoke(DISPID member, REFIID, LCID, WORD flags, DISPPARAMS* params, VARIANT* result,
                                   EXCEPINFO*, UINT* argError) override;

  // IProvideClassInfo
  HRESULT STDMETHODCALLTYPE GetClassInfo(ITypeInfo** out) override {
    if (!out)
      return E_POINTER;
    *out = TypeInfoOf(kClsid).release();
    return *out ? S_OK : E_UNEXPECTED;
  }

  // IConnectionPointContainer
  HRESULT STDMETHODCALLTYPE EnumConnectionPoints(IEnumConnectionPoints** out) override {
    if (out)
      *out = nullptr;
    return E_NOTIMPL;
  }
  // EnumConnectionPoints is not implemented, so a host has to know the event interface's id
  // beforehand, for example from GetClassInfo. Any other id is refused, IDispatch included.
  HRESULT STDMETHODCALLTYPE FindConnectionPoint(REFIID iid, IConnectionPoint** out) override {
    if (!out)
      return E_POINTER;
    *out = nullptr;
    if (!IsEqualIID(iid, kEventsIid))
      return CONNECT_E_NOCONNECTION;
    *out = events_.get();
    (*out)->AddRef();
    return S_OK;
  }

  // IOleObject
  HRESULT STDMETHODCALLTYPE SetClientSite(IOleClientSite* site) override;
  // Having no site is not an error: the caller gets null together with S_OK.
  HRESULT STDMETHODCALLTYPE GetClientSite(IOleClientSite** out) override {
    if (!out)
      return E_POINTER;
    *out = site_.get();
    if (*out)
      (*out)->AddRef();
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE SetHostNames(LPCOLESTR, LPCOLESTR) override { return S_OK; }
  // Calls Deactivate directly and not InPlaceDeactivate, so a close raises the closed counter
  // without also counting as an in-place deactivation. The save option is ignored.
  HRESULT STDMETHODCALLTYPE Close(DWORD) override {
    ++g_state.recorded.closed;
    Deactivate();
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE SetMoniker(DWORD, IMoniker*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetMoniker(DWORD, DWORD, IMoniker** out) override {
    if (out)
      *out = nullptr;
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE InitFromData(IDataObject*, BOOL, DWORD) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetClipboardData(DWORD, IDataObject** out) override {
    if (out)
      *out = nullptr;
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE DoVerb(LONG verb, LPMSG, IOleClientSite*, LONG, HWND, LPCRECT) override;
  HRESULT STDMETHODCALLTYPE EnumVerbs(IEnumOLEVERB** out) override {
    if (out)
      *out = nullptr;
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE Update() override { return S_OK; }
  HRESULT STDMETHODCALLTYPE IsUpToDate() override { return S_OK; }
  HRESULT STDMETHODCALLTYPE GetUserClassID(CLSID* out) override {
    if (!out)
      return E_POINTER;
    *out = kClsid;
    return S_OK;
  }
  // OLE_S_USEREG sends the host to the registry for the type name, which is the class name
  // DllRegisterServer writes.
  HRESULT STDMETHODCALLTYPE GetUserType(DWORD, LPOLESTR* out) override {
    if (out)
      *out = nullptr;
    return OLE_S_USEREG;
  }
  // The extent is only recorded and given back by GetExtent. The window's size comes from the
  // site's rectangles, in ActivateInPlace and SetObjectRects, so a new extent moves nothing on the
  // screen.
  HRESULT STDMETHODCALLTYPE SetExtent(DWORD aspect, SIZEL* size) override {
    if (!size)
      return E_POINTER;
    ++g_state.recorded.extentsSet;
    g_state.recorded.extent = *size;
    extent_ = *size;
    return aspect == DVASPECT_CONTENT ? S_OK : E_INVALIDARG;
  }
  HRESULT STDMETHODCALLTYPE GetExtent(DWORD, SIZEL* size) override {
    if (!size)
      return E_POINTER;
    *size = extent_;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Advise(IAdviseSink*, DWORD* cookie) override {
    if (cookie)
      *cookie = 0;
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE Unadvise(DWORD) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE EnumAdvise(IEnumSTATDATA** out) override {
    if (out)
      *out = nullptr;
    return E_NOTIMPL;
  }
  // OLEMISC_SETCLIENTSITEFIRST asks the container to call SetClientSite before it loads the
  // properties, so ambient values are available by then. The invisible bit is read from the switch
  // on each call, so a test can change it between two calls.
  HRESULT STDMETHODCALLTYPE GetMiscStatus(DWORD, DWORD* status) override {
    if (!status)
      return E_POINTER;
    *status = OLEMISC_RECOMPOSEONRESIZE | OLEMISC_ACTIVATEWHENVISIBLE | OLEMISC_SETCLIENTSITEFIRST |
              OLEMISC_INSIDEOUT | (g_state.switches.invisibleAtRuntime ? OLEMISC_INVISIBLEATRUNTIME : 0);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE SetColorScheme(LOGPALETTE*) override { return E_NOTIMPL; }

  // IOleInPlaceObject
  HRESULT STDMETHODCALLTYPE GetWindow(HWND* out) override {
    if (!out)
      return E_POINTER;
    *out = window_;
    return window_ ? S_OK : E_FAIL;
  }
  HRESULT STDMETHODCALLTYPE ContextSensitiveHelp(BOOL) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE InPlaceDeactivate() override;
  HRESULT STDMETHODCALLTYPE UIDeactivate() override { return S_OK; }
  // MoveWindow wants a width and a height, so edges become differences: a position of {10, 20,
  // 110, 70} gives a window at 10, 20 that is 100 wide and 50 high. The clip rectangle is recorded
  // but not applied, and both are recorded even while there is no window.
  HRESULT STDMETHODCALLTYPE SetObjectRects(LPCRECT position, LPCRECT clip) override {
    if (!position || !clip)
      return E_POINTER;
    ++g_state.recorded.objectRectsSet;
    g_state.recorded.position = *position;
    g_state.recorded.clip = *clip;
    if (window_)
      MoveWindow(window_, position->left, position->top, position->right - position->left,
                 position->bottom - position->top, TRUE);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE ReactivateAndUndo() override { return E_NOTIMPL; }

  // IOleControl
  HRESULT STDMETHODCALLTYPE GetControlInfo(CONTROLINFO*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE OnMnemonic(MSG*) override { return E_NOTIMPL; }
  // Reads the user mode again whatever id was announced, so the recorded mode is as fresh as the
  // last notification.
  HRESULT STDMETHODCALLTYPE OnAmbientPropertyChange(DISPID id) override {
    ++g_state.recorded.ambientChanges;
    g_state.recorded.lastAmbientChange = id;
    ReadUserMode();
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE FreezeEvents(BOOL) override { return S_OK; }

  // IViewObject
  HRESULT STDMETHODCALLTYPE Draw(DWORD, LONG, void*, DVTARGETDEVICE*, HDC, HDC dc, LPCRECTL bounds, LPCRECTL,
                                 BOOL(STDMETHODCALLTYPE*)(ULONG_PTR), ULONG_PTR) override {
    if (!dc || !bounds)
      return E_INVALIDARG;
    ++g_state.recorded.draws;
    // Tells a test what kind of device context the host drew into, for example DT_METAFILE for a
    // metafile and DT_RASDISPLAY for a screen.
    g_state.recorded.drawTechnology = GetDeviceCaps(dc, TECHNOLOGY);
    const RECT area = {bounds->left, bounds->top, bounds->right, bounds->bottom};
    FillControlColour(dc, area);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetColorSet(DWORD, LONG, void*, DVTARGETDEVICE*, HDC, LOGPALETTE** out) override {
    if (out)
      *out = nullptr;
    return S_FALSE;
  }
  HRESULT STDMETHODCALLTYPE Freeze(DWORD, LONG, void*, DWORD*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Unfreeze(DWORD) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE SetAdvise(DWORD, DWORD, IAdviseSink*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetAdvise(DWORD*, DWORD*, IAdviseSink** out) override {
    if (out)
      *out = nullptr;
    return E_NOTIMPL;
  }

  // IPersistPropertyBag
  HRESULT STDMETHODCALLTYPE GetClassID(CLSID* out) override { return GetUserClassID(out); }
  HRESULT STDMETHODCALLTYPE InitNew() override { return S_OK; }
  HRESULT STDMETHODCALLTYPE Load(IPropertyBag* bag, IErrorLog* log) override;
  HRESULT STDMETHODCALLTYPE Save(IPropertyBag* bag, BOOL clearDirty, BOOL saveAll) override;

  // ISpecifyPropertyPages: one page, for the Caption.
  HRESULT STDMETHODCALLTYPE GetPages(CAUUID* pages) override {
    if (!pages)
      return E_POINTER;
    // The caller frees this array with CoTaskMemFree, so it has to come from the COM task
    // allocator and not from new.
    pages->pElems = static_cast<GUID*>(CoTaskMemAlloc(sizeof(GUID)));
    if (!pages->pElems)
      return E_OUTOFMEMORY;
    pages->cElems = 1;
    pages->pElems[0] = kPageClsid;
    return S_OK;
  }

  // IPerPropertyBrowsing: nothing to browse; there for the container to take.
  HRESULT STDMETHODCALLTYPE GetDisplayString(DISPID, BSTR* out) override {
    if (out)
      *out = nullptr;
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE MapPropertyToPage(DISPID, CLSID* out) override {
    if (out)
      *out = CLSID_NULL;
    return PERPROP_E_NOPAGEAVAILABLE;
  }
  HRESULT STDMETHODCALLTYPE GetPredefinedStrings(DISPID, CALPOLESTR* strings, CADWORD* cookies) override {
    if (strings)
      *strings = {};
    if (cookies)
      *cookies = {};
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE GetPredefinedValue(DISPID, DWORD, VARIANT*) override { return E_NOTIMPL; }

  // Static, because the window procedure calls it without knowing the control; Draw shares it, so
  // the control looks the same painted in its window or drawn by the container.
  static void FillControlColour(HDC dc, const RECT& area);
  // The caption changed: the window shows it as its text.
  void CaptionChanged() {
    // Without a window nothing has to be done: ActivateInPlace creates the window with the caption
    // current at that time.
    if (window_)
      SetWindowTextW(window_, g_state.caption);
  }

 private:
  void FireEvents();
  HRESULT Put(DISPID member, const VARIANT& value);
  HRESULT Get(DISPID member, VARIANT* result);
  HRESULT ActivateInPlace();
  // Leaves the in-place state (the window goes); what InPlaceDeactivate and Close do.
  void Deactivate();
  void DestroyControlWindow();
  void ReadUserMode();
  void CallKeptSite();
  static void SaveObjects(IPropertyBag* bag);
  static void LoadObjects(IPropertyBag* bag, IErrorLog* log);

  ComPtr<EventPoint> events_;
  ComPtr<IOleClientSite> site_;
  ComPtr<IOleClientSite> kept_;  // a site kept after the container let go (switch keepSite)
  // Set by ActivateInPlace and dropped by Deactivate. Holding it is what tells Deactivate that
  // there is a site to notify.
  ComPtr<IOleInPlaceSite> inPlaceSite_;
  // Null while the control has no window; activation, moving and caption updates all decide by it.
  HWND window_ = nullptr;
  SIZEL extent_ = {};
};

// The same name serves both builds. Window classes registered with a module's own instance handle
// belong to that module, so two loaded copies do not collide.
constexpr wchar_t kWindowClass[] = L"TolqTestCtlWindow";
constexpr COLORREF kControlColour = RGB(0, 128, 192);

// Keeps no pointer to the control: the colour is fixed and the caption is the window's own text.
// BeginPaint and EndPaint must both run, as they validate the dirty area; without them Windows
// would keep sending WM_PAINT.
LRESULT CALLBACK ControlWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_PAINT) {
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(window, &paint);
    RECT area;
    GetClientRect(window, &area);
    TestControl::FillControlColour(dc, area);
    EndPaint(window, &paint);
    return 0;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

// The brush is made for each call and has to be deleted again, or each repaint would leak a GDI
// object.
void TestControl::FillControlColour(HDC dc, const RECT& area) {
  HBRUSH brush = CreateSolidBrush(kControlColour);
  FillRect(dc, &area, brush);
  DeleteObject(brush);
}

// Runs before each window creation and does its work the first time only. The lookup avoids a
// second registration, which RegisterClassW would reject.
void RegisterWindowClass() {
  WNDCLASSW windowClass = {};
  if (GetClassInfoW(g_module, kWindowClass, &windowClass))
    return;
  windowClass.lpfnWndProc = ControlWindowProc;
  windowClass.hInstance = g_module;
  windowClass.hCursor = LoadCursor(nullptr, IDC_ARROW);
  windowClass.lpszClassName = kWindowClass;
  RegisterClassW(&windowClass);
}

// Takes a new site, or lets go of the old one on null. With the keepSite switch the old site moves
// into kept_ first, since the assignment to site_ below drops the control's reference to it.
// Clearing does not read the user mode again, so the last one recorded stays visible to the test.
HRESULT STDMETHODCALLTYPE TestControl::SetClientSite(IOleClientSite* site) {
  if (!site) {
    ++g_state.recorded.clientSiteCleared;
    if (g_state.switches.keepSite && site_)
      kept_ = site_;
  } else {
    ++g_state.recorded.clientSitesSet;
  }
  site_ = ComPtr<IOleClientSite>(site);
  // A bare address without a reference, meant for comparison; the destructor takes it back when it
  // is still this control's.
  g_state.recorded.site = site;
  if (site_)
    ReadUserMode();
  return S_OK;
}

// Asks the site's ambient properties for UserMode and records both the type and the value. The
// record is reset first, so a site without IDispatch, or one that fails the call, shows as
// VT_EMPTY and 0.
void TestControl::ReadUserMode() {
  g_state.recorded.userModeType = VT_EMPTY;
  g_state.recorded.userMode = 0;
  ComPtr<IDispatch> ambient;
  if (!site_ || FAILED(site_->QueryInterface(IID_IDispatch, ambient.put_void())) || !ambient)
    return;
  VARIANT value;
  VariantInit(&value);
  DISPPARAMS none = {};
  if (SUCCEEDED(ambient->Invoke(DISPID_AMBIENT_USERMODE, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_PROPERTYGET, &none,
                                &value, nullptr, nullptr))) {
    g_state.recorded.userModeType = value.vt;
    // VARIANT_TRUE is -1, so a host answering with a VT_BOOL records -1, and one answering with a
    // VT_I4 of 1 records 1. For another type the value is 0 and only userModeType tells what came.
    g_state.recorded.userMode = value.vt == VT_BOOL ? value.boolVal : value.vt == VT_I4 ? value.lVal : 0;
  }
  VariantClear(&value);
}

// Makes one call into a site the container has already let go, then drops it, so a kept site is
// called once. FireEvents triggers this, which gives the test control over the moment.
void TestControl::CallKeptSite() {
  if (!kept_)
    return;
  ++g_state.recorded.keptSiteCalls;
  ComPtr<IOleContainer> container;
  kept_->GetContainer(container.put());
  kept_.reset();
}

// Logs the verb and acts on it. The array takes the first verbs up to its capacity while verbCount
// goes on rising, so a reader must limit the index by the array size. The site passed in is
// ignored in favour of the one from SetClientSite.
HRESULT STDMETHODCALLTYPE TestControl::DoVerb(LONG verb, LPMSG, IOleClientSite*, LONG, HWND, LPCRECT) {
  if (g_state.recorded.verbCount < static_cast<int>(std::size(g_state.recorded.verbs)))
    g_state.recorded.verbs[g_state.recorded.verbCount] = verb;
  ++g_state.recorded.verbCount;
  switch (verb) {
    case OLEIVERB_INPLACEACTIVATE:
    case OLEIVERB_UIACTIVATE:
    case OLEIVERB_SHOW:
    case OLEIVERB_PRIMARY:
      return ActivateInPlace();
    case OLEIVERB_HIDE:
      if (window_)
        ShowWindow(window_, SW_HIDE);
      return S_OK;
    default:
      // A success code by OLE's rules: the verb was unknown, yet the call did not fail.
      return OLEOBJ_S_INVALIDVERB;
  }
}

// Walks through the in-place protocol: get the in-place site, ask permission, announce the
// activation, fetch parent and rectangles, create the window. A second activation returns at once,
// so the site is not notified twice and no second window appears.
HRESULT TestControl::ActivateInPlace() {
  if (window_)
    return S_OK;
  if (!site_)
    return E_UNEXPECTED;
  // With this switch the control asks for a windowless site before anything else. If the site
  // offers one, activation succeeds with no window and no further calls to it; if not, the
  // ordinary path below follows.
  if (g_state.switches.preferWindowless) {
    ++g_state.recorded.askedWindowless;
    ComPtr<IUnknown> windowless;
    // IOleInPlaceSiteWindowless {922EADA0-3424-11CF-B670-00AA004CD6D8}
    static constexpr IID kWindowlessSite = {0x922EADA0, 0x3424, 0x11CF, {0xB6, 0x70, 0x00, 0xAA, 0x00, 0x4C, 0xD6, 0xD8}};
    if (SUCCEEDED(site_->QueryInterface(kWindowlessSite, windowless.put_void())) && windowless)
      return S_OK;  // a windowless site draws the control itself
  }
  if (FAILED(site_->QueryInterface(IID_IOleInPlaceSite, inPlaceSite_.put_void())) || !inPlaceSite_)
    return E_NOINTERFACE;
  // Compared with S_OK and not tested with FAILED, because a site refuses with S_FALSE, which is a
  // success code.
  if (inPlaceSite_->CanInPlaceActivate() != S_OK)
    return E_FAIL;
  inPlaceSite_->OnInPlaceActivate();
  HWND parent = nullptr;
  inPlaceSite_->GetWindow(&parent);
  ComPtr<IOleInPlaceFrame> frame;
  ComPtr<IOleInPlaceUIWindow> document;
  RECT position = {};
  RECT clip = {};
  OLEINPLACEFRAMEINFO info = {};
  // The caller fills in the size, by which the site knows which version of the structure it was
  // given.
  info.cb = sizeof info;
  inPlaceSite_->GetWindowContext(frame.put(), document.put(), &position, &clip, &info);
  RegisterWindowClass();
  // The site's rectangle is in the parent's client coordinates, as a child window needs it. A
  // position of {5, 5, 125, 45} creates a window of 120 by 40.
  window_ = CreateWindowExW(0, kWindowClass, g_state.caption, WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, position.left,
                            position.top, position.right - position.left, position.bottom - position.top, parent,
                            nullptr, g_module, nullptr);
  g_state.recorded.window = window_;
  return window_ ? S_OK : E_FAIL;
}

// Clears window_ after destroying, so a further call, as from the destructor after Close, finds
// nothing to destroy.
void TestControl::DestroyControlWindow() {
  if (window_)
    DestroyWindow(window_);
  window_ = nullptr;
  g_state.recorded.window = nullptr;
}

HRESULT STDMETHODCALLTYPE TestControl::InPlaceDeactivate() {
  ++g_state.recorded.inPlaceDeactivated;
  Deactivate();
  return S_OK;
}

// The window is gone before the site hears of the deactivation, so the container finds no child
// window left in its own. Dropping the site afterwards means that Close following
// InPlaceDeactivate sends no second notification.
void TestControl::Deactivate() {
  DestroyControlWindow();
  if (inPlaceSite_) {
    inPlaceSite_->OnInPlaceDeactivate();
    inPlaceSite_.reset();
  }
}

// Writes one property for each simple VARIANT type the bag is to be tested with. The result of a
// single write is not looked at, so a bag that refuses one type still gets the others and Save
// answers S_OK. Both flags are ignored: everything is written each time.
HRESULT STDMETHODCALLTYPE TestControl::Save(IPropertyBag* bag, BOOL, BOOL) {
  if (!bag)
    return E_POINTER;
  ++g_state.saves;
  const tolq::testctl::Persisted& p = g_state.persisted;
  // The callback fills the union member that matches vt. VariantClear then frees a BSTR after the
  // bag has seen it, so callbacks allocate text and do not free it.
  auto write = [&](const wchar_t* name, VARTYPE vt, auto set) {
    VARIANT value;
    VariantInit(&value);
    value.vt = vt;
    set(value);
    const HRESULT hr = bag->Write(name, &value);
    VariantClear(&value);
    return hr;
  };
  write(L"Byte", VT_UI1, [&](VARIANT& v) { v.bVal = p.byteValue; });
  write(L"Short", VT_I2, [&](VARIANT& v) { v.iVal = p.shortValue; });
  write(L"Value", VT_I4, [&](VARIANT& v) { v.lVal = g_state.value; });
  write(L"Single", VT_R4, [&](VARIANT& v) { v.fltVal = p.single; });
  write(L"Double", VT_R8, [&](VARIANT& v) { v.dblVal = p.dbl; });
  write(L"Money", VT_CY, [&](VARIANT& v) { v.cyVal = p.money; });
  write(L"Date", VT_DATE, [&](VARIANT& v) { v.date = p.date; });
  write(L"Flag", VT_BOOL, [&](VARIANT& v) { v.boolVal = p.flag; });
  write(L"Error", VT_ERROR, [&](VARIANT& v) { v.scode = p.error; });
  write(L"Caption", VT_BSTR, [&](VARIANT& v) { v.bstrVal = SysAllocString(g_state.caption); });
  write(L"Empty", VT_BSTR, [&](VARIANT& v) { v.bstrVal = SysAllocString(L""); });
  // A null BSTR, beside the allocated zero-length one above: by convention both mean empty text,
  // but a bag that reads the pointer meets two different cases. Load reads neither back.
  write(L"NullText", VT_BSTR, [&](VARIANT& v) { v.bstrVal = nullptr; });
  if (g_state.switches.persistObjects)
    SaveObjects(bag);
  return S_OK;
}

// Counterpart of Save, reading into the same shared state. A missing property is no failure, so an
// empty bag still gives S_OK and leaves the values as they were.
HRESULT STDMETHODCALLTYPE TestControl::Load(IPropertyBag* bag, IErrorLog* log) {
  if (!bag)
    return E_POINTER;
  ++g_state.loads;
  tolq::testctl::Persisted& p = g_state.persisted;
  // Each property read as its own type; a property the bag does not answer keeps its value.
  auto read = [&](const wchar_t* name, VARTYPE vt, auto take) {
    VARIANT value = {};
    // The preset type tells the bag what is wanted, and the conversion below covers a bag that
    // answers with another. Text "7" for Value becomes the number 7; text that is no number fails
    // the conversion and leaves the old value.
    value.vt = vt;
    if (SUCCEEDED(bag->Read(name, &value, log)) &&
        SUCCEEDED(VariantChangeType(&value, &value, 0, vt)))
      take(value);
    VariantClear(&value);
  };
  read(L"Byte", VT_UI1, [&](VARIANT& v) { p.byteValue = v.bVal; });
  read(L"Short", VT_I2, [&](VARIANT& v) { p.shortValue = v.iVal; });
  read(L"Value", VT_I4, [&](VARIANT& v) { g_state.value = v.lVal; });
  read(L"Single", VT_R4, [&](VARIANT& v) { p.single = v.fltVal; });
  read(L"Double", VT_R8, [&](VARIANT& v) { p.dbl = v.dblVal; });
  read(L"Money", VT_CY, [&](VARIANT& v) { p.money = v.cyVal; });
  read(L"Date", VT_DATE, [&](VARIANT& v) { p.date = v.date; });
  read(L"Flag", VT_BOOL, [&](VARIANT& v) { p.flag = v.boolVal; });
  read(L"Error", VT_ERROR, [&](VARIANT& v) { p.error = v.scode; });
  read(L"Caption", VT_BSTR, [&](VARIANT& v) {
    CopyCaption(g_state.caption, std::size(g_state.caption), v.bstrVal);
    CaptionChanged();
  });
  if (g_state.switches.persistObjects)
    LoadObjects(bag, log);
  return S_OK;
}

// The object properties (switch persistObjects).

// An object saved through IPersistStream: a few bytes of the settings.
class PersistedObject final : public tolq::ComObject<IPersistStream> {
 public:
  HRESULT STDMETHODCALLTYPE GetClassID(CLSID* out) override {
    if (!out)
      return E_POINTER;
    *out = CLSID_NULL;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE IsDirty() override { return S_FALSE; }
  // Loads into g_state.loaded while Save writes from g_state.objects. Keeping the two apart lets a
  // test compare them after a round trip and see that the bytes really travelled.
  HRESULT STDMETHODCALLTYPE Load(IStream* stream) override {
    if (!stream)
      return E_POINTER;
    ULONG read = 0;
    ++g_state.loaded.persistedLoads;
    return stream->Read(g_state.loaded.persistedBytes, sizeof g_state.loaded.persistedBytes, &read);
  }
  HRESULT STDMETHODCALLTYPE Save(IStream* stream, BOOL) override {
    if (!stream)
      return E_POINTER;
    return stream->Write(g_state.objects.persistedBytes, sizeof g_state.objects.persistedBytes, nullptr);
  }
  HRESULT STDMETHODCALLTYPE GetSizeMax(ULARGE_INTEGER* size) override {
    if (!size)
      return E_POINTER;
    // The exact number of bytes Save writes, so a caller that sizes its buffer by this has enough
    // room.
    size->QuadPart = sizeof g_state.objects.persistedBytes;
    return S_OK;
  }
};

// A nested object with a property bag of its own; its one property is named like the
// control's own "Value".
class InnerObject final : public tolq::ComObject<IPersistPropertyBag> {
 public:
  HRESULT STDMETHODCALLTYPE GetClassID(CLSID* out) override {
    if (!out)
      return E_POINTER;
    *out = CLSID_NULL;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE InitNew() override { return S_OK; }
  // Answers S_OK even when the bag has no "Value"; innerValue then stays unchanged, and innerLoads
  // still shows that the call came.
  HRESULT STDMETHODCALLTYPE Load(IPropertyBag* bag, IErrorLog* log) override {
    if (!bag)
      return E_POINTER;
    ++g_state.loaded.innerLoads;
    VARIANT value = {};
    value.vt = VT_I4;
    if (SUCCEEDED(bag->Read(L"Value", &value, log)) && SUCCEEDED(VariantChangeType(&value, &value, 0, VT_I4)))
      g_state.loaded.innerValue = value.lVal;
    VariantClear(&value);
    return S_OK;
  }
  // Passes the bag's own result on, where the control's Save ignores it.
  HRESULT STDMETHODCALLTYPE Save(IPropertyBag* bag, BOOL, BOOL) override {
    if (!bag)
      return E_POINTER;
    VARIANT value = {};
    value.vt = VT_I4;
    value.lVal = g_state.objects.innerValue;
    return bag->Write(L"Value", &value);
  }
};

// A dispatch object without anything to call.
class PlainDispatch final : public tolq::ComObject<IDispatch> {
 public:
  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override {
    if (count)
      *count = 0;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo** out) override {
    if (out)
      *out = nullptr;
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override {
    return DISP_E_UNKNOWNNAME;
  }
  HRESULT STDMETHODCALLTYPE Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override {
    return DISP_E_MEMBERNOTFOUND;
  }
};

// Makes the object for one object property and returns it with a reference that the caller owns,
// or null when it could not be made. Each class is cast to its one interface first, which settles
// the pointer that becomes the IUnknown; SaveObjects relies on this when it casts the dispatch
// object back.
IUnknown* MakeObject(int which) {
  const tolq::testctl::ObjectSettings& o = g_state.objects;
  switch (which) {
    case tolq::testctl::kFontProperty: {
      FONTDESC font = {};
      font.cbSizeofstruct = sizeof font;
      font.lpstrName = const_cast<LPOLESTR>(L"Arial");
      // cySize is a CURRENCY, an integer scaled by 10,000, so 120000 is a font size of 12 points.
      font.cySize.int64 = 120000;
      font.sWeight = o.fontWeight;
      font.sCharset = o.fontCharset;
      font.fItalic = o.fontItalic;
      font.fUnderline = o.fontUnderline;
      font.fStrikethrough = o.fontStrike;
      IUnknown* out = nullptr;
      OleCreateFontIndirect(&font, IID_IUnknown, reinterpret_cast<void**>(&out));
      return out;
    }
    case tolq::testctl::kBitmap256Property:
      return tolq::testctl::BitmapPicture(8);
    case tolq::testctl::kBitmap16Property:
      return tolq::testctl::BitmapPicture(4);
    case tolq::testctl::kIconProperty:
    case tolq::testctl::kMonoIconProperty:
      return tolq::testctl::IconPicture(which == tolq::testctl::kIconProperty);
    case tolq::testctl::kMetafileProperty:
      return tolq::testctl::MetafilePicture(o.metafileWidth, o.metafileHeight);
    case tolq::testctl::kEnhMetafileProperty:
      return tolq::testctl::EnhMetafilePicture();
    case tolq::testctl::kStreamProperty: {
      IStream* stream = nullptr;
      // TRUE makes the stream own its memory, which is freed with the last reference.
      if (FAILED(CreateStreamOnHGlobal(nullptr, TRUE, &stream)))
        return nullptr;
      // Writing leaves the stream's position at the end, so a reader has to seek back before it
      // sees these bytes.
      stream->Write(o.streamBytes, sizeof o.streamBytes, nullptr);
      return stream;
    }
    case tolq::testctl::kPersistedProperty:
      return static_cast<IPersistStream*>(new PersistedObject);
    case tolq::testctl::kInnerProperty:
      return static_cast<IPersistPropertyBag*>(new InnerObject);
    case tolq::testctl::kDispatchProperty:
      return static_cast<IDispatch*>(new PlainDispatch);
    default:
      return nullptr;
  }
}

// The switch is a mask with one bit for each property index: a value of 5 has bits 0 and 2 set and
// saves properties 0 and 2. LoadObjects uses the same test, so the mask must be the same for
// saving and loading.
void TestControl::SaveObjects(IPropertyBag* bag) {
  for (int which = 0; which < tolq::testctl::kObjectPropertyCount; ++which) {
    if (!(g_state.switches.persistObjects & (1 << which)))
      continue;
    VARIANT value;
    VariantInit(&value);
    // If the object could not be made, the variant stays VT_EMPTY and is written as such.
    // Otherwise the variant takes over the reference, and VariantClear releases it after the
    // write.
    if (IUnknown* object = MakeObject(which)) {
      if (which == tolq::testctl::kDispatchProperty) {
        value.vt = VT_DISPATCH;
        value.pdispVal = static_cast<IDispatch*>(object);
      } else {
        value.vt = VT_UNKNOWN;
        value.punkVal = object;
      }
    }
    bag->Write(tolq::testctl::kObjectPropertyNames[which], &value);
    VariantClear(&value);
  }
}

// What came for a picture property.
void NotePicture(int which, IUnknown* object) {
  ComPtr<IPicture> picture;
  // A null or an object that is no picture leaves the record untouched, so a test sees its
  // starting values.
  if (!object || FAILED(object->QueryInterface(IID_IPicture, picture.put_void())))
    return;
  tolq::testctl::ObjectsLoaded& loaded = g_state.loaded;
  SHORT type = 0;
  picture->get_Type(&type);
  loaded.pictureType[which] = type;
  OLE_HANDLE palette = 0;
  // Asked for no entries and given no buffer, GetPaletteEntries returns the number of entries in
  // the palette.
  if (SUCCEEDED(picture->get_hPal(&palette)) && palette)
    loaded.paletteEntries[which] =
        static_cast<int>(GetPaletteEntries(reinterpret_cast<HPALETTE>(static_cast<UINT_PTR>(palette)), 0, 0, nullptr));
  picture->get_Width(&loaded.width[which]);
  picture->get_Height(&loaded.height[which]);
  OLE_HANDLE handle = 0;
  ICONINFO info = {};
  if (type == PICTYPE_ICON && SUCCEEDED(picture->get_Handle(&handle)) &&
      GetIconInfo(reinterpret_cast<HICON>(static_cast<UINT_PTR>(handle)), &info)) {
    // A monochrome icon has no colour bitmap, which is how the two kinds are told apart.
    // GetIconInfo creates copies of the bitmaps that the caller must delete; the icon handle
    // itself still belongs to the picture.
    loaded.iconColour[which] = info.hbmColor != nullptr;
    DeleteObject(info.hbmMask);
    if (info.hbmColor)
      DeleteObject(info.hbmColor);
  }
}

// Reads back the properties chosen by the mask and notes in g_state.loaded what arrived. A failed
// read does not stop the loop, and each kind of object is examined through its own interface.
void TestControl::LoadObjects(IPropertyBag* bag, IErrorLog* log) {
  tolq::testctl::ObjectsLoaded& loaded = g_state.loaded;
  for (int which = 0; which < tolq::testctl::kObjectPropertyCount; ++which) {
    if (!(g_state.switches.persistObjects & (1 << which)))
      continue;
    VARIANT value;
    VariantInit(&value);
    // Objects it fills in itself go into the bag; the others come out of it.
    if (which == tolq::testctl::kPersistedProperty || which == tolq::testctl::kInnerProperty) {
      // Here the control supplies an empty object for the bag to load. Its own Load method writes
      // to g_state.loaded, which is why the switch below has nothing to do for these two.
      value.vt = VT_UNKNOWN;
      value.punkVal = MakeObject(which);
    }
    const HRESULT hr = bag->Read(tolq::testctl::kObjectPropertyNames[which], &value, log);
    // Borrowed from the variant and valid until the VariantClear at the end of the loop. punkVal
    // and pdispVal share storage, so one read covers both types.
    IUnknown* object = value.vt == VT_UNKNOWN || value.vt == VT_DISPATCH ? value.punkVal : nullptr;
    switch (which) {
      case tolq::testctl::kFontProperty: {
        ComPtr<IFont> font;
        if (SUCCEEDED(hr) && object && SUCCEEDED(object->QueryInterface(IID_IFont, font.put_void()))) {
          loaded.font = 1;
          BOOL flag = FALSE;
          font->get_Weight(&loaded.fontWeight);
          font->get_Charset(&loaded.fontCharset);
          font->get_Bold(&flag);
          loaded.fontBold = flag;
          font->get_Italic(&flag);
          loaded.fontItalic = flag;
          font->get_Underline(&flag);
          loaded.fontUnderline = flag;
          font->get_Strikethrough(&flag);
          loaded.fontStrike = flag;
        }
        break;
      }
      case tolq::testctl::kStreamProperty: {
        ComPtr<IStream> stream;
        STATSTG stat = {};
        // STATFLAG_NONAME leaves the name out of the answer; otherwise the caller would have to
        // free that string.
        if (SUCCEEDED(hr) && object && SUCCEEDED(object->QueryInterface(IID_IStream, stream.put_void())) &&
            SUCCEEDED(stream->Stat(&stat, STATFLAG_NONAME))) {
          loaded.streamLength = static_cast<int>(stat.cbSize.QuadPart);
          const LARGE_INTEGER start = {};
          // The stream may arrive with its position anywhere, for instance at the end after being
          // filled, so it is rewound before the read.
          stream->Seek(start, STREAM_SEEK_SET, nullptr);
          stream->Read(loaded.streamBytes, sizeof loaded.streamBytes, nullptr);
        }
        break;
      }
      case tolq::testctl::kPersistedProperty:
      case tolq::testctl::kInnerProperty:
        break;  // the objects noted what they got
      case tolq::testctl::kDispatchProperty:
        loaded.dispatchRead = hr;
        break;
      default:
        if (SUCCEEDED(hr))
          NotePicture(which, object);
        break;
    }
    VariantClear(&value);
  }
}

// The value of a property put: the one argument, named DISPID_PROPERTYPUT.
const VARIANT* PutValue(const DISPPARAMS* params) {
  // Null for anything but exactly one argument; Invoke turns that into DISP_E_BADPARAMCOUNT.
  if (!params || params->cArgs != 1 || !params->rgvarg)
    return nullptr;
  return &params->rgvarg[0];
}

// Converts into a variant of its own before storing, so the caller's argument stays untouched and
// a failed conversion changes nothing. Text "42" put into kValue is stored as 42, and the number
// 42 put into kCaption becomes the text "42". A new caption also reaches the window; a title is
// only stored.
HRESULT TestControl::Put(DISPID member, const VARIANT& value) {
  VARIANT converted;
  VariantInit(&converted);
  const bool text = member == kCaption || member == kTitle;
  const HRESULT hr = VariantChangeType(&converted, const_cast<VARIANT*>(&value), 0, text ? VT_BSTR : VT_I4);
  if (FAILED(hr))
    return DISP_E_TYPEMISMATCH;
  switch (member) {
    case kValue: g_state.value = converted.lVal; break;
    case kLevel: g_state.level = converted.lVal; break;
    case kCaption:
      CopyCaption(g_state.caption, std::size(g_state.caption), converted.bstrVal);
      CaptionChanged();
      break;
    case kTitle: CopyCaption(g_state.title, std::size(g_state.title), converted.bstrVal); break;
    default: break;
  }
  VariantClear(&converted);
  return S_OK;
}

// A caller that passes no result gets S_OK, as it does not want the value. The result is
// initialised and not cleared, because its old contents may be uninitialised memory. A returned
// string belongs to the caller.
HRESULT TestControl::Get(DISPID member, VARIANT* result) {
  if (!result)
    return S_OK;
  VariantInit(result);
  switch (member) {
    case kValue:
    case kLevel:
      result->vt = VT_I4;
      result->lVal = member == kValue ? g_state.value : g_state.level;
      return S_OK;
    case kCaption:
    case kTitle:
      result->vt = VT_BSTR;
      result->bstrVal = SysAllocString(member == kCaption ? g_state.caption : g_state.title);
      return S_OK;
    default:
      return DISP_E_MEMBERNOTFOUND;
  }
}

// Records the call before checking anything, so rejected calls show up too; without params the
// counts are 0. The member then decides the path: properties go to Put or Get, the rest must come
// with the method flag.
HRESULT STDMETHODCALLTYPE TestControl::Invoke(DISPID member, REFIID, LCID, WORD flags, DISPPARAMS* params,
                                             VARIANT* result, EXCEPINFO*, UINT* argError) {
  ++g_state.recorded.invokes;
  g_state.recorded.lastMember = member;
  g_state.recorded.lastFlags = flags;
  g_state.recorded.lastArgCount = params ? params->cArgs : 0;
  g_state.recorded.lastNamedArgCount = params ? params->cNamedArgs : 0;
  g_state.recorded.lastNamedArg =
      params && params->cNamedArgs && params->rgdispidNamedArgs ? params->rgdispidNamedArgs[0] : 0;
  if (!params)
    return E_INVALIDARG;
  const bool isProperty = member == kValue || member == kCaption || member == kLevel || member == kTitle;
  if (isProperty) {
    // The flags are tested as bits because hosts may combine them. DISPATCH_METHOD |
    // DISPATCH_PROPERTYGET, which is 3, reads a property here and calls a method further down.
    if (flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) {
      const VARIANT* value = PutValue(params);
      return value ? Put(member, *value) : DISP_E_BADPARAMCOUNT;
    }
    if (flags & DISPATCH_PROPERTYGET)
      return Get(member, result);
    return DISP_E_MEMBERNOTFOUND;
  }
  if (!(flags & DISPATCH_METHOD))
    return DISP_E_MEMBERNOTFOUND;
  VARIANT a;
  VariantInit(&a);
  switch (member) {
    case kFoo: {
      VARIANT b;
      VariantInit(&b);
      // DispGetParam counts from the left, although rgvarg holds the arguments in reverse. Foo(5,
      // "abc") finds 5 at position 0 and "abc" at position 1 and returns 5 + 3 = 8.
      HRESULT hr = DispGetParam(params, 0, VT_I4, &a, argError);
      if (SUCCEEDED(hr))
        hr = DispGetParam(params, 1, VT_BSTR, &b, argError);
      if (FAILED(hr))
        return hr;
      if (result) {
        VariantInit(result);
        result->vt = VT_I4;
        result->lVal = a.lVal + static_cast<LONG>(SysStringLen(b.bstrVal));
      }
      VariantClear(&b);
      return S_OK;
    }
    case kTwice: {
      HRESULT hr = DispGetParam(params, 0, VT_I4, &a, argError);
      if (FAILED(hr))
        return hr;
      // Arguments are stored last first, so rgvarg[0] is the second one, through which the answer
      // goes back. It must be a VT_I4 by reference, without conversion, since a converted copy
      // would lose the result. Twice(21, &x) sets x to 42.
      if (params->cArgs != 2 || params->rgvarg[0].vt != (VT_BYREF | VT_I4) || !params->rgvarg[0].plVal)
        return DISP_E_TYPEMISMATCH;
      *params->rgvarg[0].plVal = 2 * a.lVal;
      return S_OK;
    }
    // Stores into the same field as the kLevel property, so a test can read the argument back
    // through either way.
    case kShade: {
      const HRESULT hr = DispGetParam(params, 0, VT_I4, &a, argError);
      if (SUCCEEDED(hr))
        g_state.level = a.lVal;
      return hr;
    }
    // Accepts one argument of any type without looking at it.
    case kAttach:
      return params->cArgs == 1 ? S_OK : DISP_E_BADPARAMCOUNT;
    case kFire:
      FireEvents();
      return S_OK;
    default:
      return DISP_E_MEMBERNOTFOUND;
  }
}

// Sends the three events in turn, ignoring the sink's return values, so one failing handler does
// not keep back the next event. The kept site is called first, before the sink is looked up, and
// so is called even when nobody is connected.
void TestControl::FireEvents() {
  ++g_state.recorded.fired;
  CallKeptSite();
  // A handler may call Unadvise and so empty the connection point in the middle of the sequence.
  // The pointer held here keeps the sink alive for the remaining events.
  const ComPtr<IDispatch> sink(events_->Sink());
  if (!sink)
    return;
  DISPPARAMS none = {};
  // Changed(Value), or Changed(Caption)
  VARIANT value;
  VariantInit(&value);
  if (g_state.switches.changedAsText) {
    value.vt = VT_BSTR;
    value.bstrVal = SysAllocString(g_state.caption);
  } else {
    value.vt = VT_I4;
    value.lVal = g_state.value;
  }
  // The fields are the arguments, the names, the number of arguments and the number of names: one
  // unnamed argument.
  DISPPARAMS changed = {&value, nullptr, 1, 0};
  sink->Invoke(kChanged, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &changed, nullptr, nullptr, nullptr);
  VariantClear(&value);
  // Query(Caption, &answer): the sink may write its answer.
  VARIANT_BOOL answer = VARIANT_FALSE;
  // Arguments go in reverse order, so the answer, the last parameter, is query[0] and the caption
  // is query[1]. The answer starts as false and stays so when the sink does not write it.
  VARIANT query[2];
  VariantInit(&query[0]);
  query[0].vt = VT_BYREF | VT_BOOL;
  query[0].pboolVal = &answer;
  VariantInit(&query[1]);
  query[1].vt = VT_BSTR;
  query[1].bstrVal = SysAllocString(g_state.caption);
  DISPPARAMS queried = {query, nullptr, 2, 0};
  sink->Invoke(kQuery, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &queried, nullptr, nullptr, nullptr);
  // Only the caption owns memory; query[0] merely points to the local answer.
  VariantClear(&query[1]);
  g_state.recorded.queryAnswer = answer;
  // Ping()
  sink->Invoke(kPing, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &none, nullptr, nullptr, nullptr);
}

// The control's property page: an edit field for the Caption, applied through the control's
// dispatch interface.
class CaptionPage final : public tolq::ComObject<IPropertyPage> {
 public:
  // Identifies the edit field among the page's children, so it can be found with GetDlgItem.
  static constexpr int kEditId = 100;
  // Removes the window when the host lets go of the page without deactivating it.
  ~CaptionPage() override { Deactivate(); }

  HRESULT STDMETHODCALLTYPE SetPageSite(IPropertyPageSite* site) override {
    site_ = ComPtr<IPropertyPageSite>(site);
    return S_OK;
  }
  // Creates the page hidden, a plain STATIC window as the container for the edit field; both
  // appear with Show. WS_EX_CONTROLPARENT lets the Tab key of the surrounding dialog reach the
  // field. The field starts with the shared caption, not with one asked from the object given to
  // SetObjects.
  HRESULT STDMETHODCALLTYPE Activate(HWND parent, LPCRECT rect, BOOL) override {
    if (!rect)
      return E_POINTER;
    page_ = CreateWindowExW(WS_EX_CONTROLPARENT, L"STATIC", L"", WS_CHILD | WS_CLIPCHILDREN, rect->left, rect->top,
                            rect->right - rect->left, rect->bottom - rect->top, parent, nullptr, g_module, nullptr);
    if (!page_)
      return E_FAIL;
    ++g_state.recorded.pagesActivated;
    edit_ = CreateWindowExW(WS_EX_CLIENTEDGE, L"EDIT", g_state.caption, WS_CHILD | WS_VISIBLE | WS_TABSTOP, 8, 8, 160,
                            22, page_, reinterpret_cast<HMENU>(static_cast<INT_PTR>(kEditId)), g_module, nullptr);
    return S_OK;
  }
  // Destroying the page destroys the edit field with it, so both handles are cleared. An Apply
  // after this changes nothing.
  HRESULT STDMETHODCALLTYPE Deactivate() override {
    if (page_)
      DestroyWindow(page_);
    page_ = nullptr;
    edit_ = nullptr;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetPageInfo(PROPPAGEINFO* info) override {
    if (!info)
      return E_POINTER;
    static const wchar_t kTitle[] = L"Beschriftung";
    info->cb = sizeof *info;
    // The frame frees the title with CoTaskMemFree. sizeof counts bytes with the terminator: 12
    // letters and the null make 13 characters, or 26 bytes, and wmemcpy copies the same 13
    // characters.
    info->pszTitle = static_cast<LPOLESTR>(CoTaskMemAlloc(sizeof kTitle));
    if (info->pszTitle)
      std::wmemcpy(info->pszTitle, kTitle, std::size(kTitle));
    info->size = {180, 60};
    info->pszDocString = nullptr;
    info->pszHelpFile = nullptr;
    info->dwHelpContext = 0;
    return S_OK;
  }
  // Drops the previous object first, so a call with a count of 0, the usual way to take the
  // objects back, leaves the page holding none. Of several objects the first alone is used.
  HRESULT STDMETHODCALLTYPE SetObjects(ULONG count, IUnknown** objects) override {
    control_.reset();
    if (count >= 1 && objects && objects[0])
      objects[0]->QueryInterface(IID_IDispatch, control_.put_void());
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Show(UINT show) override {
    if (page_)
      ShowWindow(page_, show);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Move(LPCRECT rect) override {
    if (page_ && rect)
      MoveWindow(page_, rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top, TRUE);
    return S_OK;
  }
  // Always dirty: the frame applies on OK whatever was typed.
  HRESULT STDMETHODCALLTYPE IsPageDirty() override { return S_OK; }
  // Hands the typed text to the control as a caption put, which goes through Invoke and Put and so
  // updates the window as well. The call is counted even when no control or no field is there to
  // work with. The buffer takes 127 characters and the terminator.
  HRESULT STDMETHODCALLTYPE Apply() override {
    ++g_state.recorded.pageApplies;
    if (!control_ || !edit_)
      return S_OK;
    wchar_t text[128] = {};
    GetWindowTextW(edit_, text, static_cast<int>(std::size(text)));
    VARIANT value;
    VariantInit(&value);
    value.vt = VT_BSTR;
    value.bstrVal = SysAllocString(text);
    // A property put has to name its value argument DISPID_PROPERTYPUT, with the count of named
    // arguments at 1.
    DISPID named = DISPID_PROPERTYPUT;
    DISPPARAMS params = {&value, &named, 1, 1};
    const HRESULT hr = control_->Invoke(kCaption, IID_NULL, 0, DISPATCH_PROPERTYPUT, &params, nullptr, nullptr, nullptr);
    VariantClear(&value);
    return hr;
  }
  HRESULT STDMETHODCALLTYPE Help(LPCOLESTR) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE TranslateAccelerator(MSG*) override { return S_FALSE; }

 private:
  ComPtr<IPropertyPageSite> site_;
  ComPtr<IDispatch> control_;
  HWND page_ = nullptr;
  HWND edit_ = nullptr;
};

// One class factory for both the control and its page; the template argument decides what is made
// and which switches and counters apply.
template <class Object>
class Factory final : public tolq::ComObject<IClassFactory> {
 public:
  HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID iid, void** out) override {
    if (!out)
      return E_POINTER;
    *out = nullptr;
    if (outer)
      return CLASS_E_NOAGGREGATION;
    // Raises the exception inside the host's CreateInstance call to show how the host copes with
    // it. Only the control does this; the page can still be created.
    if (g_state.switches.crashInCreate && std::is_same_v<Object, TestControl>)
      RaiseException(EXCEPTION_ACCESS_VIOLATION, 0, 0, nullptr);
    // Success with a null object on purpose: the out pointer was cleared above and stays so.
    if (g_state.switches.nullObject)
      return S_OK;
    auto* object = new (std::nothrow) Object;
    if (!object)
      return E_OUTOFMEMORY;
    if constexpr (std::is_same_v<Object, CaptionPage>)
      ++g_state.recorded.pagesMade;
    // The object starts with one reference and QueryInterface adds the caller's. Releasing the
    // first leaves the caller as sole owner, or destroys the object when the interface was
    // refused.
    const HRESULT hr = object->QueryInterface(iid, out);
    object->Release();
    return hr;
  }
  // The lock count feeds DllCanUnloadNow, so each lock needs a matching unlock before the module
  // reports that it can go.
  HRESULT STDMETHODCALLTYPE LockServer(BOOL lock) override {
    if (lock)
      tolq::LockModule();
    else
      tolq::UnlockModule();
    return S_OK;
  }
};

// Creates the key with any missing parents and sets one text value; a null name means the key's
// default value. The length counts bytes with the terminator, so "1.0" is written as 4.
bool SetText(const std::string& key, const char* name, const std::string& value) {
  tolq::UniqueRegKey handle;
  HKEY raw = nullptr;
  if (RegCreateKeyExA(HKEY_CLASSES_ROOT, key.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &raw, nullptr) !=
      ERROR_SUCCESS)
    return false;
  handle.reset(raw);
  return RegSetValueExA(raw, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                        static_cast<DWORD>(value.size() + 1)) == ERROR_SUCCESS;
}

std::string NarrowModulePath() {
  char path[MAX_PATH] = {};
  GetModuleFileNameA(g_module, path, MAX_PATH);
  return path;
}

}  // namespace

extern "C" {

// Nothing here needs notice of threads starting or ending, so those calls are switched off.
BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, void*) {
  if (reason == DLL_PROCESS_ATTACH) {
    g_module = instance;
    DisableThreadLibraryCalls(instance);
  }
  return TRUE;
}

// The tests' way in: the address of the live state, valid while this module stays loaded.
State* WINAPI TestCtlState() { return &g_state; }

HRESULT STDAPICALLTYPE DllGetClassObject(REFCLSID clsid, REFIID iid, void** out) {
  if (!out)
    return E_POINTER;
  *out = nullptr;
  // Checked before the class id, so with this switch every class asked for, even an unknown one,
  // gives success with a null factory.
  if (g_state.switches.nullFactory)
    return S_OK;
  IClassFactory* factory = nullptr;
  if (IsEqualCLSID(clsid, kClsid))
    factory = new (std::nothrow) Factory<TestControl>;
  else if (IsEqualCLSID(clsid, kPageClsid))
    factory = new (std::nothrow) Factory<CaptionPage>;
  else
    return CLASS_E_CLASSNOTAVAILABLE;
  if (!factory)
    return E_OUTOFMEMORY;
  const HRESULT hr = factory->QueryInterface(iid, out);
  factory->Release();
  return hr;
}

HRESULT STDAPICALLTYPE DllCanUnloadNow() { return tolq::ModuleInUse() ? S_FALSE : S_OK; }

// The writes are chained, so the first failure ends them and keys already written stay. The paths
// name the file this module was loaded from, and a copy registers itself. The type library comes
// last, because the class entries are useless to a host without them being complete.
HRESULT STDAPICALLTYPE DllRegisterServer() {
  const std::string path = NarrowModulePath();
  const std::string key = std::string("CLSID\\") + GuidText(kClsid);
  const bool written = SetText(key, nullptr, kClassName) && SetText(key + "\\Control", nullptr, "") &&
                       SetText(key + "\\ProgID", nullptr, kProgId) && SetText(key + "\\Version", nullptr, "1.0") &&
                       SetText(key + "\\TypeLib", nullptr, GuidText(kLibraryId)) &&
                       SetText(key + "\\ToolboxBitmap32", nullptr, path + ", 1") &&
                       SetText(key + "\\InprocServer32", nullptr, path) &&
                       SetText(key + "\\InprocServer32", "ThreadingModel", "Apartment") &&
                       SetText(kProgId, nullptr, kClassName) &&
                       SetText(std::string(kProgId) + "\\CLSID", nullptr, GuidText(kClsid)) &&
                       SetText("CLSID\\" + GuidText(kPageClsid), nullptr, std::string(kClassName) + " Seite") &&
                       SetText("CLSID\\" + GuidText(kPageClsid) + "\\InprocServer32", nullptr, path) &&
                       SetText("CLSID\\" + GuidText(kPageClsid) + "\\InprocServer32", "ThreadingModel", "Apartment");
  if (!written)
    return SELFREG_E_CLASS;
  ComPtr<ITypeLib> library;
  // REGKIND_REGISTER writes the library's registry entries while loading it, unlike the plain load
  // in TypeInfoOf.
  if (FAILED(LoadTypeLibEx(ModulePath().c_str(), REGKIND_REGISTER, library.put())))
    return SELFREG_E_TYPELIB;
  return S_OK;
}

// Tries all four removals before judging any, so one missing entry does not leave the others
// behind. A class key that could not be removed is reported ahead of a library failure. Running it
// a second time gives SELFREG_E_CLASS, since the keys are gone by then.
HRESULT STDAPICALLTYPE DllUnregisterServer() {
  const HRESULT library = UnRegisterTypeLib(kLibraryId, 1, 0, LANG_NEUTRAL, SYS_WIN32);
  const std::string key = std::string("CLSID\\") + GuidText(kClsid);
  const LONG classKey = RegDeleteTreeA(HKEY_CLASSES_ROOT, key.c_str());
  const LONG progId = RegDeleteTreeA(HKEY_CLASSES_ROOT, kProgId);
  const LONG page = RegDeleteTreeA(HKEY_CLASSES_ROOT, ("CLSID\\" + GuidText(kPageClsid)).c_str());
  if (classKey != ERROR_SUCCESS || progId != ERROR_SUCCESS || page != ERROR_SUCCESS)
    return SELFREG_E_CLASS;
  return FAILED(library) ? SELFREG_E_TYPELIB : S_OK;
}

}  // extern "C"
