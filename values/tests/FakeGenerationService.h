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

#include "testing/framework/FakeCallLog.h"
#include "testing/framework/FakeClassRegistration.h"
#include "testing/framework/FakeComObject.h"
#include "engine/include/TolqEngine.h"

namespace tolq::testing {

// The diagram the tests generate in (the context id the service is called with).
inline constexpr int kDiagram = 11;

// A COM fake whose calls have an effect unless the slot is scripted.
template <class ComInterface>
class FakeModelObject : public FakeComObject<ComInterface> {
 public:
  using FakeComObject<ComInterface>::FakeComObject;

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

  TOLQ_FAKE_SLOT(GetFlags)
  HRESULT STDMETHODCALLTYPE GetFlags(int* out) override;
  TOLQ_FAKE_SLOT(GetDimensions)
  HRESULT STDMETHODCALLTYPE GetDimensions(int* out) override;
  TOLQ_FAKE_SLOT(GetName)
  HRESULT STDMETHODCALLTYPE GetName(char** out) override;
  TOLQ_FAKE_SLOT(GetMemberCount)
  HRESULT STDMETHODCALLTYPE GetMemberCount(int* out) override;
  TOLQ_FAKE_SLOT(GetMembers)
  HRESULT STDMETHODCALLTYPE GetMembers(int** out) override;
  TOLQ_FAKE_SLOT(Define)
  HRESULT STDMETHODCALLTYPE Define(int zero, const char* name, int flags, int dims, int count,
                                   const int* members) override;
  TOLQ_FAKE_SLOT(GetId)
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
  TOLQ_FAKE_SLOT(GetCount)
  HRESULT STDMETHODCALLTYPE GetCount(int* out) override;
  TOLQ_FAKE_SLOT(Reserved4)
  HRESULT STDMETHODCALLTYPE Reserved4() override { return Invoke<HRESULT>(kReserved4); }
  TOLQ_FAKE_SLOT(Reserved5)
  HRESULT STDMETHODCALLTYPE Reserved5() override { return Invoke<HRESULT>(kReserved5); }
  TOLQ_FAKE_SLOT(GetItem)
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

  TOLQ_FAKE_SLOT(Reserved3)
  HRESULT STDMETHODCALLTYPE Reserved3() override { return Invoke<HRESULT>(kReserved3); }
  TOLQ_FAKE_SLOT(LoadElement)
  HRESULT STDMETHODCALLTYPE LoadElement(int handle, const char* file, int one, int* ignored,
                                        int* outElementId, int* outSecond) override;
  TOLQ_FAKE_SLOT(Reserved5)
  HRESULT STDMETHODCALLTYPE Reserved5() override { return Invoke<HRESULT>(kReserved5); }
  TOLQ_FAKE_SLOT(AddInputPin)
  HRESULT STDMETHODCALLTYPE AddInputPin(int handle, int format, int* outPin,
                                        IUnknown* placement) override;
  TOLQ_FAKE_SLOT(AddOutputPin)
  HRESULT STDMETHODCALLTYPE AddOutputPin(int handle, int format, int* outPin,
                                         IUnknown* placement) override;
  TOLQ_FAKE_SLOT(DeleteInputPin)
  HRESULT STDMETHODCALLTYPE DeleteInputPin(int handle, int pin) override;
  TOLQ_FAKE_SLOT(DeleteOutputPin)
  HRESULT STDMETHODCALLTYPE DeleteOutputPin(int handle, int pin) override;
  TOLQ_FAKE_SLOT(CountInputPins)
  HRESULT STDMETHODCALLTYPE CountInputPins(int handle, int* out) override;
  TOLQ_FAKE_SLOT(CountOutputPins)
  HRESULT STDMETHODCALLTYPE CountOutputPins(int handle, int* out) override;
  TOLQ_FAKE_STDCALL(HRESULT, SetInputPinName, (int handle, const char* name, int pin), handle, name, pin)
  TOLQ_FAKE_STDCALL(HRESULT, SetOutputPinName, (int handle, const char* name, int pin), handle, name, pin)
  TOLQ_FAKE_STDCALL(HRESULT, Reserved14, ())
  TOLQ_FAKE_STDCALL(HRESULT, Connect, (int handle, int fromEl, int fromPin, int toEl, int toPin), handle, fromEl, fromPin, toEl, toPin)
  TOLQ_FAKE_STDCALL(HRESULT, Reserved16, ())
  TOLQ_FAKE_STDCALL(HRESULT, SetFaceBitmap, (int handle, HBITMAP bmp), handle, bmp)
  TOLQ_FAKE_STDCALL(HRESULT, PresetElementInput, (int ctx, int container, int elementId, int input, const void* value), ctx, container, elementId, input, value)
  TOLQ_FAKE_STDCALL(HRESULT, Reserved19, ())
  TOLQ_FAKE_STDCALL(HRESULT, Reserved20, ())
  TOLQ_FAKE_STDCALL(HRESULT, Reserved21, ())
  TOLQ_FAKE_SLOT(ImportFormat)
  HRESULT STDMETHODCALLTYPE ImportFormat(int srcCtx, int format, int dstCtx,
                                         int* outFormat) override;
  TOLQ_FAKE_STDCALL(HRESULT, SetElementData, (int ctx, int elementId, const void* record), ctx, elementId, record)
  TOLQ_FAKE_STDCALL(HRESULT, Reserved24, ())
  TOLQ_FAKE_STDCALL(HRESULT, Reserved25, ())
  TOLQ_FAKE_STDCALL(HRESULT, Reserved26, ())
  TOLQ_FAKE_STDCALL(HRESULT, SetCaption, (int handle, const char* text), handle, text)
  TOLQ_FAKE_SLOT(CreateFormat)
  HRESULT STDMETHODCALLTYPE CreateFormat(int ctx, IFormatDescription* d, int* outId) override;
  TOLQ_FAKE_SLOT(GetFormat)
  HRESULT STDMETHODCALLTYPE GetFormat(int ctx, int format, IFormatDescription** out) override;
  TOLQ_FAKE_SLOT(GetFormatAppearance)
  HRESULT STDMETHODCALLTYPE GetFormatAppearance(int ctx, int format, const int** outRecord,
                                                int* outWidth) override;
  TOLQ_FAKE_SLOT(GetInputPinPosition)
  HRESULT STDMETHODCALLTYPE GetInputPinPosition(int handle, int pin, PinPosition* out) override;
  TOLQ_FAKE_SLOT(GetOutputPinPosition)
  HRESULT STDMETHODCALLTYPE GetOutputPinPosition(int handle, int pin, PinPosition* out) override;
  TOLQ_FAKE_SLOT(GetInputPinFormat)
  HRESULT STDMETHODCALLTYPE GetInputPinFormat(int ctx, int element, int pin, int* outFormat) override;
  TOLQ_FAKE_SLOT(GetOutputPinFormat)
  HRESULT STDMETHODCALLTYPE GetOutputPinFormat(int ctx, int element, int pin, int* outFormat) override;
  TOLQ_FAKE_SLOT(ListFormats)
  HRESULT STDMETHODCALLTYPE ListFormats(int ctx, IFormatList** out) override;
  TOLQ_FAKE_STDCALL(HRESULT, DefineStructFormat, (int handle, const char* name, int flags, int dims, SAFEARRAY* memberIds, int* outId), handle, name, flags, dims, memberIds, outId)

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
  TOLQ_FAKE_STDCALL(HRESULT, Commit, (int handle, int diagramId, int* containerId), handle, diagramId, containerId)
  // Hands out 0x40000001, 0x40000002, ...
  TOLQ_FAKE_SLOT(Begin)
  HRESULT STDMETHODCALLTYPE Begin(int diagramId, int containerElementId, int* outHandle) override;

 private:
  int nextHandle_ = 0x40000001;
};

class FakeGenerationCancel : public FakeComObject<GenerationCancel> {
 public:
  FakeGenerationCancel() : FakeComObject("GenerationCancel", IID_GenerationCancel) {}
  TOLQ_FAKE_STDCALL(HRESULT, Reserved3, ())
  TOLQ_FAKE_STDCALL(HRESULT, Reserved4, ())
  TOLQ_FAKE_STDCALL(HRESULT, Cancel, (int handle), handle)
};

class FakePinPlacement : public FakeComObject<PinPlacement> {
 public:
  FakePinPlacement() : FakeComObject("PinPlacement", IID_PinPlacement) {}
  TOLQ_FAKE_STDCALL(HRESULT, Reserved3, ())
  TOLQ_FAKE_STDCALL(HRESULT, Reset, ())
  TOLQ_FAKE_STDCALL(HRESULT, NextPinTop, ())
  TOLQ_FAKE_STDCALL(HRESULT, NextPinBottom, ())
  TOLQ_FAKE_STDCALL(HRESULT, NextPinLeft, ())
  TOLQ_FAKE_STDCALL(HRESULT, NextPinRight, ())
  TOLQ_FAKE_STDCALL(HRESULT, GapTop, ())
  TOLQ_FAKE_STDCALL(HRESULT, GapBottom, ())
  TOLQ_FAKE_STDCALL(HRESULT, GapLeft, ())
  TOLQ_FAKE_STDCALL(HRESULT, GapRight, ())
  TOLQ_FAKE_STDCALL(HRESULT, SetTopCount, (int n), n)
  TOLQ_FAKE_STDCALL(HRESULT, SetBottomCount, (int n), n)
  TOLQ_FAKE_STDCALL(HRESULT, SetLeftCount, (int n), n)
  TOLQ_FAKE_STDCALL(HRESULT, SetRightCount, (int n), n)
};

class FakePinDefinition : public FakeModelObject<PinDefinition> {
 public:
  FakePinDefinition() : FakeModelObject("PinDefinition", IID_PinDefinition) {}
  TOLQ_FAKE_STDCALL(HRESULT, Reserved3, ())
  TOLQ_FAKE_SLOT(SetPosition)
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
