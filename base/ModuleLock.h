// Counts a module's live COM objects and server locks for DllCanUnloadNow.
//
// Every module (the engine DLL, each component library) links its own copy of this count.
// Objects and locks may come and go on any thread, and DllCanUnloadNow may be asked from
// another one: the count changes only through interlocked operations.
#pragma once
#include <windows.h>

namespace tolq {

void LockModule();
void UnlockModule();
// Live objects plus server locks of this module.
LONG ModuleLockCount();
inline bool ModuleInUse() { return ModuleLockCount() != 0; }

// Held by every COM object a module hands out, for the object's lifetime.
class ModuleReference {
 public:
  ModuleReference() { LockModule(); }
  ModuleReference(const ModuleReference&) { LockModule(); }
  ModuleReference& operator=(const ModuleReference&) = default;
  ~ModuleReference() { UnlockModule(); }
};

}  // namespace tolq
