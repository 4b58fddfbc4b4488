// Registers an object of the test process under a real CLSID with CoRegisterClassObject, so
// that CoCreateInstance / CoGetClassObject in the code under test find it (for example a
// FakeSystemService under CLSID_SystemService). Revoked when the helper is destroyed.
#pragma once
#include <windows.h>
#include <objbase.h>

namespace tolq::testing {

class ScopedClassRegistration {
 public:
  // The class factory hands out `object` itself (QueryInterface for the requested IID);
  // the object must outlive the registration.
  ScopedClassRegistration(REFCLSID clsid, IUnknown* object,
                          DWORD context = CLSCTX_INPROC_SERVER);
  ~ScopedClassRegistration();
  ScopedClassRegistration(const ScopedClassRegistration&) = delete;
  ScopedClassRegistration& operator=(const ScopedClassRegistration&) = delete;

  HRESULT Result() const { return result_; }
  bool Registered() const { return SUCCEEDED(result_); }
  // Number of IClassFactory::CreateInstance calls the factory answered.
  int CreateCount() const;

 private:
  class Factory;
  Factory* factory_ = nullptr;
  DWORD cookie_ = 0;
  HRESULT result_ = E_FAIL;
};

}  // namespace tolq::testing
