// The calendar component on the stand-in view host: dates in and out, selection notices,
// recreation for multiple selection and the stored colour table.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Calendar.h"
#include "DialogComponentFixture.h"

namespace {
using tolq::ui::testing::DialogComponentFixture;
using tolq::ui::testing::SavedState;
using namespace tolq::ui;

// Checks the conversion between date texts and dates, then a placed calendar component from both
// sides. The tests send it inputs, properties or hand-made notices, and read the effect back from
// the month-calendar control with MCM messages or from the outputs recorded in outputs_. That list
// grows through a test, so it is emptied after a component is placed and before each notice case.
// Control() asks for the window at each use, because switching to multiple selection puts a new
// control in place of the old one.
TEST(CalendarDates, TextsAndTheirDates) {
  struct Case {
    const char* text;
    const char* read;  // formatted back
  };
  // A part without a number counts as 0, and a short year is expected to gain 1900: "1.2.26" gives
  // 1926 and "1.2", which has no year, 1900. The day is not checked against the length of the
  // month, so 31.02.2026 comes back as it went in.
  const Case cases[] = {
      {"01.02.2026", "01.02.2026"}, {"1.2.26", "01.02.1926"}, {"31.02.2026", "31.02.2026"},
      {"1.2", "01.02.1900"},        {"a.b.c", "00.00.1900"},   {"", "00.00.1900"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(FormatCalendarDate(ParseCalendarDate(c.text, static_cast<int>(std::strlen(c.text)))), c.read) << c.text;
  EXPECT_EQ(FormatCalendarDate(ParseCalendarDate("05.06.2027xyz", 10)), "05.06.2027");  // up to the length
}

class Calendars : public DialogComponentFixture {
 protected:
  CCalender* Calendar(bool multiselect) {
    auto* calendar = Place<CCalender>(2);
    if (multiselect) {
      SetProperty(calendar, kPropMultiselect, "1");
      SetProperty(calendar, kPropMaxSelCount, "31");
    }
    outputs_.clear();
    return calendar;
  }
  static HWND Control(CCalender* calendar) { return calendar->GetObjectWindow(SHELL_VIEW); }
  void Select(CCalender* calendar, const char* first, const char* last) {
    DateRangeDatum range{first ? static_cast<int>(std::strlen(first)) : 0, first,
                         last ? static_cast<int>(std::strlen(last)) : 0, last};
    Input(calendar, CCalender::kInputSetSelection, &range);
  }
  static std::string Range(CCalender* calendar) {
    SYSTEMTIME range[2] = {};
    if (!SendMessageA(Control(calendar), MCM_GETSELRANGE, 0, reinterpret_cast<LPARAM>(range)))
      return "none";
    return FormatCalendarDate(range[0]) + "-" + FormatCalendarDate(range[1]);
  }
  void Notice(CCalender* calendar, UINT code) {
    NMSELCHANGE notice{};
    // Only the header is filled in; the dates of the notice stay zero. The record points at this
    // local structure, which lives until Gui has returned.
    notice.nmhdr.hwndFrom = Control(calendar);
    notice.nmhdr.code = code;
    ControlNotification record{static_cast<std::int32_t>(code), Control(calendar), SHELL_VIEW, 0, &notice.nmhdr};
    Gui(calendar, GUIMSG_COMMAND, SHELL_VIEW, &record);
  }
  std::string Outputs() const {
    std::string sent;
    for (const tolq::ui::testing::SentOutput& output : outputs_)
      sent += std::to_string(output.output) + " ";
    return sent;
  }
};

TEST_F(Calendars, SelectionInputOnAMultiSelectCalendar) {
  auto* calendar = Calendar(true);
  EXPECT_TRUE(GetWindowLongA(Control(calendar), GWL_STYLE) & MCS_MULTISELECT);
  struct Case {
    const char* first;
    const char* last;
    const char* range;
  };
  // The rows share one calendar and build on each other: the two ignored rows expect the range
  // left by the second row, so their order matters.
  const Case cases[] = {
      {"01.02.2026", "03.02.2026", "01.02.2026-03.02.2026"},
      {"1.2.26", "5.2.26", "01.02.1926-05.02.1926"},
      {"", "5.2.26", "01.02.1926-05.02.1926"},   // ignored
      {nullptr, "5.2.26", "01.02.1926-05.02.1926"},
  };
  for (const Case& c : cases) {
    Select(calendar, c.first, c.last);
    EXPECT_EQ(Range(calendar), c.range) << (c.first ? c.first : "null");
  }
  Pulse(calendar, CCalender::kInputSendSelection);
  // A single output in all also shows that the four selection inputs sent nothing themselves.
  ASSERT_EQ(outputs_.size(), 1u);
  EXPECT_EQ(outputs_[0].output, CCalender::kOutputSelection);
}

TEST_F(Calendars, TodayAndSingleSelection) {
  auto* calendar = Calendar(false);
  SYSTEMTIME today{};
  today.wYear = 2026;
  today.wMonth = 4;
  today.wDay = 3;
  SendMessageA(Control(calendar), MCM_SETTODAY, 0, reinterpret_cast<LPARAM>(&today));
  Pulse(calendar, CCalender::kInputToday);
  Pulse(calendar, CCalender::kInputSendSelection);  // a single-selection calendar has no range
  EXPECT_EQ(Sent(), "3=03.04.2026");
}

TEST_F(Calendars, SelectionNoticesAndTheLibraryWideLastCode) {
  auto* first = Calendar(false);
  auto* second = Calendar(false);
  struct Step {
    CCalender* calendar;
    UINT code;
  };
  struct Case {
    const char* name;
    std::vector<Step> steps;
    const char* outputs;
  };
  // A change followed by a select yields one output 4, not two, even when the two notices come
  // from different calendars.
  const Case cases[] = {
      {"change then select", {{first, MCN_SELCHANGE}, {first, MCN_SELECT}}, "4 "},
      {"select alone", {{first, MCN_SELECT}}, "4 "},
      {"change on one keeps the select of the other", {{first, MCN_SELCHANGE}, {second, MCN_SELECT}}, "4 "},
      {"other notices", {{first, MCN_GETDAYSTATE}}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The last code outlives a case, so without this notice a case would start from whatever the
    // previous one ended with. What the notice itself sends is dropped by the clear.
    Notice(first, MCN_SELECT);  // a known last code: select
    outputs_.clear();
    for (const Step& step : c.steps)
      Notice(step.calendar, step.code);
    EXPECT_EQ(Outputs(), c.outputs);
  }
}

TEST_F(Calendars, MultiselectKeepsColoursAndCountsOnTheNewControl) {
  auto* calendar = Calendar(false);
  SetProperty(calendar, kPropCalendarBack, "255");
  SetProperty(calendar, kPropMaxSelCount, "5");
  SetProperty(calendar, kPropFirstDayOfWeek, "2");
  SetProperty(calendar, kPropMultiselect, "1");
  // Fetched after the multiselect property, since a handle taken earlier would belong to the
  // replaced control. The colour, count and weekday were set before the change and must have been
  // carried over.
  HWND control = Control(calendar);
  ASSERT_TRUE(control);
  EXPECT_TRUE(GetWindowLongA(control, GWL_STYLE) & MCS_MULTISELECT);
  EXPECT_EQ(SendMessageA(control, MCM_GETCOLOR, MCSC_MONTHBK, 0), 255);
  EXPECT_EQ(SendMessageA(control, MCM_GETMAXSELCOUNT, 0, 0), 5);
  // The high word tells whether the first day differs from the locale's, so only the low word is
  // compared.
  EXPECT_EQ(LOWORD(SendMessageA(control, MCM_GETFIRSTDAYOFWEEK, 0, 0)), 2);
}

TEST_F(Calendars, StoredColourTable) {
  auto* calendar = Calendar(false);
  calendar->Colors().SetEntryColor(2, RGB(10, 20, 30));
  calendar->ColorToProperty(kPropCalendarBack, 2);
  const std::vector<BYTE> saved = SavedState(*calendar);
  auto* loaded = Calendar(false);
  ASSERT_EQ(loaded->LoadState(saved.data(), static_cast<int>(saved.size())), 0);
  EXPECT_EQ(SendMessageA(Control(loaded), MCM_GETCOLOR, MCSC_MONTHBK, 0), RGB(10, 20, 30));
  EXPECT_EQ(SavedState(*loaded), saved);
}

}  // namespace
