/*
 * Implements the small elements that work inside generated containers: routing by case, holding a
 * constant, and splitting or assembling structures. On the way apart, the splitter lists a
 * structure's components and sends one record for each, and a slot element passes on the value
 * whose index is its own. On the way together, slot elements send format, index and value as a
 * record, and the collector copies the members and sends the joined structure once all are
 * present. Elements that could be re-entered while sending hold busy_ during the send and ignore
 * most inputs meanwhile. Each state starts with a version record and must be read in the order it
 * was written.
 */
#include "InternalElements.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "Generator.h"
#include "engine/include/TolqMessages.h"

namespace tolq::gen {

namespace {

// In these tables the first handler serves input 2, the next input 3, and so on, so reordering
// entries would change the pins.
const OBJ_PROC kCaseInputs[] = {ToObjProc(&CCaseInternal::InSelector), ToObjProc(&CCaseInternal::InValue)};
const OBJ_PROC kConstantInputs[] = {ToObjProc(&CConstant::InTrigger), ToObjProc(&CConstant::InValue)};
const OBJ_PROC kElemCollInputs[] = {ToObjProc(&CElemColl::InValue), ToObjProc(&CElemColl::InFormat),
                                        ToObjProc(&CElemColl::InIndex)};
const OBJ_PROC kElemSplitInputs[] = {ToObjProc(&CElemSplit::InRecord)};
const OBJ_PROC kSplitterInputs[] = {ToObjProc(&CSplitter::InStructure), ToObjProc(&CSplitter::InFormat),
                                        ToObjProc(&CSplitter::InCount), ToObjProc(&CSplitter::InFormatRecord)};
const OBJ_PROC kCollectorInputs[] = {ToObjProc(&CCollector::InCount), ToObjProc(&CCollector::InMember)};

}  // namespace

// ---------------------------------------------------------------------------------------
// CCaseInternal
// ---------------------------------------------------------------------------------------
CCaseInternal::CCaseInternal() {
  UESet(kCaseInputs, 2);
  InitVersion(version_, kGenVersion);
}

HRESULT CCaseInternal::PackData() {
  const int32_t n = static_cast<int32_t>(values_.size());
  WriteVersionAndWords(*this, version_, &selector_, &n);
  if (n > 0) {
    WriteData(outputs_.data(), 4 * n);
    WriteData(values_.data(), 4 * n);
  } else {
    // One empty record takes the place of the two arrays. UnpackData consumes it, otherwise the
    // base class would start reading one record too early.
    WriteData(nullptr, 0);
  }
  return CElemObject::PackData();
}

HRESULT CCaseInternal::UnpackData() {
  int32_t n = 0;
  ReadVersionAndWords(*this, version_, kGenVersion, &selector_, &n);
  outputs_.clear();
  values_.clear();
  if (n > 0) {
    // Both records are taken before any check, so the reading position is right for the base class
    // even when the arrays are rejected. A rejected table stays empty, and values then go to
    // output 9.
    Record outputs = NextRecord(*this);
    Record values = NextRecord(*this);
    // The count is bounded by the records themselves (4 bytes per entry).
    if (outputs.data && values.data && n <= outputs.length / 4 && n <= values.length / 4) {
      const auto* o = static_cast<const int32_t*>(outputs.data);
      const auto* v = static_cast<const int32_t*>(values.data);
      outputs_.assign(o, o + n);
      values_.assign(v, v + n);
    }
  } else {
    NextRecord(*this);  // the empty record
  }
  return CElemObject::UnpackData();
}

void CCaseInternal::OnStandardMessage(BSTMESSAGE* msg) {
  if (msg && msg->Message == STDMSG_ELEMENTDATA) {
    const auto* table = static_cast<const CaseTableRecord*>(msg->vpParam);
    // A missing table, missing entries or a count of 0 or less empties the case list. Otherwise
    // values and outputs are copied, so the sender's entries are not needed after the message.
    const int n = table && table->entries && table->count > 0 ? table->count : 0;
    outputs_.resize(n);
    values_.resize(n);
    for (int i = 0; i < n; ++i) {
      outputs_[i] = table->entries[i].output;
      values_[i] = table->entries[i].value;
    }
  }
  CElemObject::OnStandardMessage(msg);
}

// No data reads as selector 0, which can match a case with value 0.
void CCaseInternal::InSelector(void* data) { selector_ = FirstWord(data); }

// A message without data is no value: nothing is routed.
void CCaseInternal::InValue(void* data) {
  if (!data)
    return;
  // The first match decides, even when its output is unusable. With values {3, 3}, outputs {12, 2}
  // and selector 3, entry 0 matches, 12 is outside 1 to 8, the loop breaks and the value goes to
  // output 9; entry 1 is not tried.
  for (std::size_t i = 0; i < values_.size(); ++i) {
    if (values_[i] != selector_)
      continue;
    const int output = outputs_[i];
    if (output >= 1 && output <= 8) {
      SendValue(*this, output, data);
      return;
    }
    break;
  }
  SendValue(*this, kDefaultOutput, data);
}

// ---------------------------------------------------------------------------------------
// CConstant
// ---------------------------------------------------------------------------------------
CConstant::CConstant() {
  UESet(kConstantInputs, 2);
  InitVersion(version_, kGenVersion);
}

HRESULT CConstant::PackData() {
  WriteVersionAndWords(*this, version_, &value_);
  return CElemObject::PackData();
}

HRESULT CConstant::UnpackData() {
  ReadVersionAndWords(*this, version_, kGenVersion, &value_);
  return CElemObject::UnpackData();
}

void CConstant::OnStandardMessage(BSTMESSAGE* msg) {
  // The element data is the constant itself, read as one word. Without data the old value stays.
  if (msg && msg->Message == STDMSG_ELEMENTDATA && msg->vpParam)
    value_ = FirstWord(msg->vpParam);
  CElemObject::OnStandardMessage(msg);
}

// The receiver gets a pointer to value_ itself, not to a copy.
void CConstant::InTrigger(void*) { SendValue(*this, 1, &value_); }

void CConstant::InValue(void* data) {
  if (data)
    value_ = FirstWord(data);
}

// ---------------------------------------------------------------------------------------
// CElemColl
// ---------------------------------------------------------------------------------------
CElemColl::CElemColl() {
  UESet(kElemCollInputs, 3);
  InitVersion(version_, kGenVersion);
}

HRESULT CElemColl::PackData() {
  WriteVersionAndWords(*this, version_, &format_, &index_);
  return CElemObject::PackData();
}

HRESULT CElemColl::UnpackData() {
  // The records are read one by one, not through ReadVersionAndWords, because each word found must
  // also set its flag. The value is not stored, so after loading both words the next value to
  // arrive completes the record.
  ReadVersionRecord(*this, kGenVersion, version_);
  if (Record r = NextRecord(*this); r.HasWord()) {
    format_ = r.Word();
    hasFormat_ = true;
  }
  if (Record r = NextRecord(*this); r.HasWord()) {
    index_ = r.Word();
    hasIndex_ = true;
  }
  return CElemObject::UnpackData();
}

void CElemColl::InValue(void* data) {
  if (busy_)
    return;
  // Only the pointer is kept. A null value also counts as arrived; the collector drops a record
  // that carries one.
  value_ = data;
  hasValue_ = true;
  SendWhenComplete();
}

void CElemColl::InFormat(void* data) {
  if (busy_)
    return;
  format_ = FirstWord(data);
  hasFormat_ = true;
  SendWhenComplete();
}

void CElemColl::InIndex(void* data) {
  if (busy_)
    return;
  index_ = FirstWord(data);
  hasIndex_ = true;
  SendWhenComplete();
}

// The three flags stay set after a send, so a later change of just one input sends a full record
// again. busy_ makes the three inputs ignore whatever comes back during the send, which would
// otherwise recurse.
void CElemColl::SendWhenComplete() {
  if (!hasValue_ || !hasFormat_ || !hasIndex_)
    return;
  MemberRecord record{format_, index_, value_};
  busy_ = true;
  MessageFromElObj(1, &record, sizeof record);
  busy_ = false;
}

// ---------------------------------------------------------------------------------------
// CElemSplit
// ---------------------------------------------------------------------------------------
CElemSplit::CElemSplit() {
  UESet(kElemSplitInputs, 1);
  InitVersion(version_, kGenVersion);
}

HRESULT CElemSplit::PackData() {
  WriteVersionAndWords(*this, version_, &format_, &index_);
  return CElemObject::PackData();
}

HRESULT CElemSplit::UnpackData() {
  ReadVersionAndWords(*this, version_, kGenVersion, &format_, &index_);
  return CElemObject::UnpackData();
}

void CElemSplit::InRecord(void* data) {
  const ThreeWords w = FirstThreeWords(data);
  // The first word tells the two kinds of record apart. With index_ 2, {-1, 2, p} sends p and {-1,
  // 1, p} is ignored, while {7, 4, x} sends nothing and sets format 7 and index 4.
  if (w.a != -1) {
    format_ = w.a;
    index_ = w.b;
    return;
  }
  if (w.b == index_) {
    void* value = nullptr;
    // The third word holds the pointer's bits, so they are copied back into a pointer. This relies
    // on 4-byte pointers, which the size check on MemberRecord enforces.
    std::memcpy(&value, &w.c, sizeof value);
    SendValue(*this, 1, value);
  }
}

// ---------------------------------------------------------------------------------------
// CSplitter
// ---------------------------------------------------------------------------------------
CSplitter::CSplitter() {
  UESet(kSplitterInputs, 4);
  InitVersion(version_, kGenVersion);
}

HRESULT CSplitter::PackData() {
  WriteVersionAndWords(*this, version_, &count_, &format_);
  return CElemObject::PackData();
}

HRESULT CSplitter::UnpackData() {
  ReadVersionAndWords(*this, version_, kGenVersion, &count_, &format_);
  return CElemObject::UnpackData();
}

void CSplitter::OnStandardMessage(BSTMESSAGE* msg) {
  // The instance id is needed before a structure arrives, because the memory block is made with
  // it.
  if (msg && msg->Message == STDMSG_INSTANCEID)
    SetDiagramId(FirstWord(msg->vpParam));
  CElemObject::OnStandardMessage(msg);
}

void CSplitter::InCount(void* data) {
  if (!busy_)
    count_ = FirstWord(data);
}

void CSplitter::InFormat(void* data) {
  if (!busy_)
    format_ = FirstWord(data);
}

// Unlike InFormat this is accepted during a send too. InStructure uses format_ only before its
// first record goes out, so a change made meanwhile applies from the next structure.
void CSplitter::InFormatRecord(void* data) { format_ = FirstWord(data); }

void CSplitter::InStructure(void* data) {
  // count_ only has to be positive for anything to be sent. The number of records comes from the
  // component list, which ends with a null pointer.
  if (busy_ || !data || count_ <= 0)
    return;
  try {
    CMemoryBlock block(data, GetDiagramId(), 1);
    if (!block.Build(format_, nullptr))
      return;
    void** list = nullptr;
    if (!block.ListComponentPointers(&list) || !list)
      return;
    // The list is released with free on every way out, including an exception thrown while
    // sending.
    std::unique_ptr<void*, decltype(&std::free)> owned(list, &std::free);
    for (int32_t i = 0; list[i]; ++i) {
      MemberRecord record{-1, i, list[i]};
      busy_ = true;
      MessageFromElObj(1, &record, sizeof record);
      busy_ = false;
    }
  } catch (...) {
    // Without this reset an exception during a send would leave busy_ set, and later structures
    // would be ignored.
    busy_ = false;
  }
}

// ---------------------------------------------------------------------------------------
// CCollector
// ---------------------------------------------------------------------------------------
CCollector::CCollector() {
  UESet(kCollectorInputs, 2);
  InitVersion(version_, kCollectorVersion);
}

void CCollector::Resize(int count) {
  // Clearing first drops the old copies and blocks; resizing alone would keep the slots that still
  // fit.
  slots_.clear();
  slots_.resize(count > 0 ? count : 0);
  allPresent_ = false;
}

HRESULT CCollector::PackData() {
  const int32_t n = MemberCount();
  WriteVersionAndWords(*this, version_, &n);
  // All present words come first, then all copies. Two slots give version, count, present 0,
  // present 1, copy 0, copy 1. A slot without a copy still writes an empty record, which keeps the
  // later ones in step.
  for (const Slot& s : slots_)
    WriteData(&s.present, 4);
  for (const Slot& s : slots_)
    WriteData(s.copy.empty() ? nullptr : s.copy.data(), static_cast<int>(s.copy.size()));
  return CElemObject::PackData();
}

// A current state holds two records per slot (its present word, then its copy); the slots
// are made as their records are found, so a stored count the state cannot back commits nothing.
HRESULT CCollector::UnpackData() {
  const bool current = ReadVersionRecord(*this, kCollectorVersion, version_);
  Record count = NextRecord(*this);
  // The old slots go before anything is checked, so a refused state leaves the collector empty.
  Resize(0);
  if (count.HasWord()) {
    const int32_t n = count.Word();
    if (!WithinBudget(n))
      return E_FAIL;
    if (current) {
      std::vector<Slot> read;
      for (int32_t i = 0; i < n; ++i) {
        Record r = NextRecord(*this);
        if (!r.HasWord())
          return E_FAIL;  // fewer slots stored than counted
        read.emplace_back().present = r.Word();
      }
      for (Slot& s : read) {
        Record r = NextRecord(*this);
        const auto* bytes = static_cast<const std::byte*>(r.data);
        if (bytes && r.length > 0)
          s.copy.assign(bytes, bytes + r.length);
      }
      slots_ = std::move(read);
    } else {
      // With another version text only the count is used: the slots start empty and wait for
      // members.
      Resize(n);
    }
  }
  // Restoring waits for the first member record, because it needs the container's pin formats to
  // interpret the copies.
  restorePending_ = !slots_.empty();
  return CElemObject::UnpackData();
}

bool CCollector::WithinBudget(int count) {
  if (count < 0 || count > kMaxCollectorSlots)
    return false;
  if (count == 0 || containerId_ == 0)
    return true;
  // The container's inputs are numbered from 1 without gaps: the last slot's input must exist.
  // A service that cannot answer (no instance yet) leaves the stated limit alone in force.
  int format = 0;
  // Only a definite answer refuses: the call returns 1 and the format is still 0. If a container
  // has 3 inputs and the call reports format 0 for pin 4, a count of 4 is refused.
  return GetInputPinFormat(GetDiagramId(), containerId_, count, &format) != 1 || format != 0;
}

void CCollector::OnStandardMessage(BSTMESSAGE* msg) {
  if (msg && msg->Message == STDMSG_INSTANCEID)
    SetDiagramId(FirstWord(msg->vpParam));
  else if (msg && msg->Message == STDMSG_ELEMENTDATA && msg->vpParam)
    containerId_ = FirstWord(msg->vpParam);
  CElemObject::OnStandardMessage(msg);
}

void CCollector::InCount(void* data) {
  const int count = std::max(FirstWord(data), 0);  // a negative count empties the collector
  // A refused count leaves the present slots as they are. An accepted one discards collected
  // members, even when the number is unchanged.
  if (!busy_ && WithinBudget(count))
    Resize(count);
}

// Stored copies were written with pointers into the saving process; the container's input
// i + 1 tells the format of slot i, and the copy is walked again to set them.
void CCollector::RestoreStoredSlots() {
  // Cleared first, so the restoration is tried once, whatever its outcome.
  restorePending_ = false;
  if (!WithinBudget(MemberCount())) {
    Resize(0);  // stored for another container: more slots than this one has inputs
    return;
  }
  for (std::size_t i = 0; i < slots_.size(); ++i) {
    Slot& s = slots_[i];
    if (!s.present)
      continue;
    int format = 0;
    GetInputPinFormat(GetDiagramId(), containerId_, static_cast<int>(i) + 1, &format);
    bool restored = false;
    if (format > 0 && !s.copy.empty()) {
      auto block = std::make_unique<CMemoryBlock>(s.copy.data(), GetDiagramId(), 0, s.copy.size());
      // The steps stop at the first failure, and the slot takes the block only when all three
      // succeed.
      restored = block->FixUp(format) && block->Build(format, nullptr) && block->Attach(block->GetRoot());
      if (restored)
        s.block = std::move(block);
    }
    if (!restored) {
      // A slot that cannot be restored counts as missing, so the structure waits for a new member
      // there.
      s.present = 0;
      s.copy.clear();
      s.block.reset();
    }
  }
}

void CCollector::InMember(void* data) {
  // This must come before the index check, since restoring may empty the collector and so change
  // MemberCount().
  if (restorePending_)
    RestoreStoredSlots();
  const ThreeWords w = FirstThreeWords(data);
  if (busy_ || slots_.empty() || w.b < 0 || w.b >= MemberCount())
    return;
  void* value = nullptr;
  std::memcpy(&value, &w.c, sizeof value);
  if (!value)
    return;  // a member without data is no member: the structure waits for a value

  Slot& s = slots_[w.b];
  s.present = 1;
  s.block.reset();
  auto block = std::make_unique<CMemoryBlock>(value, GetDiagramId(), 1);
  if (block->Build(w.a, nullptr)) {
    int size = 0;
    // The size is asked first so that the whole value fits one buffer. Moving the vector
    // afterwards keeps that buffer's address, so pointers into it stay valid.
    block->Size(size, block->GetRoot());
    std::vector<std::byte> copy(size);
    block->CopyTo(copy.data());
    s.copy = std::move(copy);
    s.block = std::move(block);
  }

  // Members may arrive in any order. With two slots, index 1 alone leaves the flag false, and
  // index 0 then completes the set and triggers the send.
  if (!allPresent_) {
    allPresent_ = true;
    for (const Slot& slot : slots_)
      allPresent_ = allPresent_ && slot.present;
  }
  if (allPresent_)
    Assemble();
}

void CCollector::Assemble() {
  // Joins the inline parts in slot order, whatever the order of arrival: parts of 4 and 8 bytes
  // give 12 bytes, with the second part at offset 4. The buffer is a member, so it outlives the
  // send and Structure() can return it.
  structure_.clear();
  for (Slot& s : slots_) {
    int inlineSize = 0;
    if (s.block)
      s.block->InlineSize(inlineSize, s.block->GetRoot());
    // The limit keeps the insert below from reading past the end of the copy.
    inlineSize = std::min<int>(inlineSize, static_cast<int>(s.copy.size()));
    structure_.insert(structure_.end(), s.copy.begin(), s.copy.begin() + inlineSize);
  }
  // While the message is out, InCount and InMember change no slot, so the copies that the
  // structure points into stay in place.
  busy_ = true;
  SendValue(*this, 1, structure_.data());
  busy_ = false;
  allPresent_ = false;
  // Each slot must be filled again before the next send. The copies are kept because pointers in
  // the structure just sent lead into them.
  for (Slot& s : slots_) {
    s.present = 0;
    s.block.reset();
  }
}

}  // namespace tolq::gen
