// Framework and generic pins: the pin layout a new element gets, and the wires that join
// the generic pins of an element to its level (the same rules the editor applies to the
// nodes it places).
#pragma once
#include "Model.h"

namespace tolq::engine {

class Instance;

// The diagram editor's library class.
inline constexpr GUID CLSID_DiagramEditor = {0x8FE72518, 0x654E, 0x4AFA, {0x9D, 0xCA, 0xB0, 0x56, 0xFC, 0x87, 0x54, 0xCB}};

// Editor (type 1 and -1): inputs reset, standard, GUI, reports, set-up; outputs standard,
// GUI, report-up. Editor type 2: reset and standard in, standard out. Any other element:
// inputs reset, standard, GUI; outputs standard, GUI.
void LayFrameworkPins(OwnedRecords& records, const GUID& clsid, int type);

// The level's boundary gains a pin for every generic format the element brings.
void AdoptGenericFormats(Instance& instance, Diagram& level, const Element& element);
// Wires the element's generic pins to the other elements and to the boundary, then chains
// its GUI pins to the level's first element (or to the boundary when it is alone).
void BindGenericPins(Instance& instance, Diagram& level, const Element& element);

}  // namespace tolq::engine
