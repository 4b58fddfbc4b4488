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

#include "AppEventDispatcher.h"
#include "AppState.h"
#include "AttachDiagram.h"
#include "Bitmap.h"
#include "ComponentReplace.h"
#include "Desktop.h"
#include "DocumentClient.h"
#include "DocumentRecord.h"
#include "DocumentWindows.h"
#include "Documents.h"
#include "DocumentsFixture.h"
#include "EditorRes.h"
#include "EnginePump.h"
#include "EngineServices.h"
#include "FakeEngine.h"
#include "FakeSettings.h"
#include "FrameBars.h"
#include "Handles.h"
#include "HostWindow.h"
#include "InfoWindows.h"
#include "MessageBoxCapture.h"
#include "MessageBoxes.h"
#include "MetafileExport.h"
#include "Progress.h"
#include "Restore.h"
#include "ServiceSettings.h"
#include "Startup.h"
#include "TestRuns.h"
#include "TolqMessages.h"
#include "ViewScrolling.h"
#include "WindowRegistryHost.h"
#include "IdeRes.h"

using namespace tolq::testing;

namespace {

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
  for (int waited = 0; waited < milliseconds; waited += 10) {
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_SENDMESSAGE);
    HostWindow::PumpPending();
  }
  size_t ticks = 0;
  for (const auto& received : frame.Received())
    ticks += received.message == HM_ENGINETICK ? 1 : 0;
  return ticks;
}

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
