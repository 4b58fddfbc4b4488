#include "FieldValue.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "StateBuffer.h"
#include "TolqEngine.h"
#include "TolqMessages.h"

namespace tolq::db {

namespace {

constexpr char kVersion[] = "Version 01.0000";

const OBJ_PROC kFieldValueInputs[] = {ToObjProc(&CFieldValueInternal::InValue)};

struct InFlight {
  const EditRecord* record;
  int32_t format;
};
// Sends nest (an edit record's receiver may make another element send): a stack.
std::vector<InFlight>& RecordsInFlight() {
  static std::vector<InFlight> records;
  return records;
}

bool IsValueFormat(int32_t format) { return format >= FORMAT_BOOL && format <= FORMAT_STRING; }

}  // namespace

int EditRecordFormat(const EditRecord* record) {
  const std::vector<InFlight>& records = RecordsInFlight();
  const auto it = std::find_if(records.rbegin(), records.rend(),
                               [record](const InFlight& entry) { return entry.record == record; });
  return it == records.rend() ? FORMAT_NONE : it->format;
}

CFieldValueInternal::CFieldValueInternal() {
  UESet(kFieldValueInputs, 1);
  std::memset(&block_, 0, sizeof block_);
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
      EditRecord record{block_.data.field, data};
      std::vector<InFlight>& records = RecordsInFlight();
      try {
        records.push_back({&record, block_.data.format});
      } catch (const std::bad_alloc&) {
        return;
      }
      MessageFromElObj(kOutputValue, &record, sizeof(int32_t));
      records.erase(std::find_if(records.begin(), records.end(),
                                 [&record](const InFlight& entry) { return entry.record == &record; }));
      return;
    }
    case kFieldValueShow: {
      if (!data)
        return;
      auto* head = static_cast<FieldRecordHead*>(data);
      if (head->field != block_.data.field || head->format != block_.data.format || !IsValueFormat(head->format))
        return;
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
  if (length >= static_cast<int>(sizeof block_) && tolq::RecordReader(data, length).HasVersion(kVersion))
    std::memcpy(&block_, data, sizeof block_);
  return CElemObject::UnpackData();
}

}  // namespace tolq::db
