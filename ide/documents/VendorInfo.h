// The vendor data and time stamps a diagram carries: the user's vendor defaults (settings
// section "Vendor") and the dates and times of creation and of the last change.
#pragma once
#include <string>

struct DocumentRecord;

// The current date as "dd.MM.yyyy" (user locale) and time as "HH:mm:ss" (24 hours).
std::string CurrentDateText();
std::string CurrentTimeText();

// Hands the document's instance the vendor defaults, each by its field, with the current
// date and time as created and changed; the diagram does not count as changed by it.
void StoreVendorInfo(DocumentRecord* record);
