// The pipe as a user reaches it: a diagram with an application window holding an animated
// pipe whose course was edited is opened in the staged program, run there, built into a
// program through the program's menu, and that program started. Both programs are watched
// from outside: the pipe's window and its pixels on the display.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "BuildCommand.h"
#include "BuiltProgram.h"
#include "Handles.h"
#include "InProcessEngine.h"
#include "Instance.h"
#include "PaletteSteps.h"
#include "RecorderWiring.h"
#include "Roehre.h"
#include "SampleDiagram.h"
#include "StagedProgram.h"
#include "StandardRegisters.h"
#include "TolqPipe.h"
#include "WindowPicture.h"

namespace tolq::pipe {
namespace {

using namespace tolq::testing;

constexpr DWORD kStartWait = 120000;  // emulated starts are slow
constexpr DWORD kStepWait = 60000;
constexpr DWORD kExitAfterClose = 1;  // a built program's exit code once its window is closed
constexpr const char* kPipeClass = "SORVALRoehre";
constexpr const char* kWindowFile = "gen/AppWindow2.gec";
constexpr const char* kPipeFile = "gen/Roehre.gec";
constexpr POINT kWindowPlace{120, 80};
constexpr POINT kPipePlace{280, 180};

constexpr const char* kRegister = "Rohrleitung";
const std::vector<std::string> kRegisterComponents{"Röhre"};

// The default course with its middle section split at half height and the lower half dragged
// to the right, which inserts a jog: a horizontal section through the middle of the window
// from 50 % to 80 %, where the default course has none.
const std::vector<PipePoint> kEditedCourse{{0, 0}, {50, 0}, {50, 50}, {80, 50}, {80, 100}, {100, 100}};
constexpr double kJogX = 0.65;      // on the jog
constexpr double kJogY = 0.5;
constexpr double kBesideY = 0.8;    // below the jog, away from every section

// The window's pixels as the display shows them, row by row.
std::vector<uint32_t> PixelsOf(HWND window) {
  RECT area{};
  GetWindowRect(window, &area);
  const WindowPicture screen = WindowPicture::OfDisplay();
  std::vector<uint32_t> pixels;
  for (int y = area.top; y < area.bottom; ++y)
    for (int x = area.left; x < area.right; ++x)
      pixels.push_back(screen.At(x, y));
  return pixels;
}

uint32_t PixelAt(HWND window, double x, double y) {
  RECT area{};
  GetWindowRect(window, &area);
  return WindowPicture::OfDisplay().At(area.left + static_cast<int>((area.right - area.left) * x),
                                       area.top + static_cast<int>((area.bottom - area.top) * y));
}

// Waits until the display shows the edited course: the pipe lies on the jog, and the
// window's background below it (a window not yet painted shows neither).
template <class Program>
::testing::AssertionResult ShowsEditedCourse(const Program& program, HWND pipe) {
  uint32_t onJog = 0, beside = 0;
  if (program.WaitFor(
          [&] {
            onJog = PixelAt(pipe, kJogX, kJogY);
            beside = PixelAt(pipe, kJogX, kBesideY);
            return onJog != beside ? pipe : nullptr;
          },
          kStepWait))
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "the jog shows the background's colour " << std::hex << beside;
}

// The pipe's window in the program's application window, once that window is shown on the
// screen and has settled there (a run opens it out of sight first); null when none came.
template <class Program>
HWND ShownPipe(const Program& program) {
  HWND window = WaitForSettledWindow(
      program, [&] { return FindProcessWindow(program.Id(), kApplicationWindowClass, ShownOnScreen); }, kStartWait);
  return window ? program.WaitFor([&] { return FindChild(window, kPipeClass); }, kStepWait) : nullptr;
}

// Waits until a picture of the pipe's window differs from the first one: the flow moves.
template <class Program>
bool FlowMoves(const Program& program, HWND pipe) {
  const std::vector<uint32_t> first = PixelsOf(pipe);
  return program.WaitFor([&] { return PixelsOf(pipe) != first ? pipe : nullptr; }, kStepWait) != nullptr;
}

class RoehreInProgram : public ::testing::Test {
 protected:
  void SetUp() override {
    StartEngineInProcess(CLSID_TolqPipe);
    // A machine as installed: no settings of the user's own, the standard registers listed.
    const StandardRegisterList registers = ReadStandardRegisterList();
    ASSERT_FALSE(registers.root.empty()) << "no standard register list in " << StageFolder();
    RegDeleteTreeA(HKEY_CURRENT_USER, registers.root.c_str());
    RegDeleteTreeA(HKEY_LOCAL_MACHINE, registers.root.c_str());
    ASSERT_TRUE(InstallStandardRegisters(registers));
    ASSERT_TRUE(RestoreInstalledRuntimeKey());
    folder_ = ScratchFolder("tolq-pipe-program-");
    diagram_ = folder_ + "\\rohrleitung.wvr";
  }
  void TearDown() override {
    ide_.End();
    for (const char* name : {"rohrleitung.wvr", "rohrleitung.exe"})
      DeleteFileA((folder_ + "\\" + name).c_str());
    RemoveDirectoryA(folder_.c_str());
  }

  // The diagram as a user leaves it: the application window and the pipe taken from their
  // element files, the pipe animated with the gradient fill and its course edited.
  void WriteDiagram() {
    int editorId = 0;
    auto* instance = static_cast<tolq::engine::Instance*>(NewDiagramWithEditor("rohrleitung.wvr", &editorId));
    ASSERT_NE(instance, nullptr);
    const tolq::ScopeExit release([&] { instance->Release(); });
    ASSERT_NE(PlaceSampleComponent(*instance, kWindowFile, kWindowPlace), nullptr) << kWindowFile;
    const ComponentNode* placed = PlaceSampleComponent(*instance, kPipeFile, kPipePlace);
    ASSERT_NE(placed, nullptr) << kPipeFile;
    CRoehre* pipe = tolq::testlib::LibraryObject<CRoehre>(*instance, placed->elementId, CLSID_TolqPipe);
    ASSERT_NE(pipe, nullptr);
    pipe->MutablePoints() = kEditedCourse;
    PipeSettings& settings = pipe->MutableSettings();
    settings.animation = 1;
    settings.gradient = 1;
    settings.interval = 50;
    settings.width = 12;  // narrow enough that the background shows between the sections
    settings.outerFrame = 2;
    settings.innerFrame = 1;
    ASSERT_EQ(instance->Save(diagram_.c_str()), ENGINE_OK);
  }

  std::string folder_;
  std::string diagram_;
  StagedProgram ide_;
};

TEST_F(RoehreInProgram, TheEditedAnimatedPipeRunsInTheProgramAndInTheBuiltProgram) {
  WriteDiagram();
  if (HasFatalFailure())
    return;
  HWND frame = StartWithDiagramOpen(ide_, diagram_, kStartWait, kStepWait);
  ASSERT_NE(frame, nullptr) << "the program did not show the diagram";

  // The palette's register of the pipe shows it.
  ASSERT_TRUE(ShowsStandardRegister(ide_, frame, kRegister, kRegisterComponents, kStepWait));

  // The run view starts a test run, which shows the pipe in the application window, on its edited course, flowing.
  PostMessageA(frame, WM_COMMAND, MAKEWPARAM(IDC_VIEW_RUN, 0), 0);
  HWND pipe = ShownPipe(ide_);
  ASSERT_NE(pipe, nullptr) << "no pipe window in the test run:" << ShownWindows(ide_.Id());
  EXPECT_TRUE(ShowsEditedCourse(ide_, pipe));
  EXPECT_TRUE(FlowMoves(ide_, pipe)) << "the pipe's picture did not change in the test run";
  PostMessageA(frame, WM_COMMAND, MAKEWPARAM(IDC_TEST_STOP, 0), 0);
  PostMessageA(frame, WM_COMMAND, MAKEWPARAM(IDC_VIEW_DIAGRAM, 0), 0);

  // Built through the menu and the save box.
  HWND box = OpenBuildBox(ide_, frame, kStepWait);
  ASSERT_NE(box, nullptr) << "no save box for the build:" << ShownWindows(ide_.Id());
  const std::string target = folder_ + "\\rohrleitung";
  const SeenBox seen = ChooseBuildTarget(ide_, box, target, kStepWait);
  EXPECT_EQ(seen.text.rfind(kBuildDoneText, 0), 0u) << seen.text;
  EXPECT_TRUE(ide_.Close(frame));

  // The built program shows the same course, flowing, and ends with its window.
  BuiltProgram program(target + ".exe");
  ASSERT_TRUE(program.Start());
  pipe = ShownPipe(program);
  ASSERT_NE(pipe, nullptr) << "no pipe window in the built program:" << ShownWindows(program.Id()) << "; exit code "
                           << program.WaitForExit(0);
  EXPECT_TRUE(ShowsEditedCourse(program, pipe));
  EXPECT_TRUE(FlowMoves(program, pipe)) << "the pipe's picture did not change in the built program";
  PostMessageA(GetAncestor(pipe, GA_ROOT), WM_CLOSE, 0, 0);
  EXPECT_EQ(program.WaitForExit(), kExitAfterClose);
}

}  // namespace
}  // namespace tolq::pipe
