// IUnknown of the fake COM objects of the engine (FakeEngine.h).
#pragma once
#include <windows.h>
#include <objbase.h>

#include "FakeCallLog.h"

namespace tolq::testing {

// IUnknown for a fake COM object: answers IUnknown and the interface's IID; counts
// references without ever deleting the object.
template <class ComInterface>
class FakeComObject : public ComInterface, public FakeObject {
 public:
  using Interface = ComInterface;  // the interface whose slots the fake's constants name

  FakeComObject(const char* kind, const IID& iid) : FakeObject(kind), iid_(iid) {}

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override {
    if (!out)
      return E_POINTER;
    if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, iid_)) {
      *out = static_cast<Interface*>(this);
      AddRef();
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ULONG(++refs_); }
  ULONG STDMETHODCALLTYPE Release() override { return ULONG(--refs_); }

  // References taken through QueryInterface/AddRef and not yet released (0 at the start).
  long RefCount() const { return refs_; }
  Interface* Get() { return this; }

 private:
  IID iid_;
  long refs_ = 0;
};

}  // namespace tolq::testing
