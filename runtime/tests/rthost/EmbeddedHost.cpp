// A program that embeds the run time (mode 1) as a host does: loads the library twice, hands
// it a record per load, starts it, asks for its first document and runs it through ordinal 5,
// then leaves once per load. Its command line: the application data's offset in this very
// program file, then the library's path. Each step appends a line to the file named by
// TOLQ_HOST_LOG.
#include <windows.h>
#include <objbase.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "StubInfo.h"
#include "testing/framework/sample/TolqTestLib.h"

namespace {

constexpr DWORD kWaitMs = 120000;
// How long the host looks, without handling messages, whether the library stays after the
// last leave (the pump would unload it within this time if it did not wait for the host).
constexpr DWORD kStayMs = 2000;
constexpr DWORD kStayStepMs = 20;

void Log(const std::string& line) {
  char file[MAX_PATH] = {};
  if (!GetEnvironmentVariableA("TOLQ_HOST_LOG", file, MAX_PATH))
    return;
  if (FILE* log = std::fopen(file, "ab")) {
    std::fprintf(log, "%s\n", line.c_str());
    std::fclose(log);
  }
}

// Handles this thread's messages (the run time's windows live on it) until `done` or the time is up.
template <class Done>
bool PumpUntil(Done done) {
  const DWORD start = GetTickCount();
  while (!done()) {
    if (GetTickCount() - start > kWaitMs)
      return false;
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&message);
      DispatchMessageA(&message);
    }
  }
  return true;
}

const char* YesNo(bool value) { return value ? "yes" : "no"; }

bool Loaded(const char* path) { return GetModuleHandleA(path) != nullptr; }

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR commandLine, int) {
  CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);  // as the stub does before it hands over
  char* rest = nullptr;
  const long offset = std::strtol(commandLine, &rest, 10);
  while (rest && *rest == ' ')
    ++rest;
  const char* path = rest;
  HMODULE first = LoadLibraryA(path);
  HMODULE second = LoadLibraryA(path);
  if (!first || !second) {
    Log("no library");
    return 1;
  }
  auto check = RuntimeExport<RuntimeCheckStubInfoProc>(first, kOrdinalCheckStubInfo);
  auto run = RuntimeExport<RuntimeRunProc>(first, kOrdinalRun);
  auto leave = RuntimeExport<RuntimeLeaveProc>(first, kOrdinalLeave);
  using FirstWindowProc = void*(WINAPI*)();
  using RequestProc = LRESULT(__cdecl*)(void*, ...);
  auto firstDocument = RuntimeExport<FirstWindowProc>(first, kOrdinalFirstWindow);
  auto request = RuntimeExport<RequestProc>(first, kOrdinalRequest);
  if (!check || !run || !leave || !firstDocument || !request) {
    Log("no ordinals");
    return 1;
  }
  StubInfoRecord record{};
  record.size = kStubInfoWithMode;
  record.dataOffset = offset;
  std::snprintf(record.marker, sizeof record.marker, "YYYSORVAYYYSORVA%08ld", offset);
  std::strcpy(record.version, "Version 1.0");
  record.mode = kStubModeEmbedded;
  const int accepted = check(&record);
  Log("check " + std::to_string(accepted) + " " + std::to_string(check(&record)));
  Log("run " + std::to_string(run(instance, nullptr, commandLine, SW_SHOW)));
  void* document = firstDocument();
  Log(std::string("first document ") + YesNo(document != nullptr));
  if (!document)
    return 1;
  request(document, 0);
  HWND window = nullptr;
  PumpUntil([&] { return (window = FindWindowA(TESTLIB_APPWINDOW_CLASS, nullptr)) != nullptr; });
  Log(std::string("application window ") + YesNo(window != nullptr));
  leave(0);
  PumpUntil([] { return true; });
  Log(std::string("one left: loaded ") + YesNo(Loaded(path)) + ", window " + YesNo(IsWindow(window)));
  leave(0);
  // The library stays while this thread has not asked for its messages again: the pump that
  // unloads it waits until the thread that left has returned from it.
  bool stayed = true;
  for (DWORD waited = 0; stayed && waited < kStayMs; waited += kStayStepMs) {
    Sleep(kStayStepMs);  // not a message wait: nothing sent to this thread is handled here
    stayed = Loaded(path);
  }
  Log(std::string("last leave, before its messages: loaded ") + YesNo(stayed));
  PumpUntil([&] { return !Loaded(path); });
  Log(std::string("both left: loaded ") + YesNo(Loaded(path)) + ", window " + YesNo(IsWindow(window)));
  return 0;
}
