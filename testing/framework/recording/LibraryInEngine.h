// A component library's element files in a real engine, with recorders on their pins: the
// fixture of the tests that place a library's components from the staged "gen" folder, feed
// their own inputs from sources and hear their own outputs.
//
//   class DateEngine : public tolq::testlib::LibraryInEngine {
//    protected:
//     DateEngine() : LibraryInEngine(CLSID_TolqDate, "datum.wvr") {}
//   };
//
// A fixture with a step of its own before the engine starts or after it stops (a device it
// checks, a state it resets) overrides SetUp/TearDown and calls these around that step.
//
// For test programs that link the engine, the framework, the test support and the recording
// library (and the library under test, served in process).
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "testing/framework/InProcessEngine.h"
#include "engine/src/Instance.h"
#include "RecorderWiring.h"
#include "RecordingLibrary.h"

namespace tolq::testlib {

class LibraryInEngine : public ::testing::Test {
 public:
  // What arrives on own output `output` of a wired component.
  using OutputHook = std::function<void(int output, const void* data, int size)>;

  // A placed component and the sources on its own inputs, by own input - 1.
  struct Placed {
    int component;
    std::vector<int> sources;
  };

  // Places the element file `file` of the staged "gen" folder; the component's id.
  int PlaceFile(const std::string& file) { return PlaceElementFile(*instance, file); }

  tolq::engine::Diagram& Inner(int component) { return *instance->top().Find(component)->inner; }

  // The element of the library under test inside `component`, or null.
  tolq::engine::Element* ElementOf(int component) { return LibraryElement(*instance, component, library_); }
  // That element's object as class C, or null.
  template <class C>
  C* Object(int component) {
    return LibraryObject<C>(*instance, component, library_);
  }

  // A recorder at the top level running `hook` on every delivery; its id.
  int AddRecorder(RecordingElement::Hook hook) { return tolq::testlib::AddRecorder(*instance, std::move(hook)); }
  // A recorder that passes what it is fed on to own input k of `component`; its id.
  int Source(int component, int k) { return tolq::testlib::Source(*instance, component, k); }
  // Delivers `data` (`size` bytes: a word unless said) to the source `source`.
  void Put(int source, void* data, int size = sizeof(std::int32_t)) {
    tolq::testlib::Feed(*instance, source, data, size);
  }

  // A source on each of the own inputs 1..inputs of `component` and a recorder on each of its
  // own outputs 1..outputs; the recorders hand what arrives on their value input to `heard`.
  Placed Wire(int component, int inputs, int outputs, const OutputHook& heard) {
    Placed placed{component, {}};
    for (int k = 1; k <= inputs; ++k)
      placed.sources.push_back(Source(component, k));
    for (int k = 1; k <= outputs; ++k) {
      const int recorder = AddRecorder([heard, k](RecordingElement&, SCPU*, int input, void* data, int size) {
        if (input == kValueInput)
          heard(k, data, size);
      });
      WireToRecorder(*instance, component, k, recorder);
    }
    return placed;
  }

  // Delivers `data` to own input `input` of a wired component through its source.
  void FeedOwn(const Placed& placed, int input, void* data, int size) {
    Put(placed.sources.at(static_cast<std::size_t>(input - 1)), data, size);
  }
  void FeedNumber(const Placed& placed, int input, std::int32_t number) {
    FeedOwn(placed, input, &number, sizeof number);
  }
  void FeedFloat(const Placed& placed, int input, double number) { FeedOwn(placed, input, &number, sizeof number); }
  void FeedPulse(const Placed& placed, int input) { FeedOwn(placed, input, reinterpret_cast<void*>(1), 4); }

  tolq::engine::Instance* instance = nullptr;

 protected:
  // The library `library` (served by this test program) in a new diagram `diagramName`.
  LibraryInEngine(REFCLSID library, const char* diagramName) : library_(library), diagramName_(diagramName) {}

  // The engine with the library started (once for the process) and the new diagram.
  void SetUp() override {
    tolq::testing::StartEngineInProcess(library_);
    instance = tolq::engine::Instance::Create(diagramName_);
    ASSERT_NE(instance, nullptr) << diagramName_;
  }
  // The diagram released.
  void TearDown() override {
    if (instance)
      instance->Release();
    instance = nullptr;
  }

 private:
  const GUID library_;
  const char* const diagramName_;
};

}  // namespace tolq::testlib
