// The counter element of a generated library registered in the prefix, run by the real engine
// of the test process: recorders that feed it and keep what it answers, and its component file
// placed in a diagram. For test programs that link the engine and the recording library.
#pragma once
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "engine/src/Instance.h"
#include "testing/framework/recording/RecorderWiring.h"
#include "testing/framework/recording/RecordingLibrary.h"

namespace generator_fixtures {

// The counter class's type number (the class id it was generated with).
inline constexpr int kCounterClass = 1;

// A recorder at the top level that passes what it is fed on, and one that keeps the whole
// numbers it receives.
inline int PassingSource(tolq::engine::Instance& instance) {
  return tolq::testlib::AddRecorder(
      instance, [](tolq::testlib::RecordingElement& self, SCPU* ctx, int input, void* data, int size) {
        if (input == tolq::testlib::kValueInput)
          self.Send(ctx, tolq::testlib::kValueOutput, data, size);
      });
}
inline int NumberSink(tolq::engine::Instance& instance, std::vector<int>* numbers) {
  return tolq::testlib::AddRecorder(
      instance, [numbers](tolq::testlib::RecordingElement&, SCPU*, int input, void* data, int size) {
        if (input == tolq::testlib::kValueInput && size >= static_cast<int>(sizeof(int)))
          numbers->push_back(*static_cast<int*>(data));
      });
}

// The counter's component file `path` placed at the top level of a new diagram as the palette
// places a file, a recorder feeding `value` to its own input "Wert" and one keeping what leaves
// its own output "Summe": what that one kept. The file must hold the library's elementary
// counter, made by the library registered for `project`. The engine must have been started.
inline std::vector<int> PlacedCounterSums(const std::string& path, const GUID& project, int value) {
  std::vector<int> sums;
  tolq::engine::InstanceHold host(tolq::engine::Instance::Create("host.wvr"));
  int description[4] = {}, identity = 0;
  if (!host || host->LoadElementFile(path.c_str(), description, &identity) != ENGINE_OK) {
    ADD_FAILURE() << "the component file was not placed: " << path;
    return sums;
  }
  const int placed = description[0];
  const tolq::engine::Element* element = tolq::testlib::LibraryElement(*host, placed, project);
  if (!element) {
    ADD_FAILURE() << "the placed file holds no element of the library";
    return sums;
  }
  EXPECT_EQ(element->kind, KIND_ELEMENTARY);
  EXPECT_EQ(element->typeNumber, kCounterClass);
  EXPECT_FALSE(element->placeholder) << "the library did not make the element";
  const int sink = NumberSink(*host, &sums);
  constexpr int kWert = 1, kSumme = 1;  // the component's own pins, counted from 1
  const int source = tolq::testlib::Source(*host, placed, kWert);
  tolq::testlib::WireToRecorder(*host, placed, kSumme, sink);
  tolq::testlib::Feed(*host, source, &value, sizeof value);
  return sums;
}

}  // namespace generator_fixtures
