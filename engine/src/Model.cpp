#include "Model.h"

namespace tolq::engine {

Element::~Element() { FreeOutputLists(record); }

bool Element::HasInput(int input, int format) const {
  if (kind != KIND_ELEMENTARY || !records)
    return false;
  const PinTable& inputs = records->descriptor()->tableA;
  return input >= 0 && input < inputs.count && inputs.pins[input].format == format;
}

Diagram::Diagram() {
  boundary.elementId = 0;
  boundary.kind = KIND_DIAGRAM;
  boundary.descriptor = boundaryRecords.descriptor();
  boundary.symbol = boundaryRecords.symbol();
  component.boundary = &boundary;
}

Diagram::~Diagram() {
  // Later elements may be wired to earlier ones: release in reverse creation order.
  while (!elements.empty())
    elements.pop_back();
  FreeOutputLists(boundary);
}

void Diagram::LinkNode(ComponentNode* node) {
  node->next = nullptr;
  ComponentNode** link = &component.firstNode;
  while (*link)
    link = &(*link)->next;
  *link = node;
}

void Diagram::UnlinkNode(ComponentNode* node) {
  for (ComponentNode** link = &component.firstNode; *link; link = &(*link)->next) {
    if (*link == node) {
      *link = node->next;
      node->next = nullptr;
      return;
    }
  }
}

}  // namespace tolq::engine
