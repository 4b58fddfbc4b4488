// The inner elements of a formula component: converters between the component's pins and
// formula values, and the calculator that holds the formula tree and the variable values.
//
// Both have inputs 0 reset, 1 standard message, 2 value and outputs 0 standard message,
// 1 value. Between them travel pointers to objects of this library (a VariableValueRecord
// from an input-side converter to the calculator, the result CValue from the calculator to
// an output-side converter); a receiver reads one only while this library is sending it.
#pragma once
#include <cstdint>
#include <memory>

#include "framework/ElemObject.h"
#include "FormulaTree.h"
#include "FormulaVariables.h"

namespace tolq::fgen2 {

// Index of the start pulse in converter and variable-value records.
inline constexpr std::int32_t kStartPulseIndex = -1;
inline constexpr std::int32_t kOutputSideIndex = 0;

enum ConverterMode : std::int32_t { kModeInputSide = 0, kModeOutputSide = 1 };

// The configuration of a converter (standard message 12, state).
struct ConverterRecord {
  std::int32_t index;  // variable 1.., kStartPulseIndex, or kOutputSideIndex
  std::int32_t mode;   // kModeInputSide; any other value is the output side
  std::int32_t type;   // value type code
};
static_assert(sizeof(ConverterRecord) == 12);

struct VariableValueRecord {
  std::int32_t index;  // variable 1.., or kStartPulseIndex
  CValue value;
};

inline constexpr char kKonverterVersion[16] = "Version 01.0000";
inline constexpr char kCalculatorVersion[16] = "Version 01.0001";
inline constexpr char kCalculatorVersionWithoutOption[16] = "Version 01.0000";

class CKonverter : public CElemObject {
 public:
  static constexpr int kValueOutput = 1;

  CKonverter();

  HRESULT UnpackData() override;
  HRESULT PackData() override;
  void OnStandardMessage(BSTMESSAGE* msg) override;
  virtual void OnInput(void* data);

  const ConverterRecord& Record() const { return record_; }

 private:
  void SendVariable(const void* datum);
  void SendRaw(const void* datum);

  ConverterRecord record_{};
};

class CCalculator : public CElemObject {
 public:
  static constexpr int kValueOutput = 1;

  CCalculator();

  HRESULT UnpackData() override;
  HRESULT PackData() override;
  void OnReset() override;
  void OnStandardMessage(BSTMESSAGE* msg) override;
  virtual void OnInput(void* data);

  bool AllSetOption() const { return allSet_; }
  const CVarList& Variables() const { return variables_; }
  const CKnoten* Tree() const { return tree_.get(); }

 private:
  void ReadVariables(const void* data, int length);
  void ReadTree(std::int32_t rootClass, const void* data, int length);

  bool allSet_ = false;
  CVarList variables_;
  std::unique_ptr<CKnoten> tree_;
};

// Shows a caught formula error: its message as text, its context as caption, owned by the
// active window.
void ShowFormulaError(const CException& error);
// Shows an error met while state is read as ShowFormulaError does, but only the first of the
// diagram load in progress (the engine names it): a diagram with many damaged formulas, or a
// built program started without a user, waits on one box. Outside a load every error shows.
void ShowStateError(const CException& error);

}  // namespace tolq::fgen2
