// The pipe as a user reaches it: a diagram with an application window holding an animated
// pipe is opened in the staged program, the pipe's course edited there with the mouse in the
// user-interface view (a Ctrl+click split and a drag) and saved, the diagram run there, built
// into a program through the program's menu, and that program started. Both programs are
// watched from outside: the pipe's window and its pixels on the display.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "testing/staged/BuildCommand.h"
#include "testing/staged/BuiltProgram.h"
#include "base/Handles.h"
#include "testing/framework/InProcessEngine.h"
#include "engine/src/Instance.h"
#include "testing/staged/PaletteSteps.h"
#include "testing/framework/recording/RecorderWiring.h"
#include "Roehre.h"
#include "testing/staged/SampleDiagram.h"
#include "testing/staged/StagedProgram.h"
#include "testing/staged/StandardRegisters.h"
#include "TolqPipe.h"
#include "testing/framework/UserInput.h"
#include "testing/framework/WindowPicture.h"

namespace tolq::pipe {

// A course point as a failure shows it.
void PrintTo(const PipePoint& p, std::ostream* out) { *out << "(" << p.x << ", " << p.y << ")"; }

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
// The user-interface view as a user arranges it: the application window (200 x 200 where it is
// placed) enlarged by its frame, and the pipe (300 x 150 at the window's corner, under its
// caption and beyond its right edge) moved into its client area, where the whole course shows.
constexpr RECT kPlacedWindow{0, 0, 200, 200};
constexpr RECT kArrangedWindow{0, 0, 400, 260};
constexpr POINT kPipeInWindow{20, 60};

constexpr const char* kRegister = "Rohrleitung";
const std::vector<std::string> kRegisterComponents{"Röhre"};

// The default course with its middle section split at half height and the lower half dragged
// to the right, which inserts a jog: a horizontal section through the middle of the window
// from 50 % to 80 %, where the default course has none. (Without the split the drag would move
// the whole middle section to 80 %.)
const std::vector<PipePoint> kSplitCourse{{0, 0}, {50, 0}, {50, 50}, {50, 100}, {100, 100}};
const std::vector<PipePoint> kEditedCourse{{0, 0}, {50, 0}, {50, 50}, {80, 50}, {80, 100}, {100, 100}};
constexpr float kDraggedTo = 80.0f;  // percent across
constexpr int kMiddleSection = 1;    // the default course's vertical section
constexpr int kLowerHalf = 2;        // its lower half after the split
constexpr int kDragSteps = 6;
constexpr double kSplitAt = 0.25;  // of the way along the section clicked
constexpr double kGrabAt = 0.5;    // of the way along the section dragged
constexpr PipeWidths kNarrow{12, 2};  // narrow enough that the background shows between the sections
constexpr int kInnerFrame = 1;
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
  HWND window = WaitForSettledApplicationWindow(program, kStartWait);
  return window ? program.WaitFor([&] { return FindChild(window, kPipeClass); }, kStepWait) : nullptr;
}

// Waits until a picture of the pipe's window differs from the first one: the flow moves.
template <class Program>
bool FlowMoves(const Program& program, HWND pipe) {
  const std::vector<uint32_t> first = PixelsOf(pipe);
  return program.WaitFor([&] { return PixelsOf(pipe) != first ? pipe : nullptr; }, kStepWait) != nullptr;
}

// The sections of the course as the pipe's window lays them out.
std::vector<PipeSection> SectionsIn(HWND pipe, const std::vector<PipePoint>& course) {
  RECT client{};
  GetClientRect(pipe, &client);
  return LayoutSections(course, SIZE{client.right, client.bottom}, kNarrow);
}

// A point on the screen on the centre line of a section, `fraction` of the way from its start.
POINT OnSection(HWND pipe, const PipeSection& section, double fraction) {
  POINT p{section.start.x + static_cast<LONG>((section.end.x - section.start.x) * fraction),
          section.start.y + static_cast<LONG>((section.end.y - section.start.y) * fraction)};
  ClientToScreen(pipe, &p);
  return p;
}

// The pointer brought onto the point from beside it, so that the pipe sees it arrive there.
void HoverOver(POINT screen) {
  MoveMouse(POINT{screen.x, screen.y - 1});
  MoveMouse(screen);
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
    const ComponentNode* window = PlaceSampleComponent(*instance, kWindowFile, kWindowPlace);
    ASSERT_NE(window, nullptr) << kWindowFile;
    const ComponentNode* placed = PlaceSampleComponent(*instance, kPipeFile, kPipePlace);
    ASSERT_NE(placed, nullptr) << kPipeFile;
    ArrangeInWindow(*instance, window->elementId, kPlacedWindow, kArrangedWindow, placed->elementId, kPipeInWindow);
    pipeId_ = placed->elementId;
    CRoehre* pipe = tolq::testlib::LibraryObject<CRoehre>(*instance, pipeId_, CLSID_TolqPipe);
    ASSERT_NE(pipe, nullptr);
    ASSERT_EQ(pipe->Points(), DefaultPoints());
    PipeSettings& settings = pipe->MutableSettings();
    settings.animation = 1;
    settings.gradient = 1;
    settings.interval = 50;
    settings.width = kNarrow.pipe;
    settings.outerFrame = kNarrow.outerFrame;
    settings.innerFrame = kInnerFrame;
    ASSERT_EQ(instance->Save(diagram_.c_str()), ENGINE_OK);
  }

  // The course shaped as a user shapes it, in the user-interface view: the middle section
  // split by Ctrl+click, its lower half dragged to the right; the diagram saved with
  // "Speichern". False with a failure when a step does not come.
  bool EditCourseWithTheMouse(HWND frame) {
    PostMessageA(frame, WM_COMMAND, MAKEWPARAM(IDC_VIEW_USER_INTERFACE, 0), 0);
    HWND pipe = WaitForSettledWindow(
        ide_, [&] { return FindChild(ActiveDocumentWindow(frame, kStepWait), kPipeClass); }, kStepWait);
    if (!pipe) {
      ADD_FAILURE() << "no pipe in the user-interface view:" << ChildClasses(ActiveDocumentWindow(frame, kStepWait));
      return false;
    }
    const POINT split = OnSection(pipe, SectionsIn(pipe, DefaultPoints())[kMiddleSection], kSplitAt);
    HoverOver(split);
    ClickWith(split, {VK_CONTROL});

    const std::vector<PipeSection> halves = SectionsIn(pipe, kSplitCourse);
    const POINT from = OnSection(pipe, halves[kLowerHalf], kGrabAt);
    RECT client{};
    GetClientRect(pipe, &client);
    const DrawingArea area = AreaOf(SIZE{client.right, client.bottom}, kNarrow);
    POINT to{PixelOf(area.left, area.width, kDraggedTo), 0};
    ClientToScreen(pipe, &to);
    to.y = from.y;
    HoverOver(from);
    PressButton(MouseButton::kLeft);
    for (int step = 1; step <= kDragSteps; ++step)
      MoveMouse(POINT{from.x + (to.x - from.x) * step / kDragSteps, from.y});
    ReleaseButton(MouseButton::kLeft);

    const std::vector<char> before = FileBytes(diagram_);
    if (!SaveUntil(ide_, frame, [&] { return FileBytes(diagram_) != before; }, kStepWait)) {
      ADD_FAILURE() << "the edited diagram was not saved";
      return false;
    }
    return true;
  }

  // The course of the pipe as the saved diagram holds it.
  std::vector<PipePoint> SavedCourse() {
    tolq::engine::Instance* instance = nullptr;
    if (tolq::engine::LoadDiagramFile(diagram_.c_str(), tolq::engine::KeyCheck::kIgnoreKey, &instance) != ENGINE_OK ||
        !instance) {
      ADD_FAILURE() << "the saved diagram does not open";
      return {};
    }
    const tolq::ScopeExit release([&] { instance->Release(); });
    CRoehre* pipe = tolq::testlib::LibraryObject<CRoehre>(*instance, pipeId_, CLSID_TolqPipe);
    return pipe ? pipe->Points() : std::vector<PipePoint>{};
  }

  std::string folder_;
  std::string diagram_;
  int pipeId_ = 0;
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

  // The course shaped with the mouse and saved.
  ASSERT_TRUE(EditCourseWithTheMouse(frame));
  EXPECT_EQ(SavedCourse(), kEditedCourse) << "the split and the drag did not give the course with the jog";

  // The run view starts a test run, which shows the pipe in the application window, on its edited course, flowing.
  PostMessageA(frame, WM_COMMAND, MAKEWPARAM(IDC_VIEW_RUN, 0), 0);
  HWND pipe = ShownPipe(ide_);
  ASSERT_NE(pipe, nullptr) << "no pipe window in the test run:" << ShownWindows(ide_.Id());
  EXPECT_TRUE(ShowsEditedCourse(ide_, pipe));
  EXPECT_TRUE(FlowMoves(ide_, pipe)) << "the pipe's picture did not change in the test run";
  PostMessageA(frame, WM_COMMAND, MAKEWPARAM(IDC_TEST_STOP, 0), 0);
  PostMessageA(frame, WM_COMMAND, MAKEWPARAM(IDC_VIEW_DIAGRAM, 0), 0);

  // Built through the menu and the save box.
  const std::string target = folder_ + "\\rohrleitung";
  const SeenBox seen = BuildThroughMenu(ide_, frame, target, kStepWait, kStepWait);
  ASSERT_EQ(seen.text.rfind(kBuildDoneText, 0), 0u) << seen.text;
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
