/*
 * Gathers the vendor defaults and the current date and time as one text per field and hands them
 * to the document's engine instance as a single array indexed by field.
 */
#include "ide/documents/VendorInfo.h"

#include <windows.h>

#include "engine/include/TolqEngine.h"
#include "engine/include/VendorSettings.h"
#include "ide/core/DocumentRecord.h"
#include "ide/core/ServiceSettings.h"

namespace {

constexpr size_t kMaxVendorText = 256;

}  // namespace

void StoreVendorInfo(DocumentRecord* record) {
  std::string values[VENDOR_FIELD_COUNT];
  for (const VendorSettingName& vendor : kVendorSettingNames)
    values[vendor.field] = ReadSectionText(kVendorSettingsSection, vendor.name).substr(0, kMaxVendorText);
  values[VENDOR_CREATIONDATE] = values[VENDOR_CHANGEDATE] = CurrentDateText();
  values[VENDOR_CREATIONTIME] = values[VENDOR_CHANGETIME] = CurrentTimeText();
  // These pointers lead into `values`, so no element of `values` may be changed or moved once they
  // are taken.
  const char* texts[VENDOR_FIELD_COUNT] = {};
  for (int i = 0; i < VENDOR_FIELD_COUNT; ++i)
    texts[i] = values[i].c_str();
  // The stamp belongs to making the diagram: an untouched new diagram is not changed by it.
  if (record && record->instance)
    record->instance->StampVendorData(texts);
}
