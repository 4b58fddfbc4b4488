/*
 * Forwards a control's property reads and writes to its owner, either through function pointers
 * with a context value or through a callback object. Without a target the calls succeed and leave
 * the value untouched.
 */
#include "PropertyBag.h"

namespace tolq::ax {

CPropertyBag::~CPropertyBag() {
  if (held_ && references_ != 0)
    held_->Release();
}

void CPropertyBag::ReleaseObjects() {
  // Both fields are cleared before the release, so a call back into the bag during it finds no
  // object, and a second call does nothing.
  IUnknown* held = held_;
  held_ = nullptr;
  second_ = nullptr;
  if (held)
    held->Release();
}

HRESULT STDMETHODCALLTYPE CPropertyBag::QueryInterface(REFIID iid, void** out) {
  if (!out)
    return E_POINTER;
  if (!IsEqualIID(iid, IID_IPropertyBag)) {
    *out = nullptr;
    return E_NOINTERFACE;
  }
  *out = static_cast<IPropertyBag*>(this);
  return S_OK;
}

// InterlockedIncrement returns the new count; minus 1 gives the old one, so the first AddRef
// returns 0.
ULONG STDMETHODCALLTYPE CPropertyBag::AddRef() { return static_cast<ULONG>(InterlockedIncrement(&references_) - 1); }

ULONG STDMETHODCALLTYPE CPropertyBag::Release() { return static_cast<ULONG>(InterlockedDecrement(&references_) + 1); }

HRESULT STDMETHODCALLTYPE CPropertyBag::Read(LPCOLESTR name, VARIANT* value, IErrorLog*) {
  return read_ && context_ ? read_(context_, name, value) : S_OK;
}

HRESULT STDMETHODCALLTYPE CPropertyBag::Write(LPCOLESTR name, VARIANT* value) {
  return write_ && context_ ? write_(context_, name, value) : S_OK;
}

HRESULT STDMETHODCALLTYPE CPropertyBag2::Read(LPCOLESTR name, VARIANT* value, IErrorLog*) {
  return callback_ ? callback_->ReadProperty(name, value) : S_OK;
}

HRESULT STDMETHODCALLTYPE CPropertyBag2::Write(LPCOLESTR name, VARIANT* value) {
  return callback_ ? callback_->WriteProperty(name, value) : S_OK;
}

}  // namespace tolq::ax
