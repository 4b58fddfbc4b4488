// Bytes in use on the C run-time heap, where the engine's records and objects live: what a
// load committed is the difference before and after it (tests of budgets, benchmarks).
#pragma once
#include <malloc.h>

namespace tolq::engine::testing {

inline double HeapBytesInUse() {
  _HEAPINFO entry{};
  double used = 0;
  while (_heapwalk(&entry) == _HEAPOK)
    if (entry._useflag == _USEDENTRY)
      used += double(entry._size);
  return used;
}

}  // namespace tolq::engine::testing
