// A report as a user reaches it in the staged program, driven from outside: the register
// "Bericht" loaded into the palette, a text field dragged from it into a prepared diagram
// (an application window whose "Geöffnet" output prints a page holding a label and a frame),
// a test run that prints the page, and the diagram built into a program that prints the same
// page when its window shows. The jobs go to the path printer's port, made the default printer;
// each one waited for is copied into the build tree's job folder for the ghostscript check.
#include <windows.h>

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "BuildCommand.h"
#include "BuiltProgram.h"
#include "EditorHost.h"
#include "EngineServices.h"
#include "FilePrinter.h"
#include "PaletteSteps.h"
#include "StagedProgram.h"
#include "StandardRegisters.h"
#include "TolqEngine.h"
#include "UserInput.h"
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
constexpr const char* kApplicationWindowClass = "SORWindowClass";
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
constexpr const char* kWindowShownPin = "Geöffnet";
constexpr const char* kPagePrintPin = "Drucken";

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

// Writes the prepared diagram from the program's empty template with the registered engine.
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
    ComponentNode* placed[4] = {};
    const Placing placings[] = {kWindowPlacing, kPagePlacing, kLabelPlacing, kFramePlacing};
    for (int i = 0; i < 4; ++i) {
      placed[i] = tolq::editor::testing::PlaceComponentFromFile(instance, root, placings[i].file, placings[i].centre,
                                                               placings[i].size);
      if (!placed[i])
        return ::testing::AssertionFailure() << placings[i].file << " was not placed";
    }
    const int shown = PinNamed(*placed[0], false, kWindowShownPin);
    const int print = PinNamed(*placed[1], true, kPagePrintPin);
    if (shown < 0 || print < 0 ||
        instance->Connect(placed[0]->elementId, shown, placed[1]->elementId, print) != ENGINE_OK)
      return ::testing::AssertionFailure() << "the window's output " << shown << " not wired to the page's input "
                                           << print;
    if (instance->Save(path.c_str()) != ENGINE_OK)
      return ::testing::AssertionFailure() << path << " was not written";
    return ::testing::AssertionSuccess();
  }();
  instance->Release();
  tolq::ReleaseSystemService();
  return result;
}

std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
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
  HWND diagram = FindViewTitled(GetDlgItem(frame, kMdiClientId), diagram_);

  // "&Standardregister laden" from the palette's context menu gives the register "Bericht".
  HWND tabs = FindChild(frame, kTabClass);
  ASSERT_NE(tabs, nullptr);
  const POINT firstTab = CentreOnScreen(tabs, TabRect(tabs, 0));
  ASSERT_NE(ChooseFromMenu(
                ide_, frame, [&] { Click(firstTab, MouseButton::kRight); }, 'S',
                [&] { return FindTab(tabs, kReportRegister) >= 0 ? tabs : nullptr; }),
            nullptr)
      << "no register \"" << kReportRegister << "\" among " << TabCount(tabs) << " tabs";

  // The text field dragged from the register into the diagram arrives as a text field; the
  // diagram, changed, is saved.
  const PlacedComponent* field =
      FindComponent(ReadPlacedDiagram(RegisterFile(kReportRegister)).components, kTextFieldName);
  ASSERT_NE(field, nullptr) << "no " << kTextFieldName << " in the register";
  const POINT fieldInRegister = field->centre;
  const int reportTab = FindTab(tabs, kReportRegister);
  ASSERT_TRUE(ScrollTabIntoStrip(tabs, reportTab)) << "the tab \"" << kReportRegister << "\" is not shown";
  Click(CentreOnScreen(tabs, TabRect(tabs, reportTab)));
  ASSERT_NE(ide_.WaitFor([&] { return TabSelected(tabs) == reportTab ? tabs : nullptr; }, kStepWait), nullptr)
      << "the tab \"" << kReportRegister << "\" was not chosen";
  HWND page = ide_.WaitFor([&] { return RegisterPage(tabs); }, kStepWait);
  ASSERT_NE(page, nullptr) << "the register's page did not show";
  DragComponent(page, fieldInRegister, diagram, kTextFieldPlace);
  const std::string before = ReadText(diagram_);
  PostMessageA(frame, WM_COMMAND, MAKEWPARAM(IDC_FILE_SAVE, 0), 0);
  ASSERT_NE(ide_.WaitFor([&] { return ReadText(diagram_) != before ? frame : nullptr; }, kStepWait), nullptr)
      << "the diagram was not saved after the drag";
  const PlacedDiagram saved = ReadPlacedDiagram(diagram_);
  EXPECT_NE(FindComponent(saved.components, kTextFieldName), nullptr) << PinPlaces(saved);
  EXPECT_EQ(FindComponent(saved.components, kFrameName, 1), nullptr) << "the drag placed a second frame\n"
                                                                     << PinPlaces(saved);

  // The test run shows the window, which prints the page.
  PostMessageA(frame, WM_COMMAND, MAKEWPARAM(IDC_VIEW_RUN, 0), 0);
  ASSERT_TRUE(WaitForJobCopiedAs("Program.test_run"));
  PostMessageA(frame, WM_COMMAND, MAKEWPARAM(IDC_TEST_STOP, 0), 0);
  PostMessageA(frame, WM_COMMAND, MAKEWPARAM(IDC_VIEW_DIAGRAM, 0), 0);

  // Built through the menu command and the save box.
  HWND box = OpenBuildBox(ide_, frame, kStepWait);
  ASSERT_NE(box, nullptr) << "no save box for the build:" << ShownWindows(ide_.Id());
  const SeenBox seen = ChooseBuildTarget(ide_, box, target_, kStartWait);
  EXPECT_EQ(seen.text.rfind(kBuildDoneText, 0), 0u) << seen.text;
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
