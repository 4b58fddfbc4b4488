// How a program is started: one rule for every command a deliverable runs (a helper editor, a
// process component's program, a build tool, a registered command line).
//
// The program part of a command text is
// - the text between a leading quote and its closing quote, when that closing quote ends the
//   program part (the text ends there, or a blank or tab follows);
// - otherwise the longest prefix, ending before a blank or tab or at the end of the text, that
//   names an existing program.
// A program text with a folder part is taken as written; one without is looked for in the
// folders of the lookup only (the program's own folder, the system folders, PATH), never in
// the current directory. A name without extension is tried with ".exe" as well.
//
// The result is the program's full path, which the caller passes to CreateProcess as the
// application name, and the command line: that path, always quoted (a blank or tab in it never
// splits it), then the command's own arguments, then the caller's. A command whose program cannot be
// found gives no start at all: it is never handed to the system's own search.
#pragma once
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace tolq {

struct ProgramStart {
  std::string application;  // full path of the program file
  std::string commandLine;  // begins with the application in quotes
};

// Where and how programs are looked for. The system's lookup fills it from the running
// program and the environment; tests give fixed folders and files.
struct ProgramLookup {
  // Searched in order for a program named without folder; each ends with a backslash.
  std::vector<std::string> folders;
  // Whether the path names an existing file (not a folder).
  std::function<bool(const std::string&)> isFile;
  // Expands environment references ("%SystemRoot%") of a REG_EXPAND_SZ command.
  std::function<std::string(const std::string&)> expand;
};

// The running system: the folder of the process's program, the system directory, the Windows
// directory, then the absolute folders of PATH.
ProgramLookup SystemProgramLookup();

// The start of `command` with `arguments` appended; `expand` for a REG_EXPAND_SZ value.
std::optional<ProgramStart> ProgramStartOf(const std::string& command, const std::string& arguments,
                                           const ProgramLookup& lookup, bool expand = false);

}  // namespace tolq
