// The shell-hook library: its section of four values shared by every process that loads it,
// and its hook procedure telling a window once per destroyed window of the watched process,
// also when the procedure runs in another process.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testing/staged/BuiltProgram.h"
#include "base/Handles.h"
#include "TolqHook.h"

namespace tolq::testing {
namespace {

constexpr UINT kToldMessage = WM_APP + 17;
constexpr int kProbeNotRun = 255;
const HHOOK kSomeHook = reinterpret_cast<HHOOK>(static_cast<uintptr_t>(0x4711));

int g_told = 0;

LRESULT CALLBACK CountingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == kToldMessage)
    ++g_told;
  return DefWindowProcA(window, message, wParam, lParam);
}

// The section header of the named section in a PE file, or null.
const IMAGE_SECTION_HEADER* FindSection(const std::vector<unsigned char>& image, const char* name) {
  if (image.size() < sizeof(IMAGE_DOS_HEADER))
    return nullptr;
  const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(image.data());
  const size_t ntAt = static_cast<size_t>(dos->e_lfanew);
  if (dos->e_magic != IMAGE_DOS_SIGNATURE || ntAt + sizeof(IMAGE_NT_HEADERS32) > image.size())
    return nullptr;
  const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS32*>(image.data() + ntAt);
  const size_t sectionsAt = ntAt + offsetof(IMAGE_NT_HEADERS32, OptionalHeader) + nt->FileHeader.SizeOfOptionalHeader;
  const size_t count = nt->FileHeader.NumberOfSections;
  if (sectionsAt + count * sizeof(IMAGE_SECTION_HEADER) > image.size())
    return nullptr;
  const auto* sections = reinterpret_cast<const IMAGE_SECTION_HEADER*>(image.data() + sectionsAt);
  for (size_t i = 0; i < count; ++i)
    if (strncmp(reinterpret_cast<const char*>(sections[i].Name), name, IMAGE_SIZEOF_SHORT_NAME) == 0)
      return &sections[i];
  return nullptr;
}

class ToolListener : public ::testing::Test {
 protected:
  using Init = int(WINAPI*)(DWORD, HWND, HHOOK, UINT);
  using Listener = LRESULT(CALLBACK*)(int, WPARAM, LPARAM);

  void SetUp() override {
    library_.reset(LoadLibraryA(libraryPath_.c_str()));
    ASSERT_TRUE(library_) << libraryPath_;
    init_ = reinterpret_cast<Init>(reinterpret_cast<void*>(GetProcAddress(library_.get(), "initExtToolListener")));
    listener_ = reinterpret_cast<Listener>(reinterpret_cast<void*>(GetProcAddress(library_.get(), "extToolListener")));
    ASSERT_TRUE(init_ && listener_);
    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = CountingProc;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.lpszClassName = "ToolListenerTold";
    RegisterClassA(&windowClass);
    told_.reset(CreateWindowExA(0, "ToolListenerTold", "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr,
                                windowClass.hInstance, nullptr));
    watched_.reset(CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr));
    ASSERT_TRUE(told_ && watched_);
    g_told = 0;
  }
  void TearDown() override {
    if (init_)
      init_(0, nullptr, nullptr, 0);
  }

  // Hands in every message that is waiting; how many times the window was told.
  static int Told() {
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE))
      DispatchMessageA(&message);
    return g_told;
  }

  // The probe process runs the hook procedure for a window of its own; its exit code, with
  // `beforeRun` called once its process id is known and before it runs.
  template <class BeforeRun>
  DWORD RunProbe(BeforeRun beforeRun) {
    std::string line = "\"" + BuildTreePath(HOOK_PROBE_FILE) + "\" " + libraryPath_;
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, CREATE_SUSPENDED, nullptr, nullptr, &startup,
                        &process))
      return kProbeNotRun;
    beforeRun(process.dwProcessId);
    ResumeThread(process.hThread);
    DWORD code = STILL_ACTIVE;
    while (MsgWaitForMultipleObjects(1, &process.hProcess, FALSE, kProgramTimeout, QS_ALLINPUT) == WAIT_OBJECT_0 + 1)
      Told();
    GetExitCodeProcess(process.hProcess, &code);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return code;
  }

  const std::string libraryPath_ = BuildTreePath(TOLQ_HOOK_FILE);
  tolq::UniqueModule library_;
  Init init_ = nullptr;
  Listener listener_ = nullptr;
  tolq::UniqueWindow told_;
  tolq::UniqueWindow watched_;
};

TEST_F(ToolListener, TheFourValuesLiveInASixteenByteSectionSharedByAllProcesses) {
  const std::vector<unsigned char> image = ReadFileBytes(libraryPath_);
  const IMAGE_SECTION_HEADER* section = FindSection(image, kExtToolListenerSection);
  ASSERT_NE(section, nullptr);
  EXPECT_EQ(section->Misc.VirtualSize, sizeof(ExtToolListenerData));
  constexpr DWORD kSharedData = IMAGE_SCN_MEM_SHARED | IMAGE_SCN_MEM_READ | IMAGE_SCN_MEM_WRITE;
  EXPECT_EQ(section->Characteristics & kSharedData, kSharedData);
}

TEST_F(ToolListener, BeforeItIsToldWhatToWatchTheProcedureAnswersZeroAndTellsNobody) {
  EXPECT_EQ(listener_(HSHELL_WINDOWDESTROYED, reinterpret_cast<WPARAM>(watched_.get()), 0), 0);
  EXPECT_EQ(Told(), 0);
}

TEST_F(ToolListener, OnlyADestroyedWindowOfTheWatchedProcessIsToldOnce) {
  struct Case {
    const char* name;
    int code;
    DWORD watchedProcess;
    int told;
  };
  const Case cases[] = {
      {"destroyed, watched process", HSHELL_WINDOWDESTROYED, GetCurrentProcessId(), 1},
      {"destroyed, another process", HSHELL_WINDOWDESTROYED, GetCurrentProcessId() + 4, 0},
      {"created, watched process", HSHELL_WINDOWCREATED, GetCurrentProcessId(), 0},
      {"activated, watched process", HSHELL_WINDOWACTIVATED, GetCurrentProcessId(), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    g_told = 0;
    EXPECT_EQ(init_(c.watchedProcess, told_.get(), kSomeHook, kToldMessage), 0);
    listener_(c.code, reinterpret_cast<WPARAM>(watched_.get()), 0);
    EXPECT_EQ(Told(), c.told);
  }
}

TEST_F(ToolListener, ValuesSetInOneProcessAreSeenByTheProcedureInAnother) {
  // Watching the probe: its window's end reaches this process's window once.
  const DWORD code = RunProbe([&](DWORD probe) { init_(probe, told_.get(), kSomeHook, kToldMessage); });
  EXPECT_NE(code, static_cast<DWORD>(kProbeNotRun));
  EXPECT_EQ(Told(), 1);
  // Watching this process instead: the probe's window is not watched.
  g_told = 0;
  RunProbe([&](DWORD) { init_(GetCurrentProcessId(), told_.get(), kSomeHook, kToldMessage); });
  EXPECT_EQ(Told(), 0);
  // Nothing stored: the probe's procedure answers 0 without telling.
  init_(0, nullptr, nullptr, 0);
  EXPECT_EQ(RunProbe([](DWORD) {}), 0u);
  EXPECT_EQ(Told(), 0);
}

}  // namespace
}  // namespace tolq::testing
