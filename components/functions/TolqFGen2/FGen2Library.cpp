#include "FGen2Library.h"

#include <algorithm>
#include <new>
#include <utility>
#include <vector>

#include "FormulaElements.h"

namespace tolq::fgen2 {

namespace {

// Used on the user-interface thread only, as every element of the library.
std::vector<std::pair<const void*, const FormulaHolder*>> gHolders;
std::vector<const void*> gInFlight;

}  // namespace

HRESULT CreateFGen2Element(int type, CElemObjectUnknown** element) {
  switch (type) {
    case kTypeKonverter: *element = new (std::nothrow) CKonverter; return S_OK;
    case kTypeCalculator: *element = new (std::nothrow) CCalculator; return S_OK;
    default: return E_FAIL;
  }
}

void RegisterHolder(const void* identity, const FormulaHolder* holder) {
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

InFlight::InFlight(const void* datum) : datum_(datum) { gInFlight.push_back(datum); }

InFlight::~InFlight() {
  const auto found = std::find(gInFlight.rbegin(), gInFlight.rend(), datum_);
  if (found != gInFlight.rend())
    gInFlight.erase(std::next(found).base());
}

bool InFlight::Contains(const void* datum) {
  return datum && std::find(gInFlight.begin(), gInFlight.end(), datum) != gInFlight.end();
}

}  // namespace tolq::fgen2
