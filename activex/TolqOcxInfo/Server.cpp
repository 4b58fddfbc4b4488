// The control-information server's module: one class factory for both class ids, and its
// registration (no threading model: the object lives in the apartment that creates it).
#include <windows.h>
#include <olectl.h>

#include <iterator>
#include <string>

#include "ClassFactory.h"
#include "base/ModuleLock.h"
#include "OcxControlInfo.h"
#include "ServerRegistration.h"

namespace {

HINSTANCE g_module = nullptr;

constexpr char kClassName[] = "OCX ControlInfo Dll";
const CLSID* const kClasses[] = {&CLSID_OcxControlInfo, &CLSID_OcxControlInfo2};

// The control-information object, asked for `iid`.
HRESULT MakeControlInfo(REFIID iid, const void*, IUnknown** object) {
  if (!IsEqualIID(iid, IID_IUnknown) && !IsEqualIID(iid, IID_IOcxControlInfo) &&
      !IsEqualIID(iid, IID_IOcxControlInfo2))
    return E_NOINTERFACE;
  *object = static_cast<IOcxControlInfo2*>(new (std::nothrow) tolq::ax::OcxControlInfo);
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
  if (!IsEqualCLSID(clsid, CLSID_OcxControlInfo) && !IsEqualCLSID(clsid, CLSID_OcxControlInfo2))
    return CLASS_E_CLASSNOTAVAILABLE;
  if (!IsEqualIID(iid, IID_IUnknown) && !IsEqualIID(iid, IID_IClassFactory))
    return E_INVALIDARG;
  const HRESULT hr = tolq::ax::ClassFactory::Serve(MakeControlInfo, nullptr, iid, out);
  return hr == E_OUTOFMEMORY ? E_INVALIDARG : hr;
}

HRESULT STDAPICALLTYPE DllCanUnloadNow() { return tolq::ModuleInUse() ? S_FALSE : S_OK; }

// The first class id and the number of classes: what the registration library asks before it
// registers a server only when it is newer than the one registered for that class.
int STDAPICALLTYPE DllGetInfo(GUID* clsid) {
  if (clsid)
    *clsid = *kClasses[0];
  return static_cast<int>(std::size(kClasses));
}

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
