// A recording component library for the engine's tests: one ITolqDll object per element.
//
//   Recorder (type 1)     logs every delivery {element id, input, first data word, instance
//                         path, nesting depth} to the shared log and runs its hook
//   PassThrough (type 2)  an Integer on input 3 leaves on output 2 as value + 1 (no log)
//   Sink (type 3)         counts Integers on input 3 and keeps the last (no log)
//   CycleCounter (type 4) counts the pulses on input 2, which a running diagram's cycles pulse
//                         once it is laid as a compute input (AddCycleCounterTo), and sends the
//                         count as an Integer on output 2; a reset pulse (input 0) sends 0 and
//                         starts again (no log)
//   type 98               CreateElement answers 1 (no element object)
//   type 99               CreateElement fails
//
// Outputs go through the message engine with the context of the delivery being handled,
// as the framework's elements do. Register the class with ScopedRecordingLibrary (in
// process) or through the staged DLL.
#pragma once
#include <functional>
#include <memory>
#include <vector>

#include "engine/include/TolqEngine.h"

namespace tolq::testlib {

// {6F0D7A53-2C41-4C8E-9E0B-5A1D2E7C9B31}
inline constexpr GUID CLSID_RecordingLibrary = {0x6F0D7A53, 0x2C41, 0x4C8E, {0x9E, 0x0B, 0x5A, 0x1D, 0x2E, 0x7C, 0x9B, 0x31}};

enum ElementType { kRecorder = 1, kPassThrough = 2, kSink = 3, kCycleCounter = 4, kNoElement = 98, kFails = 99 };

// Own input and output of the pass-through elements (after the framework pins).
inline constexpr int kValueInput = 3;
inline constexpr int kValueOutput = 2;
// The cycle counter's pulse inputs: reset, and the input its cycles pulse.
inline constexpr int kResetInput = 0;
inline constexpr int kCycleInput = 2;

struct Delivery {
  int elementId;
  int input;
  int firstWord;           // first 4 data bytes; 0 for pulses and short data
  std::vector<int> path;   // context records, then the element id
  int depth;               // SCPU nesting depth
  class RecordingElement* element;
  BSTMESSAGE message;      // the record, when the data is a standard or GUI message (16 bytes)
};

std::vector<Delivery>& DeliveryLog();

class RecordingElement final : public ITolqDll {
 public:
  using Hook = std::function<void(RecordingElement& self, SCPU* ctx, int input, void* data, int size)>;

  // Every element object alive, in creation order.
  static std::vector<RecordingElement*>& Live();

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override;
  ULONG STDMETHODCALLTYPE AddRef() override { return ++refs_; }
  ULONG STDMETHODCALLTYPE Release() override;
  HRESULT STDMETHODCALLTYPE CreateElement(int type) override;
  HRESULT STDMETHODCALLTYPE LoadElement(void* buf, int len) override;
  HRESULT STDMETHODCALLTYPE SaveElement(void** buf, int* len) override;
  HRESULT STDMETHODCALLTYPE DeliverMessage(SCPU* ctx, int elementId, int input, void* data, int size) override;

  // Sends an output through the message engine with `ctx` (the context being handled).
  HRESULT Send(SCPU* ctx, int output, void* data, int size);

  int type() const { return type_; }
  int elementId() const { return elementId_; }
  int count() const { return count_; }
  int lastValue() const { return lastValue_; }
  std::vector<BYTE> state;  // what SaveElement hands out
  Hook hook;

  RecordingElement();

 private:
  ~RecordingElement();
  // Every type but the pass-through.
  HRESULT DeliverToOthers(SCPU* ctx, int elementId, int input, void* data, int size);

  ULONG refs_ = 1;
  int type_ = 0;
  int elementId_ = -1;
  int count_ = 0;
  int lastValue_ = 0;
};

// The message engine the elements send through; null: CoCreateInstance of the engine's class.
void SetMessageEngine(MessageEngine* engine);

// Hands out new RecordingElement objects for CoCreateInstance(CLSID_RecordingLibrary).
IClassFactory* NewRecordingFactory();

}  // namespace tolq::testlib
