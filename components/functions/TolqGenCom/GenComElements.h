// The twelve elements of TolqGenCom: plain elements (inputs 0 reset, 1 standard, own inputs
// from 2; output 0 standard, own outputs from 1). Values arrive and leave as the system lays
// them out: bool and Integer as int32, Float as a double, String as {int32 length, text}; a
// pulse is the data pointer 1 with the size 4.
//
// State: every class opens its records with "Version 01.0000"; a record with another version
// text, or too short for its fields, leaves the defaults. A reset changes nothing: stored
// values and conditions survive it.
#pragma once
#include <cstdint>

#include "framework/ElemObject.h"
#include "base/Handles.h"

namespace tolq::gencom {

inline constexpr int kPulseOutput = 1;

// ---- To-pulse: one pulse on output 1 for a value on input 2 --------------------------------
class CToImpuls : public CElemObject {
 public:
  HRESULT UnpackData() override;
  HRESULT PackData() override;
  virtual void OnValue(void* data);

 protected:
  CToImpuls();
  // Whether this value gives a pulse.
  virtual bool Pulses(const void* data) const;
};

class CIntToImpuls final : public CToImpuls {};
class CFloatToImpuls final : public CToImpuls {};
class CStringToImpuls final : public CToImpuls {};
// Pulses only for the values 0 and 1.
class CBoolToImpuls final : public CToImpuls {
 protected:
  bool Pulses(const void* data) const override;
};

// ---- If-else: value on input 2, condition on input 3 ---------------------------------------
class CIfElse : public CElemObject {
 public:
  static constexpr int kTrueOutput = 1, kFalseOutput = 2;
  HRESULT UnpackData() override;
  HRESULT PackData() override;
  // Stores the value and sends it at once on the output the condition chooses.
  virtual void OnValue(void* data);
  // Stores the condition; nothing is sent.
  virtual void SetCondition(void* data);
  int32_t Condition() const { return condition_; }

 protected:
  // `valueSize`: the bytes of a value, 4 or 8.
  explicit CIfElse(int valueSize);
  // Whether the condition chooses output 1: it equals 1.
  virtual bool ChoosesTrue(int32_t condition) const;
  // Whether the datum is a value that can be passed on.
  virtual bool Accepts(const void* data) const;

 private:
  int valueSize_;
  int32_t condition_ = 0;
  alignas(8) unsigned char last_[8] = {};
};

class Cbool_ifelse final : public CIfElse {
 public:
  Cbool_ifelse() : CIfElse(4) {}
};
class Cint_ifelse final : public CIfElse {
 public:
  Cint_ifelse() : CIfElse(4) {}
};
class Cfloat_ifelse final : public CIfElse {
 public:
  Cfloat_ifelse() : CIfElse(8) {}
};
// Passes the record {length, the sender's text} on during the delivery; any nonzero
// condition chooses output 1. A String with a null text or a negative length is not passed.
class Cstring_ifelse final : public CIfElse {
 public:
  Cstring_ifelse() : CIfElse(8) {}

 protected:
  bool ChoosesTrue(int32_t condition) const override;
  bool Accepts(const void* data) const override;
};

// ---- Memories: read on input 2 (any datum), store on input 3 -------------------------------
class CMemoryBase : public CElemObject {
 public:
  HRESULT UnpackData() override;
  HRESULT PackData() override;
  virtual void Read(void* data);
  // Sends the stored value on output 1.
  virtual void SendStored() = 0;
  virtual void Store(void* data) = 0;

 protected:
  CMemoryBase();
};

// bool, Integer (int32) and Float (double): the value as it arrived, 0 before any store.
template <class Value>
class CValueMemory : public CMemoryBase {
 public:
  HRESULT UnpackData() override;
  HRESULT PackData() override;
  void SendStored() override;
  void Store(void* data) override;
  Value Stored() const { return value_; }

 protected:
  CValueMemory();

 private:
  Value value_ = 0;
};

class CMemoryBool final : public CValueMemory<int32_t> {};
class CMemoryInt final : public CValueMemory<int32_t> {};
class CMemoryFloat final : public CValueMemory<double> {};

// A text of its own (COM task allocator) with the length it was given, which may be longer
// than the text: the missing bytes are zeros.
class CMemoryString final : public CMemoryBase {
 public:
  CMemoryString();
  HRESULT UnpackData() override;
  HRESULT PackData() override;
  void SendStored() override;
  // Ignores a null text and a negative length; keeps the old value when memory runs out.
  void Store(void* data) override;
  int32_t Length() const { return length_; }
  // The kept bytes: Length() of them and a terminating zero.
  const char* Text() const { return text_.get(); }

 private:
  // Keeps `length` bytes: the text up to a zero byte, at most `available` bytes of it, then
  // zeros. False (nothing changed) when the memory cannot be had.
  bool Keep(const char* text, int32_t length, int32_t available);
  tolq::UniqueCoTaskMem<char> text_;
  int32_t length_ = 0;
};

}  // namespace tolq::gencom
