// The switch back to the development environment over registry fixtures of its install key
// (the key the prefix's register step wrote is set aside for each test): the newest version is
// started, a designer's frame is never taken for a running environment, a running one is
// brought to the front instead, and the boxes of an environment that is missing or cannot be
// started.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "base/Handles.h"
#include "testing/framework/MessageBoxCapture.h"
#include "testing/framework/RegistryKeyAside.h"
#include "testing/framework/TempFolder.h"
#include "designer/program/DesignerFrame.h"
#include "ide/core/InstallKeys.h"
#include "ide/core/WindowClasses.h"

namespace {

using tolq::testing::TempFolder;

using tolq::testing::MessageBoxCapture;
using tolq::testing::RegistryKeyAside;

constexpr const char* kNotInstalled = "Die Tolqide scheint auf diesem Computer nicht installiert zu sein.";
constexpr const char* kStartFailed = "Die Tolqide konnte leider nicht gestartet werden.";
constexpr DWORD kStartWait = 60000;  // a program start under the emulator takes seconds

// The IDE tests' stand-in program: it logs its command line to "designer.log" beside itself
// and shows a frame of the shared class titled "Modan Designer - Projekt" until it is closed.
std::string StandIn() {
  std::string path = std::string("Z:") + TOLQ_DESIGNER_STANDIN;
  for (char& c : path)
    if (c == '/')
      c = '\\';
  return path;
}

// A top-level frame of the shared class; the suite registers the class with the default
// window procedure (and removes it again: the designer's frame tests register their own).
HWND CreateFrame(const char* title) {
  return CreateWindowExA(0, kFrameClass, title, WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr, nullptr,
                         GetModuleHandleA(nullptr), nullptr);
}

class SwitchToIdeTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    WNDCLASSA frameClass{};
    frameClass.lpfnWndProc = DefWindowProcA;
    frameClass.hInstance = GetModuleHandleA(nullptr);
    frameClass.lpszClassName = kFrameClass;
    ASSERT_TRUE(RegisterClassA(&frameClass)) << "the frame class is already registered";
  }
  static void TearDownTestSuite() { UnregisterClassA(kFrameClass, GetModuleHandleA(nullptr)); }

  // A copy of the stand-in in a folder of the test's own (its name holds a blank), so that its
  // log is this test's alone.
  void SetUp() override { ASSERT_TRUE(CopyFileA(StandIn().c_str(), Program().c_str(), FALSE)) << StandIn(); }

  std::string Program() const { return folder_.Path("Tolqide.exe"); }
  std::string Log() const { return folder_.Read("designer.log"); }

  void AddVersion(const char* version, DWORD type, const std::string& value) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, (std::string(kIdeInstallKey) + "\\" + version).c_str(), 0,
                              nullptr, 0, KEY_WRITE, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    tolq::UniqueRegKey owned(key);
    RegSetValueExA(key, "Executable", 0, type, reinterpret_cast<const BYTE*>(value.c_str()),
                   static_cast<DWORD>(value.size() + 1));
  }
  std::string Line(const char* tag) const { return "\"" + Program() + "\" " + tag; }

  TempFolder folder_;
  RegistryKeyAside registeredMachine_{HKEY_LOCAL_MACHINE, kIdeInstallKey};
  RegistryKeyAside registeredUser_{HKEY_CURRENT_USER, kIdeInstallKey};
};

TEST_F(SwitchToIdeTest, TheNewestVersionIsStartedAndADesignerFrameIsNoEnvironment) {
  tolq::UniqueWindow designer(CreateFrame("Modan Designer"));
  ASSERT_TRUE(designer);
  AddVersion("Version 1.0", REG_SZ, Line("v10"));
  AddVersion("Version 2.5", REG_SZ, Line("v25"));
  AddVersion("Beta", REG_SZ, Line("beta"));
  MessageBoxCapture boxes;
  ASSERT_EQ(tolq::designer::SwitchToIde(), ProgramSwitch::kStarted);
  EXPECT_TRUE(boxes.Boxes().empty());
  // The stand-in logs its command line before its frame shows.
  HWND started = nullptr;
  for (const DWORD start = GetTickCount(); !started && GetTickCount() - start < kStartWait; Sleep(50))
    started = FindRunningProgram("Modan Designer - Projekt");
  ASSERT_NE(started, nullptr) << "the started program's frame did not come";
  EXPECT_EQ(Log(), Line("v25") + "\n");
  PostMessageA(started, WM_CLOSE, 0, 0);
  for (const DWORD start = GetTickCount(); IsWindow(started) && GetTickCount() - start < kStartWait;)
    Sleep(50);
  EXPECT_FALSE(IsWindow(started)) << "the started program did not end";
}

TEST_F(SwitchToIdeTest, ARunningEnvironmentIsBroughtToTheFront) {
  AddVersion("Version 1.0", REG_SZ, Line("v10"));
  tolq::UniqueWindow ide(CreateFrame("Tolqide - Diagramm"));
  ASSERT_TRUE(ide);
  ShowWindow(ide.get(), SW_MINIMIZE);
  MessageBoxCapture boxes;
  EXPECT_EQ(tolq::designer::SwitchToIde(), ProgramSwitch::kActivated);
  EXPECT_FALSE(IsIconic(ide.get()));
  EXPECT_TRUE(boxes.Boxes().empty());
  EXPECT_EQ(Log(), "");  // nothing started
}

TEST_F(SwitchToIdeTest, MissingOrBrokenInstallationsAreTold) {
  enum class Setup { kNoKey, kNoNumber, kExpandableText, kNoProgram };
  struct Case {
    Setup setup;
    ProgramSwitch result;
    const char* text;
  };
  const Case cases[] = {
      {Setup::kNoKey, ProgramSwitch::kNotInstalled, kNotInstalled},
      {Setup::kNoNumber, ProgramSwitch::kNotInstalled, kNotInstalled},
      {Setup::kExpandableText, ProgramSwitch::kNotInstalled, kNotInstalled},
      {Setup::kNoProgram, ProgramSwitch::kStartFailed, kStartFailed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.setup));
    RegDeleteTreeA(HKEY_LOCAL_MACHINE, kIdeInstallKey);
    switch (c.setup) {
      case Setup::kNoKey:
        break;
      case Setup::kNoNumber:
        AddVersion("Beta", REG_SZ, Line("beta"));
        break;
      case Setup::kExpandableText:
        AddVersion("Version 1.0", REG_EXPAND_SZ, Line("v10"));
        break;
      case Setup::kNoProgram:
        AddVersion("Version 1.0", REG_SZ, "Z:\\nirgends\\Tolqide.exe");
        break;
    }
    MessageBoxCapture boxes;
    EXPECT_EQ(tolq::designer::SwitchToIde(), c.result);
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].text, c.text);
    EXPECT_EQ(boxes.Boxes()[0].caption, "Fehler");
  }
  EXPECT_EQ(Log(), "");
}

}  // namespace
