// The support classes that generated OLE wrapper classes derive from, as far as the generated
// code names them: a dispatch client (CreateInstance, InvokeMethod, PropertyGet, PropertyPut)
// and an event receiver that connects its callbacks by position (ConnectToEvents). The header
// belongs to the projects that use the wrappers, not to this system; the build checks the
// generated wrappers against this declaration of it, and the tests run them against this
// implementation (ComServices.cpp).
#pragma once
#include <windows.h>
#include <ocidl.h>
#include <oleauto.h>
#include <stdlib.h>
#include <string.h>

// A keyword of the compilers the wrappers were written for; MinGW names it in its GNU modes only.
#ifndef _stdcall
#define _stdcall __stdcall
#endif

class CSComObjectDispatch {
 public:
  CSComObjectDispatch() {}
  virtual ~CSComObjectDispatch();
  // Creates the object and takes its interface iid, or its IDispatch when it has no such
  // interface (an event interface is the object's outgoing one).
  HRESULT CreateInstance(REFCLSID clsid, REFIID iid);
  HRESULT InvokeMethod(const char* name, int count, VARIANTARG* args, VARIANT* result);
  HRESULT PropertyGet(const char* name, int count, VARIANTARG* args, VARIANT* result);
  HRESULT PropertyPut(const char* name, int count, VARIANTARG* args, VARIANT* result);

 protected:
  IDispatch* object_ = NULL;
  IID iid_ = IID_NULL;

 private:
  CSComObjectDispatch(const CSComObjectDispatch&);
  CSComObjectDispatch& operator=(const CSComObjectDispatch&);
  HRESULT Call(const char* name, WORD flags, int count, VARIANTARG* args, VARIANT* result);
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
  CSComObjectEventDispatch() {}
  ~CSComObjectEventDispatch() override;
  // The callbacks in the order of the event interface's members; this implementation takes
  // an event's DISPID as its position counted from 1. Connects to the object's connection
  // point of the interface given to CreateInstance.
  HRESULT ConnectToEvents(EvtCallbackInfo_t* info);
  // Hands an event to its callback.
  void Deliver(DISPID event, DISPPARAMS* params, VARIANT* result, EXCEPINFO* exception, UINT* argError);

 private:
  IConnectionPoint* point_ = NULL;
  DWORD cookie_ = 0;
  int count_ = 0;
  EvtCallback_t* callbacks_ = NULL;
};
