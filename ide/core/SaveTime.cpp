/*
 * Formats the current date and time as text and writes both into a diagram's vendor data when it
 * is saved.
 */
#include "ide/core/SaveTime.h"

#include <windows.h>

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

void StampSaveTime(DocumentRecord* record) {
  if (!record || !record->instance)
    return;
  const std::string date = CurrentDateText();
  const std::string time = CurrentTimeText();
  // Entries left null stand for texts that stay unchanged; only the two set below are replaced.
  const char* texts[VENDOR_FIELD_COUNT] = {};
  texts[VENDOR_CHANGEDATE] = date.c_str();
  texts[VENDOR_CHANGETIME] = time.c_str();
  record->instance->SetVendorData(texts);
}
