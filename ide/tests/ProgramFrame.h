// The program's own frame with a document client in it, so that the commands its view
// windows send reach the dispatcher: the fixture of tests that drive real documents.
#pragma once
#include <gtest/gtest.h>
#include <windows.h>

#include "DocumentClient.h"
#include "framework/EngineServices.h"
#include "base/Handles.h"
#include "ide/core/AppState.h"
#include "ide/shell/Startup.h"

namespace tolq::testing {

class ProgramFrameTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    App().instance = GetModuleHandleA(nullptr);
    static const bool registered = RegisterWindowClasses();  // once for every suite
    ASSERT_TRUE(registered);
  }
  void SetUp() override {
    ASSERT_NE(tolq::GetSystemService(), nullptr) << "TolqEngine.dll not registered?";
    frame_.reset(CreateWindowExA(0, kFrameClass, "Tolqide", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, 0, 0, 1000,
                                 760, nullptr, nullptr, App().instance, nullptr));
    ASSERT_TRUE(frame_);
    client_ = OpenDocumentClient(frame_.get());
    ASSERT_NE(client_, nullptr);
  }
  void TearDown() override {
    CloseDocumentClient(client_);  // with every view window in it
    frame_.reset();
    MSG quit;
    PeekMessageA(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE);  // the frame's end of the program
  }

  int FrameWidth() const {
    RECT client{};
    GetClientRect(frame_.get(), &client);
    return client.right;
  }
  static int WindowWidth(HWND window) {
    RECT rect{};
    GetWindowRect(window, &rect);
    return rect.right - rect.left;
  }

  tolq::UniqueWindow frame_;
  HWND client_ = nullptr;
};

}  // namespace tolq::testing
