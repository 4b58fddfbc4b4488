// A stand-in for a registered in-process server of someone else: it registers itself as
// InprocServer32 of its class id, unregisters by removing that class key, and writes a line to
// "Server.log" beside itself when it is loaded and for each registration call, so that a test
// sees whether anything loaded it.
#include <windows.h>

#include <string>

#include "ServerStandIn.h"

namespace {

HMODULE self = nullptr;

std::string OwnPath() {
  char path[MAX_PATH] = {};
  const DWORD length = GetModuleFileNameA(self, path, MAX_PATH);
  return length > 0 && length < MAX_PATH ? std::string(path, length) : std::string();
}

void LogLine(const char* line) {
  const std::string own = OwnPath();
  if (own.empty())
    return;
  const std::string log = own.substr(0, own.find_last_of('\\') + 1) + kServerStandInLog;
  HANDLE file = CreateFileA(log.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ, nullptr, OPEN_ALWAYS, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE)
    return;
  const std::string text = std::string(line) + "\r\n";
  DWORD written = 0;
  WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
  CloseHandle(file);
}

}  // namespace

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) {
    self = instance;
    LogLine("geladen");
  }
  return TRUE;
}

extern "C" HRESULT STDAPICALLTYPE DllRegisterServer() {
  LogLine("DllRegisterServer");
  std::string key(kServerStandInKey);
  key.append("\\InprocServer32");
  HKEY created = nullptr;
  if (RegCreateKeyExA(HKEY_CLASSES_ROOT, key.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &created, nullptr) !=
      ERROR_SUCCESS)
    return E_FAIL;
  const std::string path = OwnPath();
  const LONG set = RegSetValueExA(created, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(path.c_str()),
                                  static_cast<DWORD>(path.size() + 1));
  RegCloseKey(created);
  return set == ERROR_SUCCESS ? S_OK : E_FAIL;
}

extern "C" HRESULT STDAPICALLTYPE DllUnregisterServer() {
  LogLine("DllUnregisterServer");
  std::string key(kServerStandInKey);
  key.append("\\InprocServer32");
  RegDeleteKeyA(HKEY_CLASSES_ROOT, key.c_str());
  RegDeleteKeyA(HKEY_CLASSES_ROOT, kServerStandInKey);
  return S_OK;
}
