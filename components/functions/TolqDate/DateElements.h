// The sixteen components of TolqDate: plain elements (inputs 0 reset, 1 standard, own inputs
// from 2; output 0 standard, own outputs from 1). Numbers arrive and leave as Integer, texts
// as String, the uptime as an 8-byte double.
//
// State: one record before the framework's, opening with "Version 01.0000"; the collecting
// components keep their values and received flags in it, so that a loaded component still
// waits only for the inputs it is missing. A record with another version text is ignored.
#pragma once
#include <cstdint>
#include <string>

#include "framework/ElemObject.h"

namespace tolq::date {

// The full weekday name of a number 1 (Sunday) to 7, and of a month 1 to 12.
std::string WeekdayName(int32_t number);
std::string MonthName(int32_t month);
// The month (1-12) whose full name or abbreviation ("Mär", then "Mar") the text is, compared
// without regard to case by the ANSI code page's mapping; 0 when none.
int32_t MonthNumber(const std::string& text);
// The weekday (1 = Sunday) whose full name or two-letter form the text is; 0 when none.
int32_t WeekdayNumber(const std::string& text);

// A date text "dd.mm.yy" or "dd.mm.yyyy..." as the date components read it.
struct DateText {
  enum class Form { kWrong, kDate };
  Form form = Form::kWrong;
  int32_t day = 0, month = 0, year = 0;
  int yearDigits = 0;
};
// Reads a String input: the length member must equal the text's length (no zero inside),
// be `minLength` or more and at most `maxLength`, digits at positions 1, 2, 4, 5 and from 7,
// full stops at 3 and 6; a year beyond 32 bits is a wrong form.
DateText ReadDateText(const void* data, int minLength, int maxLength);

// Collected values of CMonat, CTag_im_Monat and CWochentag.
struct YearDayFields {
  int32_t year = 0, dayNumber = 0, yearReceived = 0, dayReceived = 0;
};
static_assert(sizeof(YearDayFields) == 16);
// Collected values of CTagesnummer.
struct DayMonthYearFields {
  int32_t day = 0, month = 0, year = 0, dayReceived = 0, monthReceived = 0, yearReceived = 0;
};
static_assert(sizeof(DayMonthYearFields) == 24);
// The last valid date of CDatum_splitten.
struct SplitDateFields {
  int32_t day = 0, month = 0, year = 0, leap = 0;
};
static_assert(sizeof(SplitDateFields) == 16);

// Components that store the version record alone.
class CDateElement : public CElemObject {
 public:
  HRESULT UnpackData() override;
  HRESULT PackData() override;
};

class CSchaltjahr : public CElemObject {
 public:
  CSchaltjahr();
  HRESULT UnpackData() override;
  HRESULT PackData() override;
  virtual void InYear(void* data);
  int32_t Year() const { return year_; }

 private:
  int32_t year_ = 0;
};

class CTagesnummer : public CElemObject {
 public:
  CTagesnummer();
  HRESULT UnpackData() override;
  HRESULT PackData() override;
  void OnReset() override;
  virtual void InDay(void* data);
  virtual void InMonth(void* data);
  virtual void InYear(void* data);
  const DayMonthYearFields& Fields() const { return fields_; }

 private:
  void ComputeWhenComplete();
  DayMonthYearFields fields_;
};

// CMonat, CTag_im_Monat and CWochentag: a year and a day number, collected.
class CYearDayElement : public CElemObject {
 public:
  HRESULT UnpackData() override;
  HRESULT PackData() override;
  virtual void InYear(void* data);
  virtual void InDayNumber(void* data);
  const YearDayFields& Fields() const { return fields_; }

 protected:
  CYearDayElement();
  virtual bool AcceptYear(int32_t year) const = 0;
  // Whether the day number is taken, possibly changed.
  virtual bool AcceptDayNumber(int32_t* dayNumber) const = 0;
  virtual void Compute(int32_t year, int32_t dayNumber) = 0;
  YearDayFields fields_;
};

class CMonat : public CYearDayElement {
 protected:
  bool AcceptYear(int32_t year) const override;
  bool AcceptDayNumber(int32_t* dayNumber) const override;
  void Compute(int32_t year, int32_t dayNumber) override;
};

class CTag_im_Monat : public CYearDayElement {
 protected:
  bool AcceptYear(int32_t year) const override;
  bool AcceptDayNumber(int32_t* dayNumber) const override;
  void Compute(int32_t year, int32_t dayNumber) override;
};

class CWochentag : public CYearDayElement {
 protected:
  bool AcceptYear(int32_t year) const override;
  bool AcceptDayNumber(int32_t* dayNumber) const override;
  void Compute(int32_t year, int32_t dayNumber) override;
};

class CKonvMonat_zu_Zahl : public CDateElement {
 public:
  CKonvMonat_zu_Zahl();
  virtual void InName(void* data);
};

class CKonvZahl_zu_Monat : public CDateElement {
 public:
  CKonvZahl_zu_Monat();
  virtual void InNumber(void* data);
};

class CKonvWochentag_zu_Zahl : public CDateElement {
 public:
  CKonvWochentag_zu_Zahl();
  virtual void InName(void* data);
};

class CKonvertZahl_zu_Wochentag : public CDateElement {
 public:
  CKonvertZahl_zu_Wochentag();
  virtual void InNumber(void* data);
};

class CDatum : public CDateElement {
 public:
  static constexpr int kNameOutput = 1, kDayNumberOutput = 2, kLeapOutput = 3, kYearOutput = 4;
  CDatum();
  virtual void InText(void* data);
};

class COstersonntag : public CDateElement {
 public:
  COstersonntag();
  virtual void InYear(void* data);
};

class CDatum_splitten : public CElemObject {
 public:
  static constexpr int kDayOutput = 1, kMonthOutput = 2, kYearOutput = 3, kLeapOutput = 4;
  CDatum_splitten();
  HRESULT UnpackData() override;
  HRESULT PackData() override;
  virtual void InText(void* data);
  const SplitDateFields& Fields() const { return fields_; }

 private:
  SplitDateFields fields_;
};

class CHeute : public CDateElement {
 public:
  CHeute();
  virtual void InToday(void* data);
};

class CJetzt : public CDateElement {
 public:
  CJetzt();
  virtual void InHoursMinutes(void* data);
  virtual void InHoursMinutesSeconds(void* data);
};

class CJetzt2 : public CJetzt {
 public:
  CJetzt2();
  virtual void InMilliseconds(void* data);
};

class CMillisekunden_seit_WinStart : public CDateElement {
 public:
  CMillisekunden_seit_WinStart();
  virtual void InRead(void* data);
};

}  // namespace tolq::date
