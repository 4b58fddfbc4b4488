// In-process COM server entry points of TolqEngine.dll.
#include <windows.h>
#include <objbase.h>
#include <shlwapi.h>
#include <olectl.h>

#include <cstdio>
#include <string>

#include "ClassTable.h"
#include "base/Handles.h"
#include "base/ModuleLock.h"

namespace tolq::engine {
namespace {

// Set on process attach; DllRegisterServer needs it to find the DLL's own path.
HMODULE g_module = nullptr;

std::string ClsidKey(const CLSID& clsid) {
  // A GUID in braces takes 38 characters and the closing zero, so 40 are enough.
  wchar_t wide[40];
  StringFromGUID2(clsid, wide, 40);
  char narrow[40];
  WideCharToMultiByte(CP_ACP, 0, wide, -1, narrow, sizeof narrow, nullptr, nullptr);
  return std::string("CLSID\\") + narrow;
}

bool SetValue(HKEY key, const char* name, const std::string& value) {
  // The size of REG_SZ data includes the closing zero, hence the + 1. A null name sets the key's
  // default value.
  return RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                        DWORD(value.size() + 1)) == ERROR_SUCCESS;
}

HRESULT RegisterClass(const EngineClass& c, const std::string& path) {
  UniqueRegKey key, server;
  std::string clsid = ClsidKey(*c.clsid);
  // The chain stops at the first step that fails; keys and values written before it remain.
  if (RegCreateKeyExA(HKEY_CLASSES_ROOT, clsid.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr,
                      key.put(), nullptr) != ERROR_SUCCESS ||
      !SetValue(key.get(), nullptr, c.name) ||
      RegCreateKeyExA(key.get(), "InprocServer32", 0, nullptr, 0, KEY_WRITE, nullptr, server.put(),
                      nullptr) != ERROR_SUCCESS ||
      !SetValue(server.get(), nullptr, path) || !SetValue(server.get(), "ThreadingModel", "Apartment"))
    return SELFREG_E_CLASS;
  return S_OK;
}

}  // namespace
}  // namespace tolq::engine

using namespace tolq::engine;

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) {
    g_module = instance;
    DisableThreadLibraryCalls(instance);
  }
  return TRUE;
}

extern "C" HRESULT STDAPICALLTYPE DllGetClassObject(REFCLSID clsid, REFIID iid, void** out) {
  if (!out)
    return E_POINTER;
  *out = nullptr;
  // The table ends at the entry whose clsid is null.
  for (const EngineClass* c = kEngineClasses; c->clsid; ++c) {
    if (*c->clsid == clsid) {
      auto factory = tolq::ComPtr<IClassFactory>::Adopt(NewClassFactory(c->create));
      // The smart pointer drops its reference on return, so only the one that QueryInterface gives
      // the caller can keep the factory alive.
      return factory->QueryInterface(iid, out);
    }
  }
  return CLASS_E_CLASSNOTAVAILABLE;
}

extern "C" HRESULT STDAPICALLTYPE DllCanUnloadNow() { return tolq::ModuleInUse() ? S_FALSE : S_OK; }

extern "C" HRESULT STDAPICALLTYPE DllRegisterServer() {
  char path[MAX_PATH];
  DWORD length = GetModuleFileNameA(g_module, path, MAX_PATH);
  // A path that does not fit is cut short and reported with the buffer size as its length, so
  // MAX_PATH counts as failure too.
  if (length == 0 || length >= MAX_PATH)
    return SELFREG_E_CLASS;
  for (const EngineClass* c = kEngineClasses; c->clsid; ++c) {
    if (HRESULT hr = RegisterClass(*c, path); FAILED(hr))
      return hr;
  }
  return S_OK;
}

extern "C" HRESULT STDAPICALLTYPE DllUnregisterServer() {
  // Deletes each key with its subkeys, InprocServer32 among them. Results are ignored, so a class
  // that was not registered does not stop the rest.
  for (const EngineClass* c = kEngineClasses; c->clsid; ++c)
    SHDeleteKeyA(HKEY_CLASSES_ROOT, ClsidKey(*c->clsid).c_str());
  return S_OK;
}
