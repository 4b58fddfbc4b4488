// The symbol window: follows its option and draws the root symbol.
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

// Drives the symbol window by sending the same host request under different settings of
// iconViewOn. A fake engine instance stands in for the diagram, and its message handler counts the
// draw requests and notes the window they name. The steps depend on each other: no window while
// the option is off, one window when it is on, the same one when asked again, and none after
// switching off.
TEST_F(TestRunTest, SymbolWindowFollowsTheOptionAndDrawsTheRootSymbol) {
  HWND view0 = windows_.views[0];
  int drawn = 0;
  HWND drawnInto = nullptr;
  // The handler refers to the local counters, which is enough while requests arrive within this
  // test.
  instance_.SetHandler(FakeEngineInstance::kSendGuiMessage, [&](const FakeCall& call) -> intptr_t {
    const GUIMESSAGE* message = call.Arg<GUIMESSAGE*>(0);
    if (message->Message == GUIMSG_DRAWSYMBOL) {
      ++drawn;
      drawnInto = static_cast<HWND>(message->vpParam);
    }
    return 0;
  });
  HostRequest symbolRequest{static_cast<int32_t>(HM_SYMBOLWINDOW), 0, 0};
  App().iconViewOn = false;
  GetDispatcher().OnHostRequest(App().frame, &symbolRequest);
  EXPECT_EQ(App().symbolWindow, nullptr);

  App().iconViewOn = true;
  GetDispatcher().OnHostRequest(App().frame, &symbolRequest);
  HWND symbol = App().symbolWindow;
  ASSERT_NE(symbol, nullptr);
  EXPECT_EQ(GetParent(symbol), view0);
  // A child of a hidden view does not count as visible, so visibility is demanded only if the view
  // is visible itself.
  EXPECT_TRUE(IsWindowVisible(symbol) || !IsWindowVisible(view0));
  // Top-right corner of the diagram window: right edge one pixel past the client area.
  RECT client{};
  RECT placed{};
  GetClientRect(view0, &client);
  GetWindowRect(symbol, &placed);
  // Treats the rectangle as its two corner points and turns screen coordinates into those of the
  // view's client area, where the expected edges are given.
  MapWindowPoints(nullptr, view0, reinterpret_cast<POINT*>(&placed), 2);
  EXPECT_EQ(placed.right, client.right + 1);
  EXPECT_EQ(placed.top, -2);
  SendMessageA(symbol, WM_PAINT, 0, 0);  // the view may be hidden here
  // At least one, since showing the window may already have painted it.
  EXPECT_GE(drawn, 1);
  EXPECT_EQ(drawnInto, symbol);
  GetDispatcher().OnHostRequest(App().frame, &symbolRequest);  // already there: no second one
  EXPECT_EQ(App().symbolWindow, symbol);

  App().iconViewOn = false;
  GetDispatcher().OnHostRequest(App().frame, &symbolRequest);
  EXPECT_FALSE(IsWindow(symbol));
  EXPECT_EQ(App().symbolWindow, nullptr);
}

}  // namespace
