// The engine pump thread: ticks while diagrams run.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>
#include <cstdio>
#include <map>
#include <memory>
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

// Runs a real pump thread against a window of the test thread and checks when HM_ENGINETICK
// arrives there. A started pump stays silent until Wake, and a pause silences it again until the
// last one is gone. The ticks are sent messages, so they get through only while the test thread
// takes them; that is why waiting on QS_SENDMESSAGE alternates with PumpPending. Each pump is
// given its frame before Start.
TEST(EnginePumpTest, TicksReachTheFrameOnlyWhileDiagramsRunAndStopDoesNotBlock) {
  HostWindow frame;
  EnginePump pump;
  pump.SetFrame(frame.hwnd());
  ASSERT_TRUE(pump.Start());
  Sleep(50);
  HostWindow::PumpPending();
  EXPECT_TRUE(frame.Received().empty());
  pump.Wake();
  for (int i = 0; i < 200 && frame.Received().empty(); ++i) {
    // With no handles to wait for, this returns when a sent message is there or after 10 ms, so
    // 200 rounds give the first tick about two seconds.
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_SENDMESSAGE);
    HostWindow::PumpPending();  // handles the sends that arrived
  }
  ASSERT_FALSE(frame.Received().empty());
  EXPECT_EQ(frame.Received()[0].message, HM_ENGINETICK);
  // The thread is now sending to a window of this thread: ending it must not wait forever.
  pump.Stop();
  EXPECT_FALSE(pump.Running());
}

// Ticks the pump sends while the thread takes sent messages for about the given time.
size_t TicksWithin(HostWindow& frame, int milliseconds) {
  frame.ClearReceived();
  // A round counts as 10 ms even if a send ends its wait early, so 300 means at most 30 rounds,
  // not an exact time.
  for (int waited = 0; waited < milliseconds; waited += 10) {
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_SENDMESSAGE);
    HostWindow::PumpPending();
  }
  size_t ticks = 0;
  for (const auto& received : frame.Received())
    ticks += received.message == HM_ENGINETICK ? 1 : 0;
  return ticks;
}

// Two pauses overlap in one scope and both end at its closing brace; the ticks may return only
// after that.
TEST(EnginePumpTest, APauseHoldsTheTicksBackUntilItsLastResume) {
  HostWindow frame;
  EnginePump pump;
  pump.SetFrame(frame.hwnd());
  ASSERT_TRUE(pump.Start());
  pump.Wake();
  ASSERT_GT(TicksWithin(frame, 300), 0u);
  {
    PumpPause outer(pump);
    PumpPause inner(pump);
    TicksWithin(frame, 50);  // a tick already on its way when the pause began
    EXPECT_EQ(TicksWithin(frame, 300), 0u);
    EXPECT_TRUE(pump.Paused());
  }
  EXPECT_FALSE(pump.Paused());
  EXPECT_GT(TicksWithin(frame, 1000), 0u);
  pump.Stop();
  EXPECT_FALSE(pump.Running());
}

}  // namespace
