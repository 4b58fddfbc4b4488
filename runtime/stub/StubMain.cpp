// The stub of every built application: finds the newest installed run-time library through
// the registry, hands it the record of the appended application and lets it run.
//
// The marker below is the only copy of its text in this program: the application builder
// patches the first copy it finds, so no other code here may spell it out.
#include <windows.h>
#include <commctrl.h>
#include <objbase.h>

#include <cstdlib>
#include <cstring>

#include "StubInfo.h"
#include "StubRes.h"
#include "base/LibrarySearch.h"

char g_stubMarker[kStubMarkerLength + 1] = "ZZZSORVAZZZSORVA00000000";

namespace {

constexpr const char* kRuntimeVersionText = "Version 1.0";
constexpr const char* kVersionPrefix = "Version";
constexpr size_t kVersionPrefixLength = 7;
constexpr size_t kVersionNumberAt = 8;  // "Version", a blank, the number
constexpr DWORD kFolderValueSize = 260;
// Exit codes: 1 after a run and when there is no run time, 0 after the refusal.
constexpr int kExitRan = 1;
constexpr int kExitRefused = 0;

class RegistryKey {
 public:
  RegistryKey(HKEY parent, const char* name) {
    if (RegOpenKeyExA(parent, name, 0, KEY_READ, &key_) != ERROR_SUCCESS)
      key_ = nullptr;
  }
  ~RegistryKey() {
    if (key_)
      RegCloseKey(key_);
  }
  RegistryKey(const RegistryKey&) = delete;
  RegistryKey& operator=(const RegistryKey&) = delete;
  HKEY get() const { return key_; }

 private:
  HKEY key_ = nullptr;
};

class StubLoader {
 public:
  int StubInit() {
    InitCommonControls();
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    module_ = nullptr;
    return 0;
  }

  // 0 when a run-time library was loaded.
  int LocateRuntime() {
    RegistryKey runtimeKey(HKEY_LOCAL_MACHINE, kRuntimeKey);
    if (!runtimeKey.get())
      return 1;
    char folder[kFolderValueSize + 1] = {};
    const bool found = ReadNewestFolder(runtimeKey.get(), folder);
    if (found) {
      char path[kFolderValueSize + 16] = {};
      lstrcpynA(path, folder, sizeof path);
      lstrcatA(path, "\\");
      lstrcatA(path, kRuntimeLibraryName);
      module_ = LoadLibraryA(path);
    } else {
      // Only the program's own folder and the system folders, never the current one.
      module_ = LoadLibraryExA("tolqrt.dlL", nullptr, LOAD_LIBRARY_SEARCH_DEFAULT_DIRS);
    }
    return module_ ? 0 : 1;
  }

  int StubExit() {
    CoUninitialize();
    return 0;
  }

  HMODULE Module() const { return module_; }

 private:
  // The "ModanDir" of the subkey with the greatest positive version number; false when there
  // is none or it has no readable value.
  static bool ReadNewestFolder(HKEY runtimeKey, char (&folder)[kFolderValueSize + 1]) {
    char newest[kStubSubkeyNameSize] = {};
    double newestNumber = 0.0;
    for (DWORD index = 0;; ++index) {
      char name[kStubSubkeyNameSize] = {};
      DWORD length = kStubSubkeyNameSize;
      if (RegEnumKeyExA(runtimeKey, index, name, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
        break;
      if (strncmp(name, kVersionPrefix, kVersionPrefixLength) != 0 || length < kVersionNumberAt)
        continue;
      const double number = atof(name + kVersionNumberAt);
      if (number > newestNumber) {
        newestNumber = number;
        lstrcpynA(newest, name, sizeof newest);
      }
    }
    if (newestNumber <= 0.0)
      return false;
    RegistryKey versionKey(runtimeKey, newest);
    if (!versionKey.get())
      return false;
    DWORD size = kFolderValueSize;
    if (RegQueryValueExA(versionKey.get(), kRuntimeFolderValue, nullptr, nullptr, reinterpret_cast<BYTE*>(folder),
                         &size) != ERROR_SUCCESS)
      return false;
    // The text ends at its own terminator or at the reported size, whichever comes first.
    folder[size < kFolderValueSize ? size : kFolderValueSize] = '\0';
    return true;
  }

  HMODULE module_ = nullptr;
};

void FillStubInfo(StubInfoRecord& record) {
  record.dataOffset = StubMarkerOffset(g_stubMarker);
  record.size = kStubInfoWithMode;
  memcpy(record.marker, g_stubMarker, sizeof record.marker);
  lstrcpynA(record.version, kRuntimeVersionText, sizeof record.version);
  record.mode = kStubModeApplication;
}

void ShowRefusal(HINSTANCE instance) {
  char caption[64] = {};
  char text[512] = {};
  LoadStringA(instance, IDS_STUB_ERROR_CAPTION, caption, sizeof caption);
  LoadStringA(instance, IDS_STUB_RUNTIME_TOO_OLD, text, sizeof text);
  MessageBoxA(GetActiveWindow(), text, caption, MB_ICONERROR);
}

}  // namespace

int StubWinMain(HINSTANCE instance, HINSTANCE previous, char* commandLine, int showCommand) {
  StubInfoRecord record{};
  StubLoader loader;
  loader.StubInit();
  loader.LocateRuntime();
  HMODULE runtime = loader.Module();
  if (!runtime)
    return kExitRan;
  auto run = RuntimeExport<RuntimeRunProc>(runtime, kOrdinalRun);
  auto check = RuntimeExport<RuntimeCheckStubInfoProc>(runtime, kOrdinalCheckStubInfo);
  auto leave = RuntimeExport<RuntimeLeaveProc>(runtime, kOrdinalLeave);
  if (!run || !check || !leave)
    return kExitRan;
  FillStubInfo(record);
  const bool accepted = check(&record) != 0;
  if (accepted)
    run(instance, previous, commandLine, showCommand);
  leave(0);
  loader.StubExit();
  if (!accepted) {
    ShowRefusal(instance);
    return kExitRefused;
  }
  return kExitRan;
}

int WINAPI WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR commandLine, int showCommand) {
  tolq::KeepCurrentDirectoryOutOfLibrarySearch();
  return StubWinMain(instance, previous, commandLine, showCommand);
}
