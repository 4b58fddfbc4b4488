// The designer's frame made in a test, with its real window procedure, menu and status bar;
// no document is open after a test.
#pragma once
#include <gtest/gtest.h>

#include <windows.h>

#include "designer/program/DesignerFrame.h"
#include "ide/core/WindowClasses.h"

class DesignerFrameFixture : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    tolq::designer::Designer().instance = GetModuleHandleA(nullptr);
    ASSERT_TRUE(tolq::designer::RegisterDesignerFrameClass(tolq::designer::Designer().instance));
  }
  // Other suites of the program make frames of the shared class with their own procedure.
  static void TearDownTestSuite() { UnregisterClassA(kFrameClass, tolq::designer::Designer().instance); }
  void SetUp() override {
    frame_ = tolq::designer::CreateDesignerMainWindow(tolq::designer::Designer().instance);
    ASSERT_NE(frame_, nullptr);
  }
  void TearDown() override {
    tolq::designer::Designer().document.reset();
    tolq::designer::Designer().documentPath.clear();
    if (IsWindow(frame_))
      DestroyWindow(frame_);
    // The frame's end posts the quit message: it must not end a later test's modal loop.
    MSG quit;
    PeekMessageA(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE);
  }

  HWND frame_ = nullptr;
};
