// What the user changed on the class symbol, taken back into the current class: a pin moved
// on the symbol's frame gives its function reference the new side and placement, a pin
// renamed there gives it the new name. The symbol's root keeps the pins in the engine's node
// memory, the inputs in table B and the outputs in table A, their names in the name record.
#pragma once
#include <cstdint>

#include "DllDesc.h"
#include "engine/include/TolqEngine.h"
#include "ide/core/DocumentRecord.h"

namespace tolq::designer {

// The value of the editor's change notice (host request 1033) about its diagram.
inline constexpr std::int32_t kSymbolPinsMoved = 1;
inline constexpr std::int32_t kSymbolNamesChanged = 2;
inline constexpr std::int32_t kSymbolConnectionEdited = 3;

// Every function reference of the class whose root pin lies inside its table and shows a face
// takes that pin's side and placement (or its name). The tables are read only when they are
// sound (count within capacity, entries present); damaged ones give nothing. Returns the
// number of pin sides taken.
int TakeSymbolPlacements(CDllDesc& doc, CElemDesc& cls, const ComponentNode* root);
int TakeSymbolNames(CDllDesc& doc, CElemDesc& cls, const ComponentNode* root);

// The symbol diagram's root read back into the current class; nothing unless `symbol` is the
// open class symbol and a class is current.
void OnSymbolPinsMoved(DocumentRecord* symbol);
void OnSymbolNamesChanged(DocumentRecord* symbol);
// A change notice of a diagram's editor: the pin placements or names of the class symbol.
void OnSymbolChanged(DocumentRecord* record, std::int32_t value);

}  // namespace tolq::designer
