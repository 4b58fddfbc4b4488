// The MessageEngine COM object: each component library makes one and routes every output
// of its elements through it.
#pragma once
#include "ModuleLock.h"
#include "TolqEngine.h"

namespace tolq::engine {

HRESULT CreateMessageEngine(REFIID iid, void** out);

class MessageEngineImpl final : public MessageEngine {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override;
  ULONG STDMETHODCALLTYPE AddRef() override { return ++refs_; }
  ULONG STDMETHODCALLTYPE Release() override;
  HRESULT STDMETHODCALLTYPE RouteOutput(SCPU* ctx, int elementId, int output, void* data, int size) override;

 private:
  LONG refs_ = 1;
  ModuleReference module_;
};

}  // namespace tolq::engine
