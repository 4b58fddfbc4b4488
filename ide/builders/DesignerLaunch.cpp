#include "ide/builders/DesignerLaunch.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "Handles.h"
#include "ProgramStart.h"
#include "ide/core/IdeRes.h"
#include "ide/core/MessageBoxes.h"
#include "ide/core/WindowClasses.h"

namespace {

constexpr DWORD kLongestSubkeyName = 256;
constexpr DWORD kLongestCommandLine = 255;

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

// The subkey with the greatest version; ties keep the first, 0 or less is never kept.
std::string NewestVersion(HKEY key) {
  std::string kept;
  double keptVersion = 0;
  for (DWORD index = 0;; ++index) {
    char name[kLongestSubkeyName] = {};
    DWORD length = kLongestSubkeyName;
    const LONG result = RegEnumKeyExA(key, index, name, &length, nullptr, nullptr, nullptr, nullptr);
    if (result == ERROR_MORE_DATA)
      continue;
    if (result != ERROR_SUCCESS)
      break;
    const double version = DesignerVersionOf(name);
    if (version > keptVersion) {
      keptVersion = version;
      kept = name;
    }
  }
  return kept;
}

std::string ExecutableOf(HKEY key, const std::string& subkey) {
  HKEY opened = nullptr;
  if (RegOpenKeyExA(key, subkey.c_str(), 0, KEY_READ, &opened) != ERROR_SUCCESS)
    return {};
  tolq::UniqueRegKey version(opened);
  char value[kLongestCommandLine + 1] = {};
  DWORD size = kLongestCommandLine;
  DWORD type = 0;
  if (RegQueryValueExA(version.get(), "Executable", nullptr, &type, reinterpret_cast<BYTE*>(value), &size) !=
          ERROR_SUCCESS ||
      type != REG_SZ)
    return {};
  value[std::min<DWORD>(size, kLongestCommandLine)] = '\0';
  return value;
}

}  // namespace

HWND FindRunningDesigner() {
  HWND found = nullptr;
  EnumWindows(LookAtWindow, reinterpret_cast<LPARAM>(&found));
  return found;
}

double DesignerVersionOf(const char* subkeyName) {
  const char* blank = subkeyName ? std::strrchr(subkeyName, ' ') : nullptr;
  if (!blank)
    return 0;
  char* end = nullptr;
  const double version = std::strtod(blank + 1, &end);
  return end == blank + 1 ? 0 : version;
}

std::string DesignerCommandLine() {
  HKEY opened = nullptr;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kDesignerKey, 0, KEY_READ, &opened) != ERROR_SUCCESS &&
      RegOpenKeyExA(HKEY_CURRENT_USER, kDesignerKey, 0, KEY_READ, &opened) != ERROR_SUCCESS)
    return {};
  tolq::UniqueRegKey key(opened);
  const std::string newest = NewestVersion(key.get());
  return newest.empty() ? std::string() : ExecutableOf(key.get(), newest);
}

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
