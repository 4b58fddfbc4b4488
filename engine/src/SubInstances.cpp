// Instance operations that copy model parts: sub-instances, the copy buffer's copy and paste,
// inserting component files, and replacement.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <map>
#include <set>
#include <sstream>

#include "CopyBuffer.h"
#include "Delivery.h"
#include "DiagramFile.h"
#include "EditingNodes.h"
#include "EngineState.h"
#include "Instance.h"
#include "ModelCopy.h"

namespace tolq::engine {

namespace {

// Nested components of a replacement path, and ids in a copy request, are bounded.
constexpr int kMaxPathDepth = 256;

// True when `node` is listed in `level` (or is its boundary).
bool IsListed(const Diagram& level, const ComponentNode* node) {
  // Only addresses are compared and `node` itself is never read, so PasteConnections can test a
  // pointer from its caller here before it touches the node's fields.
  if (node == &level.boundary)
    return true;
  for (const ComponentNode* n = level.component.firstNode; n; n = n->next)
    if (n == node)
      return true;
  return false;
}

// The part of an element's state that says what the element is, not where it is shown. A
// state in the component framework's layout (a head word -1, the component's own records
// {length, bytes}, then the sections {-1, id} the framework appends for the window, view
// and element objects: z-order, view placement and nesting level) counts up to the first
// section; any other state counts whole. A record running past the end counts the state
// whole as well.
std::vector<BYTE> ContentOfState(const std::vector<BYTE>& state) {
  constexpr std::int32_t kHead = -1, kSectionMark = -1;
  auto word = [&](size_t at, std::int32_t* value) {
    // The comparison uses the bytes left from `at` on, so a state with fewer than four bytes
    // remaining ends the walk instead of being read past its end.
    if (at + sizeof *value > state.size())
      return false;
    // Records have any length, so a word can start at an odd offset; memcpy reads it without
    // needing alignment.
    std::memcpy(value, state.data() + at, sizeof *value);
    return true;
  };
  std::int32_t value = 0;
  if (!word(0, &value) || value != kHead)
    return state;
  size_t at = sizeof value;
  while (word(at, &value)) {
    // The mark itself is left out. With the words -1, 4, four bytes of data, -1, 7, the walk goes
    // from offset 4 to 4 + 4 + 4 = 12, finds the mark there and returns the first 12 bytes.
    if (value == kSectionMark)
      return std::vector<BYTE>(state.begin(), state.begin() + static_cast<std::ptrdiff_t>(at));
    // The sign is tested before the cast, which would turn a negative length into a huge one. The
    // subtraction can't wrap, because word() has just read four bytes at this offset.
    if (value < 0 || static_cast<size_t>(value) > state.size() - at - sizeof value)
      return state;
    at += sizeof value + static_cast<size_t>(value);
  }
  // No section mark was found before the words ran out, so nothing is known to be about display
  // and the whole state counts.
  return state;
}

// What two levels must share to count as the same content: elements with their classes and
// own states, wires, and the boundary's pins. Where a level is shown (its elements' view
// placement and nesting level) does not count.
void DescribeContent(std::ostream& out, const Diagram& level) {
  // The counts come before the formats so that the two pin tables can't be confused: two pins in
  // tableA and one in tableB are written as A2B1,f1,f2,f3, which differs from A1B2 with the same
  // three formats.
  const TypeDescriptor& d = *level.boundaryRecords.descriptor();
  out << "A" << d.tableA.count << "B" << d.tableB.count;
  for (int i = 0; i < d.tableA.count; ++i)
    out << ',' << d.tableA.pins[i].format;
  for (int i = 0; i < d.tableB.count; ++i)
    out << ',' << d.tableB.pins[i].format;
  // Ids and list order are part of the text, so equal elements under other ids, or stored in
  // another order, count as different content.
  for (const auto& e : level.elements) {
    out << " e" << e->id << ':' << e->kind;
    if (e->kind == KIND_ELEMENTARY) {
      out << ':' << e->libraryClsid.Data1 << ':' << e->typeNumber << ':';
      // The dot after each number keeps byte borders visible: the bytes 1, 23 give "1.23." and the
      // bytes 12, 3 give "12.3.".
      for (BYTE b : ContentOfState(CurrentState(*e)))
        out << int(b) << '.';
    } else if (e->inner) {
      out << '{';
      // The braces mark where a nested diagram ends, so an element inside a component is not taken
      // for one beside it.
      DescribeContent(out, *e->inner);
      out << '}';
    }
  }
  // Wires are written in their stored order, and a wire's `order` value is not compared.
  for (const Wire& w : level.wires)
    out << " w" << w.srcId << '.' << w.srcPin << '.' << w.dstId << '.' << w.dstPin;
}

// The type ids are compared first, which spares describing both levels when they differ. Both ids
// belong to the levels passed in; nested components are compared through their described content
// alone.
bool SameContent(const Diagram& a, const Diagram& b) {
  if (!IsEqualGUID(a.typeId, b.typeId))
    return false;
  std::ostringstream left, right;
  DescribeContent(left, a);
  DescribeContent(right, b);
  return left.str() == right.str();
}

}  // namespace

// Number 0 is never valid, and a slot within range can still be null, so callers must test the
// result.
Diagram* Instance::DiagramAt(int number) const {
  return number > 0 && number < static_cast<int>(diagrams_.size()) ? diagrams_[number] : nullptr;
}

// Follows the same rules as DiagramAt, for elementary elements: identity 0 is refused and an empty
// slot gives null.
Element* Instance::ElementaryAt(int identity) const {
  return identity > 0 && identity < static_cast<int>(elementaries_.size()) ? elementaries_[identity] : nullptr;
}

// The record is found by its address, in whichever live instance holds it, so the caller needs to
// know only the symbol and not its owner.
void Instance::NoteSymbolEdited(const SymbolRecord* symbol) {
  for (auto& [id, instance] : Process().instances) {
    for (Diagram* d : instance->diagrams_)
      if (d && d->boundaryRecords.symbol() == symbol)
        instance->modified_ = true;
    for (Element* e : instance->elementaries_)
      if (e && e->records && e->records->symbol() == symbol)
        instance->modified_ = true;
  }
}

// ---------------------------------------------------------------------------------------
// Sub-instances
// ---------------------------------------------------------------------------------------
int Instance::OpenSubInstance(int elementId, const char* name, EngineInstance** out) {
  if (!out)
    return ENGINE_E_INTERNAL;
  *out = nullptr;
  // Element id 0 stands for the current level itself; any other id must name a component, whose
  // inner diagram is then copied.
  Diagram* from = &cursor();
  if (elementId != 0) {
    Element* element = cursor().Find(elementId);
    if (!element || element->kind != KIND_DIAGRAM || !element->inner)
      return ENGINE_E_INTERNAL;
    from = element->inner.get();
  }
  Dispatcher::Call call(Dispatcher::Get());
  // The hold gives the new instance back if copying fails, so a half-made copy does not outlive
  // the error return; release() hands it to the caller on success.
  InstanceHold copy(Create(name));
  if (int rc = ModelCopier(*copy, GetId()).CopyLevel(*from, copy->top()))
    return rc;
  copy->modified_ = false;
  *out = copy.release();
  return ENGINE_OK;
}

int Instance::CreateComponentFile(const char* path, EngineInstance** out) {
  if (!out)
    return ENGINE_E_INTERNAL;
  *out = nullptr;
  Dispatcher::Call call(Dispatcher::Get());
  // Copies from the top level, whereas OpenSubInstance starts at the cursor, so the level being
  // shown has no effect on the file.
  InstanceHold copy(Create(path));
  if (int rc = ModelCopier(*copy, GetId()).CopyLevel(*top_, copy->top()))
    return rc;
  copy->componentFile_ = true;
  *out = copy.release();
  return ENGINE_OK;
}

// The elementary element a node stands for: itself, or for a component the second node of
// its diagram (the one a single-element component shows).
void Instance::SetComponentClass(ComponentNode* node, int typeNumber, const GUID* libClsid) {
  // The order of the tests matters: null and values below 0x10000, which Windows never maps for a
  // process, are refused before node->descriptor is read, and the descriptor must be registered
  // before the rest of the node is used.
  if (!node || reinterpret_cast<uintptr_t>(node) < 0x10000 || !libClsid || !NodeRegistry::Get().Knows(node->descriptor))
    return;
  Element* element = nullptr;
  if (node->kind == KIND_ELEMENTARY) {
    element = ElementaryAt(node->identity);
  } else if (const Diagram* d = DiagramAt(node->identity)) {
    const ComponentNode* first = d->component.firstNode;
    if (first && first->next)
      element = d->Find(first->next->elementId);
  }
  if (!element || element->kind != KIND_ELEMENTARY)
    return;
  // Just the class id and type number change; the element's pins, symbol and state are left as
  // they are.
  element->libraryClsid = *libClsid;
  element->typeNumber = typeNumber;
  modified_ = true;
}

void Instance::LinkSubInstance(EngineInstance* sub) {
  // Linking the same instance again must not add a second reference, and an instance holding a
  // reference to itself would never be freed.
  if (sub == linkedSub_ || sub == this)
    return;
  const auto& live = Process().instances;
  if (sub && std::none_of(live.begin(), live.end(), [sub](const auto& entry) { return entry.second == sub; }))
    return;  // only live instances are held
  // The new reference is taken before the old one is dropped, since releasing the previous
  // instance could otherwise end the last hold on the new one.
  if (sub)
    sub->AddRef();
  if (EngineInstance* previous = std::exchange(linkedSub_, sub))
    previous->Release();
}

void Instance::SubInstanceClosed() {
  // The link is cleared before Release runs, so code reached from the release no longer finds the
  // old instance here.
  if (EngineInstance* previous = std::exchange(linkedSub_, nullptr))
    previous->Release();
}

// ---------------------------------------------------------------------------------------
// Copy
// ---------------------------------------------------------------------------------------
int Instance::CopyComponents(const int* ids, int k, const char* name, EngineInstance** outCopy, int* outCopiedIds) {
  // Cleared before any check, so a failing call leaves the caller with null and not an old
  // pointer.
  if (outCopy)
    *outCopy = nullptr;
  if (!ids || !outCopy || k <= 0 || k > kMaxCopyItems)
    return ENGINE_E_INTERNAL;
  Diagram& level = cursor();
  std::set<int> chosen;
  // An unknown id or one given twice refuses the whole request before anything is created; the map
  // from old to new ids below relies on each id occurring once.
  for (int i = 0; i < k; ++i)
    if (!level.Find(ids[i]) || !chosen.insert(ids[i]).second)
      return ENGINE_E_INTERNAL;

  Dispatcher::Call call(Dispatcher::Get());
  InstanceHold copy(Create(name));
  Diagram& top = copy->top();
  top.nextId = ENGINE_INSTANCE_PATH_EDITOR + 1;  // id 1 stays the editor's
  std::map<int, int> copied;
  for (int i = 0; i < k; ++i) {
    int id = 0;
    if (int rc = ModelCopier(*copy, GetId()).CopyElement(*level.Find(ids[i]), top, &id, nullptr))
      return rc;
    copied[ids[i]] = id;
  }
  // A wire is kept only when both its ends were chosen. If elements 3 and 5 became 2 and 3, a wire
  // from 3 to 5 is added from 2 to 3, while one from 3 to an unchosen 7 is dropped.
  for (const Wire& w : level.wires) {
    auto src = copied.find(w.srcId);
    auto dst = copied.find(w.dstId);
    if (src != copied.end() && dst != copied.end())
      copy->AddWire(top, src->second, w.srcPin, dst->second, w.dstPin, &w.order);
  }
  // Filled after all copies succeeded, in the order of `ids`, so outCopiedIds[i] belongs to ids[i]
  // and an error leaves the array untouched.
  if (outCopiedIds)
    for (int i = 0; i < k; ++i)
      outCopiedIds[i] = copied[ids[i]];
  copy->modified_ = false;
  *outCopy = copy.release();
  return ENGINE_OK;
}

void Instance::SetCopyComponents(const int* ids, int k) {
  // An empty selection clears the buffer's components, while a selection that is too large leaves
  // the buffer as it was.
  if (!ids || k <= 0) {
    CopyBuffer::Get().SetComponents(nullptr, {});
    return;
  }
  if (k > kMaxCopyItems)
    return;
  std::vector<CopyBufferEntry> entries;
  for (int i = 0; i < k; ++i) {
    const Element* element = cursor().Find(ids[i]);
    if (!element)
      return;  // a wrong id leaves the buffer as it was
    // The entry refers to the element and does not copy it: InsertCopyEntry later looks the
    // identity up in this instance, as a diagram or as an elementary element depending on the
    // kind.
    entries.push_back(CopyBufferEntry{element->kind, element->identity});
  }
  CopyBuffer::Get().SetComponents(this, std::move(entries));
}

void Instance::SetCopyConnections(ConnectionNode** list, int n) { CopyBuffer::Get().SetConnections(list, n); }

void Instance::SetCopyComments(CommentRecord** list, int n) { CopyBuffer::Get().SetComments(list, n); }

void Instance::BeginTransfer(int elementId) {
  // An unknown id leaves the earlier transfer source in place; id 0 resets it and does not touch
  // the copy buffer.
  if (elementId != 0 && !cursor().Find(elementId))
    return;
  transferSource_ = elementId;
  if (elementId == 0)
    return;
  // The dragged component becomes the copy buffer's only entry, so that the window it is
  // dropped on inserts it; nothing else of an earlier copy stays.
  EngineInstance* copy = nullptr;
  int copied = 0;
  // The component is copied into an instance of its own, so what gets dropped does not depend on
  // later edits to the original.
  if (CopyComponents(&elementId, 1, "", &copy, &copied) != ENGINE_OK || !copy)
    return;
  copy->SetCopyComponents(&copied, 1);
  CopyBuffer& buffer = CopyBuffer::Get();
  // Buffered connections name their ends by entry index, so those of an earlier copy would point
  // at the wrong entries once the buffer holds just this one.
  buffer.SetConnections(nullptr, 0);
  buffer.SetComments(nullptr, 0);
  buffer.SetPositions(nullptr, 0);
  copy->Release();   // the buffer holds its own reference
}

// ---------------------------------------------------------------------------------------
// Paste
// ---------------------------------------------------------------------------------------
int Instance::InsertCopyEntry(int entry, int* outId, int* outIdentity) {
  const CopyBuffer& buffer = CopyBuffer::Get();
  Instance* source = buffer.instance();
  if (!source || entry < 0 || entry >= buffer.EntryCount())
    return ENGINE_E_INTERNAL;
  // The kind decides which table `index` refers to. Either lookup can give null if the source no
  // longer has the element, and then nothing is inserted.
  const CopyBufferEntry& e = buffer.entries()[entry];
  ModelCopier copier(*this, source->GetId());
  if (e.kind == KIND_DIAGRAM) {
    const Diagram* from = source->DiagramAt(e.index);
    if (!from)
      return ENGINE_E_INTERNAL;
    return copier.CopyAsComponent(*from, cursor(), outId, outIdentity);
  }
  const Element* from = source->ElementaryAt(e.index);
  if (!from)
    return ENGINE_E_INTERNAL;
  return copier.CopyElement(*from, cursor(), outId, outIdentity);
}

void Instance::InsertCopies(int* outIds, int* outIdentity, const int* acceptedEntries, int n) {
  // The count is limited here, while each index is checked by InsertCopyEntry; one bad entry does
  // not stop the others.
  if (!acceptedEntries || n <= 0 || n > CopyBuffer::Get().EntryCount())
    return;
  Dispatcher::Call call(Dispatcher::Get());
  for (int i = 0; i < n; ++i) {
    int id = 0, identity = 0;
    InsertCopyEntry(acceptedEntries[i], &id, &identity);  // a failed entry reports id 0
    if (outIds)
      outIds[i] = id;
    if (outIdentity)
      outIdentity[i] = identity;
  }
}

int Instance::InsertComponent(int* desc, int* outIdentity) {
  if (!desc || CopyBuffer::Get().EntryCount() != 1)
    return ENGINE_E_INTERNAL;
  Dispatcher::Call call(Dispatcher::Get());
  int id = 0, identity = 0;
  if (int rc = InsertCopyEntry(0, &id, &identity))
    return rc;
  // desc[0] receives the id and desc[2] the kind; desc[1] is not written, and the identity goes
  // out through outIdentity.
  desc[0] = id;
  desc[2] = cursor().Find(id)->kind;
  if (outIdentity)
    *outIdentity = identity;
  return ENGINE_OK;
}

void Instance::PasteConnections(ComponentNode** createdNodes, const POINT* offset) {
  const CopyBuffer& buffer = CopyBuffer::Get();
  const int entries = buffer.EntryCount();
  if (!createdNodes || entries == 0)
    return;
  Diagram& level = cursor();
  const POINT shift = offset ? *offset : POINT{0, 0};
  ConnectionTails tails;
  // A buffered connection's source and target hold entry indexes stored as pointers and must not
  // be dereferenced. A source of 0 and a target of 2 mean createdNodes[0] and createdNodes[2], so
  // the array needs a slot for every buffer entry, null where none was created.
  auto created = [&](const ComponentNode* index) -> ComponentNode* {
    const auto i = reinterpret_cast<intptr_t>(index);
    if (i < 0 || i >= entries)
      return nullptr;
    ComponentNode* node = createdNodes[i];
    return node && IsListed(level, node) && node != &level.boundary ? node : nullptr;
  };
  for (const ConnectionNode* c : buffer.connections()) {
    ComponentNode* source = created(c->source);
    ComponentNode* target = created(c->target);
    // The source pin is checked here because it selects an output list of the source node when the
    // drawn connection is appended.
    if (!source || !target || c->sourcePin < 0 || c->sourcePin >= source->outputListCount)
      continue;
    // The wire is made first, so a connection the level refuses is not drawn either.
    if (AddWire(level, source->elementId, c->sourcePin, target->elementId, c->targetPin, nullptr) != ENGINE_OK)
      continue;
    ConnectionNode* made = CopyConnection(*c);
    if (!made)
      continue;
    made->source = source;
    made->target = target;
    // The bend points are moved by the same offset, so a point at (40, 20) with an offset of (10,
    // 10) lands at (50, 30).
    for (int i = 0; i < made->pointCount; ++i) {
      made->points[i].x += shift.x;
      made->points[i].y += shift.y;
    }
    tails.Append(*source, c->sourcePin, made);
  }
  ModelChanged();
}

void Instance::PasteComments(const POINT* offset) {
  const POINT shift = offset ? *offset : POINT{0, 0};
  TypeDescriptor& d = *cursor().boundaryRecords.descriptor();
  // `tail` points at the link to fill and not at a record, so an empty list needs no special case;
  // pasted comments follow the existing ones in buffer order.
  CommentRecord** tail = &d.comments;
  while (*tail)
    tail = &(*tail)->next;
  for (const CommentRecord* c : CopyBuffer::Get().comments()) {
    CommentRecord* copy = CopyComment(*c);
    // When a copy fails the loop stops, and the comments already linked stay in the level.
    if (!copy)
      break;
    copy->x += shift.x;
    copy->y += shift.y;
    *tail = copy;
    tail = &copy->next;
    modified_ = true;
  }
}

// ---------------------------------------------------------------------------------------
// Component files
// ---------------------------------------------------------------------------------------
int Instance::LoadElementFile(const char* path, int* desc, int* outIdentity) {
  if (!path || !*path)
    return ENGINE_E_FILE;
  Instance* loaded = nullptr;
  const int rc = LoadDiagramFile(path, KeyCheck::kIgnoreKey, &loaded);
  // The instance decides, not rc: a file can be loaded and still give a code other than ENGINE_OK,
  // which is returned at the end once the component has been inserted.
  if (!loaded)
    return rc;
  InstanceHold file(loaded);
  Dispatcher::Call call(Dispatcher::Get());
  int id = 0, identity = 0;
  if (int copied = ModelCopier(*this, file->GetId()).CopyAsComponent(file->top(), cursor(), &id, &identity))
    return copied;
  if (desc)
    desc[0] = id;
  if (outIdentity)
    *outIdentity = identity;
  return rc;
}

// ---------------------------------------------------------------------------------------
// Replacement
// ---------------------------------------------------------------------------------------
void Instance::PrepareSource() { CopyBuffer::Get().SetSource(this); }

const Diagram* Instance::ReplacementSource(Instance** holder) {
  CopyBuffer& buffer = CopyBuffer::Get();
  // A source set by PrepareSource takes precedence over the copy buffer, which serves only when
  // its single entry is a component. No reference is added for `holder` here, so both callers add
  // their own before copying.
  if (Instance* prepared = buffer.TakeSource()) {
    *holder = prepared;
    return &prepared->top();
  }
  Instance* copy = buffer.instance();
  if (!copy || buffer.EntryCount() != 1 || buffer.entries()[0].kind != KIND_DIAGRAM)
    return nullptr;
  *holder = copy;
  return copy->DiagramAt(buffer.entries()[0].index);
}

int Instance::ReplaceInLevel(Diagram& level, int targetId, const Diagram& source, int* desc, int* outCount) {
  Element* target = level.Find(targetId);
  if (!target || targetId == ENGINE_INSTANCE_PATH_EDITOR)
    return ENGINE_E_INTERNAL;
  int id = 0, identity = 0;
  // The copy is inserted before the target is removed, so a failed copy leaves the target in
  // place. The replacement has its own id, reported in desc[0].
  if (int rc = ModelCopier(*this).CopyAsComponent(source, level, &id, &identity))
    return rc;
  if (int rc = RemoveElementOf(level, targetId))
    return rc;
  desc[0] = id;
  desc[1] = identity;
  desc[2] = KIND_DIAGRAM;
  if (outCount)
    *outCount = 1;
  return ENGINE_OK;
}

int Instance::PrepareReplacement(int* desc, int* outCount) {
  if (outCount)
    *outCount = 0;
  if (!desc)
    return ENGINE_E_INTERNAL;
  Instance* holder = nullptr;
  const Diagram* source = ReplacementSource(&holder);
  if (!source)
    return ENGINE_E_INTERNAL;
  holder->AddRef();  // the source stays while it is copied
  InstanceHold hold(holder);
  Dispatcher::Call call(Dispatcher::Get());
  // desc[0] names the element to replace on the way in and the new one on the way out; it is
  // passed by value, so overwriting desc does not disturb the target id.
  return ReplaceInLevel(cursor(), desc[0], *source, desc, outCount);
}

int Instance::PrepareNestedReplacement(int* desc, const int* path, int depth, int* outCount, int*, int*) {
  if (outCount)
    *outCount = 0;
  if (!desc || !path || depth <= 0 || depth > kMaxPathDepth)
    return ENGINE_E_INTERNAL;
  Diagram* level = &cursor();
  // All ids but the last lead downwards. With the path 4, 7, 3 the walk enters component 4, then 7
  // inside it, and component 3 there is the one to replace; a depth of 1 stays in the current
  // level.
  for (int i = 0; i + 1 < depth; ++i) {
    Element* e = level->Find(path[i]);
    if (!e || e->kind != KIND_DIAGRAM || !e->inner)
      return ENGINE_E_INTERNAL;
    level = e->inner.get();
  }
  Element* occurrence = level->Find(path[depth - 1]);
  if (!occurrence || occurrence->kind != KIND_DIAGRAM || !occurrence->inner)
    return ENGINE_E_INTERNAL;
  Instance* holder = nullptr;
  const Diagram* source = ReplacementSource(&holder);
  if (!source)
    return ENGINE_E_INTERNAL;
  holder->AddRef();
  InstanceHold hold(holder);
  // Equal content leaves the model alone: the caller gets the existing id and identity, and
  // *outCount remains 0.
  if (SameContent(*occurrence->inner, *source)) {
    desc[0] = occurrence->id;
    desc[1] = occurrence->identity;
    return ENGINE_S_UNCHANGED;
  }
  Dispatcher::Call call(Dispatcher::Get());
  return ReplaceInLevel(*level, occurrence->id, *source, desc, outCount);
}

}  // namespace tolq::engine
