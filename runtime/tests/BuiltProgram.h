// A program built from a diagram, started in a process of its own and watched from outside:
// its windows, the message boxes it shows, its exit code.
#pragma once
#include <windows.h>

#include <string>

#include "StagedProgram.h"

namespace tolq::testing {

inline constexpr DWORD kProgramTimeout = 120000;
inline constexpr int kMessageBoxTextId = 0xFFFF;

class BuiltProgram {
 public:
  explicit BuiltProgram(std::string path) : path_(std::move(path)) {}
  ~BuiltProgram() { End(); }
  BuiltProgram(const BuiltProgram&) = delete;
  BuiltProgram& operator=(const BuiltProgram&) = delete;

  bool Start() {
    std::string line = "\"" + path_ + "\"";
    std::string folder = path_.substr(0, path_.find_last_of('\\'));
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    return CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, folder.c_str(), &startup,
                          &process_) != FALSE;
  }

  DWORD Id() const { return process_.dwProcessId; }
  bool Running() const { return StartedProcessRunning(process_); }

  // Polls until `find` gives a window; null when the program ends or the time is up.
  template <class Find>
  HWND WaitFor(Find find, DWORD milliseconds = kProgramTimeout) const {
    return WaitWhileRunning(process_, find, milliseconds);
  }

  HWND WaitForWindow(const char* className) const {
    return WaitFor([&] { return FindProcessWindow(Id(), className); });
  }
  HWND WaitForBox() const { return WaitForWindow(kDialogClass); }

  // The exit code once the process has ended within the time; STILL_ACTIVE when it has not.
  DWORD WaitForExit(DWORD milliseconds = kProgramTimeout) const {
    if (!process_.hProcess || WaitForSingleObject(process_.hProcess, milliseconds) != WAIT_OBJECT_0)
      return STILL_ACTIVE;
    DWORD code = STILL_ACTIVE;
    GetExitCodeProcess(process_.hProcess, &code);
    return code;
  }

  void End() { EndStartedProcess(process_, 99); }

 private:
  std::string path_;
  PROCESS_INFORMATION process_{};
};

// The text and caption of a message box of another process; OK answers it. A box may be
// visible a moment before it has its texts: they are read again until both are there.
struct SeenBox {
  std::string caption;
  std::string text;
};
inline SeenBox ReadAndAnswerBox(HWND box) {
  constexpr DWORD kTextTimeout = 20000;
  const DWORD start = GetTickCount();
  SeenBox seen;
  for (;;) {
    seen = SeenBox{WindowTextOf(box), WindowTextOf(GetDlgItem(box, kMessageBoxTextId))};
    if ((!seen.caption.empty() && !seen.text.empty()) || !IsWindow(box) || GetTickCount() - start > kTextTimeout)
      break;
    Sleep(100);
  }
  PostMessageA(box, WM_COMMAND, IDOK, 0);
  return seen;
}

}  // namespace tolq::testing
