/*
 * Finds a program by its open frame window or through its registry install key, and switches to
 * it. A running instance is preferred; only when none is found is the registry read, the newest
 * version's command line checked and a process started. Each failure on that way shows its own
 * error box and has its own result.
 */
#include "ide/core/InstallKeys.h"

#include <windows.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "base/Handles.h"
#include "base/ProgramStart.h"
#include "ide/core/MessageBoxes.h"
#include "ide/core/WindowClasses.h"

namespace {

constexpr DWORD kLongestSubkeyName = 256;
constexpr DWORD kLongestCommandLine = 255;

// The subkey with the greatest version; ties keep the first, 0 or less is never kept.
std::string NewestVersion(HKEY key) {
  std::string kept;
  double keptVersion = 0;
  for (DWORD index = 0;; ++index) {
    char name[kLongestSubkeyName] = {};
    // The call overwrites length with the name's actual length, so it has to be reset each round.
    DWORD length = kLongestSubkeyName;
    const LONG result = RegEnumKeyExA(key, index, name, &length, nullptr, nullptr, nullptr, nullptr);
    // A name too long for the buffer is skipped; the other subkeys still count.
    if (result == ERROR_MORE_DATA)
      continue;
    if (result != ERROR_SUCCESS)
      break;
    const double version = InstallVersionOf(name);
    // The strict comparison keeps the first of equal versions and drops 0, the result for a name
    // without a number.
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
  // Registry text may be stored without a terminator. The query is told of one byte less than the
  // array holds, so there is always room to add one; a longer value makes the query fail and gives
  // "".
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

struct RunningSearch {
  const char* title;
  HWND found;
};

// Returning TRUE goes on to the next window, FALSE ends the enumeration with the match stored in
// `data`.
BOOL CALLBACK LookAtWindow(HWND window, LPARAM data) {
  auto* search = reinterpret_cast<RunningSearch*>(data);
  char className[32] = {};
  if (!GetClassNameA(window, className, sizeof className) || std::strcmp(className, kFrameClass) != 0)
    return TRUE;
  // GetWindowTextA cuts the text to this buffer, which turns the exact comparison into a prefix
  // test: for "Tolqide" the buffer has 8 bytes, so "Tolqide - x" is read as "Tolqide" and matches.
  std::string title(std::strlen(search->title) + 1, '\0');  // the name's length and a terminator
  GetWindowTextA(window, title.data(), static_cast<int>(title.size()));
  if (std::strcmp(title.c_str(), search->title) != 0)
    return TRUE;
  search->found = window;
  return FALSE;
}

}  // namespace

// "Version 2.5" gives 2.5; "Version beta" gives 0, because strtod consumes nothing and end stays
// at the start.
double InstallVersionOf(const char* subkeyName) {
  const char* blank = subkeyName ? std::strrchr(subkeyName, ' ') : nullptr;
  if (!blank)
    return 0;
  char* end = nullptr;
  const double version = std::strtod(blank + 1, &end);
  return end == blank + 1 ? 0 : version;
}

std::string InstalledCommandLine(const char* key) {
  HKEY opened = nullptr;
  // The user's key is tried only if the machine's cannot be opened, not when that one holds no
  // usable version.
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, key, 0, KEY_READ, &opened) != ERROR_SUCCESS &&
      RegOpenKeyExA(HKEY_CURRENT_USER, key, 0, KEY_READ, &opened) != ERROR_SUCCESS)
    return {};
  tolq::UniqueRegKey owned(opened);
  const std::string newest = NewestVersion(owned.get());
  return newest.empty() ? std::string() : ExecutableOf(owned.get(), newest);
}

HWND FindRunningProgram(const char* title) {
  RunningSearch search{title, nullptr};
  EnumWindows(LookAtWindow, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

ProgramSwitch SwitchToProgram(const char* installKey, const char* title, UINT notInstalledText,
                              UINT startFailedText) {
  if (HWND running = FindRunningProgram(title)) {
    // SW_RESTORE would also shrink a maximized window, so it is sent only to a minimized one.
    if (IsIconic(running))
      ShowWindow(running, SW_RESTORE);
    SetForegroundWindow(running);
    BringWindowToTop(running);
    return ProgramSwitch::kActivated;
  }
  const std::string commandLine = InstalledCommandLine(installKey);
  if (commandLine.empty()) {
    ShowErrorById(notInstalledText);
    return ProgramSwitch::kNotInstalled;
  }
  // A value that neither quotes its program nor names an existing one is refused: the system's
  // own search would try "C:\Program.exe" for an unquoted "C:\Program Files\...".
  const std::optional<tolq::ProgramStart> start = tolq::ProgramStartOf(commandLine, "", tolq::SystemProgramLookup());
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  // CreateProcessA needs a writable command line, hence the copy.
  std::string line = start ? start->commandLine : std::string();
  if (!start || !CreateProcessA(start->application.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr,
                                nullptr, &startup, &process)) {
    ShowErrorById(startFailedText);
    return ProgramSwitch::kStartFailed;
  }
  // Both handles belong to the caller; closing them does not end the started program.
  tolq::UniqueKernelHandle thread(process.hThread);
  tolq::UniqueKernelHandle processHandle(process.hProcess);
  return ProgramSwitch::kStarted;
}
