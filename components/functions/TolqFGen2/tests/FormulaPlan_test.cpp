// What a formula component generates: its pins by number, name, format and place, the
// converters behind them, and the face drawn with real GDI into a memory context.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "FormulaPlan.h"
#include "base/Handles.h"
#include "engine/include/TolqEngine.h"

namespace {

using namespace tolq::fgen2;

// Handed to PlanFormula as the name of the start input, and expected back unchanged on that pin.
constexpr char kStart[] = "Berechnung starten";

// Brings the settings to the state PlanFormula is called with: the formula first, then the start
// option, then MayApply. A refused text is reported but does not stop the test.
void Enter(FormulaSettings& settings, const char* text, bool startInput) {
  EXPECT_TRUE(settings.LeaveFormulaPage(text).mayLeave) << text;
  settings.SetStartInput(startInput);
  settings.MayApply();
}

struct Pin {
  int number;
  std::string name;
  // Fractions of the face: x runs from 0 at the left edge to 1 at the right, y from 0 at the top
  // to 1 at the bottom.
  double x, y;
  // Position of the variable in the list, counted from 1, or kStartPulseIndex for the start input.
  std::int32_t index;
};

// A lone input sits halfway down the left edge. Several variables share the top at k / (n + 1), so
// three stand at 0.25, 0.5 and 0.75. The start input takes the left edge, which moves even a
// single variable to the top at 0.5. Numbers begin at 4, and the start input comes first.
TEST(FormulaPlan, InputPinsSitOnTheLeftOrSpreadOverTheTop) {
  const struct {
    const char* text;
    bool startInput;
    std::vector<Pin> inputs;
  } cases[] = {
      // Without variables the start input is there even with the option off.
      {"1 + 2", false, {{4, kStart, 0.0, 0.5, kStartPulseIndex}}},
      {"x * 2", false, {{4, "x", 0.0, 0.5, 1}}},
      {"x * 2", true, {{4, kStart, 0.0, 0.5, kStartPulseIndex}, {5, "x", 0.5, 0.0, 1}}},
      {"a + b + c", false, {{4, "a", 0.25, 0.0, 1}, {5, "b", 0.5, 0.0, 2}, {6, "c", 0.75, 0.0, 3}}},
      {"a - b", true, {{4, kStart, 0.0, 0.5, kStartPulseIndex}, {5, "a", 1.0 / 3, 0.0, 1}, {6, "b", 2.0 / 3, 0.0, 2}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.text) + (c.startInput ? " with start" : ""));
    FormulaSettings settings;
    Enter(settings, c.text, c.startInput);
    const FormulaPlan plan = PlanFormula(settings, kStart);
    // Must stop the test on a mismatch, since the loop indexes the planned pins by the expected
    // count.
    ASSERT_EQ(plan.inputs.size(), c.inputs.size());
    for (std::size_t i = 0; i < c.inputs.size(); ++i) {
      const PlannedPin& pin = plan.inputs[i];
      EXPECT_EQ(pin.number, c.inputs[i].number);
      EXPECT_EQ(pin.name, c.inputs[i].name);
      EXPECT_DOUBLE_EQ(pin.x, c.inputs[i].x);
      EXPECT_DOUBLE_EQ(pin.y, c.inputs[i].y);
      EXPECT_EQ(pin.converter.index, c.inputs[i].index);
      EXPECT_EQ(pin.converter.mode, kModeInputSide);
    }
    // The output stays in the middle of the right edge, whatever the inputs are.
    EXPECT_EQ(plan.output.number, kResultOutput);
    EXPECT_DOUBLE_EQ(plan.output.x, 1.0);
    EXPECT_DOUBLE_EQ(plan.output.y, 0.5);
    EXPECT_EQ(plan.output.converter.mode, kModeOutputSide);
  }
}

TEST(FormulaPlan, FormatsFollowTheTypesAndTheOutputIsNamedByTheHead) {
  FormulaSettings settings;
  Enter(settings, "f(x, s) = s & x", false);
  // Types are chosen by name, so the test does not depend on whether x or s comes first in the
  // list; the head and the expression name them in different order.
  const auto typeOf = [](const std::string& name) { return name == "x" ? kTypeInteger : kTypeString; };
  for (int i = 1; i <= settings.Variables().GetCount(); ++i)
    settings.Variables().Get(i)->SetType(typeOf(settings.Variables().Get(i)->GetName()));
  const FormulaPlan plan = PlanFormula(settings, kStart);
  ASSERT_EQ(plan.inputs.size(), 2u);
  for (const PlannedPin& pin : plan.inputs) {
    EXPECT_EQ(pin.format, FormatOfValueType(typeOf(pin.name))) << pin.name;
    EXPECT_EQ(pin.converter.type, typeOf(pin.name)) << pin.name;
  }
  // The name is the part before the equals sign; the table below shows that a formula without a
  // head is named by its whole text.
  EXPECT_EQ(plan.output.name, "f(x, s)");
  EXPECT_EQ(plan.output.converter.type, kTypeString);
  EXPECT_EQ(plan.output.format, FormatOfValueType(kTypeString));

  const struct {
    const char* text;
    const char* name;
    std::int32_t type;
  } outputs[] = {
      {"f(x) = x * 2", "f(x)", kTypeFloat},
      {"x * 2", "x * 2", kTypeFloat},
      {"(x) = 1", "(x)", kTypeInteger},
      {"7 / 2", "7 / 2", kTypeFloat},
      {"MAX(1, 2)", "MAX(1, 2)", kTypeInteger},
      {"1 < 2", "1 < 2", kTypeBool},
  };
  for (const auto& c : outputs) {
    SCOPED_TRACE(c.text);
    FormulaSettings s;
    Enter(s, c.text, true);
    for (int i = 1; i <= s.Variables().GetCount(); ++i)
      s.Variables().Get(i)->SetType(kTypeFloat);
    // The types were changed after Enter had called MayApply, so it runs again before the plan is
    // made.
    s.MayApply();
    const FormulaPlan p = PlanFormula(s, kStart);
    EXPECT_EQ(p.output.name, c.name);
    EXPECT_EQ(p.output.converter.type, c.type);
  }
}

// Nothing in the formula x fixes a type, so the result type has to come from the variable list.
// Without a tree it is unknown.
TEST(FormulaPlan, LoneVariableGivesItsTypeToTheOutput) {
  FormulaSettings settings;
  Enter(settings, "x", false);
  settings.Variables().Get(1)->SetType(kTypeBool);
  EXPECT_EQ(ResultType(settings.Tree(), settings.Variables()), kTypeBool);
  EXPECT_EQ(ResultType(nullptr, settings.Variables()), kTypeUnknown);
}

// The k-th of n pins on the bottom stands at k / (n + 1): the first of three at 0.25, the second
// at 0.5.
TEST(FormulaPlan, PinCountersCountsEachSideApart) {
  PinCounters placement;
  double x = -1, y = -1;
  placement.Place(true, 3, kSideBottom, &x, &y);
  EXPECT_DOUBLE_EQ(x, 0.25);
  EXPECT_DOUBLE_EQ(y, 1.0);
  placement.Place(false, 3, kSideBottom, &x, &y);  // outputs count apart from inputs
  EXPECT_DOUBLE_EQ(x, 0.25);
  // Gives 2/4 and not 3/4, because the output placed in between has not advanced the input
  // counter.
  placement.Place(true, 3, kSideBottom, &x, &y);
  EXPECT_DOUBLE_EQ(x, 0.5);
  placement.Place(false, 1, kSideLeft, &x, &y);    // an output off the top and bottom: right edge
  EXPECT_DOUBLE_EQ(x, 1.0);
  EXPECT_DOUBLE_EQ(y, 0.5);
  // After a reset the next input is the first one again, back at 0.25.
  placement.Reset();
  placement.Place(true, 3, kSideBottom, &x, &y);
  EXPECT_DOUBLE_EQ(x, 0.25);
}

TEST(FormulaFace, SizeFollowsTheMeasuredTextAndTheEdgesHaveTheirColours) {
  tolq::WindowDc screen(nullptr);
  for (const std::string text : {"f(x, y) = SQRT(x^2 + y^2)", "x", "&&& with prefixes"}) {
    SCOPED_TRACE(text);
    // The text measured here with the same font.
    tolq::UniqueMemoryDc measure(CreateCompatibleDC(screen.get()));
    // Has to match the font DrawFormulaFace uses, or the expected size is wrong. A negative height
    // asks for the character height without internal leading.
    tolq::UniqueFont font(CreateFontA(-9, 0, 0, 0, FW_DONTCARE, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                                      OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH,
                                      "Small fonts"));
    // DT_CALCRECT moves the right and bottom edges and keeps the corner at 3, 3, so the size is
    // taken from differences below.
    RECT r{3, 3, 3, 3};
    {
      tolq::SelectedObject selected(measure.get(), font.get());
      // DT_NOPREFIX counts each & as a character; otherwise it would be taken as an underline mark
      // and "&&& with prefixes" would measure too narrow.
      DrawTextA(measure.get(), text.c_str(), static_cast<int>(text.size()), &r, DT_CALCRECT | DT_NOPREFIX);
    }
    // The face is the measured text plus 8 pixels in width and 10 in height.
    const int width = r.right - r.left + 8, height = r.bottom - r.top + 10;

    tolq::UniqueBitmap face(DrawFormulaFace(screen.get(), text));
    ASSERT_TRUE(face);
    BITMAP info{};
    GetObjectA(face.get(), sizeof info, &info);
    EXPECT_EQ(info.bmWidth, width);
    EXPECT_EQ(info.bmHeight, height);

    // GDI allows a bitmap in one device context at a time, so this also needs the face to be
    // released by the context it was drawn in. Declared after face, the selection ends before the
    // bitmap is deleted.
    tolq::SelectedObject selected(measure.get(), face.get());
    // Samples are placed relative to the measured size, so the same points fit a long text and a
    // single letter.
    const struct {
      int x, y;
      COLORREF colour;
    } pixels[] = {
        {0, 0, RGB(192, 192, 192)},          {1, 1, RGB(255, 255, 255)},
        {width - 2, height - 2, RGB(128, 128, 128)}, {4, height - 4, RGB(0, 0, 255)},
        {5, height - 5, RGB(0, 0, 255)},     {width / 2, height - 4, RGB(192, 192, 192)},
    };
    for (const auto& p : pixels)
      EXPECT_EQ(GetPixel(measure.get(), p.x, p.y), p.colour) << p.x << "," << p.y;
  }
}

}  // namespace
