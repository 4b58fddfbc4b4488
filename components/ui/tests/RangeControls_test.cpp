// Progress bars, scroll bars, sliders and spin buttons: their arithmetic as tables, and the
// real controls on the stand-in view host, scrolled by messages, keys and clicks.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Catalogue.h"
#include "ControlFixture.h"
#include "testing/framework/GuardedBuffer.h"
#include "RangeControls.h"
#include "SliderSpin.h"

namespace {
using tolq::ui::testing::ControlFixture;
using tolq::ui::testing::SavedState;
using tolq::ui::testing::Seen;
using namespace tolq::ui;

// Checks the range controls at two levels. The first tests run pure functions over tables, with no
// window involved. The tests on the Ranges fixture place real controls and drive them through
// numbered inputs, text properties, forwarded notifications and window messages, then compare the
// outputs recorded in seen_, the component's properties and the state of the Windows control,
// since the three have to agree. Several of them clear seen_ after the setup, so that only outputs
// of the step under test are compared. The last test saves and reloads components without the
// fixture and also loads shortened blocks.
constexpr int kIgnoredThumb = -99;

// ---------------------------------------------------------------------------------------
// Arithmetic
// ---------------------------------------------------------------------------------------
TEST(RangeArithmetic, ScrollCodesMoveWithinTheRange) {
  struct Case {
    int start, code, thumb, position;
  };
  // A page is 4 positions, so 50 goes up to 46, while 98 down and 2 up are held at the limits 100
  // and 0. Only the two thumb codes read the thumb value; the other rows pass -99, which lies
  // outside the range and would show in the result if it were used. Bottom, top, end and the
  // unknown code 17 leave the position alone.
  const Case cases[] = {
      {98, kScrollPageDown, kIgnoredThumb, 100}, {100, kScrollLineDown, kIgnoredThumb, 100},
      {50, kScrollLineDown, kIgnoredThumb, 51},  {0, kScrollLineUp, kIgnoredThumb, 0},
      {50, kScrollLineUp, kIgnoredThumb, 49},    {2, kScrollPageUp, kIgnoredThumb, 0},
      {50, kScrollPageUp, kIgnoredThumb, 46},    {10, kScrollThumbPosition, 40, 40},
      {10, kScrollThumbTrack, 41, 41},           {50, kScrollBottom, kIgnoredThumb, 50},
      {50, kScrollEnd, kIgnoredThumb, 50},       {50, kScrollTop, kIgnoredThumb, 50},
      {50, 17, kIgnoredThumb, 50},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ScrolledPosition(c.code, c.start, 0, 100, c.thumb), c.position) << c.start << " code " << c.code;
}

TEST(RangeArithmetic, ProgressPageRefusesBadRanges) {
  struct Case {
    int minimum, maximum, step;
    bool accepted;
  };
  // The maximum has to lie above the minimum, and the step has to be at least 1 and no larger than
  // the span: 10 fits 0 to 10, but 3 does not fit 0 to 2. The last row spans 4294967295, more than
  // an int holds, so the difference has to be taken in a wider type.
  const Case cases[] = {
      {5, 5, 1, false}, {0, 10, 0, false}, {0, 2, 3, false}, {10, 0, 1, false},
      {0, 10, 10, true}, {0, 10, -1, false}, {-5, 5, 3, true}, {-2147483647 - 1, 2147483647, 1, true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ProgressRangeAccepted(c.minimum, c.maximum, c.step), c.accepted)
        << c.minimum << " " << c.maximum << " " << c.step;
}

TEST(RangeArithmetic, SliderTrackPositionsAndValues) {
  struct Case {
    SliderScale scale;
    int count;
    int value;  // a value and its track position
    int track;
    int valueOfTrack;
  };
  // Track positions count from 1. The track of a value is (value - minimum) / step + 1, rounded,
  // and the way back is minimum + (track - 1) * step. For 0 to 10 by 3, the value 5 gives 2.67, so
  // track 3, which stands for 6. The count drops the unfinished last step: 10 / 3 is 3 whole
  // steps, so 4 positions. Rounding up can therefore pass the count, as 8 does in 0 to 9 by 5,
  // with track 3 of 2.
  const Case cases[] = {
      {{0, 10, 3}, 4, 10, 4, 9},  // 4.33 rounds down
      {{0, 10, 3}, 4, 4, 2, 3},   // 2.33
      {{0, 10, 3}, 4, 5, 3, 6},   // 2.67 rounds up
      {{0, 9, 5}, 2, 8, 3, 10},   // beyond the maximum: the caller steps back
      {{0, 10, 4}, 3, 2, 1, 0},   // a fraction of exactly one half rounds down
      {{1, 10, 1}, 10, 7, 7, 7},
      {{0, 100, 10}, 11, 100, 11, 100},
      {{10, 0, 5}, 3, 10, 1, 10},  // limits the wrong way round count the same
      {{0, 10, 0}, 11, 4, 5, 4},   // a step of 0 counts as 1
      {{0, 10, -3}, 11, 4, 5, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.scale.minimum) + ".." + std::to_string(c.scale.maximum) + " step " +
                 std::to_string(c.scale.step));
    EXPECT_EQ(c.scale.TrackCount(), c.count);
    EXPECT_EQ(c.scale.TrackOf(c.value), c.track);
    EXPECT_EQ(c.scale.ValueOf(c.track), c.valueOfTrack);
  }
  // Flipping mirrors a track as count + 1 - track, so the two ends change places.
  EXPECT_EQ(FlippedTrack(11, 1), 11);
  EXPECT_EQ(FlippedTrack(11, 11), 1);
}

TEST(RangeArithmetic, SpinDirection) {
  struct Case {
    const char* name;
    int old, position, lower, upper;
    SpinDirection direction;
  };
  // A rising position means up and a falling one down; a limit pair with lower above upper swaps
  // the two. An unchanged position counts as down at the lower limit and as up anywhere else. The
  // function sees only the two positions, so a wrap from 10 to 0 looks like a fall and reports
  // down, although the user went up.
  const Case cases[] = {
      {"up", 3, 4, 0, 10, SpinDirection::kUp},
      {"down", 4, 3, 0, 10, SpinDirection::kDown},
      {"stays at the lower end", 0, 0, 0, 10, SpinDirection::kDown},
      {"stays elsewhere", 10, 10, 0, 10, SpinDirection::kUp},
      {"wraps from the top", 10, 0, 0, 10, SpinDirection::kDown},
      {"inverted, rising", 4, 5, 10, 0, SpinDirection::kDown},
      {"inverted, falling", 5, 4, 10, 0, SpinDirection::kUp},
      // A negative lower limit reads as a large 16-bit word: the range looks inverted.
      {"negative lower limit", 2, 3, 65531, 10, SpinDirection::kDown},
  };
  for (const Case& c : cases)
    EXPECT_EQ(SpinDirectionOf(c.old, c.position, c.lower, c.upper), c.direction) << c.name;
}

// ---------------------------------------------------------------------------------------
// Controls
// ---------------------------------------------------------------------------------------
class Ranges : public ControlFixture {
 protected:
  // The component gets the address of the parameter, which is valid only until this call returns.
  void IntegerInput(CUIComponent* component, int input, int value) { Input(component, input, &value); }
  // The data pointer is merely non-null and points at nothing, so this suits only inputs that do
  // not read through it.
  void Pulse(CUIComponent* component, int input) { Input(component, input, reinterpret_cast<void*>(1)); }
  // Plays the part of the view host, forwarding a scroll notification that names the component's
  // own control as its source. The control itself is not moved, so a test that needs another thumb
  // position sets it beforehand.
  void Scroll(CUIComponent* component, int code, int position, int vertical = 0) {
    ScrollNotification scroll{code, component->GetObjectWindow(SHELL_VIEW), vertical, position};
    Gui(component, GUIMSG_FORWARD, SHELL_VIEW, &scroll);
  }
  // Keeps the order of sending and repeats, so a comparison with a list also catches a value sent
  // twice.
  std::vector<int> Values(int output) const {
    std::vector<int> values;
    for (const Seen& seen : SeenOn(output))
      values.push_back(seen.value);
    return values;
  }
};

TEST_F(Ranges, ProgressStepsAndTakesTheControlsPositionWhenItStartsOver) {
  auto* bar = Place<CProgressbar>();
  SetProperty(bar, kPropStep, "3");
  HWND control = bar->GetObjectWindow(SHELL_VIEW);
  for (const char* expected : {"3", "6", "9"}) {
    Pulse(bar, 7);
    EXPECT_STREQ(bar->GetPropertyText(kPropRangeValue), expected);
  }
  // A further step of 3 would make 12. The property is compared with the control's own answer
  // instead of a fixed number, because the control decides where it starts over.
  Pulse(bar, 7);
  EXPECT_EQ(bar->GetIntProperty(kPropRangeValue), static_cast<int>(SendMessageA(control, PBM_GETPOS, 0, 0)));
  IntegerInput(bar, 8, 4);
  EXPECT_EQ(SendMessageA(control, PBM_GETPOS, 0, 0), 4);
}

TEST_F(Ranges, ProgressLimitsAreSixteenBits) {
  auto* bar = Place<CProgressbar>();
  HWND control = bar->GetObjectWindow(SHELL_VIEW);
  // The property keeps the full number, but the control holds only the low 16 bits of each limit,
  // read as unsigned: 70000 becomes 4464 and -40000 becomes 25536. The control's range thus ends
  // up reversed while the properties are not.
  IntegerInput(bar, 10, 70000);
  IntegerInput(bar, 9, -40000);
  EXPECT_STREQ(bar->GetPropertyText(kPropMaximum), "70000");
  PBRANGE range{};
  SendMessageA(control, PBM_GETRANGE, FALSE, reinterpret_cast<LPARAM>(&range));
  EXPECT_EQ(range.iHigh, 70000 - 65536);
  EXPECT_EQ(range.iLow, -40000 + 65536);
}

TEST_F(Ranges, ScrollCodesSendThePositionTheControlHolds) {
  struct Case {
    const char* name;
    ScrollState state;
    int code;
    int thumb;
    int sent;
  };
  // The state lists minimum, maximum, position and page. With a page, the last position a scroll
  // bar can hold is maximum - page + 1, here 50 - 5 + 1 = 46. A line down asks for 47, the control
  // stays at 46, and 46 has to be sent, not the calculated number.
  const Case cases[] = {
      {"page down at 98", {0, 100, 98, 0}, kScrollPageDown, 0, 100},
      {"line down at the end", {0, 100, 100, 0}, kScrollLineDown, 0, 100},
      {"line up at the start", {0, 100, 0, 0}, kScrollLineUp, 0, 0},
      {"page up at 2", {0, 100, 2, 0}, kScrollPageUp, 0, 0},
      {"thumb", {0, 100, 7, 0}, kScrollThumbPosition, 40, 40},
      {"bottom", {0, 100, 50, 0}, kScrollBottom, 0, 50},
      {"end", {0, 100, 50, 0}, kScrollEnd, 0, 50},
      {"top", {0, 100, 50, 0}, kScrollTop, 0, 50},
      // The page keeps the last position at 46: that is what the control holds and sends.
      {"line down against the page", {0, 50, 46, 5}, kScrollLineDown, 0, 46},
  };
  auto* bar = Place<CScrollbar>();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScrollState state = c.state;
    Input(bar, 7, &state);
    // Drops whatever setting the state sent, so that just the answer to the scroll code is
    // compared.
    seen_.clear();
    Scroll(bar, c.code, c.thumb);
    EXPECT_EQ(Values(CScrollbar::kOutputPosition), std::vector<int>{c.sent});
    EXPECT_EQ(SendMessageA(bar->GetObjectWindow(SHELL_VIEW), SBM_GETPOS, 0, 0), c.sent);
  }
  seen_.clear();
  // A notification from another window, one without data and one forwarded under another number
  // than SHELL_VIEW must all leave the outputs silent.
  ScrollNotification foreign{kScrollLineDown, host(), 0, 0};
  Gui(bar, GUIMSG_FORWARD, SHELL_VIEW, &foreign);
  Gui(bar, GUIMSG_FORWARD, SHELL_VIEW, nullptr);
  Gui(bar, GUIMSG_FORWARD, 7, &foreign);
  EXPECT_TRUE(seen_.empty());
}

TEST_F(Ranges, ClickOnTheArrowSendsThePositionAndAgainOnRelease) {
  auto* bar = Place<CScrollbar>(kRunning);
  HWND control = bar->GetObjectWindow(SHELL_VIEW);
  SetWindowPos(control, nullptr, 0, 0, 200, 20, SWP_NOZORDER | SWP_NOMOVE);
  SendMessageA(control, SBM_SETPOS, 30, TRUE);
  RECT client;
  GetClientRect(control, &client);
  // With the bar widened to 200 by 20, a point 4 pixels from the right edge lies on the arrow for
  // one line down.
  const LPARAM arrow = MAKELPARAM(client.right - 4, client.bottom / 2);
  // The bar tracks the button in a loop of its own until the release arrives.
  PostMessageA(control, WM_LBUTTONUP, 0, arrow);
  // The release has to be in the queue already, because this call does not return before the bar
  // has seen it. In the other order the test would hang here.
  SendMessageA(control, WM_LBUTTONDOWN, MK_LBUTTON, arrow);
  Pump();
  // The first 31 comes from the line move, 30 + 1. The second comes from the end of scrolling,
  // which sends the position again without moving it.
  EXPECT_EQ(Values(CScrollbar::kOutputPosition), (std::vector<int>{31, 31}));
}

TEST_F(Ranges, ScrollStateRoundTrip) {
  struct Case {
    const char* name;
    ScrollState state;
    std::vector<std::int32_t> answer;
    const char* minimum;
    const char* maximum;
  };
  // One bar serves all rows, so each state also has to replace the one before it. In the reversed
  // row the properties show 60 and 10 as given, while the answer is all zeros: the answer comes
  // from the control, not from the properties.
  const Case cases[] = {
      {"with a page", {0, 50, 10, 5}, {0, 50, 10, 5}, "0", "50"},
      {"beyond the stored maximum", {0, 200, 150, 0}, {0, 200, 150, 0}, "0", "200"},
      // The values pass on as given; the control makes what it can of the reversed range.
      {"minimum above maximum", {60, 10, 20, 0}, {0, 0, 0, 0}, "60", "10"},
  };
  auto* bar = Place<CScrollbar>();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScrollState state = c.state;
    Input(bar, 7, &state);
    seen_.clear();
    Pulse(bar, 8);
    const std::vector<Seen> answers = SeenOn(CScrollbar::kOutputState);
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0].words, c.answer);
    EXPECT_STREQ(bar->GetPropertyText(kPropMinimum), c.minimum);
    EXPECT_STREQ(bar->GetPropertyText(kPropMaximum), c.maximum);
  }
}

TEST_F(Ranges, NewKindKeepsVisibilityEnablingAndRange) {
  auto* bar = Place<CScrollbar>();
  SetProperty(bar, kPropMaximum, "40");
  SetProperty(bar, kPropVisible, "0");
  SetProperty(bar, kPropEnabled, "0");
  HWND before = bar->GetObjectWindow(SHELL_VIEW);
  // A new kind replaces the window, so what the old window held, such as being hidden, disabled or
  // limited to 40, has to be carried over to the new one.
  SetProperty(bar, kPropKind, "1");
  HWND after = bar->GetObjectWindow(SHELL_VIEW);
  ASSERT_NE(after, before);
  EXPECT_TRUE(static_cast<DWORD>(GetWindowLongA(after, GWL_STYLE)) & SBS_VERT);
  EXPECT_FALSE(IsWindowVisible(after));
  EXPECT_FALSE(IsWindowEnabled(after));
  // Starting at -1 keeps a query that fills in nothing from passing for a minimum of 0.
  INT minimum = -1, maximum = -1;
  SendMessageA(after, SBM_GETRANGE, reinterpret_cast<WPARAM>(&minimum), reinterpret_cast<LPARAM>(&maximum));
  EXPECT_EQ(minimum, 0);
  EXPECT_EQ(maximum, 40);
}

TEST_F(Ranges, SliderPositionsTable) {
  struct Case {
    const char* name;
    const char* minimum;
    const char* maximum;
    const char* step;
    int position;
    std::vector<int> sent;
    int thumb;  // TBM_GETPOS afterwards
  };
  // A position inside the limits is rounded to a track, and the value of that track is sent, not
  // the one received: 4 in steps of 3 gives track 2 and sends 3. For 0 to 9 by 5, the value 8
  // rounds to track 3, whose value 10 is past the maximum, so the slider steps back to track 2 and
  // sends 5.
  const Case cases[] = {
      {"one to ten", "1", "10", "1", 7, {7}, 7},
      {"the maximum steps back", "0", "10", "3", 10, {9}, 4},
      {"between steps", "0", "10", "3", 4, {3}, 2},
      {"beyond the maximum is ignored", "0", "10", "3", 11, {}, 1},
      {"below the minimum is ignored", "0", "10", "3", -1, {}, 1},
      {"a step past the end", "0", "9", "5", 8, {5}, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto* slider = Place<CSlider>();
    SetProperty(slider, kPropStep, c.step);
    SetProperty(slider, kPropMaximum, c.maximum);
    SetProperty(slider, kPropMinimum, c.minimum);
    // Puts the thumb on track 1, so the rows that are ignored can show that it did not move.
    SetProperty(slider, kPropPosition, c.minimum);
    seen_.clear();
    IntegerInput(slider, 9, c.position);
    EXPECT_EQ(Values(CSlider::kOutputValue), c.sent);
    EXPECT_EQ(SendMessageA(slider->GetObjectWindow(SHELL_VIEW), TBM_GETPOS, 0, 0), c.thumb);
  }
}

TEST_F(Ranges, SliderValueWiredBackIsNotSentTwice) {
  auto* slider = Place<CSlider>();
  int echoes = 0;
  onOutput_ = [&](int output, void* data, int) {
    // The limit of five echoes ends the recursion if the slider answers its own value again. The
    // test then fails on the list of values instead of running out of stack.
    if (output == CSlider::kOutputValue && echoes++ < 5)
      IntegerInput(slider, 9, *static_cast<const int*>(data));
  };
  IntegerInput(slider, 9, 6);
  EXPECT_EQ(Values(CSlider::kOutputValue), std::vector<int>{6});
  EXPECT_STREQ(slider->GetPropertyText(kPropPosition), "6");
}

TEST_F(Ranges, VerticalSliderHasItsMaximumAtTheTop) {
  auto* slider = Place<CSlider>();
  SetProperty(slider, kPropMinimum, "0");
  SetProperty(slider, kPropMaximum, "100");
  SetProperty(slider, kPropStep, "10");
  SetProperty(slider, kPropMaximum, "100");
  SetProperty(slider, kPropPosition, "30");
  HWND before = slider->GetObjectWindow(SHELL_VIEW);
  SetProperty(slider, kPropKind, "1");
  HWND control = slider->GetObjectWindow(SHELL_VIEW);
  ASSERT_NE(control, before);
  EXPECT_EQ(SendMessageA(control, TBM_GETRANGEMAX, 0, 0), 11);
  // The control counts from the top, so the track is flipped: 11 + 1 - 4 = 8.
  EXPECT_EQ(SendMessageA(control, TBM_GETPOS, 0, 0), 8);  // 30 is track 4 from the bottom
  seen_.clear();
  // Setting the position by message does not notify the parent, so each move is followed by a
  // forwarded notification. Track 1 is the top and sends 100, track 11 the bottom and sends 0.
  SendMessageA(control, TBM_SETPOS, TRUE, 1);
  Scroll(slider, kScrollEnd, 0, 1);
  SendMessageA(control, TBM_SETPOS, TRUE, 11);
  Scroll(slider, kScrollThumbPosition, 0, 1);
  Scroll(slider, kScrollThumbPosition, 0, 1);  // the same track position again: nothing
  SendMessageA(control, TBM_SETPOS, TRUE, 5);
  Scroll(slider, kScrollLineDown, 0, 1);  // line moves report with the end of scrolling
  EXPECT_EQ(Values(CSlider::kOutputValue), (std::vector<int>{100, 0}));
  EXPECT_STREQ(slider->GetPropertyText(kPropPosition), "0");
}

TEST_F(Ranges, ArrowKeyOnTheSliderSendsTheNextStep) {
  auto* slider = Place<CSlider>();
  SetProperty(slider, kPropMinimum, "0");
  SetProperty(slider, kPropStep, "2");
  SetProperty(slider, kPropMaximum, "10");
  IntegerInput(slider, 9, 4);
  seen_.clear();
  SendMessageA(slider->GetObjectWindow(SHELL_VIEW), WM_KEYDOWN, VK_RIGHT, 0);
  // The key press only moves the thumb from track 3 to 4. The release ends the scrolling, and that
  // is when the value goes out, once.
  SendMessageA(slider->GetObjectWindow(SHELL_VIEW), WM_KEYUP, VK_RIGHT, 0);
  EXPECT_EQ(Values(CSlider::kOutputValue), std::vector<int>{6});
}

TEST_F(Ranges, SliderLimitsNeverCross) {
  struct Case {
    const char* name;
    int input;  // 7, 8 or 3 with an id
    int id;
    int value;
    const char* minimum;
    const char* maximum;
  };
  // The rows build on each other, starting from the slider's initial 1 to 10. A limit that would
  // meet or cross the other one is dropped and both stay as they were, so even 10 as the minimum
  // is refused. The last two rows are valid and leave -5 to 50.
  const Case cases[] = {
      {"input 7 at the maximum", 7, 0, 10, "1", "10"},
      {"input 8 at the minimum", 8, 0, 1, "1", "10"},
      {"input 3 minimum above", 3, kPropMinimum, 20, "1", "10"},
      {"input 3 maximum below", 3, kPropMaximum, 0, "1", "10"},
      {"input 7 below", 7, 0, -5, "-5", "10"},
      {"input 8 above", 8, 0, 50, "-5", "50"},
  };
  auto* slider = Place<CSlider>();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.input == 3)
      SetProperty(slider, c.id, std::to_string(c.value).c_str());
    else
      IntegerInput(slider, c.input, c.value);
    EXPECT_STREQ(slider->GetPropertyText(kPropMinimum), c.minimum);
    EXPECT_STREQ(slider->GetPropertyText(kPropMaximum), c.maximum);
  }
  // A step of 0 or less through input 3 counts as 1.
  for (const char* step : {"0", "-4"}) {
    // The minimum is still -5, so a maximum of 20 gives 25 steps of 1 and 26 track positions. Any
    // other step would change that count.
    SetProperty(slider, kPropStep, step);
    SetProperty(slider, kPropMaximum, "20");
    EXPECT_EQ(SendMessageA(slider->GetObjectWindow(SHELL_VIEW), TBM_GETRANGEMAX, 0, 0), 26);
  }
}

TEST_F(Ranges, SpinButtonPressesReportTheirDirection) {
  struct Case {
    const char* name;
    const char* minimum;
    const char* maximum;
    const char* position;
    const char* wrap;
    int output;  // the pulse
    int sent;
  };
  // Every row presses the up key, yet two report down. The wrap goes from 10 to 0, which reads as
  // a fall. In the last row -5 reads as 65531, above the upper limit 10, so the range counts as
  // inverted and the rise from -2 to -1 is reported as down; -1 itself goes out as 65535.
  const Case cases[] = {
      {"up from 3", "0", "10", "3", "0", CSpinButton::kOutputUp, 4},
      {"up at the top stays", "0", "10", "10", "0", CSpinButton::kOutputUp, 10},
      {"wraps to 0", "0", "10", "10", "1", CSpinButton::kOutputDown, 0},
      {"-1 reads as 65535", "-5", "10", "-2", "0", CSpinButton::kOutputDown, 65535},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto* spin = Place<CSpinButton>();
    SetProperty(spin, kPropMinimum, c.minimum);
    SetProperty(spin, kPropMaximum, c.maximum);
    SetProperty(spin, kPropWrap, c.wrap);
    // The position comes after the limits, because a range that does not contain it would move it.
    SetProperty(spin, kPropPosition, c.position);
    seen_.clear();
    HWND control = spin->GetObjectWindow(SHELL_VIEW);
    SendMessageA(control, WM_KEYDOWN, VK_UP, 0);
    SendMessageA(control, WM_KEYUP, VK_UP, 0);
    ASSERT_FALSE(seen_.empty());
    // The direction pulse has to be sent ahead of the position.
    EXPECT_EQ(seen_.front().output, c.output);
    EXPECT_EQ(Values(CSpinButton::kOutputPosition), std::vector<int>{c.sent});
    EXPECT_EQ(spin->GetIntProperty(kPropPosition), c.sent);
  }
}

TEST_F(Ranges, SpinRangeThatMovesThePositionUpdatesPos) {
  auto* spin = Place<CSpinButton>();
  SetProperty(spin, kPropPosition, "8");
  SetProperty(spin, kPropMaximum, "5");
  // Only the low word is the position; the high word of this answer is an error flag.
  EXPECT_EQ(LOWORD(SendMessageA(spin->GetObjectWindow(SHELL_VIEW), UDM_GETPOS, 0, 0)), 5);
  EXPECT_STREQ(spin->GetPropertyText(kPropPosition), "5");
}

// ---------------------------------------------------------------------------------------
// Stored blocks
// ---------------------------------------------------------------------------------------
TEST(RangeBlocks, SaveLoadSaveAndForeignFirstRecords) {
  struct Case {
    int type;
    int id;
    const char* value;
  };
  const Case cases[] = {
      {kNumberProgressbar, kPropRangeValue, "7"},
      {kNumberScrollbar, kPropKind, "1"},
      {kNumberSlider, kPropPosition, "4"},
      {kNumberSpinButton, kPropPosition, "3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    CElemObjectUnknown* made = nullptr;
    // Ownership passes to the unique_ptr right after each creation, which leaves the raw pointer
    // free for the next object.
    ASSERT_EQ(CreateUiObject(c.type, &made), S_OK);
    std::unique_ptr<CElemObjectUnknown> writer(made);
    dynamic_cast<CUIComponent*>(writer.get())->SetPropertyById(c.id, 1, c.value);
    const std::vector<BYTE> saved = SavedState(*writer);
    // The version record takes 16 bytes from offset 8, so 24 bytes is the least that can be
    // compared.
    ASSERT_GE(saved.size(), 24u);
    EXPECT_EQ(std::memcmp(&saved[8], "Version 01.0000\0", 16), 0);
    ASSERT_EQ(CreateUiObject(c.type, &made), S_OK);
    std::unique_ptr<CElemObjectUnknown> reader(made);
    ASSERT_EQ(reader->LoadState(saved.data(), static_cast<int>(saved.size())), 0);
    // Comparing whole blocks also covers fields that the property check below does not look at.
    EXPECT_EQ(SavedState(*reader), saved);
    EXPECT_STREQ(dynamic_cast<CUIComponent*>(reader.get())->GetPropertyText(c.id), c.value);
    // Another first record is passed over: the component block after it is read.
    std::vector<BYTE> foreign = saved;
    // Just the 15 characters are replaced, so the record keeps its terminating zero and its
    // length, and what follows stays at the same offset.
    std::memcpy(&foreign[8], "Version 09.9999", 15);
    ASSERT_EQ(CreateUiObject(c.type, &made), S_OK);
    std::unique_ptr<CElemObjectUnknown> other(made);
    ASSERT_EQ(other->LoadState(foreign.data(), static_cast<int>(foreign.size())), 0);
    EXPECT_STREQ(dynamic_cast<CUIComponent*>(other.get())->GetPropertyText(c.id), c.value);
    // Loads the block cut off at every third length, from empty upwards, each time into a new
    // object and from a buffer of just that many bytes. A cut may load or fail with E_FAIL,
    // depending on where it falls, but no other result is accepted.
    for (std::size_t length = 0; length < saved.size(); length += 3) {
      GuardedBuffer guarded(std::vector<BYTE>(saved.begin(), saved.begin() + static_cast<std::ptrdiff_t>(length)));
      ASSERT_EQ(CreateUiObject(c.type, &made), S_OK);
      std::unique_ptr<CElemObjectUnknown> cut(made);
      const int result = cut->LoadState(guarded.data(), static_cast<int>(length));
      EXPECT_TRUE(result == 0 || result == E_FAIL) << length;
    }
  }
}

}  // namespace
