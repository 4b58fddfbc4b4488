#include "designer/program/SymbolPins.h"

#include <cstring>

namespace tolq::designer {
namespace {

// The engine-side call and refresh; false when the record has no diagram.
bool TellEngine(DocumentRecord* record, const ComponentNode* node, bool output, int index) {
  if (!record || !record->instance)
    return false;
  if (output)
    record->instance->TableAPinRemoved(node->elementId, index);
  else
    record->instance->TableBPinRemoved(node->elementId, index);
  record->instance->Refresh();
  return true;
}

// The entries above `index` move down one place with their pin numbers; the freed last entry
// is cleared and numbered with the new count. False when the index names no entry.
bool CloseUpTable(PinTable& table, int index) {
  if (!table.pins || index < 0 || index >= table.count)
    return false;
  for (int k = index + 1; k < table.count; ++k) {
    table.pins[k - 1] = table.pins[k];
    table.pins[k - 1].index = k - 1;
  }
  --table.count;
  std::memset(&table.pins[table.count], 0, sizeof(PinRecord));
  table.pins[table.count].index = table.count;
  return true;
}

// Calls `visit` with the link to each wire of the diagram (root node first) that comes from
// output `from` of `source`; `visit` may unlink the wire.
template <class Visit>
void ForWiresFrom(const DocumentRecord* record, const ComponentNode* source, int from, Visit visit) {
  for (int n = 0;; ++n) {
    ComponentNode* target = GetComponentNode(record, n);
    if (!target)
      break;
    for (int input = 0; target->outputLists && input < target->outputListCount; ++input) {
      ConnectionNode** link = &target->outputLists[input];
      while (ConnectionNode* wire = *link) {
        const bool match = wire->target == source && wire->targetPin == from;
        if (match)
          visit(link);
        if (*link == wire)
          link = &wire->next;
      }
    }
  }
}

}  // namespace

bool SoundTable(const PinTable& table) {
  return table.count >= 0 && table.capacity >= 0 && table.count <= table.capacity && (table.pins || table.count == 0);
}

ComponentNode* GetComponentNode(const DocumentRecord* record, int n) {
  if (!record || !record->instance || n < 0)
    return nullptr;
  const InfoRecord* info = record->instance->GetInfo();
  if (!info)
    return nullptr;
  if (n == 0)
    return info->root;
  ComponentNode* node = info->firstNode;
  for (int k = 1; node && k < n; ++k)
    node = node->next;
  return node;
}

ComponentNode* OwnDiagramBoundary(const DocumentRecord* record, const ComponentNode* component) {
  if (!record || !record->instance || !component || component->kind != KIND_DIAGRAM)
    return nullptr;
  return record->instance->GetComponentAt(component->identity, KIND_DIAGRAM);
}

void RemoveSymbolOutput(DocumentRecord* record, ComponentNode* node, int index) {
  if (!node || !node->descriptor || !TellEngine(record, node, true, index))
    return;
  PinTable& outputs = node->descriptor->tableA;
  const int count = outputs.count;
  if (!CloseUpTable(outputs, index))
    return;
  // The removed output's wires leave the node memory as the engine dropped them: left in
  // place they would seem to come from the output that moves into its place.
  ForWiresFrom(record, node, index, [](ConnectionNode** link) { *link = (*link)->next; });
  // Renamed in rising order, so that a wire renamed once is not met again as a later output.
  for (int old = index + 1; old < count; ++old)
    if (outputs.pins[old - 1].format > 0)
      ForWiresFrom(record, node, old, [old](ConnectionNode** link) { (*link)->targetPin = old - 1; });
}

void RemoveSymbolInput(DocumentRecord* record, ComponentNode* node, int index) {
  if (!node || !node->descriptor || !TellEngine(record, node, false, index))
    return;
  PinTable& inputs = node->descriptor->tableB;
  const int count = inputs.count;
  if (!CloseUpTable(inputs, index))
    return;
  ConnectionNode** lists = node->outputLists;
  const int lastList = node->outputListCount < count ? node->outputListCount : count;
  if (!lists || index >= lastList)
    return;
  // The removed input's wires leave the node's memory with it (the engine dropped them).
  for (int old = index + 1; old < lastList; ++old) {
    lists[old - 1] = lists[old];
    if (inputs.pins[old - 1].format > 0)
      for (ConnectionNode* wire = lists[old - 1]; wire; wire = wire->next)
        wire->sourcePin = old - 1;
  }
  lists[lastList - 1] = nullptr;
}

}  // namespace tolq::designer
