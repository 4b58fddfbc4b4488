// The internal elements that generators place inside their containers: the case selector,
// the constant, and the two pairs that assemble and take apart structured values (the
// collector with its slot element, the splitter with its slot element).
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "framework/ElemObject.h"
#include "GenInt.h"
#include "MemoryBlock.h"

namespace tolq::gen {

// Sent between the slot elements and the collector or splitter (12 bytes).
struct MemberRecord {
  int32_t format;  // a format id, or -1: a value for the member `index`
  int32_t index;   // from 0
  void* value;     // the member value's inline part
};
static_assert(sizeof(MemberRecord) == 12);
static_assert(offsetof(MemberRecord, value) == 8);

// The case generator's element data for the case selector.
struct CaseEntry {
  char text[256];
  int32_t value;
  int32_t output;
};
static_assert(sizeof(CaseEntry) == 264);
static_assert(offsetof(CaseEntry, value) == 256 && offsetof(CaseEntry, output) == 260);
struct CaseTableRecord {
  int32_t count;
  int32_t unused[2];
  const CaseEntry* entries;
};
static_assert(sizeof(CaseTableRecord) == 16 && offsetof(CaseTableRecord, entries) == 12);

inline constexpr char kCollectorVersion[] = "Version 01.0002";
// Slots a collector may hold: one per input of its container, whose pin table holds at most
// this many pins. A stored or received count above it, or above the container's inputs once
// the container is known, is refused.
inline constexpr int kMaxCollectorSlots = 1 << 16;

// Input 2 selector, input 3 value; the value goes out on the output of the first case whose
// value equals the selector (outputs 1 to 8), else once on output 9.
class CCaseInternal : public CElemObject {
 public:
  static constexpr int kDefaultOutput = 9;
  CCaseInternal();
  HRESULT PackData() override;
  HRESULT UnpackData() override;
  void OnStandardMessage(BSTMESSAGE* msg) override;

  void InSelector(void* data);
  void InValue(void* data);

 private:
  char version_[16] = {};
  int32_t selector_ = 0;
  std::vector<int32_t> outputs_;
  std::vector<int32_t> values_;
};

// Input 2 sends the stored value on output 1; input 3 takes a new value.
class CConstant : public CElemObject {
 public:
  CConstant();
  HRESULT PackData() override;
  HRESULT UnpackData() override;
  void OnStandardMessage(BSTMESSAGE* msg) override;

  void InTrigger(void* data);
  void InValue(void* data);

 private:
  char version_[16] = {};
  int32_t value_ = 0;
};

// A collector slot: value (input 2), format (3) and index (4); once all three arrived every
// further input sends the member record.
class CElemColl : public CElemObject {
 public:
  CElemColl();
  HRESULT PackData() override;
  HRESULT UnpackData() override;

  void InValue(void* data);
  void InFormat(void* data);
  void InIndex(void* data);

 private:
  void SendWhenComplete();

  char version_[16] = {};
  void* value_ = nullptr;
  int32_t format_ = 0;
  int32_t index_ = 0;
  bool hasValue_ = false, hasFormat_ = false, hasIndex_ = false;
  bool busy_ = false;
};

// A splitter slot: a record {-1, index, p} for its own index sends p; any other first word
// sets its format and index.
class CElemSplit : public CElemObject {
 public:
  CElemSplit();
  HRESULT PackData() override;
  HRESULT UnpackData() override;

  void InRecord(void* data);

 private:
  char version_[16] = {};
  int32_t format_ = 0;
  int32_t index_ = 0;
};

// Takes a structure value apart into member records {-1, i, member}.
class CSplitter : public CElemObject, public CGenInt {
 public:
  CSplitter();
  HRESULT PackData() override;
  HRESULT UnpackData() override;
  void OnStandardMessage(BSTMESSAGE* msg) override;

  void InStructure(void* data);
  void InFormat(void* data);
  void InCount(void* data);
  void InFormatRecord(void* data);

 private:
  char version_[16] = {};
  int32_t format_ = 0;
  int32_t count_ = 0;
  bool busy_ = false;
};

// Assembles a structure from member records; sends it once every member has arrived since
// the last send. Keeps contiguous copies of the members, also across saving.
class CCollector : public CElemObject, public CGenInt {
 public:
  CCollector();
  HRESULT PackData() override;
  HRESULT UnpackData() override;
  void OnStandardMessage(BSTMESSAGE* msg) override;

  void InCount(void* data);
  void InMember(void* data);

  int MemberCount() const { return static_cast<int>(slots_.size()); }
  // The last structure assembled (its members' pointers lead into the slots' copies).
  const std::vector<std::byte>& Structure() const { return structure_; }

 private:
  struct Slot {
    int32_t present = 0;
    std::vector<std::byte> copy;  // the value as a contiguous block
    std::unique_ptr<CMemoryBlock> block;
  };
  void Resize(int count);
  // Whether `count` slots fit the budget: the stated limit, and the container's inputs when
  // the container is known.
  bool WithinBudget(int count);
  void RestoreStoredSlots();
  void Assemble();

  char version_[16] = {};
  std::vector<Slot> slots_;
  std::vector<std::byte> structure_;
  bool allPresent_ = false;
  bool busy_ = false;
  bool restorePending_ = true;
  int32_t containerId_ = 0;
};

}  // namespace tolq::gen
