/*
 * Converts between dates and day numbers and finds weekdays and Easter with closed integer
 * formulas instead of loops over months. The way back from a day number first passes through
 * ShiftedDayNumber, which lets one linear formula serve all months. Results are narrowed by Low32
 * only at the end.
 */
#include "DateArithmetic.h"

namespace tolq::date {

namespace {

// C++ division and remainder already truncate towards zero.
int32_t Low32(int64_t value) { return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(value))); }

// Counts as if February had 30 days: 1 March, day 60 or 61, becomes 62 in either kind of year.
int64_t ShiftedDayNumber(int64_t year, int64_t dayNumber) {
  const int64_t leap = IsLeapYear(static_cast<int32_t>(year));
  return dayNumber > leap + 59 ? dayNumber + 2 - leap : dayNumber;
}

int32_t DaysInMonth(int32_t month, bool leap) {
  switch (month) {
    case 2: return leap ? 29 : 28;
    case 4: case 6: case 9: case 11: return 30;
    default: return 31;
  }
}

}  // namespace

int32_t IsLeapYear(int32_t year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0 ? 1 : 0; }

int32_t DaysInYear(int32_t year) { return IsLeapYear(year) ? 366 : 365; }

int32_t DayOfYear(int32_t year, int32_t month, int32_t day) {
  const int64_t m = month;
  return Low32((611 * m + 1222) / 20 + day + ((m + 10) / 13) * (IsLeapYear(year) - 2) - 91);
}

int32_t MonthFromDayOfYear(int32_t year, int32_t dayNumber) {
  const int64_t shifted = ShiftedDayNumber(year, dayNumber);
  return Low32((20 * shifted + 1820) / 611 - 2);
}

int32_t DayOfMonthFromDayOfYear(int32_t year, int32_t dayNumber) {
  const int64_t t = ShiftedDayNumber(year, dayNumber) + 91;
  return Low32(t - (611 * ((20 * t) / 611)) / 20);
}

int32_t WeekdayOfDayOfYear(int32_t year, int32_t dayNumber) {
  const int64_t before = static_cast<int64_t>(year) - 1;
  // 1 January 2024: 23 + 5 + 100 + 5 + 1 + 28 = 162, remainder 1, a Monday.
  const int64_t century = before / 100, rest = before % 100;
  return Low32((rest + rest / 4 + 5 * century + century / 4 + dayNumber + 28) % 7);
}

int32_t EasterDayOfYear(int32_t year) {
  const int64_t y = year;
  const int64_t golden = y % 19 + 1;
  const int64_t century = y / 100 + 1;
  const int64_t x = (3 * century) / 4 - 12;
  const int64_t z = (8 * century + 5) / 25;
  int64_t epact = (z + 11 * golden - x + 15) % 30;
  if ((epact == 25 && golden > 11) || epact == 24)
    ++epact;
  // A day counted from 1 March, 21 at the earliest. For 2024 the epact 19 gives 25, and the result
  // is day 91, 31 March.
  int64_t fullMoon = 44 - epact;
  if (fullMoon < 21)
    fullMoon += 30;
  const int64_t d = (5 * y) / 4 - x - 10;
  return Low32(IsLeapYear(year) + fullMoon - ((d + fullMoon) % 7) + 66);
}

int32_t IsValidDate(int32_t day, int32_t month, int32_t year) {
  if (month < 1 || month > 12 || day < 1)
    return 0;
  return day <= DaysInMonth(month, IsLeapYear(year) != 0) ? 1 : 0;
}

int32_t IsValidDayOfMonth(int32_t day, int32_t month) {
  if (month < 1 || month > 12 || day < 1)
    return 0;
  return day <= DaysInMonth(month, true) ? 1 : 0;
}

}  // namespace tolq::date
