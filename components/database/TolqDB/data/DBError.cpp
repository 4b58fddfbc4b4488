/*
 * Turns error codes and driver diagnostics into text for people. A code is looked up in a fixed
 * table that names its resource string, joined with a detail text and shown in a message box;
 * GetErrorDescription prepares such a detail from a DataError. No state is kept between calls.
 */
#include "DBError.h"

#include <cstring>

#include "MessageBox.h"
#include "Module.h"
#include "TolqDBRes.h"

namespace tolq::db {

namespace {

struct ErrorText {
  int32_t code;
  UINT textId;
};
// Searched in this order.
constexpr ErrorText kErrorTexts[] = {
    {DBE_OUT_OF_MEMORY, IDS_DBERROR_OUT_OF_MEMORY},
    {DBE_DATA_LAYER, IDS_DBERROR_DATA_LAYER},
    {DBE_NO_TABLE, IDS_DBERROR_NO_TABLE},
    {DBE_NO_COMMAND, IDS_DBERROR_NO_COMMAND},
    {DBE_TOO_FEW_FILTERS, IDS_DBERROR_TOO_FEW_FILTERS},
    {DBE_FILTER_TYPE_MISMATCH, IDS_DBERROR_TYPE_MISMATCH},
    {DBE_FILTER_NUMBER, IDS_DBERROR_NUMBER},
    {DBE_FILTER_STRING, IDS_DBERROR_STRING},
    {DBE_FILTER_DATE, IDS_DBERROR_DATE},
    {DBE_FILTER_EXPRESSION, IDS_DBERROR_EXPRESSION},
};

}  // namespace

std::string GetErrorText(int32_t code) {
  for (const ErrorText& entry : kErrorTexts) {
    if (entry.code == code)
      return tolq::LoadText(entry.textId);
  }
  return {};
}

std::string_view RecordText(const tolq::StringValue& value) {
  if (!value.text || value.length <= 0)
    return {};
  // The search for the zero stays within the length, so a text without a terminator is not read
  // past its end: length 5 over "ab\0cd" gives "ab". The result points into the value's own text
  // and lives no longer than that.
  const void* end = std::memchr(value.text, '\0', std::size_t(value.length));
  return std::string_view(value.text, end ? static_cast<const char*>(end) - value.text : std::size_t(value.length));
}

std::string DatabaseErrorMessage(int32_t code, std::string_view detail) {
  std::string text = GetErrorText(code);
  if (text.empty() && detail.empty())
    return tolq::LoadText(IDS_DBERROR_UNKNOWN);
  if (text.empty())
    return std::string(detail);
  if (!detail.empty())
    text.append("\n").append(detail);
  return text;
}

void ShowDatabaseError(int32_t code, const char* detail) {
  // The caption and the fixed text come without the heap: the box shows also when the message
  // cannot be built.
  char caption[32] = {};
  char fixed[128] = {};
  // Both buffers start zeroed, so a string that does not load shows as empty; LoadStringA cuts a
  // longer one to the buffer.
  LoadStringA(tolq::ModuleInstance(), IDS_DBERROR_CAPTION, caption, sizeof caption);
  LoadStringA(tolq::ModuleInstance(), IDS_DBERROR_UNKNOWN, fixed, sizeof fixed);
  std::string message;
  try {
    message = DatabaseErrorMessage(code, detail ? detail : "");
  } catch (const std::bad_alloc&) {
    message.clear();
  }
  tolq::ShowMessageBox(GetActiveWindow(), message.empty() ? fixed : message.c_str(), caption,
                       MB_OK | MB_ICONINFORMATION);
}

std::string GetErrorDescription(const DataError& error) {
  std::string description;
  for (const std::string& message : error.Messages()) {
    // The break goes between messages, so none trails.
    if (!description.empty())
      description += '\n';
    description += message;
  }
  return description;
}

}  // namespace tolq::db
