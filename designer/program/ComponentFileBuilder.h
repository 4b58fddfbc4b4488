// A class's component file built from its shown symbol: the symbol diagram copied into a new
// instance, the class element wired to its level, the pins of special formats and the
// element's generic pins taken off, the element made the generated library's class, the names
// and the vendor stamp written, and the copy saved under the document's application key.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "DllDesc.h"
#include "engine/include/TolqEngine.h"
#include "ide/core/DocumentRecord.h"
#include "ApplicationKey.h"

namespace tolq::designer {

// What the writer needs of the class symbol; the symbol's own code provides it.
class ClassSymbolChain {
 public:
  virtual ~ClassSymbolChain() = default;
  // Shows the class's symbol: the record of its diagram, null when it could not be shown.
  virtual DocumentRecord* ShowClassSymbol(CDllDesc& doc, CElemDesc& cls) = 0;
  // Gives node `node` of the record's diagram the mirror of its connector tables: false when
  // a node or the system service is missing.
  virtual bool MirrorViewTables(DocumentRecord* record, int node) = 0;
  // Closes the open symbol diagram: false when it was refused.
  virtual bool CloseClassSymbol() = 0;
  // Saves the record's diagram to the path: false when it was not saved.
  virtual bool SaveDiagram(DocumentRecord* record, const char* path) = 0;
};

// Nodes of the symbol diagram and of its copy.
inline constexpr int kEditorNode = 1;
inline constexpr int kClassElementNode = 2;

// The pins of the class's references as the symbol numbered them (-1 none) and their formats
// (the stored ids of the I/O functions' types; 0 without a pin); false when a function or a
// format's type is missing.
struct SymbolPinList {
  std::vector<int> inputs, outputs;
  std::vector<std::int32_t> inputFormats, outputFormats;
};
bool CollectSymbolPins(const CDllDesc& doc, const CElemDesc& cls, SymbolPinList* pins);

// The table of node `from` seen from the other side: `to` takes its inputs as outputs and its
// outputs as inputs, its name record with the two lists exchanged and its flag word.
void MirrorNodeTables(const ComponentNode& from, ComponentNode& to);

// Builds the class's component file at `path` from its symbol (which is closed again): 1
// written (the class's component-file mark cleared), 0 failure.
int BuildComponentFile(CDllDesc& doc, CElemDesc& cls, const std::string& path, SystemService* service,
                       ClassSymbolChain& symbol);

}  // namespace tolq::designer
