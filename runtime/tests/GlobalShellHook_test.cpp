// The shell-hook library installed as a real system-wide shell hook: the system loads it into
// another process, where its procedure sees that process's windows go and tells this
// process's window. Alone: while the hook is in place, every process of the display loads the
// library.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "testing/staged/BuiltProgram.h"
#include "base/Handles.h"

namespace tolq::testing {
namespace {

constexpr UINT kToldMessage = WM_APP + 23;
int g_told = 0;

LRESULT CALLBACK CountingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == kToldMessage)
    ++g_told;
  return DefWindowProcA(window, message, wParam, lParam);
}

using Init = int(WINAPI*)(DWORD, HWND, HHOOK, UINT);

// Starts the probe, which opens and destroys a top-level window, with the hook told to watch
// `watch(probe's process id)`; handles this thread's messages until it has ended and a moment
// longer (the notifications are posted without waiting). How many times the window was told.
template <class Watch>
int ToldWhileProbeRuns(Watch watch) {
  constexpr DWORD kAfterEnd = 1000;
  std::string line = "\"" + BuildTreePath(HOOK_PROBE_FILE) + "\" -window";
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, CREATE_SUSPENDED, nullptr, nullptr, &startup,
                      &process))
    return -1;
  g_told = 0;
  watch(process.dwProcessId);
  ResumeThread(process.hThread);
  auto pump = [] {
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE))
      DispatchMessageA(&message);
  };
  while (MsgWaitForMultipleObjects(1, &process.hProcess, FALSE, kProgramTimeout, QS_ALLINPUT) == WAIT_OBJECT_0 + 1)
    pump();
  for (const DWORD end = GetTickCount(); GetTickCount() - end < kAfterEnd; Sleep(10))
    pump();
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return g_told;
}

TEST(GlobalShellHook, AWindowOfTheWatchedProcessGoingIsToldAcrossProcesses) {
  tolq::UniqueModule library(LoadLibraryA(BuildTreePath(TOLQ_HOOK_FILE).c_str()));
  ASSERT_TRUE(library);
  auto init = reinterpret_cast<Init>(reinterpret_cast<void*>(GetProcAddress(library.get(), "initExtToolListener")));
  auto listener =
      reinterpret_cast<HOOKPROC>(reinterpret_cast<void*>(GetProcAddress(library.get(), "extToolListener")));
  ASSERT_TRUE(init && listener);
  WNDCLASSA windowClass{};
  windowClass.lpfnWndProc = CountingProc;
  windowClass.hInstance = GetModuleHandleA(nullptr);
  windowClass.lpszClassName = "GlobalShellHookTold";
  RegisterClassA(&windowClass);
  tolq::UniqueWindow told(CreateWindowExA(0, windowClass.lpszClassName, "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr,
                                          windowClass.hInstance, nullptr));
  ASSERT_TRUE(told);
  HHOOK hook = SetWindowsHookExA(WH_SHELL, listener, library.get(), 0);
  ASSERT_NE(hook, nullptr);
  tolq::ScopeExit unhook([&] {
    UnhookWindowsHookEx(hook);
    init(0, nullptr, nullptr, 0);
  });
  // The probe's window going is told; the system also reports the hidden top-level windows
  // every thread has here, so the count is at least one rather than exactly one.
  EXPECT_GE(ToldWhileProbeRuns([&](DWORD probe) { init(probe, told.get(), hook, kToldMessage); }), 1);
  // Watching this process instead, the probe's windows are not told.
  EXPECT_EQ(ToldWhileProbeRuns([&](DWORD) { init(GetCurrentProcessId(), told.get(), hook, kToldMessage); }), 0);
}

}  // namespace
}  // namespace tolq::testing
