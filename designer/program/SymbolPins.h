// Removing a pin from a component of the class symbol's diagram. The component's pin tables
// and its wires are the engine's node memory: seen from outside, table A holds the outputs and
// table B the inputs; each input has a list of the wires that arrive there, whose records name
// the component the wire comes from and that component's output.
#pragma once

#include "engine/include/TolqEngine.h"
#include "ide/core/DocumentRecord.h"

namespace tolq::designer {

// Node n of the record's diagram: 0 the root node, n >= 1 the n-th node of its node list;
// null past the end or without a diagram.
ComponentNode* GetComponentNode(const DocumentRecord* record, int n);
// The boundary of the component's own diagram, which the component's identity word numbers;
// null for an elementary component, a missing node or a record without a diagram.
ComponentNode* OwnDiagramBoundary(const DocumentRecord* record, const ComponentNode* component);

// A pin table's count and capacity agree and its entries exist: only then may it be read.
bool SoundTable(const PinTable& table);

// Output `index` of `node` leaves it: the engine drops it, the later outputs move down one
// place each (their pin numbers with them), and every wire of the diagram that came from one
// of those outputs names its new number.
void RemoveSymbolOutput(DocumentRecord* record, ComponentNode* node, int index);
// Input `index` of `node` leaves it: the engine drops it, and the later inputs move down one
// place each with their lists of arriving wires, which name the new input number.
void RemoveSymbolInput(DocumentRecord* record, ComponentNode* node, int index);

}  // namespace tolq::designer
