// Entry point of the run-time library: keeps its module handle, and ends an embedded run
// time that its caller did not end.
#include <windows.h>

#include "RuntimeHost.h"
#include "ide/core/DocumentRecord.h"

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
  using namespace tolq::rt;
  if (reason == DLL_PROCESS_ATTACH) {
    Runtime().module = instance;
    DisableThreadLibraryCalls(instance);
  } else if (reason == DLL_PROCESS_DETACH) {
    if (Runtime().mode == kStubModeEmbedded && (Runtime().pumpFlag || FirstDocumentRecord())) {
      // Unloaded without the last leave: the library goes now, whatever its caller's thread
      // does next, so the pump does not wait for that thread (see RuntimeState).
      Runtime().callerReturned = nullptr;
      StopRuntime();
    }
    if (HANDLE wanted = Runtime().cyclesWanted) {
      Runtime().cyclesWanted = nullptr;
      CloseHandle(wanted);  // kept for a pump that ended by itself
    }
  }
  return TRUE;
}
