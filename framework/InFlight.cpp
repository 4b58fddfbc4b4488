/*
 * Keeps a stack of the pointers being sent: the constructor pushes, the destructor removes,
 * Contains searches.
 */
#include "InFlight.h"

#include <algorithm>
#include <iterator>
#include <vector>

namespace tolq {

namespace {
std::vector<const void*>& Sending() {
  static std::vector<const void*> sending;
  return sending;
}
}  // namespace

InFlight::InFlight(const void* datum) : datum_(datum) { Sending().push_back(datum); }

// Searches from the back, so when one datum is sent twice, nested, the outer send's entry stays.
InFlight::~InFlight() {
  std::vector<const void*>& sending = Sending();
  const auto found = std::find(sending.rbegin(), sending.rend(), datum_);
  if (found != sending.rend())
    sending.erase(std::next(found).base());
}

bool InFlight::Contains(const void* datum) {
  const std::vector<const void*>& sending = Sending();
  return datum && std::find(sending.begin(), sending.end(), datum) != sending.end();
}

}  // namespace tolq
