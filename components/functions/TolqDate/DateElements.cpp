/*
 * Turns values arriving on inputs into date results on outputs. Constructors register tables of
 * handlers with UESet; a handler works inside Guarded, reads the wire value, calls the date
 * arithmetic or the name resources and sends the result. Components that need several values
 * collect them in fields_ with a flag for each, compute once the set is complete and then clear
 * the flags but not the values. UnpackData and PackData handle the component's own record before
 * that of the base class, and the two must keep the same order.
 */
#include "DateElements.h"

#include <cstdio>
#include <vector>

#include "DateArithmetic.h"
#include "DateClock.h"
#include "DateRes.h"
#include "FunctionElement.h"
#include "framework/Module.h"

namespace tolq::date {

using tolq::function::Guarded;
using tolq::function::ReadVersioned;
using tolq::function::SendInteger;
using tolq::function::SendText;
using tolq::function::WireInteger;
using tolq::function::WireText;
using tolq::function::WriteVersioned;

namespace {

constexpr int kResultOutput = 1;
constexpr int kWeekdays = 7, kMonths = 12;

// The text lowered by the ANSI code page's case mapping.
std::string Lowered(std::string text) {
  if (!text.empty())
    CharLowerBuffA(text.data(), static_cast<DWORD>(text.size()));
  return text;
}

// The 1-based position of the first of `count` texts from `first` that equals `wanted`
// (already lowered), or 0.
int32_t FindText(const std::string& wanted, UINT first, int count) {
  // Relies on the resource identifiers of a list being consecutive, since first + i has to be the
  // next name.
  for (int i = 0; i < count; ++i)
    if (Lowered(tolq::LoadText(first + i)) == wanted)
      return i + 1;
  return 0;
}

bool WithinYear(int32_t dayNumber, int32_t year) { return dayNumber >= 1 && dayNumber <= DaysInYear(year); }

// Expects low <= high.
int32_t Clamp(int32_t value, int32_t low, int32_t high) { return value < low ? low : value > high ? high : value; }

// Brings a stored flag to 0 or 1, as a saved block may hold any number.
int32_t Flag(int32_t stored) { return stored ? 1 : 0; }

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Unused arguments are ignored by formats with fewer places. The buffer holds 31 characters;
// snprintf would cut a longer text, and the longest format here normally gives 12.
std::string Format(const char* format, int a, int b, int c = 0, int d = 0) {
  char text[32] = {};
  std::snprintf(text, sizeof text, format, a, b, c, d);
  return text;
}

}  // namespace

// ---- Names -------------------------------------------------------------------------------
std::string WeekdayName(int32_t number) {
  // A number outside the week gives the nearest name: 0 the first, 9 the seventh.
  return tolq::LoadText(IDS_DATE_WEEKDAY_FIRST + Clamp(number, 1, kWeekdays) - 1);
}

// Clamped like the weekdays, so 13 gives the twelfth name.
std::string MonthName(int32_t month) { return tolq::LoadText(IDS_DATE_MONTH_FIRST + Clamp(month, 1, kMonths) - 1); }

// Tries the full names, then the short ones, then one further spelling of the third month, all
// without regard to case. 0 means that nothing matched, and callers send nothing then.
int32_t MonthNumber(const std::string& text) {
  const std::string wanted = Lowered(text);
  if (int32_t month = FindText(wanted, IDS_DATE_MONTH_FIRST, kMonths))
    return month;
  if (int32_t month = FindText(wanted, IDS_DATE_MONTH_SHORT_FIRST, kMonths))
    return month;
  constexpr int32_t kMarch = 3;
  return Lowered(tolq::LoadText(IDS_DATE_MARCH_PLAIN)) == wanted ? kMarch : 0;
}

int32_t WeekdayNumber(const std::string& text) {
  const std::string wanted = Lowered(text);
  if (int32_t day = FindText(wanted, IDS_DATE_WEEKDAY_FIRST, kWeekdays))
    return day;
  return FindText(wanted, IDS_DATE_WEEKDAY_SHORT_FIRST, kWeekdays);
}

// ---- Date texts --------------------------------------------------------------------------
DateText ReadDateText(const void* data, int minLength, int maxLength) {
  // Early returns hand back this untouched result, which callers recognise by the form kWrong; the
  // default form therefore has to stay that value.
  DateText result;
  const int32_t length = tolq::function::WireString(data).length;
  // The minimum also protects the fixed positions read below: with at least 8 characters, text[0]
  // to text[4] and a year exist.
  if (length < minLength || length > maxLength)
    return result;
  const std::string text = WireText(data);
  // The claimed length must match the real text, otherwise the loop up to `length` could index
  // past its end.
  if (static_cast<int32_t>(text.size()) != length)
    return result;
  // Zero-based positions in "dd.mm.yyyy": stops at 2 and 5, the year from 6 to the end.
  constexpr int kFirstStop = 2, kSecondStop = 5, kYearStart = 6;
  int64_t year = 0;
  for (int i = 0; i < length; ++i) {
    const bool stop = i == kFirstStop || i == kSecondStop;
    if (stop ? text[i] != '.' : !IsDigit(text[i]))
      return result;
    if (i >= kYearStart) {
      year = year * 10 + (text[i] - '0');
      // Tested after each digit, so the 64-bit sum cannot overflow however long the text is:
      // 2147483647 is taken, 2147483648 is refused.
      if (year > INT32_MAX)
        return result;
    }
  }
  result.form = DateText::Form::kDate;
  result.day = (text[0] - '0') * 10 + (text[1] - '0');
  result.month = (text[3] - '0') * 10 + (text[4] - '0');
  result.year = static_cast<int32_t>(year);
  // Kept apart from the value because "01.02.24" and "01.02.0024" both give year 24, and CDatum
  // completes only the first.
  result.yearDigits = length - kYearStart;
  return result;
}

// ---- Version-only components -------------------------------------------------------------
HRESULT CDateElement::UnpackData() {
  // Steps over the version record that PackData puts in front; without this the base class would
  // start reading at the wrong record.
  tolq::function::NextRecord(*this);
  return CElemObject::UnpackData();
}

HRESULT CDateElement::PackData() {
  tolq::function::WriteVersion(*this);
  return CElemObject::PackData();
}

// ---- CSchaltjahr -------------------------------------------------------------------------
namespace {
const OBJ_PROC kLeapInputs[] = {ToObjProc(&CSchaltjahr::InYear)};
}

// The count has to match the table's length, here and in the other constructors.
CSchaltjahr::CSchaltjahr() { UESet(kLeapInputs, 1); }

HRESULT CSchaltjahr::UnpackData() {
  // Any 32-bit year is a valid input of IsLeapYear, so the stored one needs no check.
  ReadVersioned(*this, &year_);
  return CElemObject::UnpackData();
}

HRESULT CSchaltjahr::PackData() {
  WriteVersioned(*this, year_);
  return CElemObject::PackData();
}

void CSchaltjahr::InYear(void* data) {
  Guarded([&] {
    // Kept in year_ so that PackData can save the last year; the answer itself goes out at once.
    year_ = WireInteger(data);
    SendInteger(*this, kResultOutput, IsLeapYear(year_));
  });
}

// ---- CTagesnummer ------------------------------------------------------------------------
namespace {
const OBJ_PROC kDayNumberInputs[] = {ToObjProc(&CTagesnummer::InDay), ToObjProc(&CTagesnummer::InMonth),
                                     ToObjProc(&CTagesnummer::InYear)};
}

CTagesnummer::CTagesnummer() { UESet(kDayNumberInputs, 3); }

HRESULT CTagesnummer::UnpackData() {
  // Read into a local first, so that a failed read leaves fields_ as it was.
  DayMonthYearFields read;
  if (ReadVersioned(*this, &read)) {
    // A flag counts as set when non-zero; a value no input could have given is dropped.
    read.dayReceived = Flag(read.dayReceived) && read.day >= 1 && read.day <= 31;
    read.monthReceived = Flag(read.monthReceived) && read.month >= 1 && read.month <= 12;
    read.yearReceived = Flag(read.yearReceived) && read.year >= 1;
    fields_ = read;
  }
  return CElemObject::UnpackData();
}

HRESULT CTagesnummer::PackData() {
  WriteVersioned(*this, fields_);
  return CElemObject::PackData();
}

// Drops values that are still waiting, so a set begun before the reset cannot be completed after
// it.
void CTagesnummer::OnReset() { fields_ = DayMonthYearFields{}; }

// Checks the day against whatever is already waiting. With month 4, day 31 is refused; with month
// 2 and no year yet, 29 is taken because some years have it. If 2023 then arrives, InYear refuses
// it and day and month go on waiting for a leap year.
void CTagesnummer::InDay(void* data) {
  Guarded([&] {
    const int32_t day = WireInteger(data);
    DayMonthYearFields& f = fields_;
    bool accepted;
    if (f.monthReceived)
      accepted = f.yearReceived ? IsValidDate(day, f.month, f.year) : IsValidDayOfMonth(day, f.month);
    else
      accepted = day >= 1 && day <= 31;
    if (!accepted)
      return;
    f.day = day;
    f.dayReceived = 1;
    ComputeWhenComplete();
  });
}

// The mirror image of InDay: a waiting 31 refuses month 4, and the refused month leaves the
// waiting values untouched.
void CTagesnummer::InMonth(void* data) {
  Guarded([&] {
    const int32_t month = WireInteger(data);
    DayMonthYearFields& f = fields_;
    bool accepted;
    if (f.dayReceived)
      accepted = f.yearReceived ? IsValidDate(f.day, month, f.year) : IsValidDayOfMonth(f.day, month);
    else
      accepted = month >= 1 && month <= 12;
    if (!accepted)
      return;
    f.month = month;
    f.monthReceived = 1;
    ComputeWhenComplete();
  });
}

void CTagesnummer::InYear(void* data) {
  Guarded([&] {
    const int32_t year = WireInteger(data);
    DayMonthYearFields& f = fields_;
    // Only with day and month both waiting can the whole date be tested; until then the year alone
    // is judged.
    const bool accepted = f.dayReceived && f.monthReceived ? IsValidDate(f.day, f.month, year) != 0 : year >= 1;
    if (!accepted)
      return;
    f.year = year;
    f.yearReceived = 1;
    ComputeWhenComplete();
  });
}

void CTagesnummer::ComputeWhenComplete() {
  DayMonthYearFields& f = fields_;
  if (!f.dayReceived || !f.monthReceived || !f.yearReceived)
    return;
  // Cleared before sending, so that a value arriving during the send already belongs to the next
  // set. The numbers stay in fields_ and are saved with them.
  f.dayReceived = f.monthReceived = f.yearReceived = 0;
  SendInteger(*this, kResultOutput, DayOfYear(f.year, f.month, f.day));
}

// ---- Year and day number -----------------------------------------------------------------
namespace {
const OBJ_PROC kYearDayInputs[] = {ToObjProc(&CYearDayElement::InYear), ToObjProc(&CYearDayElement::InDayNumber)};
}

CYearDayElement::CYearDayElement() { UESet(kYearDayInputs, 2); }

HRESULT CYearDayElement::UnpackData() {
  YearDayFields read;
  if (ReadVersioned(*this, &read)) {
    read.yearReceived = Flag(read.yearReceived);
    read.dayReceived = Flag(read.dayReceived);
    // A stored day number the component would not have taken is dropped.
    if (read.dayReceived) {
      // AcceptDayNumber is decided by the derived class and looks at fields_, so the stored values
      // are put there for the length of the call, with the day flag cleared as it would be before
      // the day arrived.
      YearDayFields before = fields_;
      fields_ = read;
      fields_.dayReceived = 0;
      int32_t dayNumber = read.dayNumber;
      // A changed number counts as refused too, because CMonat adjusts instead of refusing: with
      // the year 2023 a stored 400 would come back as 365 and is dropped.
      read.dayReceived = AcceptDayNumber(&dayNumber) && dayNumber == read.dayNumber;
      fields_ = before;
    }
    fields_ = read;
  }
  return CElemObject::UnpackData();
}

HRESULT CYearDayElement::PackData() {
  WriteVersioned(*this, fields_);
  return CElemObject::PackData();
}

// Year and day number may arrive in either order as far as the derived class accepts them; the
// second one triggers Compute. A refused value changes nothing.
void CYearDayElement::InYear(void* data) {
  Guarded([&] {
    const int32_t year = WireInteger(data);
    if (!AcceptYear(year))
      return;
    fields_.year = year;
    fields_.yearReceived = 1;
    if (fields_.dayReceived) {
      // Both flags are cleared before Compute sends, so each result needs a new pair.
      fields_.yearReceived = fields_.dayReceived = 0;
      Compute(fields_.year, fields_.dayNumber);
    }
  });
}

void CYearDayElement::InDayNumber(void* data) {
  Guarded([&] {
    int32_t dayNumber = WireInteger(data);
    if (!AcceptDayNumber(&dayNumber))
      return;
    fields_.dayNumber = dayNumber;
    fields_.dayReceived = 1;
    if (fields_.yearReceived) {
      fields_.yearReceived = fields_.dayReceived = 0;
      Compute(fields_.year, fields_.dayNumber);
    }
  });
}

bool CMonat::AcceptYear(int32_t) const { return true; }

// Adjusts instead of refusing, using the year in fields_ whether or not one is waiting: with 2023
// stored, 400 becomes 365 and 0 becomes 1. The caller stores the adjusted number.
bool CMonat::AcceptDayNumber(int32_t* dayNumber) const {
  *dayNumber = Clamp(*dayNumber, 1, DaysInYear(fields_.year));
  return true;
}

void CMonat::Compute(int32_t year, int32_t dayNumber) {
  SendInteger(*this, kResultOutput, MonthFromDayOfYear(year, dayNumber));
}

// Whichever value comes second is checked against the first: with day number 366 waiting, 2023 is
// refused and 2024 completes the pair.
bool CTag_im_Monat::AcceptYear(int32_t year) const {
  return !fields_.dayReceived || WithinYear(fields_.dayNumber, year);
}

bool CTag_im_Monat::AcceptDayNumber(int32_t* dayNumber) const {
  return !fields_.yearReceived || WithinYear(*dayNumber, fields_.year);
}

void CTag_im_Monat::Compute(int32_t year, int32_t dayNumber) {
  constexpr int kMonthOutput = 1, kDayOutput = 2;
  // The month goes out before the day: day number 60 of 2023 sends 3, then 1.
  SendInteger(*this, kMonthOutput, MonthFromDayOfYear(year, dayNumber));
  SendInteger(*this, kDayOutput, DayOfMonthFromDayOfYear(year, dayNumber));
}

bool CWochentag::AcceptYear(int32_t year) const {
  return year >= 1 && (!fields_.dayReceived || WithinYear(fields_.dayNumber, year));
}

// Demands that the year comes first, unlike CTag_im_Monat. Since a result uses the year up, each
// further day number needs its year sent again.
bool CWochentag::AcceptDayNumber(int32_t* dayNumber) const {
  return fields_.yearReceived && WithinYear(*dayNumber, fields_.year);
}

void CWochentag::Compute(int32_t year, int32_t dayNumber) {
  // The arithmetic counts from 0 for Sunday, the outputs and names from 1, so Sunday is sent as 1
  // and Saturday as 7.
  SendInteger(*this, kResultOutput, WeekdayOfDayOfYear(year, dayNumber) + 1);
}

// ---- Conversions -------------------------------------------------------------------------
namespace {
const OBJ_PROC kMonthNameInputs[] = {ToObjProc(&CKonvMonat_zu_Zahl::InName)};
const OBJ_PROC kMonthNumberInputs[] = {ToObjProc(&CKonvZahl_zu_Monat::InNumber)};
const OBJ_PROC kWeekdayNameInputs[] = {ToObjProc(&CKonvWochentag_zu_Zahl::InName)};
const OBJ_PROC kWeekdayNumberInputs[] = {ToObjProc(&CKonvertZahl_zu_Wochentag::InNumber)};
}  // namespace

CKonvMonat_zu_Zahl::CKonvMonat_zu_Zahl() { UESet(kMonthNameInputs, 1); }

void CKonvMonat_zu_Zahl::InName(void* data) {
  Guarded([&] {
    // An unknown name gives 0 and sends nothing, so the receiver keeps what it had.
    if (const int32_t month = MonthNumber(WireText(data)))
      SendInteger(*this, kResultOutput, month);
  });
}

CKonvZahl_zu_Monat::CKonvZahl_zu_Monat() { UESet(kMonthNumberInputs, 1); }

void CKonvZahl_zu_Monat::InNumber(void* data) {
  // Sends a name for any number, since MonthName clamps it.
  Guarded([&] { SendText(*this, kResultOutput, MonthName(WireInteger(data))); });
}

CKonvWochentag_zu_Zahl::CKonvWochentag_zu_Zahl() { UESet(kWeekdayNameInputs, 1); }

void CKonvWochentag_zu_Zahl::InName(void* data) {
  Guarded([&] {
    if (const int32_t day = WeekdayNumber(WireText(data)))
      SendInteger(*this, kResultOutput, day);
  });
}

CKonvertZahl_zu_Wochentag::CKonvertZahl_zu_Wochentag() { UESet(kWeekdayNumberInputs, 1); }

void CKonvertZahl_zu_Wochentag::InNumber(void* data) {
  Guarded([&] { SendText(*this, kResultOutput, WeekdayName(WireInteger(data))); });
}

// ---- Date texts --------------------------------------------------------------------------
namespace {
const OBJ_PROC kDateInputs[] = {ToObjProc(&CDatum::InText)};
const OBJ_PROC kSplitInputs[] = {ToObjProc(&CDatum_splitten::InText)};
const OBJ_PROC kEasterInputs[] = {ToObjProc(&COstersonntag::InYear)};
// The lengths of "dd.mm.yy" and "dd.mm.yyyy".
constexpr int kShortDate = 8, kLongDate = 10;
}  // namespace

CDatum::CDatum() { UESet(kDateInputs, 1); }

void CDatum::InText(void* data) {
  Guarded([&] {
    DateText date = ReadDateText(data, kShortDate, kLongDate);
    // The permitted lengths 8 to 10 also let a year of three digits through ReadDateText, so it is
    // refused here. Error messages go to the name output, and the other outputs send nothing.
    if (date.form == DateText::Form::kWrong || (date.yearDigits != 2 && date.yearDigits != 4)) {
      SendText(*this, kNameOutput, tolq::LoadText(IDS_DATE_WRONG_FORM));
      return;
    }
    // Two digits are placed in the current century, without a sliding window: in 2024, 99 becomes
    // 2099. This has to happen before the validity check, because 29 February depends on the full
    // year.
    if (date.yearDigits == 2)
      date.year += CurrentClock().LocalTime().wYear / 100 * 100;
    if (!IsValidDate(date.day, date.month, date.year)) {
      SendText(*this, kNameOutput, tolq::LoadText(IDS_DATE_NO_SUCH_DATE));
      return;
    }
    const int32_t dayNumber = DayOfYear(date.year, date.month, date.day);
    SendInteger(*this, kDayNumberOutput, dayNumber);
    SendInteger(*this, kYearOutput, date.year);
    SendInteger(*this, kLeapOutput, IsLeapYear(date.year));
    // For 01.03.2023 the outputs are 60, 2023, 0 and the name of weekday 3 + 1 = 4, Wednesday.
    SendText(*this, kNameOutput, WeekdayName(WeekdayOfDayOfYear(date.year, dayNumber) + 1));
  });
}

COstersonntag::COstersonntag() { UESet(kEasterInputs, 1); }

void COstersonntag::InYear(void* data) {
  Guarded([&] { SendInteger(*this, kResultOutput, EasterDayOfYear(WireInteger(data))); });
}

CDatum_splitten::CDatum_splitten() { UESet(kSplitInputs, 1); }

HRESULT CDatum_splitten::UnpackData() {
  SplitDateFields read;
  if (ReadVersioned(*this, &read)) {
    // Only a date that exists is the last valid one; the leap flag follows from its year.
    if (IsValidDate(read.day, read.month, read.year)) {
      read.leap = IsLeapYear(read.year);
      fields_ = read;
    }
  }
  return CElemObject::UnpackData();
}

HRESULT CDatum_splitten::PackData() {
  WriteVersioned(*this, fields_);
  return CElemObject::PackData();
}

void CDatum_splitten::InText(void* data) {
  Guarded([&] {
    // At least 10 characters demand a year of four digits or more; there is no upper limit on the
    // length, as ReadDateText limits the year's value itself.
    const DateText date = ReadDateText(data, kLongDate, INT32_MAX);
    if (date.form == DateText::Form::kWrong || !IsValidDate(date.day, date.month, date.year)) {
      // A text that is no date sends zeros for day, month and year but nothing on the leap output,
      // and fields_ keeps the last valid date for saving.
      SendInteger(*this, kDayOutput, 0);
      SendInteger(*this, kMonthOutput, 0);
      SendInteger(*this, kYearOutput, 0);
      return;
    }
    fields_ = {date.day, date.month, date.year, IsLeapYear(date.year)};
    SendInteger(*this, kDayOutput, fields_.day);
    SendInteger(*this, kMonthOutput, fields_.month);
    SendInteger(*this, kYearOutput, fields_.year);
    SendInteger(*this, kLeapOutput, fields_.leap);
  });
}

// ---- Clock -------------------------------------------------------------------------------
namespace {
const OBJ_PROC kTodayInputs[] = {ToObjProc(&CHeute::InToday)};
const OBJ_PROC kNowInputs[] = {ToObjProc(&CJetzt::InHoursMinutes), ToObjProc(&CJetzt::InHoursMinutesSeconds)};
const OBJ_PROC kNow2Inputs[] = {ToObjProc(&CJetzt2::InMilliseconds)};
const OBJ_PROC kUptimeInputs[] = {ToObjProc(&CMillisekunden_seit_WinStart::InRead)};
}  // namespace

CHeute::CHeute() { UESet(kTodayInputs, 1); }

// The input is only a trigger; its data is ignored, as in the other clock handlers.
void CHeute::InToday(void*) {
  Guarded([&] {
    // The clock is read once per text, so all parts belong to the same moment, even at midnight.
    const SYSTEMTIME now = CurrentClock().LocalTime();
    // Padding with zeros gives the fixed form "05.03.2024" that ReadDateText takes.
    SendText(*this, kResultOutput, Format("%02d.%02d.%04d", now.wDay, now.wMonth, now.wYear));
  });
}

CJetzt::CJetzt() { UESet(kNowInputs, 2); }

void CJetzt::InHoursMinutes(void*) {
  Guarded([&] {
    const SYSTEMTIME now = CurrentClock().LocalTime();
    SendText(*this, kResultOutput, Format("%02d:%02d", now.wHour, now.wMinute));
  });
}

void CJetzt::InHoursMinutesSeconds(void*) {
  Guarded([&] {
    const SYSTEMTIME now = CurrentClock().LocalTime();
    SendText(*this, kResultOutput, Format("%02d:%02d:%02d", now.wHour, now.wMinute, now.wSecond));
  });
}

CJetzt2::CJetzt2() { UESet(kNow2Inputs, 1); }

void CJetzt2::InMilliseconds(void*) {
  Guarded([&] {
    const SYSTEMTIME now = CurrentClock().LocalTime();
    // Milliseconds are padded to three digits, so 42 appears as ".042" and cannot be mistaken for
    // 420.
    SendText(*this, kResultOutput,
             Format("%02d:%02d:%02d.%03d", now.wHour, now.wMinute, now.wSecond, now.wMilliseconds));
  });
}

CMillisekunden_seit_WinStart::CMillisekunden_seit_WinStart() { UESet(kUptimeInputs, 1); }

// A double holds each 32-bit count exactly. The Windows tick count starts again at 0 after 2^32
// milliseconds, about 49.7 days, so a later reading can be smaller than an earlier one.
void CMillisekunden_seit_WinStart::InRead(void*) {
  Guarded([&] {
    // Unsigned: an uptime of more than 2^31 milliseconds stays positive.
    tolq::function::SendFloat(*this, kResultOutput, static_cast<double>(CurrentClock().TickCount()));
  });
}

}  // namespace tolq::date
