/*
 * Derives the pins of a formula component from its settings and draws its face, without calling
 * the engine. PlanFormula numbers the inputs in list order, has PinCounters spread them along the
 * edges and gives each pin the record for its converter, which ties the pin to a variable by
 * index. The result type and the output pin's name come from the tree and the text. The face is
 * drawn apart from the plan, from the text alone.
 */
#include "FormulaPlan.h"

#include <initializer_list>

#include "FormulaParser.h"
#include "base/Handles.h"
#include "engine/include/TolqEngine.h"

namespace tolq::fgen2 {

// Pins divide an edge evenly: with a count of 3 they land at 0.25, 0.5 and 0.75. The counters run
// on between calls, so a side needs the same count for all its pins, and a new plan needs fresh
// counters or Reset.
void PinCounters::Place(bool input, int count, FaceSide side, double* x, double* y) {
  int& counter = (input ? inputs_ : outputs_)[side];
  ++counter;
  const double along = static_cast<double>(counter) / (count + 1);
  switch (side) {
    case kSideBottom: *x = along, *y = 1.0; break;
    case kSideTop: *x = along, *y = 0.0; break;
    default: *x = input ? 0.0 : 1.0, *y = along; break;
  }
}

void PinCounters::Reset() {
  for (int& counter : inputs_)
    counter = 0;
  for (int& counter : outputs_)
    counter = 0;
}

std::int32_t ResultType(const CKnoten* tree, const CVarList& variables) {
  if (!tree)
    return kTypeUnknown;
  if (tree->GetClass() == kClassVariable) {
    const CVar* first = variables.Get(1);
    return first ? first->GetType() : kTypeUnknown;
  }
  return tree->GetType();
}

// For "f(x) = x * 2" the closing parenthesis is at 3, so the first four characters are kept. A
// position outside the text falls back to the whole text.
std::string OutputPinName(const std::string& text) {
  int close = 0, equals = 0;
  if (HasFunctionHead(text.c_str(), &close, &equals) && close >= 0 && close < static_cast<int>(text.size()))
    return text.substr(0, static_cast<std::size_t>(close) + 1);
  return text;
}

FormulaPlan PlanFormula(const FormulaSettings& settings, const std::string& startName) {
  FormulaPlan plan;
  PinCounters placement;
  const CVarList& variables = settings.Variables();
  const int count = variables.GetCount();
  // Without variables no value could ever start the calculation, so the start input is then added
  // whatever the option says.
  const bool start = count == 0 || settings.StartInput();
  int number = kFirstOwnInput;
  if (start) {
    PlannedPin pin{number++, startName, FORMAT_IMPULS, 0, 0, {kStartPulseIndex, kModeInputSide, kTypeUnknown}};
    placement.Place(true, 1, kSideLeft, &pin.x, &pin.y);
    plan.inputs.push_back(pin);
  }
  const bool alone = count == 1 && !start;
  // Pin number and variable index run apart: with a start input and two variables the pins are 4,
  // 5 and 6, their converter indexes -1, 1 and 2. Those two variables sit on top at 1/3 and 2/3,
  // while a lone variable without start input takes the middle of the left edge.
  for (int index = 1; index <= count; ++index) {
    const CVar& variable = *variables.Get(index);
    PlannedPin pin{number++, variable.GetName(), FormatOfValueType(variable.GetType()), 0, 0,
                   {index, kModeInputSide, variable.GetType()}};
    placement.Place(true, alone ? 1 : count, alone ? kSideLeft : kSideTop, &pin.x, &pin.y);
    plan.inputs.push_back(pin);
  }
  const std::int32_t result = ResultType(settings.Tree(), variables);
  plan.output = {kResultOutput, OutputPinName(settings.Text().value_or(std::string())), FormatOfValueType(result),
                 0, 0, {kOutputSideIndex, kModeOutputSide, result}};
  placement.Place(false, 1, kSideRight, &plan.output.x, &plan.output.y);
  return plan;
}

// The caller owns the returned bitmap and has to delete it.
HBITMAP DrawFormulaFace(HDC reference, const std::string& text) {
  tolq::UniqueMemoryDc memory(CreateCompatibleDC(reference));
  if (!memory)
    return nullptr;
  tolq::UniqueFont font(CreateFontA(-9, 0, 0, 0, FW_DONTCARE, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                                    CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, "Small fonts"));
  tolq::SelectedObject selectedFont(memory.get(), font.get());
  // DT_CALCRECT draws nothing and only grows this empty rectangle to fit the text; the same
  // rectangle then places the text at 3, 3. A text of 40 by 11 gives a face of 48 by 21.
  RECT textRect{3, 3, 3, 3};
  DrawTextA(memory.get(), text.c_str(), static_cast<int>(text.size()), &textRect, DT_CALCRECT | DT_NOPREFIX);
  const int width = textRect.right - textRect.left + 8;
  const int height = textRect.bottom - textRect.top + 10;
  // Made from the reference context, because a new memory context holds a monochrome bitmap and
  // would yield a monochrome face.
  HBITMAP face = CreateCompatibleBitmap(reference, width, height);
  if (!face)
    return nullptr;
  {
    // This scope ends before the return, so the bitmap is no longer selected when the caller gets
    // it; GDI does not let a bitmap be selected into two contexts at once.
    tolq::SelectedObject selectedFace(memory.get(), face);
    const COLORREF lightGrey = RGB(192, 192, 192);
    tolq::UniqueBrush fill(CreateSolidBrush(lightGrey));
    tolq::UniquePen fillPen(CreatePen(PS_SOLID, 1, lightGrey));
    {
      tolq::SelectedObject brush(memory.get(), fill.get());
      tolq::SelectedObject pen(memory.get(), fillPen.get());
      Rectangle(memory.get(), 0, 0, width, height);
      Rectangle(memory.get(), 2, 2, width - 2, height - 2);
    }
    // The selection is declared after the pen and so ends first, which keeps the pen from being
    // deleted while still selected.
    auto line = [&](COLORREF colour, std::initializer_list<POINT> points) {
      tolq::UniquePen pen(CreatePen(PS_SOLID, 1, colour));
      tolq::SelectedObject selected(memory.get(), pen.get());
      Polyline(memory.get(), points.begin(), static_cast<int>(points.size()));
    };
    line(RGB(255, 255, 255), {{1, height - 2}, {1, 1}, {width - 1, 1}});
    line(RGB(0, 0, 255), {{4, height - 6}, {4, height - 3}});
    line(RGB(0, 0, 255), {{3, height - 5}, {6, height - 5}});
    line(RGB(128, 128, 128), {{2, height - 2}, {width - 2, height - 2}, {width - 2, 0}});
    SetTextColor(memory.get(), RGB(0, 0, 0));
    SetBkMode(memory.get(), TRANSPARENT);
    DrawTextA(memory.get(), text.c_str(), static_cast<int>(text.size()), &textRect, DT_NOPREFIX);
  }
  return face;
}

}  // namespace tolq::fgen2
