// The MessageEngine COM object: each component library makes one and routes every output
// of its elements through it. Elements of the component framework route through the direct
// path instead (TolqDirect.h), agreed on when the engine creates them.
#pragma once
#include "InterfaceIds.h"
#include "TolqDirect.h"
#include "TolqEngine.h"

namespace tolq::engine {

struct Element;

HRESULT CreateMessageEngine(REFIID iid, void** out);

class MessageEngineImpl final : public ComObject<MessageEngine> {
 public:
  HRESULT STDMETHODCALLTYPE RouteOutput(SCPU* ctx, int elementId, int output, void* data, int size) override;
};

// The engine's entry of the direct path: MessageEngine::RouteOutput for the receiver of the
// innermost delivery.
void TOLQ_DIRECT_ROUTE_CALL RouteDirect(int output, void* data, int size);

// Asks the library object of a newly created element for the direct path; without it the
// element stays on the COM path.
void ConnectDirectPath(Element& element);

}  // namespace tolq::engine
