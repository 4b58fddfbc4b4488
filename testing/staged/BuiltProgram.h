// A program built from a diagram, started in a process of its own and watched from outside:
// its windows, the message boxes it shows, its exit code.
#pragma once
#include <windows.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "testing/staged/StagedProgram.h"

namespace tolq::testing {

inline constexpr DWORD kProgramTimeout = 120000;
// The exit code of a built program whose run has ended (its application window closed).
inline constexpr DWORD kExitAfterRun = 1;
inline constexpr int kMessageBoxTextId = 0xFFFF;

class BuiltProgram {
 public:
  explicit BuiltProgram(std::string path, std::string arguments = {})
      : path_(std::move(path)), arguments_(std::move(arguments)) {}
  ~BuiltProgram() { End(); }
  BuiltProgram(const BuiltProgram&) = delete;
  BuiltProgram& operator=(const BuiltProgram&) = delete;

  bool Start() {
    std::string line = "\"" + path_ + "\"" + (arguments_.empty() ? "" : " " + arguments_);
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

  // The share of one core the process used over the next `milliseconds` (its user and kernel
  // time against the time that passed); -1 when its times cannot be read.
  double CpuShareOver(DWORD milliseconds) const {
    const ULONGLONG before = CpuTime();
    const ULONGLONG start = GetTickCount64();
    Sleep(milliseconds);  // the span measured, not a wait for something to happen
    const ULONGLONG after = CpuTime();
    const ULONGLONG passed = GetTickCount64() - start;
    if (before == kNoTime || after == kNoTime || passed == 0)
      return -1;
    constexpr double kTicksPerMillisecond = 10000.0;  // FILETIME counts 100 ns
    return (after - before) / kTicksPerMillisecond / static_cast<double>(passed);
  }

 private:
  static constexpr ULONGLONG kNoTime = ~0ull;
  ULONGLONG CpuTime() const {
    FILETIME created{}, ended{}, kernel{}, user{};
    if (!process_.hProcess || !GetProcessTimes(process_.hProcess, &created, &ended, &kernel, &user))
      return kNoTime;
    auto value = [](const FILETIME& time) { return static_cast<ULONGLONG>(time.dwHighDateTime) << 32 | time.dwLowDateTime; };
    return value(kernel) + value(user);
  }

  std::string path_;
  std::string arguments_;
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

inline std::vector<unsigned char> ReadFileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), {});
}

inline void WriteFileBytes(const std::string& path, const std::vector<unsigned char>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// The Windows path of a file of the build tree.
inline std::string BuildTreePath(const char* file) {
  std::string path = std::string("Z:") + file;
  for (char& c : path)
    if (c == '/')
      c = '\\';
  return path;
}

// A folder of the temporary folder named after the prefix and this process.
inline std::string ScratchFolder(const char* prefix) {
  char temp[MAX_PATH] = {};
  GetTempPathA(MAX_PATH, temp);
  std::string folder = std::string(temp) + prefix + std::to_string(GetCurrentProcessId());
  CreateDirectoryA(folder.c_str(), nullptr);
  return folder;
}

// Clicks the control with the mouse, as a user does: a child control in the middle of its
// part that its parent's client area shows.
inline void ClickWith(HWND control) {
  RECT area{};
  GetWindowRect(control, &area);
  if (HWND parent = (GetWindowLongA(control, GWL_STYLE) & WS_CHILD) ? GetParent(control) : nullptr) {
    RECT client{};
    GetClientRect(parent, &client);
    MapWindowPoints(parent, HWND_DESKTOP, reinterpret_cast<POINT*>(&client), 2);
    IntersectRect(&area, &area, &client);
  }
  SetForegroundWindow(GetAncestor(control, GA_ROOT));
  SetCursorPos((area.left + area.right) / 2, (area.top + area.bottom) / 2);
  INPUT presses[2] = {};
  presses[0].type = presses[1].type = INPUT_MOUSE;
  presses[0].mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
  presses[1].mi.dwFlags = MOUSEEVENTF_LEFTUP;
  SendInput(2, presses, sizeof(INPUT));
}

// Waits until the window's text is `title`; `Program` is a started program with `WaitFor`.
template <class Program>
bool WaitForTitle(const Program& program, HWND window, const std::string& title,
                  DWORD milliseconds = kProgramTimeout) {
  return program.WaitFor([&] { return WindowTextOf(window) == title ? window : nullptr; }, milliseconds) != nullptr;
}

inline constexpr const char* kRuntimeKeyName = "SOFTWARE\\Brantwick\\Tolq RTL";
inline constexpr const char* kInstalledRuntimeVersion = "Version 1.0";

// A version subkey of the run-time key with its folder, as an installation writes it.
inline bool AddRuntimeVersion(const std::string& name, const std::string& folder) {
  HKEY key = nullptr;
  const std::string path = std::string(kRuntimeKeyName) + "\\" + name;
  if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr) !=
      ERROR_SUCCESS)
    return false;
  const bool written = RegSetValueExA(key, "ModanDir", 0, REG_SZ, reinterpret_cast<const BYTE*>(folder.c_str()),
                                      static_cast<DWORD>(folder.size() + 1)) == ERROR_SUCCESS;
  RegCloseKey(key);
  return written;
}

// Puts the run-time key back as the installation wrote it: only the installed version, naming
// the staged program folder. A run that was killed while a test had changed the key would
// otherwise leave other versions behind (such as one naming a stand-in library of a scratch
// folder), which every built program of the next run would choose.
inline bool RestoreInstalledRuntimeKey() {
  RegDeleteTreeA(HKEY_LOCAL_MACHINE, kRuntimeKeyName);
  return AddRuntimeVersion(kInstalledRuntimeVersion, StageFolder());
}

}  // namespace tolq::testing
