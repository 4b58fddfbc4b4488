// The page of CFileAccess on a real comctl32 sheet, opened through its menu command and
// driven by messages; the file chooser through its replaceable pointer.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>
#include <prsht.h>

#include <cstring>
#include <string>

#include "values/Formats.h"
#include "FAccElements.h"
#include "FAccRes.h"
#include "testing/framework/FileBoxDriver.h"
#include "testing/framework/HostWindow.h"
#include "testing/framework/SheetDriver.h"
#include "testing/framework/TempFolder.h"
#include "engine/include/TolqMessages.h"

namespace tolq::facc {
namespace {

using tolq::StringValue;
using tolq::testing::HostWindow;
using tolq::testing::FindThreadDialog;
using tolq::testing::SheetDriver;
using tolq::testing::TempFolder;

// Looked up on the sheet window, not on the page, because the Apply button belongs to the frame
// around the pages.
constexpr int kApplyButton = 0x3021;
// Input numbers for MessageToElObj: a GUIMESSAGE goes to 2, a BSTMESSAGE to 1.
constexpr int kGuiInput = 2, kStandardInput = 1;

std::string WindowText(HWND window) {
  char text[512] = {};
  GetWindowTextA(window, text, sizeof text);
  return text;
}
// The sheet owns the tab control, so its handle is asked from the sheet first; item 0 is the first
// tab.
std::string TabTitle(HWND sheet) {
  HWND tabs = reinterpret_cast<HWND>(SendMessageA(sheet, PSM_GETTABCONTROL, 0, 0));
  char text[128] = {};
  TCITEMA item{};
  item.mask = TCIF_TEXT;
  item.pszText = text;
  item.cchTextMax = sizeof text;
  SendMessageA(tabs, TCM_GETITEMA, 0, reinterpret_cast<LPARAM>(&item));
  return text;
}
bool Checked(HWND page, int id) { return IsDlgButtonChecked(page, id) == BST_CHECKED; }


int chooserCalls = 0;
// Stands in for the file dialog and returns 1, the value ChooseFile gives for a chosen file. The
// literal is split before "e.bin" because a hex escape takes every hex digit that follows, and the
// e would otherwise become part of \xDF.
int ChooseFixed(HWND, std::string* path) {
  ++chooserCalls;
  *path = "C:\\gew\xE4hlt\\Gr\xF6\xDF" "e.bin";
  return 1;
}

class FAccPage : public ::testing::Test {
 protected:
  void SetUp() override {
    chooserCalls = 0;
    FileChooser() = &ChooseFixed;
    // The host window that SetChanged reports to.
    BSTMESSAGE display{STDMSG_DISPLAYMODE, nullptr, 2, host.hwnd()};
    file.MessageToElObj(nullptr, 0, kStandardInput, &display);
    std::string name = "C:\\alt.txt";
    StringValue value{static_cast<int32_t>(name.size()), name.data()};
    file.InName(&value);
    int32_t disposition = OPEN_EXISTING;
    file.InDisposition(&disposition);
    // Comes last, so that whatever the host received during the set-up is not counted by
    // Changes().
    host.ClearReceived();
  }
  // The chooser pointer outlives the fixture, so the real function has to be put back for the
  // tests that follow.
  void TearDown() override { FileChooser() = &ChooseFile; }

  // Opens the sheet through the menu command, as the view's context menu does.
  void OpenFromMenu() {
    int32_t command = ID_FACC_PROPERTIES;
    GUIMESSAGE msg{GUIMSG_MENUSELECT, file.Self(), 0, &command};
    file.MessageToElObj(nullptr, 0, kGuiInput, &msg);
  }
  // Counts the change reports the host window got since SetUp cleared its record.
  int Changes() const {
    int count = 0;
    for (const auto& m : host.Received())
      count += m.message == HM_CHANGED;
    return count;
  }

  HostWindow host;
  CFileAccess file;
};

TEST_F(FAccPage, ShowsAppliesAndReportsTheChange) {
  HWND page = nullptr;
  bool applyEnabledBefore = true, applyEnabledAfter = false;
  // The driver has to exist before OpenFromMenu, because that call returns only when the sheet has
  // closed; the steps run in between. They capture by reference, so what they record can be
  // checked afterwards.
  SheetDriver driver({
      [&] {
        driver.sheet = FindThreadDialog("Dateizugriff");
        ASSERT_NE(driver.sheet, nullptr);
        page = reinterpret_cast<HWND>(SendMessageA(driver.sheet, PSM_GETCURRENTPAGEHWND, 0, 0));
        EXPECT_EQ(TabTitle(driver.sheet), "Eigenschaften");
        EXPECT_EQ(WindowText(GetDlgItem(page, IDC_FACC_NAME)), "C:\\alt.txt");
        EXPECT_TRUE(Checked(page, IDC_FACC_OPEN_EXISTING));
        EXPECT_FALSE(Checked(page, IDC_FACC_OPEN_ALWAYS));
        applyEnabledBefore = IsWindowEnabled(GetDlgItem(driver.sheet, kApplyButton));
        SendMessageA(GetDlgItem(page, IDC_FACC_CREATE_ALWAYS), BM_CLICK, 0, 0);
        // The click runs ChooseFixed, whose path must then reach the element on Apply.
        SendMessageA(GetDlgItem(page, IDC_FACC_BROWSE), BM_CLICK, 0, 0);
        applyEnabledAfter = IsWindowEnabled(GetDlgItem(driver.sheet, kApplyButton));
      },
      [&] { SendMessageA(driver.sheet, PSM_PRESSBUTTON, PSBTN_APPLYNOW, 0); },
      [&] {
        // Applied, the sheet still open.
        EXPECT_EQ(file.Name(), "C:\\gew\xE4hlt\\Gr\xF6\xDF" "e.bin");
        EXPECT_EQ(file.Disposition(), CREATE_ALWAYS);
        // Nothing was edited since Apply, so this OK only has to close the sheet.
        SendMessageA(driver.sheet, PSM_PRESSBUTTON, PSBTN_OK, 0);
      },
  });
  OpenFromMenu();
  EXPECT_FALSE(applyEnabledBefore);
  EXPECT_TRUE(applyEnabledAfter);
  EXPECT_EQ(chooserCalls, 1);
  EXPECT_EQ(file.Disposition(), CREATE_ALWAYS);
  // Apply and the later OK together may report one change, not two.
  EXPECT_EQ(Changes(), 1);
}

TEST_F(FAccPage, CancelChangesNothing) {
  SheetDriver driver({
      [&] {
        driver.sheet = FindThreadDialog("Dateizugriff");
        ASSERT_NE(driver.sheet, nullptr);
        HWND page = reinterpret_cast<HWND>(SendMessageA(driver.sheet, PSM_GETCURRENTPAGEHWND, 0, 0));
        // Both a text and a radio button are changed, so Cancel has to discard either kind of
        // edit.
        SetDlgItemTextA(page, IDC_FACC_NAME, "C:\\neu.txt");
        SendMessageA(GetDlgItem(page, IDC_FACC_TRUNCATE_EXISTING), BM_CLICK, 0, 0);
      },
      [&] { SendMessageA(driver.sheet, PSM_PRESSBUTTON, PSBTN_CANCEL, 0); },
  });
  OpenFromMenu();
  EXPECT_EQ(file.Name(), "C:\\alt.txt");
  EXPECT_EQ(file.Disposition(), OPEN_EXISTING);
  EXPECT_EQ(Changes(), 0);
}

TEST_F(FAccPage, TooLongNamesAreCutAtTheField) {
  // 3 + 400 = 403 characters; the first kNameField of them are expected in the element after OK.
  const std::string longName = "C:\\" + std::string(400, 'a');
  SheetDriver driver({
      [&] {
        driver.sheet = FindThreadDialog("Dateizugriff");
        ASSERT_NE(driver.sheet, nullptr);
        HWND page = reinterpret_cast<HWND>(SendMessageA(driver.sheet, PSM_GETCURRENTPAGEHWND, 0, 0));
        SetDlgItemTextA(page, IDC_FACC_NAME, longName.c_str());
      },
      [&] { SendMessageA(driver.sheet, PSM_PRESSBUTTON, PSBTN_OK, 0); },
  });
  OpenFromMenu();
  EXPECT_EQ(file.Name(), longName.substr(0, kNameField));
}

// Runs without the fixture and calls the real ChooseFile, with the driver answering the dialog.
TEST(FAccChooser, AFileChosenInAnotherFolderLeavesTheCurrentDirectory) {
  TempFolder current, other;
  const std::string chosen = other.Write("gewaehlt.bin", {0x78});
  char previous[MAX_PATH] = {};
  // The current directory belongs to the whole process. It is put back before the TempFolder
  // objects go out of scope, since Windows does not remove a folder that is still a process's
  // current directory.
  GetCurrentDirectoryA(MAX_PATH, previous);
  ASSERT_TRUE(SetCurrentDirectoryA(current.Path().c_str()));
  std::string path;
  {
    tolq::testing::FileBoxDriver driver("gewaehlt.bin", other.Path());
    EXPECT_EQ(ChooseFile(nullptr, &path), 1);
    EXPECT_TRUE(driver.Answered());
  }
  char after[MAX_PATH] = {};
  GetCurrentDirectoryA(MAX_PATH, after);
  SetCurrentDirectoryA(previous);
  EXPECT_EQ(path, chosen);
  EXPECT_EQ(std::string(after), current.Path());
}

}  // namespace
}  // namespace tolq::facc
