/*
 * Walks the range with VirtualQuery, one step per region of like pages, and gives up at the first
 * region that cannot be read.
 */
#include "ReadableMemory.h"

#include <windows.h>

#include <cstdint>

namespace tolq {

namespace {

constexpr DWORD kReadableProtection =
    PAGE_READONLY | PAGE_READWRITE | PAGE_WRITECOPY | PAGE_EXECUTE_READ | PAGE_EXECUTE_READWRITE |
    PAGE_EXECUTE_WRITECOPY;

}  // namespace

bool IsReadableRange(const void* address, std::size_t size) {
  if (size == 0)
    return true;
  const uintptr_t start = reinterpret_cast<uintptr_t>(address);
  // In 32 bits, start 0xFFFFFFF0 with size 0x20 would end at 0x10, below its start.
  if (start == 0 || start + size < start)
    return false;
  const uintptr_t end = start + size;
  uintptr_t at = start;
  while (at < end) {
    MEMORY_BASIC_INFORMATION info{};
    if (VirtualQuery(reinterpret_cast<const void*>(at), &info, sizeof info) != sizeof info)
      return false;
    if (info.State != MEM_COMMIT || (info.Protect & (PAGE_GUARD | PAGE_NOACCESS)) ||
        !(info.Protect & kReadableProtection))
      return false;
    const uintptr_t regionEnd = reinterpret_cast<uintptr_t>(info.BaseAddress) + info.RegionSize;
    // Each round must move forward, or the loop would never end.
    if (regionEnd <= at)
      return false;
    at = regionEnd;
  }
  return true;
}

}  // namespace tolq
