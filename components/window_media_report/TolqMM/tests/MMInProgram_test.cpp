// Sound and movie as a user reaches them: a diagram whose application window plays a wave
// file when it is shown and holds a movie that plays a clip is opened in the staged program,
// a sound dragged into it from the palette's register and the diagram saved, run there,
// built into a program through the program's menu, and that program started. The
// programs started here play into the test process's own capture series (Wine hands a
// started program the starting process's Linux environment, not a variable set through
// SetEnvironmentVariable); each play is the file of the series that appeared after the
// program started.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "testing/staged/BuildCommand.h"
#include "testing/staged/BuiltProgram.h"
#include "engine/src/Generation.h"
#include "base/Handles.h"
#include "testing/framework/InProcessEngine.h"
#include "engine/src/Instance.h"
#include "MMFixture.h"
#include "Movie.h"
#include "testing/staged/PaletteSteps.h"
#include "testing/framework/recording/RecorderWiring.h"
#include "testing/staged/SampleDiagram.h"
#include "Sound.h"
#include "testing/staged/StagedProgram.h"
#include "testing/staged/StandardRegisters.h"
#include "TolqMM.h"

namespace tolq::mm {
namespace {

using namespace tolq::testing;
using tolq::mm::testing::CaptureSeries;
using tolq::mm::testing::DataOf;
using tolq::mm::testing::HoldsPlayedSamples;
using tolq::mm::testing::TempFolder;
using tolq::mm::testing::Wave8;
using tolq::mm::testing::WriteClip;

constexpr DWORD kStartWait = 120000;  // emulated starts are slow
constexpr DWORD kStepWait = 60000;
constexpr DWORD kExitAfterClose = 1;  // a built program's exit code once its window is closed
constexpr BYTE kSilence8 = 0x80;  // of 8-bit samples
constexpr const char* kWindowFile = "gen/AppWindow2.gec";
constexpr const char* kSoundFile = "gen/TolqMM_Sound2.gec";
constexpr const char* kMovieFile = "gen/TolqMM_Movie.gec";
constexpr POINT kWindowPlace{120, 80};
constexpr POINT kSoundPlace{300, 80};
constexpr POINT kMoviePlace{280, 180};   // inside the application window's default area
// In the diagram's window, clear of the others: the program opens the window at the
// diagram's extent (480 x 320 as written here), so a point beyond it takes no drop.
constexpr POINT kDroppedSoundPlace{420, 260};
constexpr const char* kMovieWindowClass = "MCIWndClass";
constexpr int kFilmFrames = 30;  // the movie component's clip (film.avi), at the default rate
constexpr int kWindowShownOutput = 2;  // "Geöffnet"
constexpr int kSoundPlayInput = 2;     // "Abspielen"
constexpr uint32_t kSamples = 4000;

// The standard register of the multimedia components: one of each, in the order of its file.
constexpr const char* kRegister = "Multimedia";
const std::vector<std::string> kRegisterComponents{"Sound", "Sound2", "Soundmischer", "Soundliste", "Movie"};
constexpr const char* kDraggedComponent = "Sound";

// Waits until the program's application window holds a shown MCI window lying inside it;
// that window, or null.
template <class Program>
HWND ShownMovie(const Program& program, HWND window) {
  return program.WaitFor(
      [&]() -> HWND {
        HWND movie = FindChild(window, kMovieWindowClass);
        RECT outer{}, inner{}, both{};
        if (!movie || !GetWindowRect(window, &outer) || !GetWindowRect(movie, &inner) || IsRectEmpty(&inner))
          return nullptr;
        return IntersectRect(&both, &outer, &inner) && EqualRect(&both, &inner) ? movie : nullptr;
      },
      kStepWait);
}

class MMInProgram : public ::testing::Test {
 protected:
  void SetUp() override {
    StartEngineInProcess(CLSID_TolqMM);
    // A machine as installed: no settings of the user's own, the standard registers listed.
    const StandardRegisterList registers = ReadStandardRegisterList();
    ASSERT_FALSE(registers.root.empty()) << "no standard register list in " << StageFolder();
    RegDeleteTreeA(HKEY_CURRENT_USER, registers.root.c_str());
    RegDeleteTreeA(HKEY_LOCAL_MACHINE, registers.root.c_str());
    ASSERT_TRUE(InstallStandardRegisters(registers));
    ASSERT_TRUE(RestoreInstalledRuntimeKey());
    ASSERT_TRUE(captures_.Present()) << "TOLQ_SOUND_CAPTURE is not set: the test sound device is missing";
    captures_.Clear();  // the series is this program's own
    wave_ = Wave8(kSamples);
    wavePath_ = folder_.Write("klang.wav", wave_);
    clipPath_ = folder_.Path() + "\\film.avi";
    ASSERT_TRUE(WriteClip(clipPath_, kFilmFrames)) << "the clip could not be written";
    diagram_ = folder_.Path() + "\\klang.wvr";
  }
  void TearDown() override { ide_.End(); }

  // The diagram as a user leaves it: the application window's "shown" output wired to a
  // sound that plays the wave file synchronously, and a movie in the window that plays the
  // clip at once, all taken from their element files.
  void WriteDiagram() {
    int editorId = 0;
    auto* instance = static_cast<tolq::engine::Instance*>(NewDiagramWithEditor("klang.wvr", &editorId));
    ASSERT_NE(instance, nullptr);
    const tolq::ScopeExit release([&] { instance->Release(); });
    const ComponentNode* window = PlaceSampleComponent(*instance, kWindowFile, kWindowPlace);
    const ComponentNode* sound = PlaceSampleComponent(*instance, kSoundFile, kSoundPlace);
    ASSERT_NE(window, nullptr) << kWindowFile;
    ASSERT_NE(sound, nullptr) << kSoundFile;
    CSound2* object = tolq::testlib::LibraryObject<CSound2>(*instance, sound->elementId, CLSID_TolqMM);
    ASSERT_NE(object, nullptr);
    SoundSettings& settings = object->MutableSettings();
    settings.hasName = true;
    settings.name = wavePath_;
    settings.async = false;
    const ComponentNode* movie = PlaceSampleComponent(*instance, kMovieFile, kMoviePlace);
    ASSERT_NE(movie, nullptr) << kMovieFile;
    CMovie* film = tolq::testlib::LibraryObject<CMovie>(*instance, movie->elementId, CLSID_TolqMM);
    ASSERT_NE(film, nullptr);
    MovieRecord& record = film->MutableRecord();
    ASSERT_LT(clipPath_.size(), sizeof record.name);
    std::strcpy(record.name, clipPath_.c_str());
    record.playAtOnce = 1;
    const auto pin = [&](int component, bool input, int k) {
      const auto& boundary = *instance->top().Find(component)->inner->boundaryRecords.descriptor();
      return tolq::engine::OwnPinIndex(input ? boundary.tableB : boundary.tableA, k);
    };
    ASSERT_EQ(instance->Connect(window->elementId, pin(window->elementId, false, kWindowShownOutput),
                                sound->elementId, pin(sound->elementId, true, kSoundPlayInput)),
              ENGINE_OK);
    ASSERT_EQ(instance->Save(diagram_.c_str()), ENGINE_OK);
  }

  TempFolder folder_;
  CaptureSeries captures_;
  std::vector<BYTE> wave_;
  std::string wavePath_;
  std::string clipPath_;
  std::string diagram_;
  StagedProgram ide_;
};

TEST_F(MMInProgram, TheSoundPlaysAndTheMovieShowsInTheTestRunAndInTheBuiltProgram) {
  WriteDiagram();
  if (HasFatalFailure())
    return;
  const std::vector<BYTE> samples = DataOf(wave_);

  const int testRunPlay = captures_.Count();
  HWND frame = StartWithDiagramOpen(ide_, diagram_, kStartWait, kStepWait);
  ASSERT_NE(frame, nullptr) << "the program did not show the diagram";

  // The palette's register of the multimedia components shows all of them.
  ASSERT_TRUE(ShowsStandardRegister(ide_, frame, kRegister, kRegisterComponents, kStepWait));

  // A sound dragged from the register lands in the diagram, which is saved changed.
  PlacedDiagram saved;
  ASSERT_TRUE(DragFromRegisterAndSave(ide_, frame, kRegister, kDraggedComponent, diagram_, kDroppedSoundPlace,
                                      kStepWait, &saved));

  // The run view starts a test run, which shows the application window, which plays the
  // sound and shows the movie.
  PostMessageA(frame, WM_COMMAND, MAKEWPARAM(IDC_VIEW_RUN, 0), 0);
  HWND testWindow =
      ide_.WaitFor([&] { return FindProcessWindow(ide_.Id(), kApplicationWindowClass); }, kStepWait);
  ASSERT_NE(testWindow, nullptr) << "no application window in the test run:" << ShownWindows(ide_.Id());
  EXPECT_TRUE(HoldsPlayedSamples(captures_.WaitFor(testRunPlay, samples.size(), kStepWait), samples, kSilence8))
      << "the test run's capture";
  EXPECT_NE(ShownMovie(ide_, testWindow), nullptr)
      << "no movie window in the test run's application window:" << ChildClasses(testWindow);
  PostMessageA(frame, WM_COMMAND, MAKEWPARAM(IDC_TEST_STOP, 0), 0);
  PostMessageA(frame, WM_COMMAND, MAKEWPARAM(IDC_VIEW_DIAGRAM, 0), 0);

  // Built through the menu and the save box.
  const std::string target = folder_.Path() + "\\klang";
  const SeenBox seen = BuildThroughMenu(ide_, frame, target, kStepWait, kStepWait);
  ASSERT_EQ(seen.text.rfind(kBuildDoneText, 0), 0u) << seen.text;
  EXPECT_TRUE(ide_.Close(frame));

  // The built program plays the same sound when its window shows, and ends with its window.
  const int builtPlay = captures_.Count();
  BuiltProgram program(target + ".exe");
  ASSERT_TRUE(program.Start());
  HWND window = program.WaitForWindow(kApplicationWindowClass);
  ASSERT_NE(window, nullptr) << "no application window; exit code " << program.WaitForExit(0);
  EXPECT_TRUE(HoldsPlayedSamples(captures_.WaitFor(builtPlay, samples.size(), kStepWait), samples, kSilence8))
      << "the built program's capture";
  EXPECT_NE(ShownMovie(program, window), nullptr)
      << "no movie window in the built program's application window:" << ChildClasses(window);
  PostMessageA(window, WM_CLOSE, 0, 0);
  EXPECT_EQ(program.WaitForExit(), kExitAfterClose);
  DeleteFileA((target + ".exe").c_str());
}

}  // namespace
}  // namespace tolq::mm
