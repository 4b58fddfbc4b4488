#include "Records.h"

#include <cstdlib>
#include <cstring>

#include "EditingNodes.h"

namespace tolq::engine {

namespace {

template <class T>
T* Allocate(int count) {
  return static_cast<T*>(std::calloc(count > 0 ? count : 1, sizeof(T)));
}

template <class T>
T* Reallocate(T* old, int oldCount, int newCount) {
  T* grown = static_cast<T*>(std::realloc(old, newCount * sizeof(T)));
  if (!grown)
    return nullptr;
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
void OwnedRecords::Grow(bool tableA, int capacity) {
  const PinTable& table = tableA ? descriptor_->tableA : descriptor_->tableB;
  if (capacity > table.capacity && !NodeRegistry::Get().GrowTable(descriptor_, tableA, capacity))
    std::abort();  // out of memory in a record the callers read in place
}

int OwnedRecords::AppendPin(bool tableA, int format) {
  PinTable& table = tableA ? descriptor_->tableA : descriptor_->tableB;
  if (table.count >= table.capacity)
    Grow(tableA, table.capacity < 4 ? 8 : table.capacity * 2);
  const int index = table.count++;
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

void OwnedRecords::SetPins(const int* inputs, int inputCount, const int* outputs, int outputCount) {
  for (int i = 0; i < inputCount; ++i)
    AppendPin(true, inputs[i]);
  for (int i = 0; i < outputCount; ++i)
    AppendPin(false, outputs[i]);
}

void EnsureOutputLists(ComponentNode& node) {
  const int wanted = node.descriptor ? node.descriptor->tableB.capacity : 0;
  if (wanted <= node.outputListCount && node.outputLists)
    return;
  ConnectionNode** lists = node.outputLists ? Reallocate(node.outputLists, node.outputListCount, wanted)
                                            : Allocate<ConnectionNode*>(wanted);
  if (!lists)
    std::abort();
  node.outputLists = lists;
  node.outputListCount = wanted;
}

void FreeOutputLists(ComponentNode& node) {
  std::free(node.outputLists);
  node.outputLists = nullptr;
  node.outputListCount = 0;
}

}  // namespace tolq::engine
