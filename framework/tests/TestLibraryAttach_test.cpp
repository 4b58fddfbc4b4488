// Run-time mode of a library: decided when it is attached, by the windows of the
// attaching thread. Its own program, so that nothing else has loaded the library.
#include <gtest/gtest.h>

#include <string>

#include "base/Handles.h"
#include "testing/framework/Registration.h"

namespace {

int RuntimeModeOfFreshlyLoadedLibrary() {
  EXPECT_EQ(GetModuleHandleA("TolqTestLib.dll"), nullptr);
  tolq::UniqueModule module(LoadLibraryA(tolq::testing::StagedPath("system/TolqTest/TolqTestLib.dll").c_str()));
  EXPECT_TRUE(module);
  if (!module)
    return -1;
  using Query = int(__stdcall*)();
  auto query = reinterpret_cast<Query>(reinterpret_cast<void*>(GetProcAddress(module.get(), "TestLibIsRuntimeMode")));
  return query ? query() : -1;
}

TEST(TestLibraryAttach, RunTimeModeFollowsTheRunViewWindowOfTheThread) {
  EXPECT_EQ(RuntimeModeOfFreshlyLoadedLibrary(), 0);

  WNDCLASSA wc{};
  wc.lpfnWndProc = DefWindowProcA;
  wc.hInstance = GetModuleHandleA(nullptr);
  wc.lpszClassName = "sorvamdichild-runtime";  // the class name is compared without case
  ASSERT_NE(RegisterClassA(&wc), 0);
  {
    tolq::UniqueWindow runView(CreateWindowExA(0, "sorvamdichild-runtime", "", WS_OVERLAPPEDWINDOW, 0, 0,
                                               100, 100, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr));
    ASSERT_TRUE(runView);
    EXPECT_EQ(RuntimeModeOfFreshlyLoadedLibrary(), 1);
  }
  EXPECT_EQ(RuntimeModeOfFreshlyLoadedLibrary(), 0);
}

}  // namespace
