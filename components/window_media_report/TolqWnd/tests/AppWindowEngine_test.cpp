// The application window in a real diagram: the registered engine (TolqEngine.dll) creates
// the window element from the registered library (TolqWnd.dll) and the views attach to it as
// a host attaches them.
#include <gtest/gtest.h>

#include <windows.h>

#include "testing/framework/TestDiagram.h"
#include "engine/include/TolqEngine.h"
#include "TolqWnd.h"
#include "WindowFixture.h"

namespace tolq::wnd::testing {
namespace {

// Filled by the enumeration below. The count shows whether the window kept is the only one, since
// a later match would overwrite an earlier one.
struct Found {
  HWND window = nullptr;
  int count = 0;
};
BOOL CALLBACK FindAppWindow(HWND window, LPARAM data) {
  if (ClassOf(window) == APPWINDOW_CLASS) {
    auto* found = reinterpret_cast<Found*>(data);
    found->window = window;
    ++found->count;
  }
  // TRUE keeps the enumeration going, so that a second application window would be counted too.
  return TRUE;
}

TEST(AppWindowInADiagram, RunsAsATopLevelWindowAndItsCloseEndsTheRunView) {
  RegisterStandInClasses();
  tolq::testing::TestDiagram diagram("window.wvr");
  ASSERT_TRUE(diagram.ok());
  const int element = diagram.Add(CLSID_TolqWnd, TOLQWND_WINDOW2);
  diagram.LabelGuiPins(element);
  ViewWindow diagramView, runView(kRuntimeHostClass), printView;
  // The order matters: the run view is in the second place, and it is the one the window must name
  // in its property and close at the end.
  HWND views[3] = {diagramView.hwnd(), runView.hwnd(), printView.hwnd()};
  diagram.Attach(element, views, kRunMode);
  PumpMessages();

  Found found;
  // EnumThreadWindows visits a thread's windows but not child windows, so a match is in itself
  // proof that the element's window is at the top level.
  EnumThreadWindows(GetCurrentThreadId(), FindAppWindow, reinterpret_cast<LPARAM>(&found));
  ASSERT_EQ(found.count, 1) << "one top-level application window while running";
  const HWND window = found.window;
  EXPECT_EQ(WindowText(window), "Anwendungs-Fenster");
  EXPECT_EQ(DWORD(GetWindowLongA(window, GWL_STYLE)) & kOwnStyleBits, kDefaultStyle);
  EXPECT_EQ(DWORD(GetWindowLongA(window, GWL_EXSTYLE)) & kOwnExStyleBits, kDefaultExStyle);
  EXPECT_TRUE(IsWindowVisible(window));
  // The property holds the address of a window handle, not the handle itself, so it is checked for
  // null and then read through.
  const auto* named = static_cast<const HWND*>(GetPropA(window, APPWINDOW_RUNMODE_PROPERTY));
  ASSERT_NE(named, nullptr);
  EXPECT_EQ(*named, runView.hwnd());

  SendMessageA(window, WM_CLOSE, 0, 0);
  // Messages are pumped before the count, so that a WM_CLOSE that is posted rather than sent is
  // seen as well.
  PumpMessages();
  EXPECT_EQ(runView.Count(WM_CLOSE), 1) << "closing the window closes the run view";
}

}  // namespace
}  // namespace tolq::wnd::testing
