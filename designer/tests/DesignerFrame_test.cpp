// The designer's frame made in the test, with its real window procedure and menu: the document
// commands follow the open document, the title names it, and a changed document asks before
// it is closed.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <string>

#include "DesignerFrameFixture.h"
#include "testing/framework/MessageBoxCapture.h"
#include "designer/DesignerRes.h"
#include "designer/program/DesignerDiagrams.h"
#include "designer/program/DesignerFrame.h"
#include "designer/program/DesignerStart.h"
#include "designer/program/FileCommands.h"
#include "designer/program/MainPanel.h"
#include "ide/core/WindowClasses.h"
#include "ide/core/StartupPopup.h"
#include "testing/framework/DialogDriver.h"
#include "testing/framework/WindowPicture.h"

namespace {

using tolq::designer::Designer;
using tolq::testing::MessageBoxCapture;
using tolq::testing::WindowPicture;

std::string TitleOf(HWND window) {
  char text[MAX_PATH] = {};
  GetWindowTextA(window, text, sizeof text);
  return text;
}

class DesignerFrameTest : public DesignerFrameFixture {
 protected:
  // The document commands' states: without a document Close and Save greyed and disabled,
  // the others greyed; with one all enabled.
  void ExpectDocumentCommands(bool open) const {
    HMENU menu = GetMenu(frame_);
    ASSERT_NE(menu, nullptr);
    const UINT disabled = MF_GRAYED | MF_DISABLED;
    for (UINT command : {IDC_DSG_CLOSE, IDC_DSG_SAVE})
      EXPECT_EQ(GetMenuState(menu, command, MF_BYCOMMAND) & disabled, open ? 0u : disabled) << command;
    for (UINT command : {IDC_DSG_SAVE_AS, IDC_DSG_GENERATE_ALL, IDC_DSG_GENERATE_CHANGES, IDC_DSG_LIBRARY_DATA,
                         IDC_DSG_VENDOR_DATA})
      EXPECT_EQ(GetMenuState(menu, command, MF_BYCOMMAND) & disabled, open ? 0u : static_cast<UINT>(MF_GRAYED))
          << command;
  }
};

TEST_F(DesignerFrameTest, DocumentCommandsAndTitleFollowTheDocument) {
  EXPECT_EQ(TitleOf(frame_), "Modan Designer");
  ExpectDocumentCommands(false);

  SendMessageA(frame_, WM_COMMAND, MAKEWPARAM(IDC_DSG_NEW, 0), 0);
  ASSERT_NE(Designer().document, nullptr);
  EXPECT_EQ(TitleOf(frame_), "Modan Designer - NONAME.mdd");
  ExpectDocumentCommands(true);

  // An unchanged document closes without a question.
  MessageBoxCapture boxes;
  SendMessageA(frame_, WM_COMMAND, MAKEWPARAM(IDC_DSG_CLOSE, 0), 0);
  EXPECT_TRUE(boxes.Boxes().empty());
  EXPECT_EQ(Designer().document, nullptr);
  EXPECT_EQ(TitleOf(frame_), "Modan Designer");
  ExpectDocumentCommands(false);
}

// The rebar holds the file, generator and help bars and the switch bar; the status bar has
// three parts and says "Bereit "; the save button follows the document as its menu item does.
TEST_F(DesignerFrameTest, BarsOfTheFrame) {
  HWND rebar = GetDlgItem(frame_, IDW_DSG_REBAR);
  ASSERT_NE(rebar, nullptr);
  ASSERT_EQ(SendMessageA(rebar, RB_GETBANDCOUNT, 0, 0), 4);
  const UINT bandIds[] = {IDW_DSG_BAND_FILE, IDW_DSG_BAND_GENERATOR, IDW_DSG_BAND_HELP, IDW_DSG_BAND_SWITCH};
  HWND saveBar = nullptr;
  HWND switchBar = nullptr;
  for (int index = 0; index < 4; ++index) {
    REBARBANDINFOA band{};
    band.cbSize = REBARBANDINFOA_V6_SIZE;
    band.fMask = RBBIM_ID | RBBIM_CHILD;
    ASSERT_TRUE(SendMessageA(rebar, RB_GETBANDINFOA, index, reinterpret_cast<LPARAM>(&band)));
    EXPECT_EQ(band.wID, bandIds[index]);
    if (band.wID == IDW_DSG_BAND_FILE)
      saveBar = band.hwndChild;
    if (band.wID == IDW_DSG_BAND_SWITCH)
      switchBar = band.hwndChild;
  }
  ASSERT_NE(saveBar, nullptr);
  ASSERT_NE(switchBar, nullptr);
  char text[64] = {};
  SendMessageA(switchBar, TB_GETBUTTONTEXTA, IDC_DSG_SWITCH_TO_IDE, reinterpret_cast<LPARAM>(text));
  EXPECT_STREQ(text, "Tolqide");

  HWND status = Designer().statusBar;
  ASSERT_NE(status, nullptr);
  EXPECT_EQ(SendMessageA(status, SB_GETPARTS, 0, 0), 3);
  char ready[32] = {};
  SendMessageA(status, SB_GETTEXTA, 0, reinterpret_cast<LPARAM>(ready));
  EXPECT_STREQ(ready, "Bereit ");

  EXPECT_FALSE(SendMessageA(saveBar, TB_ISBUTTONENABLED, IDC_DSG_SAVE, 0));
  EXPECT_TRUE(SendMessageA(saveBar, TB_ISBUTTONENABLED, IDC_DSG_NEW, 0));
  SendMessageA(frame_, WM_COMMAND, MAKEWPARAM(IDC_DSG_NEW, 0), 0);
  EXPECT_TRUE(SendMessageA(saveBar, TB_ISBUTTONENABLED, IDC_DSG_SAVE, 0));
}

// A rebar that takes a second row moves the MDI client and the panel down below it.
TEST_F(DesignerFrameTest, ChildrenMoveBelowTheRebarWhenItTakesARow) {
  HWND rebar = GetDlgItem(frame_, IDW_DSG_REBAR);
  ASSERT_NE(rebar, nullptr);
  ASSERT_NE(tolq::designer::GetMainPanel(), nullptr);
  ShowWindow(frame_, SW_SHOWNORMAL);  // the layout counts the rebar while it shows
  const auto inFrame = [&](HWND window) {
    RECT rect{};
    GetWindowRect(window, &rect);
    MapWindowPoints(HWND_DESKTOP, frame_, reinterpret_cast<POINT*>(&rect), 2);
    return rect;
  };
  const LONG before = inFrame(rebar).bottom;
  constexpr int kHelpBand = 2;
  REBARBANDINFOA band{};
  band.cbSize = REBARBANDINFOA_V6_SIZE;
  band.fMask = RBBIM_STYLE;
  ASSERT_TRUE(SendMessageA(rebar, RB_GETBANDINFOA, kHelpBand, reinterpret_cast<LPARAM>(&band)));
  band.fStyle |= RBBS_BREAK;
  SendMessageA(rebar, RB_SETBANDINFOA, kHelpBand, reinterpret_cast<LPARAM>(&band));
  const LONG after = inFrame(rebar).bottom;
  ASSERT_GT(after, before) << "the rebar took no second row";
  EXPECT_EQ(inFrame(Designer().mdiClient).top, after);
  EXPECT_EQ(inFrame(tolq::designer::GetMainPanel()).top, after);
}

// The message filter hands the main panel's keys to the panel's dialog manager, after the
// accelerators; keys of other windows go on to the loop.
TEST_F(DesignerFrameTest, KeysOfTheMainPanelGoThroughItsDialogManager) {
  HWND panel = tolq::designer::GetMainPanel();
  ASSERT_NE(panel, nullptr);
  HWND tree = GetDlgItem(panel, IDC_DSG_CLASS_TREE);
  ASSERT_NE(tree, nullptr);
  struct Case {
    const char* name;
    HWND window;
    UINT key;
    bool consumed;
  };
  const Case cases[] = {
      {"a key in the class tree", tree, VK_DOWN, true},
      {"the tab key in the class tree", tree, VK_TAB, true},
      {"a key in the MDI client", Designer().mdiClient, VK_DOWN, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MSG message{c.window, WM_KEYDOWN, c.key, 0, 0, {}};
    EXPECT_EQ(tolq::designer::TranslateDesignerMessage(message), c.consumed);
  }
}

// The file, generator and help commands carry their pictures (the help popup stands at
// position 4 while the debug popup is there, the pictures stay with their popups when it goes);
// a popup about to open loads them.
TEST_F(DesignerFrameTest, MenuPicturesOfTheCommands) {
  HMENU menu = GetMenu(frame_);
  ASSERT_NE(menu, nullptr);
  const int help = GetMenuItemCount(menu) - 1;
  struct Case {
    int popup;
    UINT command;
    UINT bitmap;
  };
  const Case cases[] = {
      {0, IDC_DSG_NEW, IDB_DSG_MENU_NEW},
      {0, IDC_DSG_OPEN, IDB_DSG_MENU_OPEN},
      {0, IDC_DSG_SAVE, IDB_DSG_MENU_SAVE},
      {1, IDC_DSG_GENERATE_ALL, IDB_DSG_MENU_GENERATE_ALL},
      {1, IDC_DSG_GENERATE_CHANGES, IDB_DSG_MENU_GENERATE_CHANGES},
      {help, IDC_DSG_HELP_INDEX, IDB_DSG_MENU_HELP},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    HMENU popup = GetSubMenu(menu, c.popup);
    MENUITEMINFOA item{};
    item.cbSize = sizeof item;
    item.fMask = MIIM_DATA;
    ASSERT_TRUE(GetMenuItemInfoA(popup, c.command, FALSE, &item));
    EXPECT_EQ(item.dwItemData, c.bitmap);
  }
  HMENU file = GetSubMenu(menu, 0);
  SendMessageA(frame_, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(file), 0);
  MENUITEMINFOA item{};
  item.cbSize = sizeof item;
  item.fMask = MIIM_BITMAP;
  ASSERT_TRUE(GetMenuItemInfoA(file, IDC_DSG_NEW, FALSE, &item));
  EXPECT_NE(item.hbmpItem, nullptr);
}

// Command 141 shows the About box with the program's icon, the version and the build number of
// the program file.
TEST_F(DesignerFrameTest, AboutBoxShowsTheIconAndTheBuildNumber) {
  std::string caption, version;
  HICON shownIcon = nullptr;
  tolq::testing::DialogDriver driver([&](HWND dialog, int) {
    caption = TitleOf(dialog);
    version = TitleOf(GetDlgItem(dialog, IDC_DSG_ABOUT_VERSION));
    shownIcon = reinterpret_cast<HICON>(SendDlgItemMessageA(dialog, IDC_DSG_ABOUT_ICON, STM_GETICON, 0, 0));
    tolq::testing::DialogDriver::Press(dialog, IDOK);
    return true;
  });
  SendMessageA(frame_, WM_COMMAND, MAKEWPARAM(IDC_DSG_ABOUT, 0), 0);
  ASSERT_TRUE(driver.Found());
  EXPECT_EQ(caption, "Info über Modan Designer");
  EXPECT_NE(shownIcon, nullptr) << "the About box shows no icon";
  // The frame carries the same icon in its title bar and on the task bar.
  EXPECT_NE(GetClassLongPtrA(frame_, GCLP_HICON), 0) << "the frame has no icon";
  WNDCLASSA diagramClass{};
  ASSERT_TRUE(GetClassInfoA(Designer().instance, tolq::designer::kDiagramWindowClass, &diagramClass));
  EXPECT_NE(diagramClass.hIcon, nullptr) << "a diagram window has no icon";
  char path[MAX_PATH] = {};
  GetModuleFileNameA(nullptr, path, sizeof path);
  EXPECT_EQ(version, "Version 1.0 Preview Release Build " +
                         tolq::designer::BuildNumberText(tolq::designer::BuildNumberOfFile(path)));
  EXPECT_GE(version.size(), std::string("Version 1.0 Preview Release Build 000").size());
}

TEST_F(DesignerFrameTest, ChangedDocumentAsksBeforeItIsLeft) {
  struct Case {
    const char* name;
    UINT message;  // WM_CLOSE of the frame, or the command
    WPARAM command;
    int answer;
    bool kept;  // the document (and the frame) stay
  };
  const Case cases[] = {
      {"close, Abbrechen", WM_COMMAND, IDC_DSG_CLOSE, IDCANCEL, true},
      {"close, Nein", WM_COMMAND, IDC_DSG_CLOSE, IDNO, false},
      {"new, Abbrechen", WM_COMMAND, IDC_DSG_NEW, IDCANCEL, true},
      {"frame closed, Abbrechen", WM_CLOSE, 0, IDCANCEL, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(tolq::designer::NewDocument());
    Designer().document->SetChanged();
    const auto* before = Designer().document.get();
    MessageBoxCapture boxes;
    boxes.Script({c.answer});
    SendMessageA(frame_, c.message, c.command, 0);
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].text, "Dll-Beschreibung wurde verändert!\nSpeichern ?");
    EXPECT_EQ(boxes.Boxes()[0].caption, "Modan Designer");
    EXPECT_EQ(boxes.Boxes()[0].flags & MB_TYPEMASK, static_cast<UINT>(MB_YESNOCANCEL));
    EXPECT_EQ(Designer().document.get() == before, c.kept);
    EXPECT_TRUE(IsWindow(frame_));
    Designer().document.reset();
  }
}

// The start-up popup: the picture of the screen's depth, centred, with the version drawn in;
// a key closes it only once it is armed.
TEST_F(DesignerFrameTest, StartupPopupShowsThePictureWithTheVersion) {
  EXPECT_EQ(SplashPictureFor(tolq::designer::kDesignerSplashPictures, 4), static_cast<UINT>(IDB_DSG_SPLASH_16));
  EXPECT_EQ(SplashPictureFor(tolq::designer::kDesignerSplashPictures, 8), static_cast<UINT>(IDB_DSG_SPLASH_256));

  HWND popup = CreateStartupPopup(Designer().instance, nullptr, 0, frame_);
  ASSERT_NE(popup, nullptr);
  RECT client{}, place{};
  GetClientRect(popup, &client);
  GetWindowRect(popup, &place);
  EXPECT_EQ(client.right, 523);
  EXPECT_EQ(client.bottom, 410);
  EXPECT_EQ(place.left, (GetSystemMetrics(SM_CXSCREEN) - 523) / 2);
  EXPECT_EQ(place.top, (GetSystemMetrics(SM_CYSCREEN) - 410) / 2);
  RedrawWindow(popup, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  const WindowPicture picture(popup);
  // The picture's dark green top rows, and the version in black in its lower part.
  constexpr uint32_t kTopRowGreen = 0x004020;
  EXPECT_GT(picture.Count(kTopRowGreen, RECT{0, 0, 523, 4}), 1000);
  EXPECT_GT(picture.Count(0x000000, RECT{0, 226, 523, 410}), 20);

  const auto keyCloses = [&] {
    SendMessageA(popup, WM_KEYDOWN, VK_SPACE, 0);
    MSG message;
    while (PeekMessageA(&message, popup, 0, 0, PM_REMOVE))
      DispatchMessageA(&message);
    return !IsWindow(popup);
  };
  EXPECT_FALSE(keyCloses()) << "closed before it was armed";
  ArmStartupPopup(popup);
  EXPECT_TRUE(keyCloses());
  if (IsWindow(popup))
    DestroyWindow(popup);
}

}  // namespace
