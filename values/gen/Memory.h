// The memory: a value on "zu speichernder Wert" is kept as a flat copy (its texts and arrays
// included); a read sends the kept value on "Aktueller Inhalt", the empty value of the format
// when nothing was kept yet. CGeneratorMemory holds storage, run-time behaviour, generation,
// face and page; CGeneratorMemory2 adds the second read input "Speicher lesen".
#pragma once
#include <cstdint>
#include <vector>

#include "GenRes.h"
#include "Generator.h"

namespace tolq::gen {

class CGeneratorMemory : public CGenerator {
 public:
  static constexpr int kMenu = IDM_GEN_MEMORY2;
  static constexpr int kFaceWidth = 37;
  static constexpr int kFaceHeight = 17;

  CGeneratorMemory();
  ~CGeneratorMemory() override = 0;

  HRESULT UnpackData() override;
  HRESULT PackData() override;
  void OnGUIMessage(GUIMESSAGE* msg) override;

  void ReadValue(void* data);
  void StoreValue(void* data);

  int ValueFormat() const { return valueFormat_; }
  void SetValueFormat(int format) { valueFormat_ = format; }
  bool HasValue() const { return !stored_.empty(); }
  // Rebuilds the container (the kept value is discarded): 1, or 0 without a container.
  int Generate();
  void ShowProperties();

  void OnPageInit(HWND page, int dialog) override;
  void OnPageCommand(HWND page, int dialog, int control, int code) override;
  void OnPageApply(HWND page, int dialog) override;
  void OnNewFormat(HWND page, int dialog, int format) override;

 protected:
  virtual void BuildPins() = 0;
  virtual void ConnectPins() = 0;

 private:
  // The format of the kept value: that of the generated input "zu speichernder Wert".
  int StoredFormat() { return BoundaryInputFormat(2); }
  void StoreEmptyValue();
  // Points the pointers of a copy read from a saved state at the copy itself; a copy that
  // does not fit the format is dropped.
  void RestoreLoadedCopy();
  void DrawFace();

  char version_[16] = {};
  std::vector<BYTE> stored_;
  bool busy_ = false;
  bool restorePending_ = false;
  int32_t valueFormat_ = -1;
};

class CGeneratorMemory2 final : public CGeneratorMemory {
 public:
  CGeneratorMemory2();

  HRESULT UnpackData() override;
  HRESULT PackData() override;

  void ReadValue2(void* data);

 protected:
  void BuildPins() override;
  void ConnectPins() override;

 private:
  char version_[16] = {};
};

}  // namespace tolq::gen
