#include "ProgramStart.h"

#include <windows.h>

namespace tolq {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string TrimmedFront(const std::string& text) {
  size_t first = 0;
  while (first < text.size() && IsBlank(text[first]))
    ++first;
  return text.substr(first);
}

std::string Trimmed(const std::string& text) {
  std::string trimmed = TrimmedFront(text);
  while (!trimmed.empty() && IsBlank(trimmed.back()))
    trimmed.pop_back();
  return trimmed;
}

bool HasFolderPart(const std::string& program) { return program.find_first_of("\\/:") != std::string::npos; }

// A dot in the file name (after the last separator).
bool HasExtension(const std::string& program) {
  const size_t dot = program.rfind('.');
  const size_t separator = program.find_last_of("\\/:");
  return dot != std::string::npos && (separator == std::string::npos || dot > separator);
}

// The full path of the program the text names, or nothing. `withExe`: a name without
// extension may also mean the name with ".exe".
std::optional<std::string> FindProgram(const std::string& program, const ProgramLookup& lookup, bool withExe) {
  // A quote is no part of a file name; a blank at either end is no part of a program text.
  if (program.empty() || program.find('"') != std::string::npos || IsBlank(program.front()) ||
      IsBlank(program.back()) || !lookup.isFile)
    return std::nullopt;
  std::vector<std::string> names{program};
  if (withExe && !HasExtension(program))
    names.push_back(program + ".exe");
  if (HasFolderPart(program)) {
    for (const std::string& name : names)
      if (lookup.isFile(name))
        return name;
    return std::nullopt;
  }
  for (const std::string& folder : lookup.folders)
    for (const std::string& name : names)
      if (lookup.isFile(folder + name))
        return folder + name;
  return std::nullopt;
}

struct SplitCommand {
  std::string application;
  std::string arguments;
};

std::optional<SplitCommand> Split(const std::string& command, const ProgramLookup& lookup) {
  const std::string text = TrimmedFront(command);
  if (!text.empty() && text.front() == '"') {
    const size_t closing = text.find('"', 1);
    if (closing != std::string::npos && (closing + 1 == text.size() || IsBlank(text[closing + 1]))) {
      std::optional<std::string> found = FindProgram(text.substr(1, closing - 1), lookup, true);
      if (!found)
        return std::nullopt;
      return SplitCommand{*found, Trimmed(text.substr(closing + 1))};
    }
    // A quote that does not close the program part quotes nothing: the prefixes below all
    // begin with it and name no file.
  }
  for (size_t end = text.size(); end > 0; --end) {
    if (end < text.size() && !IsBlank(text[end]))
      continue;
    // A path cut before arguments must name its file exactly: an unquoted
    // C:\Program Files\x.exe is never C:\Program.exe with arguments.
    const std::string prefix = text.substr(0, end);
    const bool withExe = end == text.size() || !HasFolderPart(prefix);
    if (std::optional<std::string> found = FindProgram(prefix, lookup, withExe))
      return SplitCommand{*found, Trimmed(text.substr(end))};
  }
  return std::nullopt;
}

}  // namespace

std::optional<ProgramStart> ProgramStartOf(const std::string& command, const std::string& arguments,
                                           const ProgramLookup& lookup, bool expand) {
  const std::string text = expand && lookup.expand ? lookup.expand(command) : command;
  std::optional<SplitCommand> split = Split(text, lookup);
  if (!split)
    return std::nullopt;
  ProgramStart start{split->application, "\"" + split->application + "\""};
  if (!split->arguments.empty())
    start.commandLine += " " + split->arguments;
  if (!arguments.empty())
    start.commandLine += " " + arguments;
  return start;
}

namespace {

std::string WithBackslash(std::string folder) {
  if (!folder.empty() && folder.back() != '\\' && folder.back() != '/')
    folder.push_back('\\');
  return folder;
}

// A drive path ("C:\...") or a network path ("\\server\..."): nothing that depends on the
// current directory or drive.
bool IsAbsoluteFolder(const std::string& folder) {
  const bool drive = folder.size() >= 3 && folder[1] == ':' && (folder[2] == '\\' || folder[2] == '/');
  const bool network = folder.size() >= 3 && folder[0] == '\\' && folder[1] == '\\';
  return drive || network;
}

bool IsExistingFile(const std::string& path) {
  const DWORD attributes = GetFileAttributesA(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

std::string ExpandedText(const std::string& text) {
  const DWORD needed = ExpandEnvironmentStringsA(text.c_str(), nullptr, 0);
  if (needed == 0)
    return text;
  std::string expanded(needed, '\0');
  const DWORD written = ExpandEnvironmentStringsA(text.c_str(), expanded.data(), needed);
  if (written == 0 || written > needed)
    return text;
  expanded.resize(written - 1);
  return expanded;
}

}  // namespace

ProgramLookup SystemProgramLookup() {
  ProgramLookup lookup;
  char path[MAX_PATH] = {};
  const DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
  if (length > 0 && length < MAX_PATH) {
    std::string own(path, length);
    own.erase(own.find_last_of('\\') + 1);
    if (IsAbsoluteFolder(own))
      lookup.folders.push_back(own);
  }
  char folder[MAX_PATH] = {};
  UINT folderLength = GetSystemDirectoryA(folder, MAX_PATH);
  if (folderLength > 0 && folderLength < MAX_PATH)
    lookup.folders.push_back(WithBackslash(folder));
  folderLength = GetWindowsDirectoryA(folder, MAX_PATH);
  if (folderLength > 0 && folderLength < MAX_PATH)
    lookup.folders.push_back(WithBackslash(folder));
  const DWORD pathSize = GetEnvironmentVariableA("PATH", nullptr, 0);
  if (pathSize > 0) {
    std::string entries(pathSize, '\0');
    entries.resize(GetEnvironmentVariableA("PATH", entries.data(), pathSize));
    size_t start = 0;
    while (start <= entries.size()) {
      size_t end = entries.find(';', start);
      if (end == std::string::npos)
        end = entries.size();
      std::string entry = Trimmed(entries.substr(start, end - start));
      if (entry.size() >= 2 && entry.front() == '"' && entry.back() == '"')
        entry = entry.substr(1, entry.size() - 2);
      // "." and relative entries would bring the current directory back.
      if (IsAbsoluteFolder(entry))
        lookup.folders.push_back(WithBackslash(entry));
      start = end + 1;
    }
  }
  lookup.isFile = IsExistingFile;
  lookup.expand = ExpandedText;
  return lookup;
}

}  // namespace tolq
