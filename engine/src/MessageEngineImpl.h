// The MessageEngine COM object: each component library makes one and routes every output
// of its elements through it.
#pragma once
#include "InterfaceIds.h"
#include "TolqEngine.h"

namespace tolq::engine {

HRESULT CreateMessageEngine(REFIID iid, void** out);

class MessageEngineImpl final : public ComObject<MessageEngine> {
 public:
  HRESULT STDMETHODCALLTYPE RouteOutput(SCPU* ctx, int elementId, int output, void* data, int size) override;
};

}  // namespace tolq::engine
