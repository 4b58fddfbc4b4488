/*
 * Keeps a formula's variables by position: FindOrAdd gives each variable node the 1-based index of
 * its name, and later reads and writes use that index alone, so entries are appended and never
 * reordered. A stored value raises its entry's set flag, AllSet asks whether every flag is up, and
 * ResetAll lowers them for the next round. Write and Read must keep the same order of fields.
 */
#include "FormulaVariables.h"

#include "FormulaTree.h"

namespace tolq::fgen2 {

void CVar::SetValue(const CValue& value) {
  value_ = value;
  set_ = true;
}

void CVar::SetType(std::int32_t type) { value_.SetTypeCode(type); }

void CVar::ResetSet(bool clearValue) {
  set_ = false;
  if (clearValue)
    value_.Clear();
}

void CVar::CopyFrom(const CVar& other) {
  set_ = other.set_;
  trigger_ = other.trigger_;
  mask_ = other.mask_;
  name_ = other.name_;
  value_ = CValue();
  value_ = other.value_;
}

void CVar::Write(CBlob& blob) const {
  WriteVersion(blob);
  WriteText(blob, name_.empty() ? nullptr : name_.c_str());
  WriteByte(blob, set_);
  WriteByte(blob, trigger_);
  WriteInt32(blob, mask_);
  value_.Write(blob);
}

void CVar::Read(CBlob& blob) {
  CheckVersion(blob, "CVar::Read");
  // Write stores an empty name as a null text, so null reads back as the empty name.
  name_ = ReadText(blob).value_or("");
  set_ = ReadByte(blob);
  trigger_ = ReadByte(blob);
  mask_ = ReadInt32(blob);
  value_.Read(blob);
}

CVar* CVarList::Get(int index) const {
  if (index < 1 || index > GetCount())
    return nullptr;
  return entries_[index - 1].get();
}

void CVarList::CopyFrom(const CVarList& other) {
  // Clear would otherwise destroy the entries that the loop is about to copy.
  if (&other == this)
    return;
  Clear();
  for (const auto& entry : other.entries_) {
    auto copy = std::make_unique<CVar>();
    copy->CopyFrom(*entry);
    entries_.push_back(std::move(copy));
  }
}

CVar* CVarList::FindOrAdd(CVariable& node) {
  const std::string& name = node.GetName();
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    if (name == entries_[i]->GetName()) {
      node.SetIndex(static_cast<int>(i) + 1);
      return entries_[i].get();
    }
  }
  auto entry = std::make_unique<CVar>();
  entry->SetName(name.c_str());
  entries_.push_back(std::move(entry));
  // The count after the append is the new entry's position: with x and y present, z gets 3.
  node.SetIndex(GetCount());
  return entries_.back().get();
}

CValue CVarList::GetValue(int index) const {
  const CVar* entry = Get(index);
  return entry ? entry->GetValue() : CValue();
}

void CVarList::SetValue(int index, const CValue& value) {
  if (CVar* entry = Get(index))
    entry->SetValue(value);
}

bool CVarList::IsTrigger(int index) const {
  const CVar* entry = Get(index);
  return entry && entry->GetTrigger();
}

// An empty list counts as all set.
bool CVarList::AllSet() const {
  for (const auto& entry : entries_) {
    if (!entry->IsSet())
      return false;
  }
  return true;
}

void CVarList::ResetAll(bool clearValues) {
  for (auto& entry : entries_)
    entry->ResetSet(clearValues);
}

void CVarList::Write(CBlob& blob) const {
  WriteVersion(blob);
  WriteInt32(blob, GetCount());
  for (const auto& entry : entries_)
    entry->Write(blob);
}

void CVarList::Read(CBlob& blob) {
  Clear();
  CheckVersion(blob, "CVarList::Read");
  const std::int32_t count = ReadInt32(blob);
  if (count < 0)
    ThrowWrongVersion("CVarList::Read");
  // The count is not used to reserve memory, and an entry joins the list only after it was read
  // whole.
  for (std::int32_t i = 0; i < count; ++i) {
    auto entry = std::make_unique<CVar>();
    entry->Read(blob);
    entries_.push_back(std::move(entry));
  }
}

}  // namespace tolq::fgen2
