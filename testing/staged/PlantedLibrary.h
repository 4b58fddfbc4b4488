// A library planted in the current directory of a started program, and whether the running
// program would load it by its name: a thread of the test runs LoadLibraryA with that name in
// the program's process. A program that keeps the current directory out of its library search
// (SetDllDirectoryA("") at its start) never finds it there; the test process itself, which
// does not, shows that such a load does find it.
#pragma once
#include <windows.h>

#include <optional>
#include <string>

#include "testing/framework/CurrentDirectoryAside.h"
#include "testing/framework/TempFolder.h"
#include "testing/staged/StagedProgram.h"

namespace tolq::testing {

// A copy of the staged registration library under a name no program loads of its own accord.
inline constexpr const char* kPlantedLibraryName = "TolqGepflanzt.dll";

class PlantedLibrary {
 public:
  PlantedLibrary() {
    planted_ = CopyFileA((StageFolder() + "\\TolqReg.dll").c_str(), folder_.Path(kPlantedLibraryName).c_str(),
                         FALSE) != FALSE;
  }
  ~PlantedLibrary() { EndStartedProcess(process_, 1); }
  PlantedLibrary(const PlantedLibrary&) = delete;
  PlantedLibrary& operator=(const PlantedLibrary&) = delete;

  bool Planted() const { return planted_; }

  // Whether the test process itself, with the planted folder as its current directory, loads
  // the library by its name: the probe finds what a search of the current directory finds.
  std::optional<bool> LoadedByThisProcess() const {
    CurrentDirectoryAside current(folder_.Path());
    if (!current.Set())
      return std::nullopt;
    return LoadedBy(GetCurrentProcess());
  }
  const std::string& Folder() const { return folder_.Path(); }
  const PROCESS_INFORMATION& Process() const { return process_; }

  // Starts the program (full path) with `arguments` and the planted folder as its current
  // directory; true once it waits for input within `milliseconds`.
  bool StartIn(const std::string& program, const std::string& arguments, DWORD milliseconds) {
    std::string line = "\"" + program + "\"" + (arguments.empty() ? "" : " " + arguments);
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    if (!CreateProcessA(program.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr, folder_.Path().c_str(),
                        &startup, &process_))
      return false;
    return WaitForInputIdle(process_.hProcess, milliseconds) == 0 && StartedProcessRunning(process_);
  }

  // Whether LoadLibraryA(kPlantedLibraryName) succeeds in the process (a loaded library is
  // freed again); nullopt when the probe could not run there.
  static std::optional<bool> LoadedBy(HANDLE process) {
    const HMODULE kernel = GetModuleHandleA("kernel32.dll");
    auto load = reinterpret_cast<LPTHREAD_START_ROUTINE>(
        reinterpret_cast<void*>(GetProcAddress(kernel, "LoadLibraryA")));
    auto free = reinterpret_cast<LPTHREAD_START_ROUTINE>(reinterpret_cast<void*>(GetProcAddress(kernel, "FreeLibrary")));
    const std::size_t size = std::char_traits<char>::length(kPlantedLibraryName) + 1;
    void* name = VirtualAllocEx(process, nullptr, size, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
    if (!name)
      return std::nullopt;
    std::optional<bool> loaded;
    if (WriteProcessMemory(process, name, kPlantedLibraryName, size, nullptr)) {
      const std::optional<DWORD> module = RunIn(process, load, name);
      if (module)
        loaded = *module != 0;
      if (module && *module)
        RunIn(process, free, reinterpret_cast<void*>(static_cast<UINT_PTR>(*module)));
    }
    VirtualFreeEx(process, name, 0, MEM_RELEASE);
    return loaded;
  }

 private:
  // The exit code of a thread of the process that ran `routine` with `argument`.
  static std::optional<DWORD> RunIn(HANDLE process, LPTHREAD_START_ROUTINE routine, void* argument) {
    constexpr DWORD kThreadWait = 60000;
    HANDLE thread = CreateRemoteThread(process, nullptr, 0, routine, argument, 0, nullptr);
    if (!thread)
      return std::nullopt;
    DWORD code = 0;
    const bool ended = WaitForSingleObject(thread, kThreadWait) == WAIT_OBJECT_0 && GetExitCodeThread(thread, &code);
    CloseHandle(thread);
    return ended ? std::optional<DWORD>(code) : std::nullopt;
  }

  TempFolder folder_{"planted"};
  bool planted_ = false;
  PROCESS_INFORMATION process_{};
};

}  // namespace tolq::testing
