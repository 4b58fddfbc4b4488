// The movie: the fitting arithmetic, and a real MCI window (Video for Windows under Wine) as
// the element's window in a stand-in view-1 host, driven through the element's inputs with
// a clip written by the test (avifil32: 320 x 240, 30 frames at 3 per second).
#include <windows.h>
#include <vfw.h>

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "testing/framework/FakeMessageEngine.h"
#include "testing/framework/FakeWindowRegistry.h"
#include "testing/framework/FakeClassRegistration.h"
#include "framework/EngineServices.h"
#include "testing/framework/HostWindow.h"
#include "MMFixture.h"
#include "Movie.h"
#include "testing/framework/SavedState.h"
#include "framework/SubclassRegistry.h"
#include "engine/include/TolqMessages.h"
#include "framework/WindowMap.h"

namespace tolq::mm {
namespace {

// 10 s: long enough that a loaded machine sees each step of a play before the clip has ended.
constexpr int kClipFrames = 30;
constexpr int kClipRate = 3;  // frames per second
constexpr long kHalfway = kClipFrames / 2;

TEST(FitClip, ScalesKeepingProportionsAndCentres) {
  struct Case {
    RECT clip;
    int width, height;
    bool playBar;
    RECT expected;
  } cases[] = {
      {{0, 0, 320, 240}, 400, 400, true, {0, 37, 400, 337}},
      {{0, 0, 320, 240}, 400, 400, false, {0, 50, 400, 350}},
      {{0, 0, 240, 320}, 400, 300, false, {88, 0, 312, 299}},  // 224.99 x 299.99, truncated
      {{0, 0, 320, 240}, 160, 120, false, {0, 0, 160, 120}},
      {{0, 0, 0, 0}, 400, 300, false, {200, 150, 200, 150}},
  };
  for (const Case& c : cases) {
    const RECT fitted = FitClip(c.clip, c.width, c.height, c.playBar);
    EXPECT_TRUE(EqualRect(&fitted, &c.expected)) << c.width << "x" << c.height << ": " << fitted.left << ","
                                                  << fitted.top << "," << fitted.right << "," << fitted.bottom;
  }
  // A window without size gives no division fault.
  FitClip({0, 0, 320, 240}, 0, 0, true);
}

struct WireString {
  int32_t length;
  const char* text;
};

class MovieWindow : public ::testing::Test {
 protected:
  static constexpr int kElementId = 4;
  enum Input : int { kStandard = 1, kGui = 2, kName = 3, kPlay = 4, kPause = 5, kStop = 6, kResume = 7 };

  static void SetUpTestSuite() {
    clip_ = new testing::TempFolder;
    clipPath_ = clip_->Path() + "\\clip.avi";
    ASSERT_TRUE(testing::WriteClip(clipPath_, kClipFrames, kClipRate)) << "the clip could not be written";
  }
  static void TearDownTestSuite() {
    delete clip_;
    clip_ = nullptr;
  }
  void SetUp() override {
    CreateHwndMap();
    registry_.SetHandler(tolq::testing::FakeWindowRegistry::kCreateSegment, [this](const tolq::testing::FakeCall& call) {
      *call.Arg<int*>(0) = ++lastSegment_;
      return 0;
    });
  }
  void TearDown() override {
    movie_.reset();
    FreeSubclassRegistry();
    FreeHwndMap();
    tolq::ReleaseMessageEngine();
  }

  // A movie placed at level 1 in view 1 of the host, its MCI window made.
  CMovie* Place(bool playAtOnce = false, bool playBar = false) {
    movie_ = std::make_unique<CMovie>();
    movie_->MutableRecord().playAtOnce = playAtOnce;
    movie_->MutableRecord().playBar = playBar;
    HWND window = host_.hwnd();
    Gui(GUIMSG_HOSTWINDOW, SHELL_VIEW, &window);
    Standard(STDMSG_LEVELUP);
    Standard(STDMSG_DISPLAYMODE, 2, window);
    Gui(GUIMSG_ATTACHHOST, 0, registry_.Get());
    return movie_.get();
  }
  void Deliver(int input, void* data) { movie_->MessageToElObj(context_, kElementId, input, data); }
  void Gui(int message, int view = 0, void* vpParam = nullptr) {
    GUIMESSAGE msg{message, nullptr, view, vpParam};
    Deliver(kGui, &msg);
  }
  void Standard(int message, int intParam = 0, void* vpParam = nullptr) {
    BSTMESSAGE msg{message, nullptr, intParam, vpParam};
    Deliver(kStandard, &msg);
  }
  void Name(const std::string& name) {
    WireString value{static_cast<int32_t>(name.size()), name.c_str()};
    Deliver(kName, &value);
  }
  void Pulse(int input) { Deliver(input, reinterpret_cast<void*>(1)); }
  // Waits for the mode, asking at intervals; the mode it ended in.
  int WaitForMode(int mode, DWORD timeoutMs = 20000) {
    const DWORD start = GetTickCount();
    while (movie_->Mode() != mode && GetTickCount() - start < timeoutMs) {
      tolq::testing::HostWindow::PumpPending();
      Sleep(20);
    }
    return movie_->Mode();
  }
  long Position() { return MCIWndGetPosition(movie_->MovieWindow()); }
  // Waits until the playing clip has reached the frame; the position it ended at.
  long WaitForPosition(long frame, DWORD timeoutMs = 20000) {
    const DWORD start = GetTickCount();
    while (Position() < frame && movie_->Mode() == kModePlaying && GetTickCount() - start < timeoutMs) {
      tolq::testing::HostWindow::PumpPending();
      Sleep(20);
    }
    return Position();
  }
  // Waits until a pause holds the clip: the mode leaves playing, for paused or, where the
  // device gives a pause up after a frame (as Wine's AVI player does), for stopped. The mode
  // it ended in.
  int WaitForHeld(DWORD timeoutMs = 20000) {
    const DWORD start = GetTickCount();
    while (movie_->Mode() == kModePlaying && GetTickCount() - start < timeoutMs) {
      tolq::testing::HostWindow::PumpPending();
      Sleep(20);
    }
    return movie_->Mode();
  }
  // Lets the held clip rest as long as a user might, several frames.
  static void Rest() {
    constexpr DWORD kRestMs = 4 * 1000 / kClipRate;
    for (const DWORD start = GetTickCount(); GetTickCount() - start < kRestMs;) {
      tolq::testing::HostWindow::PumpPending();
      Sleep(20);
    }
  }
  static bool BoxShown() {
    bool found = false;
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND window, LPARAM out) WINAPI -> BOOL {
          char name[16] = {};
          GetClassNameA(window, name, sizeof name);
          if (IsWindowVisible(window) && std::strcmp(name, "#32770") == 0)
            *reinterpret_cast<bool*>(out) = true;
          return TRUE;
        },
        reinterpret_cast<LPARAM>(&found));
    return found;
  }

  static inline testing::TempFolder* clip_ = nullptr;
  static inline std::string clipPath_;
  tolq::testing::FakeMessageEngine engine_;
  tolq::testing::ScopedClassRegistration registration_{CLSID_MessageEngine, &engine_};
  tolq::testing::FakeWindowRegistry registry_;
  SCPU* context_ = engine_.MakeContext({});
  tolq::testing::HostWindow host_;
  std::unique_ptr<CMovie> movie_;
  int lastSegment_ = 0x20;
};

TEST_F(MovieWindow, ClipOpensInTheElementsWindowAndIsFittedToIt) {
  CMovie* movie = Place(false, true);
  HWND window = movie->MovieWindow();
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(GetParent(window), host_.hwnd());
  RECT outer{}, inner{};
  GetWindowRect(window, &outer);
  GetClientRect(window, &inner);
  MoveWindow(window, 0, 0, 400 + (outer.right - outer.left) - inner.right, 400 + (outer.bottom - outer.top) - inner.bottom,
             TRUE);
  Name(clipPath_);
  EXPECT_EQ(movie->Mode(), kModeStopped);
  RECT placed{}, dest{};
  GetClientRect(window, &placed);
  EXPECT_EQ(placed.right, 400) << "the window kept its size";
  EXPECT_EQ(placed.bottom, 400);
  SendMessageA(window, MCIWNDM_GET_DEST, 0, reinterpret_cast<LPARAM>(&dest));
  const RECT expected{0, 37, 400, 337};
  EXPECT_TRUE(EqualRect(&dest, &expected)) << dest.left << "," << dest.top << "," << dest.right << "," << dest.bottom;
}

TEST_F(MovieWindow, PlayPauseResumeAndStopFollowTheMode) {
  CMovie* movie = Place();
  Name(clipPath_);
  ASSERT_EQ(movie->Mode(), kModeStopped);
  Pulse(kPause);
  Pulse(kResume);
  EXPECT_EQ(movie->Mode(), kModeStopped) << "pause and resume do nothing while stopped";
  Pulse(kPlay);
  ASSERT_EQ(WaitForMode(kModePlaying), kModePlaying);
  Pulse(kPlay);
  EXPECT_EQ(movie->Mode(), kModePlaying);
  // Paused a while after the first second, resumed: the clip plays on from where it was held.
  constexpr long kOneSecond = kClipRate;
  ASSERT_GE(WaitForPosition(kOneSecond), kOneSecond);
  const long before = Position();
  Pulse(kPause);
  ASSERT_NE(WaitForHeld(), kModePlaying);
  Rest();
  Pulse(kResume);
  ASSERT_EQ(WaitForMode(kModePlaying), kModePlaying) << "resume after a rest";
  EXPECT_GE(Position(), before) << "resume continues";
  // Paused halfway (5 s into the 10-s clip), a play starts again from the beginning: the
  // position is back before the half while the clip plays its first half again.
  const long late = WaitForPosition(kHalfway);
  ASSERT_GE(late, kHalfway);
  Pulse(kPause);
  ASSERT_NE(WaitForHeld(), kModePlaying);
  Pulse(kPlay);
  ASSERT_EQ(WaitForMode(kModePlaying), kModePlaying);
  EXPECT_LT(Position(), late) << "play after pause starts again from the beginning";
  // Paused, stopped: a resume no longer has a place to go on from.
  Pulse(kPause);
  ASSERT_NE(WaitForHeld(), kModePlaying);
  Pulse(kStop);
  EXPECT_EQ(WaitForMode(kModeStopped), kModeStopped);
  Pulse(kResume);
  Rest();
  EXPECT_EQ(movie->Mode(), kModeStopped) << "resume after stop";
  // Played to its end, the clip stops by itself.
  Pulse(kPlay);
  EXPECT_EQ(WaitForMode(kModeStopped, 60000), kModeStopped);
}

TEST_F(MovieWindow, PlayAtOnceStartsEveryNameThatArrives) {
  Place(true);
  Name(clipPath_);
  EXPECT_EQ(WaitForMode(kModePlaying), kModePlaying);
  Pulse(kStop);
  ASSERT_EQ(WaitForMode(kModeStopped), kModeStopped);
  Name(clipPath_);
  EXPECT_EQ(WaitForMode(kModePlaying), kModePlaying);
}

TEST_F(MovieWindow, DamagedOrMissingClipLeavesTheWindowWithoutABox) {
  CMovie* movie = Place();
  HWND window = movie->MovieWindow();
  MoveWindow(window, 10, 20, 200, 150, TRUE);
  const std::string damaged = clip_->Write("kaputt.avi", std::vector<BYTE>(4000, 'x'));
  for (const std::string& name : {damaged, clip_->Path() + "\\fehlt.avi"}) {
    SCOPED_TRACE(name);
    Name(name);
    RECT rect{};
    GetWindowRect(window, &rect);
    MapWindowPoints(nullptr, host_.hwnd(), reinterpret_cast<POINT*>(&rect), 2);
    EXPECT_EQ(rect.left, 10);
    EXPECT_EQ(rect.top, 20);
    EXPECT_EQ(rect.right - rect.left, 200);
    EXPECT_EQ(rect.bottom - rect.top, 150);
    EXPECT_FALSE(BoxShown());
  }
}

TEST_F(MovieWindow, LongNamesAreCutTo259Characters) {
  CMovie* movie = Place();
  Name(std::string(300, 'a'));
  EXPECT_EQ(std::strlen(movie->Record().name), 259u);
  std::string longer(270, 'b');
  WireString overlong{1000, longer.c_str()};
  Deliver(kName, &overlong);
  EXPECT_EQ(std::string(movie->Record().name), std::string(259, 'b'));
}

}  // namespace
}  // namespace tolq::mm
