// The scopes that give back what they changed.
#include <gtest/gtest.h>

#include "Handles.h"
#include "testing/framework/HostWindow.h"

namespace {

TEST(Handles, Rop2ScopeSetsTheModeBack) {
  tolq::UniqueMemoryDc dc(CreateCompatibleDC(nullptr));
  ASSERT_TRUE(dc);
  SetROP2(dc.get(), R2_COPYPEN);
  {
    // The scopes nest: the inner one must return to this mode, not to the one set at the start.
    tolq::Rop2Scope xor_(dc.get(), R2_NOTXORPEN);
    EXPECT_EQ(GetROP2(dc.get()), R2_NOTXORPEN);
    {
      tolq::Rop2Scope inner(dc.get(), R2_NOT);
      EXPECT_EQ(GetROP2(dc.get()), R2_NOT);
    }
    EXPECT_EQ(GetROP2(dc.get()), R2_NOTXORPEN);
  }
  EXPECT_EQ(GetROP2(dc.get()), R2_COPYPEN);
}

// Global because the window procedure needs it to pass on the messages it does not handle.
WNDPROC hostProc = nullptr;

LRESULT CALLBACK PaintingWindow(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // WM_PAINT is not passed on, so only PaintDc can validate the area.
  if (message == WM_PAINT) {
    tolq::PaintDc paint(window);
    EXPECT_TRUE(paint);
    EXPECT_GT(paint.area().right, paint.area().left);
    return 0;
  }
  return CallWindowProcA(hostProc, window, message, wParam, lParam);
}

TEST(Handles, PaintDcValidatesWhatItPainted) {
  tolq::testing::HostWindow host;
  ASSERT_NE(host.hwnd(), nullptr);
  hostProc = reinterpret_cast<WNDPROC>(
      SetWindowLongPtrA(host.hwnd(), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&PaintingWindow)));
  ShowWindow(host.hwnd(), SW_SHOWNOACTIVATE);
  InvalidateRect(host.hwnd(), nullptr, FALSE);
  RECT waiting{};
  // Makes sure there is something to paint, or the check after painting would prove nothing.
  ASSERT_TRUE(GetUpdateRect(host.hwnd(), &waiting, FALSE));
  // Sends WM_PAINT straight to the window procedure, so the painting is done when the call
  // returns.
  UpdateWindow(host.hwnd());
  EXPECT_FALSE(GetUpdateRect(host.hwnd(), &waiting, FALSE)) << "EndPaint left the area invalid";
  // Put back before the host window goes, so that its own procedure gets the closing messages.
  SetWindowLongPtrA(host.hwnd(), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(hostProc));
}

TEST(Handles, ScopeExitRunsOnceUnlessDismissed) {
  int runs = 0;
  {
    tolq::ScopeExit count([&] { ++runs; });
  }
  EXPECT_EQ(runs, 1);
  {
    tolq::ScopeExit count([&] { ++runs; });
    // The second scope must leave the count at 1.
    count.Dismiss();
  }
  EXPECT_EQ(runs, 1);
}

}  // namespace
