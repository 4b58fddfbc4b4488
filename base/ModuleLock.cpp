/*
 * Three interlocked functions share one counter.
 */
#include "ModuleLock.h"

namespace tolq {

namespace {
LONG g_locks = 0;
}

void LockModule() { InterlockedIncrement(&g_locks); }
void UnlockModule() { InterlockedDecrement(&g_locks); }
// Swaps 0 for 0: an atomic read that changes nothing.
LONG ModuleLockCount() { return InterlockedCompareExchange(&g_locks, 0, 0); }

}  // namespace tolq
