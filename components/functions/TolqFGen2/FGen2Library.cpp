/*
 * Creates the library's elements by type number and keeps the table that turns a pointer received
 * in a message back into a formula component. Components enter themselves when constructed and
 * leave when destroyed. A lookup compares the pointer without dereferencing it, so an unregistered
 * one just yields null.
 */
#include "FGen2Library.h"

#include <algorithm>
#include <new>
#include <utility>
#include <vector>

#include "FormulaComponent.h"
#include "FormulaElements.h"

namespace tolq::fgen2 {

namespace {

// Used on the user-interface thread only, as every element of the library.
std::vector<std::pair<const void*, const FormulaHolder*>> gHolders;

}  // namespace

HRESULT CreateFGen2Element(int type, CElemObjectUnknown** element) {
  switch (type) {
    case kTypeGenerator: *element = new (std::nothrow) CGenerator; return S_OK;
    case kTypeKonverter: *element = new (std::nothrow) CKonverter; return S_OK;
    case kTypeCalculator: *element = new (std::nothrow) CCalculator; return S_OK;
    default: return E_FAIL;
  }
}

void RegisterHolder(const void* identity, const FormulaHolder* holder) {
  // Removing first keeps one entry per pointer, so registering again replaces the holder.
  UnregisterHolder(identity);
  gHolders.emplace_back(identity, holder);
}

void UnregisterHolder(const void* identity) {
  std::erase_if(gHolders, [identity](const auto& entry) { return entry.first == identity; });
}

const FormulaHolder* FindHolder(const void* identity) {
  for (const auto& [key, holder] : gHolders) {
    if (key == identity)
      return holder;
  }
  return nullptr;
}

}  // namespace tolq::fgen2
