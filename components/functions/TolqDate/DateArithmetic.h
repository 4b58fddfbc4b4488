// Integer date arithmetic of the Gregorian calendar: a date is (day, month, year) or a year
// with its day number (1 for 1 January). Division truncates towards zero and the remainder
// takes the sign of the dividend. The formulas are evaluated in 64 bits and the result taken
// as 32 bits, so any year, even 2147483647, is well defined; years below 1 and day numbers
// outside the year simply follow the formulas.
#pragma once
#include <cstdint>

namespace tolq::date {

// 1 for a leap year, else 0.
int32_t IsLeapYear(int32_t year);
// The day number of a date.
int32_t DayOfYear(int32_t year, int32_t month, int32_t day);
// The month and the day of the month of a day number (366 in a common year: month 13, day 1).
int32_t MonthFromDayOfYear(int32_t year, int32_t dayNumber);
int32_t DayOfMonthFromDayOfYear(int32_t year, int32_t dayNumber);
// 0 = Sunday .. 6 = Saturday.
int32_t WeekdayOfDayOfYear(int32_t year, int32_t dayNumber);
// The day number of Easter Sunday.
int32_t EasterDayOfYear(int32_t year);
// 1 when the date exists, else 0.
int32_t IsValidDate(int32_t day, int32_t month, int32_t year);
// 1 when the day exists in the month of some year (29 February included), else 0.
int32_t IsValidDayOfMonth(int32_t day, int32_t month);
// The days of the year: 366 or 365.
int32_t DaysInYear(int32_t year);

}  // namespace tolq::date
