// The component builders chosen as a user chooses them: the keys of the frame's own menu
// ("&Datei", then the builder's popup and item, as the menu shows them once the stubs are
// installed), on a real diagram of the registered engine, the real save box answered with a
// folder of the user's choice whose name has a blank. What is built lands there: the control
// with its settings beside the diagram, the module after the module tool's runs, the dynamic
// link module with its generated sources. The stubs and the tool's stand-in are put into the
// program folder for the test only, so the test runs alone.
#include <windows.h>
#include <prsht.h>

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "testing/framework/FileBoxDriver.h"
#include "testing/framework/MessageBoxCapture.h"
#include "PinnedDiagram.h"
#include "ProgramFrame.h"
#include "ScopedAppState.h"
#include "testing/framework/SheetDriver.h"
#include "testing/framework/ShownWindows.h"
#include "testing/framework/ThreadWindows.h"
#include "testing/framework/TypeLibraryReadBack.h"
#include "ide/builders/ActiveXWizard.h"
#include "ide/builders/ApplicationBuilder.h"
#include "ide/core/AppState.h"
#include "ide/core/DocumentRecord.h"
#include "ide/core/IdeRes.h"
#include "ide/documents/Documents.h"
#include "ide/shell/MenuSetup.h"
#include "ide/core/ServiceSettings.h"

namespace {

using tolq::testing::FileBoxNameField;
using tolq::testing::kThreadDialogClass;
using tolq::testing::kThreadMenuClass;
using tolq::testing::MessageBoxCapture;
using tolq::testing::SheetDriver;
using tolq::testing::VisibleThreadWindows;
using tolq::testing::WindowTextOf;

constexpr DWORD kGiveUpMs = 120000;
constexpr UINT kTestMenuPosition = 4;  // the "&Test" popup the program removes at start
constexpr char kPropertiesTitle[] = "Modul-Eigenschaften";
constexpr char kFileMenuKey = 'd';
constexpr char kBuildTitle[] = "Tolq-Applikation erstellen";
constexpr char kProposedName[] = "SorvalControl";  // the wizard's name for the library and class

std::string WindowsPath(std::string path) {
  for (char& c : path)
    if (c == '/')
      c = '\\';
  return path.rfind('\\', 0) == 0 ? "Z:" + path : path;
}

std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

bool Exists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

void Press(HWND box, int button) {
  PostMessageA(box, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(box, button)));
}

// One build chosen from the menu: the keys after "&Datei" and the command they choose, the
// stub it needs, what the user is asked (the wizard or the module properties) and the save
// box's title, the file the user names, what the last box says.
struct MenuBuild {
  const char* name;
  char popupKey;
  char itemKey;
  UINT command;
  const char* stub;
  bool wizard;
  const char* fileBoxTitle;
  const char* chosenName;
  const char* donePrefix;
};

class BuildMenuEndToEnd : public tolq::testing::ProgramFrameTest {
 protected:
  void SetUp() override {
    ProgramFrameTest::SetUp();
    stubFolder_ = ModuleFolder(App().instance) + "stub";
    char temp[MAX_PATH] = {};
    GetTempPathA(MAX_PATH, temp);
    diagramFolder_ = std::string(temp) + "tolq-baumenue-" + std::to_string(GetCurrentProcessId());
    chosenFolder_ = diagramFolder_ + "\\Meine Bausteine";
    CreateDirectoryA(diagramFolder_.c_str(), nullptr);
    CreateDirectoryA(chosenFolder_.c_str(), nullptr);
    diagramPath_ = diagramFolder_ + "\\regler.wvr";

    CreateDirectoryA(stubFolder_.c_str(), nullptr);
    ASSERT_TRUE(CopyFileA(WindowsPath(TOLQ_AXSTUB_STANDIN).c_str(), (stubFolder_ + "\\axstub.stu").c_str(), FALSE));
    ASSERT_TRUE(CopyFileA(WindowsPath(TOLQ_FIXMOD_STANDIN).c_str(), (stubFolder_ + "\\fixmod.exe").c_str(), FALSE));
    // The module stubs: the marker once and one blank icon run in arbitrary bytes.
    std::string stub(600, '\x11');
    stub.replace(40, kStubMarkerSize, kUnpatchedStubMarker);
    stub.replace(80, kIconPixelRunSize / 32, kIconPixelRunSize / 32, '\xFF');
    for (const char* file : {"mod68k.stu", "dlmx86.stu"})
      std::ofstream(stubFolder_ + "\\" + file, std::ios::binary) << stub;

    // A real diagram with named pins, saved where the user keeps it and opened as a document.
    {
      tolq::ComPtr<EngineInstance> diagram = tolq::testing::MakePinnedDiagram(
          "regler.wvr", {{"Start Wert", FORMAT_INTEGER}, {"Setzen", FORMAT_FLOAT}}, {{"Fertig", FORMAT_IMPULS}});
      ASSERT_TRUE(diagram);
      ASSERT_EQ(diagram->Save(diagramPath_.c_str()), 0);
    }
    ASSERT_EQ(OpenDocument(diagramPath_.c_str(), OpenPlacement{}), 0);
    ASSERT_NE(FirstDocumentRecord(), nullptr);

    // The program's menu as its start leaves it with these stubs.
    menu_ = LoadMenuA(App().instance, MAKEINTRESOURCEA(IDM_MAINMENU));
    ASSERT_NE(menu_, nullptr);
    DeleteMenu(menu_, kTestMenuPosition, MF_BYPOSITION);
    PruneBuilderMenus(menu_, PresentStubs(ModuleFolder(App().instance)));
    App().frameMenu = menu_;
    SetMenu(frame_.get(), menu_);
    ShowWindow(frame_.get(), SW_SHOWNORMAL);
    SetForegroundWindow(frame_.get());
  }

  void TearDown() override {
    DeleteWizardModel();
    SetMenu(frame_.get(), nullptr);
    App().frameMenu = nullptr;
    DestroyMenu(menu_);
    ProgramFrameTest::TearDown();
    for (const char* file : {"axstub.stu", "mod68k.stu", "dlmx86.stu", "fixmod.exe", "fixmod.log"})
      DeleteFileA((stubFolder_ + "\\" + file).c_str());
    RemoveDirectoryA(stubFolder_.c_str());
    for (const std::string& folder : {chosenFolder_, diagramFolder_}) {
      WIN32_FIND_DATAA found{};
      HANDLE search = FindFirstFileA((folder + "\\*").c_str(), &found);
      if (search != INVALID_HANDLE_VALUE) {
        do
          DeleteFileA((folder + "\\" + found.cFileName).c_str());
        while (FindNextFileA(search, &found));
        FindClose(search);
      }
    }
    RemoveDirectoryA(chosenFolder_.c_str());
    RemoveDirectoryA(diagramFolder_.c_str());
  }

  // Chooses the build from the frame's menu with the keys a user types and answers what opens
  // then: the wizard (finished as it stands), the save box (the chosen path), the module
  // properties (OK). Returns once the command has ended.
  void ChooseFromMenu(const MenuBuild& build, const std::string& chosenPath) {
    MessageBoxCapture boxes;
    enum class Stage { kOpenMenu, kOpenPopup, kChooseItem, kAnswer } stage = Stage::kOpenMenu;
    const DWORD start = GetTickCount();
    bool ended = false;
    SheetDriver driver({}, [&] {
      const size_t menus = VisibleThreadWindows(kThreadMenuClass).size();
      switch (stage) {
        case Stage::kOpenMenu:
          PostMessageA(frame_.get(), WM_SYSCOMMAND, SC_KEYMENU, kFileMenuKey);
          stage = Stage::kOpenPopup;
          return;
        case Stage::kOpenPopup:
          if (menus == 1) {
            PostMessageA(frame_.get(), WM_CHAR, build.popupKey, 0);
            stage = Stage::kChooseItem;
          }
          return;
        case Stage::kChooseItem:
          if (menus == 2) {
            PostMessageA(frame_.get(), WM_CHAR, build.itemKey, 0);
            stage = Stage::kAnswer;
          }
          return;
        case Stage::kAnswer:
          break;
      }
      if (HWND sheet = tolq::testing::FindThreadSheet()) {
        if (!seenWizard_)
          PostMessageA(sheet, PSM_PRESSBUTTON, PSBTN_FINISH, 0);
        seenWizard_ = true;
      } else if (HWND properties = FindWindowA(kThreadDialogClass, kPropertiesTitle);
                 properties && IsWindowVisible(properties)) {
        if (!seenProperties_)
          Press(properties, IDOK);
        seenProperties_ = true;
      } else {
        for (HWND box : VisibleThreadWindows(kThreadDialogClass)) {
          HWND name = FileBoxNameField(box);
          if (!name || !fileBoxTitle_.empty())
            continue;
          fileBoxTitle_ = WindowTextOf(box);
          SetWindowTextA(name, chosenPath.c_str());
          Press(box, IDOK);
        }
      }
      if (GetTickCount() - start > kGiveUpMs)  // what cannot be driven fails the test
        for (HWND box : VisibleThreadWindows(kThreadDialogClass))
          PostMessageA(box, WM_COMMAND, IDCANCEL, 0);
    });
    // The program's loop: the menu runs inside it and posts the chosen command to the frame,
    // whose handling (the boxes and the build) has ended when the dispatch returns.
    while (!ended && GetTickCount() - start < kGiveUpMs + 10000) {
      MSG message;
      if (!PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
        continue;
      }
      TranslateMessage(&message);
      DispatchMessageA(&message);
      ended = message.hwnd == frame_.get() && message.message == WM_COMMAND && LOWORD(message.wParam) == build.command;
    }
    ASSERT_TRUE(ended) << "the menu did not choose the command";
    EXPECT_EQ(seenWizard_, build.wizard);
    EXPECT_EQ(seenProperties_, !build.wizard);
    EXPECT_EQ(fileBoxTitle_, build.fileBoxTitle);
    ASSERT_EQ(boxes.Boxes().size(), 1u) << "the command's only box is its report";
    EXPECT_EQ(boxes.Boxes()[0].text.rfind(build.donePrefix, 0), 0u) << boxes.Boxes()[0].text;
  }

  std::string stubFolder_;
  std::string diagramFolder_;
  std::string chosenFolder_;
  std::string diagramPath_;
  HMENU menu_ = nullptr;
  bool seenWizard_ = false;
  bool seenProperties_ = false;
  std::string fileBoxTitle_;
  tolq::testing::ScopedAppState appState_;
};

TEST_F(BuildMenuEndToEnd, EachBuilderChosenFromTheMenuBuildsWhereTheUserChose) {
  const MenuBuild builds[] = {
      {"ActiveX", 'k', 'c', IDC_BUILD_ACTIVEX, "axstub.stu", true, "ActiveX Control erstellen",
       "Regler Control.dll", "Das ActiveX Control wurde erfolgreich erstellt."},
      {"OS-9", 'e', 'o', IDC_BUILD_OS9, "mod68k.stu", false, kBuildTitle, "regler modul",
       "Die Applikation wurde erfolgreich"},
      {"DLM", 'k', 'd', IDC_BUILD_DLM, "dlmx86.stu", false, kBuildTitle, "regler dlm",
       "Das Tolq Dynamic Link Module (DLM) wurde erfolgreich"},
  };
  // With the stubs installed the menu offers every builder.
  for (UINT command : {IDC_BUILD_ACTIVEX, IDC_BUILD_OS9, IDC_BUILD_DLM})
    EXPECT_NE(GetMenuState(menu_, command, MF_BYCOMMAND), static_cast<UINT>(-1)) << command;

  for (const MenuBuild& build : builds) {
    SCOPED_TRACE(build.name);
    seenWizard_ = seenProperties_ = false;
    fileBoxTitle_.clear();
    DeleteFileA((stubFolder_ + "\\fixmod.log").c_str());
    const std::string chosen = chosenFolder_ + "\\" + build.chosenName;
    ChooseFromMenu(build, chosen);
    EXPECT_TRUE(Exists(chosen)) << chosen;
    const std::string image = ReadBytes(chosen);
    EXPECT_GT(image.size(), ReadBytes(stubFolder_ + "\\" + build.stub).size());
    EXPECT_FALSE(Exists(diagramFolder_ + "\\" + build.chosenName)) << "not beside the diagram";
  }

  // The control: the wizard's settings lie beside the diagram, the control where it was put.
  EXPECT_TRUE(Exists(diagramFolder_ + "\\regler.axc"));
  const std::string control = ReadBytes(chosenFolder_ + "\\Regler Control.dll");
  EXPECT_NE(control.find("ZZZSORVAZZZSORVA"), std::string::npos);
  // The wizard finished as it opened: the library and the class under the proposed name.
  const tolq::testing::ReadBack library = tolq::testing::ReadLibrary(chosenFolder_ + "\\Regler Control.dll", kProposedName);
  EXPECT_EQ(library.libraryName, kProposedName);
  EXPECT_EQ(library.kinds.count(kProposedName), 1u);
  EXPECT_EQ(library.major, 1);
  EXPECT_EQ(library.minor, 0);

  // The modules: the tool ran on the module being made in the chosen folder, and the
  // module's name, each one argument for all the blank in them; the dynamic link module's
  // sources lie beside it.
  std::istringstream log(ReadBytes(stubFolder_ + "\\fixmod.log"));
  std::vector<std::string> lines;
  for (std::string line; std::getline(log, line);)
    lines.push_back(line);
  ASSERT_EQ(lines.size(), 6u);
  const std::string quoted = "\"" + chosenFolder_ + "\\";
  EXPECT_NE(lines.front().find("-un=\"regler dlm\" " + quoted), std::string::npos) << lines.front();
  EXPECT_NE(lines.back().find("-us=4 " + quoted), std::string::npos) << lines.back();
  for (const char* suffix : {".h", ".cpp"})
    EXPECT_TRUE(Exists(chosenFolder_ + "\\regler dlm" + suffix)) << suffix;
}

}  // namespace
