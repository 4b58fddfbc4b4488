// The variables of a formula: per name its current value (whose type code is the variable's
// type), the types it may still take, whether a new value starts a calculation and whether a
// value arrived since the last calculation. Entries are addressed from 1; the position is the
// index that variable nodes store and the order of the formula component's inputs.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "FormulaValue.h"

namespace tolq::fgen2 {

class CVariable;

class CVar : public IIOData {
 public:
  CVar() = default;

  const char* GetName() const { return name_.c_str(); }
  void SetName(const char* name) { name_ = name ? name : ""; }
  CValue GetValue() const { return value_; }
  // Assigns like CValue's operator= (an empty value keeps the old one) and raises the set flag.
  void SetValue(const CValue& value);
  std::int32_t GetType() const { return value_.GetType(); }
  // Changes the type code only, not the stored value.
  void SetType(std::int32_t type);
  std::int32_t GetMask() const { return mask_; }
  void SetMask(std::int32_t mask) { mask_ = mask; }
  bool GetTrigger() const { return trigger_; }
  void SetTrigger(bool trigger) { trigger_ = trigger; }
  bool IsSet() const { return set_; }
  void ResetSet(bool clearValue);
  void CopyFrom(const CVar& other);

  void Write(CBlob& blob) const override;
  void Read(CBlob& blob) override;

 private:
  std::string name_;
  CValue value_;
  bool set_ = false;
  bool trigger_ = false;
  std::int32_t mask_ = kMaskAny;
};

class CVarList : public IIOData {
 public:
  CVarList() = default;
  CVarList(const CVarList&) = delete;
  CVarList& operator=(const CVarList&) = delete;

  int GetCount() const { return static_cast<int>(entries_.size()); }
  // The entry at 1-based `index`, or null outside 1 .. count.
  CVar* Get(int index) const;
  void Clear() { entries_.clear(); }
  void CopyFrom(const CVarList& other);
  // The entry named like the node (case-sensitive), appended when there is none; its index
  // is stored in the node.
  CVar* FindOrAdd(CVariable& node);
  CValue GetValue(int index) const;
  void SetValue(int index, const CValue& value);
  bool IsTrigger(int index) const;
  bool AllSet() const;
  void ResetAll(bool clearValues);

  void Write(CBlob& blob) const override;
  // Entry by entry; a negative count is refused as a wrong version. On a failure the entries
  // read so far stay.
  void Read(CBlob& blob) override;

 private:
  std::vector<std::unique_ptr<CVar>> entries_;
};

}  // namespace tolq::fgen2
