/*
 * Translates between plain diagram data and call records, in the direction set by the stored mode.
 * In the modes that ask for something, incoming data is wrapped in a record with the stored member
 * id and invoke kind; in the modes that deliver, a record is checked and only its data is passed
 * on. The settings arrive with the element-data message and are saved as one block that begins
 * with the version.
 */
#include "IDMapper.h"

#include <cstring>

#include "values/Formats.h"
#include "framework/InFlight.h"
#include "engine/include/TolqMessages.h"

namespace tolq::axc {

namespace {

const OBJ_PROC kMapperInputs[] = {ToObjProc(&CIDMapper::OnData)};

// A name of at most 255 characters, terminated; read only up to its first zero.
void TakeName(char (&to)[kMemberNameSize], const char* from) {
  const std::size_t length = from ? strnlen(from, kMemberNameSize - 1) : 0;
  if (length)
    std::memcpy(to, from, length);
  to[length] = '\0';
}

// The text of a String value, or "" when it has none.
const char* TextOf(const StringValue& value) { return value.text ? value.text : ""; }

// The structure {property name, value} that "Eigenschaft schreiben" receives.
struct PropertyText {
  StringValue name;
  StringValue value;
};
static_assert(sizeof(PropertyText) == 16);

}  // namespace

CIDMapper::CIDMapper() {
  UESet(kMapperInputs, 1);
  std::memcpy(state_.version, kAxcVersion, sizeof kAxcVersion);
}

HRESULT CIDMapper::PackData() {
  // The structure is written as it lies in memory, so a change to its layout changes the saved
  // form.
  WriteData(&state_, sizeof state_);
  return CElemObjectUIWindow::PackData();
}

HRESULT CIDMapper::UnpackData() {
  const void* record = nullptr;
  int length = 0;
  GetDataPtr(&record, &length);
  // Size and version must both match; otherwise the state set up by the constructor stays.
  if (record && length == static_cast<int>(sizeof state_) &&
      std::memcmp(record, kAxcVersion, sizeof kAxcVersion) == 0) {
    std::memcpy(&state_, record, sizeof state_);
    // A stored name may fill its whole field, so its end is set here.
    state_.name[kMemberNameSize - 1] = '\0';
  }
  return CElemObjectUIWindow::UnpackData();
}

void CIDMapper::OnStandardMessage(BSTMESSAGE* msg) {
  if (msg && msg->Message == STDMSG_ELEMENTDATA && msg->vpParam) {
    const auto* settings = static_cast<const MapperSettings*>(msg->vpParam);
    state_.memberId = settings->memberId;
    state_.invokeKind = settings->invokeKind;
    state_.mode = settings->mode;
    TakeName(state_.name, settings->name);
  }
  CElemObjectUIWindow::OnStandardMessage(msg);
}

void CIDMapper::SendRecord(int32_t mode, const char* name, void* data) {
  CallRecord record{};
  record.memberId = state_.memberId;
  record.invokeKind = state_.invokeKind;
  record.mode = mode;
  TakeName(record.name, name);
  record.data = data;
  // The record is a local and counts as in flight only until this method returns.
  InFlight sending(&record);
  MessageFromElObj(kDataOutput, &record, sizeof(void*));
}

void CIDMapper::OnData(void* data) {
  switch (state_.mode) {
    case kModeCall:
    case kModeEventReturn:
      // The data pointer is passed on uncopied, even when null; the handler decides whether the
      // member can do without it.
      SendRecord(state_.mode, state_.name, data);
      return;
    case kModeResult:
    case kModeEvent: {
      if (!InFlight::Contains(data))
        return;
      const auto* record = static_cast<const CallRecord*>(data);
      // With member id 5 stored, a record for member 6 goes no further.
      if (record->memberId == state_.memberId)
        MessageFromElObj(kDataOutput, record->data, sizeof(void*));
      return;
    }
    case kModeReadProperty: {
      if (!data)
        return;
      // The property's name comes from the incoming text, not from the stored settings.
      SendRecord(kModeReadProperty, TextOf(*static_cast<const StringValue*>(data)), nullptr);
      return;
    }
    case kModePropertyValue: {
      if (!InFlight::Contains(data))
        return;
      const auto* record = static_cast<const CallRecord*>(data);
      // Property values carry no member id of their own, so the mode decides here.
      if (record->mode == kModePropertyValue)
        MessageFromElObj(kDataOutput, record->data, sizeof(StringValue));
      return;
    }
    case kModeWriteProperty: {
      if (!data)
        return;
      const auto* property = static_cast<const PropertyText*>(data);
      // The cast only fits the record's untyped pointer; the handler reads the text as const.
      SendRecord(kModeWriteProperty, TextOf(property->name), const_cast<char*>(TextOf(property->value)));
      return;
    }
    default:
      return;
  }
}

}  // namespace tolq::axc
