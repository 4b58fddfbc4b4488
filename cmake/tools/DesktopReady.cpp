// Waits until the desktop of a freshly started Wine prefix takes windows, for the program
// started after it in the same prefix.
//
// The first program of a prefix that asks for the desktop window starts Wine's desktop process
// (explorer) and waits for it at most ten seconds; the desktop process names the display
// driver for every later window of the prefix. A program whose wait ran out (an emulated
// Wine on a loaded machine) keeps the empty driver for good, and none of its top-level
// windows can be made. This program takes that first wait and then waits for the driver's
// name itself, as long as the argument says (seconds, 300 if none).
//
// Wine's desktop process ends a few seconds after the last program of its prefix, and the
// next program starts it again (seconds of emulated work, and a new first wait). Given a file
// name, this program creates the file once the desktop is ready and stays, so that the desktop
// lasts while the programs started after it run; it ends with the prefix's wineserver.
//   tolq_desktop_ready [seconds [ready-file]]
// Exit code 0 when the desktop is ready; 1, with a line on the error output, when it is not;
// 2 when the ready file cannot be made.
#include <windows.h>

#include <cstdio>
#include <cstdlib>

namespace {

// The desktop window's property in which the desktop process names the display driver.
constexpr const char* kDriverProperty = "__wine_display_device_guid";
constexpr DWORD kDefaultSeconds = 300;
constexpr DWORD kPollMilliseconds = 100;

}  // namespace

int main(int argc, char** argv) {
  const DWORD seconds = argc > 1 ? static_cast<DWORD>(std::strtoul(argv[1], nullptr, 10)) : kDefaultSeconds;
  const DWORD started = GetTickCount();
  HWND desktop = GetDesktopWindow();
  while (!desktop || !GetPropA(desktop, kDriverProperty)) {
    if (GetTickCount() - started >= seconds * 1000) {
      std::fprintf(stderr, "the desktop of this prefix took no display driver within %lu s\n",
                   static_cast<unsigned long>(seconds));
      return 1;
    }
    Sleep(kPollMilliseconds);
    if (!desktop)
      desktop = GetDesktopWindow();
  }
  if (argc > 2) {
    HANDLE ready = CreateFileA(argv[2], GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (ready == INVALID_HANDLE_VALUE) {
      std::fprintf(stderr, "the ready file %s cannot be made\n", argv[2]);
      return 2;
    }
    CloseHandle(ready);
    Sleep(INFINITE);
  }
  return 0;
}
