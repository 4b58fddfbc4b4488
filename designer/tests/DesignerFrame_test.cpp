// The designer's frame made in the test, with its real window procedure and menu: the document
// commands follow the open document, the title names it, and a changed document asks before
// it is closed.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "MessageBoxCapture.h"
#include "designer/DesignerRes.h"
#include "designer/program/DesignerFrame.h"
#include "designer/program/FileCommands.h"
#include "ide/core/WindowClasses.h"

namespace {

using tolq::designer::Designer;
using tolq::testing::MessageBoxCapture;

std::string TitleOf(HWND window) {
  char text[MAX_PATH] = {};
  GetWindowTextA(window, text, sizeof text);
  return text;
}

class DesignerFrameTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    Designer().instance = GetModuleHandleA(nullptr);
    ASSERT_TRUE(tolq::designer::RegisterDesignerFrameClass(Designer().instance));
  }
  // Other suites of the program make frames of the shared class with their own procedure.
  static void TearDownTestSuite() { UnregisterClassA(kFrameClass, Designer().instance); }
  void SetUp() override {
    frame_ = tolq::designer::CreateDesignerMainWindow(Designer().instance);
    ASSERT_NE(frame_, nullptr);
  }
  void TearDown() override {
    Designer().document.reset();
    if (IsWindow(frame_))
      DestroyWindow(frame_);
    // The frame's end posts the quit message: it must not end a later test's modal loop.
    MSG quit;
    PeekMessageA(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE);
  }

  // The document commands' states: without a document Close and Save greyed and disabled,
  // the others greyed; with one all enabled.
  void ExpectDocumentCommands(bool open) const {
    HMENU menu = GetMenu(frame_);
    ASSERT_NE(menu, nullptr);
    const UINT disabled = MF_GRAYED | MF_DISABLED;
    for (UINT command : {IDC_DSG_CLOSE, IDC_DSG_SAVE})
      EXPECT_EQ(GetMenuState(menu, command, MF_BYCOMMAND) & disabled, open ? 0u : disabled) << command;
    for (UINT command : {IDC_DSG_SAVE_AS, IDC_DSG_GENERATE_ALL, IDC_DSG_GENERATE_CHANGES, IDC_DSG_LIBRARY_DATA,
                         IDC_DSG_VENDOR_DATA})
      EXPECT_EQ(GetMenuState(menu, command, MF_BYCOMMAND) & disabled, open ? 0u : static_cast<UINT>(MF_GRAYED))
          << command;
  }

  HWND frame_ = nullptr;
};

TEST_F(DesignerFrameTest, DocumentCommandsAndTitleFollowTheDocument) {
  EXPECT_EQ(TitleOf(frame_), "Modan Designer");
  ExpectDocumentCommands(false);

  SendMessageA(frame_, WM_COMMAND, MAKEWPARAM(IDC_DSG_NEW, 0), 0);
  ASSERT_NE(Designer().document, nullptr);
  EXPECT_EQ(TitleOf(frame_), "Modan Designer - NONAME.mdd");
  ExpectDocumentCommands(true);

  // An unchanged document closes without a question.
  MessageBoxCapture boxes;
  SendMessageA(frame_, WM_COMMAND, MAKEWPARAM(IDC_DSG_CLOSE, 0), 0);
  EXPECT_TRUE(boxes.Boxes().empty());
  EXPECT_EQ(Designer().document, nullptr);
  EXPECT_EQ(TitleOf(frame_), "Modan Designer");
  ExpectDocumentCommands(false);
}

TEST_F(DesignerFrameTest, ChangedDocumentAsksBeforeItIsLeft) {
  struct Case {
    const char* name;
    UINT message;  // WM_CLOSE of the frame, or the command
    WPARAM command;
    int answer;
    bool kept;  // the document (and the frame) stay
  };
  const Case cases[] = {
      {"close, Abbrechen", WM_COMMAND, IDC_DSG_CLOSE, IDCANCEL, true},
      {"close, Nein", WM_COMMAND, IDC_DSG_CLOSE, IDNO, false},
      {"new, Abbrechen", WM_COMMAND, IDC_DSG_NEW, IDCANCEL, true},
      {"frame closed, Abbrechen", WM_CLOSE, 0, IDCANCEL, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(tolq::designer::NewDocument());
    Designer().document->SetChanged();
    const auto* before = Designer().document.get();
    MessageBoxCapture boxes;
    boxes.Script({c.answer});
    SendMessageA(frame_, c.message, c.command, 0);
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].text, "Dll-Beschreibung wurde verändert!\nSpeichern ?");
    EXPECT_EQ(boxes.Boxes()[0].caption, "Modan Designer");
    EXPECT_EQ(boxes.Boxes()[0].flags & MB_TYPEMASK, static_cast<UINT>(MB_YESNOCANCEL));
    EXPECT_EQ(Designer().document.get() == before, c.kept);
    EXPECT_TRUE(IsWindow(frame_));
    Designer().document.reset();
  }
}

}  // namespace
