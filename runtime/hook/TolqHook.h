// The shell-hook library: tells a program when a window of another process it watches is
// destroyed. The program installs extToolListener as a system-wide shell hook and hands
// initExtToolListener what to watch; the hook runs in every process that gets shell events,
// so the four values live in a section that all of them share.
#pragma once
#include <windows.h>

#include <cstddef>
#include <cstdint>

// The shared section ".SHARDAT", 16 bytes, all 0 until initExtToolListener.
struct ExtToolListenerData {
  uint32_t processId;  // the process whose windows are watched
  uint32_t window;     // the window told of a destroyed window
  uint32_t hook;       // the installed hook, to chain to; 0: not initialised
  uint32_t message;    // the message it is told with (wParam and lParam 0)
};
static_assert(sizeof(ExtToolListenerData) == 16);
static_assert(offsetof(ExtToolListenerData, processId) == 0);
static_assert(offsetof(ExtToolListenerData, window) == 4);
static_assert(offsetof(ExtToolListenerData, hook) == 8);
static_assert(offsetof(ExtToolListenerData, message) == 12);

inline constexpr char kExtToolListenerSection[] = ".SHARDAT";

extern "C" {
int WINAPI initExtToolListener(DWORD processId, HWND window, HHOOK hook, UINT message);
LRESULT CALLBACK extToolListener(int code, WPARAM wParam, LPARAM lParam);
}
