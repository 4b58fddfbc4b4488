// The library settings dialogs in the designer's frame made in the test, through the frame's
// commands and the dialogs' real procedures: the compiler radios, a stored compiler without a
// visible radio kept, the project options' interplay, the vendor data taken on OK.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "DesignerFrameFixture.h"
#include "MessageBoxCapture.h"
#include "designer/DesignerRes.h"
#include "designer/program/SettingsDialogs.h"
#include "ide/tests/DialogDriver.h"

namespace {

using namespace tolq::designer;
using tolq::testing::DialogDriver;
using tolq::testing::MessageBoxCapture;

constexpr std::int32_t kCompilerBorland = 2;
constexpr std::int32_t kCompilerDevStudio60 = 5;

TEST(SettingsDialogs, EachCompilerHasItsRadio) {
  const struct {
    std::int32_t compiler;
    int radio;
  } cases[] = {
      {1, IDC_DSG_COMPILER_DS42},    {3, IDC_DSG_COMPILER_DS50},    {5, IDC_DSG_COMPILER_DS60},
      {6, IDC_DSG_COMPILER_NET2002}, {7, IDC_DSG_COMPILER_NET2003}, {8, IDC_DSG_COMPILER_NET2005},
      {kCompilerBorland, 0},         {kCompilerHawk, 0},            {0, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CompilerRadio(c.compiler), c.radio) << c.compiler;
    if (c.radio) {
      EXPECT_EQ(CompilerOfRadio(c.radio), c.compiler);
    }
  }
  EXPECT_EQ(CompilerOfRadio(IDC_DSG_COMPILER_BORLAND), 0);
}

class SettingsDialogsTest : public DesignerFrameFixture {
 protected:
  // A new document with one user class, its marks and the document's change mark cleared.
  CDllDesc& NewDocument() {
    SendMessageA(frame_, WM_COMMAND, MAKEWPARAM(IDC_DSG_NEW, 0), 0);
    CDllDesc& doc = *Designer().document;
    user_ = doc.NewClass(doc.FindClass(kClassElemObjectUI), doc.NextClassId());
    for (CElemDesc* cls : doc.classes.As<CElemDesc>())
      cls->flags &= ~kClassRegenerate;
    doc.state &= ~kDocChanged;
    return doc;
  }
  void RunFrameCommand(UINT command, const DialogDriver::Action& action) {
    DialogDriver driver(action);
    SendMessageA(frame_, WM_COMMAND, MAKEWPARAM(command, 0), 0);
    EXPECT_TRUE(driver.Found()) << "the dialog of command " << command << " did not show";
  }
  static bool Checked(HWND dialog, int control) { return IsDlgButtonChecked(dialog, control) == BST_CHECKED; }

  CElemDesc* user_ = nullptr;
};

TEST_F(SettingsDialogsTest, AStoredCompilerWithoutAVisibleRadioIsKept) {
  CDllDesc& doc = NewDocument();
  doc.dllData.compiler = kCompilerBorland;
  int checked = -1;
  RunFrameCommand(IDC_DSG_LIBRARY_DATA, [&](HWND dialog, int) {
    checked = 0;
    for (int radio : {IDC_DSG_COMPILER_DS42, IDC_DSG_COMPILER_BORLAND, IDC_DSG_COMPILER_DS50, IDC_DSG_COMPILER_DS60,
                      IDC_DSG_COMPILER_NET2002, IDC_DSG_COMPILER_NET2003, IDC_DSG_COMPILER_NET2005})
      checked += Checked(dialog, radio) ? 1 : 0;
    DialogDriver::Press(dialog, IDOK);
    return true;
  });
  EXPECT_EQ(checked, 0);
  EXPECT_EQ(doc.dllData.compiler, kCompilerBorland);
  EXPECT_FALSE(doc.state & kDocChanged);
  EXPECT_EQ(user_->flags & kClassRegenerate, 0u) << "no class is marked";

  // Another compiler chosen: taken, the user classes marked for their sources.
  RunFrameCommand(IDC_DSG_LIBRARY_DATA, [&](HWND dialog, int) {
    CheckRadioButton(dialog, IDC_DSG_COMPILER_DS42, IDC_DSG_COMPILER_NET2005, IDC_DSG_COMPILER_DS60);
    DialogDriver::Press(dialog, IDC_DSG_COMPILER_DS60);
    SetDlgItemTextA(dialog, IDC_DSG_LIBRARY_COMMENT, "Zaehlerbibliothek");
    DialogDriver::Press(dialog, IDOK);
    return true;
  });
  EXPECT_EQ(doc.dllData.compiler, kCompilerDevStudio60);
  EXPECT_EQ(doc.dllData.comment, "Zaehlerbibliothek");
  EXPECT_TRUE(doc.state & kDocChanged);
  EXPECT_TRUE(user_->flags & kClassSources);
}

TEST_F(SettingsDialogsTest, TheMfcOptionTakesTheProjectUpdateWithIt) {
  CDllDesc& doc = NewDocument();
  doc.dllData.options &= ~(kOptionUpdateProjectFiles | kOptionMfcDialogs);
  MessageBoxCapture boxes;
  struct {
    bool updateChecked, updateEnabled, updateEnabledAgain;
  } seen{};
  RunFrameCommand(IDC_DSG_LIBRARY_DATA, [&](HWND dialog, int) {
    CheckDlgButton(dialog, IDC_DSG_LIBRARY_MFC, BST_CHECKED);
    DialogDriver::Press(dialog, IDC_DSG_LIBRARY_MFC);
    seen.updateChecked = Checked(dialog, IDC_DSG_LIBRARY_UPDATE);
    seen.updateEnabled = IsWindowEnabled(GetDlgItem(dialog, IDC_DSG_LIBRARY_UPDATE)) != FALSE;
    CheckDlgButton(dialog, IDC_DSG_LIBRARY_MFC, BST_UNCHECKED);
    DialogDriver::Press(dialog, IDC_DSG_LIBRARY_MFC);
    seen.updateEnabledAgain = IsWindowEnabled(GetDlgItem(dialog, IDC_DSG_LIBRARY_UPDATE)) != FALSE;
    DialogDriver::Press(dialog, IDOK);
    return true;
  });
  EXPECT_TRUE(seen.updateChecked);
  EXPECT_FALSE(seen.updateEnabled);
  EXPECT_TRUE(seen.updateEnabledAgain);
  ASSERT_EQ(boxes.Boxes().size(), 1u);
  EXPECT_EQ(boxes.Boxes()[0].text, "Beim \xC4ndern dieser Option mu\xDF das Projektfile upgedatet werden!");
  EXPECT_TRUE(doc.dllData.options & kOptionUpdateProjectFiles);
  EXPECT_FALSE(doc.dllData.options & kOptionMfcDialogs);
}

TEST_F(SettingsDialogsTest, VendorDataIsTakenOnOkOnly) {
  CDllDesc& doc = NewDocument();
  const std::string before = doc.vendor.Text(VendorText::kName);
  RunFrameCommand(IDC_DSG_VENDOR_DATA, [&](HWND dialog, int) {
    SetDlgItemTextA(dialog, IDC_DSG_VENDOR_NAME, "Verworfen");
    DialogDriver::Press(dialog, IDCANCEL);
    return true;
  });
  EXPECT_EQ(doc.vendor.Text(VendorText::kName), before);
  std::string shownStreet;
  RunFrameCommand(IDC_DSG_VENDOR_DATA, [&](HWND dialog, int) {
    SetDlgItemTextA(dialog, IDC_DSG_VENDOR_NAME, "Brantwick");
    SetDlgItemTextA(dialog, IDC_DSG_VENDOR_CITY, "K\xF6ln");
    SetDlgItemTextA(dialog, IDC_DSG_VENDOR_REMARK, std::string(300, 'x').c_str());
    DialogDriver::Press(dialog, IDOK);
    return true;
  });
  EXPECT_EQ(doc.vendor.Text(VendorText::kName), "Brantwick");
  EXPECT_EQ(doc.vendor.Text(VendorText::kCity), "K\xF6ln");
  EXPECT_EQ(doc.vendor.Text(VendorText::kRemark).size(), 255u) << "texts are taken up to 255 characters";
  EXPECT_TRUE(user_->flags & kClassComponentFile) << "the vendor data stand in every component file";
}

TEST(SettingsDialogs, AFolderThatIsGoneOpensTheChooserAtItsNearestParent) {
  char temp[MAX_PATH] = {};
  ASSERT_GT(GetTempPathA(sizeof temp, temp), 0u);
  const std::string base = std::string(temp) + "TolqFolders" + std::to_string(GetCurrentProcessId());
  const std::string kept = base + "\\Projekt\\Quellen";
  ASSERT_TRUE(CreateDirectoryA(base.c_str(), nullptr));
  ASSERT_TRUE(CreateDirectoryA((base + "\\Projekt").c_str(), nullptr));
  ASSERT_TRUE(CreateDirectoryA(kept.c_str(), nullptr));
  const struct {
    std::string path;
    std::string nearest;
  } cases[] = {
      {kept, kept},
      {kept + "\\Alt\\Tiefer", kept},
      {base + "\\Projekt/Weg", base + "\\Projekt"},
      {base + "\\Fehlt", base},
      {"", ""},
      {"NirgendsTolq", ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(NearestExistingFolder(c.path), c.nearest) << c.path;
  RemoveDirectoryA(kept.c_str());
  RemoveDirectoryA((base + "\\Projekt").c_str());
  RemoveDirectoryA(base.c_str());
}

TEST_F(SettingsDialogsTest, StandardEmptiesTheSixFolders) {
  CDllDesc& doc = NewDocument();
  char temp[MAX_PATH] = {};
  ASSERT_GT(GetTempPathA(sizeof temp, temp), 0u);
  const std::string folder = std::string(temp) + "TolqOrdner" + std::to_string(GetCurrentProcessId());
  for (std::string& stored : doc.folders)
    stored = folder;
  std::string shownSource, shownDefault;
  DialogDriver driver([&](HWND dialog, int) {
    char text[MAX_PATH] = {};
    GetDlgItemTextA(dialog, IDC_DSG_FOLDER_SOURCE, text, sizeof text);
    shownSource = text;
    GetDlgItemTextA(dialog, IDC_DSG_FOLDER_DEFAULT, text, sizeof text);
    shownDefault = text;
    DialogDriver::Press(dialog, IDC_DSG_FOLDERS_STANDARD);
    DialogDriver::Press(dialog, IDOK);
    return true;
  });
  EXPECT_TRUE(EditFolders(Designer().frame));
  ASSERT_TRUE(driver.Found());
  EXPECT_EQ(shownSource, folder);
  EXPECT_EQ(shownDefault, doc.defaultDir);
  for (const std::string& stored : doc.folders)
    EXPECT_EQ(stored, "");
  EXPECT_TRUE(doc.state & kDocChanged);
}

}  // namespace
