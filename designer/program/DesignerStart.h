// What the designer reads at start: its command line, and the build number its About box
// shows (from the program file's date).
#pragma once
#include <windows.h>

#include <string>

namespace tolq::designer {

struct DesignerStartOptions {
  int runMode = 0;
  std::string text;  // what follows "/r" (run mode 1 only)
};

// "/r" anywhere in the line, case-sensitive and also inside a path, selects run mode 1 and
// takes what follows it, leading blanks skipped and surrounding quotes removed. Without it the
// run mode is 0: the restore request opens the file the line names.
DesignerStartOptions ParseDesignerCommandLine(const char* commandLine);

// (year - 1900) x 365 + day of the year (0-based) - 35404: 1 January 2005 gives 2921.
int BuildNumberOf(const SYSTEMTIME& date);
// The number with at least three digits ("007").
std::string BuildNumberText(int number);
// The build number of a file's modification date (local time); 0 when it cannot be read.
int BuildNumberOfFile(const std::string& path);

// Position of the help popup in the menu bar: 4 with five popups (the debug menu of the
// internal mode is there), else 3.
int HelpPopupPosition(int popupCount);

}  // namespace tolq::designer
