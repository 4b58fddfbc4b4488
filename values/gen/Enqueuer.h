// Array generators. The enqueuer builds an array from its elements: told the element count,
// it keeps each element arriving at the current position as a flat copy and on request
// sends the assembled array on "Auszugebendes Array". The sequencer takes an array apart:
// the element count, then for every element its position and the element, then the end
// signal.
//
// Both work on one array format: FLOAT, INT or STRING arrays or a user array format. The
// arrays of any number of dimensions (FLOATx, INTx, STRINGx) are described without a
// dimension count; the enqueuer builds them with one dimension.
#pragma once
#include <cstdint>
#include <vector>

#include "Formats.h"
#include "GenRes.h"
#include "Generator.h"

namespace tolq::gen {

// Most elements the enqueuer collects, and most dimensions an array it builds may have.
inline constexpr int kMaxEnqueuedElements = 1 << 20;
inline constexpr int kMaxArrayDimensions = 64;

// Whether `format` is one the array generators work on: a built-in array or a user format.
constexpr bool IsArrayGeneratorFormat(int format) {
  return IsBuiltinArrayFormat(format) || format >= 256;
}

class CGeneratorEnqueuer final : public CGenerator {
 public:
  static constexpr int kMenu = IDM_GEN_ENQUEUER;

  CGeneratorEnqueuer();

  HRESULT UnpackData() override;
  HRESULT PackData() override;
  void OnGUIMessage(GUIMESSAGE* msg) override;

  // Inputs: an element value, the element count, the 1-based position, send (nonzero).
  void OnElement(void* data);
  void SetCount(void* data);
  void SetPosition(void* data);
  void SendArray(void* data);

  void SetArrayFormat(int format) { arrayFormat_ = format; }
  int ArrayFormat() const { return arrayFormat_; }
  int Count() const { return count_; }
  int Position() const { return position_; }
  int DimensionCount() const { return header_.dimensionCount; }
  // Whether elements are being collected (after a count, until the next send).
  bool Collecting() const { return collecting_; }
  int StoredElements() const;
  // Rebuilds the container (the array being built is discarded): 1, or 0 without a
  // container or for a format that is no array.
  int Generate();
  void ShowProperties();

  void OnPageInit(HWND page, int dialog) override;
  void OnPageCommand(HWND page, int dialog, int control, int code) override;
  void OnPageApply(HWND page, int dialog) override;
  void OnNewFormat(HWND page, int dialog, int format) override;

 private:
  struct Slot {
    bool present = false;
    std::vector<BYTE> copy;  // the element as a flat copy, its pointers into itself
  };
  void Discard();
  void Clear();
  bool SendSingleValues();
  bool SendSubArrays(int baseFormat);
  // After loading: the stored copies' pointers point into the copies again.
  void RestoreLoadedCopies();

  char version_[16] = {};
  int32_t arrayFormat_ = -1;
  int32_t count_ = 0;
  int32_t position_ = 1;
  int32_t elementSize_ = 0;
  int32_t reserved_ = 0;
  int32_t diagramArrayFormat_ = 0;
  int32_t elementFormat_ = 0;
  tolq::ArrayValue header_{};
  std::vector<int32_t> sizes_;
  std::vector<BYTE> data_;
  bool hasData_ = false;
  std::vector<Slot> slots_;
  bool collecting_ = false;
  bool restorePending_ = false;
  bool busy_ = false;
};

class CGeneratorSequencer final : public CGenerator {
 public:
  static constexpr int kMenu = IDM_GEN_SEQUENCER;

  CGeneratorSequencer();

  HRESULT UnpackData() override;
  HRESULT PackData() override;
  void OnGUIMessage(GUIMESSAGE* msg) override;

  void OnArray(void* data);

  void SetArrayFormat(int format) { arrayFormat_ = format; }
  int ArrayFormat() const { return arrayFormat_; }
  int Generate();
  void ShowProperties();

  void OnPageInit(HWND page, int dialog) override;
  void OnPageCommand(HWND page, int dialog, int control, int code) override;
  void OnPageApply(HWND page, int dialog) override;
  void OnNewFormat(HWND page, int dialog, int format) override;

 private:
  // Bytes of one element of the innermost dimension of an array of `arrayFormat`.
  int BaseElementSize(int arrayFormat);

  char version_[16] = {};
  bool busy_ = false;
  int32_t arrayFormat_ = -1;
};

// The page list of both: the built-in arrays and the user arrays of the diagram.
bool IsOfferedArrayFormat(CGenInt& service, int context, int format);

}  // namespace tolq::gen
