// What a formula component generates inside itself, worked out without the engine: the pins
// with their numbers, names, formats and places on the face, the configuration of the
// converter behind each pin, and the face drawn from the formula text.
#pragma once
#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "FormulaElements.h"
#include "FormulaSettings.h"

namespace tolq::fgen2 {

// The generic pins every component keeps: inputs 0-3, outputs 0-1.
inline constexpr int kFirstOwnInput = 4;
inline constexpr int kResultOutput = 2;

// Sides of a face, as the pin placement counts them.
enum FaceSide { kSideRight = 0, kSideBottom = 1, kSideLeft = 2, kSideTop = 3 };

struct PlannedPin {
  int number;
  std::string name;
  std::int32_t format;
  double x, y;  // place on the face, fractions of its width and height
  ConverterRecord converter;
};

struct FormulaPlan {
  std::vector<PlannedPin> inputs;  // the start input first when there is one
  PlannedPin output;
};

// Places pins side by side: each side counts its pins, inputs and outputs apart.
class PinCounters {
 public:
  // The place of the next pin on `side`, which takes `count` pins.
  void Place(bool input, int count, FaceSide side, double* x, double* y);
  void Reset();

 private:
  int inputs_[4] = {};
  int outputs_[4] = {};
};

// The type the formula's result has: none without a tree, the first variable's for a lone
// variable, else the root's.
std::int32_t ResultType(const CKnoten* tree, const CVarList& variables);
// The output pin's name: the function head ("f(x)" of "f(x) = x * 2"), or the whole text.
std::string OutputPinName(const std::string& text);
// The pins of the settings' formula; `startName` names the start input.
FormulaPlan PlanFormula(const FormulaSettings& settings, const std::string& startName);

// The face: the text in "Small fonts" on a grey field with a light and a dark edge and a blue
// plus mark at the lower left, 8 pixels wider and 10 higher than the text. Null when the
// bitmap cannot be made.
HBITMAP DrawFormulaFace(HDC reference, const std::string& text);

}  // namespace tolq::fgen2
