// A status bar in the running application window of a diagram of the program's windows, and
// a calendar: the parts and texts sent over the wires show in the real bar and are answered,
// and a day clicked on the running calendar is sent as its selection.
#include <gtest/gtest.h>
#include <windows.h>
#include <commctrl.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "../../components/ui/UiRes.h"
#include "DialogDriver.h"
#include "MessageBoxCapture.h"
#include "WiredComponents.h"

namespace {

using namespace tolq::testing;

// Pins of the status bar, counted as its element file counts them.
constexpr int kStatusSetParts = 7, kStatusSetPartText = 8, kStatusAskPartText = 9, kStatusPartText = 3;
constexpr char kStatusBarClass[] = "SORVAStatusbar";
constexpr char kApplicationWindowClass[] = "SORWindowClass";

// Data of the status bar's inputs.
struct IntArray {
  std::int32_t dimensions;
  const std::int32_t* sizes;
  const std::int32_t* elements;
};
struct PartText {
  std::int32_t part;
  PinString text;
};

// The shown application window of this thread; null when none is shown.
HWND ShownApplicationWindow() {
  struct Search {
    static BOOL CALLBACK Match(HWND top, LPARAM out) {
      char name[64] = {};
      GetClassNameA(top, name, sizeof name);
      if (lstrcmpA(name, kApplicationWindowClass) != 0 || !IsWindowVisible(top))
        return TRUE;
      *reinterpret_cast<HWND*>(out) = top;
      return FALSE;
    }
  };
  HWND found = nullptr;
  EnumThreadWindows(GetCurrentThreadId(), Search::Match, reinterpret_cast<LPARAM>(&found));
  return found;
}

std::string PartTextOf(HWND bar, int index) { return ControlItemText(bar, SB_GETTEXTLENGTHA, SB_GETTEXTA, index); }

class ApplicationBars : public WiredComponents {};

TEST_F(ApplicationBars, StatusBarInTheRunningApplicationWindowShowsAndAnswersItsParts) {
  MessageBoxCapture boxes;
  DocumentRecord* record = NewMaximisedDocument();
  ASSERT_NE(record, nullptr);
  EngineInstance* instance = record->instance;
  const int window = Place(record, "AppWindow2.gec", POINT{80, 60});
  const int status = Place(record, "StatusBar.gec", POINT{300, 140});
  ASSERT_GT(window, 0);
  ASSERT_GT(status, 0);
  Heard partText;
  Sink(instance, status, kStatusPartText, &partText, true);
  const int setParts = Source(instance, status, kStatusSetParts);
  const int setPartText = Source(instance, status, kStatusSetPartText);
  const int askPartText = Source(instance, status, kStatusAskPartText);

  ASSERT_TRUE(Run(record));
  HWND application = ShownApplicationWindow();
  ASSERT_NE(application, nullptr);
  const std::vector<HWND> statusBars = ControlsOf(application, kStatusBarClass);
  ASSERT_EQ(statusBars.size(), 1u) << "the status bar stands in the application window";

  // Three parts; the second one's text set and asked for; parts the bar does not have change
  // nothing and answer "".
  const std::int32_t partCount = 3;
  const std::int32_t widths[] = {100, 50, 80};
  const IntArray parts{1, &partCount, widths};
  SendNow(instance, setParts, &parts, sizeof parts);
  int edges[4] = {};
  ASSERT_EQ(SendMessageA(statusBars[0], SB_GETPARTS, 4, reinterpret_cast<LPARAM>(edges)), 3);
  EXPECT_EQ((std::vector<int>{edges[0], edges[1], edges[2]}), (std::vector<int>{100, 150, 230}));
  struct Case {
    std::int32_t part;
    const char* text;
    std::vector<std::string> shown;  // the three parts afterwards
    const char* answer;              // of the part asked for
  };
  const Case cases[] = {
      {2, "x", {"", "x", ""}, "x"},
      {0, "null", {"", "x", ""}, ""},
      {4, "vier", {"", "x", ""}, ""},
      {3, "Ende", {"", "x", "Ende"}, "Ende"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.part);
    const PartText sent{c.part, {static_cast<std::int32_t>(std::strlen(c.text)), c.text}};
    SendNow(instance, setPartText, &sent, sizeof sent);
    EXPECT_EQ((std::vector<std::string>{PartTextOf(statusBars[0], 0), PartTextOf(statusBars[0], 1),
                                         PartTextOf(statusBars[0], 2)}),
              c.shown);
    partText.bytes.clear();
    SendNow(instance, askPartText, &c.part, sizeof c.part);
    EXPECT_EQ(Text(partText), c.answer);
  }
  Stop();
  EXPECT_TRUE(boxes.Boxes().empty()) << boxes.Boxes()[0].text;
}

// ---------------------------------------------------------------------------------------
// A calendar: a day clicked while running
// ---------------------------------------------------------------------------------------

constexpr char kCalendarClass[] = "SORVAMONTHCAL";
constexpr int kCalendarSelection = 4;

// The selection a calendar sends: its first and last day as texts.
struct DayRange {
  std::int32_t firstLength;
  const char* first;
  std::int32_t lastLength;
  const char* last;
};

// A point of the calendar's client area on the day of the shown month; false when none is.
bool PointOfDay(HWND calendar, WORD day, POINT* at, SYSTEMTIME* date) {
  RECT client{};
  GetClientRect(calendar, &client);
  constexpr int kStep = 3;
  for (int y = client.top; y < client.bottom; y += kStep)
    for (int x = client.left; x < client.right; x += kStep) {
      MCHITTESTINFO hit{};
      hit.cbSize = sizeof hit;
      hit.pt = POINT{x, y};
      if (SendMessageA(calendar, MCM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit)) == MCHT_CALENDARDATE &&
          hit.st.wDay == day) {
        *at = hit.pt;
        *date = hit.st;
        return true;
      }
    }
  return false;
}

class CalendarInDiagram : public WiredComponents {};

TEST_F(CalendarInDiagram, AClickedDayIsSentAsTheSelection) {
  MessageBoxCapture boxes;
  DocumentRecord* record = NewMaximisedDocument();
  ASSERT_NE(record, nullptr);
  EngineInstance* instance = record->instance;
  const int calendar = Place(record, "Calendar.gec", POINT{300, 160});
  ASSERT_GT(calendar, 0);
  const std::vector<HWND> shown = ControlsOf(record->views[kUserInterfaceView], kCalendarClass);
  ASSERT_EQ(shown.size(), 1u);

  std::vector<std::pair<std::string, std::string>> ranges;
  int id = 0;
  tolq::testlib::RecordingElement* sink = tolq::testlib::AddRecorderTo(instance, &id);
  ASSERT_NE(sink, nullptr);
  sink->hook = [&ranges](tolq::testlib::RecordingElement&, SCPU*, int input, void* data, int size) {
    const auto* range = static_cast<const DayRange*>(data);
    if (input == tolq::testlib::kValueInput && range && size == sizeof(DayRange) && range->first && range->last)
      ranges.emplace_back(std::string(range->first, range->firstLength), std::string(range->last, range->lastLength));
  };
  ASSERT_EQ(instance->Connect(calendar, kCalendarSelection, id, tolq::testlib::kValueInput), ENGINE_OK);

  ASSERT_TRUE(Run(record));
  const std::vector<HWND> running = ControlsOf(record->views[kUserInterfaceView], kCalendarClass);
  ASSERT_EQ(running.size(), 1u);
  POINT at{};
  SYSTEMTIME day{};
  ASSERT_TRUE(PointOfDay(running[0], 15, &at, &day));
  SendMessageA(running[0], WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(at.x, at.y));
  SendMessageA(running[0], WM_LBUTTONUP, 0, MAKELPARAM(at.x, at.y));
  HostWindow::PumpPending();
  char expected[16] = {};
  wsprintfA(expected, "%02d.%02d.%4d", day.wDay, day.wMonth, day.wYear);
  ASSERT_FALSE(ranges.empty()) << "no selection sent";
  EXPECT_EQ(ranges.size(), 1u) << "one selection for one click";
  EXPECT_EQ(ranges.back(), std::make_pair(std::string(expected), std::string(expected)));
  Stop();
  EXPECT_TRUE(boxes.Boxes().empty()) << boxes.Boxes()[0].text;
}

// ---------------------------------------------------------------------------------------
// A sheet opened by a double click on the component's symbol
// ---------------------------------------------------------------------------------------

HWND PageOf(HWND sheet) { return reinterpret_cast<HWND>(SendMessageA(sheet, PSM_GETCURRENTPAGEHWND, 0, 0)); }
void ClickOn(HWND page, int control) { SendMessageA(GetDlgItem(page, control), BM_CLICK, 0, 0); }

class SheetsInDiagram : public WiredComponents {};

// The calendar's sheet opened by a double click on its symbol: Apply changes the calendar at
// once, Cancel afterwards puts it back as it was before the sheet opened.
TEST_F(SheetsInDiagram, ADoubleClickOnTheCalendarOpensItsSheetAndCancelUndoesAnApply) {
  MessageBoxCapture boxes;
  DocumentRecord* record = NewMaximisedDocument();
  ASSERT_NE(record, nullptr);
  const int calendar = Place(record, "Calendar.gec", POINT{300, 160});
  ASSERT_GT(calendar, 0);
  const std::vector<HWND> shown = ControlsOf(record->views[kUserInterfaceView], kCalendarClass);
  ASSERT_EQ(shown.size(), 1u);
  auto weekNumbers = [&shown] { return (GetWindowLongA(shown[0], GWL_STYLE) & MCS_WEEKNUMBERS) != 0; };
  ASSERT_FALSE(weekNumbers());

  bool appliedShown = false;
  {
    DialogDriver driver([&](HWND sheet, int step) {
      if (step == 0) {
        ClickOn(PageOf(sheet), IDC_CAL_WEEKNUMBERS);
        PostMessageA(sheet, PSM_PRESSBUTTON, PSBTN_APPLYNOW, 0);
        return false;
      }
      appliedShown = weekNumbers();
      PostMessageA(sheet, PSM_PRESSBUTTON, PSBTN_CANCEL, 0);
      return true;
    });
    ASSERT_TRUE(DoubleClickSymbol(record, calendar));
    EXPECT_TRUE(driver.Found()) << "the double click opened no sheet";
  }
  EXPECT_TRUE(appliedShown) << "Apply shows the week numbers";
  EXPECT_FALSE(weekNumbers()) << "Cancel takes them away again";
  EXPECT_TRUE(boxes.Boxes().empty()) << boxes.Boxes()[0].text;
}

}  // namespace
