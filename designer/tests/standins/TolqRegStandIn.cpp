// A stand-in for the installation's registration library, put beside a copy of the designer
// by its tests: each call of RegisterNewCOMDlls adds a line to "TolqReg.log" beside the
// library, so that a test counts the calls of a start.
#include <windows.h>

#include <string>

namespace {

HMODULE self = nullptr;

}  // namespace

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH)
    self = instance;
  return TRUE;
}

extern "C" BOOL WINAPI RegisterNewCOMDlls() {
  char path[MAX_PATH] = {};
  const DWORD length = GetModuleFileNameA(self, path, MAX_PATH);
  if (length == 0 || length >= MAX_PATH)
    return FALSE;
  std::string log = path;
  log = log.substr(0, log.find_last_of('\\') + 1) + "TolqReg.log";
  HANDLE file = CreateFileA(log.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ, nullptr, OPEN_ALWAYS, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE)
    return FALSE;
  static const char kLine[] = "RegisterNewCOMDlls\r\n";
  DWORD written = 0;
  const BOOL ok = WriteFile(file, kLine, sizeof kLine - 1, &written, nullptr);
  CloseHandle(file);
  return ok;
}
