// Start-up without a usable graphics host and without a system service: the system error
// is shown and the program ends before any window exists.
#include <gtest/gtest.h>

#include "testing/framework/FakeEngine.h"
#include "testing/framework/MessageBoxCapture.h"
#include "ide/shell/Startup.h"

namespace {

using tolq::testing::FakeSystemService;
using tolq::testing::FakeWindowRegistry;
using tolq::testing::MessageBoxCapture;
using tolq::testing::ScopedClassRegistration;

BOOL CALLBACK CountWindows(HWND, LPARAM count) {
  ++*reinterpret_cast<int*>(count);
  return TRUE;
}

TEST(StartupFailure, MissingWindowRegistryEndsWithSystemError) {
  // Objects under both class ids that answer neither interface: both creations fail.
  FakeSystemService notARegistry;
  FakeWindowRegistry notAService;
  ScopedClassRegistration registry(CLSID_WindowRegistry, &notARegistry);
  ScopedClassRegistration service(CLSID_SystemService, &notAService);
  ASSERT_TRUE(registry.Registered());
  ASSERT_TRUE(service.Registered());
  MessageBoxCapture boxes;

  EXPECT_EQ(RunApplication(GetModuleHandleA(nullptr), nullptr, "x.wvr", SW_SHOWNORMAL), 0);

  ASSERT_EQ(boxes.Boxes().size(), 1u);
  EXPECT_EQ(boxes.Boxes()[0].text,
            "Eine DLL fehlt oder ist defekt.\n\nBitte installieren Sie die Anwendung neu.\n\n");
  EXPECT_EQ(boxes.Boxes()[0].caption, "Systemfehler");
  EXPECT_EQ(boxes.Boxes()[0].flags & MB_ICONMASK, static_cast<UINT>(MB_ICONERROR));
  int windows = 0;
  EnumThreadWindows(GetCurrentThreadId(), CountWindows, reinterpret_cast<LPARAM>(&windows));
  EXPECT_EQ(windows, 0);
  EXPECT_EQ(notARegistry.RefCount(), 0);
  EXPECT_EQ(notAService.RefCount(), 0);
}

}  // namespace
