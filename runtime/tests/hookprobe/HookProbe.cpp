// The second process of the shell-hook tests: loads the library named on its command line and
// hands its hook procedure the destruction of a window of its own. It sees only what the
// shared section holds; its exit code is the procedure's result (255 when it could not run).
#include <windows.h>

// With "-window" it only opens a top-level window of its own and destroys it again, so that
// a shell hook installed by another process sees the window go.
int OpenAndDestroyWindow() {
  constexpr DWORD kShownMilliseconds = 500;
  HWND window = CreateWindowExA(0, "STATIC", "probe", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 100, 100, nullptr,
                                nullptr, nullptr, nullptr);
  if (!window)
    return 255;
  for (const DWORD start = GetTickCount(); GetTickCount() - start < kShownMilliseconds;) {
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE))
      DispatchMessageA(&message);
    Sleep(10);
  }
  DestroyWindow(window);
  return 0;
}

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR commandLine, int) {
  constexpr int kNotRun = 255;
  if (lstrcmpA(commandLine, "-window") == 0)
    return OpenAndDestroyWindow();
  HMODULE library = LoadLibraryA(commandLine);
  if (!library)
    return kNotRun;
  using Listener = LRESULT(CALLBACK*)(int, WPARAM, LPARAM);
  auto listener = reinterpret_cast<Listener>(reinterpret_cast<void*>(GetProcAddress(library, "extToolListener")));
  HWND window = CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
  if (!listener || !window)
    return kNotRun;
  const LRESULT result = listener(HSHELL_WINDOWDESTROYED, reinterpret_cast<WPARAM>(window), 0);
  DestroyWindow(window);
  FreeLibrary(library);
  return static_cast<int>(result);
}
