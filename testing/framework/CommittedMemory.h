// Memory the process has committed for itself (its commit charge), in bytes: the committed
// private regions of its address space, as the system's own walk of it reports them.
//
// Not the process counters' PagefileUsage: under an emulator that is the host's resident
// memory of the emulator process, its cache of translated code included, which grows in steps
// of a huge page (2 MB) whenever the emulator translates new code, at moments the machine's
// load decides. Tests that a released thing gives its memory back compare this figure.
#pragma once
#include <windows.h>

namespace tolq::testing {

inline double CommittedBytes() {
  double committed = 0;
  MEMORY_BASIC_INFORMATION region{};
  for (const char* at = nullptr; VirtualQuery(at, &region, sizeof region) == sizeof region;) {
    if (region.State == MEM_COMMIT && region.Type == MEM_PRIVATE)
      committed += double(region.RegionSize);
    const char* next = static_cast<const char*>(region.BaseAddress) + region.RegionSize;
    if (next <= at)
      break;  // the top of the address space
    at = next;
  }
  return committed;
}

}  // namespace tolq::testing
