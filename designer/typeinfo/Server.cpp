// The type-information server's module: one class factory per service class, and the
// registration of both classes (no threading model: an object lives in the apartment that
// creates it).
#include <windows.h>

#include <new>

#include "activex/serverbase/ClassFactory.h"
#include "base/ModuleLock.h"
#include "activex/serverbase/ServerRegistration.h"
#include "TypeInfoServices.h"

namespace {

// DllMain stores the handle at process attach, and DllRegisterServer passes it on with each class
// it registers.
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

// Returns a pointer into the constant table, which lasts as long as the module, so the entry can
// be handed to the factory as its context.
const ServiceClass* FindClass(REFCLSID clsid) {
  for (const ServiceClass& service : kClasses)
    if (IsEqualCLSID(clsid, *service.clsid))
      return &service;
  return nullptr;
}

// The service object for the class, asked for `iid`.
HRESULT MakeService(REFIID iid, const void* context, IUnknown** object) {
  // The context is the table entry that DllGetClassObject gave to Serve together with this
  // function.
  const auto& service = *static_cast<const ServiceClass*>(context);
  // The interface is checked before anything is allocated, so a refused request leaves no object
  // behind.
  if (!IsEqualIID(iid, IID_IUnknown) && !IsEqualIID(iid, *service.iid))
    return E_NOINTERFACE;
  // Compares addresses, not GUID values, which works because kClasses stores this very address. A
  // further table entry needs its own branch here, or it would be served a ComTypeInfo.
  if (service.clsid == &CLSID_OcxTypeInfoService)
    *object = static_cast<OcxTypeInfoService*>(new (std::nothrow) tolq::typeinfo::OcxTypeInfo);
  else
    *object = static_cast<ComTypeInfoService*>(new (std::nothrow) tolq::typeinfo::ComTypeInfo);
  // Casting a null pointer gives null again, so a failed nothrow allocation in either branch shows
  // up here.
  return *object ? S_OK : E_OUTOFMEMORY;
}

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
  return tolq::ax::ClassFactory::Serve(MakeService, service, iid, out);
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
  // The call stands before `&& removed`, so the second class is still unregistered when the first
  // one failed.
  for (const ServiceClass& service : kClasses)
    removed = tolq::ax::UnregisterInprocClass(*service.clsid) && removed;
  return removed ? S_OK : E_UNEXPECTED;
}

}  // extern "C"
