// The test implementation of the support classes of generated OLE wrapper classes: calls go
// through IDispatch::GetIDsOfNames and Invoke, events arrive at a sink connected to the
// object's connection point.
#include "ComServices.h"

#include <ocidl.h>

#include <new>
#include <string>

#include "base/ComObject.h"

namespace {

// The receiving end of one connection: every Invoke goes to the wrapper's callback.
class EventSink final : public tolq::ComObject<IDispatch> {
 public:
  explicit EventSink(CSComObjectEventDispatch* owner) : owner_(owner) {}

  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override {
    *count = 0;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT* result,
                                   EXCEPINFO* exception, UINT* argError) override {
    // Deliver reports nothing back, so the event source gets S_OK even for an id that has no
    // callback.
    owner_->Deliver(id, params, result, exception, argError);
    return S_OK;
  }

 private:
  // A plain pointer without ownership; the owner's destructor ends the connection with Unadvise
  // before it deletes the callback table.
  CSComObjectEventDispatch* owner_;
};

}  // namespace

CSComObjectDispatch::~CSComObjectDispatch() {
  if (object_)
    object_->Release();
}

HRESULT CSComObjectDispatch::CreateInstance(REFCLSID clsid, REFIID iid) {
  // One wrapper holds one object for its lifetime: a second creation would overwrite object_ and
  // lose its reference.
  if (object_)
    return E_UNEXPECTED;
  IUnknown* unknown = NULL;
  HRESULT hr = CoCreateInstance(clsid, NULL, CLSCTX_INPROC_SERVER, IID_IUnknown, reinterpret_cast<void**>(&unknown));
  if (FAILED(hr))
    return hr;
  hr = unknown->QueryInterface(iid, reinterpret_cast<void**>(&object_));
  if (FAILED(hr))
    hr = unknown->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&object_));
  // object_ has its own reference from QueryInterface, so the temporary IUnknown goes whether or
  // not an interface was found.
  unknown->Release();
  // The requested id is kept even when the IDispatch fallback was taken, because ConnectToEvents
  // looks up the connection point with it.
  iid_ = iid;
  return hr;
}

// Looks the name up anew on each call and invokes the id it gets. The arguments stand in reverse
// order, as IDispatch expects: for three parameters args[2] is the first and args[0] the last.
HRESULT CSComObjectDispatch::Call(const char* name, WORD flags, int count, VARIANTARG* args, VARIANT* result) {
  if (!object_ || !name || count < 0)
    return E_UNEXPECTED;
  // Room for the terminator as well: "Skaliere" has 8 characters and gets 9 wide ones.
  std::wstring wide(strlen(name) + 1, L'\0');
  mbstowcs(&wide[0], name, wide.size());
  LPOLESTR names[] = {&wide[0]};
  DISPID id = DISPID_UNKNOWN;
  HRESULT hr = object_->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id);
  if (FAILED(hr))
    return hr;
  DISPID put = DISPID_PROPERTYPUT;
  DISPPARAMS params = {args, NULL, static_cast<UINT>(count), 0};
  if (flags == DISPATCH_PROPERTYPUT) {
    // Invoke wants the new value of a property marked as the named argument DISPID_PROPERTYPUT.
    // Named arguments come first in the array, so the mark applies to args[0].
    params.rgdispidNamedArgs = &put;
    params.cNamedArgs = 1;
    result = NULL;
  }
  UINT argError = 0;
  return object_->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, flags, &params, result, NULL, &argError);
}

HRESULT CSComObjectDispatch::InvokeMethod(const char* name, int count, VARIANTARG* args, VARIANT* result) {
  return Call(name, DISPATCH_METHOD, count, args, result);
}

HRESULT CSComObjectDispatch::PropertyGet(const char* name, int count, VARIANTARG* args, VARIANT* result) {
  return Call(name, DISPATCH_PROPERTYGET, count, args, result);
}

HRESULT CSComObjectDispatch::PropertyPut(const char* name, int count, VARIANTARG* args, VARIANT* result) {
  return Call(name, DISPATCH_PROPERTYPUT, count, args, result);
}

CSComObjectEventDispatch::~CSComObjectEventDispatch() {
  // Runs before the base destructor releases object_, so the connection is ended while the wrapper
  // still holds the object.
  if (point_) {
    point_->Unadvise(cookie_);
    point_->Release();
  }
  delete[] callbacks_;
}

HRESULT CSComObjectEventDispatch::ConnectToEvents(EvtCallbackInfo_t* info) {
  // Needs a successful CreateInstance and allows one connection per wrapper. An empty callback
  // list is accepted, a positive count without an array is not.
  if (!object_ || point_ || !info || info->count < 0 || (info->count > 0 && !info->evtCallb))
    return E_UNEXPECTED;
  IConnectionPointContainer* container = NULL;
  HRESULT hr = object_->QueryInterface(IID_IConnectionPointContainer, reinterpret_cast<void**>(&container));
  if (FAILED(hr))
    return hr;
  hr = container->FindConnectionPoint(iid_, &point_);
  container->Release();
  if (FAILED(hr))
    return hr;
  callbacks_ = new (std::nothrow) EvtCallback_t[info->count > 0 ? info->count : 1];
  if (!callbacks_)
    return E_OUTOFMEMORY;
  count_ = info->count;
  // Copied because the caller's array is temporary: SetEvents frees it right after this call.
  for (int i = 0; i < count_; ++i)
    callbacks_[i] = info->evtCallb[i];
  EventSink* sink = new (std::nothrow) EventSink(this);
  if (!sink)
    return E_OUTOFMEMORY;
  hr = point_->Advise(static_cast<IDispatch*>(sink), &cookie_);
  // Gives up the local reference; from here on the connection point's own reference keeps the sink
  // alive.
  sink->Release();
  if (FAILED(hr)) {
    point_->Release();
    // Without a connection there is no valid cookie, and the null pointer keeps the destructor
    // from calling Unadvise with it.
    point_ = NULL;
  }
  return hr;
}

void CSComObjectEventDispatch::Deliver(DISPID event, DISPPARAMS* params, VARIANT* result, EXCEPINFO* exception,
                                       UINT* argError) {
  // With two callbacks, id 1 calls callbacks_[0] and id 2 callbacks_[1]; 0, negative ids and 3 are
  // dropped silently.
  if (event >= 1 && event <= count_ && callbacks_[event - 1].func)
    (this->*callbacks_[event - 1].func)(params, result, exception, argError);
}
