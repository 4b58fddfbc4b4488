#include "Model.h"

#include <algorithm>

#include "Delivery.h"
#include "EditingNodes.h"

namespace tolq::engine {

Element::~Element() { FreeOutputLists(record); }

Element& TopLevelExit() {
  static Element* const exit = new Element;  // never destroyed: hop tables may outlive statics
  return *exit;
}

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
  NodeRegistry::Get().Register(boundary.descriptor, &boundary);
}

Diagram::~Diagram() {
  Dispatcher::Get().ForgetLevel(this);
  // The drawn model first, while every node it points at is still there: connections of
  // the boundary and of every listed node, and the nodes made for the editors.
  FreeConnectionsOf(boundary);
  for (ComponentNode* node = component.firstNode; node; node = node->next)
    FreeConnectionsOf(*node);
  while (ComponentNode* node = component.firstNode) {
    component.firstNode = node->next;
    NodeRegistry::Get().FreeNode(node);  // engine records are not the registry's to free
  }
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

void WireList::Add(const Wire& wire) {
  wires_.push_back(wire);
  if (!stale_)
    Index(static_cast<std::uint32_t>(wires_.size() - 1));
}

void WireList::Index(std::uint32_t position) const {
  const Wire& w = wires_[position];
  bySource_[w.srcId].push_back(position);
  byEnds_.emplace(Ends{w.srcId, w.srcPin, w.dstId, w.dstPin}, position);
  int& highest = highestOrder_.try_emplace(PinKey(w.srcId, w.srcPin), w.order).first->second;
  highest = std::max(highest, w.order);
}

void WireList::Rebuild() const {
  if (!stale_)
    return;
  for (std::uint32_t i = 0; i < wires_.size(); ++i)
    Index(i);
  stale_ = false;
}

const std::vector<std::uint32_t>& WireList::From(int srcId) const {
  static const std::vector<std::uint32_t> kNoWires;
  Rebuild();
  const auto found = bySource_.find(srcId);
  return found == bySource_.end() ? kNoWires : found->second;
}

std::uint32_t WireList::Find(int srcId, int srcPin, int dstId, int dstPin) const {
  Rebuild();
  const auto found = byEnds_.find(Ends{srcId, srcPin, dstId, dstPin});
  return found == byEnds_.end() ? kNone : found->second;
}

int WireList::NextOrder(int srcId, int srcPin) const {
  Rebuild();
  const auto found = highestOrder_.find(PinKey(srcId, srcPin));
  return found == highestOrder_.end() ? 1 : std::max(1, found->second + 1);
}

}  // namespace tolq::engine
