// The common ground of the format collector and the format splitter: one slot element per
// member of a structure format and one element that joins the members into the structure or
// parts it into them. Their settings list the slot ids and that element's id.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "Generator.h"

namespace tolq::gen {

// The generator's own element data, handed over at every commit: the member count, the
// slot element ids and the joining element's id (byte 20).
struct CollectorDataRecord {
  int32_t count;
  const int32_t* slots;
  const int32_t* seconds;
  const int32_t* formats;
  int32_t structure;
  int32_t collector;
};
static_assert(sizeof(CollectorDataRecord) == 24 && offsetof(CollectorDataRecord, collector) == 20);

class CMemberGenerator : public CGenerator {
 public:
  static constexpr int kFirstUserFormat = 256;

  void OnStandardMessage(BSTMESSAGE* msg) override;

  void SetStructureFormat(int format) { structure_ = format; }
  int StructureFormat() const { return structure_; }
  int MemberCount() const { return static_cast<int>(slots_.size()); }

 protected:
  // The slot list: the count, the slot ids and the joining element's id, each a record of
  // one word; an empty record without members.
  void PackMembers();
  // Takes the slot list only when every id follows the count: true when the records add up
  // (an empty record means no members).
  bool UnpackMembers();
  void FillDataRecord();
  // The structures and unions of the diagram in `combo`, `format` selected.
  void FillStructures(HWND combo, int format);
  // Imports the structure format into the container and loads one slot element per member
  // and the joining element: the member count.
  int LoadMembers(const char* slotFile, const char* joinFile);

  int32_t structure_ = -1;
  std::vector<int32_t> slots_, seconds_, formats_;
  int32_t generated_ = 0;
  int32_t join_ = -1;
  int32_t joinSecond_ = 0;
  int32_t count_ = 0;
  CollectorDataRecord record_{};
};

}  // namespace tolq::gen
