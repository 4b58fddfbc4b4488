// The property bags a hosted control saves itself into and loads itself from.
//
// CPropertyBag hands each Read and Write to a read or write function of its owner, with the
// owner's context value; CPropertyBag2 hands them to the owner's IOcxCallback instead.
// Both belong to their owner, who deletes them: QueryInterface answers IPropertyBag without
// adding a reference, AddRef and Release count without ever deleting the bag and return the
// count before the change (the hosting components rely on exactly this).
#pragma once
#include <windows.h>
#include <ocidl.h>

#include "OcxInterfaces.h"

namespace tolq::ax {

class CPropertyBag : public IPropertyBag {
 public:
  CPropertyBag() = default;
  virtual ~CPropertyBag();
  CPropertyBag(const CPropertyBag&) = delete;
  CPropertyBag& operator=(const CPropertyBag&) = delete;

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override;
  ULONG STDMETHODCALLTYPE AddRef() override;
  ULONG STDMETHODCALLTYPE Release() override;
  // The read or write function with the context value, when both are set; else 0.
  HRESULT STDMETHODCALLTYPE Read(LPCOLESTR name, VARIANT* value, IErrorLog* log) override;
  HRESULT STDMETHODCALLTYPE Write(LPCOLESTR name, VARIANT* value) override;

  void SetContext(OcxContext context) { context_ = context; }
  // The bag takes over one reference of the object.
  void SetHeldObject(IUnknown* object) { held_ = object; }
  void SetSecondObject(IUnknown* object) { second_ = object; }
  // Lets go of the held object whatever the count, and forgets the second one: the owner
  // ends the bag's use of them (before it ends the control they belong to).
  void ReleaseObjects();
  void SetReadFunction(OcxPropertyHandler read) { read_ = read; }
  void SetWriteFunction(OcxPropertyHandler write) { write_ = write; }

  LONG References() const { return references_; }

 private:
  LONG references_ = 0;
  OcxContext context_ = 0;
  IUnknown* held_ = nullptr;
  IUnknown* second_ = nullptr;  // not owned
  OcxPropertyHandler read_ = nullptr;
  OcxPropertyHandler write_ = nullptr;
};

class CPropertyBag2 : public CPropertyBag {
 public:
  // The callback's ReadProperty and WriteProperty; 0 without a callback.
  HRESULT STDMETHODCALLTYPE Read(LPCOLESTR name, VARIANT* value, IErrorLog* log) override;
  HRESULT STDMETHODCALLTYPE Write(LPCOLESTR name, VARIANT* value) override;
  // Kept without a reference of its own: the owner outlives the bag.
  void SetCallback(IOcxCallback* callback) { callback_ = callback; }

 private:
  IOcxCallback* callback_ = nullptr;
};

}  // namespace tolq::ax
