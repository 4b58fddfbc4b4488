// Reading the program's command line at start.
#pragma once
#include <string>

// Start options: run mode 1 with the named file when the line begins with the argument "/r",
// else run mode 0 (the rest of the line is left to the frame's restore request).
struct StartOptions {
  int runMode = 0;
  std::string fileName;
};

// First character of `text` that is not a blank; null stays null.
const char* SkipSpaces(const char* text);
// Drops one double quote at the start and one at the end of `text`.
std::string StripQuotes(const std::string& text);

// `commandLine` is the line after the program name, as WinMain receives it.
StartOptions ParseStartOptions(const char* commandLine);

// The one file name after the program's own name on the whole command line (as
// GetCommandLine gives it): the rest of the line, blanks and surrounding quotes removed.
std::string CommandLineFileName(const char* fullCommandLine);
