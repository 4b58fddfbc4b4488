// Starting an outside tool (a module tool, a compiler batch) hidden and waiting for its end
// on the user-interface thread, while the program's ordinary window messages keep flowing.
#pragma once
#include <windows.h>

#include <string>

// How long one run may take before it is ended, and the wait between two looks at the
// process and the message queue.
inline constexpr DWORD kRunAndWaitTimeout = 120000;
inline constexpr DWORD kRunAndWaitPoll = 50;

enum class ToolRun { kDone, kNotStarted, kFailed, kTimedOut };

// What the caller holds still while a run waits (the development environment its engine
// pump, whose ticks would run diagram cycles inside the wait); paused and resumed in pairs.
class RunWaitPause {
 public:
  virtual void Pause() = 0;
  virtual void Resume() = 0;

 protected:
  ~RunWaitPause() = default;
};

// Starts the command line hidden at normal priority (its program by full path, the line as
// the caller quoted it) and waits for its end; every poll one waiting message below WM_USER
// is taken and dispatched (private messages and the quit request stay queued). A process
// still running after the time-out is ended. `pause`, when given, is paused for the wait.
ToolRun RunAndWait(const std::string& commandLine, DWORD timeout = kRunAndWaitTimeout, RunWaitPause* pause = nullptr);
