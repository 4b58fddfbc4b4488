/*
 * Serves the library's elements over COM. DllGetClassObject hands out a factory, the factory makes
 * CTolqDll objects, and each of these owns at most one element, which CreateElement makes. Until
 * then loading and saving do nothing and delivering a message fails. Once ConnectDirect has
 * succeeded the element can no longer be replaced. DllMain sets up the framework's shared state at
 * attach and takes it down at detach.
 */
#include "LibraryServer.h"

#include <cstring>
#include <new>
#include <string>

#include "EngineServices.h"
#include "base/Handles.h"
#include "LibraryState.h"
#include "base/RegistryValue.h"
#include "Module.h"
#include "SubclassRegistry.h"
#include "WindowMap.h"

namespace {

std::string ClsidKey() { return tolq::ClassKeyOf(CLSID_TOLQ); }

// The size counts the terminating null, as REG_SZ data needs: "Apartment" is written as 10 bytes.
bool SetText(HKEY key, const char* name, const char* text) {
  return RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text),
                        DWORD(std::strlen(text) + 1)) == ERROR_SUCCESS;
}

// Opens the key if it exists already, so registering a second time overwrites the values instead
// of failing.
bool CreateKey(HKEY parent, const char* name, tolq::UniqueRegKey* key) {
  // RegCreateKeyExA takes the class name as a non-const pointer, to which a literal does not
  // convert.
  char emptyClass[] = "";
  return RegCreateKeyExA(parent, name, 0, emptyClass, REG_OPTION_NON_VOLATILE,
                         KEY_READ | KEY_SET_VALUE | KEY_CREATE_SUB_KEY, nullptr, key->put(),
                         nullptr) == ERROR_SUCCESS;
}

}  // namespace

LONG GetLibraryLockCount() { return tolq::ModuleLockCount(); }

// ---------------------------------------------------------------------------------------
// CTolqDllSrvFactory
// ---------------------------------------------------------------------------------------
HRESULT STDMETHODCALLTYPE CTolqDllSrvFactory::CreateInstance(IUnknown* outer, REFIID riid, void** ppv) {
  if (!ppv)
    return E_POINTER;
  *ppv = nullptr;
  if (outer)
    return CLASS_E_NOAGGREGATION;
  auto* object = new (std::nothrow) CTolqDll;
  if (!object)
    return E_OUTOFMEMORY;
  const HRESULT hr = object->QueryInterface(riid, ppv);
  // Gives up the creator's reference. The caller's own came from QueryInterface; if that failed,
  // this one was the last and the object goes away here.
  object->Release();
  return FAILED(hr) ? E_NOINTERFACE : S_OK;
}

HRESULT STDMETHODCALLTYPE CTolqDllSrvFactory::LockServer(BOOL lock) {
  lock ? tolq::LockModule() : tolq::UnlockModule();
  return S_OK;
}

// ---------------------------------------------------------------------------------------
// CTolqDll
// ---------------------------------------------------------------------------------------
CTolqDll::~CTolqDll() { delete element_; }

HRESULT STDMETHODCALLTYPE CTolqDll::CreateElement(int type) {
  if (direct_)
    return E_UNEXPECTED;
  CElemObjectUnknown* created = nullptr;
  HRESULT result;
  // A C++ exception must not cross the COM interface, so it becomes a result code here.
  try {
    result = CreateTolqObject(type, &created);
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  } catch (...) {
    return E_FAIL;
  }
  if (FAILED(result))
    return result;
  // 1 is a success code to FAILED() and SUCCEEDED(); a caller has to compare with S_OK to notice
  // that there is no element.
  if (!created)
    return 1;
  // The old element goes only now that the new one exists, so a failed call leaves the object as
  // it was.
  delete element_;
  element_ = created;
  // Null for an element not derived from CElemObjectBase: DeliverMessage then takes the virtual
  // call and ConnectDirect refuses.
  framework_ = dynamic_cast<CElemObjectBase*>(created);
  return S_OK;
}

HRESULT STDMETHODCALLTYPE CTolqDll::LoadElement(void* buf, int len) {
  if (element_)
    element_->LoadState(buf, len);
  return S_OK;
}

HRESULT STDMETHODCALLTYPE CTolqDll::SaveElement(void** buf, int* len) {
  if (!buf || !len)
    return E_POINTER;
  *buf = nullptr;
  *len = 0;
  // Without an element the caller gets S_OK with the null buffer and zero length set above.
  if (element_)
    element_->SaveState(buf, len);
  return S_OK;
}

HRESULT STDMETHODCALLTYPE CTolqDll::DeliverMessage(SCPU* ctx, int elementId, int input, void* data,
                                                   int size) {
  if (framework_) [[likely]]
    return framework_->MessageToElObj(ctx, elementId, input, data);
  return element_ ? element_->MessageToElObj(ctx, elementId, input, data) : E_FAIL;
}

// The tests run from left to right, so each pointer is checked before it is read, and the element
// is asked last, when the engine's side is known to be complete.
HRESULT STDMETHODCALLTYPE CTolqDll::ConnectDirect(const DirectEngineSide* engine, int elementId,
                                                  DirectElementSide* out) {
  // The version first: an engine of another version may hand a record of another shape.
  if (!engine || !out || engine->version != kDirectPathVersion || !engine->route || !engine->current ||
      !*engine->current || !framework_ || !framework_->ConnectDirect(*engine, elementId, out))
    return E_NOINTERFACE;
  // Set only after the element has accepted; a refused connection leaves CreateElement usable.
  direct_ = true;
  return S_OK;
}

// ---------------------------------------------------------------------------------------
// Exports
// ---------------------------------------------------------------------------------------
extern "C" {

HRESULT STDAPICALLTYPE DllGetClassObject(REFCLSID rclsid, REFIID riid, void** ppv) {
  if (!IsEqualCLSID(rclsid, CLSID_TOLQ))
    return CLASS_E_CLASSNOTAVAILABLE;
  if (!ppv)
    return E_POINTER;
  auto* factory = new (std::nothrow) CTolqDllSrvFactory;
  if (!factory)
    return E_OUTOFMEMORY;
  const HRESULT hr = factory->QueryInterface(riid, ppv);
  factory->Release();
  return FAILED(hr) ? E_INVALIDARG : S_OK;
}

HRESULT STDAPICALLTYPE DllCanUnloadNow() { return tolq::ModuleInUse() ? S_FALSE : S_OK; }

int STDAPICALLTYPE DllGetInfo(GUID* clsid) {
  if (clsid)
    *clsid = CLSID_TOLQ;
  return GetTolqObjectCount();
}

// Writes the class name as the class key's default value (null name), then the DLL's path and
// threading model below InprocServer32. "Apartment" makes COM call an object on the thread that
// created it. The first failure ends the work; keys written by then remain.
HRESULT STDAPICALLTYPE DllRegisterServer() {
  const std::string key = ClsidKey();
  tolq::UniqueRegKey classKey;
  if (!CreateKey(HKEY_CLASSES_ROOT, key.c_str(), &classKey) ||
      !SetText(classKey.get(), nullptr, tolq::kComponentLibraryClassName))
    return E_UNEXPECTED;
  tolq::UniqueRegKey serverKey;
  if (!CreateKey(classKey.get(), "InprocServer32", &serverKey))
    return E_UNEXPECTED;
  char path[261] = {};
  if (GetModuleFileNameA(tolq::ModuleInstance(), path, sizeof path) == 0 ||
      !SetText(serverKey.get(), nullptr, path) ||
      !SetText(serverKey.get(), "ThreadingModel", "Apartment"))
    return E_UNEXPECTED;
  return S_OK;
}

// The subkey goes first, because RegDeleteKeyA refuses a key that still has subkeys. If the subkey
// is missing, as on a second call, the class key is not tried and the result is E_UNEXPECTED.
HRESULT STDAPICALLTYPE DllUnregisterServer() {
  const std::string key = ClsidKey();
  if (RegDeleteKeyA(HKEY_CLASSES_ROOT, (key + "\\InprocServer32").c_str()) != ERROR_SUCCESS ||
      RegDeleteKeyA(HKEY_CLASSES_ROOT, key.c_str()) != ERROR_SUCCESS)
    return E_UNEXPECTED;
  return S_OK;
}

// Nothing under the loader lock may wait, show a box or call into another module that is
// perhaps gone already: at process termination (reserved non-null) the engine objects are
// left to the process's end and no window procedure is restored.
BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved) {
  switch (reason) {
    case DLL_PROCESS_ATTACH:
      // Must run during attach: it looks at the windows of the calling thread, which here is the
      // one that loads the library.
      tolq::DetectRuntimeMode();
      CreateHwndMap();
      return LibraryDllMain(instance, reason, reserved);
    case DLL_PROCESS_DETACH: {
      const bool unloading = reserved == nullptr;
      FreeHwndMap();
      FreeSubclassRegistry(unloading);
      BOOL result = LibraryDllMain(instance, DLL_PROCESS_DETACH, reserved);
      // These go last, after the library's own detach work, and only when the DLL is unloaded
      // while the process lives on.
      if (unloading) {
        tolq::ReleaseMessageEngine();
        tolq::ReleaseSystemService();
      }
      return result;
    }
    default:
      return LibraryDllMain(instance, reason, reserved);
  }
}

}  // extern "C"
