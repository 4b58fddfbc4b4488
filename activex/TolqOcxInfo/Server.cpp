// The control-information server's module: one class factory for both class ids, and its
// registration (no threading model: the object lives in the apartment that creates it).
#include <windows.h>
#include <olectl.h>

#include <string>

#include "ComObject.h"
#include "ModuleLock.h"
#include "OcxControlInfo.h"
#include "ServerRegistration.h"

namespace {

HINSTANCE g_module = nullptr;

constexpr char kClassName[] = "OCX ControlInfo Dll";
const CLSID* const kClasses[] = {&CLSID_OcxControlInfo, &CLSID_OcxControlInfo2};

class Factory final : public tolq::ComObject<IClassFactory> {
 public:
  HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID iid, void** out) override {
    if (!out)
      return E_POINTER;
    *out = nullptr;
    if (outer)
      return CLASS_E_NOAGGREGATION;
    if (!IsEqualIID(iid, IID_IUnknown) && !IsEqualIID(iid, IID_IOcxControlInfo) &&
        !IsEqualIID(iid, IID_IOcxControlInfo2))
      return E_NOINTERFACE;
    auto* object = new (std::nothrow) tolq::ax::OcxControlInfo;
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
  if (!IsEqualCLSID(clsid, CLSID_OcxControlInfo) && !IsEqualCLSID(clsid, CLSID_OcxControlInfo2))
    return CLASS_E_CLASSNOTAVAILABLE;
  if (!IsEqualIID(iid, IID_IUnknown) && !IsEqualIID(iid, IID_IClassFactory))
    return E_INVALIDARG;
  auto* factory = new (std::nothrow) Factory;
  if (!factory)
    return E_INVALIDARG;
  const HRESULT hr = factory->QueryInterface(iid, out);
  factory->Release();
  return hr;
}

HRESULT STDAPICALLTYPE DllCanUnloadNow() { return tolq::ModuleInUse() ? S_FALSE : S_OK; }

HRESULT STDAPICALLTYPE DllRegisterServer() {
  for (const CLSID* clsid : kClasses)
    if (!tolq::ax::RegisterInprocClass(*clsid, kClassName, g_module))
      return E_UNEXPECTED;
  return S_OK;
}

HRESULT STDAPICALLTYPE DllUnregisterServer() {
  bool removed = true;
  for (const CLSID* clsid : kClasses)
    removed = tolq::ax::UnregisterInprocClass(*clsid) && removed;
  return removed ? S_OK : E_UNEXPECTED;
}

}  // extern "C"
