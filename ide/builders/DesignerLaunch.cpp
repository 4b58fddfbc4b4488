#include "ide/builders/DesignerLaunch.h"

#include <cstring>

#include "Handles.h"
#include "ProgramStart.h"
#include "ide/core/IdeRes.h"
#include "ide/core/InstallKeys.h"
#include "ide/core/MessageBoxes.h"
#include "ide/core/WindowClasses.h"

namespace {

BOOL CALLBACK LookAtWindow(HWND window, LPARAM found) {
  char className[32] = {};
  if (!GetClassNameA(window, className, sizeof className) || strcmp(className, kFrameClass) != 0)
    return TRUE;
  char title[sizeof kDesignerTitle] = {};  // the name's length and a terminator
  GetWindowTextA(window, title, sizeof title);
  if (strcmp(title, kDesignerTitle) != 0)
    return TRUE;
  *reinterpret_cast<HWND*>(found) = window;
  return FALSE;
}

}  // namespace

HWND FindRunningDesigner() {
  HWND found = nullptr;
  EnumWindows(LookAtWindow, reinterpret_cast<LPARAM>(&found));
  return found;
}

double DesignerVersionOf(const char* subkeyName) { return InstallVersionOf(subkeyName); }

std::string DesignerCommandLine() { return InstalledCommandLine(kDesignerKey); }

DesignerLaunch StartComponentDesigner() {
  if (HWND running = FindRunningDesigner()) {
    if (IsIconic(running))
      ShowWindow(running, SW_RESTORE);
    SetForegroundWindow(running);
    BringWindowToTop(running);
    return DesignerLaunch::kActivated;
  }
  std::string commandLine = DesignerCommandLine();
  if (commandLine.empty()) {
    ShowErrorById(IDS_DESIGNER_NOT_INSTALLED);
    return DesignerLaunch::kNotInstalled;
  }
  // A value that neither quotes its program nor names an existing one is refused: the system's
  // own search would try "C:\Program.exe" for an unquoted "C:\Program Files\...".
  const std::optional<tolq::ProgramStart> start = tolq::ProgramStartOf(commandLine, "", tolq::SystemProgramLookup());
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  std::string line = start ? start->commandLine : std::string();
  if (!start || !CreateProcessA(start->application.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr,
                                nullptr, &startup, &process)) {
    ShowErrorById(IDS_DESIGNER_START_FAILED);
    return DesignerLaunch::kStartFailed;
  }
  tolq::UniqueKernelHandle thread(process.hThread);
  tolq::UniqueKernelHandle processHandle(process.hProcess);
  return DesignerLaunch::kStarted;
}
