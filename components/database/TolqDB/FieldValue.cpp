/*
 * Passes field values on by pointer, either wrapped in an edit record or unwrapped from a field
 * record, as the mode in the element's block selects. The block comes from standard message 12 or
 * a stored record; until then its zeroed mode means edit. Both directions share one list: a sender
 * enters its record for the duration of the send, and a receiver looks the pointer up there before
 * reading through it.
 */
#include "FieldValue.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <new>
#include <vector>

#include "framework/StateBuffer.h"
#include "engine/include/TolqEngine.h"
#include "engine/include/TolqMessages.h"

namespace tolq::db {

namespace {

constexpr char kVersion[] = "Version 01.0000";

const OBJ_PROC kFieldValueInputs[] = {ToObjProc(&CFieldValueInternal::InValue)};

struct InFlight {
  const void* record;
  int32_t format;
};
std::vector<InFlight>& RecordsInFlight() {
  static std::vector<InFlight> records;
  return records;
}

bool IsValueFormat(int32_t format) { return format >= FORMAT_BOOL && format <= FORMAT_STRING; }

}  // namespace

// A failed push_back leaves the list unchanged and `entered_` false, so the destructor then
// removes nothing.
RecordInFlight::RecordInFlight(const void* record, int32_t format) : record_(record) {
  try {
    RecordsInFlight().push_back({record, format});
    entered_ = true;
  } catch (const std::bad_alloc&) {
  }
}

RecordInFlight::~RecordInFlight() {
  if (!entered_)
    return;
  std::vector<InFlight>& records = RecordsInFlight();
  // Searched from the back because one address can be entered twice by nested sends; the newest
  // entry goes first.
  const auto it = std::find_if(records.rbegin(), records.rend(),
                               [this](const InFlight& entry) { return entry.record == record_; });
  // A reverse iterator's base() lies one past its element: in {A, B, A} the match is index 2, and
  // next(it).base() gives 2, not 3.
  if (it != records.rend())
    records.erase(std::next(it).base());
}

int InFlightFormat(const void* record) {
  const std::vector<InFlight>& records = RecordsInFlight();
  const auto it = std::find_if(records.rbegin(), records.rend(),
                               [record](const InFlight& entry) { return entry.record == record; });
  return it == records.rend() ? FORMAT_NONE : it->format;
}

CFieldValueInternal::CFieldValueInternal() {
  UESet(kFieldValueInputs, 1);
  std::memset(&block_, 0, sizeof block_);
  // The 15 characters and their null fill `version` exactly.
  std::memcpy(block_.version, kVersion, sizeof kVersion);
}

void CFieldValueInternal::OnStandardMessage(BSTMESSAGE* msg) {
  if (msg && msg->Message == STDMSG_ELEMENTDATA && msg->vpParam)
    std::memcpy(&block_.data, msg->vpParam, sizeof block_.data);
  CElemObject::OnStandardMessage(msg);
}

void CFieldValueInternal::OnValue(void* data) {
  switch (block_.data.mode) {
    case kFieldValueEdit: {
      // Declared before `sending`, so the list entry goes before the record does; its address is
      // valid only during the send.
      EditRecord record{block_.data.field, data};
      const RecordInFlight sending(&record, block_.data.format);
      if (sending.Entered())
        MessageFromElObj(kOutputValue, &record, sizeof(int32_t));
      return;
    }
    case kFieldValueShow: {
      // Only a field record a component of this library sends now is read.
      if (!data || InFlightFormat(data) == FORMAT_NONE)
        return;
      auto* head = static_cast<FieldRecordHead*>(data);
      if (head->field != block_.data.field || head->format != block_.data.format || !IsValueFormat(head->format))
        return;
      // The value starts 8 bytes in, after field and format.
      MessageFromElObj(kOutputValue, static_cast<char*>(data) + sizeof(FieldRecordHead), sizeof(int32_t));
      return;
    }
    default:
      return;
  }
}

HRESULT CFieldValueInternal::PackData() {
  WriteData(&block_, sizeof block_);
  return CElemObject::PackData();
}

HRESULT CFieldValueInternal::UnpackData() {
  const void* data = nullptr;
  int length = 0;
  GetDataPtr(&data, &length);
  // A shorter record or another version leaves the block as it was.
  if (length >= static_cast<int>(sizeof block_) && tolq::RecordReader(data, length).HasVersion(kVersion))
    std::memcpy(&block_, data, sizeof block_);
  return CElemObject::UnpackData();
}

}  // namespace tolq::db
