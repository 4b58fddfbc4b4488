/*
 * Picks the pin layout for new elements and wires the generic and GUI pins of an element that has
 * just joined a level. Each side of the wiring is reduced to a Party, so that elementary elements,
 * components and the level's boundary go through the same code although their tables are mirrored.
 * The element must already be in the level's list, and AdoptGenericFormats must run before
 * BindGenericPins, which can only wire to boundary pins that exist. Wires are made by
 * Instance::AddWire, which does not add the same wire twice.
 */
#include "GenericPins.h"

#include "Instance.h"

namespace tolq::engine {

namespace {

// The pins of one party of the generic wiring, as the wires see them: `targets` are the pins
// wires end at, `sources` the pins they start from.
struct Party {
  int id;
  int kind;
  const PinTable* targets;
  const PinTable* sources;
};

Party PartyOf(const Element& e) {
  if (e.kind == KIND_ELEMENTARY)
    return {e.id, KIND_ELEMENTARY, &e.records->descriptor()->tableA, &e.records->descriptor()->tableB};
  const TypeDescriptor* d = e.inner->boundaryRecords.descriptor();
  return {e.id, KIND_DIAGRAM, &d->tableB, &d->tableA};  // a component's pins mirror its boundary
}

// Seen from inside the level, so the tables are the other way round than for a component in
// PartyOf: wires inside end at the boundary's table A and start from its table B. Wires name the
// boundary by id 0.
Party BoundaryOf(const Diagram& level) {
  const TypeDescriptor* d = level.boundaryRecords.descriptor();
  return {0, KIND_DIAGRAM, &d->tableA, &d->tableB};
}

bool Flagged(const PinRecord& p) { return p.flag != 0; }

bool HasFlagged(const PinTable& table, int format) {
  for (int i = 0; i < table.count; ++i)
    if (Flagged(table.pins[i]) && table.pins[i].format == format)
      return true;
  return false;
}

// Index of the n-th (from 0) flagged pin of `format`, or -1.
int NthFlagged(const PinTable& table, int format, int n) {
  // n goes down only on pins that pass both tests, since && stops before n-- otherwise. With
  // matching pins at 2 and 3, n = 1 gives 3.
  for (int i = 0; i < table.count; ++i)
    if (Flagged(table.pins[i]) && table.pins[i].format == format && n-- == 0)
      return i;
  return -1;
}

void WireAll(Instance& instance, Diagram& level, const Party& from, int pin, int format, const Party& to) {
  for (int j = 0; j < to.targets->count; ++j)
    if (Flagged(to.targets->pins[j]) && to.targets->pins[j].format == format)
      instance.AddWire(level, from.id, pin, to.id, j, nullptr);
}

void ConnectGenericPins(Instance& instance, Diagram& level, const Party& a, const Party& b) {
  // BindGenericPins also passes the new element against itself, as the level already lists it.
  // Both ids, tables and kinds are then equal, so neither rule below applies and it gets no wire
  // to itself.
  const bool distinct = a.id != b.id || a.targets != b.targets;
  const bool withBoundary = a.id == 0 || b.id == 0;
  const bool elementToComponent = a.kind == KIND_ELEMENTARY && b.kind != KIND_ELEMENTARY;
  for (int i = 0; i < a.sources->count; ++i) {
    const PinRecord& p = a.sources->pins[i];
    const int f = p.format;
    if (!Flagged(p) || f >= 0)
      continue;
    // Formats of the diagram range are joined only between an element and the boundary, not
    // between two elements.
    if ((f >= FORMAT_GENERIC_DIAGRAM_FIRST && distinct && withBoundary) ||
        (elementToComponent && f >= FORMAT_GENERIC_ELEMENT_FIRST && f <= FORMAT_GENERIC_ELEMENT_LAST))
      WireAll(instance, level, a, i, f, b);
  }
  for (int i = 0; i < b.sources->count; ++i) {
    const PinRecord& p = b.sources->pins[i];
    const int f = p.format;
    if (!Flagged(p) || f >= 0)
      continue;
    if ((f >= FORMAT_GENERIC_DIAGRAM_FIRST && distinct && withBoundary) ||
        (elementToComponent && f >= FORMAT_GENERIC_ELEMENT_FIRST))
      WireAll(instance, level, b, i, f, a);
  }
}

void Chain(Instance& instance, Diagram& level, const Party& from, int fromNth, const Party& to, int toNth) {
  const int out = NthFlagged(*from.sources, FORMAT_GUIMESSAGE, fromNth);
  const int in = NthFlagged(*to.targets, FORMAT_GUIMESSAGE, toNth);
  if (out >= 0 && in >= 0)
    instance.AddWire(level, from.id, out, to.id, in, nullptr);
}

}  // namespace

// The positions matter, since Instance delivers by index: standard messages go to input 1 and GUI
// messages to input 2.
PinLayout FrameworkPins(ElementClass kind) {
  if (kind == ElementClass::kPlain)
    return {{FORMAT_RESET, FORMAT_BSTMESSAGE}, {FORMAT_BSTMESSAGE}};
  return {{FORMAT_RESET, FORMAT_BSTMESSAGE, FORMAT_GUIMESSAGE}, {FORMAT_BSTMESSAGE, FORMAT_GUIMESSAGE}};
}

PinLayout DefaultPins(const GUID& clsid, int type) {
  if (IsEqualGUID(clsid, CLSID_DiagramEditor) && type != 2)
    return {{FORMAT_RESET, FORMAT_BSTMESSAGE, FORMAT_GUIMESSAGE, FORMAT_GUIMESSAGE, FORMAT_EDITOR_SETUP},
            {FORMAT_BSTMESSAGE, FORMAT_GUIMESSAGE, FORMAT_GUIMESSAGE}};
  return FrameworkPins(ElementClass::kPlain);
}

bool LayPins(OwnedRecords& records, const PinLayout& pins) {
  return records.SetPins(pins.inputs.data(), static_cast<int>(pins.inputs.size()), pins.outputs.data(),
                  static_cast<int>(pins.outputs.size()));
}

void AdoptGenericFormats(Instance& instance, Diagram& level, const Element& element) {
  const Party n = PartyOf(element);
  const TypeDescriptor* boundary = level.boundaryRecords.descriptor();
  for (int i = 0; i < n.sources->count; ++i) {
    const PinRecord& p = n.sources->pins[i];
    if (Flagged(p) && p.format < 0 && !HasFlagged(boundary->tableA, p.format))
      instance.AddBoundaryPin(level, true, p.format);
  }
  for (int i = 0; i < n.targets->count; ++i) {
    const PinRecord& p = n.targets->pins[i];
    if (Flagged(p) && p.format < 0 && !HasFlagged(boundary->tableB, p.format))
      instance.AddBoundaryPin(level, false, p.format);
  }
}

void BindGenericPins(Instance& instance, Diagram& level, const Element& element) {
  const Party n = PartyOf(element);
  for (const auto& other : level.elements)
    ConnectGenericPins(instance, level, n, PartyOf(*other));
  const Party boundary = BoundaryOf(level);
  ConnectGenericPins(instance, level, n, boundary);
  if (level.elements.size() == 1) {
    // Alone in its level: its second GUI output reports up through the diagram's GUI
    // output, and the diagram's GUI input feeds its first GUI input.
    Chain(instance, level, n, 1, boundary, 0);
    Chain(instance, level, boundary, 0, n, 0);
  } else if (!level.elements.empty()) {
    const Party first = PartyOf(*level.elements.front());
    // With kViews pins on the new element and an editor in front, all flagged, this joins the
    // element's output 1 to the editor's input 3, and the next line joins the editor's output 1 to
    // the element's input 2.
    Chain(instance, level, n, 0, first, 1);
    Chain(instance, level, first, 0, n, 0);
  }
}

}  // namespace tolq::engine
