// A stand-in for the OS-9 module tool: appends its command line as one line to "fixmod.log"
// beside itself and ends with the exit code named by TOLQ_FIXMOD_EXIT (0 without it); with
// TOLQ_FIXMOD_HANG set it never ends.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>

int main() {
  char path[MAX_PATH] = {};
  const DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
  if (length == 0 || length >= MAX_PATH)
    return 2;
  std::string log = path;
  log = log.substr(0, log.find_last_of('\\') + 1) + "fixmod.log";
  if (FILE* out = std::fopen(log.c_str(), "ab")) {
    std::fprintf(out, "%s\n", GetCommandLineA());
    std::fclose(out);
  }
  if (std::getenv("TOLQ_FIXMOD_HANG"))
    Sleep(INFINITE);
  const char* exitCode = std::getenv("TOLQ_FIXMOD_EXIT");
  return exitCode ? std::atoi(exitCode) : 0;
}
