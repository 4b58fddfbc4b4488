// Counts the engine DLL's live objects and server locks for DllCanUnloadNow.
#pragma once

namespace tolq::engine {

void LockModule();
void UnlockModule();
bool ModuleInUse();

// Held by every COM object the engine hands out, for the object's lifetime.
class ModuleReference {
 public:
  ModuleReference() { LockModule(); }
  ModuleReference(const ModuleReference&) { LockModule(); }
  ModuleReference& operator=(const ModuleReference&) = default;
  ~ModuleReference() { UnlockModule(); }
};

}  // namespace tolq::engine
