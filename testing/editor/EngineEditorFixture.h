// A new diagram of the registered engine whose editor element is TolqEdit's, with components
// placed from element files as the editor places them, attached to a host's view window in
// the order a host attaches, and driven with the host's mouse records.
#pragma once
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "editor/ComponentNodes.h"
#include "EditorHost.h"
#include "editor/EditorLibrary.h"
#include "editor/ElemObjectUIEditRun.h"
#include "base/Handles.h"
#include "testing/framework/HostWindow.h"
#include "testing/framework/Registration.h"
#include "engine/include/TolqEngine.h"
#include "engine/include/TolqMessages.h"
#include "framework/ViewTransform.h"

namespace tolq::editor::testing {

// A key held for the editor, which reads the asynchronous key state.
class HeldKey {
 public:
  explicit HeldKey(WORD key) : key_(key) { Press(0); }
  ~HeldKey() { Press(KEYEVENTF_KEYUP); }
  HeldKey(const HeldKey&) = delete;
  HeldKey& operator=(const HeldKey&) = delete;

 private:
  void Press(DWORD flags) const {
    INPUT input{};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = key_;
    input.ki.dwFlags = flags;
    SendInput(1, &input, sizeof input);
  }
  WORD key_;
};

// A new diagram of the registered engine whose editor element is TolqEdit's type 1.
class NewEngineDiagram : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(CoCreateInstance(CLSID_SystemService, nullptr, CLSCTX_INPROC_SERVER, IID_SystemService,
                               service_.put_void()),
              S_OK);
    service_->SetLoopThresholds(0, 0);
    EngineInstance* created = nullptr;
    ASSERT_EQ(service_->NewDiagram("editor.wvr", &created), ENGINE_OK);
    instance_ = tolq::ComPtr<EngineInstance>::Adopt(created);
    int id = -1, identity = -1;
    ASSERT_EQ(CreateElementOf(*instance_.get(), CLSID_TolqEdit, 1, &id, &identity), ENGINE_OK);
  }

  tolq::ComPtr<SystemService> service_;
  tolq::ComPtr<EngineInstance> instance_;
};

class EngineEditor : public NewEngineDiagram {
 protected:
  static constexpr int kWidth = 400, kHeight = 300;
  // A component as it is placed: its element file (staged name), its centre and the size of
  // its face.
  struct Placement {
    const char* file;
    POINT centre;
    SIZE size;
  };

  // What the test places before the host attaches.
  virtual std::vector<Placement> Placements() const = 0;
  // Called for each placed node before the host attaches (pin layout, symbols).
  virtual void Prepare(ComponentNode*) {}

  void SetUp() override {
    NewEngineDiagram::SetUp();
    if (HasFatalFailure())
      return;
    root_ = instance_->GetComponent(1);
    ASSERT_NE(root_, nullptr);
    ASSERT_NE(root_->boundary, nullptr);
    root_->boundary->descriptor->pinStyle = PINSTYLE_LINE;
    root_->boundary->rect = RECT{0, 0, kWidth, kHeight};
    for (const Placement& p : Placements()) {
      ComponentNode* node = PlaceFromFile(p);
      ASSERT_NE(node, nullptr) << p.file;
      Prepare(node);
      placed_.push_back(node);
    }
    Attach();
    for (ComponentNode* node : placed_) {
      const SetupRecord setup{kSetupMessage, instanceId_, 1, node};
      instance_->SendToElement(node->elementId, &setup);
    }
    for (size_t i = 0; i < placed_.size(); ++i) {
      ViewTransform to{};
      tolq::SetTranslateTransform(&to, Placements()[i].centre.x, Placements()[i].centre.y);
      instance_->SetElementTransform(placed_[i]->elementId, 0, &to);
    }
  }
  void TearDown() override {
    // The copy buffer is the process's: it lets go of its copies before the engine goes.
    if (instance_)
      instance_->SetCopyComponents(nullptr, 0);
    if (registry_)
      registry_->RemoveWindow(host_.hwnd());
  }

  virtual ComponentNode* PlaceFromFile(const Placement& p) {
    return PlaceComponentFromFile(instance_.get(), root_, p.file, p.centre, p.size);
  }

  void Attach() { AttachTo(instance_.get(), host_.hwnd(), &attachment_); }
  // The attach sequence of a host for the diagram of `instance` in `window`.
  void AttachTo(EngineInstance* instance, HWND window, HostAttachment* attachment) {
    if (!registry_)
      MakeRegistry();
    const int instanceId = attachment->Attach(instance, window, registry_.get());
    if (instance == instance_.get())
      instanceId_ = instanceId;
  }
  void MakeRegistry() {
    registry_ = MakeWindowRegistry();
    ASSERT_TRUE(registry_);
  }

  // The host's mouse: a cursor query before every event, as the view window asks for the
  // cursor whenever the mouse moves.
  void Mouse(int event, POINT p, int view = 0) {
    GUIMESSAGE query{GUIMSG_CURSORQUERY, &p, view, nullptr};
    instance_->SendGuiMessage(&query);
    MOUSEMESSAGE record{event, &p, view, nullptr};
    GUIMESSAGE gui{GUIMSG_MOUSE, nullptr, view, &record};
    instance_->SendGuiMessage(&gui);
  }
  void Click(POINT p) {
    Mouse(GUIMOUSE_LEFTDOWN, p);
    Mouse(GUIMOUSE_LEFTUP, p);
  }
  // A request of the host to the editor (input 4), as `EngineInstance::ViewCommand` hands it.
  void Request(int message, int view, int param, void* data) {
    struct ViewCommand command{message, view, param, data};
    instance_->ViewCommand(&command);
  }
  // How many of `message` the host window received (with `wParam` when given).
  int Received(UINT message, std::optional<WPARAM> wParam = std::nullopt) const {
    return static_cast<int>(std::count_if(host_.Received().begin(), host_.Received().end(), [&](const auto& m) {
      return m.message == message && (!wParam || m.wParam == *wParam);
    }));
  }

  // The element ids of the components of the diagram, in list order (the watch components
  // of watch points included).
  std::vector<int> ComponentIds() const {
    std::vector<int> ids;
    for (ComponentNode* n = root_->firstNode; n; n = n->next)
      if (n->kind == KIND_DIAGRAM)
        ids.push_back(n->elementId);
    return ids;
  }

  // The node of the diagram's one component; a failure when there is not exactly one.
  ComponentNode* OnlyComponent() const {
    const std::vector<int> ids = ComponentIds();
    EXPECT_EQ(ids.size(), 1u);
    for (ComponentNode* n = root_->firstNode; n && !ids.empty(); n = n->next)
      if (n->elementId == ids[0])
        return n;
    return nullptr;
  }

  ComponentRecord* root_ = nullptr;
  std::vector<ComponentNode*> placed_;
  tolq::testing::HostWindow host_;
  tolq::ComPtr<WindowRegistry> registry_;
  int instanceId_ = 0;
  HostAttachment attachment_;
};

// A temporary file path that is deleted again with the object.
class TemporaryFile {
 public:
  explicit TemporaryFile(const char* name) {
    char directory[MAX_PATH] = {};
    GetTempPathA(MAX_PATH, directory);
    path_ = std::string(directory) + name;
  }
  ~TemporaryFile() { DeleteFileA(path_.c_str()); }
  const char* c_str() const { return path_.c_str(); }

 private:
  std::string path_;
};

}  // namespace tolq::editor::testing
