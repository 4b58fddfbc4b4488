// A stand-in for the run-time library in the stub's tests: ordinals 1 to 3 append one line
// each to the log file named by TOLQ_FAKE_RT_LOG ("<ordinal> <folder of this library>");
// ordinal 2 answers the number in TOLQ_FAKE_RT_ACCEPT (1 when it is not set) and writes the
// record it was handed, as bytes, to the file named by TOLQ_FAKE_RT_RECORD.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "StubInfo.h"

namespace {

std::string OwnFolder() {
  HMODULE self = nullptr;
  GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                     reinterpret_cast<LPCSTR>(&OwnFolder), &self);
  char path[MAX_PATH] = {};
  GetModuleFileNameA(self, path, MAX_PATH);
  std::string folder = path;
  return folder.substr(0, folder.find_last_of('\\'));
}

void Log(int ordinal) {
  char file[MAX_PATH] = {};
  if (!GetEnvironmentVariableA("TOLQ_FAKE_RT_LOG", file, MAX_PATH))
    return;
  if (FILE* log = std::fopen(file, "ab")) {
    std::fprintf(log, "%d %s\n", ordinal, OwnFolder().c_str());
    std::fclose(log);
  }
}

}  // namespace

extern "C" {

int WINAPI FakeRun(HINSTANCE, HINSTANCE, char*, int) {
  Log(1);
  return 0;
}

int WINAPI FakeCheckStubInfo(const StubInfoRecord* record) {
  Log(2);
  char file[MAX_PATH] = {};
  if (record && GetEnvironmentVariableA("TOLQ_FAKE_RT_RECORD", file, MAX_PATH))
    if (FILE* dump = std::fopen(file, "wb")) {
      std::fwrite(record, sizeof *record, 1, dump);
      std::fclose(dump);
    }
  char accept[16] = {};
  return GetEnvironmentVariableA("TOLQ_FAKE_RT_ACCEPT", accept, sizeof accept) ? std::atoi(accept) : 1;
}

int WINAPI FakeLeave(int) {
  Log(3);
  return 1;
}

}  // extern "C"
