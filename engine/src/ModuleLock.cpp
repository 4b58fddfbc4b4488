/*
 * Keeps one process-wide count, changed with interlocked operations so that concurrent locks and
 * unlocks lose no update.
 */
#include "ModuleLock.h"

#include <windows.h>

namespace tolq::engine {

namespace {
LONG g_locks = 0;
}

void LockModule() { InterlockedIncrement(&g_locks); }
void UnlockModule() { InterlockedDecrement(&g_locks); }
bool ModuleInUse() { return g_locks != 0; }

}  // namespace tolq::engine
