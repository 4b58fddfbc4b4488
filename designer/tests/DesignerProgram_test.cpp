// The staged ModanDesigner.exe started as the IDE's "Modan Designer" button starts it (from the
// command line of its install key, which the prefix's register step wrote), in a process of
// its own, and driven from outside by the messages of a user's menu choices: its frame with
// its bars and the save button's state, new, save under a name with the refused file
// name first, close, open, reopen from the recent files, the question before a changed
// document closes, the switch to the development environment, the end. A copy of the program
// beside a stand-in registration library shows the registration calls of its starts.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>
#include <dlgs.h>

#include <algorithm>
#include <string>
#include <vector>

#include "CounterClass.h"
#include "DllDescFile.h"
#include "testing/framework/FileContents.h"
#include "StagedDesigner.h"
#include "testing/framework/TempFolder.h"
#include "testing/framework/UserInput.h"
#include "testing/framework/WindowPicture.h"
#include "testing/staged/PaletteSteps.h"
#include "testing/staged/PlantedLibrary.h"
#include "designer/DesignerRes.h"
#include "designer/program/DesignerDiagrams.h"
#include "ide/core/InstallKeys.h"
#include "ide/core/WindowClasses.h"

namespace {

using tolq::testing::TempFolder;

using tolq::testing::FindProcessWindow;
using tolq::testing::kDesignerSettingsRoot;
using tolq::testing::kDesignerStepWait;
using tolq::testing::kDialogClass;
using tolq::testing::MessageBoxText;
using tolq::testing::StagedProgram;
using tolq::testing::StageFolder;
using tolq::testing::WindowTextOf;

constexpr const char* kStatusBarClass = "msctls_statusbar32";
constexpr const char* kRebarClass = "ReBarWindow32";
constexpr DWORD kStartWait = tolq::testing::kDesignerStartWait;

// The development environment's frames: class "DRAVOLIN", title beginning "Tolqide".
BOOL CALLBACK CollectIdeFrame(HWND window, LPARAM frames) {
  char className[32] = {};
  GetClassNameA(window, className, sizeof className);
  if (std::string(className) == kFrameClass && WindowTextOf(window).rfind("Tolqide", 0) == 0)
    reinterpret_cast<std::vector<HWND>*>(frames)->push_back(window);
  return TRUE;
}
std::vector<HWND> IdeFrames() {
  std::vector<HWND> frames;
  EnumWindows(CollectIdeFrame, reinterpret_cast<LPARAM>(&frames));
  return frames;
}

class DesignerProgramTest : public ::testing::Test {
 protected:
  void SetUp() override { RegDeleteTreeA(HKEY_CURRENT_USER, kDesignerSettingsRoot); }
  void TearDown() override {
    tolq::testing::EndStartedProcess(ide_, 1);  // the development environment the test started
    program_.End();
    RegDeleteTreeA(HKEY_CURRENT_USER, kDesignerSettingsRoot);
  }

  HWND StartFrame() {
    const std::string line = InstalledCommandLine(kDesignerInstallKey);
    EXPECT_EQ(line, "\"" + StageFolder() + "\\ModanDesigner.exe\"") << "the designer's install key";
    if (line.empty() || !program_.StartCommandLine(line))
      return nullptr;
    return program_.WaitFor([&] { return FindProcessWindow(program_.Id(), kFrameClass); }, kStartWait);
  }

  bool WaitForTitle(HWND frame, const std::string& title) { return tolq::testing::WaitForTitle(program_, frame, title); }
  HWND CommandFileBox(HWND frame, UINT command) { return tolq::testing::CommandFileBox(program_, frame, command); }
  HWND WaitForFileBox() { return tolq::testing::WaitForFileBox(program_); }
  HWND WaitForMessageBox() { return tolq::testing::WaitForMessageBox(program_); }
  static void Choose(HWND box, const std::string& path) { tolq::testing::ChooseFile(box, path); }
  bool WaitGone(HWND box) { return tolq::testing::WaitGone(program_, box); }

  TempFolder folder_;  // its name holds a blank
  PROCESS_INFORMATION ide_{};
  StagedProgram program_{"ModanDesigner.exe"};
};

TEST_F(DesignerProgramTest, NewSaveCloseOpenAndEnd) {
  HWND frame = StartFrame();
  ASSERT_NE(frame, nullptr) << "no frame of ModanDesigner.exe within " << kStartWait / 1000 << " s; it is "
                            << program_.State();
  // The first answer may come only once the program is in its message loop.
  EXPECT_TRUE(WaitForTitle(frame, "Modan Designer")) << WindowTextOf(frame);
  HWND statusBar = FindWindowExA(frame, nullptr, kStatusBarClass, nullptr);
  ASSERT_NE(statusBar, nullptr);
  EXPECT_EQ(SendMessageA(statusBar, SB_GETPARTS, 0, 0), 3);
  EXPECT_EQ(WindowTextOf(statusBar), "Bereit ");

  HWND rebar = FindWindowExA(frame, nullptr, kRebarClass, nullptr);
  ASSERT_NE(rebar, nullptr);
  EXPECT_EQ(SendMessageA(rebar, RB_GETBANDCOUNT, 0, 0), 4);
  // The tool bars carry their band's id. (The menu's states are read in process: another
  // process cannot read this program's menus here.)
  HWND fileBar = GetDlgItem(rebar, IDW_DSG_BAND_FILE);
  ASSERT_NE(fileBar, nullptr);
  EXPECT_NE(GetDlgItem(rebar, IDW_DSG_BAND_SWITCH), nullptr);

  // Without a document the save button is disabled.
  EXPECT_TRUE(SendMessageA(fileBar, TB_ISBUTTONENABLED, IDC_DSG_NEW, 0));
  EXPECT_FALSE(SendMessageA(fileBar, TB_ISBUTTONENABLED, IDC_DSG_SAVE, 0));

  // "Neu": a new document named NONAME; the save button enabled.
  PostMessageA(frame, WM_COMMAND, MAKEWPARAM(IDC_DSG_NEW, 0), 0);
  ASSERT_TRUE(WaitForTitle(frame, "Modan Designer - NONAME.mdd")) << WindowTextOf(frame);
  EXPECT_TRUE(SendMessageA(fileBar, TB_ISBUTTONENABLED, IDC_DSG_SAVE, 0));

  // "Speichern unter ...": a name with "Ä" is refused and asked again; then Lib.mdd.
  HWND box = CommandFileBox(frame, IDC_DSG_SAVE_AS);
  ASSERT_NE(box, nullptr) << "no save box";
  Choose(box, folder_.Path("\xC4.mdd"));
  ASSERT_TRUE(WaitGone(box));
  HWND refusal = WaitForMessageBox();
  ASSERT_NE(refusal, nullptr) << "no refusal of a name with an umlaut";
  EXPECT_EQ(WindowTextOf(refusal), "Modan Designer");
  EXPECT_EQ(MessageBoxText(refusal).substr(0, 54), "Der eingegebene Dateiname kann nicht verwendet werden.");
  PostMessageA(refusal, WM_COMMAND, IDOK, 0);
  box = WaitForFileBox();
  ASSERT_NE(box, nullptr) << "the save box is not asked again";
  EXPECT_EQ(GetFileAttributesA(folder_.Path("\xC4.mdd").c_str()), INVALID_FILE_ATTRIBUTES);
  const std::string path = folder_.Path("Lib.mdd");
  Choose(box, path);
  ASSERT_TRUE(WaitForTitle(frame, "Modan Designer - " + path)) << WindowTextOf(frame);
  const std::string saved = folder_.Read("Lib.mdd");
  ASSERT_GT(saved.size(), 16u);
  EXPECT_EQ(saved.substr(0, 14), "V1.0001 (Tolq)");

  // "Schließen", then "Öffnen ..." of the same file: the document as it was saved.
  PostMessageA(frame, WM_COMMAND, MAKEWPARAM(IDC_DSG_CLOSE, 0), 0);
  ASSERT_TRUE(WaitForTitle(frame, "Modan Designer")) << WindowTextOf(frame);
  box = CommandFileBox(frame, IDC_DSG_OPEN);
  ASSERT_NE(box, nullptr) << "no open box";
  Choose(box, path);
  ASSERT_TRUE(WaitForTitle(frame, "Modan Designer - " + path)) << WindowTextOf(frame);

  // Closed again, then opened from the recent-file item "&1 ".
  PostMessageA(frame, WM_COMMAND, MAKEWPARAM(IDC_DSG_CLOSE, 0), 0);
  ASSERT_TRUE(WaitForTitle(frame, "Modan Designer")) << WindowTextOf(frame);
  PostMessageA(frame, WM_COMMAND, MAKEWPARAM(IDC_DSG_RECENT1, 0), 0);
  ASSERT_TRUE(WaitForTitle(frame, "Modan Designer - " + path)) << WindowTextOf(frame);
  EXPECT_EQ(folder_.Read("Lib.mdd"), saved);

  // A copy of the file under another name takes that name when it is opened, which changes
  // the document: it asks before it closes, "Abbrechen" keeps it open, "Nein" closes it.
  const std::string copy = folder_.Path("Other.mdd");
  ASSERT_TRUE(CopyFileA(path.c_str(), copy.c_str(), FALSE));
  box = CommandFileBox(frame, IDC_DSG_OPEN);
  ASSERT_NE(box, nullptr) << "no open box";
  Choose(box, copy);
  ASSERT_TRUE(WaitForTitle(frame, "Modan Designer - " + copy)) << WindowTextOf(frame);
  for (const int answer : {IDCANCEL, IDNO}) {
    PostMessageA(frame, WM_COMMAND, MAKEWPARAM(IDC_DSG_CLOSE, 0), 0);
    HWND question = WaitForMessageBox();
    ASSERT_NE(question, nullptr) << "no question before the changed document closes";
    EXPECT_EQ(MessageBoxText(question), "Dll-Beschreibung wurde verändert!\nSpeichern ?");
    PostMessageA(question, WM_COMMAND, answer, 0);
    ASSERT_TRUE(WaitGone(question));
    if (answer == IDCANCEL) {
      // The document stays; the next close asks again.
      EXPECT_EQ(WindowTextOf(frame), "Modan Designer - " + copy);
    }
  }
  ASSERT_TRUE(WaitForTitle(frame, "Modan Designer")) << WindowTextOf(frame);
  EXPECT_EQ(folder_.Read("Other.mdd"), saved);

  // The switch button starts the development environment from its install key; a second
  // switch brings that one back instead of starting another.
  ASSERT_TRUE(IdeFrames().empty()) << "a development environment runs already";
  PostMessageA(frame, WM_COMMAND, MAKEWPARAM(IDC_DSG_SWITCH_TO_IDE, 0), 0);
  HWND ide = program_.WaitFor(
      [] {
        const std::vector<HWND> frames = IdeFrames();
        return frames.empty() ? nullptr : frames.front();
      },
      kStartWait);
  ASSERT_NE(ide, nullptr) << "the switch started no development environment";
  GetWindowThreadProcessId(ide, &ide_.dwProcessId);
  ide_.hProcess = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE | PROCESS_QUERY_INFORMATION, FALSE, ide_.dwProcessId);
  ShowWindow(ide, SW_MINIMIZE);
  ASSERT_NE(program_.WaitFor([&] { return IsIconic(ide) ? ide : nullptr; }, kDesignerStepWait), nullptr);
  PostMessageA(frame, WM_COMMAND, MAKEWPARAM(IDC_DSG_SWITCH_TO_IDE, 0), 0);
  EXPECT_NE(program_.WaitFor([&] { return IsIconic(ide) ? nullptr : ide; }, kDesignerStepWait), nullptr)
      << "the second switch did not bring the running development environment back";
  EXPECT_EQ(IdeFrames().size(), 1u);
  tolq::testing::EndStartedProcess(ide_, 1);

  // Closing the frame ends the process.
  EXPECT_TRUE(program_.Close(frame));
}

// The class's commands reached as a user reaches them. A right click on the class's row in
// the panel opens the class menu. A right click on a line of the class's list in its symbol
// opens the list's menu (not the diagram editor's), whose "Eingang hinzufügen ..." adds an
// input to the class through its dialog; the keyboard's menu key opens the same menu.
TEST_F(DesignerProgramTest, TheClassCommandsComeFromTheMouseAndTheKeyboard) {
  using tolq::testing::kMenuClass;
  using tolq::testing::MouseButton;
  generator_fixtures::DemoLibrary lib;
  generator_fixtures::AddCounterClass(lib);
  const std::string path = folder_.Path("Zaehler.mdd");
  ASSERT_EQ(tolq::designer::WriteDocumentFile(lib.Doc(), path), 0);

  HWND frame = StartFrame();
  ASSERT_NE(frame, nullptr) << "no frame; it is " << program_.State();
  ASSERT_TRUE(WaitForTitle(frame, "Modan Designer")) << WindowTextOf(frame);
  HWND box = CommandFileBox(frame, IDC_DSG_OPEN);
  ASSERT_NE(box, nullptr) << "no open box";
  Choose(box, path);
  ASSERT_TRUE(WaitForTitle(frame, "Modan Designer - " + path)) << WindowTextOf(frame);
  const auto menuShown = [&] { return program_.WaitFor([&] { return FindProcessWindow(program_.Id(), kMenuClass); }, kDesignerStepWait); };
  const auto closeMenu = [&] {
    tolq::testing::PressKey(VK_ESCAPE);
    return program_.WaitFor([&] { return FindProcessWindow(program_.Id(), kMenuClass) ? nullptr : GetDesktopWindow(); },
                            kDesignerStepWait) != nullptr;
  };

  // The class's row, under its base, right-clicked: the class menu.
  HWND tree = tolq::testing::DesignerClassTree(frame);
  ASSERT_NE(tree, nullptr);
  const HTREEITEM row = tolq::testing::FirstClassUnder(tree, "CElemObject");
  ASSERT_NE(row, nullptr);
  ASSERT_EQ(tolq::testing::RemoteTreeItemText(tree, row), "CZaehler");
  tolq::testing::Click(tolq::testing::OnTreeRow(tree, row), MouseButton::kRight);
  EXPECT_NE(menuShown(), nullptr) << "no class menu on the class's row";
  ASSERT_TRUE(closeMenu());

  // The class's symbol shows its list; its inherited lines are drawn magenta.
  const tolq::testing::ClassListShown list = tolq::testing::WaitForClassList(program_, frame);
  ASSERT_NE(list.view, nullptr) << "the class's symbol did not open or drew no list";
  const POINT onLine = list.onLine;

  // A right click on a line: the list's menu; "Eingang hinzufügen ..." stands fifth from its end.
  struct Way {
    const char* name;
    const char* input;  // the input it adds
    void (*open)(POINT);
  };
  const Way ways[] = {
      {"right click", "IN_Maus", [](POINT at) { tolq::testing::Click(at, MouseButton::kRight); }},
      {"menu key", "IN_Taste", [](POINT at) {
         tolq::testing::Click(POINT{at.x, at.y - 24});  // the symbol's window takes the keyboard
         tolq::testing::PressKey(VK_APPS);
       }},
  };
  for (const Way& way : ways) {
    SCOPED_TRACE(way.name);
    const std::string name = way.input;
    HWND dialog = tolq::testing::ClassListCommandDialog(
        program_, [&] { way.open(onLine); }, tolq::testing::ClassListCommand::kAddInput, "Neue Eingangsfunktion");
    ASSERT_NE(dialog, nullptr) << "the menu's command did not open the input's dialog";
    SetDlgItemTextA(dialog, IDC_DSG_FUNCTION_NAME, name.c_str());
    SetDlgItemTextA(dialog, IDC_DSG_FUNCTION_PIN, name.substr(3).c_str());
    PostMessageA(dialog, WM_COMMAND, IDOK, 0);
    ASSERT_TRUE(WaitGone(dialog));
    PostMessageA(frame, WM_COMMAND, MAKEWPARAM(IDC_DSG_SAVE, 0), 0);
    EXPECT_NE(program_.WaitFor([&] {
      return folder_.Read("Zaehler.mdd").find(name) != std::string::npos ? frame : nullptr;
    }, kDesignerStepWait), nullptr) << name << " was not added to the class";
  }
  EXPECT_TRUE(program_.Close(frame));
}

// A copy of the program with the stand-in registration library beside it: the library is
// called once at a start, not at all in the run mode ("/r"); without the library the designer
// starts without a word.
TEST_F(DesignerProgramTest, RegistersNewLibrariesOnceAtStartOutsideTheRunMode) {
  const std::string copy = folder_.Path("ModanDesigner.exe");
  ASSERT_TRUE(CopyFileA((StageFolder() + "\\ModanDesigner.exe").c_str(), copy.c_str(), FALSE));
  const std::string library = folder_.Path("TolqReg.dll");
  const std::string standIn = tolq::testing::WindowsPath(TOLQ_TOLQREG_STANDIN);
  ASSERT_TRUE(CopyFileA(standIn.c_str(), library.c_str(), FALSE)) << standIn;
  struct Run {
    const char* arguments;
    std::size_t calls;
  };
  for (const Run& run : {Run{" /r", 0}, Run{"", 1}}) {
    SCOPED_TRACE(run.arguments);
    DeleteFileA(folder_.Path("TolqReg.log").c_str());
    ASSERT_TRUE(program_.StartCommandLine("\"" + copy + "\"" + run.arguments));
    // The libraries are registered before the frame is made.
    HWND frame = program_.WaitFor(
        [&] { return tolq::testing::FindHiddenOrShownProcessWindow(program_.Id(), kFrameClass); }, kStartWait);
    ASSERT_NE(frame, nullptr) << "no frame within " << kStartWait / 1000 << " s; the copy is " << program_.State();
    const std::string log = folder_.Read("TolqReg.log");
    EXPECT_EQ(static_cast<std::size_t>(std::count(log.begin(), log.end(), '\n')), run.calls) << log;
    EXPECT_TRUE(program_.Close(frame)) << program_.State();
  }

  ASSERT_TRUE(DeleteFileA(library.c_str()));
  ASSERT_TRUE(program_.StartCommandLine("\"" + copy + "\""));
  HWND frame = program_.WaitFor([&] { return FindProcessWindow(program_.Id(), kFrameClass); }, kStartWait);
  ASSERT_NE(frame, nullptr) << "no frame without the registration library; the copy is " << program_.State();
  EXPECT_TRUE(WaitForTitle(frame, "Modan Designer")) << WindowTextOf(frame);
  EXPECT_EQ(FindProcessWindow(program_.Id(), kDialogClass), nullptr) << "a box was shown";
  EXPECT_TRUE(program_.Close(frame)) << program_.State();
}

// Started in a folder that holds a library (a folder of descriptions someone sent), the program
// never loads it by its name.
TEST_F(DesignerProgramTest, ALibraryInTheCurrentDirectoryIsNeverLoadedByItsName) {
  tolq::testing::PlantedLibrary planted;
  ASSERT_TRUE(planted.Planted());
  ASSERT_EQ(planted.LoadedByThisProcess(), std::optional<bool>(true)) << "a search of the current directory finds it";
  ASSERT_TRUE(planted.StartIn(StageFolder() + "\\ModanDesigner.exe", "", kStartWait));
  EXPECT_EQ(tolq::testing::PlantedLibrary::LoadedBy(planted.Process().hProcess), std::optional<bool>(false));
}

}  // namespace
