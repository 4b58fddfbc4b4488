// The staged program (build/stage/Tolqide.exe) started as a user starts it, in a process of
// its own, and watched from outside: its windows, the boxes it shows, its end.
#pragma once
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <utility>

#include "testing/framework/ShownWindows.h"
#include "ide/core/IdeRes.h"
#include "ide/core/ServiceSettings.h"
#include "ide/core/WindowClasses.h"

namespace tolq::testing {

inline constexpr const char* kDialogClass = "#32770";  // common dialogs and message boxes
inline constexpr int kMdiClientId = 1;                 // the frame's MDI client

// Ends a started process that still runs with `exitCode` and closes its handles.
inline void EndStartedProcess(PROCESS_INFORMATION& process, UINT exitCode) {
  if (!process.hProcess)
    return;
  if (WaitForSingleObject(process.hProcess, 0) == WAIT_TIMEOUT)
    TerminateProcess(process.hProcess, exitCode);
  CloseHandle(process.hProcess);
  CloseHandle(process.hThread);
  process = PROCESS_INFORMATION{};
}

inline bool StartedProcessRunning(const PROCESS_INFORMATION& process) {
  return process.hProcess && WaitForSingleObject(process.hProcess, 0) == WAIT_TIMEOUT;
}

// Polls until `find` gives a window; null when the process ends or the time is up.
template <class Find>
HWND WaitWhileRunning(const PROCESS_INFORMATION& process, Find find, DWORD milliseconds) {
  const DWORD start = GetTickCount();
  for (;;) {
    if (HWND found = find())
      return found;
    if (!StartedProcessRunning(process) || GetTickCount() - start > milliseconds)
      return nullptr;
    Sleep(100);
  }
}

struct ProcessWindowSearch {
  DWORD processId;
  const char* className;
  bool (*accept)(HWND);
  HWND found;
  bool shownOnly = true;
};

inline BOOL CALLBACK MatchProcessWindow(HWND window, LPARAM data) {
  auto* search = reinterpret_cast<ProcessWindowSearch*>(data);
  DWORD owner = 0;
  GetWindowThreadProcessId(window, &owner);
  char name[64] = {};
  GetClassNameA(window, name, sizeof name);
  if (owner != search->processId || std::string(name) != search->className ||
      (search->shownOnly && !IsWindowVisible(window)) || (search->accept && !search->accept(window)))
    return TRUE;
  search->found = window;
  return FALSE;
}

// The first visible top-level window of the process with the class (and that `accept`
// takes, if given), or null.
inline HWND FindProcessWindow(DWORD processId, const char* className, bool (*accept)(HWND) = nullptr) {
  ProcessWindowSearch search{processId, className, accept, nullptr};
  EnumWindows(MatchProcessWindow, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

// The process's shown dialog with the caption, or null.
inline HWND FindShownDialog(DWORD processId, const char* caption) {
  HWND dialog = FindWindowA(kDialogClass, caption);
  return dialog && IsWindowVisible(dialog) && ProcessOf(dialog) == processId ? dialog : nullptr;
}

// The same, shown or hidden (a program in its run mode may keep its frame hidden).
inline HWND FindHiddenOrShownProcessWindow(DWORD processId, const char* className) {
  ProcessWindowSearch search{processId, className, nullptr, nullptr, false};
  EnumWindows(MatchProcessWindow, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

// The MDI child of `client` titled exactly `title`, or null.
inline HWND FindViewTitled(HWND client, const std::string& title) {
  for (HWND child = client ? GetWindow(client, GW_CHILD) : nullptr; child; child = GetWindow(child, GW_HWNDNEXT))
    if (WindowTextOf(child) == title)
      return child;
  return nullptr;
}

// The frame's active document window (a diagram's view), or null when the program does not
// answer within `milliseconds`.
inline HWND ActiveDocumentWindow(HWND frame, DWORD milliseconds) {
  DWORD_PTR active = 0;
  SendMessageTimeoutA(GetDlgItem(frame, kMdiClientId), WM_MDIGETACTIVE, 0, 0, SMTO_ABORTIFHUNG, milliseconds, &active);
  return reinterpret_cast<HWND>(active);
}

inline std::string ViewTitles(HWND client) {
  std::string titles;
  for (HWND child = client ? GetWindow(client, GW_CHILD) : nullptr; child; child = GetWindow(child, GW_HWNDNEXT))
    titles += "\"" + WindowTextOf(child) + "\" ";
  return titles;
}

// The staged program directory as the program sees it (drive Z:).
inline std::string StageFolder() {
  const char* stage = std::getenv("TOLQ_STAGE_DIR");
  std::string folder = stage ? std::string("Z:") + stage : std::string();
  for (char& c : folder)
    if (c == '/')
      c = '\\';
  return folder;
}

// One run of the staged program after another; the last one is ended (if still running)
// when the object goes. The program is a file of the staged program directory.
class StagedProgram {
 public:
  explicit StagedProgram(std::string program = "Tolqide.exe") : program_(std::move(program)) {}
  ~StagedProgram() { End(); }

  DWORD Id() const { return process_.dwProcessId; }

  bool Start(const std::string& arguments) {
    return StartCommandLine("\"" + StageFolder() + "\\" + program_ + "\" " + arguments);
  }

  // Starts a whole command line (the one an install key names, say), in the staged folder.
  bool StartCommandLine(std::string line) {
    End();
    const std::string folder = StageFolder();
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    return CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, folder.c_str(), &startup,
                          &process_) != FALSE;
  }

  void End() { EndStartedProcess(process_, 1); }

  bool Running() const { return StartedProcessRunning(process_); }

  // How the last run stands, for a failure message: not started, still running, or ended
  // with its exit code (hexadecimal: an exception's code reads as itself).
  std::string State() const {
    if (!process_.hProcess)
      return "not started";
    DWORD code = 0;
    if (Running() || !GetExitCodeProcess(process_.hProcess, &code))
      return "still running";
    char text[40] = {};
    wsprintfA(text, "ended with exit code 0x%08lX", code);
    return text;
  }

  // Polls until `find` gives a window; null when the program ends or the time is up.
  template <class Find>
  HWND WaitFor(Find find, DWORD milliseconds) const {
    return WaitWhileRunning(process_, find, milliseconds);
  }

  // A box of the program (a common dialog or a message box).
  HWND WaitForBox(DWORD milliseconds) const {
    return WaitFor([&] { return FindProcessWindow(Id(), kDialogClass); }, milliseconds);
  }

  // Closes the program's frame, answering no to questions; true when the process ended.
  bool Close(HWND frame) {
    PostMessageA(frame, WM_CLOSE, 0, 0);
    const DWORD start = GetTickCount();
    while (WaitForSingleObject(process_.hProcess, 200) == WAIT_TIMEOUT && GetTickCount() - start < 30000)
      if (HWND box = FindProcessWindow(Id(), kDialogClass))
        PostMessageA(box, WM_COMMAND, IDNO, 0);
    return WaitForSingleObject(process_.hProcess, 0) == WAIT_OBJECT_0;
  }

 private:
  std::string program_;
  PROCESS_INFORMATION process_{};
};

// A program's application window once it is shown on the screen and has kept its place for a
// few polls in a row (a run opens it out of sight first; a click aimed while it is still being
// placed could go beside it); null when none came within `milliseconds`. `Program` is a started
// program with `Id()` and `WaitFor(find, milliseconds)`.
template <class Program>
HWND WaitForSettledApplicationWindow(const Program& program, DWORD milliseconds) {
  return WaitForSettledWindow(
      program, [&] { return FindProcessWindow(program.Id(), kApplicationWindowClass, ShownOnScreen); }, milliseconds);
}

// "Speichern" until `saved()` holds. The program takes a command before queued input, so a
// save asked for right after a drag may come before the drop: it is asked for again. The
// command is sent, not posted: when the call returns the save has ended, so `saved()` never
// reads the file while the program replaces it (Wine refuses to replace a file that another
// process holds open, and the program's save would fail with its box left open).
template <class Saved>
bool SaveUntil(const StagedProgram& program, HWND frame, Saved saved, DWORD milliseconds) {
  constexpr DWORD kSaveRound = 3000;
  for (DWORD waited = 0; waited < milliseconds; waited += kSaveRound) {
    DWORD_PTR ignored = 0;
    if (!SendMessageTimeoutA(frame, WM_COMMAND, MAKEWPARAM(IDC_FILE_SAVE, 0), 0, SMTO_NORMAL, milliseconds,
                             &ignored))
      return false;  // the save did not end (a box of the program waits)
    if (program.WaitFor([&] { return saved() ? frame : nullptr; }, kSaveRound))
      return true;
  }
  return false;
}

}  // namespace tolq::testing
