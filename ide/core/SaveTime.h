// The date and time a diagram is saved at, as its vendor record keeps them.
#pragma once
#include <string>

#include "ide/core/DocumentRecord.h"

// "dd.MM.yyyy" and "HH:mm:ss" (24 hours) of now.
std::string CurrentDateText();
std::string CurrentTimeText();
// The change date and time of the record's diagram become now; its other vendor texts stay.
void StampSaveTime(DocumentRecord* record);
