/*
 * Turns a command line into start options, and a file's last write time, by way of local time and
 * the day of the year, into a build number.
 */
#include "designer/program/DesignerStart.h"

#include <cstdio>
#include <cstring>

#include "base/Handles.h"
#include "ide/core/CommandLine.h"

namespace tolq::designer {
namespace {

bool IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int DayOfYear(const SYSTEMTIME& date) {
  static constexpr int kDaysBefore[] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
  // A month outside 1 to 12 would index outside the table, so it counts as January.
  const int month = date.wMonth >= 1 && date.wMonth <= 12 ? date.wMonth : 1;
  // The leap day counts from March on: 1 March 2004 gives 59 + 1 + 1 - 1 = 60, 1 March 2005 gives
  // 59.
  return kDaysBefore[month - 1] + (month > 2 && IsLeapYear(date.wYear)) + date.wDay - 1;
}

}  // namespace

DesignerStartOptions ParseDesignerCommandLine(const char* commandLine) {
  DesignerStartOptions options;
  const char* flag = commandLine ? std::strstr(commandLine, "/r") : nullptr;
  if (!flag)
    return options;
  options.runMode = 1;
  options.text = StripQuotes(SkipSpaces(flag + 2));
  return options;
}

int BuildNumberOf(const SYSTEMTIME& date) { return (date.wYear - 1900) * 365 + DayOfYear(date) - 35404; }

std::string BuildNumberText(int number) {
  char text[16];
  std::snprintf(text, sizeof text, "%03d", number);
  return text;
}

int BuildNumberOfFile(const std::string& path) {
  tolq::UniqueFile file(CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                    OPEN_EXISTING, 0, nullptr));
  FILETIME written, local;
  SYSTEMTIME date;
  // The chain stops at the first step that fails, so no later call reads a time that was not
  // filled in.
  if (!file || !GetFileTime(file.get(), nullptr, nullptr, &written) || !FileTimeToLocalFileTime(&written, &local) ||
      !FileTimeToSystemTime(&local, &date))
    return 0;
  return BuildNumberOf(date);
}

int HelpPopupPosition(int popupCount) { return popupCount == 5 ? 4 : 3; }

}  // namespace tolq::designer
