/*
 * Holds one diagram as a tree of levels and elements and offers the calls that edit, query, run
 * and save it. The editor's calls act on the level at the end of the cursor_ stack, and changes to
 * elements, pins or wires end in ModelChanged, which gives the dispatcher a new route stamp.
 * Identities are indexes into elementaries_ and diagrams_, which only point at objects the level
 * tree owns. Host messages are noted in the run state and delivered through the Dispatcher inside
 * a Dispatcher::Call; while a call is open, removed elements and a released instance go to the
 * dispatcher instead of being deleted.
 */
#include "Instance.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <tuple>

#include "CopyBuffer.h"
#include "CycleResult.h"
#include "Delivery.h"
#include "DiagramFile.h"
#include "EditingNodes.h"
#include "EngineState.h"
#include "GenericPins.h"
#include "MessageEngineImpl.h"
#include "SingleElementLift.h"
#include "base/Handles.h"
#include "base/RegistryValue.h"
#include "base/TextCopy.h"

namespace tolq::engine {

namespace {

constexpr int kMaxPathLength = 256;

// The four words are the GUID's 16 bytes in memory order, not its printed fields. On little-endian
// Windows c1 = 0x4AFA654E gives Data2 = 0x654E and Data3 = 0x4AFA.
GUID GuidFromWords(DWORD c0, DWORD c1, DWORD c2, DWORD c3) {
  const DWORD words[4] = {c0, c1, c2, c3};
  GUID guid;
  std::memcpy(&guid, words, sizeof guid);
  return guid;
}

// Whether a component library may be made from the class id a diagram or element file names:
// a class registered as a component library, or one no registration names at all (only a
// class object of this process can answer that one). Any other registered server is never
// loaded for a class id read from a file.
bool MayCreateLibrary(REFCLSID clsid) {
  // The classes found registered as component libraries (a registration stays), shared by the
  // threads of every instance of the process.
  static std::mutex guard;
  static std::vector<GUID> known;
  {
    // Held only for the lookup, so that no thread waits here while another reads the registry
    // below.
    const std::lock_guard<std::mutex> lock(guard);
    if (std::find(known.begin(), known.end(), clsid) != known.end())
      return true;
  }
  const std::string key = ClassKeyOf(clsid);
  UniqueRegKey opened;
  // This answer is not remembered in known, so a class that gets registered later is still checked
  // by its name.
  if (RegOpenKeyExA(HKEY_CLASSES_ROOT, key.c_str(), 0, KEY_READ, opened.put()) == ERROR_FILE_NOT_FOUND)
    return true;
  char name[sizeof kComponentLibraryClassName + 1] = {};
  if (!ReadClassesRootText(key.c_str(), "", name, sizeof name) || std::strcmp(name, kComponentLibraryClassName) != 0)
    return false;
  const std::lock_guard<std::mutex> lock(guard);
  // Two threads may both get here for the same class. The second entry only makes the list longer,
  // as the search stops at the first match.
  known.push_back(clsid);
  return true;
}

// Removes `element` and every element inside it from the instance-wide identity tables.
void ForgetIdentities(Element& element, std::vector<Element*>& elementaries,
                      std::vector<Diagram*>& diagrams) {
  // Slots are set to null and not erased, because the other identities are indexes into the same
  // tables and would shift. A component's identity is the number of its inner diagram, and the
  // walk goes on through everything below it.
  if (element.kind == KIND_ELEMENTARY) {
    if (element.identity > 0 && element.identity < static_cast<int>(elementaries.size()))
      elementaries[element.identity] = nullptr;
    return;
  }
  if (element.identity > 0 && element.identity < static_cast<int>(diagrams.size()))
    diagrams[element.identity] = nullptr;
  if (element.inner)
    for (auto& inner : element.inner->elements)
      ForgetIdentities(*inner, elementaries, diagrams);
}

// Climbs from inner up to the top level and compares each owner on the way, so a component
// contains its own diagram and the diagrams nested deeper in it.
bool Contains(const Diagram* inner, const Element* component) {
  for (const Diagram* d = inner; d; d = d->parent)
    if (d->owner == component)
      return true;
  return false;
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Life cycle
// ---------------------------------------------------------------------------------------
Instance* Instance::Create(const char* fileName) {
  ProcessState& process = Process();
  // The process table holds the instance under this id until Release or Destroy takes it out.
  auto* instance = new Instance(process.nextInstanceId++, fileName);
  process.instances[instance->id_] = instance;
  return instance;
}

Instance::Instance(int id, const char* fileName) : id_(id), fileName_(fileName ? fileName : "") {
  // Slot 0 of both tables stays empty, so 0 can mean no element or no diagram. The null entries
  // must be there before NewDiagram runs, as it numbers by table size: the top level becomes
  // diagram 1.
  diagrams_.push_back(nullptr);
  elementaries_.push_back(nullptr);
  top_.reset(NewDiagram(nullptr, nullptr));
  cursor_.push_back(top_.get());
}

Instance::~Instance() {
  CopyBuffer::Get().Forget(this);
  if (linkedSub_)
    linkedSub_->Release();
}

// The caller must take ownership of the result, as diagrams_ keeps only a pointer. With a parent,
// owner must not be null and must already have its id, which is copied into the chain.
Diagram* Instance::NewDiagram(Diagram* parent, Element* owner) {
  auto* d = new Diagram;
  d->number = static_cast<int>(diagrams_.size());
  d->parent = parent;
  d->owner = owner;
  d->depth = parent ? parent->depth + 1 : 0;
  d->boundary.identity = d->number;
  // A level made here is a component type of its own until a file or a copy gives it the
  // type it stands for.
  CoCreateGuid(&d->typeId);
  if (parent) {
    // The chain lists the levels from below the top down to this one. Diagram 2, made for element
    // 3 of the top level, gets one record with number 2 and element id 3.
    d->chain = parent->chain;
    d->chain.push_back(ScpuLevelRecord{d->number, d->number, &d->boundary, owner->id});
  }
  diagrams_.push_back(d);
  return d;
}

ULONG Instance::AddRef() { return ++refs_; }

ULONG Instance::Release() {
  // A retired instance has no references left but still exists until the dispatcher is done with
  // it. A further Release returns 0 and does not start the end a second time.
  if (refs_ == 0)
    return 0;
  if (--refs_ > 0)
    return refs_;
  Process().instances.erase(id_);
  // Code further up the stack may still use this instance during a call, so it is only marked and
  // handed over. dying_ has to be set before NoteSlowPath, which reads it.
  if (Dispatcher::Get().InCall()) {
    dying_ = true;
    NoteSlowPath();
    Dispatcher::Get().RetireInstance(this);
  } else {
    Destroy();
  }
  return 0;
}

void Instance::Destroy() {
  Process().instances.erase(id_);
  delete this;
}

// Works the flag out afresh from closed_, dying_ and the log options, so it must run after a
// change to one of them. The new route stamp is taken also when slowPath_ goes back to false.
void Instance::NoteSlowPath() {
  constexpr int kLoggedDeliveries = LOGOPT_HIERARCHY | LOGOPT_INPUTS | LOGOPT_OUTPUTS;
  slowPath_ = closed_ || dying_ || (log_.options() & kLoggedDeliveries) != 0;
  Dispatcher::Get().NewRouteStamp();
  if (slowPath_)
    Dispatcher::Get().ForgetShortPath(this);
}

void Instance::ModelChanged() {
  // kNoVersion is the version of no table.
  if (++wiringVersion_ == FanOutSet::kNoVersion)
    wiringVersion_ = 1;
  Dispatcher::Get().NewRouteStamp();
  modified_ = true;
}

// Takes over the element. Outside a call it is destroyed on return; inside one the dispatcher
// keeps it, because a delivery to it may still be on the stack.
void Instance::ReleaseElement(std::unique_ptr<Element> element) {
  element->deliveryTarget = nullptr;
  Dispatcher& dispatcher = Dispatcher::Get();
  if (dispatcher.InCall())
    dispatcher.Retire(std::move(element));
}

// ---------------------------------------------------------------------------------------
// Elements, components, pins, wires
// ---------------------------------------------------------------------------------------
int Instance::AddComponent(Diagram& level, int* outId, int* outIdentity) {
  auto element = std::make_unique<Element>();
  element->kind = KIND_DIAGRAM;
  // NewDiagram copies the owner's id into the chain, so the id has to be set before the inner
  // diagram is made.
  element->id = level.nextId++;
  element->level = &level;
  element->inner.reset(NewDiagram(&level, element.get()));
  element->identity = element->inner->number;
  level.byId[element->id] = element.get();
  if (outId)
    *outId = element->id;
  if (outIdentity)
    *outIdentity = element->identity;
  // The out values are filled before this line, because the move leaves element empty.
  level.Append(std::move(element));
  ModelChanged();
  return ENGINE_OK;
}

// Tries the library first and touches the level only once that result is known, so a failure with
// LibraryUse::kRequired returns without using up an id. With the other uses a failed library leads
// to a placeholder, which has pins and a record like other elementary elements but no library and
// no delivery target.
int Instance::AddElement(Diagram& level, const GUID& clsid, int type, int* outId, int* outIdentity,
                         const ElementOptions& options) {
  const LibraryUse use = options.library;
  ComPtr<ITolqDll> library;
  HRESULT created = E_FAIL;
  if (use != LibraryUse::kPlaceholderOnly && MayCreateLibrary(clsid) &&
      SUCCEEDED(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_ITolqDll, library.put_void())) && library)
    created = library->CreateElement(type);
  if (FAILED(created)) {
    // A library that refuses the type is as missing as one that cannot be created: its own
    // HRESULT is no engine code, and goes only where asked for.
    if (library && options.refusal)
      *options.refusal = created;
    if (use == LibraryUse::kRequired)
      return ENGINE_E_LIBRARY;
    library = nullptr;
  }

  auto element = std::make_unique<Element>();
  element->kind = KIND_ELEMENTARY;
  element->id = level.nextId++;
  // This is the slot the push_back below fills, so nothing may be added to elementaries_ in
  // between.
  element->identity = static_cast<int>(elementaries_.size());
  element->level = &level;
  element->libraryClsid = clsid;
  element->typeNumber = type;
  element->placeholder = !library;
  element->library = std::move(library);
  // Only S_OK itself gives a direct target. With another success code the library is kept, but
  // deliveryTarget stays null.
  element->deliveryTarget = created == S_OK ? element->library.get() : nullptr;
  if (element->deliveryTarget)
    ConnectDirectPath(*element);
  element->records = std::make_unique<OwnedRecords>();
  // When memory runs out here or at the output lists, the element is dropped before the level or
  // the identity tables point to it. Only the id taken from nextId stays used.
  if (!LayPins(*element->records, options.pins ? *options.pins : DefaultPins(clsid, type)))
    return ENGINE_E_OUTOFMEMORY;
  ComponentNode& record = element->record;
  record.elementId = element->id;
  record.identity = element->identity;
  record.kind = KIND_ELEMENTARY;
  record.symbol = element->records->symbol();
  record.descriptor = element->records->descriptor();
  NodeRegistry::Get().Register(record.descriptor, &record);
  if (!EnsureOutputLists(record))
    return ENGINE_E_OUTOFMEMORY;

  Element* added = element.get();
  level.byId[added->id] = added;
  elementaries_.push_back(added);
  level.Append(std::move(element));
  // The element has to be in the level by now, since AddWire refuses ids the level cannot find and
  // BindGenericPins goes by the number of elements. Without options.place it gets neither the node
  // link nor the generic wires.
  if (options.place) {
    level.LinkNode(&added->record);
    AdoptGenericFormats(*this, level, *added);
    BindGenericPins(*this, level, *added);
  }
  ModelChanged();
  if (outId)
    *outId = added->id;
  if (outIdentity)
    *outIdentity = added->identity;
  return ENGINE_OK;
}

int Instance::AddBoundaryPin(Diagram& level, bool tableA, int format) {
  const int index = level.boundaryRecords.AppendPin(tableA, format);
  ModelChanged();
  return index;
}

// Id 0 at either end stands for the level's boundary. The same four numbers make one wire:
// connecting twice returns ENGINE_OK both times, and the second call can at most change the order.
// A null order leaves an existing wire alone and gives a new one the value of NextOrder.
int Instance::AddWire(Diagram& level, int srcId, int srcPin, int dstId, int dstPin, const int* order) {
  if (srcPin < 0 || dstPin < 0 || (srcId != 0 && !level.Find(srcId)) || (dstId != 0 && !level.Find(dstId)))
    return ENGINE_E_INTERNAL;
  if (const std::uint32_t existing = level.wires.Find(srcId, srcPin, dstId, dstPin); existing != WireList::kNone) {
    if (order && level.wires[existing].order != *order) {
      level.wires.SetOrder(existing, *order);
      ModelChanged();
    }
    return ENGINE_OK;
  }
  const int next = level.wires.NextOrder(srcId, srcPin);
  level.wires.Add(Wire{srcId, srcPin, dstId, dstPin, order ? *order : next});
  ModelChanged();
  return ENGINE_OK;
}

// Does not call ModelChanged; that is left to the caller, which calls it once after its other
// changes.
void Instance::DropWiresOf(Diagram& level, int id) {
  level.wires.EraseOf(id);
}

int Instance::CreateElement(DWORD c0, DWORD c1, DWORD c2, DWORD c3, int type, int* outId, int* outSecond) {
  Dispatcher::Call call(Dispatcher::Get());
  // This slot answers with the library's own failure result.
  HRESULT refusal = S_OK;
  ElementOptions options;
  options.refusal = &refusal;
  const int rc = AddElement(cursor(), GuidFromWords(c0, c1, c2, c3), type, outId, outSecond, options);
  // refusal is still S_OK when no library object could be made at all, and then ENGINE_E_LIBRARY
  // itself is the answer.
  return rc == ENGINE_E_LIBRARY && FAILED(refusal) ? static_cast<int>(refusal) : rc;
}

int Instance::RemoveElement(int elementId) { return RemoveElementOf(cursor(), elementId); }

int Instance::RemoveElementOf(Diagram& level, int elementId) {
  Element* element = level.Find(elementId);
  if (!element || elementId == ENGINE_INSTANCE_PATH_EDITOR)
    return ENGINE_E_INTERNAL;
  // What refers to the element goes while it is still alive: wires, tab entry, node link,
  // identities and id. Only then does Take remove it from its level, and ReleaseElement decides
  // when it is destroyed.
  DropWiresOf(level, elementId);
  level.tabs.erase(elementId);
  if (element->kind == KIND_ELEMENTARY)
    level.UnlinkNode(&element->record);
  ForgetIdentities(*element, elementaries_, diagrams_);
  level.byId.erase(elementId);
  // A cursor inside the removed element falls back to the level above it. With top, A and B on the
  // stack and the owner of A removed, the search stops at A and only top is left.
  auto cut = std::find_if(cursor_.begin(), cursor_.end(), [element](Diagram* d) { return Contains(d, element); });
  cursor_.erase(cut, cursor_.end());
  std::unique_ptr<Element> removed = level.Take(element);
  ModelChanged();
  ReleaseElement(std::move(removed));
  return ENGINE_OK;
}

int Instance::Connect(int srcId, int srcPin, int dstId, int dstPin) {
  return AddWire(cursor(), srcId, srcPin, dstId, dstPin, nullptr);
}

int Instance::ConnectWithInfo(int srcId, int srcPin, int dstId, int dstPin, int info) {
  return AddWire(cursor(), srcId, srcPin, dstId, dstPin, &info);
}

int Instance::Disconnect(int srcId, int srcPin, int dstId, int dstPin) {
  Diagram& level = cursor();
  const auto removed = level.wires.EraseIf([&](const Wire& w) {
    return w.srcId == srcId && w.srcPin == srcPin && w.dstId == dstId && w.dstPin == dstPin;
  });
  // A wire that does not exist is an error and leaves the diagram unmodified.
  if (removed == 0)
    return ENGINE_E_INTERNAL;
  ModelChanged();
  return ENGINE_OK;
}

// The info is the wire's order: the value given to ConnectWithInfo, or the one AddWire chose.
// outInfo is left untouched when there is no such wire.
int Instance::GetConnectionInfo(int srcId, int srcPin, int dstId, int dstPin, int* outInfo) {
  for (const Wire& w : cursor().wires) {
    if (w.srcId == srcId && w.srcPin == srcPin && w.dstId == dstId && w.dstPin == dstPin) {
      if (outInfo)
        *outInfo = w.order;
      return ENGINE_OK;
    }
  }
  return ENGINE_E_INTERNAL;
}

// The editor appended the pin to the boundary's table itself (growing it through the system
// service); every descriptor sharing the table learns the new count.
void Instance::OutputPinAdded(int) {
  // Inside a level, wires start from the boundary's table B and end at its table A, so an output
  // pin of the boundary belongs to table B here.
  NodeRegistry::Get().SyncSharers(cursor().boundaryRecords.descriptor()->tableB);
  ModelChanged();
}

void Instance::InputPinAdded(int) {
  NodeRegistry::Get().SyncSharers(cursor().boundaryRecords.descriptor()->tableA);
  ModelChanged();
}

// A boundary pin goes away: the wires on it (inside, and on the component's pin outside)
// go and higher pins move down by one. The table itself is the caller's to renumber.
static void RemoveBoundaryPin(Diagram& level, bool tableA, int index) {
  PinTable& table = tableA ? level.boundaryRecords.descriptor()->tableA
                           : level.boundaryRecords.descriptor()->tableB;
  // The index is compared with the count as it stands at the time of the call; outside that range
  // no wire changes.
  if (index < 0 || index >= table.count)
    return;
  auto renumber = [index](WireList& wires, auto isOnPin, auto pinOf) {
    // Erasing has to come before the renumbering. With index 1 and wires on pins 0, 1 and 2, the
    // wire on 1 goes and the one on 2 moves to 1. In the other order the moved wire would be
    // erased as well.
    wires.EraseIf([&](const Wire& w) { return isOnPin(w) && pinOf(w) == index; });
    wires.Change([&](Wire& w) {
      if (isOnPin(w) && pinOf(w) > index)
        --pinOf(w);
    });
  };
  if (tableA) {
    renumber(level.wires, [](const Wire& w) { return w.dstId == 0; }, [](auto& w) -> auto& { return w.dstPin; });
    // The top level has no owner and so no wires outside. For a component, a table A pin is an
    // output on the outside, so the wires in the parent level that start from the owner's id are
    // adjusted.
    if (level.owner)
      renumber(level.parent->wires, [id = level.owner->id](const Wire& w) { return w.srcId == id; },
               [](auto& w) -> auto& { return w.srcPin; });
  } else {
    renumber(level.wires, [](const Wire& w) { return w.srcId == 0; }, [](auto& w) -> auto& { return w.srcPin; });
    if (level.owner)
      renumber(level.parent->wires, [id = level.owner->id](const Wire& w) { return w.dstId == id; },
               [](auto& w) -> auto& { return w.dstPin; });
  }
}

// The same for an element's own pin, seen from outside (table A: inputs, B: outputs); a
// component's pin is its diagram's boundary pin, mirrored.
static void RemoveElementPin(Diagram& level, Element& element, bool tableA, int index) {
  if (element.kind == KIND_DIAGRAM) {
    if (element.inner)
      RemoveBoundaryPin(*element.inner, !tableA, index);
    return;
  }
  const PinTable& table = tableA ? element.records->descriptor()->tableA : element.records->descriptor()->tableB;
  if (index < 0 || index >= table.count)
    return;
  const int id = element.id;
  // Only the end that lies on the given table is compared, so a wire at the same pin number on the
  // element's other side stays.
  level.wires.EraseIf([&](const Wire& w) {
    return tableA ? w.dstId == id && w.dstPin == index : w.srcId == id && w.srcPin == index;
  });
  level.wires.Change([&](Wire& w) {
    if (tableA && w.dstId == id && w.dstPin > index)
      --w.dstPin;
    if (!tableA && w.srcId == id && w.srcPin > index)
      --w.srcPin;
  });
}

// The table the caller changed, as it sees the node: its own node of the element when the
// level lists one (the caller may have counted the new pin only there), else the engine's,
// where a component's tables are its diagram's boundary tables, mirrored.
static PinTable* OutsideTable(Diagram& level, int elementId, bool tableA) {
  for (ComponentNode* n = level.component.firstNode; n && elementId != 0; n = n->next)
    if (n->elementId == elementId && n->descriptor)
      return tableA ? &n->descriptor->tableA : &n->descriptor->tableB;
  if (elementId == 0) {
    TypeDescriptor* d = level.boundaryRecords.descriptor();
    return tableA ? &d->tableB : &d->tableA;
  }
  Element* element = level.Find(elementId);
  if (!element)
    return nullptr;
  if (element->kind == KIND_DIAGRAM) {
    TypeDescriptor* d = element->inner ? element->inner->boundaryRecords.descriptor() : nullptr;
    return d ? (tableA ? &d->tableB : &d->tableA) : nullptr;
  }
  TypeDescriptor* d = element->records->descriptor();
  return tableA ? &d->tableA : &d->tableB;
}

// The pin index is not needed, as the sync covers the whole table. An id the level does not know
// changes nothing and does not mark the diagram as modified.
void Instance::TableAPinAdded(int elementId, int) {
  if (PinTable* table = OutsideTable(cursor(), elementId, true)) {
    NodeRegistry::Get().SyncSharers(*table);
    ModelChanged();
  }
}

void Instance::TableBPinAdded(int elementId, int) {
  if (PinTable* table = OutsideTable(cursor(), elementId, false)) {
    NodeRegistry::Get().SyncSharers(*table);
    ModelChanged();
  }
}

// Pin `index` of an element's table A or B went away; element 0 stands for the level's
// boundary, whose own table is the other one. False when the level has no such element.
static bool RemoveTablePin(Diagram& level, int elementId, bool tableA, int index) {
  // Callers name tables as seen from outside. The boundary is swapped here, and a component is
  // swapped in RemoveElementPin. The result only tells whether the element exists, so an index out
  // of range still gives true.
  if (elementId == 0)
    RemoveBoundaryPin(level, !tableA, index);
  else if (Element* element = level.Find(elementId))
    RemoveElementPin(level, *element, tableA, index);
  else
    return false;
  return true;
}

void Instance::TableAPinRemoved(int elementId, int index) {
  if (RemoveTablePin(cursor(), elementId, true, index))
    ModelChanged();
}

void Instance::TableBPinRemoved(int elementId, int index) {
  if (RemoveTablePin(cursor(), elementId, false, index))
    ModelChanged();
}

// identity is a diagram number here. Both tables are synced, because the caller does not say which
// one changed.
void Instance::PinTablesChanged(int identity) {
  Diagram* d = DiagramAt(identity);
  if (!d)
    return;
  NodeRegistry::Get().SyncSharers(d->boundaryRecords.descriptor()->tableA);
  NodeRegistry::Get().SyncSharers(d->boundaryRecords.descriptor()->tableB);
  ModelChanged();
}

void Instance::OutputPinRemoved(int index) {
  RemoveBoundaryPin(cursor(), false, index);
  ModelChanged();
}

void Instance::InputPinRemoved(int index) {
  RemoveBoundaryPin(cursor(), true, index);
  ModelChanged();
}

// ---------------------------------------------------------------------------------------
// Records and queries
// ---------------------------------------------------------------------------------------
InfoRecord* Instance::GetInfo() {
  // The top level's component record has the info record's layout, and the editor links
  // its nodes into it in place, so both always agree.
  static_assert(sizeof(InfoRecord) == sizeof(ComponentRecord));
  // The pointer leads into the live top level and is not a copy, so it must not be used after the
  // instance is gone.
  return reinterpret_cast<InfoRecord*>(&top_->component);
}

ComponentRecord* Instance::GetComponent(int number) {
  if (number <= 0 || number >= static_cast<int>(diagrams_.size()) || !diagrams_[number])
    return nullptr;
  return &diagrams_[number]->component;
}

// Elementary elements and diagrams are numbered separately, so the same identity with the other
// kind is a different node. For a diagram the node is its boundary, not a node of the level around
// it.
ComponentNode* Instance::GetComponentAt(int identity, int kind) {
  if (kind == KIND_ELEMENTARY) {
    if (identity > 0 && identity < static_cast<int>(elementaries_.size()) && elementaries_[identity])
      return &elementaries_[identity]->record;
  } else if (kind == KIND_DIAGRAM) {
    if (identity > 0 && identity < static_cast<int>(diagrams_.size()) && diagrams_[identity])
      return &diagrams_[identity]->boundary;
  }
  return nullptr;
}

void Instance::GetComponentClsid(DWORD* out, int identity, int kind) {
  if (!out)
    return;
  GUID guid{};
  if (kind == KIND_ELEMENTARY && identity > 0 && identity < static_cast<int>(elementaries_.size()) &&
      elementaries_[identity])
    guid = elementaries_[identity]->libraryClsid;
  else if (kind == KIND_DIAGRAM && identity > 0 && identity < static_cast<int>(diagrams_.size()) &&
           diagrams_[identity])
    guid = diagrams_[identity]->typeId;
  // out needs room for 16 bytes, that is four DWORDs in the order GuidFromWords takes them. An
  // unknown identity or kind writes a GUID of zeros.
  std::memcpy(out, &guid, sizeof guid);
}

int Instance::GetComponentNumber(int identity) {
  if (identity > 0 && identity < static_cast<int>(elementaries_.size()) && elementaries_[identity])
    return elementaries_[identity]->typeNumber;
  return 0;
}

int Instance::FindComponent(const GUID* typeId) {
  if (!typeId)
    return 0;
  // Starts at 2, because slot 0 is unused and 1 is the top level, which is no component. If
  // several diagrams have the same type, the lowest number is returned; 0 means none has it.
  for (size_t n = 2; n < diagrams_.size(); ++n)
    if (diagrams_[n] && IsEqualGUID(diagrams_[n]->typeId, *typeId))
      return static_cast<int>(n);
  return 0;
}

// These are table sizes, not counts of living objects. Slot 0 and the slots of removed elements
// are included, so identities run from 1 to size - 1. A new instance reports 1 and 2.
void Instance::GetTableSizes(int* elementaryTableSize, int* diagramTableSize) {
  if (elementaryTableSize)
    *elementaryTableSize = static_cast<int>(elementaries_.size());
  if (diagramTableSize)
    *diagramTableSize = static_cast<int>(diagrams_.size());
}

namespace {
// Pins of a component or element as seen from outside: {inputs, outputs}.
std::pair<const PinTable*, const PinTable*> OutsidePins(Diagram* const* diagrams, int diagramCount,
                                                        Element* const* elementaries, int elementaryCount,
                                                        int number, int kind) {
  if (kind == KIND_DIAGRAM && number > 0 && number < diagramCount && diagrams[number]) {
    const TypeDescriptor* d = diagrams[number]->boundaryRecords.descriptor();
    return {&d->tableB, &d->tableA};
  }
  if (kind == KIND_ELEMENTARY && number > 0 && number < elementaryCount && elementaries[number]) {
    const TypeDescriptor* d = elementaries[number]->records->descriptor();
    return {&d->tableA, &d->tableB};
  }
  return {nullptr, nullptr};
}

// A null table, which OutsidePins gives for an unknown number or kind, and an index outside the
// table both end as FORMAT_NONE.
int FormatAt(const PinTable* table, int index) {
  return table && index >= 0 && index < table->count ? table->pins[index].format : FORMAT_NONE;
}
}  // namespace

int Instance::GetOutputFormat(int number, int index, int kind) {
  auto pins = OutsidePins(diagrams_.data(), int(diagrams_.size()), elementaries_.data(),
                          int(elementaries_.size()), number, kind);
  return FormatAt(pins.second, index);
}

int Instance::GetInputFormat(int number, int index, int kind) {
  auto pins = OutsidePins(diagrams_.data(), int(diagrams_.size()), elementaries_.data(),
                          int(elementaries_.size()), number, kind);
  return FormatAt(pins.first, index);
}

// An unknown number gives 0 too, so the result alone does not tell it from an element without
// inputs.
int Instance::GetInputCount(int number, int kind) {
  auto pins = OutsidePins(diagrams_.data(), int(diagrams_.size()), elementaries_.data(),
                          int(elementaries_.size()), number, kind);
  return pins.first ? pins.first->count : 0;
}

int Instance::GetOutputCount(int number, int kind) {
  auto pins = OutsidePins(diagrams_.data(), int(diagrams_.size()), elementaries_.data(),
                          int(elementaries_.size()), number, kind);
  return pins.second ? pins.second->count : 0;
}

int Instance::EnterElement(int elementId) {
  Element* element = cursor().Find(elementId);
  if (!element || element->kind != KIND_DIAGRAM || !element->inner)
    return ENGINE_E_INTERNAL;
  cursor_.push_back(element->inner.get());
  return ENGINE_OK;
}

int Instance::LeaveElement() {
  // The last entry is not popped, so leaving the outermost level is an error and changes nothing.
  if (cursor_.size() <= 1)
    return ENGINE_E_INTERNAL;
  cursor_.pop_back();
  return ENGINE_OK;
}

void Instance::SetVendorData(const char* const* texts) {
  if (StoreVendorTexts(texts))
    modified_ = true;
}

// The stamp a diagram made from a template gets: it is a new diagram, not the template's type.
void Instance::StampVendorData(const char* const* texts) {
  // The texts go to the cursor level, while the new type id goes to the top level. Unlike
  // SetVendorData, this does not set modified_.
  StoreVendorTexts(texts);
  CoCreateGuid(&top_->typeId);
}

bool Instance::StoreVendorTexts(const char* const* texts) {
  if (!texts)
    return false;
  TypeDescriptor* d = cursor().boundaryRecords.descriptor();
  // calloc leaves the text pointers null, so the loop below can free them on the first fill.
  if (!d->vendor)
    d->vendor = static_cast<VendorRecord*>(std::calloc(1, sizeof(VendorRecord)));
  if (!d->vendor)
    return false;
  // texts must have VENDOR_FIELD_COUNT entries. A null entry keeps the text already stored.
  for (int i = 0; i < VENDOR_FIELD_COUNT; ++i) {
    if (!texts[i])
      continue;
    std::free(d->vendor->texts[i]);
    d->vendor->texts[i] = CopyText(texts[i]);
  }
  return true;
}

void Instance::SetInfoText(const char* text) {
  SymbolRecord* symbol = cursor().boundaryRecords.symbol();
  std::free(symbol->infoText);
  symbol->infoText = CopyText(text);
  modified_ = true;
}

void Instance::BeginModification() {
  editOpen_ = true;
  modified_ = true;
}

void Instance::EndModification() {
  editOpen_ = false;
  modified_ = true;
}


int Instance::GetElementMemorySize(int elementId) {
  Element* element = cursor().Find(elementId);
  if (!element)
    return 0;
  return static_cast<int>(sizeof(Element) + element->state.size());
}

// Only an estimate: pin tables, texts and whatever memory the libraries hold are not counted.
int Instance::GetMemorySize() {
  int total = static_cast<int>(sizeof(Instance));
  for (Diagram* d : diagrams_)
    if (d)
      total += static_cast<int>(sizeof(Diagram) + d->wires.size() * sizeof(Wire));
  for (Element* e : elementaries_)
    if (e)
      total += static_cast<int>(sizeof(Element) + e->state.size());
  return total;
}

// Exactly the bytes Save writes now.
int Instance::GetDataSize() {
  // Builds the whole image in memory just to measure it and then drops it with the snapshots, so
  // this is no cheap query. If the image cannot be written, the answer is 0.
  std::vector<std::uint8_t> image;
  std::vector<StateSnapshot> states;
  if (WriteDiagramImage(*this, formats_, 0, &image, &states) != ENGINE_OK)
    return 0;
  return static_cast<int>(image.size());
}

// ---------------------------------------------------------------------------------------
// Run state
// ---------------------------------------------------------------------------------------
int Instance::IsModified() {
  if (modified_)
    return 1;
  // modified_ does not show a change inside a library's element, so each library with a snapshot
  // is asked for its state again and the bytes are compared with the stored ones. A library that
  // fails to save does not count as changed.
  for (Element* e : elementaries_) {
    if (!e || !e->hasSnapshot || !e->library)
      continue;
    void* bytes = nullptr;
    int length = 0;
    if (FAILED(e->library->SaveElement(&bytes, &length)))
      continue;
    // Two empty states are equal whatever bytes holds, while a length above 0 with no bytes counts
    // as a change. The sizes are compared first, so memcmp stays within both buffers.
    const bool same = length == static_cast<int>(e->state.size()) &&
                      (length == 0 || (bytes && std::memcmp(bytes, e->state.data(), length) == 0));
    CoTaskMemFree(bytes);
    if (!same)
      return 1;
  }
  return 0;
}

void Instance::Refresh() {
  // Does nothing when called from inside a delivery; the deferred work then stays waiting.
  Dispatcher& dispatcher = Dispatcher::Get();
  if (!dispatcher.InCall())
    dispatcher.RunDeferredWork();
}

// Callers run this before they deliver, so an element that asks the instance during the delivery
// already finds the new state. Running and stepping are separate flags: a stop message does not
// end a step.
void Instance::NoteStandardMessage(const BSTMESSAGE& m) {
  switch (m.Message) {
    case STDMSG_START: running_ = true; break;
    case STDMSG_STOP: running_ = false; break;
    case STDMSG_STEP: stepping_ = true; break;
    case STDMSG_ENDSTEP: stepping_ = false; break;
    case STDMSG_DISPLAYMODE:
      displayMode_ = m.intParam;
      view0Window_ = static_cast<HWND>(m.vpParam);
      break;
    default: break;
  }
}

void Instance::NoteGuiMessage(const GUIMESSAGE& m) {
  // Here vpParam points to a window handle, whereas STDMSG_DISPLAYMODE carries the handle itself.
  // The views are numbered 0 to 2, and other numbers are ignored.
  if (m.Message == GUIMSG_HOSTWINDOW && m.intParam >= 0 && m.intParam < 3 && m.vpParam)
    viewWindows_[m.intParam] = *static_cast<HWND*>(m.vpParam);
  else if (m.Message == GUIMSG_ATTACHHOST) {
    framePointer_ = m.pSender;
    graphicsHost_ = m.vpParam;
  }
}

void Instance::LeaveTopLevel(int pin, void* data, int size) {
  // What arrives may be a pulse or data of another format, so the size and then the pin's format
  // are tested before the bytes are read as a BSTMESSAGE.
  if (!data || IsImpuls(data, size) || size < static_cast<int>(sizeof(BSTMESSAGE)))
    return;
  if (FormatAt(&top_->boundaryRecords.descriptor()->tableA, pin) != FORMAT_BSTMESSAGE)
    return;
  if (static_cast<const BSTMESSAGE*>(data)->Message != STDMSG_ENDREQUEST)
    return;
  // The frame is found from the window of the last STDMSG_DISPLAYMODE; without one the request is
  // dropped. The message is posted, so this call does not wait for the host to handle it.
  HWND frame = view0Window_ ? GetAncestor(view0Window_, GA_ROOTOWNER) : nullptr;
  if (frame)
    PostMessageA(frame, HM_ENDINSTANCE, static_cast<WPARAM>(id_), 0);
}

// ---------------------------------------------------------------------------------------
// Host-started deliveries
// ---------------------------------------------------------------------------------------
void Instance::DeliverTo(Diagram& level, Element& element, int input, void* data, int size) {
  Dispatcher::Get().Deliver(*this, level, element, input, data, size);
}

void Instance::DeliverToEditorOf(Diagram& level, int input, void* data, int size) {
  if (Element* editor = level.Editor(); editor && editor->kind == KIND_ELEMENTARY)
    DeliverTo(level, *editor, input, data, size);
}

// Goes depth first in level order. A component adds the elements inside it but not itself, and
// each element is paired with its own level, which the delivery needs.
void Instance::ForEachElement(Diagram& level, std::vector<std::pair<Element*, Diagram*>>& out) {
  for (auto& element : level.elements) {
    if (element->kind == KIND_ELEMENTARY)
      out.emplace_back(element.get(), &level);
    else if (element->inner)
      ForEachElement(*element->inner, out);
  }
}

void Instance::Broadcast(Diagram& level, BSTMESSAGE* m) {
  // A snapshot: deliveries may add or remove elements; removed ones stay alive (deferred)
  // and are skipped.
  std::vector<std::pair<Element*, Diagram*>> targets;
  // Callers hold a Dispatcher::Call. Without it ReleaseElement would destroy a removed element at
  // once and leave a dead pointer in this list.
  ForEachElement(level, targets);
  // Input 1 takes standard messages in both framework layouts.
  for (auto& [element, at] : targets)
    DeliverTo(*at, *element, 1, m, sizeof(BSTMESSAGE));
}

void Instance::SendToRoot(BSTMESSAGE* m) {
  if (!m)
    return;
  Dispatcher::Call call(Dispatcher::Get());
  NoteStandardMessage(*m);
  Broadcast(*top_, m);
  // The instance is marked as closed only after the broadcast, so the elements get the close
  // message while closed_ is still false. NoteSlowPath then has to follow to take the new flag in.
  if (m->Message == STDMSG_CLOSE) {
    closed_ = true;
    NoteSlowPath();
  }
}

void Instance::SendToNode(int elementId, BSTMESSAGE* m) {
  if (!m)
    return;
  Dispatcher::Call call(Dispatcher::Get());
  Diagram& level = cursor();
  NoteStandardMessage(*m);
  // Id 0 means the whole cursor level, and the id of a component reaches every elementary element
  // inside it, at any depth.
  if (elementId == 0) {
    Broadcast(level, m);
  } else if (Element* element = level.Find(elementId)) {
    if (element->kind == KIND_ELEMENTARY)
      DeliverTo(level, *element, 1, m, sizeof(BSTMESSAGE));
    else if (element->inner)
      Broadcast(*element->inner, m);
  }
}

Element* Instance::ResolvePath(const int* path, Diagram** level) {
  if (!path || path[0] == 0)
    return nullptr;
  Diagram* d = top_.get();
  // The path lists element ids from the top level down and ends with 0. For 3, 5, 0 the walk
  // enters component 3 and returns its element 5, with level set to the diagram inside 3. At most
  // 257 numbers are read; a path that has not ended by then gives null.
  for (int i = 0; i < kMaxPathLength; ++i) {
    Element* element = d->Find(path[i]);
    if (path[i + 1] == 0) {
      *level = d;
      return element;
    }
    if (!element || element->kind != KIND_DIAGRAM || !element->inner)
      return nullptr;
    d = element->inner.get();
  }
  return nullptr;
}

void Instance::DeliverMessage(const int* path, BSTMESSAGE* m) {
  if (!m || !path)
    return;
  Dispatcher::Call call(Dispatcher::Get());
  Diagram* level = nullptr;
  Element* element = ResolvePath(path, &level);
  if (!element)
    return;
  NoteStandardMessage(*m);
  if (element->kind == KIND_ELEMENTARY)
    DeliverTo(*level, *element, 1, m, sizeof(BSTMESSAGE));
  else if (element->inner)
    Broadcast(*element->inner, m);
}

int Instance::SendGuiMessage(GUIMESSAGE* g) {
  if (!g)
    return ENGINE_E_INTERNAL;
  Dispatcher::Call call(Dispatcher::Get());
  NoteGuiMessage(*g);
  // A top level without an editor gets nothing, and the result is still ENGINE_OK. The message has
  // been noted by then in either case.
  DeliverToEditorOf(*top_, 2, g, sizeof(GUIMESSAGE));
  return ENGINE_OK;
}

// The element that represents `elementId` of the cursor level for editor-addressed sends:
// an elementary element itself, the inner editor of a component, the level's editor for 0.
Element* Instance::ElementOrEditor(int elementId, Diagram** level) {
  // level is set to the diagram the returned element lives in, which for a component is one level
  // below the cursor. The result is null for an unknown id or when the level in question has no
  // editor.
  Diagram& here = cursor();
  if (elementId == 0) {
    *level = &here;
    return here.Editor();
  }
  Element* element = here.Find(elementId);
  if (!element)
    return nullptr;
  if (element->kind == KIND_ELEMENTARY) {
    *level = &here;
    return element;
  }
  if (!element->inner)
    return nullptr;
  *level = element->inner.get();
  return element->inner->Editor();
}

void Instance::SendGuiToNode(int elementId, GUIMESSAGE* g) {
  if (!g)
    return;
  Dispatcher::Call call(Dispatcher::Get());
  Diagram* level = nullptr;
  Element* target = ElementOrEditor(elementId, &level);
  // In a plain element input 2 may be its own pin with another format, so the format is checked
  // first. A message that cannot be delivered is not noted either.
  if (!target || target->kind != KIND_ELEMENTARY || !target->HasInput(2, FORMAT_GUIMESSAGE))
    return;
  NoteGuiMessage(*g);
  DeliverTo(*level, *target, 2, g, sizeof(GUIMESSAGE));
}

void Instance::SendToElement(int elementId, const void* rec16) {
  if (!rec16)
    return;
  Dispatcher::Call call(Dispatcher::Get());
  Diagram* level = nullptr;
  Element* target = ElementOrEditor(elementId, &level);
  // Input 4 is the set-up input in the editor's layout from DefaultPins. rec16 must point to at
  // least 16 bytes.
  if (target && target->kind == KIND_ELEMENTARY)
    DeliverTo(*level, *target, 4, const_cast<void*>(rec16), 16);
}

// The method has the same name as its parameter's type and hides it inside the class, so the type
// is written with struct in front.
void Instance::ViewCommand(const struct ViewCommand* rec) {
  if (!rec)
    return;
  Dispatcher::Call call(Dispatcher::Get());
  DeliverToEditorOf(cursor(), 4, const_cast<struct ViewCommand*>(rec), sizeof(struct ViewCommand));
}

// Each level, element and view has one heap copy, which later calls overwrite in place. The
// pointer put into a message therefore stays good after the caller's own transform is gone.
ViewTransform* Instance::KeepTransform(const Diagram& level, int elementId, int view, const ViewTransform& t) {
  auto& slot = elementTransforms_[std::make_tuple(&level, elementId, view)];
  if (!slot)
    slot = std::make_unique<ViewTransform>();
  *slot = t;
  return slot.get();
}

void Instance::SetElementTransform(int elementId, int view, const ViewTransform* t) {
  if (!t || view < 0 || view > 2 || (elementId != 0 && !cursor().Find(elementId)))
    return;
  ViewTransform* copy = KeepTransform(cursor(), elementId, view, *t);
  // The message itself lasts only for this call; what it points to is the kept copy. Element 0 is
  // allowed and goes to the editor of the cursor level.
  GUIMESSAGE g{GUIMSG_TRANSFORM, nullptr, view, copy};
  SendGuiToNode(elementId, &g);
}

void Instance::SetTransform(const ViewTransform* t) {
  if (!t)
    return;
  Dispatcher::Call call(Dispatcher::Get());
  // All three views get the same transform, but each has its own copy, and the message points to
  // that one. The copies are stored even when the top level has no editor to tell.
  for (int view = 0; view < 3; ++view) {
    baseTransforms_[view] = *t;
    GUIMESSAGE g{GUIMSG_BASETRANSFORM, nullptr, view, &baseTransforms_[view]};
    DeliverToEditorOf(*top_, 2, &g, sizeof g);
  }
}

// Works in two ways. With FORMAT_NONE each elementary element gets one pulse on the given input.
// With another format input is ignored and each input of that format is pulsed, so an element with
// two compute inputs gets two pulses.
void Instance::Pulse(int input, int format) {
  std::vector<std::pair<Element*, Diagram*>> targets;
  ForEachElement(*top_, targets);
  for (auto& [element, level] : targets) {
    const PinTable& inputs = element->records->descriptor()->tableA;
    if (format == FORMAT_NONE) {
      DeliverTo(*level, *element, input, ImpulsData(), IMPULS_SIZE);
      continue;
    }
    for (int i = 0; i < inputs.count; ++i)
      if (inputs.pins[i].format == format)
        DeliverTo(*level, *element, i, ImpulsData(), IMPULS_SIZE);
  }
}

namespace {

// Whether an element of `level` or of the components in it has an input of the format.
bool HasInputOfFormat(Diagram& level, int format) {
  for (auto& element : level.elements) {
    if (element->kind == KIND_ELEMENTARY) {
      const PinTable& inputs = element->records->descriptor()->tableA;
      for (int i = 0; i < inputs.count; ++i)
        if (inputs.pins[i].format == format)
          return true;
    } else if (element->inner && HasInputOfFormat(*element->inner, format)) {
      return true;
    }
  }
  return false;
}

}  // namespace

// A cycle pulses the compute inputs; a diagram without one has nothing a cycle could drive.
int Instance::ProcessCycle() {
  Dispatcher::Call call(Dispatcher::Get());
  Pulse(0, FORMAT_COMPUTE);
  // Asked after the pulses, so the answer goes by the diagram as the deliveries have left it.
  return HasInputOfFormat(*top_, FORMAT_COMPUTE) ? ENGINE_OK : ENGINE_S_NOCYCLEWORK;
}

int Instance::Reset() {
  Dispatcher::Call call(Dispatcher::Get());
  // Input 0 is the reset pin in both framework layouts, and FORMAT_NONE makes Pulse use that index
  // for every elementary element.
  Pulse(0, FORMAT_NONE);
  return ENGINE_OK;
}

// ---------------------------------------------------------------------------------------
// Files
// ---------------------------------------------------------------------------------------
int Instance::WriteToFile(const char* path, int) { return AppendDiagramToProgram(*this, formats_, path); }
int Instance::Save(const char* path) {
  // For a component file LiftSingleElement runs first, and a result other than 0 ends the save
  // before a file is written. modified_ is cleared only after a successful write, so a failed save
  // still shows as unsaved.
  if (componentFile_)
    if (const int lifted = LiftSingleElement(*this, top()))
      return lifted;
  const int rc = SaveDiagramFile(*this, formats_, path, DiagramWrite::kSave);
  if (rc == ENGINE_OK)
    modified_ = false;
  return rc;
}
void Instance::TakeAsUnchanged() {
  if (TakeDiagramAsSaved(*this, formats_) == ENGINE_OK)
    modified_ = false;
}
// Unlike Save, this leaves modified_ as it is and does not run LiftSingleElement.
int Instance::SaveCopy(const char* path) { return SaveDiagramFile(*this, formats_, path, DiagramWrite::kCopy); }

// ---------------------------------------------------------------------------------------
// Formats are answered by the instance's catalogue.
// ---------------------------------------------------------------------------------------
void Instance::GetFormatList(int* count, FormatListEntry8** entries) {
  // The locals let a caller pass null for either result.
  int n = 0;
  FormatListEntry8* list = nullptr;
  formats_.List(&n, &list);
  if (count)
    *count = n;
  if (entries)
    *entries = list;
}
const FormatDescA* Instance::GetFormatDescription(int formatId) { return formats_.Description(formatId); }
const char* Instance::GetFormatName(int formatId) { return formats_.Name(formatId); }
int Instance::CreateStructFormat(const FormatDescB* d) {
  if (!d)
    return 0;
  // An id of 0 means nothing was defined, so the diagram does not count as changed.
  const int id = formats_.Define(*d);
  if (id)
    modified_ = true;
  return id;
}
int Instance::RegisterFormat(const FormatDescB* d) { return CreateStructFormat(d); }
int Instance::CopyConnectionFormat(int formatId, EngineInstance* target) {
  // The cast gives null for a null target and for an EngineInstance of another class; 0 is
  // returned for both.
  auto* other = dynamic_cast<Instance*>(target);
  if (!other)
    return 0;
  const int id = other->formats_.Import(formats_, formatId);
  // The target is the one marked as modified, since this instance is only read. Ids below
  // FORMAT_USER_FIRST do not mark it.
  if (id >= FORMAT_USER_FIRST)
    other->modified_ = true;
  return id;
}
int Instance::GetFormatLineWidth(int formatId, int* outWidth) {
  const int width = formats_.LineWidth(formatId);
  if (outWidth)
    *outWidth = width;
  return width;
}
FormatStyle* Instance::GetFormatBrush(int formatId, int* outWidth, int) {
  int width = 0;
  FormatStyle* style = formats_.Brush(formatId, &width);
  if (outWidth)
    *outWidth = width;
  return style;
}

// ---- Operations of the generation service ----
Diagram* Instance::DiagramByNumber(int number) {
  // Gives null for 0, for a number past the table and for a diagram that has been removed.
  return number > 0 && number < static_cast<int>(diagrams_.size()) ? diagrams_[number] : nullptr;
}

int Instance::RemoveElementIn(Diagram& level, int elementId) {
  cursor_.push_back(&level);
  const int rc = RemoveElement(elementId);
  if (!cursor_.empty() && cursor_.back() == &level)
    cursor_.pop_back();
  return rc;
}

void Instance::RemoveBoundaryPinIn(Diagram& level, bool tableA, int index) {
  // Works on the given level without the cursor. Only wires change here, so the pin table itself
  // is still the caller's to update.
  RemoveBoundaryPin(level, tableA, index);
  ModelChanged();
}
// ---- end of the generation service's operations ----

}  // namespace tolq::engine
