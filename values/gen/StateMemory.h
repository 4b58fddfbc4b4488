// The state memory: N typed states (bool, Float, Integer or String) sent as one burst,
// "Start der Ausgabe", every current state in order, "Ende der Ausgabe", on "Zustand
// ausgeben" and, in the immediate mode, whenever a state changes. The generated inside holds
// three typed generic elements per state (if-else, to-pulse, memory, from TolqGenCom's
// element files); the generator keeps their ids.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "GenRes.h"
#include "Generator.h"

namespace tolq::gen {

// The generator's own element data, handed over at every commit: N and its seven arrays.
struct StateMemDataRecord {
  int32_t count;
  const int32_t* ifElse;
  const int32_t* pulse;
  const int32_t* memory;
  const int32_t* ifElseSecond;
  const int32_t* pulseSecond;
  const int32_t* memorySecond;
  const int32_t* formats;
};
static_assert(sizeof(StateMemDataRecord) == 32 && offsetof(StateMemDataRecord, formats) == 28);

class CGeneratorStateMem final : public CGenerator {
 public:
  static constexpr int kMenu = IDM_GEN_STATE_MEM;
  static constexpr int kFaceWidth = 26;
  // The state memory's arrays, in the order of its element data and its saved groups.
  enum Array : int { kIfElse, kPulse, kMemory, kIfElseSecond, kPulseSecond, kMemorySecond, kFormats, kArrays };
  enum class Mode : int32_t { kImmediate = 0, kOnRequest = 1 };

  CGeneratorStateMem();

  HRESULT UnpackData() override;
  HRESULT PackData() override;
  void OnStandardMessage(BSTMESSAGE* msg) override;
  void OnGUIMessage(GUIMESSAGE* msg) override;
  // Its one input does nothing.
  void Ignore(void* data);

  Mode OutputMode() const { return mode_; }
  void SetOutputMode(Mode mode) { mode_ = mode; }
  int StateCount() const { return static_cast<int>(arrays_[kFormats].size()); }
  const std::vector<int32_t>& Ids(Array array) const { return arrays_[array]; }
  // The states' formats, 1 to 4; the id arrays follow at the next generation.
  void SetStates(const std::vector<int32_t>& formats);
  // Rebuilds the container: 1, or 0 without a container.
  int Generate();
  void ShowProperties();

  void OnPageInit(HWND page, int dialog) override;
  void OnPageCommand(HWND page, int dialog, int control, int code) override;
  void OnPageApply(HWND page, int dialog) override;
  LRESULT OnPageNotify(HWND page, int dialog, NMHDR* notice, bool* handled) override;

 private:
  void ResizeIds(std::size_t count);
  void FillDataRecord();
  void LoadElements();
  void BuildPins();
  void Wire();
  void DrawFace();
  // Whether state k (from 0) has its three elements.
  bool HasElements(std::size_t k) const;

  char version_[16] = {};
  std::vector<int32_t> arrays_[kArrays];
  Mode mode_ = Mode::kImmediate;
  int32_t conditionPreset_ = 1;
  StateMemDataRecord record_{};
};

}  // namespace tolq::gen
