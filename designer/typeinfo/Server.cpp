// The type-information server's module: one class factory per service class, and the
// registration of both classes (no threading model: an object lives in the apartment that
// creates it).
#include <windows.h>

#include <new>

#include "ComObject.h"
#include "ModuleLock.h"
#include "ServerRegistration.h"
#include "TypeInfoServices.h"

namespace {

HINSTANCE g_module = nullptr;

struct ServiceClass {
  const CLSID* clsid;
  const IID* iid;
  const char* name;
};
constexpr ServiceClass kClasses[] = {
    {&CLSID_OcxTypeInfoService, &IID_OcxTypeInfoService, "Tolq OCX-Typinformation"},
    {&CLSID_ComTypeInfoService, &IID_ComTypeInfoService, "Tolq COM-Typinformation"},
};

const ServiceClass* FindClass(REFCLSID clsid) {
  for (const ServiceClass& service : kClasses)
    if (IsEqualCLSID(clsid, *service.clsid))
      return &service;
  return nullptr;
}

class Factory final : public tolq::ComObject<IClassFactory> {
 public:
  explicit Factory(const ServiceClass& service) : service_(service) {}

  HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID iid, void** out) override {
    if (!out)
      return E_POINTER;
    *out = nullptr;
    if (outer)
      return CLASS_E_NOAGGREGATION;
    if (!IsEqualIID(iid, IID_IUnknown) && !IsEqualIID(iid, *service_.iid))
      return E_NOINTERFACE;
    IUnknown* object = nullptr;
    if (service_.clsid == &CLSID_OcxTypeInfoService)
      object = static_cast<OcxTypeInfoService*>(new (std::nothrow) tolq::typeinfo::OcxTypeInfo);
    else
      object = static_cast<ComTypeInfoService*>(new (std::nothrow) tolq::typeinfo::ComTypeInfo);
    if (!object)
      return E_OUTOFMEMORY;
    const HRESULT hr = object->QueryInterface(iid, out);
    object->Release();
    return hr;
  }
  HRESULT STDMETHODCALLTYPE LockServer(BOOL lock) override {
    if (lock)
      tolq::LockModule();
    else
      tolq::UnlockModule();
    return S_OK;
  }

 private:
  const ServiceClass& service_;
};

}  // namespace

extern "C" {

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, void*) {
  if (reason == DLL_PROCESS_ATTACH) {
    g_module = instance;
    DisableThreadLibraryCalls(instance);
  }
  return TRUE;
}

HRESULT STDAPICALLTYPE DllGetClassObject(REFCLSID clsid, REFIID iid, void** out) {
  if (!out)
    return E_POINTER;
  *out = nullptr;
  const ServiceClass* service = FindClass(clsid);
  if (!service)
    return CLASS_E_CLASSNOTAVAILABLE;
  if (!IsEqualIID(iid, IID_IUnknown) && !IsEqualIID(iid, IID_IClassFactory))
    return E_NOINTERFACE;
  auto* factory = new (std::nothrow) Factory(*service);
  if (!factory)
    return E_OUTOFMEMORY;
  const HRESULT hr = factory->QueryInterface(iid, out);
  factory->Release();
  return hr;
}

HRESULT STDAPICALLTYPE DllCanUnloadNow() { return tolq::ModuleInUse() ? S_FALSE : S_OK; }

HRESULT STDAPICALLTYPE DllRegisterServer() {
  for (const ServiceClass& service : kClasses)
    if (!tolq::ax::RegisterInprocClass(*service.clsid, service.name, g_module))
      return E_UNEXPECTED;
  return S_OK;
}

HRESULT STDAPICALLTYPE DllUnregisterServer() {
  bool removed = true;
  for (const ServiceClass& service : kClasses)
    removed = tolq::ax::UnregisterInprocClass(*service.clsid) && removed;
  return removed ? S_OK : E_UNEXPECTED;
}

}  // extern "C"
