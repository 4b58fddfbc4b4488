// A report as a user reaches it in the staged program, driven from outside: the register
// "Bericht" loaded into the palette, a text field dragged from it into a prepared diagram
// (an application window whose "Geöffnet" output has a memory send the table it keeps to a
// list field and then prints a page holding a label, a frame and the list field), a test run
// that prints the page, and the diagram built into a program that prints the same page when
// its window shows. The jobs go to the path printer's port, made the default printer; each
// one waited for is copied into the build tree's job folder for the ghostscript check.
#include <windows.h>
#include <commctrl.h>
#include <prsht.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "testing/staged/BuildCommand.h"
#include "testing/staged/BuiltProgram.h"
#include "testing/editor/EditorHost.h"
#include "framework/EngineServices.h"
#include "testing/framework/FileContents.h"
#include "testing/framework/FilePrinter.h"
#include "values/gen/GenLibrary.h"
#include "values/gen/GenRes.h"
#include "testing/framework/InProcessEngine.h"
#include "engine/src/Instance.h"
#include "ListTable.h"
#include "testing/staged/PaletteSteps.h"
#include "testing/framework/recording/RecorderWiring.h"
#include "ReptLibrary.h"
#include "testing/framework/SheetDriver.h"
#include "testing/staged/StagedProgram.h"
#include "testing/staged/StandardRegisters.h"
#include "engine/include/TolqEngine.h"
#include "ide/core/IdeRes.h"

namespace tolq::testing {
namespace {

constexpr DWORD kStartWait = 120000;  // emulated starts are slow
constexpr DWORD kStepWait = 60000;
constexpr DWORD kJobWait = 120000;
constexpr DWORD kExitAfterClose = 1;  // a built program's exit code once its window is closed

constexpr const char* kReportRegister = "Bericht";
constexpr const char* kTextFieldName = "Textfeld";
constexpr const char* kFrameName = "Berichtsrahmen";  // beside the text field in the register
constexpr POINT kTextFieldPlace{320, 170};  // in the diagram's window

// The prepared diagram: its components from the staged element files, placed in view 0.
struct Placing {
  const char* file;
  POINT centre;
  SIZE size;
};
constexpr Placing kWindowPlacing{"AppWindow2.gec", {80, 60}, {80, 24}};
constexpr Placing kPagePlacing{"Druckseite.gec", {220, 60}, {80, 32}};
constexpr Placing kLabelPlacing{"Bezeichnungsfeld.gec", {80, 170}, {80, 24}};
constexpr Placing kFramePlacing{"Berichtsrahmen.gec", {220, 170}, {80, 24}};
constexpr Placing kMemoryPlacing{"Speicher.gec", {80, 260}, {37, 24}};
constexpr Placing kListPlacing{"Listenfeld2.gec", {220, 260}, {80, 24}};
constexpr const char* kWindowShownPin = "Geöffnet";
constexpr const char* kPagePrintPin = "Drucken";
constexpr const char* kMemoryReadPin = "Inhalt ausgeben";
constexpr const char* kMemoryContentPin = "Aktueller Inhalt";
constexpr const char* kListTablePin = "Texttabelle";
constexpr int kMemoryStoreInput = 2;  // own input "zu speichernder Wert"

// The table the memory keeps: three rows of two cells (the check after this program looks
// for the rows on paper).
constexpr int kTableRows = 3, kTableColumns = 2;
constexpr const char* kTableCells[kTableRows][kTableColumns] = {
    {"Zeile 1", "Wert 10"}, {"Zeile 2", "Wert 20"}, {"Zeile 3", "Wert 30"}};

// The index of a placed component's pin by its name; -1 when it has none of the name.
int PinNamed(const ComponentNode& node, bool input, const std::string& name) {
  const TypeDescriptor* type = node.descriptor;
  if (!type || !type->names)
    return -1;
  const PinTable& table = input ? type->tableA : type->tableB;
  char** names = input ? type->names->tableANames : type->names->tableBNames;
  for (int i = 0; names && i < table.count; ++i)
    if (names[i] && name == names[i])
      return i;
  return -1;
}

// Sets the memory `memory` to STRING2 on its sheet, opened through its menu command.
::testing::AssertionResult ChooseString2OnTheSheet(tolq::engine::Instance& instance, int memory) {
  const tolq::engine::Element* generator = tolq::testlib::LibraryElement(instance, memory, CLSID_TolqGen);
  if (!generator)
    return ::testing::AssertionFailure() << "the memory has no element of its library";
  tolq::testlib::TellDiagram(instance, memory, generator->id);
  bool chosen = false;
  SheetDriver driver({[&] {
    driver.sheet = FindThreadSheet();
    if (!driver.sheet)
      return;
    HWND page = PropSheet_GetCurrentPageHwnd(driver.sheet);
    HWND formats = GetDlgItem(page, IDC_GEN_MEMORY_FORMAT);
    const int count = static_cast<int>(SendMessageA(formats, CB_GETCOUNT, 0, 0));
    for (int i = 0; i < count && !chosen; ++i)
      if (SendMessageA(formats, CB_GETITEMDATA, i, 0) == FORMAT_STRING2) {
        SendMessageA(formats, CB_SETCURSEL, i, 0);
        chosen = true;
      }
    PropSheet_PressButton(driver.sheet, chosen ? PSBTN_OK : PSBTN_CANCEL);
  }});
  tolq::testlib::ChooseMenuCommand(instance, memory, generator->id, ID_GEN_PROPERTIES);
  if (!chosen)
    return ::testing::AssertionFailure() << "the memory's sheet did not open or offered no STRING2";
  const std::vector<tolq::testlib::BoundaryPin> inputs = tolq::testlib::BoundaryPins(instance, memory, true);
  if (inputs.size() < static_cast<std::size_t>(kMemoryStoreInput) ||
      inputs[kMemoryStoreInput - 1].format != FORMAT_STRING2)
    return ::testing::AssertionFailure() << "the memory does not take STRING2 after its sheet";
  return ::testing::AssertionSuccess();
}

// Gives the memory the table to keep through its input, from a recorder that goes again.
void StoreTable(tolq::engine::Instance& instance, int memory) {
  const std::int32_t sizes[] = {kTableRows, kTableColumns};
  tolq::rept::StringDatum cells[kTableRows * kTableColumns];
  for (int r = 0; r < kTableRows; ++r)
    for (int c = 0; c < kTableColumns; ++c)
      cells[r * kTableColumns + c] = {static_cast<std::int32_t>(std::strlen(kTableCells[r][c])), kTableCells[r][c]};
  tolq::rept::ArrayDatum table{2, sizes, cells};
  const int source = tolq::testlib::Source(instance, memory, kMemoryStoreInput);
  tolq::testlib::Feed(instance, source, &table, sizeof table);
  instance.RemoveElement(source);
}

// Writes the prepared diagram from the program's empty template with the engine in this
// process.
::testing::AssertionResult WriteReportDiagram(const std::string& path) {
  const std::string emptyDiagram = StageFolder() + "\\Tolqide\\noname.wvr";
  if (!CopyFileA(emptyDiagram.c_str(), path.c_str(), FALSE))
    return ::testing::AssertionFailure() << "the template " << emptyDiagram << " was not copied";
  SystemService* service = tolq::GetSystemService();
  EngineInstance* instance = nullptr;
  if (!service)
    return ::testing::AssertionFailure() << "no engine";
  AcceptStagedProgramFiles(*service);
  if (service->OpenDiagram(path.c_str(), &instance) != ENGINE_OK || !instance)
    return ::testing::AssertionFailure() << path << " does not open";
  auto result = [&]() -> ::testing::AssertionResult {
    ComponentRecord* root = instance->GetComponent(1);
    enum Part { kWindow, kPage, kLabel, kFrame, kMemory, kList, kParts };
    const Placing placings[kParts] = {kWindowPlacing, kPagePlacing,   kLabelPlacing,
                                      kFramePlacing,  kMemoryPlacing, kListPlacing};
    ComponentNode* placed[kParts] = {};
    for (int i = 0; i < kParts; ++i) {
      placed[i] = tolq::editor::testing::PlaceComponentFromFile(instance, root, placings[i].file, placings[i].centre,
                                                               placings[i].size);
      if (!placed[i])
        return ::testing::AssertionFailure() << placings[i].file << " was not placed";
    }
    auto& engine = *static_cast<tolq::engine::Instance*>(instance);
    if (auto chosen = ChooseString2OnTheSheet(engine, placed[kMemory]->elementId); !chosen)
      return chosen;
    StoreTable(engine, placed[kMemory]->elementId);
    // The window's output reads the memory before it prints the page: wires deliver in the
    // order they were made.
    const struct {
      Part source;
      const char* output;
      Part target;
      const char* input;
    } wires[] = {{kWindow, kWindowShownPin, kMemory, kMemoryReadPin},
                 {kMemory, kMemoryContentPin, kList, kListTablePin},
                 {kWindow, kWindowShownPin, kPage, kPagePrintPin}};
    for (const auto& wire : wires) {
      const int output = PinNamed(*placed[wire.source], false, wire.output);
      const int input = PinNamed(*placed[wire.target], true, wire.input);
      if (output < 0 || input < 0 ||
          instance->Connect(placed[wire.source]->elementId, output, placed[wire.target]->elementId, input) !=
              ENGINE_OK)
        return ::testing::AssertionFailure() << "\"" << wire.output << "\" (" << output << ") not wired to \""
                                             << wire.input << "\" (" << input << ")";
    }
    if (instance->Save(path.c_str()) != ENGINE_OK)
      return ::testing::AssertionFailure() << path << " was not written";
    return ::testing::AssertionSuccess();
  }();
  instance->Release();
  tolq::ReleaseSystemService();
  return result;
}

// Waits until the path printer's port holds a whole job (its trailer written) and copies it
// into the job folder under `name`.
::testing::AssertionResult WaitForJobCopiedAs(const char* name) {
  const DWORD start = GetTickCount();
  while (ReadText(kPathPrinterPort).find("%%EOF") == std::string::npos) {
    if (GetTickCount() - start > kJobWait)
      return ::testing::AssertionFailure() << "no whole job at " << kPathPrinterPort << " for " << name;
    Sleep(100);
  }
  const std::string copy = BuildTreePath(TOLQ_REPT_JOB_FOLDER) + "\\" + name + ".ps";
  CreateDirectoryA(BuildTreePath(TOLQ_REPT_JOB_FOLDER).c_str(), nullptr);
  if (!CopyFileA(kPathPrinterPort, copy.c_str(), FALSE))
    return ::testing::AssertionFailure() << "the job was not copied to " << copy;
  DeleteFileA(kPathPrinterPort);
  return ::testing::AssertionSuccess();
}

class ReportProgram : public ::testing::Test {
 protected:
  void SetUp() override {
    // The diagram is prepared by the engine in this process; the libraries of its other
    // components come from their registration.
    StartEngineInProcess(CLSID_TolqRept);
    // A machine as installed: no settings of the user's own, the standard registers listed;
    // the path printer the default one, its port empty.
    ASSERT_FALSE(registers_.root.empty()) << "no standard register list in " << StageFolder();
    RegDeleteTreeA(HKEY_CURRENT_USER, registers_.root.c_str());
    RegDeleteTreeA(HKEY_LOCAL_MACHINE, registers_.root.c_str());
    ASSERT_TRUE(InstallStandardRegisters(registers_));
    ASSERT_TRUE(InstallTestPrinters(kPathPrinterName));
    DeleteFileA(kPathPrinterPort);
    ASSERT_TRUE(RestoreInstalledRuntimeKey());
    ASSERT_TRUE(WriteReportDiagram(diagram_));
  }
  void TearDown() override {
    ide_.End();
    RegDeleteTreeA(HKEY_CURRENT_USER, registers_.root.c_str());
    RegDeleteTreeA(HKEY_LOCAL_MACHINE, registers_.root.c_str());
    for (const std::string& file : {diagram_, built_})
      DeleteFileA(file.c_str());
    RemoveDirectoryA(folder_.c_str());
  }

  const StandardRegisterList registers_ = ReadStandardRegisterList();  // its root: the program's settings
  const std::string folder_ = ScratchFolder("tolq-report-");
  const std::string diagram_ = folder_ + "\\Bericht.wvr";
  const std::string target_ = folder_ + "\\Bericht";  // the build adds ".exe"
  const std::string built_ = target_ + ".exe";
  StagedProgram ide_;
};

TEST_F(ReportProgram, ATextFieldFromTheRegisterThenTheTestRunAndTheBuiltProgramPrintThePage) {
  HWND frame = StartWithDiagramOpen(ide_, diagram_, kStartWait, kStepWait);
  ASSERT_NE(frame, nullptr) << "the program did not show the diagram " << diagram_;

  // "&Standardregister laden" from the palette's context menu gives the register "Bericht".
  HWND tabs = FindChild(frame, kTabClass);
  ASSERT_NE(tabs, nullptr);
  ASSERT_TRUE(LoadStandardRegisters(ide_, frame, tabs, kReportRegister))
      << "no register \"" << kReportRegister << "\" among " << TabCount(tabs) << " tabs";

  // The text field dragged from the register into the diagram arrives as a text field; the
  // diagram, changed, is saved.
  PlacedDiagram saved;
  ASSERT_TRUE(DragFromRegisterAndSave(ide_, frame, kReportRegister, kTextFieldName, diagram_, kTextFieldPlace,
                                      kStepWait, &saved));
  EXPECT_EQ(FindComponent(saved.components, kFrameName, 1), nullptr) << "the drag placed a second frame\n"
                                                                     << PinPlaces(saved);

  // The test run shows the window, which prints the page.
  PostMessageA(frame, WM_COMMAND, MAKEWPARAM(IDC_VIEW_RUN, 0), 0);
  ASSERT_TRUE(WaitForJobCopiedAs("Program.test_run"));
  PostMessageA(frame, WM_COMMAND, MAKEWPARAM(IDC_TEST_STOP, 0), 0);
  PostMessageA(frame, WM_COMMAND, MAKEWPARAM(IDC_VIEW_DIAGRAM, 0), 0);

  // Built through the menu command and the save box.
  const SeenBox seen = BuildThroughMenu(ide_, frame, target_, kStepWait, kStartWait);
  ASSERT_EQ(seen.text.rfind(kBuildDoneText, 0), 0u) << seen.text;
  EXPECT_TRUE(ide_.Close(frame));

  // The built program prints the page when its window shows and ends when it is closed.
  BuiltProgram program(built_);
  ASSERT_TRUE(program.Start()) << built_;
  HWND window = program.WaitForWindow(kApplicationWindowClass);
  ASSERT_NE(window, nullptr) << "no application window; exit code " << program.WaitForExit(0);
  EXPECT_TRUE(WaitForJobCopiedAs("Program.built"));
  PostMessageA(window, WM_CLOSE, 0, 0);
  EXPECT_EQ(program.WaitForExit(), kExitAfterClose);
}

}  // namespace
}  // namespace tolq::testing
