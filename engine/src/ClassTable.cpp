/*
 * Pairs the CLSID of a creatable class with the function that makes its object, and wraps such a
 * function in a COM class factory. A factory holds nothing but that function pointer:
 * CreateInstance passes the requested interface straight to it and returns its result unchanged.
 */
#include "ClassTable.h"

#include "base/ComObject.h"
#include "TolqEngine.h"
#include "GenerationObjects.h"
#include "MessageEngineImpl.h"
#include "base/ModuleLock.h"
#include "SystemServiceImpl.h"
#include "TypeLibraryMaker.h"
#include "WindowRegistry.h"

namespace tolq::engine {

namespace {

class ClassFactory final : public ComObject<IClassFactory> {
 public:
  explicit ClassFactory(CreateInstanceFn create) : create_(create) {}

  HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID iid, void** out) override {
    // The caller's pointer is cleared before the aggregation test, so a refused request leaves
    // null there and not an old value.
    if (!out)
      return E_POINTER;
    *out = nullptr;
    if (outer)
      return CLASS_E_NOAGGREGATION;
    return create_(iid, out);
  }
  HRESULT STDMETHODCALLTYPE LockServer(BOOL lock) override {
    lock ? LockModule() : UnlockModule();
    return S_OK;
  }

 private:
  CreateInstanceFn create_;
};

}  // namespace

IClassFactory* NewClassFactory(CreateInstanceFn create) { return new ClassFactory(create); }

// Readers walk the table up to the null CLSID, so a new class goes above that last row.
const EngineClass kEngineClasses[] = {
    {&CLSID_SystemService, "SystemService", &CreateSystemService},
    {&CLSID_MessageEngine, "MessageEngine", &CreateMessageEngine},
    {&CLSID_WindowRegistry, "WindowRegistry", &CreateWindowRegistry},
    {&CLSID_GenerationService, "GenerationService", &CreateGenerationService},
    {&CLSID_GenerationTransaction, "GenerationTransaction", &CreateGenerationTransaction},
    {&CLSID_GenerationCancel, "GenerationCancel", &CreateGenerationCancel},
    {&CLSID_PinPlacement, "PinPlacement", &CreatePinPlacement},
    {&CLSID_PinDefinition, "PinDefinition", &CreatePinDefinition},
    {&CLSID_FormatDescription, "FormatDescription", &CreateFormatDescription},
    {&CLSID_TypeLibraryMaker, "TypeLibraryMaker", &CreateTypeLibraryMaker},
    {nullptr, nullptr, nullptr},
};

}  // namespace tolq::engine
