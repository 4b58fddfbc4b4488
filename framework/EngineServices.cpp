/*
 * Creates two COM objects in process on first demand and holds a reference to each until its
 * release function runs. The getters lend raw pointers, which callers must not use after that
 * release.
 */
#include "EngineServices.h"

#include <objbase.h>

#include <optional>

#include "base/Handles.h"

namespace tolq {

namespace {

// Empty until the first use and after release; holds null after a failed creation.
std::optional<ComPtr<SystemService>> systemService;
ComPtr<MessageEngine> messageEngine;

template <class T>
ComPtr<T> CreateInProcess(const CLSID& clsid, const IID& iid) {
  void* object = nullptr;
  if (FAILED(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, iid, &object)))
    return nullptr;
  // CoCreateInstance returns an already counted reference, so it is adopted rather than counted
  // again.
  return ComPtr<T>::Adopt(static_cast<T*>(object));
}

}  // namespace

SystemService* GetSystemService() {
  if (!systemService)
    systemService = CreateInProcess<SystemService>(CLSID_SystemService, IID_SystemService);
  return systemService->get();
}

void ReleaseSystemService() { systemService.reset(); }

MessageEngine* detail::heldMessageEngine = nullptr;

MessageEngine* GetMessageEngine() {
  if (!messageEngine)
    messageEngine = CreateInProcess<MessageEngine>(CLSID_MessageEngine, IID_MessageEngine);
  detail::heldMessageEngine = messageEngine.get();
  return detail::heldMessageEngine;
}

void ReleaseMessageEngine() {
  // Cleared first, so code reached during the object's final release no longer finds it.
  detail::heldMessageEngine = nullptr;
  messageEngine.reset();
}

}  // namespace tolq
