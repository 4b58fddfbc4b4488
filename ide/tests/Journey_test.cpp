// A user's journey with the staged program, from an empty diagram to a running application,
// driven from outside as a user drives it: the mouse and the keyboard through the system's
// input queue, and only what a user sees read back (window texts, control states, pixels of
// the screen, the files written). Each step prints its (emulated) time; a picture of the
// screen after the main steps is saved beside the test program for a person to look at.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>
#include <dlgs.h>

#include <cstdio>
#include <string>
#include <vector>

#include "FileBoxDriver.h"
#include "ServiceSettings.h"
#include "StagedProgram.h"
#include "StandardRegisters.h"
#include "Startup.h"
#include "UserInput.h"
#include "WindowPicture.h"

namespace {

using namespace tolq::testing;

constexpr DWORD kStartWait = 120000;  // emulated starts are slow
constexpr DWORD kStepWait = 60000;
constexpr const char* kMenuClass = "#32768";
constexpr const char* kTabClass = "SysTabControl32";
constexpr int kStandardRegisterCount = 3;

// The step's time, printed when the step ends (for a person; no test asserts a time).
class StepClock {
 public:
  explicit StepClock(const char* name) : name_(name), start_(GetTickCount()) {}
  ~StepClock() { std::printf("journey step %-34s %8.1f s\n", name_, (GetTickCount() - start_) / 1000.0); }

 private:
  const char* name_;
  DWORD start_;
};

// A picture of the whole screen beside the test program.
void SaveScreen(const char* name) {
  char module[MAX_PATH] = {};
  GetModuleFileNameA(nullptr, module, MAX_PATH);
  std::string path(module);
  path.erase(path.find_last_of("\\/") + 1);
  WindowPicture::OfDisplay().WriteBmp(path + name);
}

struct ChildSearch {
  const char* className;
  HWND found;
};

BOOL CALLBACK MatchChild(HWND window, LPARAM data) {
  auto* search = reinterpret_cast<ChildSearch*>(data);
  char name[64] = {};
  GetClassNameA(window, name, sizeof name);
  if (std::string(name) != search->className || !IsWindowVisible(window))
    return TRUE;
  search->found = window;
  return FALSE;
}

// The first visible descendant of `parent` with the class, or null.
HWND FindChild(HWND parent, const char* className) {
  ChildSearch search{className, nullptr};
  EnumChildWindows(parent, MatchChild, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

// Memory in the program's process, for the control messages that pass a record by address.
class RemoteMemory {
 public:
  RemoteMemory(DWORD processId, size_t size)
      : process_(OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE, processId)),
        address_(process_ ? VirtualAllocEx(process_, nullptr, size, MEM_COMMIT, PAGE_READWRITE) : nullptr) {}
  ~RemoteMemory() {
    if (address_)
      VirtualFreeEx(process_, address_, 0, MEM_RELEASE);
    if (process_)
      CloseHandle(process_);
  }
  RemoteMemory(const RemoteMemory&) = delete;
  RemoteMemory& operator=(const RemoteMemory&) = delete;

  void* Address() const { return address_; }
  bool Write(const void* data, size_t size, size_t offset = 0) const {
    return address_ && WriteProcessMemory(process_, static_cast<char*>(address_) + offset, data, size, nullptr);
  }
  bool Read(void* data, size_t size, size_t offset = 0) const {
    return address_ && ReadProcessMemory(process_, static_cast<char*>(address_) + offset, data, size, nullptr);
  }

 private:
  HANDLE process_;
  void* address_;
};

DWORD ProcessOf(HWND window) {
  DWORD id = 0;
  GetWindowThreadProcessId(window, &id);
  return id;
}

// A tab's rectangle in the tab control's client area (empty when there is no such tab).
RECT TabRect(HWND tabs, int index) {
  RemoteMemory remote(ProcessOf(tabs), sizeof(RECT));
  RECT rect{};
  DWORD_PTR ok = 0;
  SendMessageTimeoutA(tabs, TCM_GETITEMRECT, index, reinterpret_cast<LPARAM>(remote.Address()), SMTO_ABORTIFHUNG,
                      30000, &ok);
  if (!ok || !remote.Read(&rect, sizeof rect))
    return RECT{};
  return rect;
}

std::string TabText(HWND tabs, int index) {
  constexpr int kTextSize = 260;
  RemoteMemory remote(ProcessOf(tabs), sizeof(TCITEMA) + kTextSize);
  TCITEMA item{};
  item.mask = TCIF_TEXT;
  item.pszText = static_cast<char*>(remote.Address()) + sizeof item;
  item.cchTextMax = kTextSize;
  char text[kTextSize] = {};
  DWORD_PTR ok = 0;
  if (!remote.Write(&item, sizeof item) || !remote.Write(text, sizeof text, sizeof item))
    return "?";
  SendMessageTimeoutA(tabs, TCM_GETITEMA, index, reinterpret_cast<LPARAM>(remote.Address()), SMTO_ABORTIFHUNG,
                      30000, &ok);
  remote.Read(text, sizeof text - 1, sizeof item);
  return ok ? text : "?";
}

int TabCount(HWND tabs) {
  DWORD_PTR count = 0;
  SendMessageTimeoutA(tabs, TCM_GETITEMCOUNT, 0, 0, SMTO_ABORTIFHUNG, 30000, &count);
  return static_cast<int>(count);
}

// Where the standard registers hold their components (centres of the symbols in the page).
constexpr POINT kRegisterPlace0{64, 32};
constexpr int kRegisterPitch = 48;
constexpr POINT RegisterPlace(int index) { return POINT{kRegisterPlace0.x, kRegisterPlace0.y + index * kRegisterPitch}; }
constexpr POINT kTextboxPlace = RegisterPlace(6);

// The page of the register shown: the window over the tab control's display area.
HWND RegisterPage(HWND tabs) {
  RECT area{};
  GetClientRect(tabs, &area);
  POINT inside{area.left + 20, area.top + 20};
  ClientToScreen(tabs, &inside);
  HWND page = WindowFromPoint(inside);
  return page != tabs ? page : nullptr;
}

// A component dragged from a register's page into a diagram's window.
void DragComponent(HWND page, POINT from, HWND diagram, POINT to) {
  ClientToScreen(page, &from);
  ClientToScreen(diagram, &to);
  Drag(from, to, 10);
}

class JourneyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A user's first start on a machine as installed: no settings of the user's own, the
    // standard registers listed by the registration.
    RegDeleteTreeA(HKEY_CURRENT_USER, SettingsRoot().c_str());
    RegDeleteTreeA(HKEY_LOCAL_MACHINE, SettingsRoot().c_str());
    ASSERT_TRUE(InstallStandardRegisters(ReadStandardRegisterList()));
  }
  void TearDown() override {
    program_.End();
    RegDeleteTreeA(HKEY_CURRENT_USER, SettingsRoot().c_str());
    RegDeleteTreeA(HKEY_LOCAL_MACHINE, SettingsRoot().c_str());
  }

  // Starts the program and sends the start-up picture away with a key; the frame.
  HWND StartProgram() {
    if (!program_.Start(""))
      return nullptr;
    HWND frame = program_.WaitFor([&] { return FindProcessWindow(program_.Id(), kFrameClass); }, kStartWait);
    if (program_.WaitFor([&] { return FindProcessWindow(program_.Id(), kStartupPopupClass); }, 5000))
      PressKey(VK_SPACE);
    program_.WaitFor([&] { return FindProcessWindow(program_.Id(), kStartupPopupClass) ? nullptr : frame; },
                     kStepWait);
    return frame;
  }

  HWND Client(HWND frame) const { return GetDlgItem(frame, kMdiClientId); }

  HWND WaitForView(HWND frame, const std::string& title) {
    return program_.WaitFor([&] { return FindViewTitled(Client(frame), title); }, kStepWait);
  }

  HWND WaitForWindow(const char* className) {
    return program_.WaitFor([&] { return FindProcessWindow(program_.Id(), className); }, kStepWait);
  }

  // A common file box of the program once it answers with its texts.
  HWND WaitForFileBox() {
    return program_.WaitFor(
        [&] {
          HWND box = FindProcessWindow(program_.Id(), kDialogClass);
          return box && FileBoxNameField(box) && !WindowTextOf(GetDlgItem(box, IDCANCEL)).empty() ? box : nullptr;
        },
        kStepWait);
  }

  StagedProgram program_;
};

TEST_F(JourneyTest, FromAnEmptyDiagramToARunningApplication) {
  HWND frame = nullptr;
  HWND tabs = nullptr;
  {
    StepClock clock("1 start, new diagram, registers");
    frame = StartProgram();
    ASSERT_NE(frame, nullptr);
    // "Datei" > "Neu" from the keyboard; the template chooser proposes the default template.
    PressKey('D', VK_MENU);
    ASSERT_NE(WaitForWindow(kMenuClass), nullptr) << "the file menu opens";
    PressKey('N');
    HWND chooser = WaitForFileBox();
    ASSERT_NE(chooser, nullptr);
    EXPECT_EQ(WindowTextOf(FileBoxNameField(chooser)), "noname.wvr");
    PressKey(VK_RETURN);
    ASSERT_NE(WaitForView(frame, "noname01.wvr"), nullptr) << ViewTitles(Client(frame));

    // The palette's context menu on its only (empty) tab: "&Standardregister laden".
    tabs = FindChild(frame, kTabClass);
    ASSERT_NE(tabs, nullptr);
    EXPECT_EQ(TabCount(tabs), 1);
    const POINT tab = CentreOnScreen(tabs, TabRect(tabs, 0));
    Click(tab, MouseButton::kRight);
    ASSERT_NE(WaitForWindow(kMenuClass), nullptr) << "the palette's menu opens";
    PressKey('S');
    ASSERT_NE(program_.WaitFor([&] { return TabCount(tabs) == kStandardRegisterCount ? tabs : nullptr; }, kStepWait),
              nullptr)
        << TabCount(tabs) << " tabs";
    const std::vector<std::string> titles{"Textfunktionen", "Bedienelemente", "Fenster"};
    for (int i = 0; i < kStandardRegisterCount; ++i)
      EXPECT_EQ(TabText(tabs, i), titles[i]);
    SaveScreen("journey_1_registers.bmp");
  }
  {
    StepClock clock("2 build the program");
    PressKey('D', VK_MENU);
    ASSERT_NE(WaitForWindow(kMenuClass), nullptr);
    PressKey('N');
    ASSERT_NE(WaitForFileBox(), nullptr);
    PressKey(VK_RETURN);
    HWND diagram = WaitForView(frame, "noname02.wvr");
    ASSERT_NE(diagram, nullptr) << ViewTitles(Client(frame));
    Click(CentreOnScreen(tabs, TabRect(tabs, 1)));
    Sleep(2000);
    HWND page = RegisterPage(tabs);
    ASSERT_NE(page, nullptr);
    DragComponent(page, kTextboxPlace, diagram, POINT{120, 80});
    Sleep(3000);
    SaveScreen("debug_2.bmp");
  }
}

}  // namespace
