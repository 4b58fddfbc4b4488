#include "ide/core/RunAndWait.h"

#include <optional>

#include "base/Handles.h"
#include "base/ProgramStart.h"

namespace {

constexpr DWORD kStillRunning = 259;

// Takes the first waiting message when it is an ordinary one; private messages (and the
// request to quit) stay queued for after the run.
void TakeOneOrdinaryMessage() {
  MSG message;
  if (!PeekMessageA(&message, nullptr, 0, 0, PM_NOREMOVE) || message.message >= WM_USER || message.message == WM_QUIT)
    return;
  if (PeekMessageA(&message, message.hwnd, message.message, message.message, PM_REMOVE)) {
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
}

class ScopedRunPause {
 public:
  explicit ScopedRunPause(RunWaitPause* pause) : pause_(pause) {
    if (pause_)
      pause_->Pause();
  }
  ~ScopedRunPause() {
    if (pause_)
      pause_->Resume();
  }
  ScopedRunPause(const ScopedRunPause&) = delete;
  ScopedRunPause& operator=(const ScopedRunPause&) = delete;

 private:
  RunWaitPause* pause_;
};

}  // namespace

ToolRun RunAndWait(const std::string& commandLine, DWORD timeout, RunWaitPause* pause) {
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESHOWWINDOW;
  startup.wShowWindow = SW_HIDE;
  PROCESS_INFORMATION process{};
  // The tool by its full path as the application name; the line stays as the caller quoted it.
  const std::optional<tolq::ProgramStart> start = tolq::ProgramStartOf(commandLine, "", tolq::SystemProgramLookup());
  std::string line = commandLine;
  if (!start || !CreateProcessA(start->application.c_str(), line.data(), nullptr, nullptr, FALSE,
                                NORMAL_PRIORITY_CLASS, nullptr, nullptr, &startup, &process))
    return ToolRun::kNotStarted;
  tolq::UniqueKernelHandle processHandle(process.hProcess);
  tolq::UniqueKernelHandle threadHandle(process.hThread);
  ScopedRunPause paused(pause);
  for (DWORD waited = 0;; waited += kRunAndWaitPoll) {
    Sleep(kRunAndWaitPoll);
    // Only the signalled handle tells the end (a process may itself end with code 259), and
    // the exit code is read after it: read before, it could be the running process's 259.
    if (WaitForSingleObject(processHandle.get(), 0) == WAIT_OBJECT_0)
      break;
    if (waited >= timeout) {
      TerminateProcess(processHandle.get(), 1);
      WaitForSingleObject(processHandle.get(), INFINITE);
      return ToolRun::kTimedOut;
    }
    TakeOneOrdinaryMessage();
  }
  DWORD exitCode = kStillRunning;
  if (!GetExitCodeProcess(processHandle.get(), &exitCode))
    return ToolRun::kFailed;
  return exitCode == 0 ? ToolRun::kDone : ToolRun::kFailed;
}
