/*
 * Reads wire values and saved records through copies and bounded scans, and wraps the menu, file
 * dialog and control calls of Windows. Record reading starts with NextRecord, whose result is then
 * tested by IsCurrent or turned into a string by RecordText. Wire readers report missing data by
 * returning false and leave their output unchanged.
 */
#include "MMCommon.h"

#include <commdlg.h>

#include <cstring>

#include "base/CurrentDirectory.h"
#include "MMRes.h"
#include "framework/Module.h"

namespace tolq::mm {

ClassVersionRecord CurrentVersion() {
  ClassVersionRecord record{};
  // The text has 15 characters and its zero, which fills the 16 bytes exactly.
  std::memcpy(record.version, kMMVersion, sizeof kMMVersion);
  return record;
}

bool WireText(const void* data, std::string* text) {
  if (!data)
    return false;
  struct {
    int32_t length;
    const char* text;
  } value{};
  static_assert(sizeof value == 8);
  // The wire value is a length followed by a pointer, 8 bytes in a 32-bit build. A length of 5
  // over "abc" and a zero yields "abc".
  std::memcpy(&value, data, sizeof value);
  if (!value.text || value.length < 0)
    return false;
  text->assign(value.text, strnlen(value.text, static_cast<size_t>(value.length)));
  return true;
}

bool WireInteger(const void* data, int32_t* value) {
  if (!data)
    return false;
  std::memcpy(value, data, sizeof *value);
  return true;
}

bool StateRecord::IsCurrent(int bytes) const {
  // The comparison includes the closing zero, so a longer text with the same beginning does not
  // match.
  return Holds(bytes) && bytes >= kVersionTextSize && std::memcmp(data, kMMVersion, sizeof kMMVersion) == 0;
}

StateRecord NextRecord(CElemObjectBase& element) {
  StateRecord record;
  element.GetDataPtr(&record.data, &record.length);
  if (!record.data)
    record.length = 0;
  return record;
}

std::string RecordText(const StateRecord& record) {
  if (!record.data || record.length <= 0)
    return {};
  const auto* text = static_cast<const char*>(record.data);
  return std::string(text, strnlen(text, static_cast<size_t>(record.length)));
}

// Marking the element only offers the menu and returns false; the later menu selection is what can
// return true.
bool IsPropertiesCommand(CElemObjectUI& element, const GUIMESSAGE& msg) {
  if (msg.Message == GUIMSG_MARKSINGLEOBJ) {
    if (element.IsOwnSegment(msg))
      element.OfferMenu(msg.intParam, IDM_MM_OBJECT);
    return false;
  }
  return msg.Message == GUIMSG_MENUSELECT && msg.vpParam &&
         *static_cast<const int*>(msg.vpParam) == IDC_MM_PROPERTIES;
}

bool ChooseOpenFile(UINT title, UINT filter, const char* defaultExtension, std::string* path) {
  const std::string titleText = LoadText(title);
  std::string filterText = LoadText(filter);
  // The dialog wants zero-separated strings ended by an extra zero: "Text|*.txt|" becomes two
  // terminated strings, and the push below adds the end mark.
  for (char& c : filterText)
    if (c == '|')
      c = '\0';
  filterText.push_back('\0');
  char file[kPathBuffer] = {};
  // At most 259 characters are copied into the zeroed buffer, so it stays terminated. `path`
  // changes only when a file is chosen.
  path->copy(file, sizeof file - 1);
  OPENFILENAMEA record{};
  record.lStructSize = sizeof record;
  record.hwndOwner = GetActiveWindow();
  record.lpstrFilter = filterText.c_str();
  record.lpstrFile = file;
  record.nMaxFile = sizeof file;
  record.lpstrInitialDir = "";
  record.lpstrTitle = titleText.c_str();
  record.lpstrDefExt = defaultExtension;
  record.Flags = OFN_FILEMUSTEXIST | OFN_NOCHANGEDIR;
  // The box keeps the current directory: relative paths of the program stay as they were.
  const CurrentDirectoryKept kept;
  if (!GetOpenFileNameA(&record))
    return false;
  *path = file;
  return true;
}

bool IsChecked(HWND page, int id) { return IsDlgButtonChecked(page, id) == BST_CHECKED; }

void SetChecked(HWND page, int id, bool on) { CheckDlgButton(page, id, on ? BST_CHECKED : BST_UNCHECKED); }

// Text beyond 259 characters is cut off.
std::string ControlText(HWND page, int id) {
  char text[kPathBuffer] = {};
  GetDlgItemTextA(page, id, text, sizeof text);
  return text;
}

}  // namespace tolq::mm
