// A program that never ends by itself: it marks that it runs (the file named by its
// argument) and waits. The clean-up test kills it as CTest kills a program at its time-out.
#include <windows.h>

int main(int argc, char** argv) {
  if (argc > 1) {
    HANDLE marker = CreateFileA(argv[1], GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (marker == INVALID_HANDLE_VALUE)
      return 2;
    CloseHandle(marker);
  }
  Sleep(INFINITE);
  return 0;
}
