// Recorders in a diagram of the registered engine, reached only through its COM interface
// (as the development environment and the editor reach it): a source that sends a value into
// a component's input when told, and a sink that keeps what arrives from an output.
// The recording library must be registered in the test process (RegisterRecordingLibrary).
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "RecordingLibrary.h"
#include "engine/include/TolqEngine.h"
#include "engine/include/TolqMessages.h"

namespace tolq::testlib {

// Standard message that makes a source speak: its vpParam points to a SourcePayload.
inline constexpr int kSendNow = 0x7001;

struct SourcePayload {
  const void* data;
  int size;
};

// What a sink heard.
struct Heard {
  std::vector<BYTE> bytes;    // the last datum; for a String (8 bytes {length, text}) its text
  int size = 0;
  std::vector<int> integers;  // every Integer, in order
  int pulses = 0;             // pulses, which carry no datum to read
};

// Registers the recording library's class object for this process, once.
inline void RegisterRecordingLibrary() {
  static const bool registered = [] {
    DWORD cookie = 0;
    IClassFactory* factory = NewRecordingFactory();
    const HRESULT hr =
        CoRegisterClassObject(CLSID_RecordingLibrary, factory, CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &cookie);
    factory->Release();
    return hr == S_OK;
  }();
  EXPECT_TRUE(registered);
}

// A new recorder at the current level of `instance`; its object, its id in *id.
inline RecordingElement* AddRecorderTo(EngineInstance* instance, int* id) {
  int identity = 0;
  EXPECT_EQ(CreateElementOf(*instance, CLSID_RecordingLibrary, kRecorder, id, &identity), ENGINE_OK);
  return RecordingElement::Live().empty() ? nullptr : RecordingElement::Live().back();
}

// A cycle counter at the current level of `instance`, its input 2 laid as a compute input (as
// an element file lays one, and the engine told), so that every cycle of the running diagram
// pulses it; its id. What it counts leaves on its output 2 (SinkFrom hears it).
inline int AddCycleCounterTo(EngineInstance* instance) {
  int id = 0, identity = 0;
  EXPECT_EQ(CreateElementOf(*instance, CLSID_RecordingLibrary, kCycleCounter, &id, &identity), ENGINE_OK);
  for (ComponentNode* node = instance->GetInfo()->firstNode; node; node = node->next) {
    if (node->elementId != id || !node->descriptor)
      continue;
    PinTable& inputs = node->descriptor->tableA;
    EXPECT_GT(inputs.capacity, kCycleInput);
    if (inputs.capacity <= kCycleInput)
      return id;
    inputs.pins[kCycleInput] = PinRecord{kCycleInput, 1, 0, PINSIDE_LEFT, 0.0, 0.5, FORMAT_COMPUTE, 0};
    if (inputs.count <= kCycleInput)
      inputs.count = kCycleInput + 1;
    instance->TableAPinAdded(id, FORMAT_COMPUTE);
    return id;
  }
  ADD_FAILURE() << "no node for the cycle counter " << id;
  return id;
}

// A recorder hearing `output` of element `from`; what arrives is kept in `heard` (texts as
// text when `text`).
inline void SinkFrom(EngineInstance* instance, int from, int output, Heard* heard, bool text = false) {
  int id = 0;
  RecordingElement* sink = AddRecorderTo(instance, &id);
  ASSERT_NE(sink, nullptr);
  sink->hook = [heard, text](RecordingElement&, SCPU*, int input, void* data, int size) {
    if (input != kValueInput || !data)
      return;
    if (IsImpuls(data, size)) {
      ++heard->pulses;
      return;
    }
    heard->size = size;
    if (text && size == 8) {
      const auto* datum = static_cast<const PinString*>(data);
      heard->bytes.assign(datum->text, datum->text + datum->length);
    } else if (size > 0 && size <= 8) {
      heard->bytes.assign(static_cast<const BYTE*>(data), static_cast<const BYTE*>(data) + size);
      if (size == 4)
        heard->integers.push_back(*static_cast<const int*>(data));
    }
  };
  ASSERT_EQ(instance->Connect(from, output, id, kValueInput), ENGINE_OK);
}

// A recorder wired to `input` of element `to` that sends there when told (SendNow); its id.
inline int SourceInto(EngineInstance* instance, int to, int input) {
  int id = 0;
  RecordingElement* source = AddRecorderTo(instance, &id);
  EXPECT_NE(source, nullptr);
  if (source)
    source->hook = [](RecordingElement& self, SCPU* ctx, int pin, void* data, int) {
      const auto* message = static_cast<const BSTMESSAGE*>(data);
      if (pin == 1 && message && message->Message == kSendNow && message->vpParam) {
        const auto* payload = static_cast<const SourcePayload*>(message->vpParam);
        self.Send(ctx, kValueOutput, const_cast<void*>(payload->data), payload->size);
      }
    };
  EXPECT_EQ(instance->Connect(id, kValueOutput, to, input), ENGINE_OK);
  return id;
}

// Makes the source send `data` now, synchronously.
inline void SendNow(EngineInstance* instance, int source, const void* data, int size) {
  SourcePayload payload{data, size};
  BSTMESSAGE message{kSendNow, nullptr, 0, &payload};
  instance->SendToNode(source, &message);
}

}  // namespace tolq::testlib
