// The library's in-process COM server: one COM class per library (CLSID_TOLQ) whose
// objects (CTolqDll, one per element) create, load, save and drive an element object.
//
// Every library supplies, next to its component classes:
//   const CLSID CLSID_TOLQ                      its library CLSID
//   Create_<Class>()                            one creator per component class
//   CreateTolqObject(type, &element)            type number -> new element; E_FAIL unknown
//   GetTolqObjectCount()                        number of component classes
//   LibraryDllMain(instance, reason, reserved)  its own attach and detach work
// and exports by name (module definition file) DllCanUnloadNow, DllGetClassObject,
// DllGetInfo, DllRegisterServer and DllUnregisterServer.
#pragma once
#include <windows.h>
#include <objbase.h>

#include "base/ComObject.h"
#include "ElemObject.h"
#include "engine/include/TolqDirect.h"
#include "engine/include/TolqEngine.h"

TOLQ_INTERFACE_ID(ITolqDll, IID_ITolqDll);
TOLQ_INTERFACE_ID(ITolqDirect, IID_ITolqDirect);

// ---- Supplied by each library -----------------------------------------------------------
// C linkage, as DEFINE_GUID under INITGUID gives the definition of a generated library.
EXTERN_C const CLSID CLSID_TOLQ;
HRESULT CreateTolqObject(int type, CElemObjectUnknown** element);
int GetTolqObjectCount();
BOOL LibraryDllMain(HINSTANCE instance, DWORD reason, LPVOID reserved);

// ---- The COM server ---------------------------------------------------------------------
// Objects start with one reference, their creator's.
class CTolqDllSrvFactory final : public tolq::ComObject<IClassFactory> {
 public:
  HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID riid, void** ppv) override;
  HRESULT STDMETHODCALLTYPE LockServer(BOOL lock) override;
};

// A framework element also answers ITolqDirect: the engine that created it delivers to it and
// takes its outputs directly.
class CTolqDll : public tolq::ComObject<ITolqDll, ITolqDirect> {
 public:
  CTolqDll() = default;
  ~CTolqDll() override;

  // 0 created, 1 the library created no element, else CreateTolqObject's failure;
  // E_UNEXPECTED once the direct path is connected (the engine holds the element).
  HRESULT STDMETHODCALLTYPE CreateElement(int type) override;
  HRESULT STDMETHODCALLTYPE LoadElement(void* buf, int len) override;
  HRESULT STDMETHODCALLTYPE SaveElement(void** buf, int* len) override;
  HRESULT STDMETHODCALLTYPE DeliverMessage(SCPU* ctx, int elementId, int input, void* data,
                                           int size) override;
  HRESULT STDMETHODCALLTYPE ConnectDirect(const DirectEngineSide* engine, int elementId,
                                          DirectElementSide* out) override;

  CElemObjectUnknown* Element() const { return element_; }

 private:
  CElemObjectUnknown* element_ = nullptr;
  CElemObjectBase* framework_ = nullptr;  // element_ when it is a framework element: no virtual call
  bool direct_ = false;                   // the direct path is connected
};

// The library's live objects plus server locks.
LONG GetLibraryLockCount();

extern "C" {
HRESULT STDAPICALLTYPE DllGetClassObject(REFCLSID rclsid, REFIID riid, void** ppv);
HRESULT STDAPICALLTYPE DllCanUnloadNow();
int STDAPICALLTYPE DllGetInfo(GUID* clsid);
HRESULT STDAPICALLTYPE DllRegisterServer();
HRESULT STDAPICALLTYPE DllUnregisterServer();
BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved);
}
