// TolqMinGW.exe: runs the MinGW cross compiler of the machine that Wine runs on for the
// designer's compile batch, as if it were a Windows program of the batch:
//   TolqMinGW.exe <compiler> <argument>...
// <compiler> is the cross compiler's path as Windows programs name it (Wine's drive "Z:").
// Wine starts such a program (a Unix executable) through CreateProcess, but hands back no
// process to wait for and no exit code, and the program takes Unix paths. So this program
// turns every argument that is an absolute Windows path (alone or after "-I") into its Unix
// path, writes the compile as a small shell script that records the compiler's exit code in a
// file when it ends, starts the script with the machine's shell through CreateProcess, waits
// for that file, passes the compiler's messages (both of its streams) on to its own standard
// output (in the C locale: English, plain quotes) and ends with the compiler's exit code. A failure of its own is a line
// "TolqMinGW: error: ..." and the exit code 1; outside Wine nothing can be run.
#include <windows.h>
#include <shellapi.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/Handles.h"
#include "base/WinePaths.h"

namespace {

constexpr int kOwnFailure = 1;
// How long the compiler may run; far beyond any compile of a generated module.
constexpr DWORD kCompileLimitMs = 30 * 60 * 1000;
constexpr DWORD kPollMs = 50;
constexpr const char* kShell = "/bin/sh";

int Fail(const std::string& what) {
  std::printf("TolqMinGW: error: %s\n", what.c_str());
  std::fflush(stdout);
  return kOwnFailure;
}

std::wstring Wide(const std::string& bytes) {
  if (bytes.empty())
    return {};
  const int size = MultiByteToWideChar(CP_UTF8, 0, bytes.c_str(), static_cast<int>(bytes.size()), nullptr, 0);
  std::wstring text(static_cast<std::size_t>(size), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, bytes.c_str(), static_cast<int>(bytes.size()), text.data(), size);
  return text;
}

std::string Utf8(const std::wstring& text) {
  if (text.empty())
    return {};
  const int size = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
  std::string bytes(static_cast<std::size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), bytes.data(), size, nullptr, nullptr);
  return bytes;
}

bool IsAbsoluteWindowsPath(const std::wstring& text) {
  return text.size() >= 3 && ((text[0] >= L'A' && text[0] <= L'Z') || (text[0] >= L'a' && text[0] <= L'z')) &&
         text[1] == L':' && (text[2] == L'\\' || text[2] == L'/');
}

// A word of the shell in single quotes (a quote inside closes, is escaped and opens again).
std::string ShellWord(const std::string& text) {
  std::string word = "'";
  for (char c : text)
    word += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return word + "'";
}

bool WriteWhole(const std::wstring& path, const std::string& bytes) {
  tolq::UniqueFile file(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  DWORD written = 0;
  return file && WriteFile(file.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
         written == bytes.size();
}

std::string ReadWhole(const std::wstring& path) {
  tolq::UniqueFile file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr));
  std::string bytes;
  char piece[4096];
  DWORD read = 0;
  while (file && ReadFile(file.get(), piece, sizeof piece, &read, nullptr) && read > 0)
    bytes.append(piece, read);
  return bytes;
}

// A new folder of this run in the temporary folder; "" when none could be made.
std::wstring RunFolder() {
  WCHAR temp[MAX_PATH] = {};
  if (!GetTempPathW(MAX_PATH, temp))
    return {};
  for (unsigned attempt = 0; attempt < 100; ++attempt) {
    const std::wstring folder = std::wstring(temp) + L"TolqMinGW" + std::to_wstring(GetCurrentProcessId()) + L"_" +
                                std::to_wstring(GetTickCount() + attempt);
    if (CreateDirectoryW(folder.c_str(), nullptr))
      return folder;
  }
  return {};
}

}  // namespace

int main() {
  int count = 0;
  LPWSTR* given = CommandLineToArgvW(GetCommandLineW(), &count);
  if (!given || count < 2)
    return Fail("usage: TolqMinGW.exe <compiler> <argument>...");
  std::vector<std::wstring> arguments(given + 1, given + count);
  LocalFree(given);
  const tolq::WinePaths paths;
  if (!paths.Known())
    return Fail("the machine's compiler can be run under Wine only");

  // The compile line in Unix terms.
  std::string line;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::wstring& argument = arguments[i];
    std::string word;
    if (IsAbsoluteWindowsPath(argument)) {
      word = paths.Unix(argument);
    } else if (argument.rfind(L"-I", 0) == 0 && IsAbsoluteWindowsPath(argument.substr(2))) {
      const std::string folder = paths.Unix(argument.substr(2));
      word = folder.empty() ? std::string() : "-I" + folder;
    } else if (i > 0) {
      word = Utf8(argument);
    }
    if (word.empty())
      return Fail("no Unix path for <" + Utf8(argument) + ">");
    line += (i ? " " : "") + ShellWord(word);
  }

  const std::wstring folder = RunFolder();
  if (folder.empty())
    return Fail("no folder for the run");
  const std::wstring script = folder + L"\\compile.sh", output = folder + L"\\output.txt", done = folder + L"\\exit";
  const std::string unixOutput = paths.Unix(output), unixDone = paths.Unix(done), unixScript = paths.Unix(script);
  // The exit code is written aside and renamed, so that the file is whole once it exists.
  // The compiler's messages in its own language and plain quotes, whatever the machine's locale.
  const std::string text = "cd /\nLC_ALL=C\nexport LC_ALL\n" + line + " > " + ShellWord(unixOutput) + " 2>&1\necho $? > " +
                           ShellWord(unixDone + ".part") + "\nmv " + ShellWord(unixDone + ".part") + " " +
                           ShellWord(unixDone) + "\n";
  const std::wstring shell = paths.Dos(kShell);
  int result = kOwnFailure;
  if (unixOutput.empty() || unixDone.empty() || unixScript.empty() || shell.empty() || !WriteWhole(script, text)) {
    result = Fail("the compile script was not written");
  } else {
    std::wstring command = L"sh " + Wide(unixScript);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION started{};
    if (!CreateProcessW(shell.c_str(), command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &started)) {
      result = Fail("the machine's shell did not start");
    } else {
      // Wine hands back no process of a Unix program; whatever it gives is closed.
      if (started.hProcess)
        CloseHandle(started.hProcess);
      if (started.hThread)
        CloseHandle(started.hThread);
      const DWORD begun = GetTickCount();
      while (GetFileAttributesW(done.c_str()) == INVALID_FILE_ATTRIBUTES && GetTickCount() - begun < kCompileLimitMs)
        Sleep(kPollMs);
      const std::string messages = ReadWhole(output);
      std::fwrite(messages.data(), 1, messages.size(), stdout);
      std::fflush(stdout);
      const std::string code = ReadWhole(done);
      if (code.empty())
        result = Fail("the compiler did not end within its time");
      else
        result = std::atoi(code.c_str());
    }
  }
  for (const std::wstring& file : {script, output, done, done + L".part"})
    DeleteFileW(file.c_str());
  RemoveDirectoryW(folder.c_str());
  return result;
}
