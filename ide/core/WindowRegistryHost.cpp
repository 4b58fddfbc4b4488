/*
 * Keeps the process's single WindowRegistry in a function-local static pointer that creation
 * fills, lookup reads and release empties, so a later creation starts afresh.
 */
#include "ide/core/WindowRegistryHost.h"

#include <objbase.h>

#include "base/Handles.h"

namespace {
tolq::ComPtr<WindowRegistry>& Registry() {
  static tolq::ComPtr<WindowRegistry> registry;
  return registry;
}
}  // namespace

WindowRegistry* CreateWindowRegistry() {
  auto& registry = Registry();
  if (registry)
    return registry.get();
  void* factoryPointer = nullptr;
  // COM must already be initialised on the calling thread.
  if (FAILED(CoGetClassObject(CLSID_WindowRegistry, CLSCTX_INPROC_SERVER, nullptr, IID_IClassFactory,
                              &factoryPointer)) ||
      !factoryPointer)
    return nullptr;
  auto factory = tolq::ComPtr<IClassFactory>::Adopt(static_cast<IClassFactory*>(factoryPointer));
  void* object = nullptr;
  if (FAILED(factory->CreateInstance(nullptr, IID_WindowRegistry, &object)) || !object)
    return nullptr;
  // The pointer is stored only after both COM steps succeed, so a failure leaves it empty for
  // another attempt.
  registry = tolq::ComPtr<WindowRegistry>::Adopt(static_cast<WindowRegistry*>(object));
  registry->Init(0);
  return registry.get();
}

WindowRegistry* GetWindowRegistry() { return Registry().get(); }

void ReleaseWindowRegistry() { Registry().reset(); }
