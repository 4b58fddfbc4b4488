// The vendor data and time stamps a diagram carries: the user's vendor defaults (settings
// section "Vendor") and the dates and times of creation and of the last change.
#pragma once
#include <string>

#include "ide/core/SaveTime.h"

// Hands the document's instance the vendor defaults, each by its field, with the current
// date and time as created and changed; the diagram does not count as changed by it.
void StoreVendorInfo(DocumentRecord* record);
