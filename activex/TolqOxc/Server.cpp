// The container server's module: one factory for the three container classes (the IID asked
// for chooses the version), and their registration (no threading model).
#include <windows.h>

#include <iterator>

#include "ClassFactory.h"
#include "base/ModuleLock.h"
#include "OcxContainer.h"
#include "ServerRegistration.h"
#include "Sites.h"

namespace {

HINSTANCE g_module = nullptr;

struct RegisteredClass {
  const CLSID* clsid;
  const char* name;
};
constexpr RegisteredClass kClasses[] = {
    {&CLSID_OcxContainer, "OCX Container-Dll"},
    {&CLSID_OcxContainer2, "OCX Container-Dll 2"},
    {&CLSID_OcxContainer3, "OCX Container-Dll 3"},
};

// A container of the version the interface asked for names.
HRESULT MakeContainer(REFIID iid, const void*, IUnknown** object) {
  tolq::ax::ContainerVersion version;
  if (IsEqualIID(iid, IID_IOcxContainer))
    version = tolq::ax::ContainerVersion::kFirst;
  else if (IsEqualIID(iid, IID_IOcxContainer2))
    version = tolq::ax::ContainerVersion::kSecond;
  else if (IsEqualIID(iid, IID_IOcxContainer3))
    version = tolq::ax::ContainerVersion::kThird;
  else
    return E_NOINTERFACE;
  *object = static_cast<IOcxContainer3*>(new (std::nothrow) tolq::ax::OcxContainer(version));
  return *object ? S_OK : E_OUTOFMEMORY;
}

bool IsContainerClass(REFCLSID clsid) {
  for (const RegisteredClass& c : kClasses)
    if (IsEqualCLSID(clsid, *c.clsid))
      return true;
  return false;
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
  if (!IsContainerClass(clsid))
    return CLASS_E_CLASSNOTAVAILABLE;
  const HRESULT hr = tolq::ax::ClassFactory::Serve(MakeContainer, nullptr, iid, out);
  return FAILED(hr) ? E_INVALIDARG : hr;
}

HRESULT STDAPICALLTYPE DllCanUnloadNow() { return tolq::ModuleInUse() ? S_FALSE : S_OK; }

// The first class id and the number of classes: what the registration library asks before it
// registers a server only when it is newer than the one registered for that class.
int STDAPICALLTYPE DllGetInfo(GUID* clsid) {
  if (clsid)
    *clsid = *kClasses[0].clsid;
  return static_cast<int>(std::size(kClasses));
}

HRESULT STDAPICALLTYPE DllRegisterServer() {
  for (const RegisteredClass& c : kClasses)
    if (!tolq::ax::RegisterInprocClass(*c.clsid, c.name, g_module))
      return E_UNEXPECTED;
  return S_OK;
}

HRESULT STDAPICALLTYPE DllUnregisterServer() {
  for (const RegisteredClass& c : kClasses)
    if (!tolq::ax::UnregisterInprocClass(*c.clsid))
      return E_UNEXPECTED;
  return S_OK;
}

// A control site of its own for whoever wants one (no caller in this system); one
// reference, the caller's.
IOleControlSite* WINAPI CreateOleControlSite() { return new (std::nothrow) tolq::ax::ControlSite; }

}  // extern "C"
