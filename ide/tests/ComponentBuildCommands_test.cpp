// The frame's commands that build the active diagram into an ActiveX control, an OS-9 module
// or a dynamic link module. The control: without the control stub in the program folder the
// command only tells so; with it the wizard runs, the save box asks for the control under its
// own title, filter and folder setting, and the built control (a copy of the stub with its
// marker patched) is reported; a cancelled wizard ends the command quietly. The modules: the
// save box, the module properties, the module tool's runs and the report. The stubs and the
// tool's stand-in are put into the program folder for the test only, so the test runs alone.
#include <windows.h>
#include <prsht.h>

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "CommandFixture.h"
#include "testing/framework/FileBoxDriver.h"
#include "base/Handles.h"
#include "testing/framework/SheetDriver.h"
#include "ide/builders/ActiveXWizard.h"
#include "ide/builders/ApplicationBuilder.h"
#include "ide/core/ServiceSettings.h"

namespace {

using tolq::testing::FileBoxNameField;
using tolq::testing::MessageBoxCapture;
using tolq::testing::SheetDriver;

constexpr DWORD kGiveUpMs = 60000;
constexpr char kControlMarkerPrefix[] = "ZZZSORVAZZZSORVA";
constexpr char kBuilderMissing[] = "Auf Ihrem System ist kein ActiveX-Builder installiert.";
constexpr char kBuildDonePrefix[] = "Das ActiveX Control wurde erfolgreich erstellt.";

std::string WindowsPath(std::string path) {
  for (char& c : path)
    if (c == '/')
      c = '\\';
  return path.rfind('/', 0) == 0 || path.rfind('\\', 0) == 0 ? "Z:" + path : path;
}

std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The shown file box of this thread, or null.
HWND ShownFileBox() {
  return tolq::testing::FindThreadDialogWhere([](HWND box) { return FileBoxNameField(box) != nullptr; });
}

class ComponentBuildCommands : public tolq::testing::CommandFixture {
 protected:
  void SetUp() override {
    CommandFixture::SetUp();
    stubFolder_ = ModuleFolder(App().instance) + "stub";
    char temp[MAX_PATH] = {};
    GetTempPathA(MAX_PATH, temp);
    target_ = std::string(temp) + "tolq-control.dll";
    DeleteFileA(target_.c_str());
  }
  void TearDown() override {
    for (const char* file : {"axstub.stu", "mod68k.stu", "dlmx86.stu", "fixmod.exe", "fixmod.log"})
      DeleteFileA((stubFolder_ + "\\" + file).c_str());
    for (const char* suffix : {".h", ".cpp"})
      DeleteFileA((target_ + suffix).c_str());
    RemoveDirectoryA(stubFolder_.c_str());
    DeleteFileA(target_.c_str());
    DeleteWizardModel();
    CommandFixture::TearDown();
    if (symbol_.bitmap)
      DeleteObject(symbol_.bitmap);
  }

  // The stub in the program folder, and a diagram with a symbol whose data the engine writes.
  void InstallStub() {
    tolq::WindowDc screen(nullptr);
    symbol_.bitmap = CreateCompatibleBitmap(screen.get(), 32, 32);
    symbol_.width = symbol_.height = 32;
    root_.symbol = &symbol_;
    instance_.SetResult(tolq::testing::FakeEngineInstance::kWriteToFile, ENGINE_OK);
    CreateDirectoryA(stubFolder_.c_str(), nullptr);
    ASSERT_TRUE(CopyFileA(WindowsPath(TOLQ_AXSTUB_STANDIN).c_str(), (stubFolder_ + "\\axstub.stu").c_str(), FALSE));
  }

  // An OS-9 stub with the marker once and one blank icon run, and the module tool.
  void InstallModuleStub(const char* file) {
    InstallStub();
    std::string stub(600, '\x11');
    stub.replace(40, kStubMarkerSize, kUnpatchedStubMarker);
    stub.replace(80, kIconPixelRunSize / 32, kIconPixelRunSize / 32, '\xFF');
    std::ofstream(stubFolder_ + "\\" + file, std::ios::binary) << stub;
    ASSERT_TRUE(CopyFileA(WindowsPath(TOLQ_FIXMOD_STANDIN).c_str(), (stubFolder_ + "\\fixmod.exe").c_str(), FALSE));
  }

  std::string stubFolder_;
  std::string target_;
  SymbolRecord symbol_{};
};

TEST_F(ComponentBuildCommands, WithoutTheStubTheCommandOnlyTellsSo) {
  OpenDocument();
  MessageBoxCapture boxes;
  EXPECT_EQ(Command(IDC_BUILD_ACTIVEX), 0);
  ASSERT_EQ(boxes.Boxes().size(), 1u);
  EXPECT_EQ(boxes.Boxes()[0].text, kBuilderMissing);
  EXPECT_EQ(WizardModel(), nullptr);
}

TEST_F(ComponentBuildCommands, TheWizardAndTheSaveBoxLeadToTheBuiltControl) {
  InstallStub();
  OpenDocument();
  MessageBoxCapture boxes;
  std::string title;
  std::string proposed;
  std::string filter;
  SheetDriver driver({
      [&] {
        driver.sheet = tolq::testing::FindThreadSheet();
        ASSERT_NE(driver.sheet, nullptr);
        HWND page = reinterpret_cast<HWND>(SendMessageA(driver.sheet, PSM_GETCURRENTPAGEHWND, 0, 0));
        SetDlgItemTextA(page, IDC_AX_LIBRARY_NAME, "TolqBib");
        SetDlgItemTextA(page, IDC_AX_CLASS_NAME, "TolqCtl");
        SetDlgItemTextA(page, IDC_AX_VERSION, "2.5");
        PostMessageA(driver.sheet, PSM_PRESSBUTTON, PSBTN_NEXT, 0);
      },
      [&] { PostMessageA(driver.sheet, PSM_PRESSBUTTON, PSBTN_NEXT, 0); },
      [&] { PostMessageA(driver.sheet, PSM_PRESSBUTTON, PSBTN_NEXT, 0); },
      [&] { PostMessageA(driver.sheet, PSM_PRESSBUTTON, PSBTN_FINISH, 0); },
      [&] {
        HWND box = ShownFileBox();
        ASSERT_NE(box, nullptr);
        char text[MAX_PATH] = {};
        GetWindowTextA(box, text, sizeof text);
        title = text;
        GetWindowTextA(FileBoxNameField(box), text, sizeof text);
        proposed = text;
        GetDlgItemTextA(box, cmb1, text, sizeof text);
        filter = text;
        SetWindowTextA(FileBoxNameField(box), target_.c_str());
        PostMessageA(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(box, IDOK)));
      },
  });
  EXPECT_EQ(Command(IDC_BUILD_ACTIVEX), 0);
  EXPECT_EQ(title, "ActiveX Control erstellen");
  EXPECT_EQ(proposed, "a");
  EXPECT_EQ(filter, "ActiveX-Controls *.dll");
  ASSERT_NE(WizardModel(), nullptr);
  EXPECT_STREQ(WizardModel()->className, "TolqCtl");

  // The last box reports the build; a type-library box may come before it, as the maker
  // cannot describe the recording diagram.
  ASSERT_FALSE(boxes.Boxes().empty());
  EXPECT_EQ(boxes.Boxes().back().text.rfind(kBuildDonePrefix, 0), 0u) << boxes.Boxes().back().text;
  const std::string control = ReadBytes(target_);
  EXPECT_NE(control.find(kControlMarkerPrefix), std::string::npos);
  std::string folder = ReadTextSetting("ActiveXGenDir");
  std::string expectedFolder = target_.substr(0, target_.find_last_of('\\') + 1);
  EXPECT_STREQ(CharLowerA(folder.data()), CharLowerA(expectedFolder.data()));
}

TEST_F(ComponentBuildCommands, ACancelledWizardEndsTheCommandQuietly) {
  InstallStub();
  OpenDocument();
  MessageBoxCapture boxes;
  SheetDriver driver({
      [&] {
        driver.sheet = tolq::testing::FindThreadSheet();
        ASSERT_NE(driver.sheet, nullptr);
        PostMessageA(driver.sheet, PSM_PRESSBUTTON, PSBTN_CANCEL, 0);
      },
  });
  EXPECT_EQ(Command(IDC_BUILD_ACTIVEX), 0);
  EXPECT_TRUE(boxes.Boxes().empty());
  EXPECT_EQ(GetFileAttributesA(target_.c_str()), INVALID_FILE_ATTRIBUTES);
}

TEST_F(ComponentBuildCommands, ModuleCommandsAskForTheTargetAndThePropertiesAndRunTheTool) {
  struct Case {
    int command;
    const char* stub;
    const char* filter;
    const char* lastOption;  // null: the properties are cancelled and the tool never runs
    const char* reportPrefix;
  };
  const Case cases[] = {
      {IDC_BUILD_OS9, "mod68k.stu", "Tolq Modules (OS/9 68K) *.*", "-us=4096", "Die Applikation wurde erfolgreich"},
      {IDC_BUILD_DLM, "dlmx86.stu", "Tolq Dynamic Link Modules (OS/9 x86) *.*", "-us=4",
       "Das Tolq Dynamic Link Module (DLM) wurde erfolgreich"},
      {IDC_BUILD_OS9, "mod68k.stu", "Tolq Modules (OS/9 68K) *.*", nullptr, "Applikation konnte nicht erstellt werden!"},
  };
  OpenDocument();
  for (const Case& test : cases) {
    SCOPED_TRACE(test.stub);
    InstallModuleStub(test.stub);
    MessageBoxCapture boxes;
    std::string filter;
    bool propertiesShown = false;
    // Each tick answers what is open: the save box once, then the module properties.
    bool targetChosen = false;
    const DWORD start = GetTickCount();
    SheetDriver driver({}, [&] {
      if (!targetChosen) {
        if (HWND box = ShownFileBox(); box && FileBoxNameField(box)) {
          char text[MAX_PATH] = {};
          GetDlgItemTextA(box, cmb1, text, sizeof text);
          filter = text;
          SetWindowTextA(FileBoxNameField(box), target_.c_str());
          PostMessageA(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(box, IDOK)));
          targetChosen = true;
        }
      } else if (HWND properties = FindWindowA("#32770", "Modul-Eigenschaften");
                 properties && IsWindowVisible(properties) && !propertiesShown) {
        propertiesShown = true;
        const int button = test.lastOption ? IDOK : IDCANCEL;
        PostMessageA(properties, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED),
                     reinterpret_cast<LPARAM>(GetDlgItem(properties, button)));
      }
      if (GetTickCount() - start > kGiveUpMs)  // a box that cannot be driven fails the test
        if (HWND box = tolq::testing::FindAnyThreadDialog())
          PostMessageA(box, WM_COMMAND, IDCANCEL, 0);
    });
    EXPECT_EQ(Command(test.command), 0);
    EXPECT_EQ(filter, test.filter);
    EXPECT_TRUE(propertiesShown);
    if (!test.lastOption) {
      EXPECT_FALSE(std::ifstream(stubFolder_ + "\\fixmod.log").good());
      EXPECT_EQ(GetFileAttributesA(target_.c_str()), INVALID_FILE_ATTRIBUTES);
      ASSERT_EQ(boxes.Boxes().size(), 1u);
      EXPECT_EQ(boxes.Boxes().back().text, test.reportPrefix);
      DeleteFileA((stubFolder_ + "\\" + test.stub).c_str());
      continue;
    }
    std::istringstream log(ReadBytes(stubFolder_ + "\\fixmod.log"));
    std::vector<std::string> lines;
    for (std::string line; std::getline(log, line);)
      lines.push_back(line);
    ASSERT_EQ(lines.size(), 6u);
    // The tool worked on the module being made beside the target, which replaced the target.
    const std::string besideTarget = "\"" + target_.substr(0, target_.find_last_of('\\') + 1);
    EXPECT_NE(lines.back().find(std::string(test.lastOption) + " " + besideTarget), std::string::npos) << lines.back();
    ASSERT_FALSE(boxes.Boxes().empty());
    EXPECT_EQ(boxes.Boxes().back().text.rfind(test.reportPrefix, 0), 0u) << boxes.Boxes().back().text;
    const std::string image = ReadBytes(target_);
    ASSERT_GE(image.size(), 8u);
    EXPECT_EQ(image.substr(image.size() - 4), std::string(4, '\0'));
    // The next case's save box would ask before overwriting.
    for (const std::string& file : {stubFolder_ + "\\" + test.stub, stubFolder_ + "\\fixmod.log", target_})
      DeleteFileA(file.c_str());
  }
}

}  // namespace
