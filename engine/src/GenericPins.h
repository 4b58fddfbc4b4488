// Framework and generic pins: the pin layout a new element gets, and the wires that join
// the generic pins of an element to its level (the same rules the editor applies to the
// nodes it places).
#pragma once
#include <vector>

#include "Model.h"

namespace tolq::engine {

class Instance;

// The diagram editor's library class.
inline constexpr GUID CLSID_DiagramEditor = {0x8FE72518, 0x654E, 0x4AFA, {0x9D, 0xCA, 0xB0, 0x56, 0xFC, 0x87, 0x54, 0xCB}};

// The framework pins an element class has before its own pins.
enum class ElementClass {
  kPlain,  // inputs reset, standard; output standard
  kViews,  // inputs reset, standard, GUI; outputs standard, GUI (elements with views and windows)
};
// Pin formats of a node: table A (inputs) and table B (outputs).
struct PinLayout {
  std::vector<int> inputs;
  std::vector<int> outputs;
};
PinLayout FrameworkPins(ElementClass kind);

// The pins an element gets when nothing describes it. Editor (type 1 and -1): inputs reset,
// standard, GUI, reports, set-up; outputs standard, GUI, report-up. Editor type 2: reset and
// standard in, standard out. Any other element: only the pins every element has (reset and
// standard in, standard out): whether its input 2 and output 1 are GUI pins or its own
// depends on its class, which only its element file tells.
PinLayout DefaultPins(const GUID& clsid, int type);
bool LayPins(OwnedRecords& records, const PinLayout& pins);  // false: out of memory

// The level's boundary gains a pin for every generic format the element brings.
void AdoptGenericFormats(Instance& instance, Diagram& level, const Element& element);
// Wires the element's generic pins to the other elements and to the boundary, then chains
// its GUI pins to the level's first element (or to the boundary when it is alone).
void BindGenericPins(Instance& instance, Diagram& level, const Element& element);

}  // namespace tolq::engine
