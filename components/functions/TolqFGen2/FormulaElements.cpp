/*
 * Turns raw pin data into variable values, feeds them to a formula tree and turns the result back
 * into pin data. An input-side converter wraps its datum in a local record and sends the address
 * to the calculator, which stores the value and, when a calculation is due, sends the address of
 * its result to the output-side converter. Such an address is registered with InFlight for the
 * length of the send, and receivers look it up there before they read it. Configuration arrives by
 * standard message or from saved state, whose records must be read in the order they were written.
 */
#include "FormulaElements.h"

#include <cstring>
#include <string>

#include "framework/EngineServices.h"
#include "FGen2Library.h"
#include "values/Formats.h"
#include "base/MessageBox.h"
#include "engine/include/TolqMessages.h"

namespace tolq::fgen2 {

namespace {

const OBJ_PROC kKonverterInputs[] = {ToObjProc(&CKonverter::OnInput)};
const OBJ_PROC kCalculatorInputs[] = {ToObjProc(&CCalculator::OnInput)};

struct StateRecord {
  const void* data = nullptr;
  int length = 0;
};

// Each call takes the element's next record, so the calls must follow the order of PackData. A
// null pointer or negative length becomes the empty record, which lets callers test the length
// alone.
StateRecord NextRecord(CElemObjectBase& element) {
  StateRecord r;
  element.GetDataPtr(&r.data, &r.length);
  if (!r.data || r.length < 0)
    r = {};
  return r;
}

bool HoldsVersion(const StateRecord& r, const char (&version)[16]) {
  return RecordHoldsText(r.data, r.length, version);
}

void WriteBlob(CElemObjectBase& element, const CBlob& blob) {
  const void* data = nullptr;
  int size = 0;
  blob.GetBuffer(&data, &size);
  element.WriteData(data, size);
}

}  // namespace

void ShowFormulaError(const CException& error) {
  ShowMessageBox(GetActiveWindow(), error.GetMessageText(), error.GetContext(), MB_OK);
}

// The static number is shared by all elements here. If load 7 meets three damaged formulas, the
// first stores 7 and shows its box, and the other two return early; load 8 shows a box again. A
// missing number, one of another size, or 0 counts as no load.
void ShowStateError(const CException& error) {
  static std::int32_t reportedLoad = 0;
  std::int32_t load = 0;
  int size = 0;
  SystemService* system = GetSystemService();
  const void* number = system ? system->GetNamedValue(kLoadNumberValue, &size) : nullptr;
  if (number && size == sizeof load)
    std::memcpy(&load, number, sizeof load);
  if (load != 0) {
    if (load == reportedLoad)
      return;
    reportedLoad = load;
  }
  ShowFormulaError(error);
}

// --- CKonverter ---

CKonverter::CKonverter() { UESet(kKonverterInputs, 1); }

HRESULT CKonverter::PackData() {
  WriteData(kKonverterVersion, sizeof kKonverterVersion);
  WriteData(&record_, sizeof record_);
  return CElemObject::PackData();
}

HRESULT CKonverter::UnpackData() {
  // With another version text, or a record that is too short, the present configuration stays as
  // it is.
  if (HoldsVersion(NextRecord(*this), kKonverterVersion)) {
    const StateRecord r = NextRecord(*this);
    if (r.length >= static_cast<int>(sizeof record_))
      std::memcpy(&record_, r.data, sizeof record_);
  }
  return CElemObject::UnpackData();
}

void CKonverter::OnStandardMessage(BSTMESSAGE* msg) {
  // The record is copied, so the sender may drop its own once the message returns.
  if (msg && msg->Message == STDMSG_ELEMENTDATA && msg->vpParam)
    std::memcpy(&record_, msg->vpParam, sizeof record_);
  CElemObject::OnStandardMessage(msg);
}

// The input side gets plain pin data of the configured type. The output side would read any
// pointer as a CValue, hence the InFlight test before SendRaw.
void CKonverter::OnInput(void* data) {
  if (record_.mode == kModeInputSide)
    SendVariable(data);
  else if (InFlight::Contains(data))
    SendRaw(data);
}

void CKonverter::SendVariable(const void* datum) {
  VariableValueRecord variable{record_.index, CValue()};
  // A start pulse needs no datum and goes out with an empty value; for a variable, a null datum is
  // dropped.
  if (record_.index != kStartPulseIndex) {
    if (!datum)
      return;
    switch (record_.type) {
      case kTypeBool: variable.value.SetBool(*static_cast<const unsigned char*>(datum) != 0); break;
      case kTypeInteger: {
        std::int32_t value;
        std::memcpy(&value, datum, sizeof value);
        variable.value.SetInt(value);
        break;
      }
      case kTypeFloat: {
        double value;
        std::memcpy(&value, datum, sizeof value);
        variable.value.SetFloat(value);
        break;
      }
      case kTypeString: {
        // The text counts, not the length field.
        const auto* text = static_cast<const StringValue*>(datum);
        variable.value.SetString(text->text);
        break;
      }
      default: break;  // a type without a value layout: the variable is set with an empty value
    }
  }
  // The record lives on this stack frame, so the receiver has to copy what it wants to keep before
  // the send returns.
  InFlight sending(&variable);
  MessageFromElObj(kValueOutput, &variable, 4);
}

void CKonverter::SendRaw(const void* datum) {
  const auto& value = *static_cast<const CValue*>(datum);
  switch (record_.type) {
    case kTypeBool: {
      std::int32_t truth = value.GetBool() ? 1 : 0;
      MessageFromElObj(kValueOutput, &truth, 4);
      break;
    }
    case kTypeInteger: {
      std::int32_t integer = value.AsInt();
      MessageFromElObj(kValueOutput, &integer, 4);
      break;
    }
    case kTypeFloat: {
      double number = value.AsDouble();
      MessageFromElObj(kValueOutput, &number, 4);
      break;
    }
    case kTypeString: {
      // The string has to outlive the send, because the StringValue only points into it. A null
      // text is sent as an empty one.
      std::string text = value.GetText() ? value.GetText() : "";
      StringValue raw{static_cast<std::int32_t>(text.size()), text.data()};
      MessageFromElObj(kValueOutput, &raw, 4);
      break;
    }
    default: break;
  }
}

// --- CCalculator ---

CCalculator::CCalculator() { UESet(kCalculatorInputs, 1); }

// The order is version, option, variable list, root class, tree. Without a tree, one empty record
// stands in the place of the root class and no tree record follows; UnpackData stops at that empty
// record.
HRESULT CCalculator::PackData() {
  WriteData(kCalculatorVersion, sizeof kCalculatorVersion);
  const unsigned char option = allSet_ ? 1 : 0;
  WriteData(&option, 1);
  CBlob list;
  variables_.Write(list);
  WriteBlob(*this, list);
  if (tree_) {
    const std::int32_t rootClass = tree_->GetClass();
    WriteData(&rootClass, sizeof rootClass);
    CBlob tree;
    tree_->Write(tree);
    WriteBlob(*this, tree);
  } else {
    WriteData(nullptr, 0);
  }
  return CElemObject::PackData();
}

HRESULT CCalculator::UnpackData() {
  const StateRecord version = NextRecord(*this);
  // State of the version without the option has the variable list directly after the version, so
  // no option record may be taken there and allSet_ keeps its value.
  const bool withOption = HoldsVersion(version, kCalculatorVersion);
  if (withOption || HoldsVersion(version, kCalculatorVersionWithoutOption)) {
    if (withOption) {
      const StateRecord option = NextRecord(*this);
      allSet_ = option.length >= 1 && *static_cast<const unsigned char*>(option.data) != 0;
    }
    const StateRecord list = NextRecord(*this);
    if (list.length > 0)
      ReadVariables(list.data, list.length);
    const StateRecord rootClass = NextRecord(*this);
    if (rootClass.length > 0) {
      std::int32_t code = kClassNone;
      if (rootClass.length >= static_cast<int>(sizeof code))
        std::memcpy(&code, rootClass.data, sizeof code);
      const StateRecord tree = NextRecord(*this);
      ReadTree(code, tree.data, tree.length);
    }
  }
  return CElemObject::UnpackData();
}

// A list that fails partway is cleared, so no half-read variables remain.
void CCalculator::ReadVariables(const void* data, int length) {
  try {
    CBlob blob(data, length);
    variables_.Read(blob);
  } catch (const CException& e) {
    variables_.Clear();
    ShowStateError(e);
  }
}

// The old tree goes first, so when reading the stored one fails there is none, and OnInput
// calculates nothing. The tree is given this calculator's own list, which UnpackData has read
// before.
void CCalculator::ReadTree(std::int32_t rootClass, const void* data, int length) {
  tree_.reset();
  try {
    tree_ = ReadStoredTree(rootClass, data, length);
    tree_->SetVariables(&variables_);
  } catch (const CException& e) {
    ShowStateError(e);
  }
}

void CCalculator::OnReset() { variables_.ResetAll(true); }

void CCalculator::OnStandardMessage(BSTMESSAGE* msg) {
  if (msg && msg->Message == STDMSG_ELEMENTDATA) {
    // List and tree are copied from the holder, and the copied tree is then pointed at the
    // calculator's own list, so values set here do not touch the component's variables. If copying
    // the tree fails, the calculator is left without one.
    if (const FormulaHolder* holder = FindHolder(msg->vpParam)) {
      allSet_ = holder->HeldAllSetOption();
      variables_.CopyFrom(holder->HeldVariables());
      tree_.reset();
      try {
        if (const CKnoten* tree = holder->HeldTree())
          tree_ = CopyTree(*tree);
      } catch (const CException& e) {
        ShowFormulaError(e);
      }
      if (tree_)
        tree_->SetVariables(&variables_);
    }
  }
  CElemObject::OnStandardMessage(msg);
}

void CCalculator::OnInput(void* data) {
  if (!InFlight::Contains(data))
    return;  // not a variable value of this library's converters
  const auto& input = *static_cast<const VariableValueRecord*>(data);
  // Stored before the test below, so that a trigger variable calculates with its new value and the
  // all-set test counts the value just received. With the option on and two variables without
  // trigger, the first value only waits and the second starts the calculation.
  if (input.index != kStartPulseIndex)
    variables_.SetValue(input.index, input.value);
  const bool due = input.index == kStartPulseIndex || variables_.IsTrigger(input.index) ||
                   (allSet_ && variables_.AllSet());
  if (!due || !tree_)
    return;
  // After a failed calculation the error is shown, but the reset still happens and the result goes
  // out as an empty value.
  CValue result;
  try {
    result = tree_->Calculate();
  } catch (const CException& e) {
    ShowFormulaError(e);
  }
  // Reset before sending: values that come back while the result is being sent then belong to the
  // next round and are not wiped.
  variables_.ResetAll(false);
  InFlight sending(&result);
  MessageFromElObj(kValueOutput, &result, 4);
}

}  // namespace tolq::fgen2
