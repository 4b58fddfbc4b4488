// The designer's frame made in a test, with its real window procedure, menu and status bar;
// no document is open after a test.
#pragma once
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "framework/EngineServices.h"
#include "designer/program/DesignerDiagrams.h"
#include "designer/program/DesignerFrame.h"
#include "ide/core/WindowClasses.h"
#include "testing/staged/StagedProgram.h"

class DesignerFrameFixture : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    tolq::designer::Designer().instance = GetModuleHandleA(nullptr);
    ASSERT_TRUE(tolq::designer::RegisterDesignerFrameClass(tolq::designer::Designer().instance));
    // The frame's diagram windows (the class symbol's among them), as the program registers them.
    ASSERT_TRUE(tolq::designer::RegisterDesignerDiagramClasses(tolq::designer::Designer().instance));
  }
  // Other suites of the program make frames of the shared class with their own procedure.
  static void TearDownTestSuite() { UnregisterClassA(kFrameClass, tolq::designer::Designer().instance); }
  void SetUp() override {
    // The frame's symbol diagrams come from the installed program directory, as in the program.
    if (SystemService* system = tolq::GetSystemService()) {
      char directory[MAX_PATH] = {};
      if (system->GetProgramDirectory(directory, sizeof directory))
        programDirectory_ = directory;
      system->SetProgramDirectory(tolq::testing::StageFolder().c_str());
    }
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
    if (SystemService* system = tolq::GetSystemService(); system && !programDirectory_.empty())
      system->SetProgramDirectory(programDirectory_.c_str());
  }

  HWND frame_ = nullptr;
  std::string programDirectory_;
};
