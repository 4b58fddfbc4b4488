#include "Records.h"

#include <cstdlib>
#include <cstring>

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
}

OwnedRecords::~OwnedRecords() {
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

void OwnedRecords::Grow(bool tableA, int capacity) {
  PinTable& table = tableA ? descriptor_->tableA : descriptor_->tableB;
  if (capacity <= table.capacity)
    return;
  const int old = table.capacity;
  const int oldFunctions = descriptor_->tableA.capacity > descriptor_->tableB.capacity
                               ? descriptor_->tableA.capacity
                               : descriptor_->tableB.capacity;
  char**& names = tableA ? names_->tableANames : names_->tableBNames;
  PinRecord* pins = table.pins ? Reallocate(table.pins, old, capacity) : Allocate<PinRecord>(capacity);
  char** grownNames = names ? Reallocate(names, old, capacity) : Allocate<char*>(capacity);
  if (!pins || !grownNames)
    std::abort();  // out of memory in a record the callers read in place
  table.pins = pins;
  names = grownNames;
  table.capacity = capacity;
  if (capacity > oldFunctions) {
    char** functions = names_->functionNames ? Reallocate(names_->functionNames, oldFunctions, capacity)
                                             : Allocate<char*>(capacity);
    if (!functions)
      std::abort();
    names_->functionNames = functions;
  }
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
