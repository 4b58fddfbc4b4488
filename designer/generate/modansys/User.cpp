// The library's own start and end: the framework's DllMain calls LibraryDllMain after its own
// work. Add what the library needs when a process attaches or detaches.
#include "TolqSystem.h"

BOOL LibraryDllMain(HINSTANCE instance, DWORD reason, LPVOID reserved)
{
  (void)instance;
  (void)reason;
  (void)reserved;
  return TRUE;
}
