// The class symbol's pins, moved or renamed by the user in the symbol diagram, read back into
// the current class's function references.
#include "designer/program/SymbolReadBack.h"

#include <string>

#include "designer/program/ClassSymbol.h"
#include "designer/program/DesignerFrame.h"
#include "designer/program/MainPanel.h"
#include "designer/program/SymbolPins.h"

namespace tolq::designer {
namespace {

// One side of a function reference and the root's table that holds its pin.
struct ShownPin {
  bool input;
  CFuncRef& ref;
  const PinRecord& pin;
  char* const* names;  // the table's name array, null when it has none
  int index;
};

// Calls `take` for every reference side whose root pin lies inside its (sound) table and shows
// a face; returns how many there were. Nothing is read from a damaged table.
template <class Take>
int ForEachShownPin(CElemDesc& cls, const ComponentNode* root, Take take) {
  if (!root || !root->descriptor)
    return 0;
  const TypeDescriptor& tables = *root->descriptor;
  if (!SoundTable(tables.tableA) || !SoundTable(tables.tableB))
    return 0;
  const NameRecord* names = tables.names;
  int taken = 0;
  for (CFuncRef* ref : cls.funcRefs.As<CFuncRef>()) {
    // The root's inputs are its table B, its outputs table A.
    const struct {
      bool input;
      std::int32_t index;
      const PinTable& table;
      char* const* names;
    } sides[] = {{true, RootPin(ref->inputConnector), tables.tableB, names ? names->tableBNames : nullptr},
                 {false, RootPin(ref->outputConnector), tables.tableA, names ? names->tableANames : nullptr}};
    for (const auto& side : sides) {
      if (side.index < 0 || side.index >= side.table.count || !side.table.pins[side.index].present)
        continue;
      take(ShownPin{side.input, *ref, side.table.pins[side.index], side.names, side.index});
      ++taken;
    }
  }
  return taken;
}

}  // namespace

int TakeSymbolPlacements(CDllDesc& doc, CElemDesc& cls, const ComponentNode* root) {
  return ForEachShownPin(cls, root, [&](const ShownPin& shown) {
    if (shown.input)
      doc.SetInputPin(cls, shown.ref, shown.pin.side, shown.pin.x, shown.pin.y);
    else
      doc.SetOutputPin(cls, shown.ref, shown.pin.side, shown.pin.x, shown.pin.y);
  });
}

int TakeSymbolNames(CDllDesc& doc, CElemDesc& cls, const ComponentNode* root) {
  if (!root || !root->descriptor || !root->descriptor->names)
    return 0;
  int taken = 0;
  ForEachShownPin(cls, root, [&](const ShownPin& shown) {
    if (!shown.names)
      return;  // a table without names keeps the references' names
    // The engine keeps no empty texts: a pin without a name has a null one.
    const char* name = shown.names[shown.index];
    const std::string text = name ? name : "";
    if (shown.input)
      doc.SetInputName(cls, shown.ref, text);
    else
      doc.SetOutputName(cls, shown.ref, text);
    ++taken;
  });
  return taken;
}

namespace {

// The open class symbol's root read into the current class; nothing for another diagram or
// without a current class.
void TakeFromSymbol(DocumentRecord* symbol, int (*take)(CDllDesc&, CElemDesc&, const ComponentNode*)) {
  CDllDesc* doc = Designer().document.get();
  CElemDesc* cls = Panel().currentClass;
  if (!symbol || symbol != SymbolDocument() || !doc || !cls)
    return;
  if (const ComponentNode* root = GetComponentNode(symbol, kSymbolRootNode))
    take(*doc, *cls, root);
}

}  // namespace

void OnSymbolPinsMoved(DocumentRecord* symbol) { TakeFromSymbol(symbol, TakeSymbolPlacements); }
void OnSymbolNamesChanged(DocumentRecord* symbol) { TakeFromSymbol(symbol, TakeSymbolNames); }

void OnSymbolChanged(DocumentRecord* record, std::int32_t value) {
  switch (value) {
    case kSymbolPinsMoved:
      OnSymbolPinsMoved(record);
      break;
    case kSymbolNamesChanged:
      OnSymbolNamesChanged(record);
      break;
    case kSymbolConnectionEdited:  // the wires of the symbol are the layout's
    default:
      break;
  }
}

}  // namespace tolq::designer
