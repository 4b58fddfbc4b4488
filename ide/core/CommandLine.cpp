#include "ide/core/CommandLine.h"

#include <cstring>

namespace {
bool IsBlank(char c) { return c == ' ' || c == '\t'; }
}  // namespace

const char* SkipSpaces(const char* text) {
  if (!text)
    return nullptr;
  while (IsBlank(*text))
    ++text;
  return text;
}

std::string StripQuotes(const std::string& text) {
  std::string result = text;
  if (!result.empty() && result.back() == '"')
    result.pop_back();
  if (!result.empty() && result.front() == '"')
    result.erase(0, 1);
  return result;
}

StartOptions ParseStartOptions(const char* commandLine) {
  StartOptions options;
  const char* line = SkipSpaces(commandLine);
  // "/r" counts only as an argument of its own at the start, never inside a path.
  if (!line || line[0] != '/' || line[1] != 'r' || (line[2] != '\0' && !IsBlank(line[2])))
    return options;
  options.runMode = 1;
  options.fileName = StripQuotes(SkipSpaces(line + 2));
  return options;
}

std::string CommandLineFileName(const char* fullCommandLine) {
  const char* line = SkipSpaces(fullCommandLine);
  if (!line)
    return {};
  // The program's own name: quoted up to its closing quote, else up to the first blank.
  const char* rest = line;
  if (*rest == '"') {
    rest = strchr(rest + 1, '"');
    if (!rest)
      return {};
    ++rest;
  }
  rest = strpbrk(rest, " \t");
  if (!rest)
    return {};
  return StripQuotes(SkipSpaces(rest));
}
