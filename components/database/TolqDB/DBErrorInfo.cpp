/*
 * Passes a database error record on as two output messages and, when switched on, as a message
 * box. The input handlers skip null data and hand the value to SetShowMessages or ReportError. The
 * switch lives in the same 17-byte block that PackData writes and UnpackData reads back, so it is
 * stored with the component.
 */
#include "DBErrorInfo.h"

#include <cstring>
#include <new>
#include <string>

#include "base/MessageBox.h"
#include "framework/Module.h"
#include "framework/StateBuffer.h"
#include "TolqDBRes.h"
#include "engine/include/TolqMessages.h"

namespace tolq::db {

namespace {

constexpr char kVersion[] = "Version 01.0000";

// The order sets the input numbers: the first entry serves input 3, the second input 4.
const OBJ_PROC kErrorInfoInputs[] = {ToObjProc(&CDBErrorInfo::InShowMessages), ToObjProc(&CDBErrorInfo::InError)};

}  // namespace

CDBErrorInfo::CDBErrorInfo() {
  UESet(kErrorInfoInputs, 2);
  // 15 characters and the closing null fill the 16 bytes of the version field exactly.
  std::memcpy(block_.version, kVersion, sizeof kVersion);
  block_.showMessages = 1;
}

void CDBErrorInfo::InShowMessages(void* data) {
  if (data)
    SetShowMessages(*static_cast<const int32_t*>(data));
}

void CDBErrorInfo::InError(void* data) {
  if (data)
    ReportError(*static_cast<const DBErrorRecord*>(data));
}

void CDBErrorInfo::SetShowMessages(int32_t value) { block_.showMessages = value == 1 ? 1 : 0; }

void CDBErrorInfo::ReportError(const DBErrorRecord& record) {
  const std::string_view source = RecordText(record.source);
  std::string sourceText, errorText;
  try {
    sourceText.assign(source);
    errorText = GetErrorText(record.code);
    errorText.append(RecordText(record.text));
  } catch (const std::bad_alloc&) {
    // Both outputs are still sent, the text as an empty one; the source name stays if it had been
    // copied.
    errorText.clear();
  }
  // Both values only point into the local strings, which therefore have to outlive the sends.
  tolq::StringValue sourceValue{static_cast<int32_t>(sourceText.size()), sourceText.data()};
  MessageFromElObj(kOutputSource, &sourceValue, sizeof sourceValue);
  tolq::StringValue textValue{static_cast<int32_t>(errorText.size()), errorText.data()};
  MessageFromElObj(kOutputText, &textValue, sizeof textValue);
  // The switch concerns the box alone; the outputs have been sent by now.
  if (!ShowsMessages())
    return;
  try {
    std::string message = "Sorvstein " + sourceText + "\n" + errorText;
    tolq::ShowMessageBox(GetActiveWindow(), message.c_str(), tolq::LoadText(IDS_DBERROR_CAPTION).c_str(),
                         MB_OK | MB_ICONINFORMATION);
  } catch (const std::bad_alloc&) {
  }
}

void CDBErrorInfo::OnGUIMessage(GUIMESSAGE* msg) {
  if (msg->Message == GUIMSG_INIT && IsOwnSegment(*msg))
    OfferMenu(msg->intParam, IDM_DB_OBJECT);
  CElemObjectUI::OnGUIMessage(msg);
}

HRESULT CDBErrorInfo::PackData() {
  WriteData(&block_, sizeof block_);
  return CElemObjectUI::PackData();
}

HRESULT CDBErrorInfo::UnpackData() {
  const void* data = nullptr;
  int length = 0;
  GetDataPtr(&data, &length);
  // A short record or one of another version leaves the block as it is, after construction with
  // boxes on.
  if (length >= static_cast<int>(sizeof block_) && tolq::RecordReader(data, length).HasVersion(kVersion))
    std::memcpy(&block_, data, sizeof block_);
  return CElemObjectUI::UnpackData();
}

}  // namespace tolq::db
