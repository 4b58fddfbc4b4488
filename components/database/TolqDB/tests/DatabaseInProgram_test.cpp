// The record and the table display as a user reaches them: a diagram whose application window
// holds a navigator and two number fields, a record display on the SQLite test table
// "artikel" showing its names and a table display counting its rows, both opened when the
// window shows; the diagram is written with the editor's own code (the displays set up on
// their real property sheets, which regenerate them from the table), opened and run in the
// staged program, built into a program through the program's menu, and that program started.
// In both runs the navigator's buttons move through the table and the name field shows the
// current record's name; the count field shows the table's row count. A record maintenance
// in the test run is typed into with the keys and saved with the navigator's save button, and
// the row is read back through a connection of the test's own.
#include <windows.h>
#include <prsht.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "testing/staged/BuildCommand.h"
#include "testing/staged/BuiltProgram.h"
#include "DisplayEngine.h"
#include "testing/staged/EmptyDiagramInStagedProgram.h"
#include "base/Handles.h"
#include "NavigatorWindow.h"
#include "RecordDisplay.h"
#include "RecordMaintenance.h"
#include "testing/staged/SampleDiagram.h"
#include "testing/framework/ShownWindows.h"
#include "TableDisplay.h"
#include "testing/framework/UserInput.h"

namespace tolq::db {
namespace {

using namespace tolq::testing;
using tolq::db::testing::NavigatorButton;
using tolq::db::testing::PinNamed;
namespace dbt = tolq::db::testing;

constexpr DWORD kExitAfterClose = 1;  // a built program's exit code once its window is closed
constexpr const char* kEditClass = "SORVAEdit";
constexpr const char* kSource = "TolqTestSqlite";
constexpr const char* kTable = "artikel";

// The element files a user places and where in the diagram: the controls inside the
// application window's default area (name field left of the count field), the displays beside.
struct Placed {
  const char* file;
  POINT centre;
};
constexpr Placed kWindow{"gen/AppWindow2.gec", {120, 80}};
constexpr Placed kNavigator{"gen/Navigationsbuttons.gec", {220, 150}};
constexpr Placed kNameField{"gen/Textbox2.gec", {160, 220}};
constexpr Placed kCountField{"gen/Textbox2.gec", {300, 220}};
constexpr Placed kRecordDisplay{"gen/DatensaetzeAnzeigen.gec", {520, 120}};
constexpr Placed kTableDisplay{"gen/TabelleAnzeigen.gec", {520, 260}};
constexpr Placed kMaintenance{"gen/DatensaetzePflegen.gec", {520, 120}};

// Pins by their names.
constexpr const char* kWindowShown = "Ge\xF6" "ffnet";
constexpr const char* kOpen = "\xD6" "ffnen";
constexpr const char* kRecordCommand = "Datensatzbefehl";
constexpr const char* kOutputData = "Daten ausgeben";
constexpr const char* kRowCount = "Anzahl Zeilen";
constexpr const char* kEnableAll = "Alle freigeben";
constexpr const char* kClicked = "Geklickter Button";
constexpr const char* kSetText = "Text setzen";
constexpr const char* kSetInteger = "Ganzzahl setzen";
constexpr const char* kSendText = "Text senden";
constexpr const char* kFieldText = "Text";
constexpr const char* kFieldInteger = "Ganzzahl";
constexpr const char* kQueryData = "Daten abfragen";
constexpr int32_t kNameColumn = dbt::kName;

// The name field after a click of each navigator button: the name of the record it moved to;
// the count field: the rows of "artikel" the table display counted.
struct Step {
  NavButton button;
  const char* name;
};
constexpr Step kSteps[] = {{kNavFirst, "Meier"}, {kNavNext, "M\xFCller"}, {kNavLast, "O'Brien"}};
constexpr const char* kRowCountText = "3";

// In the program's shown application window: the count field shows the rows of the table,
// and each navigator button clicked shows its record's name. `where` names the program.
template <class Program>
void ShowsTheRecords(const Program& program, HWND window, const char* where, DWORD stepWait) {
  SCOPED_TRACE(where);
  HWND navigator = program.WaitFor([&] { return FindChild(window, kNavigatorClass); }, stepWait);
  ASSERT_NE(navigator, nullptr) << "no navigator in the application window:" << ChildClasses(window);
  std::vector<HWND> fields;
  program.WaitFor(
      [&]() -> HWND {
        fields = ControlsLeftToRight(window, kEditClass);  // the name, then the count
        return fields.size() == 2 ? window : nullptr;
      },
      stepWait);
  ASSERT_EQ(fields.size(), 2u) << "edit fields in the application window:" << ChildClasses(window);
  HWND name = fields[0], count = fields[1];
  EXPECT_TRUE(program.WaitFor([&] { return WindowTextOf(count) == kRowCountText ? count : nullptr; }, stepWait))
      << "the count field shows \"" << WindowTextOf(count) << "\"";

  for (const Step& step : kSteps) {
    SCOPED_TRACE(step.name);
    HWND button = NavigatorButton(navigator, step.button);
    ASSERT_NE(button, nullptr) << "the navigator does not show its eight buttons";
    ASSERT_TRUE(program.WaitFor([&] { return IsWindowEnabled(button) ? button : nullptr; }, stepWait))
        << "the opened window did not enable the navigator's buttons";
    PostMessageA(button, BM_CLICK, 0, 0);
    EXPECT_TRUE(program.WaitFor([&] { return WindowTextOf(name) == step.name ? name : nullptr; }, stepWait))
        << "the name field shows \"" << WindowTextOf(name) << "\"";
  }
}

class DatabaseInProgram : public EmptyDiagramInStagedProgram {
 protected:
  DatabaseInProgram() : EmptyDiagramInStagedProgram("tolq-db-program-", "Artikel.wvr"), target_(folder_ + "\\Artikel") {}

  void SetUp() override {
    EmptyDiagramInStagedProgram::SetUp();
    StartEngineInProcess(CLSID_TolqDB);
    dbt::PrepareTables(dbt::TestSource(kSource));
  }
  void TearDown() override {
    ide_.End();
    DeleteFileA((target_ + ".exe").c_str());
    EmptyDiagramInStagedProgram::TearDown();
  }

  struct Wire {
    int from;
    const char* output;
    int to;
    const char* input;
  };
  // Each output wired to its input, found by their names.
  static void Connect(tolq::engine::Instance& instance, const std::vector<Wire>& wires) {
    for (const Wire& w : wires) {
      SCOPED_TRACE(std::string(w.output) + " -> " + w.input);
      const int output = PinNamed(instance, w.from, false, w.output);
      const int input = PinNamed(instance, w.to, true, w.input);
      ASSERT_GE(output, 0) << "no output \"" << w.output << "\"";
      ASSERT_GE(input, 0) << "no input \"" << w.input << "\"";
      ASSERT_EQ(instance.Connect(w.from, output, w.to, input), ENGINE_OK);
    }
  }

  // A display component placed as the editor places it, told its node as the editor tells
  // it, set up on its sheet for the test table and confirmed; its id (0 on failure).
  template <class Display>
  int PlaceDisplay(tolq::engine::Instance& instance, const Placed& placed, const std::vector<int32_t>& fields,
                   const char* table = kTable) {
    ComponentNode* node = PlaceSampleComponent(instance, placed.file, placed.centre);
    EXPECT_NE(node, nullptr) << placed.file;
    if (!node)
      return 0;
    const int component = node->elementId;
    GUIMESSAGE told{GUIMSG_NODERECORD, nullptr, instance.GetId(), node};
    tolq::testlib::DeliverGui(instance, component, kDisplayElementId, &told);
    auto* display = tolq::testlib::LibraryObject<Display>(instance, component, CLSID_TolqDB);
    EXPECT_NE(display, nullptr) << placed.file;
    if (!display)
      return 0;
    CProperties& settings = display->Settings();
    dbt::SetSource(settings, dbt::TestSource(kSource));
    settings.SetTableName(table);
    if (!fields.empty())
      settings.SetFieldSelection(fields);
    dbt::RunDisplaySheet(instance, component, [](HWND sheet) { PostMessageA(sheet, PSM_PRESSBUTTON, PSBTN_OK, 0); });
    return component;
  }

  // A diagram made as the program makes one, filled by `fill` (which places element files as
  // the editor places them with `place`) and saved over the empty one unless a step failed.
  using PlaceFile = std::function<int(const Placed&)>;
  void WriteDiagramFilled(const std::function<void(tolq::engine::Instance*, const PlaceFile&)>& fill) {
    int editorId = 0;
    auto* instance = static_cast<tolq::engine::Instance*>(NewDiagramWithEditor("Artikel.wvr", &editorId));
    ASSERT_NE(instance, nullptr);
    const tolq::ScopeExit release([&] { instance->Release(); });
    fill(instance, [&](const Placed& placed) {
      const ComponentNode* node = PlaceSampleComponent(*instance, placed.file, placed.centre);
      EXPECT_NE(node, nullptr) << placed.file;
      return node ? node->elementId : 0;
    });
    if (HasFatalFailure())
      return;
    ASSERT_EQ(instance->Save(diagram_.c_str()), ENGINE_OK);
  }

  // The diagram as a user leaves it, saved over the empty one: the window's "shown" opens
  // both displays, has the table display count its rows and enables the navigator; the
  // navigator's clicks are the record display's commands; the name goes to the name field,
  // the row count to the count field.
  void WriteDiagram() {
    WriteDiagramFilled([&](tolq::engine::Instance* instance, const PlaceFile& place) {
      const int window = place(kWindow);
      const int navigator = place(kNavigator);
      const int name = place(kNameField);
      const int count = place(kCountField);
      const int records = PlaceDisplay<CDBAnzeigeDatensatz>(*instance, kRecordDisplay, {kNameColumn});
      const int table = PlaceDisplay<CDBAnzeigeTabelle>(*instance, kTableDisplay, {});
      ASSERT_FALSE(HasFailure());
      ASSERT_TRUE(window && navigator && name && count && records && table);

      const std::string nameColumn = "name";
      // A pin's wires are delivered in the order they were made: the table is open before it
      // outputs its data.
      Connect(*instance, {
          {window, kWindowShown, records, kOpen},        {window, kWindowShown, table, kOpen},
          {window, kWindowShown, table, kOutputData},    {window, kWindowShown, navigator, kEnableAll},
          {navigator, kClicked, records, kRecordCommand}, {records, nameColumn.c_str(), name, kSetText},
          {table, kRowCount, count, kSetInteger},
      });
    });
  }

  // The diagram of a user's record maintenance, saved over the empty one: the window's "shown"
  // opens it on the table `typedTable` and enables the navigator, whose clicks are its
  // commands; the number field shows "menge" and its "Ganzzahl" goes back into "menge", as a
  // user first wires it, and when `numberSentOnQuery` "Daten abfragen" has it send its number;
  // the name field shows "name", its "Text" goes back into "name" and "Daten abfragen" has it
  // send its text.
  void WriteMaintenanceDiagram(const char* typedTable, bool numberSentOnQuery) {
    WriteDiagramFilled([&](tolq::engine::Instance* instance, const PlaceFile& place) {
      const int window = place(kWindow);
      const int navigator = place(kNavigator);
      const int number = place(kNameField);  // left: the number
      const int name = place(kCountField);   // right: the name
      const int records =
          PlaceDisplay<CDBPflegeDatensatz>(*instance, kMaintenance, {dbt::kName, dbt::kMenge}, typedTable);
      ASSERT_FALSE(HasFailure());
      ASSERT_TRUE(window && navigator && number && name && records);
      // In the user-interface view the window is made larger and the controls are put side by
      // side into it, where a click reaches each.
      constexpr RECT kPlacedWindow{0, 0, 200, 200};
      constexpr RECT kArrangedWindow{0, 0, 400, 260};
      // The controls stand at the view's corner until they are moved.
      ArrangeInWindow(*instance, window, kPlacedWindow, kArrangedWindow, navigator, {40, 150});
      MoveInUserInterface(*instance, number, {40, 60});
      MoveInUserInterface(*instance, name, {220, 60});
      const std::string nameColumn = "name", numberColumn = "menge";
      Connect(*instance, {
          {window, kWindowShown, records, kOpen},
          {window, kWindowShown, navigator, kEnableAll},
          {navigator, kClicked, records, kRecordCommand},
          {records, numberColumn.c_str(), number, kSetInteger},
          {number, kFieldInteger, records, numberColumn.c_str()},
          {records, nameColumn.c_str(), name, kSetText},
          {name, kFieldText, records, nameColumn.c_str()},
          {records, kQueryData, name, kSendText},
      });
      if (numberSentOnQuery)
        Connect(*instance, {{records, kQueryData, number, kSendText}});
    });
  }

  const std::string target_;  // the built program, without ".exe"
};

TEST_F(DatabaseInProgram, TheRecordsOfATableShowInTheTestRunAndInTheBuiltProgram) {
  const DWORD start = GetTickCount();
  WriteDiagram();
  if (HasFatalFailure())
    return;
  HWND frame = StartWithDiagramOpen(ide_, diagram_, kStartWait, kStepWait);
  ASSERT_NE(frame, nullptr) << "the program did not show the diagram; " << ide_.State();
  std::printf("diagram shown after %.1f s\n", (GetTickCount() - start) / 1000.0);

  // The test run shows the application window with the records.
  PostMessageA(frame, WM_COMMAND, MAKEWPARAM(IDC_VIEW_RUN, 0), 0);
  HWND window = WaitForSettledApplicationWindow(ide_, kStartWait);
  ASSERT_NE(window, nullptr) << "no application window in the test run:" << ShownWindows(ide_.Id());
  ShowsTheRecords(ide_, window, "test run", kStepWait);
  PostMessageA(frame, WM_COMMAND, MAKEWPARAM(IDC_TEST_STOP, 0), 0);
  PostMessageA(frame, WM_COMMAND, MAKEWPARAM(IDC_VIEW_DIAGRAM, 0), 0);
  std::printf("test run done after %.1f s\n", (GetTickCount() - start) / 1000.0);
  if (HasFatalFailure())
    return;

  // Built through the menu and the save box.
  const SeenBox seen = BuildThroughMenu(ide_, frame, target_, kStepWait, kStartWait);
  ASSERT_EQ(seen.text.rfind(kBuildDoneText, 0), 0u) << seen.text;
  EXPECT_TRUE(ide_.Close(frame)) << ide_.State();
  std::printf("build done after %.1f s\n", (GetTickCount() - start) / 1000.0);

  // The built program shows the same records, and ends with its window.
  BuiltProgram built(target_ + ".exe");
  ASSERT_TRUE(built.Start());
  HWND builtWindow = WaitForSettledApplicationWindow(built, kStartWait);
  ASSERT_NE(builtWindow, nullptr) << "the built program shows no application window; exit code "
                                  << built.WaitForExit(0);
  ShowsTheRecords(built, builtWindow, "built program", kStepWait);
  PostMessageA(builtWindow, WM_CLOSE, 0, 0);
  EXPECT_EQ(built.WaitForExit(), kExitAfterClose);
  std::printf("built program done after %.1f s\n", (GetTickCount() - start) / 1000.0);
}

// A user's record maintenance in the test run, typed into with the keys and saved with the
// navigator's save button: what a field sends reaches the record maintenance's field input and
// is written, read back through a connection of its own. A field sends its text and number
// only when told to ("Text senden", here on "Daten abfragen") or, with "Text bei jeder
// Änderung ausgeben", at each change: the number field wired back into "menge" without either
// sends nothing, so "menge" keeps what the row held (it is not written as 0), while the name
// typed beside it is written; sent on "Daten abfragen", the typed number is written.
TEST_F(DatabaseInProgram, TypedValuesAreSavedFromTheFieldsThatSendThem) {
  constexpr const char* kTypedTable = "handeingabe";
  constexpr const char* kFirstName = "Meier";
  constexpr const char* kFirstNumber = "7";
  constexpr const char* kTypedName = "Schulz";
  constexpr const char* kTypedNumber = "15";
  constexpr DWORD kPoll = 200;
  struct NumberWiring {
    const char* what;
    bool sentOnQuery;
    const char* stored;  // in "menge" after the save
  };
  const NumberWiring wirings[] = {{"wired to and from \"menge\" alone", false, kFirstNumber},
                                  {"sent on \"Daten abfragen\"", true, kTypedNumber}};
  dbt::PlainOdbc db(dbt::TestSource(kSource));
  const auto column = [&](const char* name) {
    const auto rows = db.Query(std::string("SELECT ") + name + " FROM " + kTypedTable + " WHERE nr = 1");
    return rows.empty() ? std::string("(no row)") : rows[0][0];
  };
  const auto typeAndSave = [&](const NumberWiring& wiring) {
    dbt::MakeArticles(db, kTypedTable);
    WriteMaintenanceDiagram(kTypedTable, wiring.sentOnQuery);
    if (HasFatalFailure())
      return;
    HWND frame = StartWithDiagramOpen(ide_, diagram_, kStartWait, kStepWait);
    ASSERT_NE(frame, nullptr) << "the program did not show the diagram; " << ide_.State();
    PostMessageA(frame, WM_COMMAND, MAKEWPARAM(IDC_VIEW_RUN, 0), 0);
    HWND window = WaitForSettledApplicationWindow(ide_, kStartWait);
    ASSERT_NE(window, nullptr) << "no application window in the test run:" << ShownWindows(ide_.Id());
    HWND navigator = ide_.WaitFor([&] { return FindChild(window, kNavigatorClass); }, kStepWait);
    ASSERT_NE(navigator, nullptr) << "no navigator in the application window:" << ChildClasses(window);
    std::vector<HWND> fields;
    ide_.WaitFor(
        [&]() -> HWND {
          fields = ControlsLeftToRight(window, kEditClass);
          return fields.size() == 2 ? window : nullptr;
        },
        kStepWait);
    ASSERT_EQ(fields.size(), 2u) << "edit fields in the application window:" << ChildClasses(window);
    HWND number = fields[0], name = fields[1];
    const auto shows = [&](HWND field, const std::string& text) {
      return ide_.WaitFor([&] { return WindowTextOf(field) == text ? field : nullptr; }, kStepWait) != nullptr;
    };
    const auto click = [&](NavButton which) {
      HWND button = NavigatorButton(navigator, which);
      ASSERT_NE(button, nullptr) << "the navigator does not show its eight buttons";
      ASSERT_TRUE(ide_.WaitFor([&] { return IsWindowEnabled(button) ? button : nullptr; }, kStepWait))
          << "the opened window did not enable the navigator's buttons";
      ASSERT_NE(WaitForClickable(ide_, button, kStepWait), nullptr)
          << "the button cannot be clicked: " << InputStateAt(button);
      tolq::testing::Click(CentreOnScreen(button));
    };
    // The user's keys: a click into the field, its text taken back, the new one typed.
    const auto typeInto = [&](HWND field, const std::string& text) {
      ASSERT_NE(WaitForClickable(ide_, field, kStepWait), nullptr)
          << "the field cannot be clicked: " << InputStateAt(field);
      tolq::testing::Click(CentreOnScreen(field));
      const auto focused = [&] { return FocusOf(field) == field ? field : nullptr; };
      ASSERT_TRUE(ide_.WaitFor(focused, kStepWait)) << "the click did not give the field the keyboard";
      PressKey(VK_END);
      for (size_t left = WindowTextOf(field).size(); left > 0; --left)
        PressKey(VK_BACK);
      TypeText(text);
      ASSERT_TRUE(shows(field, text)) << "the field shows \"" << WindowTextOf(field) << "\": " << InputStateAt(field);
    };

    click(kNavFirst);
    ASSERT_TRUE(shows(name, kFirstName)) << "the name field shows \"" << WindowTextOf(name) << "\"";
    ASSERT_TRUE(shows(number, kFirstNumber)) << "the number field shows \"" << WindowTextOf(number) << "\"";
    typeInto(number, kTypedNumber);
    typeInto(name, kTypedName);
    click(kNavSave);
    if (HasFatalFailure())
      return;
    bool saved = false;
    for (DWORD waited = 0; !saved && waited < kStepWait; waited += kPoll) {
      saved = column("name") == kTypedName;
      if (!saved)
        Sleep(kPoll);
    }
    EXPECT_TRUE(saved) << "the typed name was not written: \"" << column("name") << "\"";
    EXPECT_EQ(column("menge"), wiring.stored);
    EXPECT_TRUE(shows(number, wiring.stored)) << "the saved record shown again: \"" << WindowTextOf(number) << "\"";
    PostMessageA(frame, WM_COMMAND, MAKEWPARAM(IDC_TEST_STOP, 0), 0);
  };
  for (const NumberWiring& wiring : wirings) {
    SCOPED_TRACE(std::string("the number field ") + wiring.what);
    typeAndSave(wiring);
    ide_.End();
    if (HasFatalFailure())
      return;
  }
}

}  // namespace
}  // namespace tolq::db
