// The diagram model of one engine instance: levels (diagrams), their elements and engine
// wires, and the per-output fan-out tables that message delivery walks.
#pragma once
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <map>
#include <memory>
#include <unordered_map>
#include <vector>

#include "base/Handles.h"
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
// so that wiring, removal and delivery look at the wires of one element, or find one wire,
// instead of walking every wire of the level: by source element, by target element, by both
// ends, and the highest order of each source pin. A wire is addressed by its position, which
// stays valid until the wire goes: removing marks the place as a hole and takes the wire out
// of the indexes; the holes are squeezed out (and the indexes built again) once they outnumber
// the wires, so a removal costs the wires of the elements it touches, not the level's.
// Changing pins in place leaves the indexes stale until the next lookup rebuilds them.
class WireList {
 public:
  static constexpr std::uint32_t kNone = ~0u;

  // Walks the wires in making order, passing over the holes.
  class const_iterator {
   public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = Wire;
    using difference_type = std::ptrdiff_t;
    using pointer = const Wire*;
    using reference = const Wire&;

    const_iterator() = default;
    const_iterator(const Wire* at, const Wire* end) : at_(at), end_(end) { Skip(); }
    reference operator*() const { return *at_; }
    pointer operator->() const { return at_; }
    const_iterator& operator++() {
      ++at_;
      Skip();
      return *this;
    }
    const_iterator operator++(int) {
      const_iterator before = *this;
      ++*this;
      return before;
    }
    bool operator==(const const_iterator& other) const { return at_ == other.at_; }

   private:
    void Skip() {
      while (at_ != end_ && IsHole(*at_))
        ++at_;
    }
    const Wire* at_ = nullptr;
    const Wire* end_ = nullptr;
  };

  WireList() = default;
  explicit WireList(std::vector<Wire> wires) : wires_(std::move(wires)), stale_(true) { DropHoles(); }

  const_iterator begin() const { return {wires_.data(), wires_.data() + wires_.size()}; }
  const_iterator end() const { return {wires_.data() + wires_.size(), wires_.data() + wires_.size()}; }
  std::size_t size() const { return wires_.size() - holes_; }
  bool empty() const { return size() == 0; }
  // The wire at a position that From or Find gave.
  const Wire& operator[](std::size_t position) const { return wires_[position]; }

  void Add(const Wire& wire);
  template <class Predicate>
  std::size_t EraseIf(Predicate&& predicate) {
    std::size_t removed = 0;
    for (std::uint32_t i = 0; i < wires_.size(); ++i)
      if (!IsHole(wires_[i]) && predicate(static_cast<const Wire&>(wires_[i]))) {
        Erase(i);
        ++removed;
      }
    Squeeze();
    return removed;
  }
  // Removes the wires from and to element `id`; the count removed.
  std::size_t EraseOf(int id);
  // Changes pins or order of the wires in place.
  template <class Function>
  void Change(Function&& change) {
    for (Wire& wire : wires_)
      if (!IsHole(wire))
        change(wire);
    Invalidate();
  }
  void SetOrder(std::uint32_t position, int order);
  // Positions of the wires leaving element `srcId` (0: the boundary), in making order.
  const std::vector<std::uint32_t>& From(int srcId) const;
  // The position of the wire between these pins, or kNone.
  std::uint32_t Find(int srcId, int srcPin, int dstId, int dstPin) const;
  // One more than the highest order among the wires of the source pin; 1 when it has none.
  int NextOrder(int srcId, int srcPin) const;

 private:
  // A hole's source id; no element has it.
  static constexpr int kHoleId = -0x7fffffff - 1;
  static bool IsHole(const Wire& w) { return w.srcId == kHoleId; }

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
  // Source pins by id and pin. The standard hash of a 64-bit key keeps only its low word
  // where size_t is 32 bits wide, which would put every source's pin 0 into one bucket.
  struct PinKey {
    int id, pin;
    bool operator==(const PinKey&) const = default;
  };
  struct PinKeyHash {
    std::size_t operator()(const PinKey& k) const {
      return static_cast<std::uint32_t>(k.id) * 2654435761u ^ static_cast<std::uint32_t>(k.pin);
    }
  };
  // The positions of one element's wires, in making order; `holes` of them are removed
  // wires, dropped at the next look.
  struct Positions {
    std::vector<std::uint32_t> positions;
    std::uint32_t holes = 0;
  };
  // Highest order of a source pin; `known` false after the wire that had it went.
  struct Highest {
    int order;
    bool known;
  };

  void Index(std::uint32_t position) const;
  void Rebuild() const;
  void Erase(std::uint32_t position);
  void Squeeze();
  void DropHoles();
  void Invalidate() {
    stale_ = true;
    bySource_.clear();
    byTarget_.clear();
    byEnds_.clear();
    highestOrder_.clear();
  }

  std::vector<Wire> wires_;
  std::size_t holes_ = 0;
  mutable std::unordered_map<int, Positions> bySource_;
  mutable std::unordered_map<int, Positions> byTarget_;
  mutable std::unordered_map<Ends, std::uint32_t, EndsHash> byEnds_;
  mutable std::unordered_map<PinKey, Highest, PinKeyHash> highestOrder_;
  mutable bool stale_ = false;
};

// One final delivery of a routed output, after every boundary has been crossed. A hop to
// TopLevelExit() leaves the top level through diagram output `input`; a hop with no target
// ends the hops of an output.
struct Hop {
  Element* target;
  Diagram* level;
  int input;
  DirectHandler handler;  // the target's handler of the input on the direct path; null: COM
};

// The resolved deliveries of every output of one element, valid for one wiring version.
struct FanOutSet {
  // The version of no wiring: the table of an element that has none yet.
  static constexpr unsigned kNoVersion = ~0u;
  unsigned version = 0;
  unsigned outputs = 0;
  // Every output's hops in wire order, each output's closed by a hop with no target, so that
  // a walk needs no bound besides the hop it reads anyway.
  std::vector<Hop> hops;
  std::vector<const Hop*> firsts;  // per output, its first hop in `hops`
  // The dispatcher's route stamp when the table was last found current for the short path
  // (renewed by Dispatcher::NewRouteStamp on every change); 0: never.
  unsigned stamp = 0;
};

inline constexpr FanOutSet kNoFanOut{FanOutSet::kNoVersion, 0, {}, {}};

// The target of the hops that leave the top level: takes no deliveries.
Element& TopLevelExit();

struct Element {
  int id = 0;
  int kind = KIND_ELEMENTARY;
  int identity = 0;  // kind 1: elementary number; kind 2: diagram number
  Diagram* level = nullptr;
  unsigned sequence = 0;  // place in the level's making order (Diagram::Append)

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

// The elements of a level in making order (`Element::sequence` rises along it). Take hands
// one out by its place in that order without moving the rest: its slot becomes a hole that
// keeps its place, and the holes are closed up in one pass at the next look at the list (or
// once they outnumber the elements). Removing a set of elements one by one so costs one pass
// over the level, not one per element. Reading the list (begin, size, front, ...) never sees
// a hole; an iteration over it must not take elements out while it runs.
class ElementList {
 public:
  using Items = std::vector<std::unique_ptr<Element>>;

  // Appends an element whose sequence is above every listed one.
  void push_back(std::unique_ptr<Element> element);
  // The element out of the list; null when it is not listed.
  std::unique_ptr<Element> Take(const Element* element);
  // Gives the listed elements, in their present order, sequence numbers from `next` on.
  void Renumber(unsigned& next);

  Items::iterator begin() { return Squeezed().begin(); }
  Items::iterator end() { return Squeezed().end(); }
  Items::const_iterator begin() const { return Squeezed().begin(); }
  Items::const_iterator end() const { return Squeezed().end(); }
  std::size_t size() const { return items_.size() - holes_; }
  bool empty() const { return size() == 0; }
  const std::unique_ptr<Element>& front() const { return Squeezed().front(); }
  const std::unique_ptr<Element>& operator[](std::size_t i) const { return Squeezed()[i]; }
  // Releases the last element (the list's own order of release).
  void pop_back();

 private:
  Items& Squeezed() const;

  // Closing the holes up changes no element, only where the list keeps them: the reading
  // members above are const to their callers.
  mutable Items items_;
  mutable std::vector<unsigned> order_;  // the sequence of each slot, holes included
  mutable std::size_t holes_ = 0;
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

  ElementList elements;  // creation order; the editor first
  unsigned nextSequence = 0;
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
  // Appends to `elements`; Take finds an element there without walking the list and
  // hands it out of it (null when it is not this level's). LinkNode walks the node list to
  // its end (others link and unlink there too, so no end is kept between calls): a caller
  // linking many nodes keeps a NodeTail.
  void Append(std::unique_ptr<Element> element);
  std::unique_ptr<Element> Take(const Element* element);
  void LinkNode(ComponentNode* node);
  void UnlinkNode(ComponentNode* node);
};

}  // namespace tolq::engine
