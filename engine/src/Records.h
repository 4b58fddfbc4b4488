// Engine-owned records of one node: type descriptor, name record, symbol record and the pin
// arrays. Arrays are C allocations so that the node operations of the system service can
// grow them in place; descriptors that the editor makes share them by pointer.
#pragma once
#include "TolqEngine.h"

namespace tolq::engine {

class OwnedRecords {
 public:
  OwnedRecords();
  ~OwnedRecords();
  OwnedRecords(const OwnedRecords&) = delete;
  OwnedRecords& operator=(const OwnedRecords&) = delete;

  TypeDescriptor* descriptor() const { return descriptor_; }
  NameRecord* names() const { return names_; }
  SymbolRecord* symbol() const { return symbol_; }

  // Appends a pin (flagged; present when the format is positive) to table A or B, growing
  // the pin and name arrays when needed; returns its index, or -1 (nothing changed) when the
  // table holds kMaxPinCapacity pins or memory runs out.
  int AppendPin(bool tableA, int format);
  // Grows table A or B to hold `count` pins at once; false when count is above
  // kMaxPinCapacity or memory runs out (nothing changed then).
  bool Reserve(bool tableA, int count);
  // Lays the framework pins of a node: table A gets `inputs`, table B `outputs`; false when a
  // pin could not be appended.
  bool SetPins(const int* inputs, int inputCount, const int* outputs, int outputCount);

  TypeDescriptor* descriptor_;
  NameRecord* names_;
  SymbolRecord* symbol_;
};

// Output-list heads of an engine record: one per table-B capacity entry; false (the node
// as it was) when memory runs out.
bool EnsureOutputLists(ComponentNode& node);
void FreeOutputLists(ComponentNode& node);

}  // namespace tolq::engine
