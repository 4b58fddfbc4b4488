// What a host does to show a diagram of the registered engine in a window of its own, without
// a test framework: components placed from element files as the editor places them, the
// window registry, and the attach sequence of a view window. Shared by the editor's tests
// against the real engine and its benchmark.
#pragma once
#include <windows.h>

#include <string>

#include "editor/ComponentNodes.h"
#include "base/Handles.h"
#include "testing/framework/Registration.h"
#include "engine/include/TolqEngine.h"
#include "engine/include/TolqMessages.h"
#include "framework/ViewTransform.h"

namespace tolq::editor::testing {

// The component of a component or element file placed at `centre` with a face of `size`,
// wired to the diagram's generic pins; null when the file cannot be placed.
inline ComponentNode* PlaceComponentFromPath(EngineInstance* instance, ComponentRecord* root, const char* path,
                                             POINT centre, SIZE size) {
  InsertDescription d{};
  int identity = 0;
  const int loaded = instance->LoadElementFile(path, d.words, &identity);
  if (loaded != ENGINE_OK && loaded != ENGINE_W_REPLACED)
    return nullptr;
  d.words[kDescriptionIdentity] = identity;
  d.words[kDescriptionKind] = KIND_DIAGRAM;
  ComponentNode* node = CreateComponentNode(instance, root, centre, d, true);
  if (!node)
    return nullptr;
  BindGenericPins(instance, *root, *node);
  BSTMESSAGE levelUp{STDMSG_LEVELUP, nullptr, 0, nullptr};
  instance->SendToNode(node->elementId, &levelUp);
  int face[2] = {size.cx, size.cy};
  GUIMESSAGE sized{GUIMSG_SIZE, nullptr, 0, face};
  instance->SendGuiToNode(node->elementId, &sized);
  return node;
}

// The component of a staged element file (under gen/), placed as PlaceComponentFromPath does.
inline ComponentNode* PlaceComponentFromFile(EngineInstance* instance, ComponentRecord* root, const char* file,
                                             POINT centre, SIZE size) {
  const std::string path = tolq::testing::StagedPath((std::string("gen/") + file).c_str());
  return PlaceComponentFromPath(instance, root, path.c_str(), centre, size);
}

// A window registry of the registered graphics host; null when there is none.
inline tolq::ComPtr<WindowRegistry> MakeWindowRegistry() {
  void* factory = nullptr;
  if (CoGetClassObject(CLSID_WindowRegistry, CLSCTX_INPROC_SERVER, nullptr, IID_IClassFactory, &factory) != S_OK)
    return {};
  auto registryFactory = tolq::ComPtr<IClassFactory>::Adopt(static_cast<IClassFactory*>(factory));
  void* made = nullptr;
  if (registryFactory->CreateInstance(nullptr, IID_WindowRegistry, &made) != S_OK)
    return {};
  auto registry = tolq::ComPtr<WindowRegistry>::Adopt(static_cast<WindowRegistry*>(made));
  registry->Init(0);
  return registry;
}

// The records a host hands to its diagram when it shows it in a window; they must live as long
// as the diagram is shown there.
struct HostAttachment {
  HWND frame = nullptr;
  ViewTransform identity{};
  int zero = 0;

  // The attach sequence of a host for the diagram of `instance` in `window`; the instance id.
  int Attach(EngineInstance* instance, HWND window, WindowRegistry* registry) {
    registry->AddWindow(window);
    GUIMESSAGE hostWindow{GUIMSG_HOSTWINDOW, nullptr, 0, &window};
    instance->SendGuiMessage(&hostWindow);
    int instanceId = instance->GetId();
    BSTMESSAGE idMessage{STDMSG_INSTANCEID, nullptr, 0, &instanceId};
    instance->SendToRoot(&idMessage);
    tolq::SetIdentityTransform(&identity);
    instance->SetTransform(&identity);
    frame = window;
    GUIMESSAGE attach{GUIMSG_ATTACHHOST, &frame, instanceId, registry};
    instance->SendGuiMessage(&attach);
    GUIMESSAGE display{GUIMSG_DISPLAYON, nullptr, 1, &zero};
    instance->SendGuiMessage(&display);
    BSTMESSAGE editMode{STDMSG_DISPLAYMODE, nullptr, 1, window};
    instance->SendToRoot(&editMode);
    return instanceId;
  }
};

}  // namespace tolq::editor::testing
