// A recording stand-in for the engine's generation service and its companions, registered
// under their CLSIDs for the life of a FakeGeneration object so that CGenInt (and every
// CMemoryBlock) finds them.
//
// Every call is logged in one shared log (FakeCallLog.h) and answered from a small model:
// a format catalogue (ids from 256, descriptions with several names), per-handle boundary
// pin lists (numbered from 1 per direction), increasing element ids and pin formats by
// (diagram, element, pin). A slot scripted with SetResult/SetHandler answers with the
// script instead, which is how a test makes a call fail.
#pragma once
#include <windows.h>

#include <deque>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "FakeCallLog.h"
#include "FakeClassRegistration.h"
#include "FakeComObject.h"
#include "TolqEngine.h"

namespace tolq::testing {

// A COM fake whose calls have an effect unless the slot is scripted.
template <class Interface>
class FakeModelObject : public FakeComObject<Interface> {
 public:
  using FakeComObject<Interface>::FakeComObject;

 protected:
  template <class Effect, class... A>
  HRESULT Answer(int slot, Effect&& effect, A... args) {
    const bool scripted = this->HasScript(slot);
    const HRESULT result = this->template Invoke<HRESULT>(slot, args...);
    if (scripted)
      return result;
    return effect();
  }
};

struct FakeFormat {
  std::vector<std::string> names;
  int flags = FORMATFLAG_STRUCT;
  int dimensions = 0;
  std::vector<int32_t> members;
};

class FakeFormatDescription : public FakeModelObject<IFormatDescription> {
 public:
  FakeFormatDescription(int id = 0, FakeFormat format = {});

  const FakeFormat& Format() const { return format_; }

  HRESULT STDMETHODCALLTYPE GetFlags(int* out) override;
  HRESULT STDMETHODCALLTYPE GetDimensions(int* out) override;
  HRESULT STDMETHODCALLTYPE GetName(char** out) override;
  HRESULT STDMETHODCALLTYPE GetMemberCount(int* out) override;
  HRESULT STDMETHODCALLTYPE GetMembers(int** out) override;
  HRESULT STDMETHODCALLTYPE Define(int zero, const char* name, int flags, int dims, int count,
                                   const int* members) override;
  HRESULT STDMETHODCALLTYPE GetId(int* out) override;

 private:
  void MakeNameList();
  int id_;
  FakeFormat format_;
  std::vector<char> nameList_;  // the names, each zero-terminated, ended by an empty one
};

class FakeFormatList : public FakeModelObject<IFormatList> {
 public:
  explicit FakeFormatList(std::vector<FakeFormatDescription*> items);
  HRESULT STDMETHODCALLTYPE GetCount(int* out) override;
  HRESULT STDMETHODCALLTYPE Reserved4() override { return Invoke<HRESULT>(4); }
  HRESULT STDMETHODCALLTYPE Reserved5() override { return Invoke<HRESULT>(5); }
  HRESULT STDMETHODCALLTYPE GetItem(int index, IFormatDescription** out) override;

 private:
  std::vector<FakeFormatDescription*> items_;
};

class FakeGenerationService : public FakeModelObject<GenerationService> {
 public:
  FakeGenerationService();

  // Catalogue. Each returns the new format's id (256 and up).
  int AddFormat(FakeFormat format);
  int AddStruct(const char* name, std::vector<int32_t> members);
  int AddUnion(const char* name, std::vector<int32_t> members);
  int AddArray(const char* name, int dimensions, int elementFormat);
  const FakeFormat* FindFormat(int id) const;

  // Boundary pins of a generation handle: their formats in pin order.
  const std::vector<int>& InputPins(int handle) { return pins_[handle].inputs; }
  const std::vector<int>& OutputPins(int handle) { return pins_[handle].outputs; }
  void SetPinFormat(bool input, int diagramId, int elementId, int pin, int format);

  // Descriptions and lists handed out so far (each should be released by now).
  const std::deque<std::unique_ptr<FakeFormatDescription>>& HandedOutDescriptions() const {
    return descriptions_;
  }
  const std::deque<std::unique_ptr<FakeFormatList>>& HandedOutLists() const { return lists_; }

  HRESULT STDMETHODCALLTYPE Reserved3() override { return Invoke<HRESULT>(3); }
  HRESULT STDMETHODCALLTYPE LoadElement(int handle, const char* file, int one, int* ignored,
                                        int* outElementId, int* outSecond) override;
  HRESULT STDMETHODCALLTYPE Reserved5() override { return Invoke<HRESULT>(5); }
  HRESULT STDMETHODCALLTYPE AddInputPin(int handle, int format, int* outPin,
                                        IUnknown* placement) override;
  HRESULT STDMETHODCALLTYPE AddOutputPin(int handle, int format, int* outPin,
                                         IUnknown* placement) override;
  HRESULT STDMETHODCALLTYPE DeleteInputPin(int handle, int pin) override;
  HRESULT STDMETHODCALLTYPE DeleteOutputPin(int handle, int pin) override;
  HRESULT STDMETHODCALLTYPE CountInputPins(int handle, int* out) override;
  HRESULT STDMETHODCALLTYPE CountOutputPins(int handle, int* out) override;
  TOLQ_FAKE_STDCALL(12, HRESULT, SetInputPinName, (int handle, const char* name, int pin), handle, name, pin)
  TOLQ_FAKE_STDCALL(13, HRESULT, SetOutputPinName, (int handle, const char* name, int pin), handle, name, pin)
  TOLQ_FAKE_STDCALL(14, HRESULT, Reserved14, ())
  TOLQ_FAKE_STDCALL(15, HRESULT, Connect, (int handle, int fromEl, int fromPin, int toEl, int toPin), handle, fromEl, fromPin, toEl, toPin)
  TOLQ_FAKE_STDCALL(16, HRESULT, Reserved16, ())
  TOLQ_FAKE_STDCALL(17, HRESULT, SetFaceBitmap, (int handle, HBITMAP bmp), handle, bmp)
  TOLQ_FAKE_STDCALL(18, HRESULT, PresetElementInput, (int ctx, int container, int elementId, int input, const void* value), ctx, container, elementId, input, value)
  TOLQ_FAKE_STDCALL(19, HRESULT, Reserved19, ())
  TOLQ_FAKE_STDCALL(20, HRESULT, Reserved20, ())
  TOLQ_FAKE_STDCALL(21, HRESULT, Reserved21, ())
  HRESULT STDMETHODCALLTYPE ImportFormat(int srcCtx, int format, int dstCtx,
                                         int* outFormat) override;
  TOLQ_FAKE_STDCALL(23, HRESULT, SetElementData, (int ctx, int elementId, const void* record), ctx, elementId, record)
  TOLQ_FAKE_STDCALL(24, HRESULT, Reserved24, ())
  TOLQ_FAKE_STDCALL(25, HRESULT, Reserved25, ())
  TOLQ_FAKE_STDCALL(26, HRESULT, Reserved26, ())
  TOLQ_FAKE_STDCALL(27, HRESULT, SetCaption, (int handle, const char* text), handle, text)
  HRESULT STDMETHODCALLTYPE CreateFormat(int ctx, IFormatDescription* d, int* outId) override;
  HRESULT STDMETHODCALLTYPE GetFormat(int ctx, int format, IFormatDescription** out) override;
  HRESULT STDMETHODCALLTYPE GetFormatAppearance(int ctx, int format, const int** outRecord,
                                                int* outWidth) override;
  HRESULT STDMETHODCALLTYPE GetInputPinPosition(int handle, int pin, PinPosition* out) override;
  HRESULT STDMETHODCALLTYPE GetOutputPinPosition(int handle, int pin, PinPosition* out) override;
  HRESULT STDMETHODCALLTYPE GetInputPinFormat(int ctx, int element, int pin, int* outFormat) override;
  HRESULT STDMETHODCALLTYPE GetOutputPinFormat(int ctx, int element, int pin, int* outFormat) override;
  HRESULT STDMETHODCALLTYPE ListFormats(int ctx, IFormatList** out) override;
  TOLQ_FAKE_STDCALL(36, HRESULT, DefineStructFormat, (int handle, const char* name, int flags, int dims, SAFEARRAY* memberIds, int* outId), handle, name, flags, dims, memberIds, outId)

  // The display record of GetFormatAppearance: word 1 is the wire colour.
  static constexpr int kAppearance[3] = {0, 0x00FF00, 0};
  // Every pin position answered: x 0.25, y 0.75.
  static constexpr PinPosition kPinPosition{0.25, 0.75};

 private:
  struct PinLists {
    std::vector<int> inputs;
    std::vector<int> outputs;
  };
  HRESULT AddPin(std::vector<int>& pins, int format, int* outPin);
  HRESULT DeletePin(std::vector<int>& pins, int pin);

  std::map<int, FakeFormat> catalogue_;
  int nextFormatId_ = FORMAT_USER_FIRST;
  int nextElementId_ = 100;
  std::map<int, PinLists> pins_;
  std::map<std::tuple<bool, int, int, int>, int> pinFormats_;
  std::deque<std::unique_ptr<FakeFormatDescription>> descriptions_;
  std::deque<std::unique_ptr<FakeFormatList>> lists_;
};

class FakeGenerationTransaction : public FakeModelObject<GenerationTransaction> {
 public:
  FakeGenerationTransaction();
  TOLQ_FAKE_STDCALL(3, HRESULT, Commit, (int handle, int diagramId, int* containerId), handle, diagramId, containerId)
  // Hands out 0x40000001, 0x40000002, ...
  HRESULT STDMETHODCALLTYPE Begin(int diagramId, int containerElementId, int* outHandle) override;

 private:
  int nextHandle_ = 0x40000001;
};

class FakeGenerationCancel : public FakeComObject<GenerationCancel> {
 public:
  FakeGenerationCancel() : FakeComObject("GenerationCancel", IID_GenerationCancel) {}
  TOLQ_FAKE_STDCALL(3, HRESULT, Reserved3, ())
  TOLQ_FAKE_STDCALL(4, HRESULT, Reserved4, ())
  TOLQ_FAKE_STDCALL(5, HRESULT, Cancel, (int handle), handle)
};

class FakePinPlacement : public FakeComObject<PinPlacement> {
 public:
  FakePinPlacement() : FakeComObject("PinPlacement", IID_PinPlacement) {}
  TOLQ_FAKE_STDCALL(3, HRESULT, Reserved3, ())
  TOLQ_FAKE_STDCALL(4, HRESULT, Reset, ())
  TOLQ_FAKE_STDCALL(5, HRESULT, NextPinTop, ())
  TOLQ_FAKE_STDCALL(6, HRESULT, NextPinBottom, ())
  TOLQ_FAKE_STDCALL(7, HRESULT, NextPinLeft, ())
  TOLQ_FAKE_STDCALL(8, HRESULT, NextPinRight, ())
  TOLQ_FAKE_STDCALL(9, HRESULT, GapTop, ())
  TOLQ_FAKE_STDCALL(10, HRESULT, GapBottom, ())
  TOLQ_FAKE_STDCALL(11, HRESULT, GapLeft, ())
  TOLQ_FAKE_STDCALL(12, HRESULT, GapRight, ())
  TOLQ_FAKE_STDCALL(13, HRESULT, SetTopCount, (int n), n)
  TOLQ_FAKE_STDCALL(14, HRESULT, SetBottomCount, (int n), n)
  TOLQ_FAKE_STDCALL(15, HRESULT, SetLeftCount, (int n), n)
  TOLQ_FAKE_STDCALL(16, HRESULT, SetRightCount, (int n), n)
};

class FakePinDefinition : public FakeModelObject<PinDefinition> {
 public:
  FakePinDefinition() : FakeModelObject("PinDefinition", IID_PinDefinition) {}
  TOLQ_FAKE_STDCALL(3, HRESULT, Reserved3, ())
  HRESULT STDMETHODCALLTYPE SetPosition(const PinPosition* position) override;
  const PinPosition& Position() const { return position_; }

 private:
  PinPosition position_{};
};

// The service and its companions, logging into one log and registered under their CLSIDs
// while this object lives. `newDescription` is what CLSID_FormatDescription creates.
class FakeGeneration {
 public:
  FakeGeneration();
  FakeGeneration(const FakeGeneration&) = delete;
  FakeGeneration& operator=(const FakeGeneration&) = delete;

  FakeCallLog log;
  FakeGenerationService service;
  FakeGenerationTransaction transaction;
  FakeGenerationCancel cancel;
  FakePinPlacement placement;
  FakePinDefinition definition;
  FakeFormatDescription newDescription;
  // Number of objects of the class created through COM so far.
  int Creations(const CLSID& clsid) const;

 private:
  std::vector<std::pair<CLSID, std::unique_ptr<ScopedClassRegistration>>> registrations_;
};

// Registers, under every CLSID of the generation service and its companions, a class whose
// objects refuse every interface: creating any of them fails, whatever the registry holds.
class RefusedGeneration {
 public:
  RefusedGeneration();
  ~RefusedGeneration();
  RefusedGeneration(const RefusedGeneration&) = delete;
  RefusedGeneration& operator=(const RefusedGeneration&) = delete;

 private:
  class RefusingObject;
  std::unique_ptr<RefusingObject> object_;
  std::vector<std::unique_ptr<ScopedClassRegistration>> registrations_;
};

}  // namespace tolq::testing
