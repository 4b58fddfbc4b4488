// The date formulas against known calendar dates, and hostile years that must stay defined.
#include <gtest/gtest.h>

#include <climits>

#include "DateArithmetic.h"

namespace tolq::date {
namespace {

TEST(DateArithmetic, LeapYears) {
  const struct {
    int32_t year, leap;
  } cases[] = {{2000, 1}, {1900, 0}, {2024, 1}, {2023, 0}, {0, 1}, {-4, 1}, {2100, 0}, {INT32_MAX, 0}, {INT32_MIN, 1}};
  for (const auto& c : cases)
    EXPECT_EQ(IsLeapYear(c.year), c.leap) << c.year;
}

TEST(DateArithmetic, DayNumbersAndBack) {
  const struct {
    int32_t year, month, day, dayNumber;
  } cases[] = {{2023, 3, 1, 60},   {2024, 3, 1, 61},   {2024, 12, 31, 366}, {2023, 1, 1, 1},
               {2023, 2, 28, 59},  {2024, 2, 29, 60},  {2023, 12, 31, 365}, {2024, 5, 31, 152},
               {2024, 3, 31, 91},  {2025, 4, 20, 110}, {2023, 7, 15, 196}};
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.day << "." << c.month << "." << c.year);
    EXPECT_EQ(DayOfYear(c.year, c.month, c.day), c.dayNumber);
    EXPECT_EQ(MonthFromDayOfYear(c.year, c.dayNumber), c.month);
    EXPECT_EQ(DayOfMonthFromDayOfYear(c.year, c.dayNumber), c.day);
  }
  // Day 366 of a common year lies in a thirteenth month.
  EXPECT_EQ(MonthFromDayOfYear(2023, 366), 13);
  EXPECT_EQ(DayOfMonthFromDayOfYear(2023, 366), 1);
}

TEST(DateArithmetic, WeekdaysAndEaster) {
  const struct {
    int32_t year, dayNumber, weekday;
  } weekdays[] = {{2000, 1, 6}, {1900, 1, 1}, {2024, 91, 0}, {2026, 349, 2}, {2024, 60, 4}};
  for (const auto& c : weekdays)
    EXPECT_EQ(WeekdayOfDayOfYear(c.year, c.dayNumber), c.weekday) << c.year << "/" << c.dayNumber;
  // Easter Sunday: 31 March 2024, 20 April 2025, 5 April 2026, 23 April 2000, 25 April 1943.
  const struct {
    int32_t year, dayNumber;
  } easter[] = {{2024, 91}, {2025, 110}, {2026, 95}, {2000, 114}, {1943, 115}};
  for (const auto& c : easter)
    EXPECT_EQ(EasterDayOfYear(c.year), c.dayNumber) << c.year;
}

TEST(DateArithmetic, ValidDates) {
  const struct {
    int32_t day, month, year, valid;
  } dates[] = {{29, 2, 2023, 0}, {29, 2, 2024, 1}, {31, 4, 2024, 0}, {0, 1, 2024, 0}, {31, 12, 2024, 1},
               {32, 1, 2024, 0}, {1, 13, 2024, 0}, {1, 0, 2024, 0},  {-5, 3, 2024, 0}, {30, 6, 2024, 1}};
  for (const auto& c : dates)
    EXPECT_EQ(IsValidDate(c.day, c.month, c.year), c.valid) << c.day << "." << c.month << "." << c.year;
  const struct {
    int32_t day, month, valid;
  } days[] = {{29, 2, 1}, {30, 2, 0}, {5, 13, 0}, {31, 11, 0}, {31, 10, 1}, {0, 5, 0}};
  for (const auto& c : days)
    EXPECT_EQ(IsValidDayOfMonth(c.day, c.month), c.valid) << c.day << "." << c.month;
}

// Years at the ends of 32 bits follow the formulas in exact arithmetic (32-bit intermediates
// would wrap: Easter of 2147483647 would come out as 134), and stay defined for negative years.
TEST(DateArithmetic, HostileYearsFollowTheFormulas) {
  const struct {
    int32_t year, easter, weekdayOfFirstDay;
  } cases[] = {{INT32_MAX, 139, 2}, {INT32_MAX - 1, 119, 1}, {INT32_MIN, 112, -4}, {-1, 107, 6}};
  for (const auto& c : cases) {
    EXPECT_EQ(EasterDayOfYear(c.year), c.easter) << c.year;
    EXPECT_EQ(WeekdayOfDayOfYear(c.year, 1), c.weekdayOfFirstDay) << c.year;
    EXPECT_EQ(DayOfYear(c.year, 1, 1), 1) << c.year;
    EXPECT_EQ(MonthFromDayOfYear(c.year, 365), 12) << c.year;
  }
}

}  // namespace
}  // namespace tolq::date
