/*
 * Passes element outputs to the shared Dispatcher, by COM call or by plain function call, and
 * settles for each element which of the two serves it. An element whose library does not agree
 * keeps an empty direct record, which means the COM path.
 */
#include "MessageEngineImpl.h"

#include <new>

#include "Delivery.h"

namespace tolq::engine {

HRESULT CreateMessageEngine(REFIID iid, void** out) {
  if (!out)
    return E_POINTER;
  *out = nullptr;
  auto* engine = new (std::nothrow) MessageEngineImpl;
  if (!engine)
    return E_OUTOFMEMORY;
  const HRESULT hr = engine->QueryInterface(iid, out);
  // Drops the reference held since creation: the caller's then remains, or, after a failed
  // QueryInterface, the engine is freed.
  engine->Release();
  return hr;
}

HRESULT MessageEngineImpl::RouteOutput(SCPU* ctx, int elementId, int output, void* data, int size) {
  return Dispatcher::Get().RouteOutput(ctx, elementId, output, data, size);
}

void TOLQ_DIRECT_ROUTE_CALL RouteDirect(int output, void* data, int size) {
  Dispatcher::Get().RouteDirect(output, data, size);
}

void ConnectDirectPath(Element& element) {
  // Built on the first call and shared by all later ones.
  static const DirectEngineSide kEngineSide{kDirectPathVersion, &RouteDirect, Dispatcher::Get().CurrentDelivery()};
  element.direct = {};
  ComPtr<ITolqDirect> direct;
  if (FAILED(element.library->QueryInterface(IID_ITolqDirect, direct.put_void())) || !direct)
    return;
  DirectElementSide side{};
  // The element's pointer is its mark in a delivery: the low bits must be free for ours.
  if (direct->ConnectDirect(&kEngineSide, element.id, &side) == S_OK && side.element && side.handlers &&
      side.contextLost && (reinterpret_cast<std::uintptr_t>(side.element) & kDirectMarks) == 0)
    element.direct = side;
}

}  // namespace tolq::engine
