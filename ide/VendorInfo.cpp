#include "VendorInfo.h"

#include <windows.h>

#include "DocumentRecord.h"
#include "ServiceSettings.h"
#include "TolqEngine.h"

namespace {

constexpr const char* kVendorSection = "Vendor";
constexpr size_t kMaxVendorText = 256;

struct VendorSetting {
  const char* name;
  int field;
};
// In the order they are read; each goes to its own field of the record.
constexpr VendorSetting kVendorFields[] = {
    {"Name", VENDOR_COMPANY}, {"City", VENDOR_CITY},   {"Street", VENDOR_STREET},
    {"Zip", VENDOR_POSTCODE}, {"Country", VENDOR_COUNTRY}, {"Phone", VENDOR_PHONE},
    {"Fax", VENDOR_FAX},      {"Email", VENDOR_EMAIL}, {"Internet", VENDOR_INTERNET},
};

}  // namespace

std::string CurrentDateText() {
  char date[32] = {};
  GetDateFormatA(LOCALE_USER_DEFAULT, 0, nullptr, "dd'.'MM'.'yyyy", date, sizeof date);
  return date;
}

std::string CurrentTimeText() {
  char time[32] = {};
  GetTimeFormatA(LOCALE_SYSTEM_DEFAULT, TIME_FORCE24HOURFORMAT, nullptr, "HH':'mm':'ss", time, sizeof time);
  return time;
}

void StoreVendorInfo(DocumentRecord* record) {
  std::string values[VENDOR_FIELD_COUNT];
  for (const VendorSetting& vendor : kVendorFields)
    values[vendor.field] = ReadSectionText(kVendorSection, vendor.name).substr(0, kMaxVendorText);
  values[VENDOR_CREATIONDATE] = values[VENDOR_CHANGEDATE] = CurrentDateText();
  values[VENDOR_CREATIONTIME] = values[VENDOR_CHANGETIME] = CurrentTimeText();
  const char* texts[VENDOR_FIELD_COUNT] = {};
  for (int i = 0; i < VENDOR_FIELD_COUNT; ++i)
    texts[i] = values[i].c_str();
  // The stamp belongs to making the diagram: an untouched new diagram is not changed by it.
  if (record && record->instance)
    record->instance->StampVendorData(texts);
}
