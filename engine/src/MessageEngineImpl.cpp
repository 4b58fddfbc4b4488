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
  engine->Release();
  return hr;
}

HRESULT MessageEngineImpl::RouteOutput(SCPU* ctx, int elementId, int output, void* data, int size) {
  return Dispatcher::Get().RouteOutput(ctx, elementId, output, data, size);
}

}  // namespace tolq::engine
