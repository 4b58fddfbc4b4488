// The switch to the component designer with a fake designer program: the newest version under
// the designer's key is started (HKLM, else HKCU; the keys the prefix's register step wrote are
// set aside for each test and restored afterwards), a running and minimised designer is
// restored instead of starting another, a "Tolqide" frame is no designer, and the boxes of a
// designer that is missing or cannot be started. The registered key itself names the staged
// designer.
#include <windows.h>

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "testing/framework/FileContents.h"
#include "base/Handles.h"
#include "testing/framework/MessageBoxCapture.h"
#include "testing/framework/RegistryKeyAside.h"
#include "ide/builders/DesignerLaunch.h"
#include "testing/staged/StagedProgram.h"

namespace {

using tolq::testing::MessageBoxCapture;
using tolq::testing::ReadText;
using tolq::testing::RegistryKeyAside;
using tolq::testing::StageFolder;

constexpr int kWaitSteps = 400;  // of 50 ms: a program start under the emulator takes seconds

std::string FakeDesigner() {
  std::string path = TOLQ_DESIGNER_STANDIN;
  for (char& c : path)
    if (c == '/')
      c = '\\';
  return "Z:" + path;
}

std::string DesignerLog() { return FakeDesigner().substr(0, FakeDesigner().find_last_of('\\') + 1) + "designer.log"; }

// Writes the versions' "Executable" values under the root for the test's time; the key as it
// was is restored (deleted when there was none).
class DesignerKey {
 public:
  explicit DesignerKey(HKEY root) : root_(root) {
    HKEY existing = nullptr;
    existed_ = RegOpenKeyExA(root_, kDesignerKey, 0, KEY_READ, &existing) == ERROR_SUCCESS;
    if (existing)
      RegCloseKey(existing);
    EXPECT_FALSE(existed_) << "the prefix already has a designer key";
  }
  ~DesignerKey() {
    if (!existed_)
      RegDeleteTreeA(root_, kDesignerKey);
  }
  void Add(const char* version, DWORD type, const std::string& value) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExA(root_, (std::string(kDesignerKey) + "\\" + version).c_str(), 0, nullptr, 0,
                              KEY_WRITE, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    tolq::UniqueRegKey owned(key);
    if (type != REG_NONE)
      RegSetValueExA(key, "Executable", 0, type, reinterpret_cast<const BYTE*>(value.c_str()),
                     static_cast<DWORD>(value.size() + 1));
  }

 private:
  HKEY root_;
  bool existed_ = false;
};

HWND WaitForDesigner() {
  for (int i = 0; i < kWaitSteps; ++i) {
    if (HWND found = FindRunningDesigner())
      return found;
    Sleep(50);
  }
  return nullptr;
}

// Closes a running fake designer and waits until its window is gone.
void CloseDesigner(HWND designer) {
  if (!designer)
    return;
  PostMessageA(designer, WM_CLOSE, 0, 0);
  for (int i = 0; i < kWaitSteps && IsWindow(designer); ++i)
    Sleep(50);
}

class DesignerLaunchTest : public ::testing::Test {
 protected:
  // The installation the register step wrote is not part of these tests' setups.
  RegistryKeyAside registeredMachine_{HKEY_LOCAL_MACHINE, kDesignerKey};
  RegistryKeyAside registeredUser_{HKEY_CURRENT_USER, kDesignerKey};

  void SetUp() override { DeleteFileA(DesignerLog().c_str()); }
  void TearDown() override {
    CloseDesigner(FindRunningDesigner());
    DeleteFileA(DesignerLog().c_str());
  }
  std::string Line(const char* tag) const { return "\"" + FakeDesigner() + "\" " + tag; }
};

TEST_F(DesignerLaunchTest, TheNewestVersionIsStartedAndARunningOneRestored) {
  DesignerKey machine(HKEY_LOCAL_MACHINE);
  machine.Add("Version 1.5", REG_SZ, Line("v15"));
  machine.Add("Modan Designer 2.0", REG_SZ, Line("v20"));
  machine.Add("Version 2.0", REG_SZ, Line("tie"));  // a tie keeps the first
  machine.Add("Ohne", REG_SZ, Line("none"));
  machine.Add("Version -3", REG_SZ, Line("negative"));
  EXPECT_EQ(DesignerCommandLine(), Line("v20"));
  MessageBoxCapture boxes;
  ASSERT_EQ(StartComponentDesigner(), DesignerLaunch::kStarted);
  HWND designer = WaitForDesigner();
  ASSERT_NE(designer, nullptr);
  EXPECT_EQ(ReadText(DesignerLog()), Line("v20") + "\n");

  ShowWindow(designer, SW_MINIMIZE);
  EXPECT_TRUE(IsIconic(designer));
  EXPECT_EQ(StartComponentDesigner(), DesignerLaunch::kActivated);
  for (int i = 0; i < kWaitSteps && (IsIconic(designer) || GetForegroundWindow() != designer); ++i)
    Sleep(50);
  EXPECT_FALSE(IsIconic(designer));
  EXPECT_EQ(GetForegroundWindow(), designer);
  EXPECT_EQ(ReadText(DesignerLog()), Line("v20") + "\n");  // no second start
  EXPECT_TRUE(boxes.Boxes().empty());
}

TEST_F(DesignerLaunchTest, AKeyOnlyUnderTheUserIsUsed) {
  DesignerKey user(HKEY_CURRENT_USER);
  user.Add("Version 1.0", REG_SZ, Line("user"));
  EXPECT_EQ(DesignerCommandLine(), Line("user"));
}

TEST_F(DesignerLaunchTest, AToolFrameIsNoDesigner) {
  WNDCLASSA frameClass{};
  frameClass.lpfnWndProc = DefWindowProcA;
  frameClass.hInstance = GetModuleHandleA(nullptr);
  frameClass.lpszClassName = "DRAVOLIN";
  RegisterClassA(&frameClass);
  HWND tolqide = CreateWindowExA(0, "DRAVOLIN", "Tolqide", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr, nullptr,
                                 GetModuleHandleA(nullptr), nullptr);
  ASSERT_NE(tolqide, nullptr);
  HWND other = CreateWindowExA(0, "STATIC", "Modan Designer", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr,
                               nullptr, GetModuleHandleA(nullptr), nullptr);
  EXPECT_EQ(FindRunningDesigner(), nullptr);  // neither the tool's frame nor another class
  HWND designer = CreateWindowExA(0, "DRAVOLIN", "Modan Designer", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr,
                                  nullptr, GetModuleHandleA(nullptr), nullptr);
  EXPECT_EQ(FindRunningDesigner(), designer);
  DestroyWindow(designer);
  DestroyWindow(other);
  DestroyWindow(tolqide);
}

TEST_F(DesignerLaunchTest, MissingOrBrokenInstallationsAreTold) {
  enum class Setup { kNoKey, kNoNumber, kWrongType, kTooLong, kNoValue, kNoProgram };
  struct Case {
    Setup setup;
    const char* text;
  };
  const char* missing = "Der Modan Designer scheint auf diesem Computer nicht installiert zu sein.";
  const Case cases[] = {
      {Setup::kNoKey, missing},     {Setup::kNoNumber, missing}, {Setup::kWrongType, missing},
      {Setup::kTooLong, missing},   {Setup::kNoValue, missing},
      {Setup::kNoProgram, "Der Modan Designer konnte leider nicht gestartet werden."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.setup));
    DesignerKey machine(HKEY_LOCAL_MACHINE);
    switch (c.setup) {
      case Setup::kNoKey:
        break;
      case Setup::kNoNumber:
        machine.Add("Version", REG_SZ, Line("x"));
        machine.Add("Version 0", REG_SZ, Line("x"));
        break;
      case Setup::kWrongType:
        machine.Add("Version 1.0", REG_EXPAND_SZ, Line("x"));
        break;
      case Setup::kTooLong:
        machine.Add("Version 1.0", REG_SZ, Line(std::string(300, 'x').c_str()));
        break;
      case Setup::kNoValue:
        machine.Add("Version 1.0", REG_NONE, "");
        break;
      case Setup::kNoProgram:
        machine.Add("Version 1.0", REG_SZ, "Z:\\nirgends\\designer.exe");
        break;
    }
    MessageBoxCapture boxes;
    EXPECT_NE(StartComponentDesigner(), DesignerLaunch::kStarted);
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].text, c.text);
    EXPECT_EQ(boxes.Boxes()[0].caption, "Fehler");
  }
}

TEST_F(DesignerLaunchTest, AnUnquotedValueNamingNoProgramIsRefusedNotCutAtABlank) {
  // "...\Mein Designer\designer.exe" does not exist; "...\Mein.exe" beside its folder does,
  // and the system's own search would start it with the rest as arguments.
  char temp[MAX_PATH] = {};
  GetTempPathA(MAX_PATH, temp);
  const std::string folder = std::string(temp) + "tolq-designer-" + std::to_string(GetCurrentProcessId());
  CreateDirectoryA(folder.c_str(), nullptr);
  const std::string decoy = folder + "\\Mein.exe";
  const std::string decoyLog = folder + "\\designer.log";
  DeleteFileA(decoyLog.c_str());
  ASSERT_TRUE(CopyFileA(FakeDesigner().c_str(), decoy.c_str(), FALSE));
  DesignerLaunch launch;
  std::vector<std::string> texts;
  {
    DesignerKey machine(HKEY_LOCAL_MACHINE);
    machine.Add("Version 1.0", REG_SZ, folder + "\\Mein Designer\\designer.exe v1");
    MessageBoxCapture boxes;
    launch = StartComponentDesigner();
    for (const auto& box : boxes.Boxes())
      texts.push_back(box.text);
  }
  if (launch == DesignerLaunch::kStarted)
    CloseDesigner(WaitForDesigner());  // the decoy: its log is written before its window shows
  const bool decoyRan = !ReadText(decoyLog).empty();
  DeleteFileA(decoyLog.c_str());
  DeleteFileA(decoy.c_str());
  RemoveDirectoryA(folder.c_str());
  EXPECT_EQ(launch, DesignerLaunch::kStartFailed);
  EXPECT_EQ(texts, std::vector<std::string>{"Der Modan Designer konnte leider nicht gestartet werden."});
  EXPECT_FALSE(decoyRan) << "the decoy Mein.exe was started";
}

// What the IDE's "Modan Designer" button starts in the test prefix: the staged designer, its
// path quoted, since the staged folder may hold blanks.
TEST(DesignerInstallKey, TheRegisterStepNamesTheStagedDesigner) {
  ASSERT_FALSE(StageFolder().empty()) << "TOLQ_STAGE_DIR is not set";
  EXPECT_EQ(DesignerCommandLine(), "\"" + StageFolder() + "\\ModanDesigner.exe\"");
}

TEST(DesignerVersion, TheNumberAfterTheLastBlank) {
  struct Case {
    const char* name;
    double version;
  };
  const Case cases[] = {{"Version 2.0", 2.0}, {"Modan Designer 1.5", 1.5}, {"Version", 0}, {"Version x", 0},
                        {"Version -1", -1},   {"2.5", 0},                  {"", 0},        {nullptr, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name ? c.name : "null");
    EXPECT_DOUBLE_EQ(DesignerVersionOf(c.name), c.version);
  }
}

}  // namespace
