// A tiny component library for the registration tests: its class id and version come from
// its build; its exports append "<export> <own path>" to the file named by TOLQ_REG_LOG, and
// registering writes its own path as the class id's server, as a component library does. The
// probe builds also log each load of them; the module definition picks the exports.
#include <windows.h>

#include <cstdio>
#include <string>

namespace {

// {7D1C6A40-52B3-4E1F-9A7C-3B1E0D5F00xx}, the last byte from the build.
constexpr GUID kFixtureClsid = {0x7D1C6A40, 0x52B3, 0x4E1F, {0x9A, 0x7C, 0x3B, 0x1E, 0x0D, 0x5F, 0x00, FIXTURE_CLASS}};

std::string OwnPath() {
  HMODULE self = nullptr;
  GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                     reinterpret_cast<LPCSTR>(&OwnPath), &self);
  char path[MAX_PATH] = {};
  GetModuleFileNameA(self, path, MAX_PATH);
  return path;
}

std::string ServerKey() {
  wchar_t wide[40] = {};
  StringFromGUID2(kFixtureClsid, wide, 40);
  char narrow[40] = {};
  WideCharToMultiByte(CP_ACP, 0, wide, -1, narrow, sizeof narrow, nullptr, nullptr);
  return std::string("CLSID\\") + narrow + "\\InprocServer32";
}

void Log(const char* what) {
  char file[MAX_PATH] = {};
  if (!GetEnvironmentVariableA("TOLQ_REG_LOG", file, MAX_PATH))
    return;
  if (FILE* log = std::fopen(file, "ab")) {
    std::fprintf(log, "%s %s\n", what, OwnPath().c_str());
    std::fclose(log);
  }
}

}  // namespace

#ifdef FIXTURE_LOG_LOAD
// The probe: every load, by whoever, appends "load <own path>" (kernel calls only, as a
// library's entry point may make).
BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, void*) {
  if (reason != DLL_PROCESS_ATTACH)
    return TRUE;
  char file[MAX_PATH] = {};
  char path[MAX_PATH] = {};
  if (!GetEnvironmentVariableA("TOLQ_REG_LOG", file, MAX_PATH) || !GetModuleFileNameA(instance, path, MAX_PATH))
    return TRUE;
  HANDLE log = CreateFileA(file, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
  if (log == INVALID_HANDLE_VALUE)
    return TRUE;
  char line[MAX_PATH + 8] = "load ";
  lstrcatA(line, path);
  lstrcatA(line, "\n");
  DWORD written = 0;
  WriteFile(log, line, static_cast<DWORD>(lstrlenA(line)), &written, nullptr);
  CloseHandle(log);
  return TRUE;
}
#endif

extern "C" {

int STDAPICALLTYPE DllGetInfo(GUID* clsid) {
  if (clsid)
    *clsid = kFixtureClsid;
  return 1;
}

HRESULT STDAPICALLTYPE DllRegisterServer() {
  Log("register");
  const std::string path = OwnPath();
  HKEY key = nullptr;
  if (RegCreateKeyExA(HKEY_CLASSES_ROOT, ServerKey().c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr) !=
      ERROR_SUCCESS)
    return E_FAIL;
  RegSetValueExA(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(path.c_str()),
                 static_cast<DWORD>(path.size() + 1));
  RegCloseKey(key);
  return S_OK;
}

HRESULT STDAPICALLTYPE DllUnregisterServer() {
  Log("unregister");
  return S_OK;
}

}  // extern "C"
