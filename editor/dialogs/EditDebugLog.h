// The debug-log window of a diagram: a modeless list of the engine's log entries that polls
// the log and appends what is new, with the logging options and a button that empties both.
#pragma once
#include <windows.h>

#include <string>

#include "engine/include/TolqEngine.h"

namespace tolq::editor {

// The columns "Ereignis" and "Information" of one log entry; texts the entry lacks and
// formats the list does not know show "???".
struct LogLine {
  std::string event;
  std::string information;
};
inline constexpr size_t kLogInformationMax = 2047;
LogLine DescribeLogEntry(const LogEntry& entry, const FormatListEntry8* formats, int formatCount);

// Creates the window (hidden) for the diagram of `instanceId`, owned by `parent`.
HWND OpenDebugLog(HWND parent, int instanceId);
// The timer that polls the log.
inline constexpr UINT_PTR kDebugLogTimer = 1;
inline constexpr UINT kDebugLogPollMs = 200;

}  // namespace tolq::editor
