// The other side of a start counted by bench/instr_start.sh: waits until a window of the class
// shows (in any process of the prefix), creates the stop file that ends the instruction
// counter's count, then closes the window, answering its questions with No, and waits until
// it is gone.
//   start_watch CLASS STOP_FILE
// Exit code 0 once closed, 1 when the window never showed or did not close in time.
#include <windows.h>

#include <cstdio>
#include <string>

#include "testing/staged/StagedProgram.h"

namespace {

using namespace tolq::testing;

constexpr DWORD kShowTimeout = 600000;
constexpr DWORD kCloseTimeout = 60000;
constexpr DWORD kPollMs = 20;

int Fail(const char* what) {
  std::fprintf(stderr, "start_watch: %s\n", what);
  return 1;
}

HWND WaitForShownWindow(const char* className) {
  const DWORD begin = GetTickCount();
  while (GetTickCount() - begin < kShowTimeout) {
    HWND window = FindWindowA(className, nullptr);
    if (window && IsWindowVisible(window))
      return window;
    Sleep(kPollMs);
  }
  return nullptr;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3)
    return Fail("usage: start_watch CLASS STOP_FILE");
  HWND window = WaitForShownWindow(argv[1]);
  if (!window)
    return Fail("the window did not show within ten minutes");
  HANDLE stop = CreateFileA(argv[2], GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (stop == INVALID_HANDLE_VALUE)
    return Fail("the stop file could not be created");
  CloseHandle(stop);
  const DWORD process = ProcessOf(window);
  PostMessageA(window, WM_CLOSE, 0, 0);
  const DWORD closing = GetTickCount();
  while (IsWindow(window)) {
    if (GetTickCount() - closing > kCloseTimeout)
      return Fail("the window did not close within a minute");
    if (HWND box = FindProcessWindow(process, kDialogClass))
      PostMessageA(box, WM_COMMAND, IDNO, 0);
    Sleep(kPollMs);
  }
  return 0;
}
