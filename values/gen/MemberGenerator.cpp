/*
 * Keeps a list of member slot ids and the id of their joining element in step across three routes:
 * the records of the saved state, element data received by message, and LoadMembers, which derives
 * the list from a format's members. Saved and received lists are checked before slots_ and join_
 * change. LoadMembers has to run before FillDataRecord, because the record points into the vectors
 * it resizes.
 */
#include "MemberGenerator.h"

#include "Formats.h"
#include "InternalElements.h"
#include "engine/include/TolqMessages.h"

namespace tolq::gen {

namespace {

// Format flags of what the pages do not offer: arrays, and a bare union bit.
constexpr int32_t kNotAStructure = 0x1000 | 0x2000;
constexpr int32_t kOnlyUnionBit = 0x8000;

bool OneWord(const Record& record) { return record.data && record.length == 4; }

}  // namespace

void CMemberGenerator::PackMembers() {
  const int32_t n = static_cast<int32_t>(slots_.size());
  if (n > 0) {
    WriteData(&n, 4);
    for (const int32_t& slot : slots_)
      WriteData(&slot, 4);
    WriteData(&join_, 4);
  } else {
    WriteData(nullptr, 0);
  }
}

bool CMemberGenerator::UnpackMembers() {
  const Record count = NextRecord(*this);
  if (count.data && count.length == 0)
    return true;
  if (!OneWord(count) || count.Word() <= 0 || count.Word() > kMaxCollectorSlots)
    return false;
  // The ids gather in a local vector, so a short or malformed list leaves slots_ and join_ as they
  // were. The loop tests k before reading, which leaves the record after the last slot for the
  // join.
  std::vector<int32_t> slots;
  Record record;
  for (int32_t k = 0; k < count.Word() && OneWord(record = NextRecord(*this)); ++k)
    slots.push_back(record.Word());
  const Record join = slots.size() == static_cast<std::size_t>(count.Word()) ? NextRecord(*this) : Record{};
  if (!OneWord(join))
    return false;
  slots_ = std::move(slots);
  join_ = join.Word();
  return true;
}

void CMemberGenerator::OnStandardMessage(BSTMESSAGE* msg) {
  if (msg && msg->Message == STDMSG_ELEMENTDATA && msg->vpParam) {
    const auto* data = static_cast<const CollectorDataRecord*>(msg->vpParam);
    // record_ is passed over because its slots pointer leads into slots_, and a vector must not be
    // assigned from its own storage.
    if (data != &record_ && data->count >= 0 && data->count <= kMaxCollectorSlots && (data->slots || !data->count)) {
      slots_.assign(data->slots, data->slots + data->count);
      join_ = data->collector;
    }
  }
  CGenerator::OnStandardMessage(msg);
}

void CMemberGenerator::FillDataRecord() {
  count_ = static_cast<int32_t>(slots_.size());
  record_ = {count_, slots_.data(), seconds_.data(), formats_.data(), generated_, join_};
}

void CMemberGenerator::FillStructures(HWND combo, int format) {
  FillFormats(combo, format, false, [this](int id) {
    FormatDescriptionRecord description{};
    if (id < kFirstUserFormat || GetFormat(InstanceId(), id, &description) != 1)
      return false;
    // Flags 0x8001 pass, while 0x1001 fails on the array mask and exactly 0x8000 fails the second
    // test.
    return (description.flags & kNotAStructure) == 0 && description.flags != kOnlyUnionBit;
  });
}

int CMemberGenerator::LoadMembers(const char* slotFile, const char* joinFile) {
  generated_ = Import(structure_);
  FormatDescriptionRecord description{};
  GetFormat(GetGenerationHandle(), generated_, &description);
  const int n = description.members && description.memberCount > 0 && description.memberCount <= kMaxCollectorSlots
                    ? description.memberCount
                    : 0;
  formats_.assign(description.members, description.members + n);
  slots_.assign(n, -1);
  seconds_.assign(n, 0);
  for (int k = 0; k < n; ++k)
    LoadElement(slotFile, &slots_[k], &seconds_[k]);
  LoadElement(joinFile, &join_, &joinSecond_);
  return n;
}

}  // namespace tolq::gen
