// The support classes that generated OLE wrapper classes derive from, as far as the generated
// code names them: a dispatch client (CreateInstance, InvokeMethod, PropertyGet, PropertyPut)
// and an event receiver that connects its callbacks by position (ConnectToEvents). The header
// belongs to the projects that use the wrappers, not to this system; the build checks the
// generated wrappers against this declaration of it.
#pragma once
#include <windows.h>
#include <oleauto.h>
#include <stdlib.h>
#include <string.h>

class CSComObjectDispatch {
 public:
  virtual ~CSComObjectDispatch() {}
  HRESULT CreateInstance(REFCLSID clsid, REFIID iid);
  HRESULT InvokeMethod(const char* name, int count, VARIANTARG* args, VARIANT* result);
  HRESULT PropertyGet(const char* name, int count, VARIANTARG* args, VARIANT* result);
  HRESULT PropertyPut(const char* name, int count, VARIANTARG* args, VARIANT* result);
};

class CSComObjectEventDispatch;
typedef void (__stdcall CSComObjectEventDispatch::*CallbackFunc_t)(DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*);
struct EvtCallback_t {
  CallbackFunc_t func;
};
struct EvtCallbackInfo_t {
  int count;
  EvtCallback_t* evtCallb;
};

class CSComObjectEventDispatch : public CSComObjectDispatch {
 public:
  // The callbacks in the order of the event interface's members.
  HRESULT ConnectToEvents(EvtCallbackInfo_t* info);
};
