// A user builds the open diagram into a stand-alone program with the staged program's menu
// command "Applikation erstellen" > "Win32-Applikation ...": the save box asks for the target,
// the program reports the build, and the built program runs as its own process.
#include <windows.h>
#include <dlgs.h>

#include <gtest/gtest.h>

#include <string>

#include "testing/staged/BuildCommand.h"
#include "testing/staged/BuiltProgram.h"
#include "testing/staged/ClickDiagram.h"
#include "framework/EngineServices.h"
#include "testing/framework/FileBoxDriver.h"
#include "testing/staged/StagedProgram.h"
#include "testing/framework/sample/TolqTestLib.h"
#include "ide/core/IdeRes.h"
#include "ide/core/WindowClasses.h"

namespace tolq::testing {
namespace {

constexpr DWORD kStartWait = 90000;  // emulated starts are slow
constexpr DWORD kStepWait = 60000;
constexpr const char* kBuildTitle = "Tolq-Applikation erstellen";
constexpr const char* kApplicationFilter = "Tolq-Applikationen (Win32) *.exe";

bool Exists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// A text setting of the staged program, under the key its own texts name.
std::string IdeSetting(const char* name) {
  HMODULE ide = LoadLibraryExA((StageFolder() + "\\Tolqide.exe").c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
  char programKey[64] = {};
  char version[64] = {};
  if (ide) {
    LoadStringA(ide, IDS_PROGRAM_KEY, programKey, sizeof programKey);
    LoadStringA(ide, IDS_VERSION, version, sizeof version);
    FreeLibrary(ide);
  }
  const std::string root = std::string("Software\\Brantwick\\") + programKey + "\\" + version;
  char text[MAX_PATH] = {};
  DWORD size = sizeof text;
  if (RegGetValueA(HKEY_CURRENT_USER, root.c_str(), name, RRF_RT_REG_SZ, nullptr, text, &size) != ERROR_SUCCESS)
    return {};
  return text;
}

class IdeBuildCommand : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(RestoreInstalledRuntimeKey());
    folder_ = ScratchFolder("tolq-ide-build-");
    diagram_ = folder_ + "\\clicks.wvr";
    DocumentRecordPtr record = NewClickDiagram();
    ASSERT_TRUE(record);
    ASSERT_EQ(record->instance->Save(diagram_.c_str()), ENGINE_OK);
    record.reset();
    tolq::ReleaseSystemService();
  }
  void TearDown() override {
    ide_.End();
    for (const char* name : {"clicks.wvr", "built.exe", "built"})
      DeleteFileA((folder_ + "\\" + name).c_str());
    RemoveDirectoryA(folder_.c_str());
  }

  // The program with the diagram open in its window; its frame.
  HWND StartWithDiagram() { return StartWithDiagramOpen(ide_, diagram_, kStartWait, kStepWait); }

  HWND BuildCommandBox(HWND frame) { return OpenBuildBox(ide_, frame, kStepWait); }

  bool WaitUntilBoxGone(HWND box) {
    return ide_.WaitFor([&] { return IsWindow(box) ? nullptr : box; }, kStepWait) != nullptr;
  }

  std::string folder_;
  std::string diagram_;
  StagedProgram ide_;
};

TEST_F(IdeBuildCommand, TheSaveBoxChoosesTheTargetTheBuildIsReportedAndTheProgramRuns) {
  HWND frame = StartWithDiagram();
  ASSERT_NE(frame, nullptr);

  // The box proposes the diagram's name without folder and extension under the Win32 filter;
  // cancelled, it builds nothing and says nothing.
  HWND box = BuildCommandBox(frame);
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(WindowTextOf(box), kBuildTitle);
  EXPECT_EQ(WindowTextOf(FileBoxNameField(box)), "clicks");
  EXPECT_EQ(WindowTextOf(GetDlgItem(box, cmb1)), kApplicationFilter);
  PressButton(box, IDCANCEL);
  ASSERT_TRUE(WaitUntilBoxGone(box));

  // Chosen by a name without extension: the program is written as "<name>.exe" and reported.
  box = BuildCommandBox(frame);
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(FindProcessWindow(ide_.Id(), kDialogClass, IsOtherBox), nullptr) << "a box after the cancelled build";
  const std::string target = folder_ + "\\built";
  const SeenBox seen = ChooseBuildTarget(ide_, box, target, kStepWait);
  ASSERT_FALSE(seen.caption.empty()) << "no box reported the build";
  EXPECT_EQ(seen.caption, "Information");
  EXPECT_EQ(seen.text.rfind(kBuildDoneText, 0), 0u) << seen.text;
  EXPECT_TRUE(Exists(target + ".exe"));
  EXPECT_FALSE(Exists(target));
  EXPECT_EQ(IdeSetting("GenDir"), folder_ + "\\");
  EXPECT_TRUE(ide_.Close(frame));

  // The built program shows the diagram's window, which counts the clicks on its button.
  BuiltProgram program(target + ".exe");
  ASSERT_TRUE(program.Start());
  HWND window = program.WaitForWindow(TESTLIB_APPWINDOW_CLASS);
  ASSERT_NE(window, nullptr) << "no application window; exit code " << program.WaitForExit(0);
  HWND button = GetDlgItem(window, TESTLIB_APPWINDOW_BUTTON);
  ASSERT_NE(button, nullptr);
  ClickWith(button);
  EXPECT_TRUE(WaitForTitle(program, window, "1")) << WindowTextOf(window);
  PostMessageA(window, WM_CLOSE, 0, 0);
  EXPECT_EQ(program.WaitForExit(), kExitAfterRun);
}

}  // namespace
}  // namespace tolq::testing
