// Start of a built program: the time from CreateProcess to its first visible top-level window,
// the median of five starts of a program built from the click diagram (the sample library's
// application window) with the staged stub. Prints app_first_window_ms. Needs the staged
// libraries registered and the run-time key written (wine-env.sh register).
#include <windows.h>
#include <objbase.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "BenchClock.h"
#include "testing/staged/BuiltProgram.h"
#include "testing/staged/ClickDiagram.h"
#include "EngineServices.h"
#include "ide/builders/ApplicationBuilder.h"

namespace {

using tolq::bench::NowMs;
using namespace tolq::testing;

constexpr int kStarts = 5;
constexpr DWORD kWindowTimeout = 300000;

[[noreturn]] void Fail(const char* what) {
  std::fprintf(stderr, "app_start: %s\n", what);
  std::exit(1);
}

struct FirstWindow {
  DWORD processId;
  HWND found;
};

BOOL CALLBACK MatchFirstWindow(HWND window, LPARAM data) {
  auto* search = reinterpret_cast<FirstWindow*>(data);
  DWORD owner = 0;
  GetWindowThreadProcessId(window, &owner);
  if (owner != search->processId || !IsWindowVisible(window))
    return TRUE;
  search->found = window;
  return FALSE;
}

HWND FirstVisibleWindow(DWORD processId) {
  FirstWindow search{processId, nullptr};
  EnumWindows(MatchFirstWindow, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

}  // namespace

int main() {
  CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  const std::string folder = ScratchFolder("tolq-app-start-");
  const std::string program = folder + "\\clicks.exe";
  {
    DocumentRecordPtr record = NewClickDiagram();
    if (!record)
      Fail("no click diagram (are the staged libraries registered?)");
    if (!BuildApplicationFromStub(StagedPath("stub/apstub.stu"), program.c_str(), record.get()))
      Fail("the build failed");
  }
  tolq::ReleaseSystemService();
  std::vector<double> times;
  for (int i = 0; i < kStarts; ++i) {
    BuiltProgram started(program);
    const double start = NowMs();
    if (!started.Start())
      Fail("the program did not start");
    HWND window = started.WaitFor([&] { return FirstVisibleWindow(started.Id()); }, kWindowTimeout);
    const double shown = NowMs();
    if (!window)
      Fail("no window");
    times.push_back(shown - start);
    // Closing the application window ends the program.
    if (HWND application = started.WaitForWindow(TESTLIB_APPWINDOW_CLASS))
      PostMessageA(application, WM_CLOSE, 0, 0);
    if (started.WaitForExit() == STILL_ACTIVE)
      Fail("the program did not end");
  }
  std::sort(times.begin(), times.end());
  std::printf("app_first_window_ms %.0f ms\n", times[kStarts / 2]);
  DeleteFileA(program.c_str());
  RemoveDirectoryA(folder.c_str());
  return 0;
}
