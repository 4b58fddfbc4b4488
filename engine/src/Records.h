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
  // the pin and name arrays when needed; returns its index.
  int AppendPin(bool tableA, int format);
  // Lays the framework pins of a node: table A gets `inputs`, table B `outputs`.
  void SetPins(const int* inputs, int inputCount, const int* outputs, int outputCount);

 private:
  void Grow(bool tableA, int capacity);

  TypeDescriptor* descriptor_;
  NameRecord* names_;
  SymbolRecord* symbol_;
};

// Output-list heads of an engine record: one per table-B capacity entry.
void EnsureOutputLists(ComponentNode& node);
void FreeOutputLists(ComponentNode& node);

}  // namespace tolq::engine
