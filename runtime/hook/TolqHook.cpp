#include "TolqHook.h"

namespace {

// Shared between every process that loads the library; read and written without locks (one
// writer, before the events of interest).
ExtToolListenerData g_listener __attribute__((section(".SHARDAT"), shared)) = {0, 0, 0, 0};

HHOOK StoredHook() { return reinterpret_cast<HHOOK>(static_cast<uintptr_t>(g_listener.hook)); }

}  // namespace

extern "C" {

BOOL WINAPI DllMain(HINSTANCE, DWORD, void*) { return TRUE; }

int WINAPI initExtToolListener(DWORD processId, HWND window, HHOOK hook, UINT message) {
  g_listener.processId = processId;
  g_listener.window = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(window));
  g_listener.hook = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(hook));
  g_listener.message = message;
  return 0;
}

// A destroyed top-level window of the watched process is told without waiting for the
// receiver: a hung receiver would otherwise stall every hooked process.
LRESULT CALLBACK extToolListener(int code, WPARAM wParam, LPARAM lParam) {
  if (g_listener.hook == 0)
    return 0;
  if (code == HSHELL_WINDOWDESTROYED) {
    DWORD owner = 0;
    GetWindowThreadProcessId(reinterpret_cast<HWND>(wParam), &owner);
    if (owner != 0 && owner == g_listener.processId)
      SendNotifyMessageA(reinterpret_cast<HWND>(static_cast<uintptr_t>(g_listener.window)), g_listener.message, 0,
                         0);
  }
  return CallNextHookEx(StoredHook(), code, wParam, lParam);
}

}  // extern "C"
