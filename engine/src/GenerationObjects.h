// The COM objects of the generation service: the service itself, the transaction and cancel
// objects, the two pin placers and the format description and list. Each is created by its
// CLSID (see ClassTable.cpp); the transactions they act on live in Generations.
#pragma once
#include <windows.h>

#include <string>
#include <vector>

#include "Generation.h"
#include "InterfaceIds.h"
#include "TolqEngine.h"

namespace tolq::engine {

HRESULT CreateGenerationService(REFIID iid, void** out);
HRESULT CreateGenerationTransaction(REFIID iid, void** out);
HRESULT CreateGenerationCancel(REFIID iid, void** out);
HRESULT CreatePinPlacement(REFIID iid, void** out);
HRESULT CreatePinDefinition(REFIID iid, void** out);
HRESULT CreateFormatDescription(REFIID iid, void** out);

// What the service asks of the object passed to AddInputPin/AddOutputPin: where the next pin
// goes. Reached with QueryInterface(IID_PinPlaceSource); only the engine's placers have it.
class PinPlaceSource : public IUnknown {
 public:
  virtual PinPlace STDMETHODCALLTYPE NextPlace(bool input) = 0;
};
// {6E0B1D53-2C4A-4E7B-9F1E-3A8D5C0B7E21}
inline constexpr GUID IID_PinPlaceSource = {0x6E0B1D53, 0x2C4A, 0x4E7B, {0x9F, 0x1E, 0x3A, 0x8D, 0x5C, 0x0B, 0x7E, 0x21}};

}  // namespace tolq::engine

TOLQ_INTERFACE_ID(tolq::engine::PinPlaceSource, tolq::engine::IID_PinPlaceSource);

namespace tolq::engine {

// A format description: the catalogue's view of one format, or a new one being defined.
class FormatDescriptionImpl final : public ComObject<IFormatDescription> {
 public:
  FormatDescriptionImpl() = default;
  FormatDescriptionImpl(int id, const FormatDescA& d);

  HRESULT STDMETHODCALLTYPE GetFlags(int* out) override;
  HRESULT STDMETHODCALLTYPE GetDimensions(int* out) override;
  HRESULT STDMETHODCALLTYPE GetName(char** out) override;
  HRESULT STDMETHODCALLTYPE GetMemberCount(int* out) override;
  HRESULT STDMETHODCALLTYPE GetMembers(int** out) override;
  HRESULT STDMETHODCALLTYPE Define(int zero, const char* name, int flags, int dims, int count,
                                   const int* members) override;
  HRESULT STDMETHODCALLTYPE GetId(int* out) override;

 private:
  int id_ = 0;
  std::vector<char> names_{'\0', '\0'};  // zero-terminated names, ended by an empty one
  int flags_ = 0;
  int dims_ = 0;
  std::vector<int> members_;
};

}  // namespace tolq::engine
