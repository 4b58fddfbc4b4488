// The designer's command line and build number.
#include <gtest/gtest.h>

#include <string>

#include "designer/program/DesignerStart.h"

namespace {

using namespace tolq::designer;

TEST(DesignerStart, RunModeFromTheCommandLine) {
  const struct {
    const char* line;
    int runMode;
    // The text is what follows "/r", without leading blanks and quotes, even a lone opening one. A
    // path before the switch is not returned.
    const char* text;
  } cases[] = {
      {"", 0, ""},
      {"C:\\Lib\\Lib.mdd", 0, ""},
      {"/r", 1, ""},
      {"/r   \"C:\\mit Blank\\x.wvr\"", 1, "C:\\mit Blank\\x.wvr"},
      {"\"C:\\a b\\x.wvr\" /r", 1, ""},
      // Anywhere, also inside a path; case-sensitive.
      {"C:\\dir/run\\x.mdd", 1, "un\\x.mdd"},
      {"/R x.wvr", 0, ""},
      {"/r \"unbalanced", 1, "unbalanced"},
  };
  for (const auto& c : cases) {
    const DesignerStartOptions options = ParseDesignerCommandLine(c.line);
    EXPECT_EQ(options.runMode, c.runMode) << c.line;
    EXPECT_EQ(options.text, c.text) << c.line;
  }
  EXPECT_EQ(ParseDesignerCommandLine(nullptr).runMode, 0);
  // 32768 characters after the switch must come through uncut.
  const std::string huge = "/r " + std::string(32 * 1024, 'x');
  EXPECT_EQ(ParseDesignerCommandLine(huge.c_str()).text.size(), 32u * 1024);
}

TEST(DesignerStart, BuildNumbers) {
  const struct {
    WORD year, month, day;
    // The numbers fit 365 days for each year since 1997 plus the day of the year, without the leap
    // days of past years: 1 March 2004 is 7 * 365 + 61 = 2616, and 1 January 2005 is 8 * 365 + 1 =
    // 2921.
    int number;
  } cases[] = {
      {2005, 1, 1, 2921},
      {2005, 3, 1, 2921 + 59},
      {2004, 3, 1, 2921 - 365 + 60},  // a leap year's February has 29 days
      {1997, 1, 7, 7},
  };
  for (const auto& c : cases) {
    // The fields not set below, such as the weekday and the time, stay zero; the number must not
    // depend on them.
    SYSTEMTIME date{};
    date.wYear = c.year;
    date.wMonth = c.month;
    date.wDay = c.day;
    EXPECT_EQ(BuildNumberOf(date), c.number) << c.year << '-' << c.month << '-' << c.day;
  }
  // Short numbers are padded with zeros to three digits, longer ones stay whole.
  EXPECT_EQ(BuildNumberText(7), "007");
  EXPECT_EQ(BuildNumberText(2921), "2921");
  char self[MAX_PATH];
  GetModuleFileNameA(nullptr, self, MAX_PATH);
  EXPECT_GT(BuildNumberOfFile(self), 2921) << "this program was built after 2005";
  // A file that cannot be found gives 0, which is below each number in the table.
  EXPECT_EQ(BuildNumberOfFile("C:\\gibt es nicht.exe"), 0);
  EXPECT_EQ(HelpPopupPosition(5), 4);
  EXPECT_EQ(HelpPopupPosition(4), 3);
}

}  // namespace
