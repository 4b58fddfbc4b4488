// The editor's nodes of components the engine has inserted into a diagram: made through the
// system service from the engine's record of the component, placed, measured by their
// symbol and linked at the end of the diagram's node list.
#pragma once
#include <windows.h>

#include "engine/include/NodeTail.h"
#include "engine/include/TolqEngine.h"

namespace tolq::editor {

using tolq::NodeTail;

// Words of the description the engine's insert operations fill in.
struct InsertDescription {
  int words[16];
  int ElementId() const { return words[0]; }
};
inline constexpr int kDescriptionIdentity = 1, kDescriptionKind = 2, kDescriptionRotation = 10;

// The symbol rectangle about the node's position, turned by its rotation (right and bottom
// included), and the same with right and bottom + 1.
RECT ComputeSymbolRect(const ComponentNode& node);
RECT GetSymbolRect(const ComponentNode& node);
// The node's rectangle: its symbol grown by the 13-unit zone of the pins. Loads the symbol
// first when it is not loaded; without a symbol the rectangle stays as it is.
void UpdateNodeRect(ComponentNode* node);
// Copies the engine record `e` into a node made by the system service. The record of a
// diagram's own node (element id 0) sees its pins from inside: its tables and their names
// change sides.
void FillComponentNode(const ComponentNode& e, ComponentNode* node);
// Links `node` as the last of the diagram's node list (one walk over the list; NodeTail
// links many in one).
void AppendNode(ComponentRecord* root, ComponentNode* node);
// The node of the component that `description` names, placed at `point`; linked into the
// list with `link`. Null without a system service or an engine record.
ComponentNode* CreateComponentNode(EngineInstance* instance, ComponentRecord* root, POINT point,
                                   const InsertDescription& description, bool link);

// The pin record and the name of a node's pin by its pick code (inputs 2048 + i of the
// input table, outputs 3072 + i of the output table); null when there is none.
const PinRecord* PinOf(const ComponentNode* owner, int code);
const char* PinNameOf(const ComponentNode* owner, int code);

// Generic-format wires of a new node `n` (engine wires only; no connection node is drawn for
// them): pins of formats -4096 to -1 between a component and the diagram that holds it,
// -8192 to -4097 from elementary elements to components with a diagram of their own, and the
// GUI-message format chained from component to component.
void ConnectGenericPins(EngineInstance* instance, const ComponentNode& a, const ComponentNode& b);
void ChainGuiPinsToDiagram(EngineInstance* instance, const ComponentNode& n, const ComponentNode& diagram);
void ChainGuiPinsToFirstNode(EngineInstance* instance, const ComponentNode& n, const ComponentNode& first);
// Wires `n` to every node of the diagram and to its boundary by the generic formats they share.
void ConnectGenericPinsInLevel(EngineInstance* instance, const ComponentRecord& root, const ComponentNode& n);
// Wires `n` to every node of the diagram and to its boundary, then chains its GUI pins.
void BindGenericPins(EngineInstance* instance, const ComponentRecord& root, const ComponentNode& n);

}  // namespace tolq::editor
