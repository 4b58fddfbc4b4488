// The string-operation component and its internal element.
//
// CStringOp runs the chosen text function on every message of its operation input and
// sends the results on its result output. Confirming its property sheet rebuilds the
// container it sits in (element 2 of it): caption, pins, tagging and untagging elements,
// face. Inputs 0 reset, 1 standard, 2 GUI, 3 operation; outputs 0 standard, 1 GUI, 2 result.
//
// CStringOpInternal tags what arrives at a container input with the input's number (mode 0),
// or passes on only the results tagged with its container output's number (mode 1).
// Inputs 0 reset, 1 standard, 2 pass-through; outputs 0 standard, 1 pass-through.
#pragma once
#include <windows.h>

#include <array>
#include <memory>

#include "framework/ElemObjectUI.h"
#include "values/GenInt.h"
#include "StringOpPlan.h"
#include "TextOperations.h"
#include "TextSettings.h"

namespace tolq::strop {

inline constexpr char kStrOpVersion[] = "Version 01.0000";
inline constexpr int kVersionSize = 16;
inline constexpr char kInternalElementFile[] = "StringOpInternal.gec";
// The element's own id in its container, where the generation wires it.
inline constexpr int kStringOpElementId = 2;

// The internal element's state block (28 bytes).
struct InternalBlock {
  char version[kVersionSize];
  InternalElementData data;
};
static_assert(sizeof(InternalBlock) == 28 && offsetof(InternalBlock, data) == 16);

class CStringOp : public CElemObjectUI, public CGenInt, private ResultSink {
 public:
  static constexpr int kOperationOutput = 2;

  CStringOp();
  ~CStringOp() override;

  HRESULT UnpackData() override;
  HRESULT PackData() override;
  void OnStandardMessage(BSTMESSAGE* msg) override;
  void OnGUIMessage(GUIMESSAGE* msg) override;
  virtual void InOperation(void* data);

  int FunctionIndex() const { return function_; }
  bool HasFunctionObject() const { return operation_ != nullptr; }
  CStoreSettings* Settings(int function) const;
  SettingsTable SettingsTableData() const { return table_.data(); }

  // What OK on the property sheet does with the chosen function: takes it, drops the
  // settings' backups, regenerates the container and, when that ran, rebuilds the function
  // object. Returns the generation's result (0: no container).
  int ConfirmFunction(int function);
  // Shows the property sheet (modal) over `parent`.
  void ShowProperties(HWND parent);

  // The generation for the current function: 1, or 0 without a container.
  int Generate();

  // The sheet's state, used by its pages.
  int SheetIndex() const { return sheetIndex_; }
  void SetSheetIndex(int function) { sheetIndex_ = function; }
  void NoteSheetConfirmed() { sheetConfirmed_ = true; }

 private:
  void SendResult(const void* value) override;
  void RebuildFunction();
  void TakeElementData(const void* record);
  // Draws the face and hands it to the generation.
  void SetFace(int width, int height);

  char version_[kVersionSize] = {};
  int32_t function_ = kFunctionNone;
  int32_t sheetIndex_ = kFunctionNone;
  bool sheetConfirmed_ = false;
  std::array<std::unique_ptr<CStoreSettings>, kFunctionCount> settings_;
  std::array<CStoreSettings*, kFunctionCount> table_{};
  std::unique_ptr<COperation> operation_;
};

class CStringOpInternal : public CElemObject {
 public:
  static constexpr int kPassOutput = 1;

  CStringOpInternal();
  ~CStringOpInternal() override;

  HRESULT UnpackData() override;
  HRESULT PackData() override;
  void OnStandardMessage(BSTMESSAGE* msg) override;
  virtual void InPass(void* data);

  const InternalBlock& Block() const { return block_; }

 private:
  InternalBlock block_{};
};

// The face of the component: a green field framed in white, grey and black with "abc" in
// its middle. Null when the bitmap cannot be made.
HBITMAP DrawStringOpFace(HDC reference, int width, int height);

}  // namespace tolq::strop
