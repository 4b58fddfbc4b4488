/*
 * Puts an existing object behind a COM class factory and registers that factory, so that
 * activation by CLSID reaches the object the test already holds. The constructor creates the
 * factory with one reference and registers it, CreateInstance forwards to the object's
 * QueryInterface, and the destructor revokes before it gives up that reference.
 */
#include "FakeClassRegistration.h"

namespace tolq::testing {

class ScopedClassRegistration::Factory final : public IClassFactory {
 public:
  explicit Factory(IUnknown* object) : object_(object) {}

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override {
    if (!out)
      return E_POINTER;
    if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IClassFactory)) {
      *out = static_cast<IClassFactory*>(this);
      AddRef();
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++refs_; }
  ULONG STDMETHODCALLTYPE Release() override {
    ULONG left = --refs_;
    if (left == 0)
      delete this;
    return left;
  }
  HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID riid, void** out) override {
    if (!out)
      return E_POINTER;
    *out = nullptr;
    if (outer)
      return CLASS_E_NOAGGREGATION;
    // Counted before QueryInterface, so a request for an IID the object refuses still counts,
    // while a null out or an aggregation request does not.
    ++creates_;
    return object_->QueryInterface(riid, out);
  }
  HRESULT STDMETHODCALLTYPE LockServer(BOOL) override { return S_OK; }

  int creates_ = 0;

 private:
  IUnknown* object_;
  // Starts at 1 for the helper's own reference, which ~ScopedClassRegistration releases.
  ULONG refs_ = 1;
};

ScopedClassRegistration::ScopedClassRegistration(REFCLSID clsid, IUnknown* object,
                                                 DWORD context)
    : factory_(new Factory(object)) {
  result_ = CoRegisterClassObject(clsid, factory_, context, REGCLS_MULTIPLEUSE, &cookie_);
}

ScopedClassRegistration::~ScopedClassRegistration() {
  // cookie_ names a registration only when the call succeeded.
  if (SUCCEEDED(result_))
    CoRevokeClassObject(cookie_);
  factory_->Release();
}

int ScopedClassRegistration::CreateCount() const { return factory_->creates_; }

}  // namespace tolq::testing
