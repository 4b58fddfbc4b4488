/*
 * Allocates, grows and frees the C arrays behind a node's descriptor, names and symbol. The
 * constructor registers the descriptor with NodeRegistry, which then carries out the growth of pin
 * tables, and the destructor unregisters it before freeing anything. Pins are appended after
 * Reserve has made room. The output-list heads of a component node are sized separately, by
 * EnsureOutputLists, from table B's capacity.
 */
#include "Records.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "EditingNodes.h"

namespace tolq::engine {

namespace {

// A count of 0 still allocates one zeroed element, so a null result means only that memory ran
// out.
template <class T>
T* Allocate(int count) {
  return static_cast<T*>(std::calloc(count > 0 ? count : 1, sizeof(T)));
}

template <class T>
T* Reallocate(T* old, int oldCount, int newCount) {
  T* grown = static_cast<T*>(std::realloc(old, newCount * sizeof(T)));
  // A failed realloc leaves the old block valid, and the caller still owns it.
  if (!grown)
    return nullptr;
  // realloc leaves the added tail uninitialised, but new entries must start out as null.
  std::memset(grown + oldCount, 0, (newCount - oldCount) * sizeof(T));
  return grown;
}

void FreeTexts(char** texts, int count) {
  if (!texts)
    return;
  for (int i = 0; i < count; ++i)
    std::free(texts[i]);
  std::free(texts);
}

}  // namespace

OwnedRecords::OwnedRecords()
    : descriptor_(Allocate<TypeDescriptor>(1)),
      names_(Allocate<NameRecord>(1)),
      symbol_(Allocate<SymbolRecord>(1)) {
  descriptor_->names = names_;
  descriptor_->pinStyle = PINSTYLE_LINE;
  NodeRegistry::Get().Register(descriptor_, nullptr);
}

OwnedRecords::~OwnedRecords() {
  NodeRegistry::Get().Unregister(descriptor_);
  FreeComments(descriptor_->comments);
  // Names are freed up to the capacity, not the pin count, so that texts in slots beyond the last
  // pin go too.
  const int capacityA = descriptor_->tableA.capacity;
  const int capacityB = descriptor_->tableB.capacity;
  std::free(descriptor_->tableA.pins);
  std::free(descriptor_->tableB.pins);
  std::free(names_->name);
  FreeTexts(names_->tableANames, capacityA);
  FreeTexts(names_->tableBNames, capacityB);
  FreeTexts(names_->functionNames, capacityA > capacityB ? capacityA : capacityB);
  if (descriptor_->vendor) {
    for (char* text : descriptor_->vendor->texts)
      std::free(text);
    std::free(descriptor_->vendor);
  }
  if (symbol_->bitmap)
    DeleteObject(symbol_->bitmap);
  std::free(symbol_->infoText);
  std::free(symbol_->image);
  std::free(symbol_);
  std::free(names_);
  std::free(descriptor_);
}

// Through the registry: editors' nodes may share these arrays by pointer.
// Capacities double from 8, so that a table grown at once has the capacity (and the
// output-list slots) it would have after growing pin by pin.
bool OwnedRecords::Reserve(bool tableA, int count) {
  const PinTable& table = tableA ? descriptor_->tableA : descriptor_->tableB;
  if (count <= table.capacity)
    return true;
  if (count > kMaxPinCapacity)
    return false;
  // From capacity 0, a count of 20 gives 8, 16, then 32. Cutting the result to kMaxPinCapacity
  // still leaves room for count, which was checked against that limit above.
  int capacity = table.capacity < 4 ? 8 : table.capacity;
  while (capacity < count)
    capacity *= 2;
  return NodeRegistry::Get().GrowTable(descriptor_, tableA, std::min(capacity, kMaxPinCapacity));
}

int OwnedRecords::AppendPin(bool tableA, int format) {
  PinTable& table = tableA ? descriptor_->tableA : descriptor_->tableB;
  if (table.count >= table.capacity && !Reserve(tableA, table.count + 1))
    return -1;
  const int index = table.count++;
  // Looked up only after Reserve, since growing may move the pin array.
  PinRecord& pin = table.pins[index];
  pin = PinRecord{};
  pin.index = index;
  pin.flag = 1;
  pin.present = format > 0 ? 1 : 0;
  pin.side = tableA ? PINSIDE_LEFT : PINSIDE_RIGHT;
  pin.x = tableA ? 0.0 : 1.0;
  pin.y = 0.5;
  pin.format = format;
  return index;
}

bool OwnedRecords::SetPins(const int* inputs, int inputCount, const int* outputs, int outputCount) {
  // Both tables are reserved before the first pin is added, so a lack of room shows while the
  // counts are unchanged. The new pins follow those already there; nothing is replaced.
  if (!Reserve(true, descriptor_->tableA.count + inputCount) || !Reserve(false, descriptor_->tableB.count + outputCount))
    return false;
  for (int i = 0; i < inputCount; ++i)
    if (AppendPin(true, inputs[i]) < 0)
      return false;
  for (int i = 0; i < outputCount; ++i)
    if (AppendPin(false, outputs[i]) < 0)
      return false;
  return true;
}

bool EnsureOutputLists(ComponentNode& node) {
  const int wanted = node.descriptor ? node.descriptor->tableB.capacity : 0;
  // The list never shrinks, and a node without one gets an allocation even when no entries are
  // wanted.
  if (wanted <= node.outputListCount && node.outputLists)
    return true;
  ConnectionNode** lists = node.outputLists ? Reallocate(node.outputLists, node.outputListCount, wanted)
                                            : Allocate<ConnectionNode*>(wanted);
  if (!lists)
    return false;
  node.outputLists = lists;
  node.outputListCount = wanted;
  return true;
}

void FreeOutputLists(ComponentNode& node) {
  std::free(node.outputLists);
  node.outputLists = nullptr;
  node.outputListCount = 0;
}

}  // namespace tolq::engine
