// The frame's command that builds the active diagram into an ActiveX control: without the
// control stub in the program folder it only tells so; with it the wizard runs, the save box
// asks for the control under its own title, filter and folder setting, and the built control
// (a copy of the stub with its marker patched) is reported. A cancelled wizard ends the
// command quietly. The stub is put into the program folder for the test only, so the test
// runs alone.
#include <windows.h>
#include <prsht.h>

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "ActiveXWizard.h"
#include "CommandFixture.h"
#include "FileBoxDriver.h"
#include "Handles.h"
#include "ServiceSettings.h"
#include "SheetDriver.h"

namespace {

using tolq::testing::FileBoxNameField;
using tolq::testing::MessageBoxCapture;
using tolq::testing::SheetDriver;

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

BOOL CALLBACK FindSheetWindow(HWND window, LPARAM out) {
  if (IsWindowVisible(window) && SendMessageA(window, PSM_GETCURRENTPAGEHWND, 0, 0)) {
    *reinterpret_cast<HWND*>(out) = window;
    return FALSE;
  }
  return TRUE;
}

BOOL CALLBACK FindFileBoxWindow(HWND window, LPARAM out) {
  char className[16] = {};
  GetClassNameA(window, className, sizeof className);
  if (IsWindowVisible(window) && std::string(className) == "#32770" && FileBoxNameField(window)) {
    *reinterpret_cast<HWND*>(out) = window;
    return FALSE;
  }
  return TRUE;
}

HWND FindThreadWindow(WNDENUMPROC match) {
  HWND found = nullptr;
  EnumThreadWindows(GetCurrentThreadId(), match, reinterpret_cast<LPARAM>(&found));
  return found;
}

class ControlBuildCommand : public tolq::testing::CommandFixture {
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
    DeleteFileA((stubFolder_ + "\\axstub.stu").c_str());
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

  std::string stubFolder_;
  std::string target_;
  SymbolRecord symbol_{};
};

TEST_F(ControlBuildCommand, WithoutTheStubTheCommandOnlyTellsSo) {
  OpenDocument();
  MessageBoxCapture boxes;
  EXPECT_EQ(Command(IDC_BUILD_ACTIVEX), 0);
  ASSERT_EQ(boxes.Boxes().size(), 1u);
  EXPECT_EQ(boxes.Boxes()[0].text, kBuilderMissing);
  EXPECT_EQ(WizardModel(), nullptr);
}

TEST_F(ControlBuildCommand, TheWizardAndTheSaveBoxLeadToTheBuiltControl) {
  InstallStub();
  OpenDocument();
  MessageBoxCapture boxes;
  std::string title;
  std::string proposed;
  std::string filter;
  SheetDriver driver({
      [&] {
        driver.sheet = FindThreadWindow(FindSheetWindow);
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
        HWND box = FindThreadWindow(FindFileBoxWindow);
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

TEST_F(ControlBuildCommand, ACancelledWizardEndsTheCommandQuietly) {
  InstallStub();
  OpenDocument();
  MessageBoxCapture boxes;
  SheetDriver driver({
      [&] {
        driver.sheet = FindThreadWindow(FindSheetWindow);
        ASSERT_NE(driver.sheet, nullptr);
        PostMessageA(driver.sheet, PSM_PRESSBUTTON, PSBTN_CANCEL, 0);
      },
  });
  EXPECT_EQ(Command(IDC_BUILD_ACTIVEX), 0);
  EXPECT_TRUE(boxes.Boxes().empty());
  EXPECT_EQ(GetFileAttributesA(target_.c_str()), INVALID_FILE_ATTRIBUTES);
}

}  // namespace
