// The edit commands with the registered engine and diagram editor: after a click in the
// diagram's window the menu items and tool-bar buttons of cut, copy and delete follow the
// marks the editor publishes; the commands from the menu reach the editor's input.
#include <gtest/gtest.h>
#include <windows.h>
#include <commctrl.h>

#include <string>

#include "DocumentClient.h"
#include "framework/EngineServices.h"
#include "testing/framework/HeldShift.h"
#include "testing/framework/HostWindow.h"
#include "testing/framework/MessageBoxCapture.h"
#include "ProgramFrame.h"
#include "testing/staged/SampleDiagram.h"
#include "ToolbarQueries.h"
#include "ide/core/AppState.h"
#include "ide/core/DocumentRecord.h"
#include "ide/core/IdeRes.h"
#include "ide/documents/Documents.h"
#include "ide/shell/AppEventDispatcher.h"
#include "ide/shell/CommandState.h"
#include "ide/shell/Startup.h"
#include "ide/shell/Toolbars.h"

namespace {

using tolq::testing::HeldShift;
using tolq::testing::HostWindow;
using tolq::testing::MessageBoxCapture;
using tolq::testing::TempPath;

constexpr int kEditorViewInput = 4;  // the editor's input of the view commands
constexpr UINT kTestPopupPosition = 4;

// Deliveries at the editor's view-command input since the log was cleared.
int ViewCommandDeliveries(EngineInstance* instance) {
  int count = 0;
  const LogRecord* log = instance->GetLog();
  for (int i = 0; log && i < log->count; ++i)
    count += log->entries[i].kind == LOGKIND_INPUT && log->entries[i].b == kEditorViewInput;
  return count;
}

constexpr int kEditorElementId = 1;  // the diagram editor, the first element of every diagram

// The diagram's components, without the editor's own element.
int ComponentCount(EngineInstance* instance) {
  int count = 0;
  const InfoRecord* info = instance->GetInfo();
  for (const ComponentNode* node = info ? info->firstNode : nullptr; node; node = node->next)
    count += node->elementId != kEditorElementId;
  return count;
}

// The cursor placed over a point of the view, and the system's report of the move taken in.
// That report brings the key state the display saw, which undoes a key pressed with
// SendInput: a held key is pressed only once the cursor stands where it clicks.
void PlaceCursor(HWND view, POINT client) {
  constexpr int kSettleRounds = 3;
  constexpr DWORD kSettlePauseMs = 10;
  POINT screen = client;
  ClientToScreen(view, &screen);
  SetCursorPos(screen.x, screen.y);
  for (int round = 0; round < kSettleRounds; ++round) {
    HostWindow::PumpPending();
    Sleep(kSettlePauseMs);
  }
  HostWindow::PumpPending();
}

// A left click as the view window gets it from the mouse: the cursor placed over the point,
// the cursor query, then the button pressed and released there.
void ClickView(HWND view, POINT client, WPARAM keys = 0) {
  PlaceCursor(view, client);
  const LPARAM at = MAKELPARAM(client.x, client.y);
  SendMessageA(view, WM_MOUSEMOVE, keys, at);
  SendMessageA(view, WM_SETCURSOR, reinterpret_cast<WPARAM>(view), MAKELPARAM(HTCLIENT, WM_LBUTTONDOWN));
  SendMessageA(view, WM_LBUTTONDOWN, keys | MK_LBUTTON, at);
  SendMessageA(view, WM_SETCURSOR, reinterpret_cast<WPARAM>(view), MAKELPARAM(HTCLIENT, WM_LBUTTONUP));
  SendMessageA(view, WM_LBUTTONUP, keys, at);
  HostWindow::PumpPending();
}

class EditCommandsEndToEndTest : public tolq::testing::ProgramFrameTest {
 protected:
  void SetUp() override {
    ProgramFrameTest::SetUp();
    if (HasFatalFailure())
      return;
    HMENU menu = LoadMenuA(App().instance, MAKEINTRESOURCEA(IDM_MAINMENU));
    DeleteMenu(menu, kTestPopupPosition, MF_BYPOSITION);
    SetMenu(frame_.get(), menu);  // the frame destroys it
    App().frameMenu = menu;
    ASSERT_NE(CreateRebar(frame_.get(), App().instance), nullptr);
  }
  void TearDown() override {
    ProgramFrameTest::TearDown();
    App().frameMenu = nullptr;
    App().rebar = nullptr;
    ReleaseToolbarImages();
  }

  static bool MenuEnabled(UINT id) {
    return (GetMenuState(App().frameMenu, id, MF_BYCOMMAND) & (MF_GRAYED | MF_DISABLED)) == 0;
  }
  static bool ButtonEnabled(UINT id) { return tolq::testing::ToolbarButtonEnabled(id); }
};

TEST_F(EditCommandsEndToEndTest, MarksEnableTheEditCommandsWhichReachTheEditor) {
  MessageBoxCapture boxes;
  const std::string path = TempPath("tolq_ide_edit_commands.wvr");
  ASSERT_TRUE(tolq::testing::WriteSampleDiagramFile(path));
  ShowWindow(frame_.get(), SW_SHOWNOACTIVATE);
  ASSERT_EQ(OpenDocument(path.c_str(), OpenPlacement{}), 0);
  DocumentRecord* record = FirstDocumentRecord();
  ASSERT_NE(record, nullptr);
  HWND view0 = record->views[kDiagramView];
  SendMessageA(client_, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(view0), 0);
  ASSERT_EQ(GetActiveDocumentWindow(), view0);
  // Nothing marked yet: the edit commands are greyed, the insert commands offered.
  for (UINT command : {IDC_EDIT_CUT, IDC_EDIT_COPY, IDC_EDIT_DELETE}) {
    EXPECT_FALSE(MenuEnabled(command)) << command;
    EXPECT_FALSE(ButtonEnabled(command)) << command;
  }
  EXPECT_TRUE(ButtonEnabled(IDC_INSERT_COMPONENT));

  // The count the editor publishes for a marked component; the next click brings the edit
  // commands up to date.
  SetPropA(view0, "Sorva_Markierte_Bausteine", reinterpret_cast<HANDLE>(static_cast<intptr_t>(1)));
  SendMessageA(view0, WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
  HostWindow::PumpPending();
  for (UINT command : {IDC_EDIT_CUT, IDC_EDIT_COPY, IDC_EDIT_DELETE}) {
    EXPECT_TRUE(MenuEnabled(command)) << command;
    EXPECT_TRUE(ButtonEnabled(command)) << command;
  }

  // Copy and delete from the menu arrive at the editor's view-command input.
  record->instance->SetLogOptions(LOGOPT_INPUTS);
  record->instance->ClearLog();
  SendMessageA(frame_.get(), WM_COMMAND, IDC_EDIT_COPY, 0);
  SendMessageA(frame_.get(), WM_COMMAND, IDC_EDIT_DELETE, 0);
  EXPECT_EQ(ViewCommandDeliveries(record->instance), 2);
  // Halted at a watch point the diagram is not edited.
  record->halted = 1;
  record->instance->ClearLog();
  SendMessageA(frame_.get(), WM_COMMAND, IDC_EDIT_DELETE, 0);
  EXPECT_EQ(ViewCommandDeliveries(record->instance), 0);
  record->halted = 0;
  EXPECT_TRUE(boxes.Boxes().empty());
  DeleteFileA(path.c_str());
}

// Two components selected by clicks on the view window, then cut, paste and delete from the
// menu: each acts on the diagram through the editor, and the commands follow the marks.
TEST_F(EditCommandsEndToEndTest, ClickedComponentsAreCutPastedAndDeletedFromTheMenu) {
  MessageBoxCapture boxes;
  const std::string path = TempPath("tolq_ide_edit_clicks.wvr");
  ASSERT_TRUE(tolq::testing::WriteSampleDiagramFile(path, tolq::testing::SampleComponents::kViewsOnly));
  ShowWindow(frame_.get(), SW_SHOW);
  ASSERT_EQ(OpenDocument(path.c_str(), OpenPlacement{}), 0);
  DocumentRecord* record = FirstDocumentRecord();
  ASSERT_NE(record, nullptr);
  HWND view0 = record->views[kDiagramView];
  SendMessageA(client_, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(view0), 0);
  ShowWindow(view0, SW_SHOW);
  UpdateWindow(view0);
  HostWindow::PumpPending();
  ASSERT_EQ(ComponentCount(record->instance), 2);

  // The components' centres in the view's client area (the view is not scrolled).
  const POINT first = tolq::testing::kSamplePlaces[0];
  const POINT second = tolq::testing::kSamplePlaces[1];
  const POINT logical = LogicalPoint(record, kDiagramView, first.x, first.y);
  ASSERT_EQ(logical.x, first.x);
  ASSERT_EQ(logical.y, first.y);

  ClickView(view0, first);
  PlaceCursor(view0, second);
  {
    HeldShift shift;
    ClickView(view0, second, MK_SHIFT);
  }
  EXPECT_EQ(reinterpret_cast<intptr_t>(GetPropA(view0, "Sorva_Markierte_Bausteine")), 2);
  for (UINT command : {IDC_EDIT_CUT, IDC_EDIT_COPY, IDC_EDIT_DELETE}) {
    EXPECT_TRUE(MenuEnabled(command)) << command;
    EXPECT_TRUE(ButtonEnabled(command)) << command;
  }

  SendMessageA(frame_.get(), WM_COMMAND, IDC_EDIT_CUT, 0);
  HostWindow::PumpPending();
  EXPECT_EQ(ComponentCount(record->instance), 0);
  EXPECT_TRUE(MenuEnabled(IDC_EDIT_PASTE));
  EXPECT_TRUE(ButtonEnabled(IDC_EDIT_PASTE));

  // Pasted where the mouse is, with room for both.
  POINT pasteAt{20, 20};
  ClientToScreen(view0, &pasteAt);
  SetCursorPos(pasteAt.x, pasteAt.y);
  SendMessageA(frame_.get(), WM_COMMAND, IDC_EDIT_PASTE, 0);
  HostWindow::PumpPending();
  EXPECT_EQ(ComponentCount(record->instance), 2);

  // The pasted components are the marked ones: delete takes them away again.
  SendMessageA(frame_.get(), WM_COMMAND, IDC_EDIT_DELETE, 0);
  HostWindow::PumpPending();
  EXPECT_EQ(ComponentCount(record->instance), 0);
  EXPECT_TRUE(boxes.Boxes().empty());
  DeleteFileA(path.c_str());
}

}  // namespace
