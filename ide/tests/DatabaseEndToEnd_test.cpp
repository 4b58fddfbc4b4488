// The database library's components as a user reaches them: the navigator and the error-info
// component placed from the element files of the palette's register "Datenbank" into a
// diagram opened in the program's windows; the navigator's menu in the diagram view; a run in
// the run view, in which a click on the navigator's "next" button reaches a recording element
// wired to its output and an error record fed to the error-info component shows its box; the
// diagram saved, closed and opened again runs the same. The staged program, started as its own
// process and driven by mouse and keys: "&Standardregister laden" shows the register with its
// components, the navigator dragged from it into a diagram opens its sheet from its context
// menu, and the sheet's "Abbrechen" and "OK" do what they say.
#include <gtest/gtest.h>
#include <windows.h>
#include <commctrl.h>
#include <prsht.h>

#include <algorithm>
#include <iterator>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "testing/staged/BuildCommand.h"
#include "components/database/TolqDB/data/DBError.h"
#include "testing/staged/EmptyDiagramInStagedProgram.h"
#include "testing/framework/MenuChooser.h"
#include "testing/framework/MessageBoxCapture.h"
#include "testing/framework/SheetDriver.h"
#include "testing/framework/ThreadWindows.h"
#include "testing/framework/TreeTexts.h"
#include "ide/core/FrameBars.h"
#include "ide/run/StructureTree.h"
#include "components/database/TolqDB/tests/NavigatorWindow.h"
#include "testing/staged/PaletteSteps.h"
#include "testing/staged/StandardRegisters.h"
#include "components/database/TolqDB/TolqDBRes.h"
#include "WiredComponents.h"

namespace {

using namespace tolq::testing;
namespace db = tolq::db;

// The components of the register "Datenbank" with their element files.
struct RegisterComponent {
  const char* name;
  const char* file;
  POINT place;  // in the diagram
};
constexpr RegisterComponent kNavigator{"Navigationsbuttons", "Navigationsbuttons.gec", {140, 120}};
constexpr RegisterComponent kErrorInfo{"Fehlerinformationen", "Fehlerinformationen.gec", {140, 260}};

// The register "Datenbank" and its components in the order of its file.
constexpr const char* kRegister = "Datenbank";
const std::vector<std::string> kRegisterComponents{kNavigator.name, kErrorInfo.name, "Tabelle anzeigen",
                                                   "Datens\xE4" "tze anzeigen",
                                                   "Datens\xE4" "tze anzeigen und pflegen"};


// Pins as the element files count them: the navigator's "Alle freigeben" and "Geklickter
// Button", the error-info component's "Fehlerinformation", "Quelle" and "Fehlertext".
constexpr int kNavigatorEnableAll = 6;       // input
constexpr int kNavigatorClicked = 2;         // output
constexpr int kErrorInfoRecord = 4;          // input
constexpr int kErrorInfoSource = 2;          // output
constexpr int kErrorInfoText = 3;            // output

// What the error-info component makes of a record without text of its own.
constexpr const char* kErrorSource = "Tabelle anzeigen (TolqTestPg)";
constexpr const char* kNoTableText = "Es ist keine Tabelle ausgew\xE4hlt";
constexpr const char* kErrorCaption = "Fehler";

class DatabaseEndToEnd : public WiredComponents {
 protected:
  void SetUp() override {
    WiredComponents::SetUp();
    folder_ = ScratchFolder("tolq-db-");
    wired_ = folder_ + "\\Verdrahtet.wvr";
  }
  void TearDown() override {
    DeleteFileA(wired_.c_str());
    RemoveDirectoryA(folder_.c_str());
    WiredComponents::TearDown();
  }

  // The placed component of the name in the document; 0 when there is none.
  static int ComponentNamed(DocumentRecord* record, const char* name) {
    for (const ComponentNode* node = record->instance->GetInfo()->firstNode; node; node = node->next)
      if (node->descriptor && node->descriptor->names && node->descriptor->names->name &&
          std::strcmp(node->descriptor->names->name, name) == 0)
        return node->elementId;
    return 0;
  }

  // The right button on the component's symbol: the editor's menu, from which `command` is
  // chosen (MenuChooser::kOnlyLook: none); what it offered, or nothing when no menu opened.
  static std::map<UINT, UINT> MenuOnSymbol(DocumentRecord* record, int component, UINT command) {
    MenuChooser chooser(command, record->views[kDiagramView]);
    EXPECT_TRUE(GestureOnSymbol(record, component, {{WM_RBUTTONDOWN, MK_RBUTTON}, {WM_RBUTTONUP, 0}}))
        << "the symbol of " << component << " is not on the screen";
    EXPECT_TRUE(chooser.Seen()) << "no menu opened on the symbol of " << component;
    return chooser.Items();
  }

  // The document's navigator and error-info component wired to fresh recording elements and
  // run: a click on the enabled navigator's "next" button and an error record fed to the
  // error-info component must arrive, the record's texts shown in one box.
  void RunsAsPlaced(DocumentRecord* record) {
    EngineInstance* instance = record->instance;
    const int navigator = ComponentNamed(record, kNavigator.name);
    const int info = ComponentNamed(record, kErrorInfo.name);
    ASSERT_GT(navigator, 0);
    ASSERT_GT(info, 0);
    Heard clicked, source, text;
    Sink(instance, navigator, kNavigatorClicked, &clicked, false);
    const int enable = Source(instance, navigator, kNavigatorEnableAll);
    Sink(instance, info, kErrorInfoSource, &source, true);
    Sink(instance, info, kErrorInfoText, &text, true);
    const int error = Source(instance, info, kErrorInfoRecord);
    ASSERT_TRUE(Run(record)) << "the diagram does not run";

    // The navigator's eight buttons in the user-interface view; enabled, "next" sends 3.
    const std::vector<HWND> navigators = ControlsOf(record->views[kUserInterfaceView], db::kNavigatorClass);
    ASSERT_EQ(navigators.size(), 1u) << "navigator windows in the user-interface view";
    SendNow(instance, enable, reinterpret_cast<void*>(1), 4);  // a pulse
    HWND next = db::testing::NavigatorButton(navigators[0], db::kNavNext);
    ASSERT_NE(next, nullptr) << "the navigator does not show its eight buttons";
    EXPECT_TRUE(IsWindowEnabled(next)) << "\"Alle freigeben\" did not enable the buttons";
    SendMessageA(next, BM_CLICK, 0, 0);
    HostWindow::PumpPending();
    EXPECT_EQ(clicked.integers, std::vector<int>{db::kNavNext});

    // The error record: its source and the code's text on the outputs, both in the box.
    MessageBoxCapture boxes;
    std::string from = kErrorSource, empty;
    const db::DBErrorRecord sent{db::DBE_NO_TABLE, {static_cast<int32_t>(from.size()), from.data()}, {0, empty.data()}};
    SendNow(instance, error, &sent, sizeof sent);
    EXPECT_EQ(Text(source), kErrorSource);
    EXPECT_EQ(Text(text), kNoTableText);
    ASSERT_EQ(boxes.Boxes().size(), 1u) << "the error record shows one box";
    EXPECT_EQ(boxes.Boxes()[0].text, std::string("Sorvstein ") + kErrorSource + "\n" + kNoTableText);
    EXPECT_EQ(boxes.Boxes()[0].caption, kErrorCaption);
    Stop();
  }

  std::string folder_;
  std::string wired_;  // the two components wired to recording elements
};

TEST_F(DatabaseEndToEnd, NavigatorAndErrorInfoFromTheRegisterRunAndSurviveSavingInThePrograms) {
  const DWORD start = GetTickCount();
  MessageBoxCapture unexpected;  // a box of the program's own would stop the test
  DocumentRecord* record = NewMaximisedDocument();
  ASSERT_NE(record, nullptr);
  for (const RegisterComponent& component : {kNavigator, kErrorInfo})
    ASSERT_GT(Place(record, component.file, component.place), 0) << component.file;

  // The navigator's menu in the diagram view offers "Eigenschaften" each time it opens, a
  // menu loaded anew.
  const int navigator = ComponentNamed(record, kNavigator.name);
  for (int time = 1; time <= 2; ++time) {
    SCOPED_TRACE(time);
    const std::map<UINT, UINT> items = MenuOnSymbol(record, navigator, MenuChooser::kOnlyLook);
    EXPECT_EQ(items.count(IDC_DB_PROPERTIES), 1u) << "the menu lacks \"Eigenschaften\"";
  }

  // Run, then saved, closed, reopened and run again.
  RunsAsPlaced(record);
  if (HasFatalFailure())
    return;
  DocumentRecord* reopened = SaveCloseReopen(record, wired_);
  ASSERT_NE(reopened, nullptr) << "the wired diagram did not open again";
  {
    SCOPED_TRACE("reopened");
    RunsAsPlaced(reopened);
  }
  EXPECT_TRUE(unexpected.Boxes().empty()) << unexpected.Boxes()[0].text;
  std::printf("in the program's windows after %.1f s\n", (GetTickCount() - start) / 1000.0);
}

// The names a user reads after a display component's sheet rebuilt it: the structure tree's
// items and the tooltip over the symbols name each table display as its caption does, also
// after another one was placed and rebuilt beside it (the rebuild gives the component its
// name text anew, which the records the editor shows must not keep the old copy of).
TEST_F(DatabaseEndToEnd, TreeAndTooltipNameTheComponentsTheirSheetsRebuilt) {
  constexpr RegisterComponent kTableDisplay{"Anzeigen der Daten in einer Tabelle (TolqTestSqlite)",
                                            "TabelleAnzeigen.gec", {160, 140}};
  constexpr const char* kOdbcType = "ODBC";
  constexpr const char* kChooserCaption = "Datenquelle ausw\xE4hlen";
  constexpr const char* kSqliteSource = "TolqTestSqlite";
  constexpr POINT kSecondPlace{360, 140};
  MessageBoxCapture unexpected;
  DocumentRecord* record = NewMaximisedDocument();
  ASSERT_NE(record, nullptr);
  tolq::UniqueWindow treeWindow(CreateStructureTree(frame_.get(), App().instance));
  ASSERT_TRUE(treeWindow);
  SendMessageA(treeWindow.get(), HM_DOCACTIVATED, 0, reinterpret_cast<LPARAM>(record));
  HWND tree = record->treeWindow;
  ASSERT_NE(tree, nullptr);
  HWND view = record->views[kDiagramView];
  App().toolTipsOn = true;
  tolq::UniqueWindow tooltip(CreateTooltipWindow(frame_.get(), true));
  App().tooltip = tooltip.get();
  AddTooltipTool(view);

  const auto childTexts = [&] {
    return tolq::testing::TreeRowTexts(tree, tolq::testing::RelatedTreeItem(tree, TVGN_ROOT));
  };
  // The tooltip as the mouse moving onto the component's symbol shows it.
  const auto tooltipOver = [&](int component) {
    const ComponentNode* node = record->instance->GetInfo()->firstNode;
    while (node && node->elementId != component)
      node = node->next;
    if (!node)
      return std::string("(no component ") + std::to_string(component) + ")";
    POINT at{node->x, node->y};
    POINT screen = at;
    ClientToScreen(view, &screen);
    SetCursorPos(screen.x, screen.y);
    SendMessageA(view, WM_SETCURSOR, reinterpret_cast<WPARAM>(view), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
    SendMessageA(view, WM_MOUSEMOVE, 0, MAKELPARAM(at.x, at.y));
    return ShownTooltipText();
  };
  // "Eigenschaften" from the component's menu; on the sheet's first page the SQLite test
  // source chosen ("ODBC", "Auswählen", the source in the chooser), and the sheet confirmed:
  // the component is rebuilt under the name that says its source.
  const auto rebuild = [&](int component) {
    constexpr int kTicksAtMost = 600;  // of the driver, before whatever is open is cancelled
    enum class Stage { kSheet, kChooser, kConfirm, kDone } stage = Stage::kSheet;
    HWND sheet = nullptr;
    int ticks = 0;
    tolq::testing::SheetDriver driver({}, [&] {
      HWND chooser = FindThreadDialog(kChooserCaption);
      if (++ticks > kTicksAtMost) {
        ADD_FAILURE() << "the sheet's steps did not come to an end";
        if (chooser)
          PostMessageA(chooser, WM_COMMAND, IDCANCEL, 0);
        else if (HWND open = tolq::testing::FindThreadSheet())
          PostMessageA(open, PSM_PRESSBUTTON, PSBTN_CANCEL, 0);
        return;
      }
      switch (stage) {
        case Stage::kSheet: {
          sheet = tolq::testing::FindThreadSheet();
          if (!sheet)
            return;
          HWND page = reinterpret_cast<HWND>(SendMessageA(sheet, PSM_GETCURRENTPAGEHWND, 0, 0));
          HWND types = GetDlgItem(page, IDC_DB_TYPE);
          const LRESULT odbc = SendMessageA(types, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                            reinterpret_cast<LPARAM>(kOdbcType));
          EXPECT_GE(odbc, 0) << "no type \"" << kOdbcType << "\"";
          SendMessageA(types, CB_SETCURSEL, odbc, 0);
          SendMessageA(page, WM_COMMAND, MAKEWPARAM(IDC_DB_TYPE, CBN_SELCHANGE), reinterpret_cast<LPARAM>(types));
          HWND choose = GetDlgItem(page, IDC_DB_CHOOSE);
          PostMessageA(page, WM_COMMAND, MAKEWPARAM(IDC_DB_CHOOSE, BN_CLICKED), reinterpret_cast<LPARAM>(choose));
          stage = Stage::kChooser;
          return;
        }
        case Stage::kChooser: {
          if (!chooser)
            return;
          HWND list = GetDlgItem(chooser, IDC_DB_SOURCE_LIST);
          EXPECT_GE(SendMessageA(list, LB_SELECTSTRING, static_cast<WPARAM>(-1),
                                 reinterpret_cast<LPARAM>(kSqliteSource)),
                    0)
              << "the chooser does not list " << kSqliteSource;
          PostMessageA(chooser, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED),
                       reinterpret_cast<LPARAM>(GetDlgItem(chooser, IDOK)));
          stage = Stage::kConfirm;
          return;
        }
        case Stage::kConfirm:
          if (chooser)
            return;
          PostMessageA(sheet, PSM_PRESSBUTTON, PSBTN_OK, 0);
          stage = Stage::kDone;
          return;
        case Stage::kDone:
          return;
      }
    });
    MenuOnSymbol(record, component, IDC_DB_PROPERTIES);
    HostWindow::PumpPending();
    EXPECT_EQ(stage, Stage::kDone) << "the sheet was not gone through";
  };

  // The names the diagram's component records give, as bytes (a garbled one shows as such).
  const auto nodeNames = [&] {
    std::vector<std::string> names;
    for (const ComponentNode* node = record->instance->GetInfo()->firstNode; node; node = node->next)
      if (node->descriptor && node->descriptor->names && node->descriptor->names->name)
        names.emplace_back(node->descriptor->names->name);
    return names;
  };

  std::vector<int> placed;
  for (POINT at : {kTableDisplay.place, kSecondPlace}) {
    SCOPED_TRACE(placed.size() + 1);
    const int component = Place(record, kTableDisplay.file, at);
    ASSERT_GT(component, 0);
    placed.push_back(component);
    rebuild(component);
    EXPECT_GT(ComponentNamed(record, kTableDisplay.name), 0)
        << "the components are named " << ::testing::PrintToString(nodeNames());
    EXPECT_EQ(childTexts(), std::vector<std::string>(placed.size(), kTableDisplay.name));
    for (int shown : placed)
      EXPECT_EQ(tooltipOver(shown), kTableDisplay.name) << "over component " << shown;
  }
  SetTooltipText(nullptr);
  App().tooltip = nullptr;
  EXPECT_TRUE(unexpected.Boxes().empty()) << unexpected.Boxes()[0].text;
}

// The staged program started on a copy of its empty diagram.
class DatabaseInStagedProgram : public EmptyDiagramInStagedProgram {
 protected:
  DatabaseInStagedProgram() : EmptyDiagramInStagedProgram("tolq-db-staged-", "Datenbank.wvr") {}

  // The program's shown dialog with the caption, or null.
  HWND FindDialog(const char* caption) const { return FindShownDialog(ide_.Id(), caption); }

  // The control of the sheet's current page, once the page shows it; null when it did not come.
  HWND PageControl(HWND sheet, int id) const {
    return ide_.WaitFor(
        [&]() -> HWND {
          DWORD_PTR page = 0;
          SendMessageTimeoutA(sheet, PSM_GETCURRENTPAGEHWND, 0, 0, SMTO_ABORTIFHUNG, kStepWait, &page);
          HWND control = page ? GetDlgItem(reinterpret_cast<HWND>(page), id) : nullptr;
          return control && IsWindowVisible(control) ? control : nullptr;
        },
        kStepWait);
  }

  // A check box of the program's: its state once it is `wanted`; the last state read when it
  // did not come in time.
  UINT WaitForCheck(HWND box, UINT wanted) const {
    UINT state = BST_INDETERMINATE;
    ide_.WaitFor(
        [&]() -> HWND {
          DWORD_PTR read = BST_INDETERMINATE;
          if (SendMessageTimeoutA(box, BM_GETCHECK, 0, 0, SMTO_ABORTIFHUNG, kStepWait, &read))
            state = static_cast<UINT>(read);
          return state == wanted ? box : nullptr;
        },
        kStepWait);
    return state;
  }

};

// A round of a component's sheet: opened from the component's menu, a box of its first page
// looked at (0: none) and maybe cleared, then closed with a button.
struct SheetRound {
  const char* what;
  int box;
  UINT seen;   // the box's state as the sheet opens
  bool clear;  // the box cleared before closing
  int closeWith;
};

// The register's components whose sheets are opened, dropped into the diagram's window: the
// navigator's own sheet (a button's box cleared and "Abbrechen" keeps the button, cleared and
// "OK" takes it away) and the table display's database sheet.
struct SheetCase {
  const char* component;
  POINT drop;
  const char* caption;
  std::vector<SheetRound> rounds;
};
const SheetCase kSheetCases[] = {
    {kNavigator.name,
     {160, 120},
     "Eigenschaften der Navigationsbuttons",
     {{"cleared, then Abbrechen", IDC_NAV_SHOW_NEW, BST_CHECKED, true, IDCANCEL},
      {"cleared, then OK", IDC_NAV_SHOW_NEW, BST_CHECKED, true, IDOK},
      {"as OK left it", IDC_NAV_SHOW_NEW, BST_UNCHECKED, false, IDCANCEL}}},
    {"Tabelle anzeigen",
     {400, 120},
     "Datenbank (Tabelle anzeigen) - Eigenschaften",
     {{"Abbrechen", 0, 0, false, IDCANCEL}, {"OK", 0, 0, false, IDOK}}},
};

TEST_F(DatabaseInStagedProgram, TheRegisterGivesComponentsWhoseMenusOpenTheirSheets) {
  const DWORD start = GetTickCount();
  HWND frame = StartWithDiagramOpen(ide_, diagram_, kStartWait, kStepWait);
  ASSERT_NE(frame, nullptr) << "the program did not show the diagram; " << ide_.State();
  HWND diagram = FindViewTitled(GetDlgItem(frame, kMdiClientId), diagram_);
  ASSERT_NE(diagram, nullptr) << ViewTitles(GetDlgItem(frame, kMdiClientId));

  // "&Standardregister laden" from the palette's context menu: the register "Datenbank" holds
  // its components, each drawn on its page.
  ASSERT_TRUE(ShowsStandardRegister(ide_, frame, kRegister, kRegisterComponents, kStepWait));
  std::printf("register shown after %.1f s\n", (GetTickCount() - start) / 1000.0);

  // The components dragged from the register's page into the diagram, which, saved, holds them.
  HWND tabs = FindChild(frame, kTabClass);
  HWND page = tabs ? RegisterPage(tabs) : nullptr;
  ASSERT_NE(page, nullptr) << "the register's page is gone";
  const PlacedDiagram shown = ReadPlacedDiagram(RegisterFile(kRegister));
  for (const SheetCase& sheetCase : kSheetCases) {
    const PlacedComponent* inRegister = FindComponent(shown.components, sheetCase.component);
    ASSERT_NE(inRegister, nullptr) << sheetCase.component;
    DragComponent(page, inRegister->centre, diagram, sheetCase.drop);
    // The view under the drop has taken it (its thread answers) before the next step.
    POINT dropped = sheetCase.drop;
    ClientToScreen(diagram, &dropped);
    SendMessageTimeoutA(WindowFromPoint(dropped), WM_NULL, 0, 0, SMTO_NORMAL, kStepWait, nullptr);
  }
  const auto holdsAll = [](const PlacedDiagram& placed) {
    return std::all_of(std::begin(kSheetCases), std::end(kSheetCases),
                       [&](const SheetCase& c) { return FindComponent(placed.components, c.component) != nullptr; });
  };
  PlacedDiagram saved;
  SaveUntil(
      ide_, frame,
      [&] {
        saved = ReadPlacedDiagram(diagram_);
        return holdsAll(saved);
      },
      kStepWait);
  ASSERT_TRUE(holdsAll(saved)) << "the drops were not placed (or the diagram was not saved):\n"
                                << PinPlaces(saved) << ShownWindows(ide_.Id());

  // "Eigenschaften" from each component's menu opens its sheet each time; its buttons close it.
  for (const SheetCase& sheetCase : kSheetCases)
    for (const SheetRound& round : sheetCase.rounds) {
      SCOPED_TRACE(std::string(sheetCase.component) + ": " + round.what);
      HWND sheet =
          ChooseComponentCommand(ide_, diagram, sheetCase.drop, [&] { return FindDialog(sheetCase.caption); });
      ASSERT_NE(sheet, nullptr) << "no sheet \"" << sheetCase.caption << "\" from the menu:" << ShownWindows(ide_.Id());
      if (round.box) {
        HWND box = PageControl(sheet, round.box);
        ASSERT_NE(box, nullptr) << "the page shows no box " << round.box;
        EXPECT_EQ(WaitForCheck(box, round.seen), round.seen);
        if (round.clear) {
          // The sheet found shown may still be placed or activated; the click waits for it.
          if (!ClickWouldReach(box))
            std::printf("the sheet is not ready for a click yet: %s\n", InputStateAt(box).c_str());
          ASSERT_NE(WaitForClickable(ide_, box, kStepWait), nullptr)
              << "the sheet did not come to the front and settle: " << InputStateAt(box);
          const std::string aimed = InputStateAt(box);
          Click(CentreOnScreen(box));
          EXPECT_EQ(WaitForCheck(box, BST_UNCHECKED), UINT(BST_UNCHECKED))
              << "the click did not clear the box; aimed with " << aimed << "; now " << InputStateAt(box);
        }
      }
      ASSERT_TRUE(CloseSheetWith(ide_, sheet, round.closeWith)) << "the sheet stayed open:" << ShownWindows(ide_.Id());
      EXPECT_EQ(FindProcessWindow(ide_.Id(), kDialogClass), nullptr) << "after the sheet:" << ShownWindows(ide_.Id());
    }
  std::printf("sheet rounds done after %.1f s\n", (GetTickCount() - start) / 1000.0);
  EXPECT_TRUE(ide_.Close(frame)) << ide_.State();
}

}  // namespace
