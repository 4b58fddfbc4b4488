// The scopes that give back what they changed.
#include <gtest/gtest.h>

#include "Handles.h"

namespace {

TEST(Handles, Rop2ScopeSetsTheModeBack) {
  tolq::UniqueMemoryDc dc(CreateCompatibleDC(nullptr));
  ASSERT_TRUE(dc);
  SetROP2(dc.get(), R2_COPYPEN);
  {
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

LRESULT CALLBACK PaintingWindow(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_PAINT) {
    tolq::PaintDc paint(window);
    EXPECT_TRUE(paint);
    EXPECT_GT(paint.area().right, paint.area().left);
    return 0;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

TEST(Handles, PaintDcValidatesWhatItPainted) {
  WNDCLASSA windowClass{};
  windowClass.lpfnWndProc = PaintingWindow;
  windowClass.hInstance = GetModuleHandleA(nullptr);
  windowClass.lpszClassName = "TolqPaintDcTest";
  RegisterClassA(&windowClass);
  tolq::UniqueWindow window(CreateWindowA("TolqPaintDcTest", "", WS_POPUP, 0, 0, 40, 30, nullptr, nullptr,
                                          windowClass.hInstance, nullptr));
  ASSERT_TRUE(window);
  InvalidateRect(window.get(), nullptr, FALSE);
  RECT waiting{};
  ASSERT_TRUE(GetUpdateRect(window.get(), &waiting, FALSE));
  UpdateWindow(window.get());
  EXPECT_FALSE(GetUpdateRect(window.get(), &waiting, FALSE)) << "EndPaint left the area invalid";
}

TEST(Handles, ScopeExitRunsOnceUnlessDismissed) {
  int runs = 0;
  {
    tolq::ScopeExit count([&] { ++runs; });
  }
  EXPECT_EQ(runs, 1);
  {
    tolq::ScopeExit count([&] { ++runs; });
    count.Dismiss();
  }
  EXPECT_EQ(runs, 1);
}

}  // namespace
