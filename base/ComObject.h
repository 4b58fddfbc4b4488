// IUnknown for the COM objects a module hands out.
//
//   class Service final : public ComObject<GenerationService> { ... };   // one interface
//   class Placer final : public ComObject<PinPlacement, PinPlaceSource> { ... };
//   auto* object = new (std::nothrow) Service;   // starts with one reference, the creator's
//   HRESULT hr = object->QueryInterface(iid, out);
//   object->Release();
//
// QueryInterface answers IID_IUnknown (always through the first interface, so that identity
// holds) and the IID of every listed interface. The reference count and the module's count
// change through interlocked operations; each object holds its module while it lives.
//
// The IID of an interface is __uuidof(Interface) where the system headers declare one; the
// project's own interfaces name theirs once with TOLQ_INTERFACE_ID(Interface, IID_...).
#pragma once
#include <windows.h>
#include <unknwn.h>

#include "ModuleLock.h"

namespace tolq {

template <class Interface>
struct InterfaceId {
  static const IID& Get() { return __uuidof(Interface); }
};

template <class First, class... Rest>
class ComObject : public First, public Rest... {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    if (!out)
      return E_POINTER;
    *out = nullptr;
    if (IsEqualIID(iid, IID_IUnknown))
      *out = static_cast<IUnknown*>(static_cast<First*>(this));
    else
      Find<First, Rest...>(iid, out);
    if (!*out)
      return E_NOINTERFACE;
    AddRef();
    return S_OK;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return static_cast<ULONG>(InterlockedIncrement(&refs_)); }
  ULONG STDMETHODCALLTYPE Release() override {
    const LONG left = InterlockedDecrement(&refs_);
    if (left == 0)
      delete this;
    return static_cast<ULONG>(left);
  }

 protected:
  ComObject() = default;
  virtual ~ComObject() = default;
  ComObject(const ComObject&) = delete;
  ComObject& operator=(const ComObject&) = delete;

 private:
  template <class Interface, class... Others>
  void Find(REFIID iid, void** out) {
    if (IsEqualIID(iid, InterfaceId<Interface>::Get()))
      *out = static_cast<Interface*>(this);
    else if constexpr (sizeof...(Others) > 0)
      Find<Others...>(iid, out);
  }

  LONG refs_ = 1;
  ModuleReference module_;
};

}  // namespace tolq

// Names the IID of one of the project's interfaces for ComObject; at file scope.
#define TOLQ_INTERFACE_ID(Interface, iid)                 \
  template <>                                             \
  struct tolq::InterfaceId<Interface> {                   \
    static const IID& Get() { return iid; }               \
  }
