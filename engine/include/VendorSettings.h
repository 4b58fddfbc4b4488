// The "Vendor" settings: the defaults of a new diagram's vendor data, one text per field of
// the vendor record, each under its own name (written and read by name, never by position).
#pragma once
#include "TolqEngine.h"

struct VendorSettingName {
  const char* name;
  int field;   // VendorField
};
inline constexpr const char* kVendorSettingsSection = "Vendor";
inline constexpr VendorSettingName kVendorSettingNames[] = {
    {"Name", VENDOR_COMPANY}, {"City", VENDOR_CITY},   {"Street", VENDOR_STREET},
    {"Zip", VENDOR_POSTCODE}, {"Country", VENDOR_COUNTRY}, {"Phone", VENDOR_PHONE},
    {"Fax", VENDOR_FAX},      {"Email", VENDOR_EMAIL}, {"Internet", VENDOR_INTERNET},
};
