// Generators in a real engine for the tests that place their containers from the staged
// component files: the hosts' introduction of a placed container, its generator object,
// its pin names, and the elements a generation made inside it.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/src/Delivery.h"
#include "engine/src/Generation.h"
#include "engine/src/Instance.h"
#include "framework/LibraryServer.h"
#include "testing/framework/recording/RecorderWiring.h"
#include "engine/include/TolqMessages.h"

namespace tolq::gen::testing {

// The generator element inside every container: after the editor, element 1.
inline constexpr int kGeneratorElementId = 2;

inline tolq::engine::Diagram& Inner(tolq::engine::Instance& instance, int component) {
  return *instance.top().Find(component)->inner;
}

// The instance id to every element and the node record to the generator, as the hosts do.
inline void Attach(tolq::engine::Instance& instance, int component) {
  tolq::testlib::TellDiagram(instance, component, kGeneratorElementId);
}

// Delivers a GUI message to the container's generator, as a host's view does.
inline void DeliverGui(tolq::engine::Instance& instance, int component, GUIMESSAGE* msg) {
  tolq::testlib::DeliverGui(instance, component, kGeneratorElementId, msg);
}

// Places the staged component file and introduces the container; its id.
inline int PlaceGenerator(tolq::engine::Instance& instance, const char* file) {
  const int component = tolq::testlib::PlaceElementFile(instance, file);
  Attach(instance, component);
  return component;
}

inline CElemObjectUnknown* GeneratorObject(tolq::engine::Instance& instance, int component) {
  const tolq::engine::Element* e = Inner(instance, component).Find(kGeneratorElementId);
  return e ? tolq::testlib::ElementObject(*e) : nullptr;
}

template <class G>
G& GeneratorOf(tolq::engine::Instance& instance, int component) {
  G* g = dynamic_cast<G*>(GeneratorObject(instance, component));
  EXPECT_NE(g, nullptr);
  return *g;
}

// The names of the container's own inputs or outputs.
inline std::vector<std::string> PinNames(tolq::engine::Instance& instance, int component, bool inputs) {
  const auto& records = Inner(instance, component).boundaryRecords;
  const PinTable& table = inputs ? records.descriptor()->tableB : records.descriptor()->tableA;
  char** names = inputs ? records.names()->tableBNames : records.names()->tableANames;
  std::vector<std::string> result;
  for (int k = 1; k <= tolq::engine::OwnPinCount(table); ++k) {
    const int i = tolq::engine::OwnPinIndex(table, k);
    result.push_back(names[i] ? names[i] : "");
  }
  return result;
}

// The ids of the elements a generation made inside the container.
inline std::vector<int> GeneratedElements(tolq::engine::Instance& instance, int component) {
  const tolq::engine::Diagram& inner = Inner(instance, component);
  std::vector<int> ids;
  for (const auto& e : inner.elements)
    if (tolq::engine::Generations::Get().IsGenerated(instance.GetId(), inner.number, e->id))
      ids.push_back(e->id);
  return ids;
}

}  // namespace tolq::gen::testing
