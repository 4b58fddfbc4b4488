// A new diagram of the registered engine (TolqEngine.dll), or one read from a file, for tests
// that drive staged component libraries: elements created by library and type, the GUI pins
// an element file would lay for an element with views, and the attach sequence of a host's
// three views.
#pragma once
#include <windows.h>

#include <gtest/gtest.h>

#include "engine/include/TolqEngine.h"
#include "engine/include/TolqMessages.h"

namespace tolq::testing {

class TestDiagram {
 public:
  explicit TestDiagram(const char* name = "test.wvr") {
    if (CreateService()) {
      EXPECT_EQ(service_->NewDiagram(name, &instance_), ENGINE_OK);
    }
  }
  // A diagram read from a file as a program opens its template (no key check), with the
  // file's elements, its editor first.
  struct FromFile {};
  TestDiagram(FromFile, const char* path) {
    if (CreateService()) {
      EXPECT_EQ(service_->LoadDiagram(path, &instance_), ENGINE_OK) << path;
    }
  }
  ~TestDiagram() {
    if (instance_)
      instance_->Release();
    if (service_)
      service_->Release();
  }
  TestDiagram(const TestDiagram&) = delete;
  TestDiagram& operator=(const TestDiagram&) = delete;

  bool ok() const { return instance_ != nullptr; }
  EngineInstance* operator->() const { return instance_; }
  EngineInstance* get() const { return instance_; }
  SystemService* service() const { return service_; }

  // An element of the library's type in the top level; its element id.
  int Add(const GUID& library, int type) {
    int id = -1, identity = -1;
    EXPECT_EQ(CreateElementOf(*instance_, library, type, &id, &identity), ENGINE_OK) << "type " << type;
    return id;
  }

  // GUI input 2 and GUI output 1 of an element with views, written into its node's
  // descriptor as an element file lays them (the engine hands GUI messages to GUI pins only).
  void LabelGuiPins(int id, bool input = true, bool output = true) {
    for (ComponentNode* node = instance_->GetInfo()->firstNode; node; node = node->next) {
      if (node->elementId != id)
        continue;
      if (input)
        Label(node->descriptor->tableA, kGuiInput);
      if (output)
        Label(node->descriptor->tableB, kGuiOutput);
      return;
    }
    ADD_FAILURE() << "no node for element " << id;
  }

  // A host's attach for one element: every element to level 1, GUI message 1 per view with
  // its window, standard message 11 with the instance id, GUI message 12, GUI message 31 for
  // view 1, then standard message 10 with the display mode and the view-0 window.
  void Attach(int element, HWND views[3], int displayMode) {
    BSTMESSAGE levelUp{STDMSG_LEVELUP, nullptr, 0, nullptr};
    instance_->SendToRoot(&levelUp);
    for (int view = 0; view < 3; ++view) {
      GUIMESSAGE host{GUIMSG_HOSTWINDOW, nullptr, view, &views[view]};
      instance_->SendGuiToNode(element, &host);
    }
    int instanceId = instance_->GetId();
    BSTMESSAGE notice{STDMSG_INSTANCEID, nullptr, 0, &instanceId};
    instance_->SendToRoot(&notice);
    GUIMESSAGE attach{GUIMSG_ATTACHHOST, nullptr, instanceId, nullptr};
    instance_->SendGuiToNode(element, &attach);
    int topLevel = 0;
    GUIMESSAGE display{GUIMSG_DISPLAYON, nullptr, 1, &topLevel};
    instance_->SendGuiToNode(element, &display);
    BSTMESSAGE mode{STDMSG_DISPLAYMODE, nullptr, displayMode, views[0]};
    instance_->SendToRoot(&mode);
  }

 private:
  bool CreateService() {
    void* object = nullptr;
    HRESULT hr = CoCreateInstance(CLSID_SystemService, nullptr, CLSCTX_INPROC_SERVER, IID_SystemService, &object);
    EXPECT_TRUE(SUCCEEDED(hr) && object) << "TolqEngine.dll not registered? hr=" << std::hex << hr;
    service_ = static_cast<SystemService*>(object);
    if (service_)
      service_->SetLoopThresholds(0, 0);
    return service_ != nullptr;
  }

  static constexpr int kGuiInput = 2;
  static constexpr int kGuiOutput = 1;
  static void Label(PinTable& table, int pin) {
    ASSERT_GT(table.capacity, pin);
    ASSERT_GE(table.count, pin);
    table.pins[pin] = PinRecord{pin, 1, 0, PINSIDE_LEFT, 0.0, 0.5, FORMAT_GUIMESSAGE, 0};
    if (table.count <= pin)
      table.count = pin + 1;
  }

  SystemService* service_ = nullptr;
  EngineInstance* instance_ = nullptr;
};

}  // namespace tolq::testing
