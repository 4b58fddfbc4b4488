// Waits until the desktop of a freshly started Wine prefix takes windows, for the program
// started after it in the same prefix.
//
// The first program of a prefix that asks for the desktop window starts Wine's desktop process
// (explorer) and waits for it at most ten seconds; the desktop process names the display
// driver for every later window of the prefix. A program whose wait ran out (an emulated
// Wine on a loaded machine) keeps the empty driver for good, and none of its top-level
// windows can be made. This program takes that first wait and then waits for the driver's
// name itself, as long as the argument says (seconds, 300 if none).
//   tolq_desktop_ready [seconds]
// Exit code 0 when the desktop is ready; 1, with a line on the error output, when it is not.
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
  return 0;
}
