/*
 * Hosts one in-process control per container, from class factory to teardown, for a caller who
 * passes names as ANSI strings. Both creation entries fill clsid_ and meet in CreateControl, which
 * gives the control its site, connects its events and then activates it. The interfaces kept there
 * serve the later calls for members by name, placement, property pages, persistence and user mode.
 * A container makes a single attempt, since created_ is never reset. The first version takes its
 * event handlers after creation, while the later ones need SetCallback before it. Shutdown ends
 * the control before releasing the pointers to it.
 */
#include "OcxContainer.h"

#include <oleauto.h>

#include <cstring>
#include <string>

#include "ControlTypeInfo.h"

namespace tolq::ax {
namespace {

constexpr std::size_t kProgIdLimit = 255;

// With a length of -1 the count includes the terminator: "abc" gives 4, and the final resize cuts
// the string back to 3. A failed conversion leaves a single null character and so ends as an empty
// string.
std::wstring Wide(const char* text) {
  const int length = MultiByteToWideChar(CP_ACP, 0, text, -1, nullptr, 0);
  std::wstring wide(length > 0 ? static_cast<std::size_t>(length) : 1u, L'\0');
  if (length > 0)
    MultiByteToWideChar(CP_ACP, 0, text, -1, wide.data(), length);
  wide.resize(std::wcslen(wide.c_str()));
  return wide;
}

// OLE initialised once on each thread that creates a control (in-place activation and the
// property frame need it); never uninitialised from here.
void EnsureOleInitialized() {
  static thread_local bool initialized = false;
  if (!initialized) {
    // The result is not kept, so a thread makes this call once whatever it answers.
    OleInitialize(nullptr);
    initialized = true;
  }
}

}  // namespace

// The site is allocated without throwing; a null site_ is noticed only in CreateControl, which
// then answers E_OUTOFMEMORY.
OcxContainer::OcxContainer(ContainerVersion version)
    : version_(version), site_(ComPtr<ClientSite>::Adopt(new (std::nothrow) ClientSite)) {}

OcxContainer::~OcxContainer() { Shutdown(); }

// The earlier interfaces get the IOcxContainer3 pointer, which relies on that interface beginning
// with their slots. version_ plays no part here, so the interface a caller holds does not tell how
// the container behaves.
HRESULT STDMETHODCALLTYPE OcxContainer::QueryInterface(REFIID iid, void** out) {
  if (out && (IsEqualIID(iid, IID_IOcxContainer) || IsEqualIID(iid, IID_IOcxContainer2))) {
    *out = static_cast<IOcxContainer3*>(this);
    AddRef();
    return S_OK;
  }
  return ComObject::QueryInterface(iid, out);
}

// Can run twice, from DeleteThis and again from the destructor: each step tests its pointer,
// cookie or window, and all of these are cleared by the end.
void OcxContainer::Shutdown() {
  // The control is ended before anything it may still call is let go.
  if (inPlace_)
    inPlace_->InPlaceDeactivate();
  if (object_)
    object_->Close(OLECLOSE_NOSAVE);
  // The sink stays connected through deactivation and Close, so events raised while the control is
  // closing still arrive.
  if (eventPoint_ && cookie_)
    eventPoint_->Unadvise(cookie_);
  cookie_ = 0;
  if (object_)
    object_->SetClientSite(nullptr);
  // The control may already have destroyed its window while deactivating or closing, hence the
  // IsWindow test.
  if (window_ && IsWindow(window_))
    DestroyWindow(window_);
  window_ = nullptr;
  bag_.ReleaseObjects();
  eventPoint_.reset();
  pages_.reset();
  dispatch_.reset();
  inPlace_.reset();
  object_.reset();
  persist_.reset();
  sink_.reset();
  site_.reset();
  // handlerTable_ points into handlers_, so the two are emptied together.
  handlers_.clear();
  handlerTable_ = {};
}

// Bit 0 destroys the object at once, whatever its reference count. Without it only the control is
// ended, and the container itself remains until it is destroyed.
void STDMETHODCALLTYPE OcxContainer::DeleteThis(unsigned flags) {
  if (flags & 1)
    delete this;
  else
    Shutdown();
}

// The result tells only whether the ProgID resolved to a class. CreateControl runs in either case
// and its outcome is not passed on, so created_ is set even after a failed lookup.
HRESULT STDMETHODCALLTYPE OcxContainer::CreateControlByProgId(const char* progId, const RECT* rect, HWND parent,
                                                              OcxContext context) {
  if (!progId || !rect)
    return E_POINTER;
  if (std::strlen(progId) > kProgIdLimit)
    return E_INVALIDARG;
  if (created_)
    return E_UNEXPECTED;
  const HRESULT converted = CLSIDFromProgID(Wide(progId).c_str(), &clsid_);
  CreateControl(rect, parent, context);
  return converted;
}

// Once the arguments pass, the answer is 1 whether or not a control came into being.
int STDMETHODCALLTYPE OcxContainer::CreateControlByClsid(DWORD w0, DWORD w1, DWORD w2, DWORD w3, const RECT* rect,
                                                         HWND parent, OcxContext context) {
  if (!rect)
    return E_POINTER;
  if (created_)
    return E_UNEXPECTED;
  // The words are the CLSID's 16 bytes in memory order. {00112233-4455-6677-8899-AABBCCDDEEFF}
  // arrives as 0x00112233, 0x66774455, 0xBBAA9988, 0xFFEEDDCC.
  const DWORD words[4] = {w0, w1, w2, w3};
  std::memcpy(&clsid_, words, sizeof clsid_);
  CreateControl(rect, parent, context);
  return 1;
}

// Failure at a later step does not undo the earlier ones: object_ and the interfaces already
// fetched stay set until Shutdown.
HRESULT OcxContainer::CreateControl(const RECT* rect, HWND parent, OcxContext context) {
  created_ = true;
  rect_ = *rect;
  EnsureOleInitialized();
  // Runs on every return below, so the bag receives the context even when creation fails. The sink
  // gets it only after Activate; until then its context is 0, and a first-version sink turns down
  // events raised during activation.
  const auto handOnContext = ScopeExit([&] {
    if (sink_ && !Later())
      sink_->SetContext(context);
    bag_.SetContext(context);
  });
  ComPtr<IClassFactory> factory;
  // A class that answers success without a factory or an object has made nothing.
  if (FAILED(CoGetClassObject(clsid_, CLSCTX_INPROC_SERVER, nullptr, IID_IClassFactory, factory.put_void())) ||
      !factory)
    return E_FAIL;
  if (FAILED(factory->CreateInstance(nullptr, IID_IOleObject, object_.put_void())) || !object_)
    return E_FAIL;
  // Both interfaces are optional. Without dispatch_ the calls by name answer 1, and without
  // inPlace_ SetControlRects does nothing.
  object_->QueryInterface(IID_IDispatch, dispatch_.put_void());
  object_->QueryInterface(IID_IOleInPlaceObject, inPlace_.put_void());
  if (!site_)
    return E_OUTOFMEMORY;
  // The site must know its window and rectangle before the control receives it, because the
  // control may ask for them from then on. Setting the site before InitNew also lets the control
  // read ambient properties while it initialises.
  site_->Place(parent, rect_);
  object_->SetClientSite(site_.get());
  if (SUCCEEDED(object_->QueryInterface(IID_IPersistPropertyBag, persist_.put_void())) && persist_)
    persist_->InitNew();
  // The first-version bag keeps the control's property browsing (with the reference taken
  // here, until the container lets go of the control) and its dispatch interface.
  IPerPropertyBrowsing* browsing = nullptr;
  if (SUCCEEDED(object_->QueryInterface(IID_IPerPropertyBrowsing, reinterpret_cast<void**>(&browsing))) &&
      browsing) {
    bag_.SetHeldObject(browsing);
    bag_.SetSecondObject(dispatch_.get());
  }
  object_->QueryInterface(IID_ISpecifyPropertyPages, pages_.put_void());
  if (ConnectEvents() != 0)
    return E_FAIL;  // created, with its site, but never activated
  Activate(parent);
  return S_OK;
}

// The window is asked for last, since a control may create it only when activated. window_ stays
// null for a control without an in-place object or one that reports no window.
void OcxContainer::Activate(HWND parent) {
  object_->DoVerb(OLEIVERB_INPLACEACTIVATE, nullptr, site_.get(), 0, parent, &rect_);
  object_->DoVerb(OLEIVERB_UIACTIVATE, nullptr, site_.get(), 0, parent, &rect_);
  if (inPlace_ && FAILED(inPlace_->GetWindow(&window_)))
    window_ = nullptr;
}

// Class information is decisive once obtained: a coclass without a default source ends the search
// with false, and the type library is not tried. The library serves only controls that give no
// class information.
bool OcxContainer::FindEventInterface(IID* iid, bool* fromClassInfo) {
  *fromClassInfo = false;
  ComPtr<IProvideClassInfo> classInfo;
  ComPtr<ITypeInfo> coclass;
  if (SUCCEEDED(object_->QueryInterface(IID_IProvideClassInfo, classInfo.put_void())) && classInfo &&
      SUCCEEDED(classInfo->GetClassInfo(coclass.put())) && coclass) {
    TYPEATTR* attr = nullptr;
    if (SUCCEEDED(coclass->GetTypeAttr(&attr)) && attr) {
      // The count is copied because attr may not be used after ReleaseTypeAttr.
      const WORD count = attr->cImplTypes;
      coclass->ReleaseTypeAttr(attr);
      for (UINT i = 0; i < count; ++i) {
        INT flags = 0;
        HREFTYPE ref = 0;
        ComPtr<ITypeInfo> source;
        TYPEATTR* sourceAttr = nullptr;
        // Both flags are required: a default interface without the source flag is one the control
        // implements, not one it calls.
        if (FAILED(coclass->GetImplTypeFlags(i, &flags)) ||
            (flags & (IMPLTYPEFLAG_FDEFAULT | IMPLTYPEFLAG_FSOURCE)) != (IMPLTYPEFLAG_FDEFAULT | IMPLTYPEFLAG_FSOURCE))
          continue;
        if (FAILED(coclass->GetRefTypeOfImplType(i, &ref)) || FAILED(coclass->GetRefTypeInfo(ref, source.put())) ||
            FAILED(source->GetTypeAttr(&sourceAttr)) || !sourceAttr)
          return false;
        *iid = sourceAttr->guid;
        source->ReleaseTypeAttr(sourceAttr);
        *fromClassInfo = true;
        return true;
      }
    }
    return false;
  }
  // Without class information: the coclass of the control's CLSID in its type library.
  if (!dispatch_)
    return false;
  ComPtr<ITypeInfo> info;
  ComPtr<ITypeLib> library;
  UINT index = 0;
  if (FAILED(dispatch_->GetTypeInfo(0, LOCALE_SYSTEM_DEFAULT, info.put())) || !info ||
      FAILED(info->GetContainingTypeLib(library.put(), &index)))
    return false;
  const ControlInterfaces found = CollectControlInterfaces(library.get(), clsid_);
  if (!found.eventInterface)
    return false;
  *iid = found.eventIid;
  return true;
}

// Answers 0 when events are connected or the control has none to connect, and 1 on failure, which
// makes CreateControl stop before activation.
int STDMETHODCALLTYPE OcxContainer::ConnectEvents() {
  if (!object_)
    return 1;
  IID events;
  bool fromClassInfo = false;
  if (!FindEventInterface(&events, &fromClassInfo))
    return 0;  // no events
  sink_ = ComPtr<EventSink>::Adopt(new (std::nothrow) EventSink(events, Later()));
  if (!sink_)
    return 1;
  // The receiver is set before Advise, so the sink is ready for an event raised as soon as it is
  // connected. The callback is read only here, which is why SetCallback has to come first.
  if (Later())
    sink_->SetCallback(callback_);
  else if (handlerTable_.count)
    sink_->SetHandlers(&handlerTable_);
  ComPtr<IConnectionPointContainer> points;
  bool connected = SUCCEEDED(object_->QueryInterface(IID_IConnectionPointContainer, points.put_void())) && points &&
                   SUCCEEDED(points->FindConnectionPoint(events, eventPoint_.put())) && eventPoint_ &&
                   SUCCEEDED(eventPoint_->Advise(static_cast<IDispatch*>(sink_.get()), &cookie_));
  if (connected)
    return 0;
  eventPoint_.reset();
  cookie_ = 0;
  sink_.reset();
  // A source found only in the type library that cannot be connected: no events.
  return fromClassInfo ? 1 : 0;
}

// Arguments go to Invoke as given, so callers supply them in Automation order, last argument
// first. A control without IDispatch yields 1, which equals S_FALSE and passes a SUCCEEDED test.
HRESULT OcxContainer::CallByName(const char* name, int count, VARIANT* args, VARIANT* result, WORD flags) {
  if (!name)
    return E_POINTER;
  if (count < 0 || (count > 0 && !args))
    return E_INVALIDARG;
  if (!dispatch_)
    return 1;
  std::wstring wide = Wide(name);
  LPOLESTR names[1] = {wide.data()};
  DISPID id = 0;
  HRESULT hr = dispatch_->GetIDsOfNames(IID_NULL, names, 1, 0, &id);
  if (FAILED(hr))
    return hr;
  DISPID named = DISPID_PROPERTYPUT;
  DISPPARAMS params = {args, nullptr, static_cast<UINT>(count), 0};
  // Automation requires the new value of a property put to be named DISPID_PROPERTYPUT. It is
  // args[0], with any index arguments after it.
  if (flags == DISPATCH_PROPERTYPUT) {
    params.rgdispidNamedArgs = &named;
    params.cNamedArgs = 1;
  }
  EXCEPINFO exception = {};
  UINT argError = 0;
  hr = dispatch_->Invoke(id, IID_NULL, 0, flags, &params, result, &exception, &argError);
  // Invoke leaves these strings to its caller to free; SysFreeString accepts null, so no test is
  // needed. Only the HRESULT goes back, not the description.
  SysFreeString(exception.bstrSource);
  SysFreeString(exception.bstrDescription);
  SysFreeString(exception.bstrHelpFile);
  return hr;
}

HRESULT STDMETHODCALLTYPE OcxContainer::InvokeMethodByName(const char* name, int count, VARIANT* args,
                                                          VARIANT* result) {
  return CallByName(name, count, args, result, DISPATCH_METHOD);
}

HRESULT STDMETHODCALLTYPE OcxContainer::GetPropertyByName(const char* name, int count, VARIANT* args,
                                                         VARIANT* result) {
  return CallByName(name, count, args, result, DISPATCH_PROPERTYGET);
}

HRESULT STDMETHODCALLTYPE OcxContainer::PutPropertyByName(const char* name, int count, VARIANT* args,
                                                         VARIANT* result) {
  return CallByName(name, count, args, result, DISPATCH_PROPERTYPUT);
}

// Needs the sink, so it works only after a control with events was created. The answer is 1 in
// every case, accepted or not.
int STDMETHODCALLTYPE OcxContainer::SetEventHandlers(const OcxEventHandlerTable* table) {
  if (!table || !sink_ || Later())
    return 1;
  if (table->count < 0 || (table->count > 0 && !table->entries))
    return 1;
  handlers_.assign(table->entries, table->entries + table->count);
  // The sink keeps the address of handlerTable_, and assign may have moved the entries, so the
  // pointer is renewed along with the count.
  handlerTable_ = {static_cast<int>(handlers_.size()), handlers_.data()};
  sink_->SetHandlers(&handlerTable_);
  return 1;
}

int STDMETHODCALLTYPE OcxContainer::SetControlRects(const RECT* position, const RECT* clip) {
  if (!inPlace_ || !position || !clip)
    return 1;
  inPlace_->SetObjectRects(position, clip);
  SIZEL extent = {position->right - position->left, position->bottom - position->top};
  HWND measured = window_ ? window_ : nullptr;
  if (HDC dc = GetDC(measured)) {
    // SetExtent takes HIMETRIC, 2540 units to the inch. At 96 pixels per inch, a width of 200
    // pixels becomes 200 * 2540 / 96 = 5291.67, cut to 5291.
    if (GetMapMode(dc) == MM_TEXT) {
      extent.cx = static_cast<LONG>(extent.cx * 2540.0 / GetDeviceCaps(dc, LOGPIXELSX));
      extent.cy = static_cast<LONG>(extent.cy * 2540.0 / GetDeviceCaps(dc, LOGPIXELSY));
    }
    ReleaseDC(measured, dc);
  }
  if (object_)
    object_->SetExtent(DVASPECT_CONTENT, &extent);
  return 1;
}

int STDMETHODCALLTYPE OcxContainer::ShowControlPropertyFrame(HWND owner, const char* caption) {
  if (!pages_ || !object_)
    return 1;
  CAUUID pages = {};
  if (FAILED(pages_->GetPages(&pages)))
    return 1;
  const std::wstring title = Wide(caption ? caption : "");
  IUnknown* objects[1] = {object_.get()};
  OleCreatePropertyFrame(owner, GetSystemMetrics(SM_CXSCREEN) / 2, GetSystemMetrics(SM_CYSCREEN) / 2, title.c_str(),
                         1, objects, pages.cElems, pages.pElems, LOCALE_SYSTEM_DEFAULT, 0, nullptr);
  // GetPages allocates the page array and leaves it to the caller to free.
  CoTaskMemFree(pages.pElems);
  return 1;
}

// The first version reports 0 whatever the control's Load answers; the later ones pass its result
// on. Without IPersistPropertyBag the answer is 1.
HRESULT STDMETHODCALLTYPE OcxContainer::LoadControlProperties() {
  if (!persist_)
    return 1;
  if (!Later()) {
    persist_->Load(&bag_, nullptr);
    return 0;
  }
  return persist_->Load(&bag2_, nullptr);
}

HRESULT STDMETHODCALLTYPE OcxContainer::SaveControlProperties() {
  if (!Later()) {
    if (persist_)
      persist_->Save(&bag_, TRUE, TRUE);
    return 0;
  }
  if (!persist_)
    return 1;
  // The two TRUE arguments clear the control's dirty flag and ask for all properties, including
  // those at their defaults.
  return persist_->Save(&bag2_, TRUE, TRUE);
}

void STDMETHODCALLTYPE OcxContainer::SetUserMode(BOOL userMode) {
  if (!object_)
    return;
  ComPtr<IOleControl> control;
  if (FAILED(object_->QueryInterface(IID_IOleControl, control.put_void())) || !control)
    return;
  DWORD status = 0;
  if (SUCCEEDED(object_->GetMiscStatus(DVASPECT_CONTENT, &status)) && (status & OLEMISC_INVISIBLEATRUNTIME) &&
      window_)
    ShowWindow(window_, userMode ? SW_HIDE : SW_SHOW);
  // The site takes the new mode before the notification, because a control typically answers it by
  // reading the ambient property back through the site.
  if (site_)
    site_->SetUserMode(userMode);
  control->OnAmbientPropertyChange(DISPID_AMBIENT_USERMODE);
}

// The sink already connected is not told of a new callback; only bag2_ follows the change at once.
int STDMETHODCALLTYPE OcxContainer::SetCallback(IOcxCallback* callback) {
  if (!Later())
    return 1;
  callback_ = callback;
  bag2_.SetCallback(callback);
  return 0;
}

}  // namespace tolq::ax
