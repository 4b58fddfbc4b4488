/*
 * Turns a live diagram into a chunked file image and builds a new Instance from such an image.
 * Writing recurses through levels and elements and also collects each elementary element's state
 * exactly as written, so that a successful save can make it the new basis for detecting changes.
 * Loading runs in strict stages: chunks are parsed into plain DiagramData trees, ModelCheck
 * examines the whole tree, and only then does ModelBuilder create components, elements, wires and
 * records. The builder relies on rules that the check established, so the stages cannot be
 * swapped. Fixed fields carry no names in the file, so each Read function must take them in the
 * order its Write counterpart put them.
 */
#include "DiagramFile.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <string>

#include "EditingNodes.h"
#include "EngineState.h"
#include "GeneratedMarks.h"
#include "LevelRecordsFile.h"
#include "NamedValues.h"
#include "base/TextCopy.h"
#include "TypeLibraryMaker.h"

namespace tolq::engine {

namespace {

// The sizes of these three structs are part of the file format. A changed size would shift
// whatever follows a record, and files already written could no longer be read.
static_assert(sizeof(PinRecord) == 40, "pin records are saved as they are");
static_assert(sizeof(Wire) == 20, "wires are saved as they are");
static_assert(sizeof(RECT) == 16, "node rectangles are saved as they are");

// Files written before levels carried a type id: such a level's id is derived from the file
// and its diagram number in this namespace.
constexpr GUID kUntypedLevelSpace = {0x6B1E34D2, 0x93A7, 0x4C55, {0x8E, 0x0F, 0x21, 0xD4, 0x7A, 0x3C, 0x95, 0x6E}};

// Elements carry no flags in this version; the field keeps room for the placeholder and
// generated-internal marks.
constexpr std::uint32_t kNoElementFlags = 0;
// Pin numbers a wire may name.
constexpr int kMaxPin = 1 << 16;

// ---------------------------------------------------------------------------------------
// What a file holds, read and checked completely before anything is built
// ---------------------------------------------------------------------------------------
struct NodePlace {
  int x = 0;
  int y = 0;
  RECT rect{};
  int rotation = 0;
};

// One pin as the file has it, record and name together; the model keeps the names in a separate
// array parallel to the pins.
struct PinEntry {
  PinRecord record{};
  std::string name;
};

// The function names are either absent or run parallel to the longer of the two pin tables, see
// WriteDescriptor.
struct DescriptorData {
  int flags = 0;
  int pinStyle = 0;
  std::string name;
  std::vector<PinEntry> tableA;
  std::vector<PinEntry> tableB;
  std::vector<std::string> functionNames;
};

struct DiagramData;

// The kind decides which part is filled: clsid to symbol for an elementary element, inner for a
// component. The id is unique within its level. The identity of an elementary element is unique
// among those of the whole file, while a component's must equal the number of its inner diagram.
struct ElementData {
  int id = 0;
  int identity = 0;
  int kind = 0;
  NodePlace place;
  GUID clsid{};
  int type = 0;
  std::uint32_t flags = 0;
  std::vector<BYTE> state;
  DescriptorData descriptor;
  SymbolData symbol;
  std::unique_ptr<DiagramData> inner;  // kind 2
};

// One level as read. Its boundary has two sides: inside the level tableB holds the pins that wires
// start from, while the enclosing level sees tableA as the component's sources (see
// ModelCheck::Level).
struct DiagramData {
  int number = 0;
  GUID typeId{};
  int nextId = 1;
  NodePlace place;
  DescriptorData boundary;
  std::vector<ElementData> elements;
  std::vector<Wire> wires;
  LevelRecords records;
};

// ---------------------------------------------------------------------------------------
// Writing
// ---------------------------------------------------------------------------------------
const char* TextOrEmpty(const char* text) { return text ? text : ""; }

void WritePlace(ChunkWriter& out, const ComponentNode& node) {
  out.I32(node.x);
  out.I32(node.y);
  out.Record(node.rect);
  out.I32(node.rotation);
}

// A missing name array and a missing single name both become an empty string, because the reader
// expects a string after each pin record.
void WritePinTable(ChunkWriter& out, const PinTable& table, char* const* names) {
  out.U32(static_cast<std::uint32_t>(table.count));
  for (int i = 0; i < table.count; ++i) {
    out.Record(table.pins[i]);
    out.String(TextOrEmpty(names ? names[i] : nullptr));
  }
}

void WriteDescriptor(ChunkWriter& out, const TypeDescriptor& d) {
  const NameRecord* names = d.names;
  out.I32(d.flags);
  out.I32(d.pinStyle);
  out.String(TextOrEmpty(names ? names->name : nullptr));
  WritePinTable(out, d.tableA, names ? names->tableANames : nullptr);
  WritePinTable(out, d.tableB, names ? names->tableBNames : nullptr);
  // The function names are counted by the longer table: with 2 pins in tableA and 5 in tableB, 5
  // names are written. Without a name array the count is 0 and no strings follow.
  const int functions = names && names->functionNames ? std::max(d.tableA.count, d.tableB.count) : 0;
  out.U32(static_cast<std::uint32_t>(functions));
  for (int i = 0; i < functions; ++i)
    out.String(TextOrEmpty(names->functionNames[i]));
}

}  // namespace

// Asks the library for the live state. Without a library, or when saving fails, the last known
// state is returned instead, so a placeholder's data goes back into the file unchanged.
std::vector<BYTE> CurrentState(const Element& element) {
  void* bytes = nullptr;
  int length = 0;
  if (!element.library || FAILED(element.library->SaveElement(&bytes, &length)) || length < 0) {
    // The buffer is released here too, since a failing call may still have set it; CoTaskMemFree
    // ignores null.
    CoTaskMemFree(bytes);
    return element.state;
  }
  // A null buffer gives an empty state whatever length was reported.
  std::vector<BYTE> state(static_cast<BYTE*>(bytes), static_cast<BYTE*>(bytes) + (bytes ? length : 0));
  CoTaskMemFree(bytes);
  return state;
}

namespace {

void WriteDiagram(ChunkWriter& out, Diagram& level, std::vector<StateSnapshot>& states);

// A component writes no descriptor of its own: its pins are the boundary of the inner diagram,
// which is nested in the same ELEM chunk.
void WriteElement(ChunkWriter& out, Element& element, std::vector<StateSnapshot>& states) {
  out.Begin("ELEM");
  out.I32(element.id);
  out.I32(element.identity);
  out.I32(element.kind);
  WritePlace(out, element.record);
  if (element.kind == KIND_ELEMENTARY) {
    out.Guid(element.libraryClsid);
    out.I32(element.typeNumber);
    out.U32(kNoElementFlags);
    // The reference points into the vector and holds only until the next emplace_back, so the
    // bytes must be written before another element is visited. The snapshot and the file get the
    // same bytes because the library is asked once.
    const std::vector<BYTE>& state = states.emplace_back(StateSnapshot{&element, CurrentState(element)}).state;
    out.Bytes(state.data(), state.size());
    WriteDescriptor(out, *element.records->descriptor());
    WriteSymbol(out, *element.records->symbol());
  } else {
    WriteDiagram(out, *element.inner, states);
  }
  out.End();
}

// Elements are written in list order, and that order is what FinishLevel restores after loading.
void WriteDiagram(ChunkWriter& out, Diagram& level, std::vector<StateSnapshot>& states) {
  out.Begin("DIAG");
  out.I32(level.number);
  out.Guid(level.typeId);
  out.I32(level.nextId);
  WritePlace(out, level.boundary);
  WriteDescriptor(out, *level.boundaryRecords.descriptor());
  for (auto& element : level.elements)
    WriteElement(out, *element, states);
  out.Begin("WIRE");
  out.U32(static_cast<std::uint32_t>(level.wires.size()));
  for (const Wire& w : level.wires)
    out.Record(w);
  out.End();
  WriteLevelRecords(out, level);
  out.End();
}

Progress HostProgress() {
  const ProcessState& p = Process();
  return Progress(p.progress, p.progressFrom, p.progressTo);
}

// ---------------------------------------------------------------------------------------
// Reading
// ---------------------------------------------------------------------------------------
NodePlace ReadPlace(ChunkReader& in) {
  NodePlace place;
  place.x = in.I32();
  place.y = in.I32();
  place.rect = in.Record<RECT>();
  place.rotation = in.I32();
  return place;
}

void ReadPinTable(ChunkReader& in, std::vector<PinEntry>& table) {
  // The argument is the least an entry can occupy: 40 bytes of record and 4 for the name, 44
  // together.
  const std::uint32_t count = in.Count(sizeof(PinRecord) + sizeof(std::uint32_t));
  if (count > static_cast<std::uint32_t>(kMaxPinCapacity))  // what a table can ever hold
    return in.Fail();
  table.resize(count);
  for (PinEntry& pin : table) {
    pin.record = in.Record<PinRecord>();
    pin.name = in.String();
  }
}

// Failures are not returned from the Read functions. They stop where they are, and LoadOpened asks
// file.Result() once after the whole body has been read.
void ReadDescriptor(ChunkReader& in, DescriptorData& d) {
  d.flags = in.I32();
  d.pinStyle = in.I32();
  d.name = in.String();
  ReadPinTable(in, d.tableA);
  ReadPinTable(in, d.tableB);
  const std::uint32_t functions = in.Count(sizeof(std::uint32_t));
  // RestoreDescriptor uses the position of a function name as an index into an array that runs
  // parallel to the longer table, so a larger count must not get through. Tables of 2 and 5 pins
  // allow at most 5 names.
  if (functions > std::max(d.tableA.size(), d.tableB.size()))
    return in.Fail();
  d.functionNames.resize(functions);
  for (std::string& text : d.functionNames)
    text = in.String();
}

void ReadDiagram(ChunkReader& in, DiagramData& d, int nesting);

void ReadWires(ChunkReader& in, std::vector<Wire>& wires) {
  const std::uint32_t count = in.Count(sizeof(Wire));
  wires.resize(count);
  for (Wire& w : wires)
    w = in.Record<Wire>();
}

void ReadElement(ChunkReader& in, ElementData& e, int nesting) {
  e.id = in.I32();
  e.identity = in.I32();
  e.kind = in.I32();
  e.place = ReadPlace(in);
  if (e.kind == KIND_ELEMENTARY) {
    e.clsid = in.Guid();
    e.type = in.I32();
    e.flags = in.U32();
    const std::span<const std::uint8_t> state = in.Bytes();
    // The span only views the bytes, so the state is copied to outlive the reader.
    e.state.assign(state.begin(), state.end());
    ReadDescriptor(in, e.descriptor);
    while (std::optional<Chunk> chunk = in.NextChunk())
      ReadSymbolChunk(*chunk, e.symbol);
    return;
  }
  if (e.kind != KIND_DIAGRAM)
    return in.Fail();
  // Chunks with other tags are skipped, but exactly one DIAG must be found: a second one fails
  // inside the loop, a missing one after it. Later steps dereference inner for each component
  // without asking.
  while (std::optional<Chunk> chunk = in.NextChunk()) {
    if (chunk->tag != ChunkTag("DIAG"))
      continue;
    if (e.inner)  // one diagram per component
      return in.Fail();
    e.inner = std::make_unique<DiagramData>();
    ReadDiagram(chunk->reader, *e.inner, nesting + 1);
  }
  if (!e.inner)
    in.Fail();
}

void ReadDiagram(ChunkReader& in, DiagramData& d, int nesting) {
  // Checked before anything is read, so that a deeply nested file cannot exhaust the stack. The
  // top level counts as 0 and a component placed in it as 1.
  if (nesting > kMaxLevelNesting)
    return in.Fail();
  d.number = in.I32();
  d.typeId = in.Guid();
  d.nextId = in.I32();
  d.place = ReadPlace(in);
  ReadDescriptor(in, d.boundary);
  bool wiresSeen = false;
  while (std::optional<Chunk> chunk = in.NextChunk()) {
    if (chunk->tag == ChunkTag("ELEM")) {
      // The reference to the new entry stays valid during the recursion, because nested levels add
      // to their own element vectors and not to this one.
      ReadElement(chunk->reader, d.elements.emplace_back(), nesting);
    } else if (chunk->tag == ChunkTag("WIRE")) {
      // ReadWires overwrites the list it is given, so a second chunk would silently replace the
      // wires of the first.
      if (wiresSeen)
        return in.Fail();
      wiresSeen = true;
      ReadWires(chunk->reader, d.wires);
    } else {
      ReadLevelChunk(*chunk, d.records);
    }
  }
}

// ---------------------------------------------------------------------------------------
// Checks of the whole model before it is built
// ---------------------------------------------------------------------------------------
struct ModelCheck {
  // Both sets collect over the whole file, through the recursion of Level, so one ModelCheck
  // serves exactly one model.
  std::set<int> numbers;
  std::set<int> identities;

  // Every wire joins elements of its level (id 0: the boundary). Pin numbers are only
  // bounded: the model, like the editor, may wire a pin before its table names it, and
  // delivery checks pins against the tables anyway.
  static bool Wires(const DiagramData& level) {
    std::set<int> ids{0};
    for (const ElementData& e : level.elements)
      ids.insert(e.id);
    return std::all_of(level.wires.begin(), level.wires.end(), [&ids](const Wire& w) {
      return ids.count(w.srcId) && ids.count(w.dstId) && w.srcPin >= 0 && w.srcPin < kMaxPin &&
             w.dstPin >= 0 && w.dstPin < kMaxPin;
    });
  }

  bool Level(const DiagramData& level, int parentNumber) {
    // A level's number must exceed its parent's; the top level passes with 1 against 0.
    // ModelBuilder depends on this: sorted by number, a component always comes after the one that
    // contains it. The size is compared before the insertion, so at most kMaxLevels levels are
    // accepted.
    if (level.number <= parentNumber || numbers.size() >= static_cast<std::size_t>(kMaxLevels) ||
        !numbers.insert(level.number).second)
      return false;
    if (level.nextId < 1 || level.nextId > kMaxElementId)
      return false;
    std::set<int> ids;
    // How many source pins each id offers to wires and records of this level. The boundary (id 0)
    // counts its tableB, seen from inside; a component counts the tableA of its inner boundary,
    // and an elementary element its own tableB.
    std::map<int, int> sourcePins{{0, static_cast<int>(level.boundary.tableB.size())}};
    for (const ElementData& e : level.elements) {
      sourcePins[e.id] = static_cast<int>(e.kind == KIND_DIAGRAM ? e.inner->boundary.tableA.size()
                                                                 : e.descriptor.tableB.size());
      // Ids stay below nextId so that an element added after loading cannot receive one already in
      // use.
      if (e.id < 1 || e.id >= level.nextId || !ids.insert(e.id).second)
        return false;
      if (e.kind == KIND_ELEMENTARY) {
        if (e.identity < 1 || !identities.insert(e.identity).second)
          return false;
      } else if (e.identity != e.inner->number || !Level(*e.inner, level.number)) {
        return false;
      }
    }
    return Wires(level) && CheckLevelRecords(level.records, sourcePins);
  }
};

// ---------------------------------------------------------------------------------------
// Building the checked model into a fresh instance
// ---------------------------------------------------------------------------------------
struct InstanceRelease {
  // Lets go of a half-built instance when a load fails midway; on success LoadOpened releases the
  // pointer to its caller.
  void operator()(Instance* instance) const { instance->Release(); }
};
using InstanceHold = std::unique_ptr<Instance, InstanceRelease>;

// The table is grown once to its saved size, which the reader bounded by kMaxPinCapacity.
bool RestorePinTable(OwnedRecords& records, bool tableA, const std::vector<PinEntry>& pins) {
  TypeDescriptor& d = *records.descriptor();
  PinTable& table = tableA ? d.tableA : d.tableB;
  // Creation may have left default pins. Starting from zero makes the saved pins the whole table.
  table.count = 0;
  if (!records.Reserve(tableA, static_cast<int>(pins.size())))
    return false;
  for (const PinEntry& pin : pins) {
    const int index = records.AppendPin(tableA, pin.record.format);
    if (index < 0)
      return false;
    // The saved record replaces what AppendPin filled in, and the index is then set to the real
    // position, whatever the file said.
    table.pins[index] = pin.record;
    table.pins[index].index = index;
    if (!AssignText((tableA ? records.names()->tableANames : records.names()->tableBNames)[index], pin.name))
      return false;
  }
  return true;
}

bool RestoreDescriptor(OwnedRecords& records, const DescriptorData& data) {
  TypeDescriptor& d = *records.descriptor();
  d.flags = data.flags;
  d.pinStyle = data.pinStyle;
  if (!AssignText(records.names()->name, data.name) || !RestorePinTable(records, true, data.tableA) ||
      !RestorePinTable(records, false, data.tableB))
    return false;
  // Comes after both tables, since the names are indexed by pin position.
  for (std::size_t i = 0; i < data.functionNames.size(); ++i)
    if (!AssignText(records.names()->functionNames[i], data.functionNames[i]))
      return false;
  return true;
}

// Touches only position, rectangle and rotation; the node's list link and output lists are handled
// by the callers.
void RestorePlace(ComponentNode& node, const NodePlace& place) {
  node.x = place.x;
  node.y = place.y;
  node.rect = place.rect;
  node.rotation = place.rotation;
}

// Points into the tree that was read, which must stay unchanged while the builder runs; levels_
// uses addresses from it as keys too.
struct Placed {
  const ElementData* data;
  const DiagramData* parent;
};

// Flattens the tree into two lists. Their order does not matter here because Build sorts both.
void Collect(const DiagramData& level, std::vector<Placed>& components, std::vector<Placed>& elements) {
  for (const ElementData& e : level.elements) {
    (e.kind == KIND_DIAGRAM ? components : elements).push_back(Placed{&e, &level});
    if (e.inner)
      Collect(*e.inner, components, elements);
  }
}

// The file as a name that does not change with the way it was written: full path, lower case.
std::string FileKey(const char* fileName) {
  char full[MAX_PATH] = {};
  std::string key = fileName ? fileName : "";
  const DWORD length = key.empty() ? 0 : GetFullPathNameA(key.c_str(), MAX_PATH, full, nullptr);
  // When the buffer is too small, GetFullPathNameA returns the size it needs, so a length of
  // MAX_PATH or more means full is not usable and the name stays as passed.
  if (length > 0 && length < MAX_PATH)
    key = full;
  if (!key.empty())
    CharLowerBuffA(key.data(), static_cast<DWORD>(key.size()));
  return key;
}

class ModelBuilder {
 public:
  ModelBuilder(Instance& instance, const char* fileName) : instance_(instance), fileKey_(FileKey(fileName)) {}

  // Elements built as placeholders, their libraries missing.
  int placeholders() const { return placeholders_; }

  // Components in the order of their diagram numbers, then elements in the order of their
  // identities, so that both come out as they were saved when the saved numbers have no gaps.
  int Build(const DiagramData& top) {
    // The top level exists as soon as the instance does; the other levels enter the map as
    // AddComponent creates them.
    levels_[&top] = &instance_.top();
    std::vector<Placed> components, elements;
    Collect(top, components, elements);
    std::sort(components.begin(), components.end(),
              [](const Placed& a, const Placed& b) { return a.data->identity < b.data->identity; });
    std::sort(elements.begin(), elements.end(),
              [](const Placed& a, const Placed& b) { return a.data->identity < b.data->identity; });
    for (const Placed& c : components)
      if (int rc = AddComponent(c))
        return rc;
    for (const Placed& e : elements)
      if (int rc = AddElement(e))
        return rc;
    // The map is ordered by address, so levels come in no meaningful order and finishing one must
    // not depend on another.
    for (const auto& [data, level] : levels_) {
      if (!FinishLevel(*data, *level))
        return ENGINE_E_OUTOFMEMORY;
      TakeTypeId(*data, *level);
    }
    // Nodes share the pin tables of finished levels.
    for (const auto& [data, level] : levels_)
      if (!RestoreLevelRecords(*level, data->records))
        return ENGINE_E_OUTOFMEMORY;
    return ENGINE_OK;
  }

 private:
  int AddComponent(const Placed& c) {
    Diagram& parent = *levels_.at(c.parent);
    // The instance hands out nextId as the new id, so setting it first gives the component its
    // saved id. With id 7 saved in a level whose nextId is 12, nextId is 7 for this call and
    // FinishLevel later sets it to 12.
    parent.nextId = c.data->id;
    int id = 0;
    if (int rc = instance_.AddComponent(parent, &id, nullptr))
      return rc;
    levels_[c.data->inner.get()] = parent.Find(id)->inner.get();
    return ENGINE_OK;
  }

  int AddElement(const Placed& e) {
    Diagram& level = *levels_.at(e.parent);
    level.nextId = e.data->id;
    int id = 0;
    ElementOptions options;
    options.library = LibraryUse::kOrPlaceholder;
    options.place = false;  // nodes, boundary pins and wires come from the file
    if (int rc = instance_.AddElement(level, e.data->clsid, e.data->type, &id, nullptr, options))
      return rc;
    Element& element = *level.Find(id);
    // The library gets a writable pointer, so it works on a copy and the bytes kept in
    // element.state remain those of the file.
    std::vector<BYTE> state = e.data->state;
    // A library that is present but refuses the saved state is treated like a missing one: the
    // element becomes a placeholder instead of failing the load.
    if (!element.placeholder &&
        FAILED(element.library->LoadElement(state.empty() ? nullptr : state.data(), static_cast<int>(state.size()))))
      MakePlaceholder(element);
    // Kept for placeholders too: CurrentState falls back on it, so saving again loses nothing.
    element.state = e.data->state;
    element.hasSnapshot = true;
    if (!RestoreDescriptor(*element.records, e.data->descriptor) ||
        !RestoreSymbol(*element.records->symbol(), e.data->symbol))
      return ENGINE_E_OUTOFMEMORY;
    RestorePlace(element.record, e.data->place);
    if (!EnsureOutputLists(element.record))
      return ENGINE_E_OUTOFMEMORY;
    if (element.placeholder)
      NotePlaceholder(element);
    return ENGINE_OK;
  }

  // Without a delivery target the dispatcher's short path leaves this element to DeliverEntering,
  // and without a library CurrentState returns the stored state.
  static void MakePlaceholder(Element& element) {
    element.deliveryTarget = nullptr;
    element.library = nullptr;
    element.placeholder = true;
  }

  // A log entry (component error) naming the library class and type that were missing.
  void NotePlaceholder(const Element& element) {
    ++placeholders_;
    // A GUID in braces takes 38 characters and a terminator, so 40 are enough. With a space and a
    // number of at most 11 characters the text below needs 51 of its 96.
    wchar_t clsid[40] = {};
    StringFromGUID2(element.libraryClsid, clsid, 40);
    char text[96] = {};
    std::snprintf(text, sizeof text, "%ls %d", clsid, element.typeNumber);
    instance_.log().AddError(LOGSEVERITY_COMPONENT, text);
  }

  // The saved type id; a level saved without one gets the same id each time its file is
  // loaded (so that a component file placed twice is one type), else the new level's own.
  void TakeTypeId(const DiagramData& data, Diagram& level) const {
    // The line break keeps path and number apart: without it, a path ending in 1 with level 2
    // would give the same name as the shorter path with level 12.
    if (!IsEqualGUID(data.typeId, GUID{}))
      level.typeId = data.typeId;
    else if (!fileKey_.empty())
      NameBasedGuid(kUntypedLevelSpace, fileKey_ + "\n" + std::to_string(data.number), &level.typeId);
  }

  // Creation laid default pins; the file's own replace them.
  static bool FinishLevel(const DiagramData& data, Diagram& level) {
    // Replaces the value that AddComponent and AddElement moved about to force the saved ids.
    level.nextId = data.nextId;
    if (!RestoreDescriptor(level.boundaryRecords, data.boundary))
      return false;
    RestorePlace(level.boundary, data.place);
    if (!EnsureOutputLists(level.boundary))
      return false;
    level.wires = WireList(data.wires);

    // Elements were created components first and then by identity, so their saved order has to be
    // recovered from the ids. If ids 3, 1, 2 were saved in that order, they get positions 0, 1, 2
    // and the sort restores 3, 1, 2. The lookup cannot miss, because each element was created
    // under its saved id.
    std::map<int, std::size_t> position;
    for (std::size_t i = 0; i < data.elements.size(); ++i)
      position[data.elements[i].id] = i;
    std::sort(level.elements.begin(), level.elements.end(),
              [&](const std::unique_ptr<Element>& a, const std::unique_ptr<Element>& b) {
                return position.at(a->id) < position.at(b->id);
              });
    // The saved order is the making order from now on: removal finds elements by it.
    level.elements.Renumber(level.nextSequence);
    // The node list in saved order, linked in one pass.
    ComponentNode** link = &level.component.firstNode;
    for (auto& element : level.elements) {
      // Components get their place here, as AddComponent does not set it, and stay out of the node
      // list. If 1 is the component among 3, 1, 2, the list becomes 3, 2.
      if (element->kind == KIND_DIAGRAM) {
        RestorePlace(element->record, data.elements[position.at(element->id)].place);
        continue;
      }
      *link = &element->record;
      link = &element->record.next;
    }
    *link = nullptr;
    return true;
  }

  Instance& instance_;
  const std::string fileKey_;
  std::map<const DiagramData*, Diagram*> levels_;
  int placeholders_ = 0;
};

// A file with no key passes, and so does one with this process's own key, which is the key
// WriteDiagramImage puts into what it writes.
bool KeyAllowed(const std::string& key) {
  const ProcessState& p = Process();
  return key.empty() || key == p.applicationKey ||
         std::find(p.programKeys.begin(), p.programKeys.end(), key) != p.programKeys.end();
}

// Names the load in progress in the process's named values while it lasts; a load inside
// another (a component file placed by a loading element) names its own and gives the outer
// one back when it ends.
class LoadNumberScope {
 public:
  LoadNumberScope() {
    static std::int32_t loads = 0;
    int size = 0;
    // The outer number is copied out before Set replaces the value. Numbers start at 1, so 0 in
    // outer_ means that no load was running. If load 4 places a component file, that load is 5,
    // then 4 is named again, and the next one is 6.
    if (const void* outer = ProcessNamedValues().Get(kLoadNumberValue, &size); outer && size == sizeof outer_)
      std::memcpy(&outer_, outer, sizeof outer_);
    const std::int32_t number = ++loads;
    ProcessNamedValues().Set(kLoadNumberValue, &number, sizeof number);
  }
  ~LoadNumberScope() {
    ProcessNamedValues().Set(kLoadNumberValue, outer_ ? &outer_ : nullptr, outer_ ? sizeof outer_ : 0);
  }
  LoadNumberScope(const LoadNumberScope&) = delete;
  LoadNumberScope& operator=(const LoadNumberScope&) = delete;

 private:
  std::int32_t outer_ = 0;
};

// Checked in this order: the container (done by FileImage), the body's structure, the key;
// so 17 means a sound file with a foreign key.
int LoadOpened(FileImage& file, const char* fileName, KeyCheck keys, Instance** out) {
  DiagramData top;
  FormatCatalog formats;
  std::vector<GeneratedMark> generated;
  bool topSeen = false;
  // The loop only collects, so the chunks may come in any order; formats and generated marks are
  // applied after the model is built. A second DIAG chunk matches no branch and is ignored.
  ChunkReader body = file.Body();
  while (std::optional<Chunk> chunk = body.NextChunk()) {
    if (chunk->tag == ChunkTag("DIAG") && !topSeen) {
      topSeen = true;
      ReadDiagram(chunk->reader, top, 0);
    } else if (chunk->tag == ChunkTag("FMTS") && !formats.ReadFrom(chunk->reader)) {
      return ENGINE_E_FORMAT;
    } else if (chunk->tag == ChunkTag("GENS")) {
      generated = ReadGeneratedMarks(chunk->reader);
    }
  }
  // The order of the conditions matters: Level dereferences the inner diagram of each component,
  // which is certain to exist only if reading succeeded.
  if (file.Result() != ENGINE_OK || !topSeen || top.number != 1 || !ModelCheck{}.Level(top, 0))
    return ENGINE_E_FORMAT;
  if (keys == KeyCheck::kRequireAllowedKey && !KeyAllowed(file.ApplicationKey()))
    return ENGINE_E_KEY;

  InstanceHold instance(Instance::Create(fileName));
  ModelBuilder builder(*instance, fileName);
  {
    // Spans just the build, during which libraries load their elements and may start loads of
    // their own.
    LoadNumberScope loading;
    if (int rc = builder.Build(top))
      return rc;
  }
  if (!instance->TakeUserFormats(formats))
    return ENGINE_E_FORMAT;
  RestoreGeneratedMarks(*instance, generated);
  instance->ModelChanged();
  // Comes last, after the steps that alter the model.
  instance->MarkSaved();
  *out = instance.release();
  // The warning code still delivers an instance: the caller owns *out in both cases and must not
  // take a nonzero result for an empty one.
  return builder.placeholders() > 0 ? ENGINE_W_REPLACED : ENGINE_OK;
}

}  // namespace

int WriteDiagramImage(Instance& instance, const FormatCatalog& formats, std::uint32_t kind,
                      std::vector<std::uint8_t>* image, std::vector<StateSnapshot>* states) {
  // The snapshots hold plain pointers to elements, so they are to be used before the model
  // changes. Nothing is adopted from them here; that is left to the caller.
  if (!image || !states)
    return ENGINE_E_INTERNAL;
  ChunkWriter out(kind, Process().applicationKey);
  out.Begin("FMTS");
  formats.WriteTo(out);
  out.End();
  WriteDiagram(out, instance.top(), *states);
  WriteGeneratedMarks(out, instance);
  *image = out.Finish();
  return ENGINE_OK;
}

namespace {

// Every element's state as written becomes the one it is compared with for changes.
void KeepAsSaved(std::vector<StateSnapshot>* states) {
  // Moves the states out, so a list of snapshots can be kept only once.
  for (StateSnapshot& s : *states) {
    s.element->state = std::move(s.state);
    s.element->hasSnapshot = true;
  }
}

}  // namespace

int SaveDiagramFile(Instance& instance, const FormatCatalog& formats, const char* path, DiagramWrite mode) {
  if (!path || !*path)
    return ENGINE_E_FILE;
  std::vector<std::uint8_t> image;
  std::vector<StateSnapshot> states;
  if (int rc = WriteDiagramImage(instance, formats, 0, &image, &states))
    return rc;
  if (int rc = SaveFileSafely(path, image, HostProgress()))
    return rc;
  // Reached only when the file has been written: after a failed save, elements are still compared
  // with their earlier state. Other modes write the file but leave that basis alone.
  if (mode == DiagramWrite::kSave)
    KeepAsSaved(&states);
  return ENGINE_OK;
}

// Builds a complete image only for its snapshots and drops the bytes; no file is touched.
int TakeDiagramAsSaved(Instance& instance, const FormatCatalog& formats) {
  std::vector<std::uint8_t> image;
  std::vector<StateSnapshot> states;
  if (int rc = WriteDiagramImage(instance, formats, 0, &image, &states))
    return rc;
  KeepAsSaved(&states);
  return ENGINE_OK;
}

// The snapshots are discarded, so appending to a program does not change what elements are
// compared with for changes.
int AppendDiagramToProgram(Instance& instance, const FormatCatalog& formats, const char* programPath) {
  if (!programPath || !*programPath)
    return ENGINE_E_FILE;
  std::vector<std::uint8_t> image;
  std::vector<StateSnapshot> states;
  if (int rc = WriteDiagramImage(instance, formats, kFileKindApplication, &image, &states))
    return rc;
  return AppendApplicationData(programPath, image, HostProgress());
}

int LoadApplicationData(const char* programPath, std::uint32_t offset, Instance** out) {
  if (!out)
    return ENGINE_E_INTERNAL;
  *out = nullptr;
  if (!programPath)
    return ENGINE_E_FILE;
  FileImage file;
  if (int rc = file.LoadAppended(programPath, offset, HostProgress()))
    return rc;
  // The key is not compared for appended data, so this path does not return ENGINE_E_KEY from the
  // key check. The program's path serves as the file name from which ids of untyped levels are
  // derived.
  return LoadOpened(file, programPath, KeyCheck::kIgnoreKey, out);
}

int LoadDiagramFile(const char* path, KeyCheck keys, Instance** out) {
  if (!out)
    return ENGINE_E_INTERNAL;
  *out = nullptr;
  if (!path)
    return ENGINE_E_FILE;
  FileImage file;
  if (int rc = file.Load(path, HostProgress()))
    return rc;
  return LoadOpened(file, path, keys, out);
}

// With a null or empty fileName there is no file key, so levels saved without a type id keep the
// one they were created with and differ from load to load only as those do.
int LoadDiagramImage(std::span<const std::uint8_t> image, const char* fileName, KeyCheck keys, Instance** out) {
  if (!out)
    return ENGINE_E_INTERNAL;
  *out = nullptr;
  FileImage file;
  if (int rc = file.Open(image))
    return rc;
  return LoadOpened(file, fileName, keys, out);
}

}  // namespace tolq::engine
