/*
 * Turns a creation function into a COM class factory: Serve hands out the factory, whose
 * CreateInstance calls that function and queries the new object.
 */
#include "ClassFactory.h"

#include <new>

#include "base/ModuleLock.h"

namespace tolq::ax {

HRESULT STDMETHODCALLTYPE ClassFactory::CreateInstance(IUnknown* outer, REFIID iid, void** out) {
  if (!out)
    return E_POINTER;
  *out = nullptr;
  if (outer)
    return CLASS_E_NOAGGREGATION;
  IUnknown* object = nullptr;
  const HRESULT made = make_(iid, context_, &object);
  if (FAILED(made))
    return made;
  if (!object)
    return E_OUTOFMEMORY;
  const HRESULT hr = object->QueryInterface(iid, out);
  // Drops the creation reference; after a successful query the caller's own remains, after a
  // failed one the object goes away here.
  object->Release();
  return hr;
}

HRESULT STDMETHODCALLTYPE ClassFactory::LockServer(BOOL lock) {
  if (lock)
    tolq::LockModule();
  else
    tolq::UnlockModule();
  return S_OK;
}

HRESULT ClassFactory::Serve(Make make, const void* context, REFIID iid, void** out) {
  auto* factory = new (std::nothrow) ClassFactory(make, context);
  if (!factory)
    return E_OUTOFMEMORY;
  const HRESULT hr = factory->QueryInterface(iid, out);
  factory->Release();
  return hr;
}

}  // namespace tolq::ax
