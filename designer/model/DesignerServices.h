// Small services of the designer without windows: C++ identifiers, directory paths, text
// copies and the log file.
#pragma once
#include <cstdarg>
#include <cstdio>
#include <string>

#include "SettingsPort.h"

namespace tolq::designer {

// A C++ identifier as the designer's names must be: an ASCII letter or "_" first, then ASCII
// letters, digits or "_".
bool IsCppIdentifier(const char* text);

// Creates every missing directory of the path; true when the path exists afterwards. A path
// without a drive that starts with a backslash fails at once.
bool CreateDirectoryPath(const std::string& path);

// Copies the open text stream `from` to `to` in pieces of at most 255 characters, until the
// source ends; 0, or -5 when a piece cannot be written.
int CopyTextLines(std::FILE* to, std::FILE* from);

// The log.
inline constexpr const char* kLoggingSetting = "Logging";
inline constexpr const char* kLogFileSetting = "LogFile";
inline constexpr std::size_t kLogTextBytes = 16380;

// The message text of a log format: %s text, %d number, %b/%B true or false (low byte / whole
// value 1), %E/%W/%I the error, warning and information marks; "%" before anything else stays
// as it is. Cut to kLogTextBytes - 1 bytes.
std::string FormatLogText(const char* format, std::va_list args);

class DesignerLog {
 public:
  // `workDir` gives the default file (workDir + "\Log.txt").
  DesignerLog(SettingsPort* settings, std::string workDir)
      : settings_(settings), workDir_(std::move(workDir)) {}
  // "Logging" greater than 0; read at every call.
  bool IsOn() const;
  std::string FileName() const;
  // Appends "dd.mm.yyyy hh:mm:ss  text\n" when the log is on; the result of closing the file,
  // 0 when nothing was written.
  int Message(const char* format, ...);
  int MessageV(const char* format, std::va_list args);

 private:
  SettingsPort* settings_;
  std::string workDir_;
};

}  // namespace tolq::designer
