// Engine node memory of a symbol diagram for the tests that read and change it as the
// designer does: a node with its descriptor, its two pin tables, a wire list per table-B pin
// and its name record.
#pragma once
#include <vector>

#include "engine/include/TolqEngine.h"

namespace tolq::testing {

inline constexpr int kSymbolPinCount = 3;

// Pin format of entry `pin`, different per pin so that a moved entry shows where it went.
inline constexpr int SymbolPinFormat(int pin) { return FORMAT_DESIGNER_USER_FIRST + pin; }

struct SymbolNode {
  explicit SymbolNode(int elementId, int tableBPins = kSymbolPinCount, int tableAPins = kSymbolPinCount)
      : outputs(tableAPins), inputs(tableBPins), lists(tableBPins), tableANames(tableAPins), tableBNames(tableBPins) {
    node.elementId = elementId;
    node.descriptor = &descriptor;
    Lay(descriptor.tableA, outputs);
    Lay(descriptor.tableB, inputs);
    node.outputListCount = tableBPins;
    node.outputLists = lists.data();
    names = NameRecord{nullptr, tableANames.data(), tableBNames.data(), nullptr};
    descriptor.names = &names;
  }
  SymbolNode(const SymbolNode&) = delete;
  SymbolNode& operator=(const SymbolNode&) = delete;

  ComponentNode node{};
  TypeDescriptor descriptor{};
  std::vector<PinRecord> outputs;  // table A
  std::vector<PinRecord> inputs;   // table B
  std::vector<ConnectionNode*> lists;
  std::vector<char*> tableANames, tableBNames;
  NameRecord names{};

 private:
  static void Lay(PinTable& table, std::vector<PinRecord>& pins) {
    table.capacity = static_cast<int>(pins.size());
    table.count = table.capacity;
    table.pins = pins.data();
    for (int pin = 0; pin < table.count; ++pin)
      pins[pin] = PinRecord{pin, 1, 1, 0, 0.0, 0.0, SymbolPinFormat(pin), 0};
  }
};

}  // namespace tolq::testing
