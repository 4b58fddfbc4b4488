// The diagram model of one engine instance: levels (diagrams), their elements and engine
// wires, and the per-output fan-out tables that message delivery walks.
#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <unordered_map>
#include <vector>

#include "Handles.h"
#include "Records.h"
#include "TolqDirect.h"
#include "TolqEngine.h"

namespace tolq::engine {

struct Diagram;
struct Element;

// One engine wire of a level. Id 0 is the boundary: as a source its pin is a diagram input
// (boundary table B), as a target a diagram output (boundary table A).
struct Wire {
  int srcId;
  int srcPin;
  int dstId;
  int dstPin;
  int order;  // delivery order among the wires of one source pin
};

// The wires of one level in the order they were made (the order they are saved in), indexed
// so that wiring and delivery look at the wires of one source, or find one wire, instead of
// walking every wire of the level: by source element, by both ends, and the highest order of
// each source pin. Appending keeps the indexes; any other change leaves them stale until the
// next lookup rebuilds them.
class WireList {
 public:
  using const_iterator = std::vector<Wire>::const_iterator;
  static constexpr std::uint32_t kNone = ~0u;

  WireList() = default;
  explicit WireList(std::vector<Wire> wires) : wires_(std::move(wires)), stale_(true) {}

  const_iterator begin() const { return wires_.begin(); }
  const_iterator end() const { return wires_.end(); }
  std::size_t size() const { return wires_.size(); }
  bool empty() const { return wires_.empty(); }
  const Wire& operator[](std::size_t i) const { return wires_[i]; }

  void Add(const Wire& wire);
  template <class Predicate>
  std::size_t EraseIf(Predicate&& predicate) {
    const std::size_t removed = std::erase_if(wires_, predicate);
    if (removed)
      Invalidate();
    return removed;
  }
  // Changes pins or order of the wires in place.
  template <class Function>
  void Change(Function&& change) {
    for (Wire& wire : wires_)
      change(wire);
    Invalidate();
  }
  void SetOrder(std::uint32_t position, int order) {
    wires_[position].order = order;
    Invalidate();
  }
  // Positions of the wires leaving element `srcId` (0: the boundary), in making order.
  const std::vector<std::uint32_t>& From(int srcId) const;
  // The position of the wire between these pins, or kNone.
  std::uint32_t Find(int srcId, int srcPin, int dstId, int dstPin) const;
  // One more than the highest order among the wires of the source pin; 1 when it has none.
  int NextOrder(int srcId, int srcPin) const;

 private:
  struct Ends {
    int srcId, srcPin, dstId, dstPin;
    bool operator==(const Ends&) const = default;
  };
  struct EndsHash {
    std::size_t operator()(const Ends& e) const {
      std::size_t h = static_cast<std::uint32_t>(e.srcId);
      for (int part : {e.srcPin, e.dstId, e.dstPin})
        h = h * 1000003u ^ static_cast<std::uint32_t>(part);
      return h;
    }
  };
  static std::uint64_t PinKey(int id, int pin) {
    return static_cast<std::uint64_t>(static_cast<std::uint32_t>(id)) << 32 | static_cast<std::uint32_t>(pin);
  }
  void Index(std::uint32_t position) const;
  void Rebuild() const;
  void Invalidate() {
    stale_ = true;
    bySource_.clear();
    byEnds_.clear();
    highestOrder_.clear();
  }

  std::vector<Wire> wires_;
  mutable std::unordered_map<int, std::vector<std::uint32_t>> bySource_;
  mutable std::unordered_map<Ends, std::uint32_t, EndsHash> byEnds_;
  mutable std::unordered_map<std::uint64_t, int> highestOrder_;
  mutable bool stale_ = false;
};

// One final delivery of a routed output, after every boundary has been crossed. A hop to
// TopLevelExit() leaves the top level through diagram output `input`.
struct Hop {
  Element* target;
  Diagram* level;
  int input;
  DirectHandler handler;  // the target's handler of the input on the direct path; null: COM
};

// The hops of one output: [first, last) in the hops of its set.
struct FanOutRange {
  const Hop* first;
  const Hop* last;
};

// The resolved deliveries of every output of one element, valid for one wiring version.
struct FanOutSet {
  // The version of no wiring: the table of an element that has none yet.
  static constexpr unsigned kNoVersion = ~0u;
  unsigned version = 0;
  unsigned outputs = 0;
  std::vector<Hop> hops;
  std::vector<FanOutRange> ranges;  // per output
};

inline constexpr FanOutSet kNoFanOut{FanOutSet::kNoVersion, 0, {}, {}};

// The target of the hops that leave the top level: takes no deliveries.
Element& TopLevelExit();

struct Element {
  int id = 0;
  int kind = KIND_ELEMENTARY;
  int identity = 0;  // kind 1: elementary number; kind 2: diagram number
  Diagram* level = nullptr;

  // Kind 1.
  ComponentNode record{};              // engine record (GetComponentAt(identity, 1))
  std::unique_ptr<OwnedRecords> records;
  GUID libraryClsid{};
  int typeNumber = 0;
  ComPtr<ITolqDll> library;
  ITolqDll* deliveryTarget = nullptr;  // library while it takes deliveries (not: removed, no element)
  // The framework's handler table, agreed on at creation (deliveries go there instead of
  // deliveryTarget's DeliverMessage); no handlers: the COM path. Used only while
  // deliveryTarget is set.
  DirectElementSide direct{};
  std::vector<BYTE> state;             // snapshot of the last load or save
  bool placeholder = false;            // no library: deliveries dropped, `state` saved unchanged
  bool hasSnapshot = false;

  // Kind 2.
  std::unique_ptr<Diagram> inner;

  std::unique_ptr<FanOutSet> fanOutTable;
  const FanOutSet* fanOut = &kNoFanOut;  // fanOutTable once built; never null

  Element() = default;
  ~Element();
  Element(const Element&) = delete;
  Element& operator=(const Element&) = delete;

  bool HasInput(int input, int format) const;
};

// The tab position of a control element, as the editor sets it (stored, no behaviour).
struct TabStop {
  int a = 0;
  int b = 0;
  int c = 0;
  int position = 0;
};

struct Diagram {
  Diagram();
  ~Diagram();

  int number = 1;
  GUID typeId{};
  Diagram* parent = nullptr;
  Element* owner = nullptr;  // the kind-2 element of the parent level; null at the top
  int depth = 0;             // 0 at the top

  ComponentNode boundary{};
  OwnedRecords boundaryRecords;
  ComponentRecord component{};  // {first node of the list, &boundary}

  std::vector<std::unique_ptr<Element>> elements;  // creation order; the editor first
  // Element id -> element. Ids are never reused, so a level's highest id says nothing about
  // its size: a table indexed by id would let one high id commit memory far beyond the model.
  std::unordered_map<int, Element*> byId;
  int nextId = 1;
  WireList wires;
  std::map<int, TabStop> tabs;  // element id -> tab position

  std::vector<ScpuLevelRecord> chain;  // enclosing components, outermost first

  Element* Find(int id) const {
    const auto found = byId.find(id);
    return found == byId.end() ? nullptr : found->second;
  }
  Element* Editor() const { return Find(ENGINE_INSTANCE_PATH_EDITOR); }
  void LinkNode(ComponentNode* node);
  void UnlinkNode(ComponentNode* node);
};

}  // namespace tolq::engine
