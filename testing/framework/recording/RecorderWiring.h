// Recorders wired to a placed component in a real engine: a source that feeds one of the
// component's own inputs and the wire from one of its own outputs to a recorder; placing an
// element file of the staged "gen" folder, feeding a source, finding a component's library
// element, telling it its diagram and choosing a command of its menu, saving and reopening
// the diagram and the state an element saves.
// The component lies at the top level unless a level (the inner diagram of a sub-diagram
// component, see SubLevel) is given.
// For test programs that link the engine and the recording library.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/src/Delivery.h"
#include "engine/src/DiagramFile.h"
#include "engine/src/EngineState.h"
#include "engine/src/Generation.h"
#include "engine/src/Instance.h"
#include "framework/LibraryServer.h"
#include "RecordingLibrary.h"
#include "engine/include/TolqMessages.h"

namespace tolq::testlib {

using tolq::engine::Diagram;

// `level`, or the top level of `instance` when it is null.
inline Diagram& LevelOf(tolq::engine::Instance& instance, Diagram* level) { return level ? *level : instance.top(); }

// The inner diagram of the sub-diagram component `component` of `level` (the top when null),
// or null when `component` is no component there.
inline Diagram* SubLevel(tolq::engine::Instance& instance, int component, Diagram* level = nullptr) {
  tolq::engine::Element* element = LevelOf(instance, level).Find(component);
  return element ? element->inner.get() : nullptr;
}

// A recorder in `level` of `instance` running `hook` on every delivery; its id.
inline int AddRecorder(tolq::engine::Instance& instance, RecordingElement::Hook hook, Diagram* level = nullptr) {
  Diagram& at = LevelOf(instance, level);
  int id = 0;
  EXPECT_EQ(instance.AddElement(at, CLSID_RecordingLibrary, kRecorder, &id, nullptr), ENGINE_OK);
  static_cast<RecordingElement*>(at.Find(id)->library.get())->hook = std::move(hook);
  return id;
}

// A recorder whose input 3 leaves on its output 2, wired to own input k of the component
// `component`; its id.
inline int Source(tolq::engine::Instance& instance, int component, int k, Diagram* level = nullptr) {
  const int id = AddRecorder(
      instance,
      [](RecordingElement& self, SCPU* ctx, int input, void* data, int size) {
        if (input == kValueInput)
          self.Send(ctx, kValueOutput, data, size);
      },
      level);
  Diagram& at = LevelOf(instance, level);
  const auto& inner = *at.Find(component)->inner;
  const int pin = tolq::engine::OwnPinIndex(inner.boundaryRecords.descriptor()->tableB, k);
  EXPECT_GE(pin, 0) << k;
  instance.AddWire(at, id, kValueOutput, component, pin, nullptr);
  return id;
}

// A boundary pin of a generated or placed component as its own pins list it.
struct BoundaryPin {
  std::string name;
  int format;
  int side;
  bool operator==(const BoundaryPin&) const = default;
};

// The own inputs (or outputs) of the component `component`, in their order.
inline std::vector<BoundaryPin> BoundaryPins(tolq::engine::Instance& instance, int component, bool inputs,
                                             Diagram* level = nullptr) {
  const auto& records = LevelOf(instance, level).Find(component)->inner->boundaryRecords;
  const PinTable& table = inputs ? records.descriptor()->tableB : records.descriptor()->tableA;
  char** names = inputs ? records.names()->tableBNames : records.names()->tableANames;
  std::vector<BoundaryPin> pins;
  for (int k = 1; k <= tolq::engine::OwnPinCount(table); ++k) {
    const int i = tolq::engine::OwnPinIndex(table, k);
    pins.push_back({names[i] ? names[i] : "", table.pins[i].format, table.pins[i].side});
  }
  return pins;
}

// Wires own output k of the component `component` to input 3 of `recorder`.
inline void WireToRecorder(tolq::engine::Instance& instance, int component, int k, int recorder,
                           Diagram* level = nullptr) {
  Diagram& at = LevelOf(instance, level);
  const auto& inner = *at.Find(component)->inner;
  const int pin = tolq::engine::OwnPinIndex(inner.boundaryRecords.descriptor()->tableA, k);
  EXPECT_GE(pin, 0) << k;
  instance.AddWire(at, component, pin, recorder, kValueInput, nullptr);
}

// Places the element file `name` of the staged "gen" folder at the top level as the palette
// does; the new component's id.
inline int PlaceElementFile(tolq::engine::Instance& instance, const std::string& name) {
  const std::string path = tolq::engine::Process().programDirectory + "gen\\" + name;
  int desc[4] = {}, identity = 0;
  EXPECT_EQ(instance.LoadElementFile(path.c_str(), desc, &identity), ENGINE_OK) << path;
  return desc[0];
}

// Delivers `data` to a source made by Source(), which passes it on to its component.
inline void Feed(tolq::engine::Instance& instance, int source, void* data, int size, Diagram* level = nullptr) {
  Diagram& at = LevelOf(instance, level);
  tolq::engine::Dispatcher::Call call(tolq::engine::Dispatcher::Get());
  tolq::engine::Dispatcher::Get().Deliver(instance, at, *at.Find(source), kValueInput, data, size);
}

// The state block the element's library object hands out now.
inline std::vector<BYTE> SavedElementState(const tolq::engine::Element& element) {
  void* buffer = nullptr;
  int length = 0;
  EXPECT_EQ(element.library->SaveElement(&buffer, &length), S_OK);
  std::vector<BYTE> bytes(static_cast<BYTE*>(buffer), static_cast<BYTE*>(buffer) + length);
  CoTaskMemFree(buffer);
  return bytes;
}

// The element of the library `clsid` inside the component `component`, or null.
inline tolq::engine::Element* LibraryElement(tolq::engine::Instance& instance, int component, REFCLSID clsid,
                                             Diagram* level = nullptr) {
  for (const auto& e : LevelOf(instance, level).Find(component)->inner->elements)
    if (IsEqualGUID(e->libraryClsid, clsid))
      return e.get();
  return nullptr;
}

// The element object behind a library element, whichever module made it (the test program's
// own library or a registered one the engine loaded): what the element names itself when it
// hands its menu to the editor.
inline CElemObjectUnknown* ElementObject(const tolq::engine::Element& e) {
  return e.library ? static_cast<CTolqDll*>(e.library.get())->Element() : nullptr;
}

// That element's object as class C, or null.
template <class C>
C* LibraryObject(tolq::engine::Instance& instance, int component, REFCLSID clsid, Diagram* level = nullptr) {
  const tolq::engine::Element* e = LibraryElement(instance, component, clsid, level);
  return e ? dynamic_cast<C*>(ElementObject(*e)) : nullptr;
}

// Delivers a GUI message to the GUI input of the element `element` inside the component
// `component`.
inline void DeliverGui(tolq::engine::Instance& instance, int component, int element, GUIMESSAGE* msg,
                       Diagram* level = nullptr) {
  constexpr int kGuiInput = 2;
  tolq::engine::Diagram& inner = *LevelOf(instance, level).Find(component)->inner;
  tolq::engine::Dispatcher::Call call(tolq::engine::Dispatcher::Get());
  tolq::engine::Dispatcher::Get().Deliver(instance, inner, *inner.Find(element), kGuiInput, msg, sizeof *msg);
}

// Tells an element inside the top-level component its diagram, as a host does when it shows
// the diagram: the instance id to every element, the component's node record to the element.
inline void TellDiagram(tolq::engine::Instance& instance, int component, int element) {
  int id = instance.GetId();
  BSTMESSAGE instanceId{STDMSG_INSTANCEID, nullptr, 0, &id};
  instance.SendToRoot(&instanceId);
  GUIMESSAGE node{GUIMSG_NODERECORD, nullptr, id, &instance.top().Find(component)->inner->boundary};
  DeliverGui(instance, component, element, &node);
}

// Chooses `command` of the element's own menu as the editor hands a chosen command back: to
// the element that offered the menu, named as the sender. A command that opens a sheet
// returns once the sheet is closed.
inline void ChooseMenuCommand(tolq::engine::Instance& instance, int component, int element, int command,
                              Diagram* level = nullptr) {
  std::int32_t chosen = command;
  GUIMESSAGE menu{GUIMSG_MENUSELECT,
                  ElementObject(*LevelOf(instance, level).Find(component)->inner->Find(element)), 0, &chosen};
  DeliverGui(instance, component, element, &menu, level);
}

// Saves the diagram as `fileName` in the temporary folder, releases it and opens the file
// again into *instance; `whileClosed` runs while the diagram is not open.
inline void SaveAndReopen(tolq::engine::Instance** instance, const char* fileName,
                          const std::function<void()>& whileClosed = {}) {
  char temp[MAX_PATH] = {};
  GetTempPathA(MAX_PATH, temp);
  const std::string path = std::string(temp) + fileName;
  ASSERT_EQ((*instance)->Save(path.c_str()), ENGINE_OK);
  (*instance)->Release();
  *instance = nullptr;
  if (whileClosed)
    whileClosed();
  ASSERT_EQ(tolq::engine::LoadDiagramFile(path.c_str(), tolq::engine::KeyCheck::kIgnoreKey, instance), ENGINE_OK);
  std::remove(path.c_str());
}

}  // namespace tolq::testlib
