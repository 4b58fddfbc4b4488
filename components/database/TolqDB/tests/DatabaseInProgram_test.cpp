// The record and the table display as a user reaches them: a diagram whose application window
// holds a navigator and two number fields, a record display on the SQLite test table
// "artikel" showing its names and a table display counting its rows, both opened when the
// window shows; the diagram is written with the editor's own code (the displays set up on
// their real property sheets, which regenerate them from the table), opened and run in the
// staged program, built into a program through the program's menu, and that program started.
// In both runs the navigator's buttons move through the table and the name field shows the
// current record's name; the count field shows the table's row count.
#include <windows.h>
#include <prsht.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "testing/staged/BuildCommand.h"
#include "testing/staged/BuiltProgram.h"
#include "DisplayEngine.h"
#include "testing/staged/EmptyDiagramInStagedProgram.h"
#include "base/Handles.h"
#include "NavigatorWindow.h"
#include "RecordDisplay.h"
#include "testing/staged/SampleDiagram.h"
#include "testing/framework/ShownWindows.h"
#include "TableDisplay.h"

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

  // A display component placed as the editor places it, told its node as the editor tells
  // it, set up on its sheet for the test table and confirmed; its id (0 on failure).
  template <class Display>
  int PlaceDisplay(tolq::engine::Instance& instance, const Placed& placed, const std::vector<int32_t>& fields) {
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
    settings.SetTableName(kTable);
    if (!fields.empty())
      settings.SetFieldSelection(fields);
    dbt::RunDisplaySheet(instance, component, [](HWND sheet) { PostMessageA(sheet, PSM_PRESSBUTTON, PSBTN_OK, 0); });
    return component;
  }

  // The diagram as a user leaves it, saved over the empty one: the window's "shown" opens
  // both displays, has the table display count its rows and enables the navigator; the
  // navigator's clicks are the record display's commands; the name goes to the name field,
  // the row count to the count field.
  void WriteDiagram() {
    int editorId = 0;
    auto* instance = static_cast<tolq::engine::Instance*>(NewDiagramWithEditor("Artikel.wvr", &editorId));
    ASSERT_NE(instance, nullptr);
    const tolq::ScopeExit release([&] { instance->Release(); });
    const auto place = [&](const Placed& placed) {
      const ComponentNode* node = PlaceSampleComponent(*instance, placed.file, placed.centre);
      EXPECT_NE(node, nullptr) << placed.file;
      return node ? node->elementId : 0;
    };
    const int window = place(kWindow);
    const int navigator = place(kNavigator);
    const int name = place(kNameField);
    const int count = place(kCountField);
    const int records = PlaceDisplay<CDBAnzeigeDatensatz>(*instance, kRecordDisplay, {kNameColumn});
    const int table = PlaceDisplay<CDBAnzeigeTabelle>(*instance, kTableDisplay, {});
    ASSERT_FALSE(HasFailure());
    ASSERT_TRUE(window && navigator && name && count && records && table);

    struct Wire {
      int from;
      const char* output;
      int to;
      const char* input;
    };
    const std::string nameColumn = "name";
    // A pin's wires are delivered in the order they were made: the table is open before it
    // outputs its data.
    const Wire wires[] = {
        {window, kWindowShown, records, kOpen},        {window, kWindowShown, table, kOpen},
        {window, kWindowShown, table, kOutputData},    {window, kWindowShown, navigator, kEnableAll},
        {navigator, kClicked, records, kRecordCommand}, {records, nameColumn.c_str(), name, kSetText},
        {table, kRowCount, count, kSetInteger},
    };
    for (const Wire& w : wires) {
      SCOPED_TRACE(std::string(w.output) + " -> " + w.input);
      const int output = PinNamed(*instance, w.from, false, w.output);
      const int input = PinNamed(*instance, w.to, true, w.input);
      ASSERT_GE(output, 0) << "no output \"" << w.output << "\"";
      ASSERT_GE(input, 0) << "no input \"" << w.input << "\"";
      ASSERT_EQ(instance->Connect(w.from, output, w.to, input), ENGINE_OK);
    }
    ASSERT_EQ(instance->Save(diagram_.c_str()), ENGINE_OK);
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

}  // namespace
}  // namespace tolq::db
