// main() of every test program: an apartment-threaded COM thread like the programs'
// user-interface thread, common controls, and the message-box hook of the process.
#include <windows.h>
#include <commctrl.h>
#include <objbase.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "MessageBoxCapture.h"

extern "C" __declspec(dllexport) int TolqMessageBoxHook(HWND owner, const char* text,
                                                         const char* caption, UINT flags) {
  return tolq::testing::DispatchMessageBox(owner, text, caption, flags);
}

namespace {

constexpr UINT kWatchdogExitCode = 3;

// Ends the program after TOLQ_TEST_WATCHDOG seconds, naming the test that was running: the
// test runner kills a program that outlives its time limit, and with it everything the
// program had written.
DWORD WINAPI EndWhenOverdue(void* parameter) {
  Sleep(static_cast<DWORD>(reinterpret_cast<UINT_PTR>(parameter)) * 1000);
  const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
  std::printf("\n[ WATCHDOG ] still running after the time limit: %s.%s\n",
              test ? test->test_suite_name() : "(between tests)", test ? test->name() : "");
  std::fflush(stdout);
  std::fflush(stderr);
  TerminateProcess(GetCurrentProcess(), kWatchdogExitCode);
  return 0;
}

// The result written where TOLQ_RESULT_FILE names, once every test has run: under emulation
// and load the platform may kill a program that takes long to tear itself down after its
// tests, and the runner then still knows how the tests ended.
void RecordResult(int result) {
  const char* path = std::getenv("TOLQ_RESULT_FILE");
  if (!path || !*path)
    return;
  if (FILE* file = std::fopen(path, "w")) {
    std::fprintf(file, "%d\n", result);
    std::fclose(file);
  }
}

void StartWatchdog() {
  const char* limit = std::getenv("TOLQ_TEST_WATCHDOG");
  const long seconds = limit ? std::strtol(limit, nullptr, 10) : 0;
  if (seconds <= 0)
    return;
  if (HANDLE thread = CreateThread(nullptr, 0, EndWhenOverdue, reinterpret_cast<void*>(static_cast<UINT_PTR>(seconds)),
                                   0, nullptr))
    CloseHandle(thread);
}

}  // namespace

int main(int argc, char** argv) {
  // Written at once, so that what a test printed is there even if the program is ended.
  std::setvbuf(stdout, nullptr, _IONBF, 0);
  // Crashes and assertion failures are reported on stderr, never in a dialog.
  SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX | SEM_NOOPENFILEERRORBOX);
  testing::InitGoogleTest(&argc, argv);
  StartWatchdog();
  if (FAILED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)))
    return 2;
  INITCOMMONCONTROLSEX icc{sizeof icc, ICC_WIN95_CLASSES | ICC_DATE_CLASSES};
  InitCommonControlsEx(&icc);
  int result = RUN_ALL_TESTS();
  RecordResult(result);
  CoUninitialize();
  return result;
}
