// Test runs of a document: start, stop, single steps, the engine cycles per tick, the loop
// warning, the run view and the direct run.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>
#include <cstdio>
#include <map>
#include <memory>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "framework/Bitmap.h"
#include "DocumentClient.h"
#include "DocumentsFixture.h"
#include "editor/EditorRes.h"
#include "framework/EngineServices.h"
#include "testing/framework/FakeEngine.h"
#include "testing/framework/FakeSettings.h"
#include "base/Handles.h"
#include "testing/framework/HostWindow.h"
#include "testing/framework/MessageBoxCapture.h"
#include "engine/include/TolqMessages.h"
#include "ide/core/AppState.h"
#include "ide/core/AttachDiagram.h"
#include "ide/core/DocumentRecord.h"
#include "ide/core/FrameBars.h"
#include "ide/core/IdeRes.h"
#include "ide/core/Progress.h"
#include "ide/core/WindowRegistryHost.h"
#include "ide/dialogs/InfoWindows.h"
#include "ide/core/MessageBoxes.h"
#include "ide/documents/ComponentReplace.h"
#include "ide/documents/Desktop.h"
#include "ide/documents/DocumentWindows.h"
#include "ide/documents/Documents.h"
#include "ide/core/MetafileExport.h"
#include "ide/documents/Restore.h"
#include "ide/core/ViewScrolling.h"
#include "ide/run/EnginePump.h"
#include "ide/run/TestRuns.h"
#include "ide/shell/AppEventDispatcher.h"
#include "ide/core/ServiceSettings.h"
#include "ide/shell/Startup.h"

using namespace tolq::testing;

namespace {

constexpr const char* kRunModeWindowProperty = "SORVA_RuntimeMode_Wnd";

TEST_F(TestRunTest, StartAndStopAreSentOnlyWhenTheyChangeTheRunningState) {
  Command(IDC_TEST_START);
  Command(IDC_TEST_START);
  EXPECT_EQ(StandardMessages(), (std::vector<int>{STDMSG_PREPARESTEP, STDMSG_START, STDMSG_PREPARESTEP}));
  EXPECT_EQ(FirstDocumentRecord()->running, 1);
  Command(IDC_TEST_STOP);
  Command(IDC_TEST_STOP);
  EXPECT_EQ(StandardMessages(),
            (std::vector<int>{STDMSG_PREPARESTEP, STDMSG_START, STDMSG_PREPARESTEP, STDMSG_STOP}));
  EXPECT_EQ(FirstDocumentRecord()->running, 0);
  // With nothing running the frame's timer stops itself.
  EXPECT_FALSE(ProcessRunningDiagrams());
  EXPECT_EQ(instance_.CallCount(FakeEngineInstance::kProcessCycle), 0);
}

TEST_F(TestRunTest, RunningDiagramsGetOneCycleEachPerTickNewestFirst) {
  FakeEngineInstance second(kInstanceId + 1);
  second.ShareLog(log_);
  DocumentRecord* older = FirstDocumentRecord();
  DocumentRecordPtr newerOwned(NewDocumentRecord(parent_.hwnd(), nullptr, nullptr, "b.wvr"));
  DocumentRecord* newer = newerOwned.get();
  second.AddRef();
  newer->instance = &second;
  LinkDocumentRecord(newerOwned.release());
  older->running = 1;
  newer->running = 1;
  log_.Clear();

  HostRequest tick{static_cast<int32_t>(HM_ENGINETICK), 4, 0};
  GetDispatcher().OnHostRequest(App().frame, &tick);
  std::vector<std::pair<int, int>> cycles;
  const int cycle = FakeEngineInstance::kProcessCycle, refresh = FakeEngineInstance::kRefresh;
  for (const FakeCall& call : log_.Calls())
    if (call.slot == cycle || call.slot == refresh)
      cycles.emplace_back(call.object == static_cast<tolq::testing::FakeObject*>(&second) ? 2 : 1, call.slot);
  EXPECT_EQ(cycles, (std::vector<std::pair<int, int>>{{2, cycle}, {2, refresh}, {1, cycle}, {1, refresh}}));

  UnlinkDocumentRecord(newer);
  FreeDocumentRecord(newer);
  EXPECT_EQ(second.RefBalance(), 0);
}

TEST_F(TestRunTest, SingleStepsEndHalfASecondAfterTheLastKey) {
  Command(IDC_TEST_STEP);
  EXPECT_EQ(StandardMessages(), (std::vector<int>{STDMSG_PREPARESTEP, STDMSG_STEP}));
  EXPECT_EQ(instance_.CallCount(FakeEngineInstance::kProcessCycle), 1);
  // Another F8 in time goes on with the same step.
  Command(IDC_TEST_STEP);
  EXPECT_EQ(StandardMessages(), (std::vector<int>{STDMSG_PREPARESTEP, STDMSG_STEP}));
  EXPECT_EQ(instance_.CallCount(FakeEngineInstance::kProcessCycle), 2);
  Command(IDC_TEST_END_STEP);
  EXPECT_EQ(StandardMessages(), (std::vector<int>{STDMSG_PREPARESTEP, STDMSG_STEP, STDMSG_ENDSTEP}));
  Command(IDC_TEST_END_STEP);  // no step pending any more
  EXPECT_EQ(StandardMessages(), (std::vector<int>{STDMSG_PREPARESTEP, STDMSG_STEP, STDMSG_ENDSTEP}));

  Command(IDC_TEST_RESET);
  EXPECT_EQ(instance_.CallCount(FakeEngineInstance::kReset), 1);
  EXPECT_EQ(instance_.LastCall(FakeEngineInstance::kRefresh) > instance_.LastCall(FakeEngineInstance::kReset),
            true);
}

TEST_F(TestRunTest, LoopWarningStopsTheRunAndAsksInGerman) {
  Command(IDC_TEST_START);
  MessageBoxCapture boxes(IDNO);
  EXPECT_EQ(AskContinueLoop(), 0);
  ASSERT_EQ(boxes.Boxes().size(), 1u);
  EXPECT_EQ(boxes.Boxes()[0].text,
            "Ihre Wevra enthält wahrscheinliche eine Schleife.\nWollen Sie den Nachrichtenfluß trotzdem fortsetzen?");
  EXPECT_EQ(boxes.Boxes()[0].caption, "Fehler");
  boxes.Script({IDYES});
  EXPECT_EQ(AskContinueLoop(), 1);
}

TEST_F(TestRunTest, RunViewRunsTheUserInterfaceAndStartsTheDiagram) {
  DocumentRecord* record = FirstDocumentRecord();
  // Another document already shows the run view: declining keeps everything as it is.
  DocumentRecordPtr otherOwned(NewDocumentRecord(parent_.hwnd(), nullptr, nullptr, "C:\\d\\other.wvr"));
  DocumentRecord* other = otherOwned.get();
  other->displayMode = DISPLAYMODE_RUN;
  LinkDocumentRecord(otherOwned.release());
  {
    MessageBoxCapture boxes(IDNO);
    Command(IDC_VIEW_RUN);
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].text,
              "C:\\d\\other.wvr\n\nDiese Wevra befindet sich bereits in der Laufzeitansicht. Diese wird beendet, "
              "wenn eine andere Wevra in die Laufzeitansicht geschaltet wird.\n\nWollen Sie fortfahren?");
    EXPECT_EQ(record->displayMode, DISPLAYMODE_EDIT);
    EXPECT_TRUE(StandardMessages().empty());
  }
  UnlinkDocumentRecord(other);
  FreeDocumentRecord(other);

  // The diagram's application window shows the run; the run view makes room for it.
  HostWindow applicationWindow;
  HWND shownView = windows_.views[1];
  SetPropA(applicationWindow.hwnd(), kRunModeWindowProperty, &shownView);
  Command(IDC_VIEW_RUN);
  RemovePropA(applicationWindow.hwnd(), kRunModeWindowProperty);
  EXPECT_EQ(record->displayMode, DISPLAYMODE_RUN);
  EXPECT_EQ(StandardMessages(), (std::vector<int>{STDMSG_DISPLAYMODE, STDMSG_PREPARESTEP, STDMSG_START}));
  EXPECT_EQ(seen_.front().intParam, DISPLAYMODE_RUN);
  EXPECT_TRUE(IsIconic(windows_.views[1]));
  EXPECT_EQ(record->running, 1);
  // Back to the user-interface view: edit mode again.
  Command(IDC_VIEW_USER_INTERFACE);
  EXPECT_EQ(record->displayMode, DISPLAYMODE_EDIT);
  Command(IDC_TEST_STOP);
}

// What the commands that show the run state say, as the frame's menu holds them.
struct RunSigns {
  bool startEnabled;
  bool stepEnabled;
  bool stopEnabled;
  bool runViewEnabled;
  bool runViewChecked;
  bool userInterfaceChecked;
  bool operator==(const RunSigns&) const = default;
};

std::ostream& operator<<(std::ostream& out, const RunSigns& s) {
  return out << "start " << s.startEnabled << ", step " << s.stepEnabled << ", stop " << s.stopEnabled
             << ", run view " << s.runViewEnabled << " checked " << s.runViewChecked << ", user interface checked "
             << s.userInterfaceChecked;
}

RunSigns SignsOf(HMENU menu) {
  auto enabled = [&](UINT id) { return (GetMenuState(menu, id, MF_BYCOMMAND) & MF_GRAYED) == 0; };
  auto checked = [&](UINT id) { return (GetMenuState(menu, id, MF_BYCOMMAND) & MF_CHECKED) != 0; };
  return RunSigns{enabled(IDC_TEST_START), enabled(IDC_TEST_STEP),  enabled(IDC_TEST_STOP),
                  enabled(IDC_VIEW_RUN),   checked(IDC_VIEW_RUN),   checked(IDC_VIEW_USER_INTERFACE)};
}

// A diagram without an application window shows its controls in the run view itself: the view
// stays in sight. Every switch of the run state shows on the commands at once.
TEST_F(TestRunTest, WithoutAnApplicationWindowTheRunViewStaysInSightAndTheCommandsFollowTheRun) {
  tolq::UniqueMenu menu(CreateMenu());
  for (UINT id : {IDC_TEST_START, IDC_TEST_STEP, IDC_TEST_STOP, IDC_VIEW_DIAGRAM, IDC_VIEW_USER_INTERFACE,
                  IDC_VIEW_RUN})
    AppendMenuA(menu.get(), MF_STRING, id, "x");
  App().frameMenu = menu.get();
  struct Step {
    int command;
    RunSigns signs;
  };
  const Step steps[] = {
      {IDC_VIEW_RUN, {false, false, true, false, true, false}},
      {IDC_TEST_STOP, {true, true, false, false, true, false}},
      {IDC_TEST_START, {false, false, true, false, true, false}},
      {IDC_VIEW_USER_INTERFACE, {false, false, true, true, false, true}},
      {IDC_TEST_STOP, {true, true, false, true, false, true}},
  };
  for (const Step& step : steps) {
    Command(step.command);
    EXPECT_EQ(SignsOf(menu.get()), step.signs) << "after command " << step.command;
    if (step.command == IDC_VIEW_RUN) {
      EXPECT_TRUE((GetWindowLongA(windows_.views[1], GWL_STYLE) & WS_VISIBLE) && !IsIconic(windows_.views[1]))
          << "the run view is out of sight";  // shown in its client window (which the fixture keeps hidden)
    }
  }
  App().frameMenu = nullptr;
}

// How a size change of a view window comes about.
struct SizeChange {
  const char* what;
  int view;
  void (*apply)(HWND window);
  int displayModeAfter;
  bool shownAfter;  // the user-interface view in sight and not minimised
};

void UserMinimises(HWND window) { SendMessageA(window, WM_SYSCOMMAND, SC_MINIMIZE, 0); }
void UserMaximises(HWND window) { SendMessageA(window, WM_SYSCOMMAND, SC_MAXIMIZE, 0); }
void UserRestoresTheMinimised(HWND window) {
  ShowWindow(window, SW_SHOWMINNOACTIVE);
  SendMessageA(window, WM_SYSCOMMAND, SC_RESTORE, 0);
}
// A drag of the border: the size changes between the start and the end of the drag.
void UserDragsTheBorder(HWND window) {
  SendMessageA(window, WM_ENTERSIZEMOVE, 0, 0);
  SetWindowPos(window, nullptr, 0, 0, 300, 200, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  SendMessageA(window, WM_EXITSIZEMOVE, 0, 0);
}
void ProgramSizes(HWND window) {
  SetWindowPos(window, nullptr, 0, 0, 310, 210, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}
void ProgramMinimises(HWND window) { ShowWindow(window, SW_SHOWMINNOACTIVE); }

// The user sizing the run view takes the document back to edit mode; minimising only switches
// the mode. The program's own size changes and those of the diagram view leave the run alone.
TEST_F(TestRunTest, TheUserSizingTheRunViewSwitchesBackToEditMode) {
  DocumentRecord* record = FirstDocumentRecord();
  const SizeChange changes[] = {
      {"the user minimises it", kUserInterfaceView, UserMinimises, DISPLAYMODE_EDIT, false},
      {"the user maximises it", kUserInterfaceView, UserMaximises, DISPLAYMODE_EDIT, true},
      {"the user restores it from an icon", kUserInterfaceView, UserRestoresTheMinimised, DISPLAYMODE_EDIT, true},
      {"the user drags its border", kUserInterfaceView, UserDragsTheBorder, DISPLAYMODE_EDIT, true},
      {"the program sizes it", kUserInterfaceView, ProgramSizes, DISPLAYMODE_RUN, true},
      {"the program minimises it", kUserInterfaceView, ProgramMinimises, DISPLAYMODE_RUN, false},
      {"the user maximises the diagram view", kDiagramView, UserMaximises, DISPLAYMODE_RUN, true},
  };
  HWND view1 = windows_.views[kUserInterfaceView];
  for (const SizeChange& change : changes) {
    ShowWindow(view1, SW_SHOWNORMAL);
    ShowWindow(windows_.views[kDiagramView], SW_SHOWNORMAL);
    Command(IDC_VIEW_RUN);
    ASSERT_EQ(record->displayMode, DISPLAYMODE_RUN) << change.what;
    seen_.clear();
    change.apply(windows_.views[change.view]);
    EXPECT_EQ(record->displayMode, change.displayModeAfter) << change.what;
    const std::vector<int> toEditMode{STDMSG_DISPLAYMODE};
    EXPECT_EQ(StandardMessages(), change.displayModeAfter == DISPLAYMODE_EDIT ? toEditMode : std::vector<int>{})
        << change.what;
    const bool shown = (GetWindowLongA(view1, GWL_STYLE) & WS_VISIBLE) && !IsIconic(view1);
    EXPECT_EQ(shown, change.shownAfter) << change.what;
  }

  // A direct run shows its application in the user-interface view itself: sized or minimised
  // by the user, it goes on running.
  int runMode = 1;
  DispatcherParameter directRun{kParamRunMode, &runMode};
  GetDispatcher().SetParameter(&directRun);
  App().runWindow = view1;
  ShowWindow(view1, SW_SHOWNORMAL);
  Command(IDC_VIEW_RUN);
  ASSERT_EQ(record->displayMode, DISPLAYMODE_RUN);
  for (void (*userSizes)(HWND) : {UserMaximises, UserDragsTheBorder, UserMinimises})
    userSizes(view1);
  EXPECT_EQ(record->displayMode, DISPLAYMODE_RUN) << "the direct run left its run view";
  runMode = 0;
  GetDispatcher().SetParameter(&directRun);
  App().runWindow = nullptr;
  Command(IDC_TEST_STOP);
}

TEST_F(TestRunTest, DirectRunFindsItsDocumentThroughTheRunWindow) {
  DocumentRecord* record = FirstDocumentRecord();
  int runMode = 1;
  DispatcherParameter directRun{kParamRunMode, &runMode};
  GetDispatcher().SetParameter(&directRun);
  EXPECT_EQ(GetActiveDocumentWindow(), nullptr);  // no run window yet
  App().runWindow = windows_.views[1];
  EXPECT_EQ(GetActiveDocumentWindow(), windows_.views[1]);
  Command(IDC_VIEW_RUN);
  EXPECT_EQ(record->displayMode, DISPLAYMODE_RUN);
  EXPECT_EQ(record->running, 1);
  EXPECT_FALSE(IsIconic(windows_.views[1]));  // no MDI child to minimise in a direct run
  Command(IDC_TEST_STOP);
  runMode = 0;
  GetDispatcher().SetParameter(&directRun);
  App().runWindow = nullptr;
  EXPECT_EQ(GetActiveDocumentWindow(), windows_.views[0]);
}

}  // namespace
