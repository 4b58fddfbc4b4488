// The editor's requests that end in the frame's status bar, the tooltip, the structure tree,
// information windows and the run view.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>
#include <cstdio>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "framework/Bitmap.h"
#include "DocumentClient.h"
#include "DocumentsFixture.h"
#include "editor/EditorRes.h"
#include "editor/view/MarkedLists.h"
#include "framework/EngineServices.h"
#include "testing/framework/FakeEngine.h"
#include "testing/framework/FakeSettings.h"
#include "base/Handles.h"
#include "testing/framework/HostWindow.h"
#include "testing/framework/MessageBoxCapture.h"
#include "engine/include/TolqMessages.h"
#include "ide/core/AppState.h"
#include "ide/run/StructureTree.h"
#include "ide/core/AttachDiagram.h"
#include "ide/core/DocumentRecord.h"
#include "ide/core/FrameBars.h"
#include "ide/core/IdeRes.h"
#include "ide/core/Progress.h"
#include "ide/core/WindowRegistryHost.h"
#include "ide/dialogs/InfoWindows.h"
#include "ide/core/MessageBoxes.h"
#include "ide/documents/ComponentReplace.h"
#include "ide/documents/Desktop.h"
#include "ide/documents/DocumentWindows.h"
#include "ide/documents/Documents.h"
#include "ide/core/MetafileExport.h"
#include "ide/documents/Restore.h"
#include "ide/core/ViewScrolling.h"
#include "ide/run/EnginePump.h"
#include "ide/run/TestRuns.h"
#include "ide/shell/AppEventDispatcher.h"
#include "ide/core/ServiceSettings.h"
#include "ide/shell/Startup.h"

using namespace tolq::testing;

namespace {

// The editor's requests that end in the frame's status bar, the tooltip, the structure tree
// and information windows.
class EditorRequestTest : public TestRunTest {
 protected:
  // The base set-up has to run first, because parent_ and windows_ are used right after it. The
  // bar and the tooltip go into the shared App() state, where the requests find them; a null
  // handle fails the set-up, and the test body is then skipped.
  void SetUp() override {
    TestRunTest::SetUp();
    App().statusBar = CreateStatusBar(parent_.hwnd());
    App().tooltip = CreateTooltipWindow(parent_.hwnd(), true);
    ASSERT_NE(App().statusBar, nullptr);
    ASSERT_NE(App().tooltip, nullptr);
    AddTooltipTool(windows_.views[0]);
  }
  // The test body has ended by now, so a tree window or root record that was local to it is
  // already gone. The record's pointers to them are cleared before the base tear-down deals with
  // the documents.
  void TearDown() override {
    FirstDocumentRecord()->treeWindow = nullptr;  // the tree belongs to the test
    FirstDocumentRecord()->root = nullptr;
    CloseAllInfoWindows();
    DestroyWindow(App().statusBar);
    DestroyWindow(App().tooltip);
    App().statusBar = App().tooltip = nullptr;
    // App() and the tooltip text outlive a test. With the option off, no text and no tooltip
    // window, this last call clears what was shown, so that the next test does not start with it.
    App().toolTipsOn = false;
    SetTooltipText(nullptr);
    ShowTooltipIfChanged(windows_.views[0]);
    TestRunTest::TearDown();
  }
  // Asks the tooltip control itself for its text, as a check on ShownTooltipText(), which gives
  // the program's own view. If the tool is not found, the zeroed buffer yields an empty string.
  std::string ToolText() const {
    char text[256] = {};
    TTTOOLINFOA tool{};
    // The V2 size leaves out the last field of the structure. Common controls before version 6
    // refuse the full size, while later ones accept this one too.
    tool.cbSize = TTTOOLINFOA_V2_SIZE;
    tool.hwnd = windows_.views[0];
    // The control finds a tool by the pair of window and id. The view's handle serves as both, so
    // AddTooltipTool must have registered the same pair.
    tool.uId = reinterpret_cast<UINT_PTR>(windows_.views[0]);
    tool.lpszText = text;
    SendMessageA(App().tooltip, TTM_GETTEXTA, sizeof text, reinterpret_cast<LPARAM>(&tool));
    return text;
  }
};

TEST_F(EditorRequestTest, SelectionRectangleIsShownForTheActiveWindowOnly) {
  // The pane shows the corner and then the size, not the second corner: 110 - 10 = 100 wide and 70
  // - 20 = 50 high.
  RECT rect{10, 20, 110, 70};
  SendMessageA(windows_.views[0], HM_SHOWRECT, reinterpret_cast<WPARAM>(&rect), 0);
  EXPECT_EQ(StatusPaneText(kStatusPaneRect), "(10/20), (100 x 50)");
  // Unchanged text: the pane is left alone.
  EXPECT_FALSE(SetStatusPaneText(kStatusPaneRect, "(10/20), (100 x 50)"));
  RECT other{0, 0, 5, 5};
  SendMessageA(windows_.views[1], HM_SHOWRECT, reinterpret_cast<WPARAM>(&other), 0);  // not active
  EXPECT_EQ(StatusPaneText(kStatusPaneRect), "(10/20), (100 x 50)");
  // A null rectangle stands for no selection and empties the pane.
  SendMessageA(windows_.views[0], HM_SHOWRECT, 0, 0);
  EXPECT_EQ(StatusPaneText(kStatusPaneRect), "");
  // A mouse move shows the logical point in pane 1.
  SendMessageA(windows_.views[0], WM_MOUSEMOVE, 0, MAKELPARAM(7, 9));
  EXPECT_EQ(StatusPaneText(kStatusPanePoint), "(7/9)");
}

TEST_F(EditorRequestTest, MouseInputShowsTheMarkedCountsOfTheCurrentDiagram) {
  HWND view0 = windows_.views[0];
  // The counts hang on the view-0 window as window properties, while the mouse messages below go
  // to view 1. The text can therefore be right only if the handler looks them up through the
  // document.
  const std::pair<const char*, int> marks[] = {{tolq::editor::kMarkedComponentsProperty, 3},
                                               {tolq::editor::kMarkedPinsProperty, 1},
                                               {tolq::editor::kMarkedConnectionsProperty, 12},
                                               {tolq::editor::kMarkedCommentsProperty, 0}};
  // The count itself is stored as the handle value. A count of 0 becomes a null handle, which
  // GetPropA cannot tell from a missing property; both read as 0.
  for (const auto& [name, count] : marks)
    SetPropA(view0, name, reinterpret_cast<HANDLE>(static_cast<intptr_t>(count)));
  // A move and a click alike; the counts are those of the current document's view-0 window.
  for (UINT message : {WM_MOUSEMOVE, WM_LBUTTONDOWN}) {
    // Emptied before each message, since otherwise the text left by the move would also satisfy
    // the check for the click.
    SetStatusPaneText(kStatusPaneMarked, "");
    SendMessageA(windows_.views[1], message, 0, MAKELPARAM(4, 4));
    EXPECT_EQ(StatusPaneText(kStatusPaneMarked), "markiert: 3 Modans, 1  E/A, 12 Verb., 0 Komm.") << message;
  }
  // Windows expects a window's properties to be removed before the window is destroyed, and the
  // fixture destroys the views later.
  for (const auto& mark : marks)
    RemovePropA(view0, mark.first);
}

// The texts written into the message pane, in order, while it is recorded.
class MessagePaneTexts {
 public:
  // Subclasses the bar. A window procedure receives no object, so the recorder is reached through
  // the static current_; it is set before Proc is installed, and just one recorder can exist at a
  // time.
  explicit MessagePaneTexts(HWND bar) : bar_(bar) {
    current_ = this;
    previous_ = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrA(bar_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&MessagePaneTexts::Proc)));
  }
  // The old procedure goes back first. With current_ cleared earlier, a message arriving in
  // between would make Proc follow a null pointer. The recorder must also end before the bar is
  // destroyed, which holds for a local of the test body.
  ~MessagePaneTexts() {
    SetWindowLongPtrA(bar_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(previous_));
    current_ = nullptr;
  }
  const std::vector<std::string>& Texts() const { return texts_; }

 private:
  static LRESULT CALLBACK Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // The low byte of wParam is the pane number and the next byte holds drawing flags, so the
    // flags are masked off before comparing. The text is copied at once, because the sender's
    // pointer need not stay valid after the call.
    if (message == SB_SETTEXTA && LOBYTE(LOWORD(wParam)) == kStatusPaneMessage && lParam)
      current_->texts_.push_back(reinterpret_cast<const char*>(lParam));
    // The message still reaches the bar, so recording does not change what the pane shows.
    return CallWindowProcA(current_->previous_, window, message, wParam, lParam);
  }
  static inline MessagePaneTexts* current_ = nullptr;
  HWND bar_;
  WNDPROC previous_ = nullptr;
  std::vector<std::string> texts_;
};

TEST_F(EditorRequestTest, AutomaticSaveNamesTheFileInTheStatusBarAndEndsReady) {
  HWND view0 = windows_.views[0];
  MessagePaneTexts pane(App().statusBar);
  // The timer message is sent by hand with the view's handle as timer id, so the save runs inside
  // this call and the test need not wait.
  SendMessageA(view0, WM_TIMER, reinterpret_cast<WPARAM>(view0), 0);
  ASSERT_FALSE(pane.Texts().empty());
  // Just the first and the last text are fixed; progress texts in between are free to change.
  EXPECT_EQ(pane.Texts().front(), "Autom. Speichern: C:\\d\\a.wvr");
  EXPECT_EQ(pane.Texts().back(), "Bereit ");
}

TEST_F(EditorRequestTest, TooltipTextFollowsTheOptionAndIsToldOnlyWhenItChanges) {
  struct Case {
    bool optionOn;
    const char* text;
    // Passed as lParam: 1 brings the text to the control, 0 merely stores it.
    LPARAM tell;
    const char* shown;
  };
  // The rows build on each other and must keep their order. Row two stores "Eingang 2" while
  // "Eingang 1" stays visible, and row three, with the same text, must still update the control.
  const Case cases[] = {
      {true, "Eingang 1", 1, "Eingang 1"},
      {true, "Eingang 2", 0, "Eingang 1"},  // taken but not told
      {true, "Eingang 2", 1, "Eingang 2"},
      {false, "Eingang 3", 1, ""},          // option off: emptied
      {true, nullptr, 1, ""},
  };
  for (const Case& c : cases) {
    App().toolTipsOn = c.optionOn;
    SendMessageA(windows_.views[0], HM_TOOLTIP, reinterpret_cast<WPARAM>(c.text), c.tell);
    // The program's record and the control's real text are compared separately, so that the two
    // cannot drift apart unnoticed.
    EXPECT_EQ(ShownTooltipText(), c.shown) << (c.text ? c.text : "(none)");
    EXPECT_EQ(ToolText(), c.shown) << (c.text ? c.text : "(none)");
  }
  // With the option off a mouse move empties a text taken before.
  App().toolTipsOn = true;
  SendMessageA(windows_.views[0], HM_TOOLTIP, reinterpret_cast<WPARAM>("Ausgang"), 1);
  App().toolTipsOn = false;
  SendMessageA(windows_.views[0], WM_MOUSEMOVE, 0, MAKELPARAM(3, 3));
  EXPECT_EQ(ShownTooltipText(), "");
}

TEST_F(EditorRequestTest, ChangesMarksAndSelectionsReachTheStructureTree) {
  DocumentRecord* record = FirstDocumentRecord();
  HostWindow tree;
  // The kind travels as wParam of HM_CHANGED and decides which message the tree gets. The lParam,
  // 77 here, is handed on as the tree's wParam, together with the record.
  struct Case {
    int kind;
    UINT expected;  // 0: the tree hears nothing
  };
  const Case cases[] = {{0, HM_TREEFOLLOW},
                        {3, 0},
                        {4, HM_TREEREPLACE},
                        {5, HM_TREEDELETE},
                        {6, HM_TREEINSERT},
                        {7, HM_TREEREFRESH},
                        {8, HM_TREEREFRESH},
                        {9, 0}};
  SendMessageA(windows_.views[0], HM_CHANGED, 4, 77);  // no tree yet: only the refresh
  EXPECT_EQ(instance_.CallCount(FakeEngineInstance::kRefresh), 1);
  record->treeWindow = tree.hwnd();
  for (const Case& c : cases) {
    // Cleared for each kind, so that the count of one below belongs to this change alone.
    tree.ClearReceived();
    SendMessageA(windows_.views[0], HM_CHANGED, c.kind, 77);
    if (!c.expected) {
      EXPECT_TRUE(tree.Received().empty()) << c.kind;
      continue;
    }
    ASSERT_EQ(tree.Received().size(), 1u) << c.kind;
    EXPECT_EQ(tree.Received()[0].message, c.expected);
    EXPECT_EQ(tree.Received()[0].wParam, 77u);
    EXPECT_EQ(tree.Received()[0].lParam, reinterpret_cast<LPARAM>(record));
  }
  // A sub-diagram without a tree of its own tells its root document's tree.
  DocumentRecord rootRecord{};
  // The root record lives on the stack and is not in the document list; the record under test
  // reaches it through its root pointer, which TearDown clears again.
  rootRecord.treeWindow = tree.hwnd();
  record->treeWindow = nullptr;
  record->root = &rootRecord;
  tree.ClearReceived();
  int32_t ids[] = {2, 5};
  // The request carries a pair of 32-bit words, the address of the ids and their number, hence the
  // size 8 in the next line.
  const int32_t marked[2] = {static_cast<int32_t>(reinterpret_cast<intptr_t>(ids)), 2};
  HostRequest markedRequest{static_cast<int32_t>(HM_MARKED), 8, reinterpret_cast<intptr_t>(marked)};
  GetDispatcher().OnHostRequest(windows_.views[0], &markedRequest);
  SendMessageA(windows_.views[0], HM_TREESELECT, 5, 0);
  ASSERT_EQ(tree.Received().size(), 2u);
  EXPECT_EQ(tree.Received()[0].message, HM_MARKED);
  EXPECT_EQ(tree.Received()[0].wParam, reinterpret_cast<WPARAM>(marked));  // the pair itself
  // Though the root's tree is told, the record passed along is the sub-diagram's, so the tree can
  // tell where the marks belong.
  EXPECT_EQ(tree.Received()[0].lParam, reinterpret_cast<LPARAM>(record));
  EXPECT_EQ(tree.Received()[1].message, HM_TREESELECT);
  EXPECT_EQ(tree.Received()[1].wParam, 5u);
}

TEST_F(EditorRequestTest, InfoTextOpensAnInformationWindowAndIsGivenBack) {
  char typeName[] = "Zähler";
  NameRecord names{typeName, nullptr, nullptr, nullptr};
  TypeDescriptor descriptor{};
  descriptor.names = &names;
  ComponentNode node{};
  node.descriptor = &descriptor;
  char infoText[] = "Zählt die Impulse am Eingang.";
  // The handler captures this variable by reference. It answers with no text at first and with
  // infoText once the variable is changed below.
  char* answer = nullptr;
  service_.SetHandler(FakeSystemService::kGetInfoText, [&](const FakeCall& call) -> intptr_t {
    *call.Arg<char**>(1) = answer;
    return 0;
  });
  SendMessageA(windows_.views[0], HM_SHOWINFO, 0, reinterpret_cast<LPARAM>(&node));  // no text
  // The service was asked, but without a text there is nothing to free and no window to open.
  EXPECT_EQ(service_.CallCount(FakeSystemService::kGetInfoText), 1);
  EXPECT_EQ(service_.CallCount(FakeSystemService::kFreeText), 0);
  EXPECT_EQ(OpenInfoWindowCount(), 0);

  answer = infoText;
  EXPECT_EQ(SendMessageA(windows_.views[0], HM_SHOWINFO, 0, reinterpret_cast<LPARAM>(&node)), 1);
  ASSERT_EQ(service_.CallCount(FakeSystemService::kFreeText), 1);
  // The service owns the text, so exactly the pointer it handed out has to come back to it.
  EXPECT_EQ(service_.LastCall(FakeSystemService::kFreeText)->Arg<char*>(0), infoText);
  // "#32770" is the window class of Windows dialogs. The title ends in the type name, taken from
  // the component's descriptor.
  HWND info = FindWindowA("#32770", "Modan Info - Zähler");
  ASSERT_NE(info, nullptr);
  char shown[64] = {};
  GetWindowTextA(InfoWindowText(info), shown, sizeof shown);
  EXPECT_STREQ(shown, infoText);
  CloseAllInfoWindows();
  EXPECT_FALSE(IsWindow(info));
}

TEST_F(EditorRequestTest, RunRequestsSwitchToTheRunViewOrStopAndGoBack) {
  DocumentRecord* record = FirstDocumentRecord();
  int32_t type = 2;
  // The request holds the address of type, not its value. Changing type to 1 further down
  // therefore turns the same request into a stop.
  HostRequest run{static_cast<int32_t>(HM_RUNREQUEST), 4, reinterpret_cast<intptr_t>(&type)};
  GetDispatcher().OnHostRequest(windows_.views[1], &run);
  EXPECT_EQ(App().runWindow, windows_.views[1]);
  EXPECT_EQ(record->displayMode, DISPLAYMODE_RUN);
  EXPECT_EQ(record->running, 1);
  type = 1;
  GetDispatcher().OnHostRequest(windows_.views[0], &run);
  // The run window follows the view that sent the request, also when the request ends the run.
  EXPECT_EQ(App().runWindow, windows_.views[0]);
  EXPECT_EQ(record->running, 0);
  EXPECT_EQ(record->displayMode, DISPLAYMODE_EDIT);
  // The shared state must not keep a view that the fixture is about to destroy.
  App().runWindow = nullptr;
}

}  // namespace
