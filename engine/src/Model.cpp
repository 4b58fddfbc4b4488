/*
 * Keeps the model of a diagram level: elements in making order, wires with their lookup indexes,
 * and the list of drawn nodes. Elements and wires are removed by leaving holes that are closed up
 * later, so taking out many stays cheap. The wire indexes hold positions in the wire vector, so
 * whatever shifts wires must also drop the indexes, and lookups rebuild them first.
 */
#include "Model.h"

#include <algorithm>
#include <optional>

#include "Delivery.h"
#include "EditingNodes.h"
#include "NodeTail.h"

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

// component.boundary points into this same object, so a Diagram must stay at the address where it
// was built.
Diagram::Diagram() {
  boundary.elementId = 0;
  boundary.kind = KIND_DIAGRAM;
  boundary.descriptor = boundaryRecords.descriptor();
  boundary.symbol = boundaryRecords.symbol();
  component.boundary = &boundary;
  NodeRegistry::Get().Register(boundary.descriptor, &boundary);
}

Diagram::~Diagram() {
  // The dispatcher is told while the level's elements and nodes still exist.
  Dispatcher::Get().ForgetLevel(this);
  // The drawn model first, while every node it points at is still there: connections of
  // the boundary and of every listed node, and the nodes made for the editors.
  FreeConnectionsOf(boundary);
  for (ComponentNode* node = component.firstNode; node; node = node->next)
    FreeConnectionsOf(*node);
  while (ComponentNode* node = component.firstNode) {
    // The head moves on first, because node->next must not be read after FreeNode.
    component.firstNode = node->next;
    NodeRegistry::Get().FreeNode(node);  // engine records are not the registry's to free
  }
  // Later elements may be wired to earlier ones: release in reverse creation order.
  while (!elements.empty())
    elements.pop_back();
  // The boundary is a plain record, so its output lists are freed here; an Element's destructor
  // frees those of its own record.
  FreeOutputLists(boundary);
}

void ElementList::push_back(std::unique_ptr<Element> element) {
  order_.push_back(element->sequence);
  items_.push_back(std::move(element));
}

// Searches by sequence, which order_ keeps even for emptied slots, so it stays sorted. An element
// taken before, or one of another level, gives null.
std::unique_ptr<Element> ElementList::Take(const Element* element) {
  const auto at = std::lower_bound(order_.begin(), order_.end(), element->sequence);
  if (at == order_.end() || *at != element->sequence)
    return nullptr;
  std::unique_ptr<Element>& slot = items_[static_cast<std::size_t>(at - order_.begin())];
  if (slot.get() != element)
    return nullptr;
  std::unique_ptr<Element> taken = std::move(slot);
  ++holes_;
  // With 5 slots, the second removal leaves 2 holes against 3 elements and moves nothing; the
  // third leaves 3 against 2 and closes the list up.
  if (holes_ > items_.size() - holes_)
    Squeezed();
  return taken;
}

ElementList::Items& ElementList::Squeezed() const {
  if (holes_ == 0)
    return items_;
  std::size_t kept = 0;
  for (std::size_t i = 0; i < items_.size(); ++i) {
    if (!items_[i])
      continue;
    if (kept != i) {
      items_[kept] = std::move(items_[i]);
      order_[kept] = order_[i];
    }
    ++kept;
  }
  items_.resize(kept);
  order_.resize(kept);
  holes_ = 0;
  return items_;
}

// `next` is advanced for the caller: three elements numbered from 10 get 10, 11 and 12, and `next`
// ends at 13.
void ElementList::Renumber(unsigned& next) {
  Squeezed();
  for (std::size_t i = 0; i < items_.size(); ++i)
    order_[i] = items_[i]->sequence = next++;
}

void ElementList::pop_back() {
  // Makes the last slot a real element; popping a hole would release nothing and leave holes_ too
  // high.
  Squeezed();
  order_.pop_back();
  items_.pop_back();
}

void Diagram::Append(std::unique_ptr<Element> element) {
  // Numbers that only rise keep the list sorted for the binary search in Take.
  element->sequence = nextSequence++;
  elements.push_back(std::move(element));
}

std::unique_ptr<Element> Diagram::Take(const Element* element) { return elements.Take(element); }

void Diagram::LinkNode(ComponentNode* node) { NodeTail(&component).Append(node); }

void Diagram::UnlinkNode(ComponentNode* node) {
  // Walks the links instead of the nodes, so the first node needs no special case. A node that is
  // not listed changes nothing.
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
  // Stale indexes are empty and Rebuild will enter this wire with the rest; indexing it now too
  // would list it twice.
  if (!stale_)
    Index(static_cast<std::uint32_t>(wires_.size() - 1));
}

void WireList::Index(std::uint32_t position) const {
  const Wire& w = wires_[position];
  bySource_[w.srcId].positions.push_back(position);
  byTarget_[w.dstId].positions.push_back(position);
  byEnds_.emplace(Ends{w.srcId, w.srcPin, w.dstId, w.dstPin}, position);
  const auto [at, added] = highestOrder_.try_emplace(PinKey{w.srcId, w.srcPin}, Highest{w.order, true});
  // A highest order that is not known stays so: one new wire cannot tell what the others have, and
  // NextOrder counts them.
  if (!added && at->second.known)
    at->second.order = std::max(at->second.order, w.order);
}

void WireList::Rebuild() const {
  if (!stale_)
    return;
  for (std::uint32_t i = 0; i < wires_.size(); ++i)
    if (!IsHole(wires_[i]))
      Index(i);
  stale_ = false;
}

void WireList::Erase(std::uint32_t position) {
  Wire& w = wires_[position];
  if (!stale_) {
    ++bySource_[w.srcId].holes;
    ++byTarget_[w.dstId].holes;
    byEnds_.erase(Ends{w.srcId, w.srcPin, w.dstId, w.dstPin});
    // The pin's highest order is counted again when it is next asked for.
    if (auto highest = highestOrder_.find(PinKey{w.srcId, w.srcPin});
        highest != highestOrder_.end() && highest->second.order == w.order)
      highest->second.known = false;
  }
  // Overwritten last, since the index updates above need the wire's real source id.
  w.srcId = kHoleId;
  ++holes_;
}

void WireList::Squeeze() {
  // Of 10 wires, removing 5 leaves the places alone; the sixth removal makes 6 holes against 4
  // wires. Closing up shifts positions, so the indexes go with it.
  if (holes_ > size()) {
    DropHoles();
    Invalidate();
  }
}

void WireList::DropHoles() {
  std::erase_if(wires_, IsHole);
  holes_ = 0;
}

std::size_t WireList::EraseOf(int id) {
  Rebuild();
  // A self-wire is listed under both ends: its position is erased once.
  std::vector<std::uint32_t> going;
  for (auto* index : {&bySource_, &byTarget_})
    if (const auto found = index->find(id); found != index->end())
      for (const std::uint32_t position : found->second.positions)
        if (!IsHole(wires_[position]))
          going.push_back(position);
  std::sort(going.begin(), going.end());
  going.erase(std::unique(going.begin(), going.end()), going.end());
  for (const std::uint32_t position : going)
    Erase(position);
  // The element's own lists go whole; its neighbours' lists keep the dead positions, only counted
  // as holes.
  bySource_.erase(id);
  byTarget_.erase(id);
  Squeeze();
  return going.size();
}

// The position must be that of a live wire. With orders 1, 2 and 5 on a pin, raising 2 to 7 makes
// 7 the highest; lowering 5 to 3 instead makes the highest unknown until NextOrder counts again.
void WireList::SetOrder(std::uint32_t position, int order) {
  Wire& w = wires_[position];
  if (!stale_) {
    Highest& highest = highestOrder_.at(PinKey{w.srcId, w.srcPin});
    if (order > highest.order)
      highest.order = order;
    else if (w.order == highest.order)
      highest.known = false;
  }
  w.order = order;
}

const std::vector<std::uint32_t>& WireList::From(int srcId) const {
  static const std::vector<std::uint32_t> kNoWires;
  Rebuild();
  const auto found = bySource_.find(srcId);
  if (found == bySource_.end())
    return kNoWires;
  Positions& list = found->second;
  if (list.holes) {
    // Drops the removed positions in place and keeps making order. A caller must not hold the
    // returned list across changes to the wires, which can drop or alter it.
    std::erase_if(list.positions, [this](std::uint32_t position) { return IsHole(wires_[position]); });
    list.holes = 0;
  }
  return list.positions;
}

std::uint32_t WireList::Find(int srcId, int srcPin, int dstId, int dstPin) const {
  Rebuild();
  const auto found = byEnds_.find(Ends{srcId, srcPin, dstId, dstPin});
  return found == byEnds_.end() ? kNone : found->second;
}

int WireList::NextOrder(int srcId, int srcPin) const {
  Rebuild();
  const auto found = highestOrder_.find(PinKey{srcId, srcPin});
  if (found == highestOrder_.end())
    return 1;
  Highest& highest = found->second;
  if (!highest.known) {
    // The wire with the highest order went: the pin's remaining wires tell.
    std::optional<int> order;
    for (const std::uint32_t position : From(srcId))
      if (const Wire& w = wires_[position]; w.srcPin == srcPin)
        order = std::max(order.value_or(w.order), w.order);
    if (!order) {
      highestOrder_.erase(found);
      return 1;
    }
    highest = Highest{*order, true};
  }
  // Orders 1 and 4 give 5; a single order of -5 gives 1, as the result never falls below 1.
  return std::max(1, highest.order + 1);
}

}  // namespace tolq::engine
