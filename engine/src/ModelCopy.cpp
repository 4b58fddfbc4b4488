/*
 * Copies parts of the diagram model, from pin tables and symbols up to elements and whole levels.
 * CopyElementInto, CopyAsComponent and CopyLevel call one another, so nested components are copied
 * to their full depth. A level is copied in a fixed order: elements first, then the boundary's
 * descriptor, the wires, the node list and the drawn connections, because the later steps rely on
 * ids and nodes the earlier ones made. A failed element or component copy takes its half-made
 * element out again, while a failed CopyLevel leaves the level part filled for its caller to
 * discard.
 */
#include "ModelCopy.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <vector>

#include "DiagramFile.h"
#include "EditingNodes.h"
#include "Generation.h"
#include "base/TextCopy.h"

namespace tolq::engine {

namespace {

bool CopyTable(OwnedRecords& to, bool tableA, const PinTable& from, char* const* fromNames) {
  PinTable& table = tableA ? to.descriptor()->tableA : to.descriptor()->tableB;
  table.count = 0;
  // A table without pins counts as empty, and the count is held to the capacity: a count of 12
  // with a capacity of 8 copies at most 8 pins.
  const int count = from.pins ? std::clamp(from.count, 0, std::min(from.capacity, kMaxPinCapacity)) : 0;
  if (!to.Reserve(tableA, count))
    return false;
  for (int i = 0; i < count; ++i) {
    const int index = to.AppendPin(tableA, from.pins[i].format);
    if (index < 0)
      return false;
    table.pins[index] = from.pins[i];
    // Copying the whole pin also brought the source's index, so the pin's place in this table is
    // put back.
    table.pins[index].index = index;
    char** names = tableA ? to.names()->tableANames : to.names()->tableBNames;
    if (!AssignText(names[index], fromNames ? fromNames[i] : nullptr))
      return false;
  }
  return true;
}

}  // namespace

// The level itself counts as within. The copier uses this to refuse a target inside its own
// source, where the copy would grow what is being copied.
bool IsWithin(const Diagram* level, const Diagram& diagram) {
  for (const Diagram* d = level; d; d = d->parent)
    if (d == &diagram)
      return true;
  return false;
}

// False means that an allocation failed and `to` is only part written, so the callers give the
// copy up.
bool CopyDescriptor(OwnedRecords& to, const TypeDescriptor& from) {
  TypeDescriptor& d = *to.descriptor();
  d.flags = from.flags;
  d.pinStyle = from.pinStyle;
  const NameRecord* names = from.names;
  if (!AssignText(to.names()->name, names ? names->name : nullptr) ||
      !CopyTable(to, true, from.tableA, names ? names->tableANames : nullptr) ||
      !CopyTable(to, false, from.tableB, names ? names->tableBNames : nullptr))
    return false;
  if (names && names->functionNames) {
    // Both tables share one list of function names, so the longer table decides: with 3 pins in A,
    // 5 in B and capacities of 8, 5 names are copied.
    const int functions = std::min(std::max(d.tableA.count, d.tableB.count),
                                   std::max(from.tableA.capacity, from.tableB.capacity));
    for (int i = 0; i < functions; ++i)
      if (!AssignText(to.names()->functionNames[i], names->functionNames[i]))
        return false;
  }
  if (from.vendor) {
    if (!d.vendor)
      d.vendor = static_cast<VendorRecord*>(std::calloc(1, sizeof(VendorRecord)));
    if (!d.vendor)
      return false;
    for (int i = 0; i < VENDOR_FIELD_COUNT; ++i)
      if (!AssignText(d.vendor->texts[i], from.vendor->texts[i]))
        return false;
  }
  FreeComments(d.comments);
  // Points at the link to fill next, which keeps the source's order without searching for the end.
  // A failed copy stores null there, so the list is still properly ended.
  CommentRecord** tail = &d.comments;
  for (const CommentRecord* c = from.comments; c; c = c->next) {
    *tail = CopyComment(*c);
    if (!*tail)
      return false;
    tail = &(*tail)->next;
  }
  return true;
}

bool CopySymbol(SymbolRecord& to, const SymbolRecord& from) {
  if (to.bitmap)
    DeleteObject(to.bitmap);
  to.bitmap = nullptr;  // made again from the image when a host loads the symbol
  to.width = from.width;
  to.height = from.height;
  std::free(to.image);
  to.image = nullptr;
  // The size stays 0 until the bytes are in place, so a failed allocation leaves an empty image
  // and not a size without data.
  to.imageSize = 0;
  if (from.image && from.imageSize > 0) {
    to.image = static_cast<BYTE*>(std::malloc(from.imageSize));
    if (!to.image)
      return false;
    std::memcpy(to.image, from.image, from.imageSize);
    to.imageSize = from.imageSize;
  }
  return AssignText(to.infoText, from.infoText);
}

void CopyPlace(ComponentNode& to, const ComponentNode& from) {
  to.x = from.x;
  to.y = from.y;
  to.rect = from.rect;
  to.rotation = from.rotation;
}

ComponentNode* MakeNodeFor(const Element& e) {
  // A component is drawn with the pins of its inner level's boundary, so that is its source; a
  // component without an inner level gets no node.
  const ComponentNode* record = e.kind == KIND_DIAGRAM ? (e.inner ? &e.inner->boundary : nullptr) : &e.record;
  ComponentNode* node = record ? NodeRegistry::Get().NewNode() : nullptr;
  if (!node)
    return nullptr;
  FillNodeFrom(*record, *node);
  // Set after the fill, because a boundary's own id is 0 and not the component's.
  node->elementId = e.id;
  node->identity = e.identity;
  node->kind = e.kind;
  return node;
}

int ModelCopier::CopyElement(const Element& from, Diagram& level, int* outId, int* outIdentity) {
  return CopyElementInto(from, level, true, outId, outIdentity);
}

int ModelCopier::CopyElementInto(const Element& from, Diagram& level, bool place, int* outId, int* outIdentity) {
  int id = 0, identity = 0;
  if (from.kind == KIND_DIAGRAM) {
    if (!from.inner)
      return ENGINE_E_INTERNAL;
    if (int rc = CopyAsComponent(*from.inner, level, &id, &identity))
      return rc;
  } else {
    // A placeholder stays one in the copy, its stored state kept; any other element needs
    // its library.
    ElementOptions options;
    options.library = from.placeholder ? LibraryUse::kOrPlaceholder : LibraryUse::kRequired;
    options.place = place;
    if (int rc = target_.AddElement(level, from.libraryClsid, from.typeNumber, &id, &identity, options))
      return rc;
    Element& copy = *level.Find(id);
    std::vector<BYTE> state = CurrentState(from);
    // An empty state is passed as null with size 0. The same bytes become the copy's snapshot,
    // which a placeholder needs for saving.
    if (copy.library)
      copy.library->LoadElement(state.empty() ? nullptr : state.data(), static_cast<int>(state.size()));
    copy.state = std::move(state);
    copy.hasSnapshot = true;
    // Done after the load, so the source's pins, names and symbol stand over whatever loading put
    // into these records.
    if (!CopyDescriptor(*copy.records, *from.records->descriptor()) ||
        !CopySymbol(*copy.records->symbol(), *from.records->symbol()) || !EnsureOutputLists(copy.record)) {
      target_.RemoveElementOf(level, id);
      return ENGINE_E_OUTOFMEMORY;
    }
  }
  Element& copy = *level.Find(id);
  CopyPlace(copy.record, from.record);
  if (outId)
    *outId = id;
  if (outIdentity)
    *outIdentity = identity;
  return ENGINE_OK;
}

int ModelCopier::CopyAsComponent(const Diagram& from, Diagram& level, int* outId, int* outIdentity) {
  if (IsWithin(&level, from))
    return ENGINE_E_INTERNAL;  // a diagram cannot hold a copy of itself
  int id = 0;
  if (int rc = target_.AddComponent(level, &id, nullptr))
    return rc;
  Element& component = *level.Find(id);
  // The new component's level must still be empty here, as CopyLevel refuses one that has
  // elements.
  if (int rc = CopyLevel(from, *component.inner)) {
    target_.RemoveElementOf(level, id);
    return rc;
  }
  if (outId)
    *outId = id;
  if (outIdentity)
    *outIdentity = component.identity;
  return ENGINE_OK;
}

void ModelCopier::CarryGeneratedMark(const Diagram& from, const Element& e, const Diagram& to, int copyId) {
  Generations& generations = Generations::Get();
  // Marks are kept by instance, diagram number and element id, so the copy needs one under its own
  // three values. Without a source instance there is nothing to look up.
  if (sourceInstanceId_ != kNoSourceInstance && e.kind == KIND_ELEMENTARY &&
      generations.IsGenerated(sourceInstanceId_, from.number, e.id))
    generations.MarkGenerated(target_.GetId(), to.number, copyId);
}

int ModelCopier::CopyLevel(const Diagram& from, Diagram& to) {
  if (!to.elements.empty() || IsWithin(&to, from))
    return ENGINE_E_INTERNAL;
  to.typeId = from.typeId;
  if (!CopySymbol(*to.boundaryRecords.symbol(), *from.boundaryRecords.symbol()))
    return ENGINE_E_OUTOFMEMORY;
  CopyPlace(to.boundary, from.boundary);

  // Elements keep their ids: paths into the copy name the same elements.
  const std::vector<const Element*> sources = [&] {
    std::vector<const Element*> list;
    for (const auto& e : from.elements)
      list.push_back(e.get());
    return list;
  }();
  for (const Element* e : sources) {
    // AddElement then gives out the source's id, on which the wires, tabs and node lookups below
    // depend.
    to.nextId = e->id;
    int id = 0;
    if (int rc = CopyElementInto(*e, to, false, &id, nullptr))
      return rc;
    CarryGeneratedMark(from, *e, to, id);
  }
  // With ids 1, 2 and 7 and a source counter of 9, the copy also goes on at 9, so the dropped id 8
  // is not given out again.
  to.nextId = std::max(from.nextId, to.nextId);
  // After the elements: creating them may have laid generic pins the source's boundary has
  // in its own order.
  if (!CopyDescriptor(to.boundaryRecords, *from.boundaryRecords.descriptor()) || !EnsureOutputLists(to.boundary))
    return ENGINE_E_OUTOFMEMORY;
  // Can be taken over unchanged, since wires and tabs name elements by id.
  to.wires = from.wires;
  to.tabs = from.tabs;

  // The node list in the source's order, with nodes made for components, then the drawn
  // connections between the copied nodes.
  std::map<const ComponentNode*, ComponentNode*> nodes{{&from.boundary, &to.boundary}};
  std::set<const Element*> listed;
  // Detaches what creating the elements linked. Clearing each `next` matters: the node that ends
  // up last must end the list.
  while (ComponentNode* n = to.component.firstNode) {
    to.component.firstNode = n->next;
    n->next = nullptr;
  }
  ComponentNode** tail = &to.component.firstNode;
  for (const ComponentNode* n = from.component.firstNode; n; n = n->next) {
    Element* e = to.Find(n->elementId);
    if (!e || !listed.insert(e).second)
      continue;  // an element has one node in a level
    // An element's node is the record inside it; a component needs a separate one.
    ComponentNode* node = e->kind == KIND_ELEMENTARY ? &e->record : MakeNodeFor(*e);
    if (!node)
      return ENGINE_E_OUTOFMEMORY;
    CopyPlace(*node, *n);
    if (n->descriptor && node->descriptor && e->kind == KIND_DIAGRAM)
      node->descriptor->pinStyle = n->descriptor->pinStyle;
    *tail = node;  // linked in one pass, in the source's order
    tail = &node->next;
    nodes[n] = node;
  }
  ConnectionTails tails;
  for (const auto& [source, copy] : nodes) {
    for (int pin = 0; source->outputLists && pin < source->outputListCount; ++pin) {
      for (const ConnectionNode* c = source->outputLists[pin]; c; c = c->next) {
        auto target = nodes.find(c->target);
        // A target without a copy is skipped, as the connection would otherwise lead back into the
        // source level.
        if (target == nodes.end())
          continue;
        ConnectionNode* made = CopyConnection(*c);
        if (!made)
          return ENGINE_E_OUTOFMEMORY;
        made->source = copy;
        made->target = target->second;
        // A connection that was not appended belongs to no list, so it is freed here.
        if (!tails.Append(*copy, pin, made))
          NodeRegistry::Get().FreeConnection(made);
      }
    }
  }
  return ENGINE_OK;
}

}  // namespace tolq::engine
