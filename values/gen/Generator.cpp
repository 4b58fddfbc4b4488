#include "Generator.h"

#include "TolqMessages.h"

namespace tolq::gen {

bool ReadVersionRecord(const void* data, int length, const char* expected, char (&version)[16]) {
  if (!data || length < static_cast<int>(sizeof version))
    return false;
  char text[16];
  std::memcpy(text, data, sizeof text);
  if (std::strncmp(text, expected, sizeof text) != 0)
    return false;
  std::memcpy(version, text, sizeof text);
  return true;
}

bool ReadVersionRecord(CElemObjectBase& element, const char* expected, char (&version)[16]) {
  const void* data = nullptr;
  int length = 0;
  element.GetDataPtr(&data, &length);
  return ReadVersionRecord(data, length, expected, version);
}

CGenerator::CGenerator() {
  UESet(nullptr, 0);  // the generator base adds no inputs
  std::memcpy(version_, kGenVersion, sizeof kGenVersion);
}

CGenerator::~CGenerator() = default;

HRESULT CGenerator::PackData() {
  WriteData(version_, sizeof version_);
  return CElemObjectUI::PackData();
}

HRESULT CGenerator::UnpackData() {
  ReadVersionRecord(*this, kGenVersion, version_);
  return CElemObjectUI::UnpackData();
}

void CGenerator::OnStandardMessage(BSTMESSAGE* msg) {
  if (msg && msg->Message == STDMSG_INSTANCEID)
    SetDiagramId(FirstWord(msg->vpParam));
  CElemObjectUI::OnStandardMessage(msg);
}

void CGenerator::OnGUIMessage(GUIMESSAGE* msg) {
  if (msg && (msg->Message == GUIMSG_ATTACHHOST || msg->Message == GUIMSG_NODERECORD))
    SetDiagramId(msg->intParam);
  CElemObjectUI::OnGUIMessage(msg);
}

}  // namespace tolq::gen
