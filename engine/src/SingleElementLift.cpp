#include "SingleElementLift.h"

#include <utility>
#include <vector>

#include "EditingNodes.h"
#include "GenericPins.h"
#include "ModelCopy.h"

namespace tolq::engine {

namespace {

// The one element of a component's diagram beside its editor, when it is elementary.
Element* SoleElement(const Diagram& inner) {
  if (inner.elements.size() != 2 || !inner.Editor())
    return nullptr;
  for (const auto& e : inner.elements)
    if (e->id != ENGINE_INSTANCE_PATH_EDITOR)
      return e->kind == KIND_ELEMENTARY && e->records ? e.get() : nullptr;
  return nullptr;
}

// The component of `level` that stands for the level's one element, or null.
Element* SingleComponent(const Diagram& level) {
  if (!(level.boundaryRecords.descriptor()->flags & TYPEFLAG_SINGLEELEMENT) || level.elements.size() != 2 ||
      !level.Editor())
    return nullptr;
  for (const auto& e : level.elements)
    if (e->id != ENGINE_INSTANCE_PATH_EDITOR)
      return e->kind == KIND_DIAGRAM && e->inner && SoleElement(*e->inner) ? e.get() : nullptr;
  return nullptr;
}

// The element `to` takes the pins, names and function names of the component whose
// diagram's boundary is `boundary` (mirrored: the component's inputs are its diagram's), and
// keeps the type flags and pin style of `own`.
bool TakeComponentPins(OwnedRecords& to, const TypeDescriptor& boundary, const TypeDescriptor& own) {
  TypeDescriptor outside = boundary;
  std::swap(outside.tableA, outside.tableB);
  NameRecord names{};
  if (boundary.names) {
    names = *boundary.names;
    std::swap(names.tableANames, names.tableBNames);
    outside.names = &names;
  }
  outside.vendor = own.vendor;
  outside.comments = nullptr;
  if (!CopyDescriptor(to, outside))
    return false;
  to.descriptor()->flags = own.flags;
  to.descriptor()->pinStyle = own.pinStyle;
  return true;
}

// The level's link that points at the node of element `id`, or null.
ComponentNode** NodeLink(Diagram& level, int id) {
  for (ComponentNode** link = &level.component.firstNode; *link; link = &(*link)->next)
    if ((*link)->elementId == id)
      return link;
  return nullptr;
}

// The drawn connections that end at `node`, out of every output list of the level.
void DropConnectionsTo(Diagram& level, const ComponentNode* node) {
  auto drop = [node](ComponentNode& source) {
    for (int pin = 0; source.outputLists && pin < source.outputListCount; ++pin) {
      ConnectionNode** link = &source.outputLists[pin];
      while (ConnectionNode* c = *link) {
        if (c->target == node) {
          *link = c->next;
          NodeRegistry::Get().FreeConnection(c);
        } else {
          link = &c->next;
        }
      }
    }
  };
  drop(level.boundary);
  for (ComponentNode* n = level.component.firstNode; n; n = n->next)
    drop(*n);
}

}  // namespace

int LiftSingleElement(Instance& instance, Diagram& level) {
  Element* component = SingleComponent(level);
  if (!component)
    return ENGINE_OK;
  const Diagram& inner = *component->inner;
  const Element& element = *SoleElement(inner);

  ElementOptions options;
  options.library = LibraryUse::kPlaceholderOnly;  // only written to its file
  options.place = false;
  int id = 0;
  if (int rc = instance.AddElement(level, element.libraryClsid, element.typeNumber, &id, nullptr, options))
    return rc;
  Element& lifted = *level.Find(id);
  if (!TakeComponentPins(*lifted.records, *inner.boundaryRecords.descriptor(), *element.records->descriptor()) ||
      !CopySymbol(*lifted.records->symbol(), *element.records->symbol()) || !EnsureOutputLists(lifted.record)) {
    instance.RemoveElementOf(level, id);
    return ENGINE_E_OUTOFMEMORY;
  }

  // The component's wires, as they will end at the element.
  const int place = component->id;
  std::vector<Wire> kept;
  for (const Wire& w : level.wires)
    if ((w.srcId == place) != (w.dstId == place))
      kept.push_back(w);

  // The element takes the component's place in the node list, and its id.
  ComponentNode* old = nullptr;
  if (ComponentNode** link = NodeLink(level, place)) {
    old = *link;
    CopyPlace(lifted.record, *old);
    *link = &lifted.record;
    lifted.record.next = old->next;
    old->next = nullptr;
    DropConnectionsTo(level, old);
    FreeConnectionsOf(*old);
  } else {
    CopyPlace(lifted.record, inner.boundary);
    level.LinkNode(&lifted.record);
  }
  instance.RemoveElementOf(level, place);
  if (old)
    NodeRegistry::Get().FreeNode(old);
  level.byId.erase(id);
  lifted.id = place;
  lifted.record.elementId = place;
  level.byId[place] = &lifted;

  AdoptGenericFormats(instance, level, lifted);
  BindGenericPins(instance, level, lifted);
  for (const Wire& w : kept)
    instance.AddWire(level, w.srcId, w.srcPin, w.dstId, w.dstPin, &w.order);
  instance.ModelChanged();
  return ENGINE_OK;
}

}  // namespace tolq::engine
