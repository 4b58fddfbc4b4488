// What the components of TolqMM share: the version of their records, reading wire values
// and state records within their bounds, the context menu and the open-file dialog.
#pragma once
#include <windows.h>

#include <cstdint>
#include <string>

#include "framework/ElemObjectUI.h"
#include "framework/StateBuffer.h"

namespace tolq::mm {

inline constexpr char kMMVersion[] = "Version 01.0000";
inline constexpr int kPathBuffer = 260;

// A record that holds only its class's version text.
struct ClassVersionRecord {
  char version[kVersionTextSize];
};
static_assert(sizeof(ClassVersionRecord) == 16);
ClassVersionRecord CurrentVersion();

// The String of a wire: its text up to the smaller of the length member and the zero; false
// for no data, a null text or a negative length.
bool WireText(const void* data, std::string* text);
// The Integer of a wire; false for no data.
bool WireInteger(const void* data, int32_t* value);

// One record of the buffer being unpacked (null data at the end or at a section marker).
struct StateRecord {
  const void* data = nullptr;
  int length = 0;
  bool Holds(int bytes) const { return data && length >= bytes; }
  // Whether the record opens with kMMVersion and holds at least `bytes`.
  bool IsCurrent(int bytes) const;
};
StateRecord NextRecord(CElemObjectBase& element);
// The text of a name record: its bytes up to the first zero or its end.
std::string RecordText(const StateRecord& record);

// The context menu (GUI message 21 naming the element's own segment) and the command
// "Eigenschaften" (GUI message 30): whether the message was the command.
bool IsPropertiesCommand(CElemObjectUI& element, const GUIMESSAGE& msg);

// The common open-file dialog over the active window with the title and the one filter
// (texts of the string table, the filter as "description|pattern|"); `path` holds the
// initial name and receives the chosen one. Whether a file was chosen.
bool ChooseOpenFile(UINT title, UINT filter, const char* defaultExtension, std::string* path);

// Dialog controls.
bool IsChecked(HWND page, int id);
void SetChecked(HWND page, int id, bool on);
std::string ControlText(HWND page, int id);

}  // namespace tolq::mm
