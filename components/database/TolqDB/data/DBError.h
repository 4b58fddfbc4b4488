// The errors of the database library: the codes of eDBError with their German texts (in the
// library's string table), the message box that shows one, the detail text of a failure of
// the data layer, and the error record that the display components send.
#pragma once
#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "DataPorts.h"
#include "Formats.h"

namespace tolq::db {

// Thrown by value.
enum eDBError : int32_t {
  DBE_OUT_OF_MEMORY = 1,
  DBE_DATA_LAYER = 100,  // a failure of the data layer; its description is the detail
  DBE_NO_TABLE = 1000,
  DBE_NO_COMMAND = 1001,
  DBE_TOO_FEW_FILTERS = 2000,
  DBE_FILTER_TYPE_MISMATCH = 50000,
  DBE_FILTER_NUMBER = 50001,
  DBE_FILTER_STRING = 50002,
  DBE_FILTER_DATE = 50003,
  DBE_FILTER_EXPRESSION = 50004,
};

// The value of the format "Format für Fehlerinformationen": code, the reporting component's
// name, additional text (a driver's description; empty when there is none).
struct DBErrorRecord {
  int32_t code;
  tolq::StringValue source;
  tolq::StringValue text;
};
static_assert(sizeof(DBErrorRecord) == 20);
static_assert(offsetof(DBErrorRecord, code) == 0 && offsetof(DBErrorRecord, source) == 4 &&
              offsetof(DBErrorRecord, text) == 12);

// The text of a code ("" for a code without one).
std::string GetErrorText(int32_t code);

// A record's text: up to the smaller of its length and its terminating zero; a negative length
// or a null text is empty.
std::string_view RecordText(const tolq::StringValue& value);

// The text the box of ShowDatabaseError shows: the code's text, a line break and the detail;
// the code's text alone without detail, the detail alone for a code without text, a fixed
// text when both are empty.
std::string DatabaseErrorMessage(int32_t code, std::string_view detail);
// Shows that text, owned by the active window, captioned "Fehler", with the information icon.
void ShowDatabaseError(int32_t code, const char* detail);

// The detail of a failure of the data layer: the driver's diagnostic texts, one a line.
std::string GetErrorDescription(const DataError& error);

}  // namespace tolq::db
