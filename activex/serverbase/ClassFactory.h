// The class factory of an in-process server: `make` creates the object for the interface
// asked for, the factory does the rest of IClassFactory (no aggregation, the module lock).
#pragma once
#include <windows.h>

#include "base/ComObject.h"

namespace tolq::ax {

class ClassFactory final : public tolq::ComObject<IClassFactory> {
 public:
  // A new object for `iid` with one reference in *object: S_OK, else the error to answer
  // (E_NOINTERFACE for an interface the class does not have, E_OUTOFMEMORY).
  using Make = HRESULT (*)(REFIID iid, const void* context, IUnknown** object);

  ClassFactory(Make make, const void* context) : make_(make), context_(context) {}

  HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID iid, void** out) override;
  HRESULT STDMETHODCALLTYPE LockServer(BOOL lock) override;

  // A new factory asked for `iid` (the rest of DllGetClassObject once the class is known):
  // E_OUTOFMEMORY when it could not be made, else what its QueryInterface answers.
  static HRESULT Serve(Make make, const void* context, REFIID iid, void** out);

 private:
  Make make_;
  const void* context_;
};

}  // namespace tolq::ax
