// The frame's commands against a document of the recording engine: the view commands they
// hand to the diagram editor, the cursor keys, the pin styles, the options, inserting a
// component file, registering a component library; and the menu state that OnInitMenu and
// OnMdiActivate set for the active document.
#include "CommandFixture.h"

#include <string>
#include <utility>

#include "testing/framework/DialogDriver.h"
#include "framework/EngineServices.h"
#include "testing/framework/FileBoxDriver.h"
#include "testing/framework/PointerHeld.h"
#include "ide/run/DebugWindow.h"
#include "ide/run/WatchTree.h"
#include "ide/shell/CommandState.h"
#include "ide/shell/FrameSplitters.h"
#include "ide/shell/WindowProcs.h"
#include "ide/core/ServiceSettings.h"

namespace {

using tolq::testing::CommandFixture;
using tolq::testing::DialogDriver;
using tolq::testing::FakeCall;
using tolq::testing::FileBoxDriver;
using tolq::testing::MessageBoxCapture;
using tolq::testing::PointerHeld;

// Gives the frame its commands, through Command or the dispatcher itself, and compares what
// reaches the recording engine, the menu, the toolbar buttons and the settings. OpenDocument
// supplies the document, and the tests then set fields of record_ such as activeView and halted to
// choose a case. Traffic to the diagram gathers in viewCommands_ and guiMessages_, which are
// emptied between commands so that a check sees only its own. Dialogs and file boxes are answered
// by driver objects that must exist before the command that opens the box.
constexpr int kCurrentView = kUserInterfaceView;  // differs from the view-0 operations
// Slot under which the fake service records the call for the about box; the call's first argument
// is the owner window.
constexpr int kAboutBoxSlot = 53;

// The part of a view command the tests compare. The defaulted equality lets whole lists be
// compared, so a missing, extra or reordered command fails.
struct SentCommand {
  int operation;
  int view;
  bool operator==(const SentCommand&) const = default;
};

class FrameCommandsTest : public CommandFixture {
 protected:
  // Reduces the recorded commands to operation and view, in the order they arrived. The message
  // number is checked on the way, so a test comparing the result need not look at it.
  std::vector<SentCommand> Sent() const {
    std::vector<SentCommand> sent;
    for (const struct ViewCommand& command : viewCommands_) {
      EXPECT_EQ(command.message, EDMSG_VIEWCOMMAND);
      sent.push_back({command.param, command.view});
    }
    return sent;
  }

  // Puts the four counts on view 0 as window properties. The count itself is stored in the handle
  // value, not a pointer to it, so nothing has to be freed, and a count of 0 reads back like a
  // property that was never set.
  void SetMarked(int components, int pins, int connections, int comments) {
    HWND view0 = windows_.views[kDiagramView];
    SetPropA(view0, "Sorva_Markierte_Bausteine", reinterpret_cast<HANDLE>(static_cast<intptr_t>(components)));
    SetPropA(view0, "Sorva_Markierte_EinAusgänge", reinterpret_cast<HANDLE>(static_cast<intptr_t>(pins)));
    SetPropA(view0, "Sorva_Markierte_Verbindungen", reinterpret_cast<HANDLE>(static_cast<intptr_t>(connections)));
    SetPropA(view0, "Sorva_Markierte_Kommentare", reinterpret_cast<HANDLE>(static_cast<intptr_t>(comments)));
  }
};

// Runs the whole table twice, first unhalted, then halted at a watch point.
TEST_F(FrameCommandsTest, EditCommandsHandTheirViewCommandsToTheEditorUnlessHalted) {
  OpenDocument();
  struct Case {
    int command;
    std::vector<SentCommand> sent;
    bool editsDiagram;  // refused while the document is halted at a watch point
  };
  // The expected view differs by command: cut, copy and paste go to the active view, while
  // deleting and the grid go to view 0. The symbol commands and copying the graphic first cancel
  // the action in the active view, so their lists have two entries whose order counts.
  const Case cases[] = {
      {IDC_EDIT_DELETE, {{kViewOpDelete, kDiagramView}}, true},
      {IDC_EDIT_CUT, {{kViewOpCut, kCurrentView}}, true},
      {IDC_EDIT_COPY, {{kViewOpCopy, kCurrentView}}, true},
      {IDC_EDIT_PASTE, {{kViewOpPaste, kCurrentView}}, true},
      {IDC_OPT_GRID, {{kViewOpRaster, kDiagramView}}, false},
      {IDC_SYMBOL_IMPORT, {{kViewOpCancel, kCurrentView}, {kViewOpImportSymbol, kDiagramView}}, false},
      {IDC_SYMBOL_EDIT_INFO, {{kViewOpCancel, kCurrentView}, {kViewOpEditInfo, kDiagramView}}, false},
      {IDC_SYMBOL_EDIT, {{kViewOpCancel, kCurrentView}, {kViewOpEditSymbol, kDiagramView}}, false},
      // The graphic of the view the active window shows (view 0 here).
      {IDC_EDIT_COPY_GRAPHIC, {{kViewOpCancel, kCurrentView}, {kViewOpCopyGraphic, kDiagramView}}, false},
      {IDC_CANCEL_ACTION, {{kViewOpCancel, kCurrentView}}, false},
  };
  for (bool halted : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(::testing::Message() << "command " << c.command << (halted ? " halted" : ""));
      record_->activeView = kCurrentView;
      record_->halted = halted ? 1 : 0;
      viewCommands_.clear();
      Command(c.command);
      // Copying is refused during a halt as well, although it changes nothing: halted,
      // IDC_EDIT_COPY expects an empty list, while IDC_OPT_GRID expects its one entry in both
      // rounds.
      EXPECT_EQ(Sent(), halted && c.editsDiagram ? std::vector<SentCommand>{} : c.sent);
    }
  }
  // The second round ended with the halt set.
  record_->halted = 0;
}

// OpenDocument is deliberately not called here. Each command must come back as kDefaultProcessing,
// not as the 0 that a handled command such as IDC_PINS_ARROW returns.
TEST_F(FrameCommandsTest, CommandsWithoutADocumentDoNothing) {
  for (int command : {IDC_EDIT_DELETE, IDC_EDIT_CUT, IDC_EDIT_COPY, IDC_EDIT_PASTE, IDC_OPT_GRID, IDC_CURSOR_LEFT,
                      IDC_EDIT_REMOVE_WATCHES, IDC_EDIT_COPY_GRAPHIC})
    EXPECT_EQ(Command(command), kDefaultProcessing) << command;
  EXPECT_TRUE(viewCommands_.empty());
  EXPECT_TRUE(guiMessages_.empty());
}

// A cursor command carries the virtual key code as its word, for example VK_LEFT for
// IDC_CURSOR_LEFT; removing the watches carries 0.
TEST_F(FrameCommandsTest, CursorKeysAndRemovingWatchesGoToTheDiagramAsGuiMessages) {
  OpenDocument();
  record_->activeView = kCurrentView;
  const struct {
    int command;
    int message;
    int32_t word;
  } cases[] = {{IDC_CURSOR_LEFT, GUIMSG_ARROWKEY, VK_LEFT},
               {IDC_CURSOR_RIGHT, GUIMSG_ARROWKEY, VK_RIGHT},
               {IDC_CURSOR_UP, GUIMSG_ARROWKEY, VK_UP},
               {IDC_CURSOR_DOWN, GUIMSG_ARROWKEY, VK_DOWN},
               {IDC_EDIT_REMOVE_WATCHES, GUIMSG_REMOVEWATCHES, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command);
    guiMessages_.clear();
    Command(c.command);
    // Must stop the test on failure, because the next lines read the first entry.
    ASSERT_EQ(guiMessages_.size(), 1u);
    EXPECT_EQ(guiMessages_[0].message, c.message);
    // Arrow keys act in the view being worked in, while removing watches concerns the diagram and
    // is addressed to view 0.
    EXPECT_EQ(guiMessages_[0].view, c.message == GUIMSG_ARROWKEY ? kCurrentView : 0);
    EXPECT_EQ(guiMessages_[0].word, c.word);
    // Halted at a watch point the diagram is not edited.
    record_->halted = 1;
    // Drops the message of the unhalted command, which would otherwise look as if the halted one
    // had got through.
    guiMessages_.clear();
    Command(c.command);
    EXPECT_TRUE(guiMessages_.empty());
    record_->halted = 0;
  }
}

// Checks both ways the pin style and the menu are tied together: the command changes the
// descriptor and the menu, and OnInitMenu brings the menu in line with a descriptor changed
// elsewhere.
TEST_F(FrameCommandsTest, PinStyleCommandChecksOnlyItsItemAndInitMenuFollowsTheDiagram) {
  OpenDocument();
  EXPECT_EQ(Command(IDC_PINS_ARROW), 0);
  EXPECT_EQ(descriptor_.pinStyle, PINSTYLE_ARROW);
  EXPECT_TRUE(MenuChecked(IDC_PINS_ARROW));
  EXPECT_FALSE(MenuChecked(IDC_PINS_LINE));
  EXPECT_FALSE(MenuChecked(IDC_PINS_INVISIBLE));

  struct Case {
    int pinStyle;
    UINT chosen;  // 0: the items stay as they were
  };
  // The style 7 is none of the three known ones, so OnInitMenu must leave the items alone.
  const Case cases[] = {{PINSTYLE_INVISIBLE, IDC_PINS_INVISIBLE},
                        {PINSTYLE_LINE, IDC_PINS_LINE},
                        {PINSTYLE_ARROW, IDC_PINS_ARROW},
                        {7, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pinStyle);
    // A known state before: "&Linie" checked and greyed.
    for (UINT item : {IDC_PINS_INVISIBLE, IDC_PINS_LINE, IDC_PINS_ARROW}) {
      // Starting from a marked item shows two things: for the invisible and arrow styles the old
      // mark has to be removed, and for style 7 it has to survive.
      CheckMenuItem(menu_, item, MF_BYCOMMAND | (item == IDC_PINS_LINE ? MF_CHECKED : MF_UNCHECKED));
      EnableMenuItem(menu_, item, MF_BYCOMMAND | (item == IDC_PINS_LINE ? MF_GRAYED : MF_ENABLED));
    }
    descriptor_.pinStyle = c.pinStyle;
    EXPECT_EQ(GetDispatcher().OnInitMenu(0, menu_, frame_.hwnd(), kSourceFrame), 1);
    for (UINT item : {IDC_PINS_INVISIBLE, IDC_PINS_LINE, IDC_PINS_ARROW}) {
      // With chosen 0 the expected item is the one marked beforehand: for style 7 IDC_PINS_LINE
      // stays checked and the other two unchecked.
      const bool chosen = c.chosen ? item == c.chosen : item == IDC_PINS_LINE;
      EXPECT_EQ(MenuChecked(item), chosen) << item;
      // The item of the current style is greyed as well as checked, so enabled is the opposite of
      // checked for all three.
      EXPECT_EQ(MenuEnabled(item), !chosen) << item;
    }
  }
  // "Fortsetzen" exactly while the document stands at a watch point.
  for (int halted : {1, 0}) {
    record_->halted = halted;
    GetDispatcher().OnInitMenu(0, menu_, frame_.hwnd(), kSourceFrame);
    EXPECT_EQ(MenuEnabled(IDC_DEBUG_CONTINUE), halted == 1);
  }
}

// Menu items and toolbar buttons are set separately, so each state is checked in both places.
TEST_F(FrameCommandsTest, ActivationSetsEditItemsAndButtonsByHaltMarksAndCopyBuffer) {
  CreateToolbars();
  HWND view0 = OpenDocument();
  struct Case {
    const char* what;
    bool halted;
    int components, pins, connections, comments;
    int copyCount, copyCommentCount;
    bool cut, copy, remove, paste;
  };
  // Cut and copy need marked components, deleting takes a mark of any kind, and pasting needs
  // copied components or comments. A halt overrides all of this: the last row has everything
  // marked and copied, yet expects all four off.
  const Case cases[] = {
      {"components marked", false, 2, 0, 0, 0, 0, 0, true, true, true, false},
      {"a connection marked", false, 0, 0, 1, 0, 0, 0, false, false, true, false},
      {"a diagram pin marked", false, 0, 1, 0, 0, 0, 0, false, false, true, false},
      {"a comment marked, comments copied", false, 0, 0, 0, 1, 0, 1, false, false, true, true},
      {"nothing marked, components copied", false, 0, 0, 0, 0, 3, 0, false, false, false, true},
      {"halted", true, 2, 1, 1, 1, 3, 1, false, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    record_->halted = c.halted ? 1 : 0;
    SetMarked(c.components, c.pins, c.connections, c.comments);
    // The copy buffer is not filled for real; the fake service just answers with these two counts
    // when it is asked.
    service_.SetResult(tolq::testing::kCopyCountSlot, c.copyCount);
    service_.SetResult(tolq::testing::kCopyCommentCountSlot, c.copyCommentCount);
    EXPECT_EQ(GetDispatcher().OnMdiActivate(0, nullptr, view0, kSourceDiagram), 0);
    const struct {
      UINT command;
      bool enabled;
    } items[] = {
        {IDC_EDIT_CUT, c.cut}, {IDC_EDIT_COPY, c.copy}, {IDC_EDIT_DELETE, c.remove}, {IDC_EDIT_PASTE, c.paste}};
    for (const auto& item : items) {
      EXPECT_EQ(MenuEnabled(item.command), item.enabled) << item.command;
      EXPECT_EQ(ButtonEnabled(item.command), item.enabled) << item.command;
    }
    // These four depend on the halt alone, so they are expected to be the same in all unhalted
    // rows, whatever is marked.
    for (UINT command : {IDC_INSERT_COMPONENT, IDC_INSERT_INPUT, IDC_INSERT_OUTPUT, IDC_EDIT_COPY_GRAPHIC}) {
      EXPECT_EQ(MenuEnabled(command), !c.halted) << command;
      EXPECT_EQ(ButtonEnabled(command), !c.halted) << command;
    }
    EXPECT_EQ(ButtonEnabled(IDC_DEBUG_CONTINUE), c.halted);
  }
  record_->halted = 0;

  // View 0 active: the diagram view itself is greyed, the others offered.
  EXPECT_FALSE(MenuEnabled(IDC_VIEW_DIAGRAM));
  EXPECT_TRUE(MenuEnabled(IDC_VIEW_USER_INTERFACE));
  EXPECT_TRUE(ButtonEnabled(IDC_VIEW_RUN));
  // Checked although view 0 is the active one, so this check mark does not tell which view is
  // active.
  EXPECT_TRUE(MenuChecked(IDC_VIEW_USER_INTERFACE));

  // After a click, marked comments alone let the comment be cut and copied.
  SetMarked(0, 0, 0, 1);
  // The same single marked comment left cut and copy disabled on activation in the table above;
  // letting the left button go takes a different rule.
  GetDispatcher().OnMouse(kMouseLeftUp, 0, 5, 5, view0, kSourceDiagram);
  EXPECT_TRUE(MenuEnabled(IDC_EDIT_CUT));
  EXPECT_TRUE(ButtonEnabled(IDC_EDIT_COPY));
}

// Follows a path from the file box to the diagram, then cancels the box.
TEST_F(FrameCommandsTest, InsertingAComponentFileHandsThePathToTheCurrentDiagram) {
  OpenDocument();
  char temp[MAX_PATH] = {};
  GetTempPathA(MAX_PATH, temp);
  const std::string file = std::string(temp) + "tolq-einfuegen.wvr";
  // An empty file is enough, since the fake instance only notes the path and never loads it.
  HANDLE created = CreateFileA(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  ASSERT_NE(created, INVALID_HANDLE_VALUE);
  CloseHandle(created);
  std::string inserted;
  // Appends to viewCommands_ itself so that Sent still works, and copies the path into a string
  // during the call, so the check does not depend on how long the command's data lives.
  instance_.SetHandler(tolq::testing::kViewCommandSlot, [&](const FakeCall& call) -> intptr_t {
    const auto* command = call.Arg<const struct ViewCommand*>(0);
    viewCommands_.push_back(*command);
    // The cancel command that comes first carries no path, so data may be read as text only for
    // this operation.
    if (command->param == kViewOpInsertFile)
      inserted = static_cast<const char*>(command->data);
    return 0;
  });
  record_->activeView = kCurrentView;
  {
    // The box is modal and Command returns only once it is closed, so the driver has to be waiting
    // already.
    FileBoxDriver driver(file.c_str());
    EXPECT_EQ(Command(IDC_INSERT_COMPONENT), 0);
    EXPECT_TRUE(driver.Answered());
  }
  EXPECT_EQ(Sent(), (std::vector<SentCommand>{{kViewOpCancel, kCurrentView}, {kViewOpInsertFile, kDiagramView}}));
  std::string expected = file;
  // Windows file names ignore case and the box may change it, so both sides are lowered in place.
  // The expected path is a copy, which keeps the original for DeleteFileA.
  EXPECT_STREQ(CharLowerA(inserted.data()), CharLowerA(expected.data()));
  // Cancelled: nothing reaches the diagram.
  viewCommands_.clear();
  {
    FileBoxDriver driver(nullptr);
    EXPECT_EQ(Command(IDC_INSERT_COMPONENT), 0);
  }
  // Not even the cancel operation may arrive: the action in the active view is broken off only
  // once a file has been chosen.
  EXPECT_TRUE(viewCommands_.empty());
  DeleteFileA(file.c_str());
}

TEST_F(FrameCommandsTest, AddingADiagramInputHandsTheChosenFormatToTheDiagram) {
  OpenDocument();
  // The ids 3, 9 and 12 differ from the list positions 0, 1 and 2, so sending the position instead
  // of the id would be noticed. The last format has no name.
  FormatListEntry8 formats[] = {{3, "Zahl"}, {9, "Text"}, {12, ""}};
  // Answers the request for the formats through its two out parameters, the count and the array.
  // The array is a local of the test and outlives every dialog below.
  instance_.SetHandler(tolq::testing::kFormatListSlot, [&](const FakeCall& call) -> intptr_t {
    *call.Arg<int*>(0) = 3;
    *call.Arg<FormatListEntry8**>(1) = formats;
    return 0;
  });
  int32_t chosen = -1;
  instance_.SetHandler(tolq::testing::kViewCommandSlot, [&](const FakeCall& call) -> intptr_t {
    const auto* command = call.Arg<const struct ViewCommand*>(0);
    viewCommands_.push_back(*command);
    // Reads the data of every command as a format id, which holds because these insert commands
    // are expected to send just one command and no cancel before it.
    chosen = *static_cast<const int32_t*>(command->data);
    return 0;
  });
  struct Case {
    int command;
    int entry;          // selected in the list
    bool okEnabled;     // the entry has a name
    ViewOperation operation;
  };
  const Case cases[] = {{IDC_INSERT_INPUT, 1, true, kViewOpInsertInput},
                        {IDC_INSERT_OUTPUT, 0, true, kViewOpInsertOutput},
                        {IDC_INSERT_OUTPUT, 2, false, kViewOpInsertOutput}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.entry);
    viewCommands_.clear();
    bool okEnabled = false;
    int listed = 0;
    DialogDriver driver([&](HWND dialog, int) {
      HWND combo = GetDlgItem(dialog, IDC_FORMAT_LIST);
      listed = static_cast<int>(SendMessageA(combo, CB_GETCOUNT, 0, 0));
      SendMessageA(combo, CB_SETCURSEL, c.entry, 0);
      // CB_SETCURSEL does not notify the parent, so the change is reported by hand; without it the
      // dialog would not update its OK button.
      SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDC_FORMAT_LIST, CBN_SELCHANGE), reinterpret_cast<LPARAM>(combo));
      okEnabled = IsWindowEnabled(GetDlgItem(dialog, IDOK)) != 0;
      // With OK disabled the dialog has to be cancelled, or it would stay open and Command would
      // not return.
      DialogDriver::Press(dialog, okEnabled ? IDOK : IDCANCEL);
      return true;
    });
    EXPECT_EQ(Command(c.command), 0);
    ASSERT_TRUE(driver.Found());
    // The format without a name is listed too; it just cannot be confirmed.
    EXPECT_EQ(listed, 3);
    EXPECT_EQ(okEnabled, c.okEnabled);
    if (!c.okEnabled) {
      EXPECT_TRUE(viewCommands_.empty());
      continue;
    }
    EXPECT_EQ(Sent(), (std::vector<SentCommand>{{c.operation, kDiagramView}}));
    // For example, entry 1 must arrive as id 9 and entry 0 as id 3.
    EXPECT_EQ(chosen, formats[c.entry].id);
  }
}

TEST_F(FrameCommandsTest, AutoSaveDialogRearmsTheTimerOfEveryDocumentWithAUserInterfaceView) {
  HWND view0 = OpenDocument();
  // The timer's id is the handle of view 0 itself, so the test can address the same timer.
  const UINT_PTR timer = reinterpret_cast<UINT_PTR>(view0);
  for (bool on : {false, true}) {
    SCOPED_TRACE(on);
    // At 1000000 ms, over 16 minutes, it does not fire during the test; it only has to exist, so
    // that switching saving off has something to stop.
    SetTimer(view0, timer, 1000000, nullptr);
    DialogDriver driver([&](HWND dialog, int) {
      CheckDlgButton(dialog, IDC_AUTOSAVE_ON, on ? BST_CHECKED : BST_UNCHECKED);
      DialogDriver::Type(dialog, IDC_AUTOSAVE_TIME, "5");
      DialogDriver::Press(dialog, IDOK);
      return true;
    });
    Command(IDC_OPT_AUTOSAVE);
    ASSERT_TRUE(driver.Found());
    // The interval is stored even when saving is switched off.
    EXPECT_EQ(settings_.Number("", "AutoSaveTime"), 5);
    // The timer runs again exactly when saving is on.
    EXPECT_EQ(KillTimer(view0, timer) != 0, on);
  }
}

TEST_F(FrameCommandsTest, OptionsFlipTheirSettingAndCheckMark) {
  for (const auto& [command, setting] : {std::pair{IDC_OPT_SAVE_DESKTOP, "SaveDesktop"},
                                         std::pair{IDC_VIEW_TOOLTIPS, "ToolTips"}}) {
    SCOPED_TRACE(setting);
    CheckMenuItem(menu_, command, MF_BYCOMMAND | MF_UNCHECKED);
    // The setting, the check mark and the tooltip flag all start as off, so that the first command
    // must turn the option on and the second must turn it off again.
    WriteSectionNumber("", setting, 0);
    App().toolTipsOn = false;
    Command(command);
    EXPECT_EQ(settings_.Number("", setting), 1);
    EXPECT_TRUE(MenuChecked(command));
    Command(command);
    EXPECT_EQ(settings_.Number("", setting), 0);
    EXPECT_FALSE(MenuChecked(command));
  }
}

// Command 194 given while the run stands at a watch point, as the user gives it.
void CALLBACK ContinueCommand(HWND frame, UINT, UINT_PTR timer, DWORD) {
  // Stopping the timer first makes it fire once; otherwise it could strike again while the command
  // runs.
  KillTimer(frame, timer);
  GetDispatcher().OnCommand(0, IDC_DEBUG_CONTINUE, nullptr, 0, frame, kSourceFrame);
}

// The debug commands with the real debug window: 190 hides and shows it, 191 drops the
// values of the active document's watches, and 194 ends a halt at a watch point.
TEST_F(FrameCommandsTest, DebugCommandsShowTheWindowResetValuesAndContinueAHalt) {
  HWND debug = CreateDebugWindow(frame_.hwnd(), App().instance);
  ASSERT_NE(debug, nullptr);
  OpenDocument();
  record_->displayMode = DISPLAYMODE_RUN;
  // Tells the debug window which document is active, before any watch is added to it.
  SendMessageA(debug, HM_DOCACTIVATED, 0, reinterpret_cast<LPARAM>(record_));

  ShowDebugWindow(true);
  EXPECT_TRUE(MenuChecked(IDC_DEBUG_SHOW_WINDOW));
  // Compares the MDI client's lower edge with the window shown and hidden: with the debug window
  // gone, the client must reach further down.
  RECT shown{};
  GetWindowRect(client_, &shown);
  Command(IDC_DEBUG_SHOW_WINDOW);
  EXPECT_FALSE(DebugWindowShown());
  EXPECT_FALSE(MenuChecked(IDC_DEBUG_SHOW_WINDOW));
  EXPECT_EQ(GetDebugWindowHeight(), 0);
  RECT hidden{};
  GetWindowRect(client_, &hidden);
  EXPECT_GT(hidden.bottom, shown.bottom) << "the MDI client takes the debug window's room";
  Command(IDC_DEBUG_SHOW_WINDOW);
  EXPECT_TRUE(DebugWindowShown());
  EXPECT_TRUE(MenuChecked(IDC_DEBUG_SHOW_WINDOW));

  WatchAddRecord add{7, 3, 0, "Zahl", -1};
  SendMessageA(debug, HM_WATCHADD, FORMAT_INTEGER, reinterpret_cast<LPARAM>(&add));
  // Everything below addresses the watch as item 0, so the test stops if it got another index.
  ASSERT_EQ(add.index, 0);
  WatchTree* tree = WatchTreeOf(record_);
  ASSERT_NE(tree, nullptr);
  // The report holds a pointer to this value and is sent twice, so it must live until the second
  // send.
  const int32_t value = 12;
  WatchValueRecord report{0, &value, FORMAT_INTEGER, nullptr, 0};
  SendMessageA(debug, HM_WATCHVALUE, reinterpret_cast<WPARAM>(&report), 7);
  EXPECT_EQ(tree->FormatWatchValue(tree->WatchItem(0)), "12");
  Command(IDC_DEBUG_RESET_VALUES);
  // The item itself stays in the tree and only its value is dropped, which is why the later report
  // can fill it again.
  EXPECT_EQ(tree->ItemKind(tree->WatchItem(0)), WatchKind::kNone);

  std::vector<int> standard;
  instance_.SetHandler(tolq::testing::FakeEngineInstance::kSendToRoot, [&](const FakeCall& call) -> intptr_t {
    standard.push_back(call.Arg<BSTMESSAGE*>(0)->Message);
    return 0;
  });
  // The report with halt set does not return until the halt ends, so the command that ends it has
  // to come from a timer set beforehand, served while the halt waits.
  SetTimer(frame_.hwnd(), 1, 10, ContinueCommand);
  report.halt = 1;
  SendMessageA(debug, HM_WATCHVALUE, reinterpret_cast<WPARAM>(&report), 7);
  // The halt blocks the diagram when it begins and unblocks it when it ends, once each and in this
  // order.
  EXPECT_EQ(standard, (std::vector<int>{STDMSG_BLOCK, STDMSG_UNBLOCK}));
  EXPECT_EQ(record_->halted, 0);
  EXPECT_EQ(tree->FormatWatchValue(tree->WatchItem(0)), "12");
  DestroyWindow(debug);
}

TEST_F(FrameCommandsTest, SymbolGroupsAreNotThereYetAndRegisteringRefusesWhatIsNoComponentLibrary) {
  {
    MessageBoxCapture boxes;
    Command(IDC_INSERT_SYMBOL_GROUP);
    Command(IDC_SAVE_SYMBOL_GROUP);
    ASSERT_EQ(boxes.Boxes().size(), 2u);
    for (const auto& box : boxes.Boxes())
      EXPECT_EQ(box.text, "Diese Funktion ist derzeit noch nicht implementiert.");
  }
  char temp[MAX_PATH] = {};
  GetTempPathA(MAX_PATH, temp);
  char system[MAX_PATH] = {};
  GetSystemDirectoryA(system, MAX_PATH);
  const std::string notALibrary = std::string(temp) + "tolq-keine.dll";
  HANDLE created = CreateFileA(notALibrary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  ASSERT_NE(created, INVALID_HANDLE_VALUE);
  DWORD written = 0;
  // The 13 bytes are the text without its closing zero, enough to make a file that exists but
  // cannot be loaded as a library.
  WriteFile(created, "kein Programm", 13, &written, nullptr);
  CloseHandle(created);
  // A text file, and a library without the register exports.
  for (const std::string& file : {notALibrary, std::string(system) + "\\version.dll"}) {
    SCOPED_TRACE(file);
    // A new capture for each file, so the count of one box belongs to this attempt alone.
    MessageBoxCapture boxes;
    FileBoxDriver driver(file.c_str());
    EXPECT_EQ(Command(IDC_OPT_REGISTER_COMPONENT), 0);
    EXPECT_TRUE(driver.Answered());
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].text, "Die Komponente konnte nicht registriert werden.");
  }
  DeleteFileA(notALibrary.c_str());
}

// With the last document gone there is no diagram window to own the about box, so the engine must
// be handed the frame.
TEST_F(FrameCommandsTest, ClosingAllWindowsGreysTheDocumentCommandsAndTheEngineTakesTheMainWindow) {
  OpenDocument();
  EXPECT_EQ(Command(IDC_WINDOW_CLOSE_ALL), 1);
  // No child left in the MDI client means that every document window is really gone.
  EXPECT_EQ(GetWindow(client_, GW_CHILD), nullptr);
  EXPECT_FALSE(MenuEnabled(IDC_FILE_SAVE));
  for (UINT popup : {1u, 2u, 4u, 6u})
    EXPECT_FALSE(PopupEnabled(popup)) << popup;

  Command(IDC_HELP_ABOUT_TOLQ);
  ASSERT_NE(service_.LastCall(kAboutBoxSlot), nullptr);
  EXPECT_EQ(service_.LastCall(kAboutBoxSlot)->Arg<HWND>(0), frame_.hwnd());
}

// A splitter drag of the frame keeps the pointer where the palette may go (at most a third of
// the frame). Esc or another program taking over ends the drag: the pointer is free, and moving
// and letting the button go afterwards belong to no drag and resize nothing.
TEST_F(FrameCommandsTest, CancelEndsASplitterDragOfTheFrame) {
  constexpr int kFrameWidth = 800, kFrameHeight = 600, kPaletteWidth = 160;
  constexpr int kEdgeRoom = 5, kBarAfter = 3;
  SetWindowPos(frame_.hwnd(), nullptr, 0, 0, kFrameWidth, kFrameHeight, SWP_NOZORDER | SWP_NOACTIVATE);
  // The palette only has to be a child window with a known width, from which the dock metrics
  // follow; UniqueWindow destroys it at the end of the test.
  tolq::UniqueWindow palette(CreateWindowExA(0, "STATIC", "", WS_CHILD, 0, 0, kPaletteWidth, kFrameHeight / 2,
                                             frame_.hwnd(), nullptr, nullptr, nullptr));
  ASSERT_TRUE(palette);
  App().frame = frame_.hwnd();
  App().paletteWindow = palette.get();
  const DockMetrics metrics = CurrentDockMetrics();
  // One pixel right of the palette's edge, in client coordinates of the frame; the drop point lies
  // 39 pixels further right on the same row.
  const POINT onSplitter{metrics.paletteRight + 1, metrics.top + 10};
  ASSERT_EQ(SplitterAt(metrics, onSplitter), SplitterKind::kPalette);
  const POINT dropped{metrics.paletteRight + 40, metrics.top + 10};
  RECT frame{};
  GetWindowRect(frame_.hwnd(), &frame);
  // The metrics are client coordinates but GetClipCursor reports screen coordinates, so top and
  // bottom are mapped as two points. Their x is unused, because the sides come from the window
  // rectangle.
  RECT rows{0, metrics.top, 0, metrics.bottom};
  MapWindowPoints(frame_.hwnd(), nullptr, reinterpret_cast<POINT*>(&rows), 2);
  // With the frame 800 wide at the screen's left edge this runs from 5 to 800 / 3 + 3 = 269.
  const RECT confined{frame.left + kEdgeRoom, rows.top, frame.left + (frame.right - frame.left) / 3 + kBarAfter,
                      rows.bottom};
  // What GetClipCursor reports once nothing confines the pointer.
  const RECT screen{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};

  struct Ending {
    const char* what;
    void (*end)(HWND frame);
  };
  const Ending endings[] = {
      {"Esc", [](HWND frame) { GetDispatcher().OnCommand(0, IDC_CANCEL_ACTION, nullptr, 0, frame, kSourceFrame); }},
      {"another program taking over", [](HWND frame) { FrameWndProc(frame, WM_ACTIVATEAPP, FALSE, 0); }},
  };
  PointerHeld pointer;  // confining it moves the pointer of the display
  for (const Ending& ending : endings) {
    SCOPED_TRACE(ending.what);
    // Each ending needs a drag of its own, so this also proves that a new one can begin after the
    // previous was cancelled.
    ASSERT_TRUE(TrackFrameSplitter(kMouseLeftDown, onSplitter));
    EXPECT_EQ(GetCapture(), frame_.hwnd());
    RECT clip{};
    GetClipCursor(&clip);
    EXPECT_TRUE(EqualRect(&clip, &confined)) << "pointer held to " << clip.left << "," << clip.top << " - "
                                              << clip.right << "," << clip.bottom;
    ending.end(frame_.hwnd());
    EXPECT_NE(GetCapture(), frame_.hwnd());
    GetClipCursor(&clip);
    EXPECT_TRUE(EqualRect(&clip, &screen)) << "the pointer stays held";
    // False means the splitter did not take the event, so no drag is under way.
    EXPECT_FALSE(TrackFrameSplitter(kMouseMove, dropped)) << "the drag goes on";
    EXPECT_FALSE(TrackFrameSplitter(kMouseLeftUp, dropped)) << "letting go resizes the palette";
  }

  // The application state outlives this test, while the palette is destroyed on leaving it, so no
  // handle to it may stay behind.
  App().frame = nullptr;
  App().paletteWindow = nullptr;
}

}  // namespace
