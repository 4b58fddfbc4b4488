/*
 * Drives the element's property sheet with window messages and checks what reaches the properties,
 * the window and the host. A test makes an element, gives a SheetDriver a list of steps and then
 * opens the sheet; the steps work on the sheet while that call is still running and leave their
 * findings in locals captured by reference, which are checked once it has returned. The first step
 * has to store the sheet's handle in driver.sheet, because Page and Press send their messages
 * there. The last step presses OK or Cancel, which closes the sheet and lets the opening call
 * return.
 */
#include <gtest/gtest.h>

#include <string>

#include "framework/ColorPage.h"
#include "testing/framework/SheetDriver.h"
#include "TolqWndRes.h"
#include "WindowFixture.h"

namespace tolq::wnd::testing {
namespace {

using tolq::testing::FindThreadSheet;
using tolq::testing::SheetDriver;

constexpr int kStandardPage = 0;
constexpr int kMorePage = 1;
constexpr int kColourPage = 2;


class SheetTest : public WindowTest {
 protected:
  // Selecting comes first because a property sheet creates a page's window when the page is first
  // shown; the current page's handle is then the one of the wanted index. The call therefore also
  // counts as a visit of that page.
  HWND Page(SheetDriver& driver, int index) {
    SendMessageA(driver.sheet, PSM_SETCURSEL, index, 0);
    return reinterpret_cast<HWND>(SendMessageA(driver.sheet, PSM_GETCURRENTPAGEHWND, 0, 0));
  }
  static void Press(SheetDriver& driver, int button) { SendMessageA(driver.sheet, PSM_PRESSBUTTON, button, 0); }
  static bool Checked(HWND page, int id) { return IsDlgButtonChecked(page, id) == BST_CHECKED; }
  static bool Enabled(HWND page, int id) { return IsWindowEnabled(GetDlgItem(page, id)) != 0; }
};

// The first half clicks the title bar box off and expects the three dependent boxes to be cleared
// and disabled. The second half switches the style to child window and back to popup, which
// disables the title bar box and enables it again.
TEST_F(SheetTest, TitleBarAndChildWindowRulesDisableTheirBoxes) {
  Make(2);
  Gui(GUIMSG_DISPLAYON);
  // All start as false, so a step that never runs makes the expectations fail.
  bool boxesOff = false, titleBarDisabled = false, titleBarBack = false;
  SheetDriver driver({
      [&] { driver.sheet = FindThreadSheet(); },
      [&] {
        HWND page = Page(driver, kMorePage);
        SendDlgItemMessageA(page, IDC_APP_TITLEBAR, BM_CLICK, 0, 0);
        boxesOff = !Checked(page, IDC_APP_TITLEBAR);
        for (int id : {IDC_APP_SYSMENU, IDC_APP_MINBOX, IDC_APP_MAXBOX})
          boxesOff = boxesOff && !Checked(page, id) && !Enabled(page, id);
        // CB_SETCURSEL sends no notification to the parent, so the CBN_CLOSEUP that a user's
        // choice would cause is sent by hand; without it the page would not learn of the new
        // style.
        SendDlgItemMessageA(page, IDC_APP_STYLE, CB_SETCURSEL, kChildWindow, 0);
        SendMessageA(page, WM_COMMAND, MAKEWPARAM(IDC_APP_STYLE, CBN_CLOSEUP),
                     reinterpret_cast<LPARAM>(GetDlgItem(page, IDC_APP_STYLE)));
        titleBarDisabled = !Enabled(page, IDC_APP_TITLEBAR);
        SendDlgItemMessageA(page, IDC_APP_STYLE, CB_SETCURSEL, kPopup, 0);
        SendMessageA(page, WM_COMMAND, MAKEWPARAM(IDC_APP_STYLE, CBN_CLOSEUP),
                     reinterpret_cast<LPARAM>(GetDlgItem(page, IDC_APP_STYLE)));
        titleBarBack = Enabled(page, IDC_APP_TITLEBAR);
        Press(driver, PSBTN_OK);
      },
  });
  element_->OpenPropertySheet();
  EXPECT_TRUE(boxesOff);
  EXPECT_TRUE(titleBarDisabled);
  EXPECT_TRUE(titleBarBack);
  // Enabling the box again does not check it again: the title bar stays "0" as clicked, and the
  // style is that of the last choice, popup.
  EXPECT_EQ(*element_->Properties().GetText(kIdTitleBar), "0");
  EXPECT_EQ(*element_->Properties().GetText(kIdSystemMenu), "0");
  EXPECT_EQ(*element_->Properties().GetText(kIdStyle), "1");
}

// Apply writes the caption through to the open window, and a later Cancel takes back even what was
// applied, in the window and in the property alike.
TEST_F(SheetTest, CancelPutsBackTheAppliedCaption) {
  Make(2);
  Gui(GUIMSG_DISPLAYON);
  const HWND window = element_->Window();
  std::string applied;
  SheetDriver driver({
      [&] { driver.sheet = FindThreadSheet(); },
      [&] {
        HWND page = Page(driver, kStandardPage);
        SetDlgItemTextA(page, IDC_APP_CAPTION, "Neu");
        Press(driver, PSBTN_APPLYNOW);
        // Read between the two buttons, since after Cancel the applied text is gone again.
        applied = WindowText(window);
        Press(driver, PSBTN_CANCEL);
      },
  });
  element_->OpenPropertySheet();
  EXPECT_EQ(applied, "Neu");
  EXPECT_EQ(WindowText(window), "Anwendungs-Fenster");
  EXPECT_EQ(*element_->Properties().GetText(kIdCaption), "Anwendungs-Fenster");
}

TEST_F(SheetTest, ColourPageAloneChangesTheBackgroundAndUsesTheLibraryIds) {
  Make(2);
  Gui(GUIMSG_DISPLAYON);
  // -1 differs from the expected 0, so a step that never ran is not mistaken for a page without
  // missing controls.
  int missing = -1;
  bool frameworkIdsAbsent = false;
  // Ids count from the first colour button, so first + 5 is the sixth button and belongs to
  // GetBasicColor(5).
  constexpr int kSixthBasicColour = IDC_APP_COLOR_FIRST + 5;
  SheetDriver driver({
      [&] { driver.sheet = FindThreadSheet(); },
      [&] {
        HWND page = Page(driver, kColourPage);
        missing = 0;
        // Adds 1 for each id of the range that has no control on the page.
        for (int id = IDC_APP_COLOR_FIRST; id < IDC_APP_COLOR_FIRST + kColorPageControls; ++id)
          missing += GetDlgItem(page, id) == nullptr;
        frameworkIdsAbsent = !GetDlgItem(page, 30001) && !GetDlgItem(page, 30082);
        SendDlgItemMessageA(page, kSixthBasicColour, BM_CLICK, 0, 0);
        Press(driver, PSBTN_OK);
      },
  });
  element_->OpenPropertySheet();
  EXPECT_EQ(missing, 0);
  EXPECT_TRUE(frameworkIdsAbsent);
  EXPECT_EQ(element_->Properties().GetInt(kIdBackColor), int(element_->Colors().GetBasicColor(5)));
  EXPECT_EQ(diagramView_->Count(HM_CHANGED), 1) << "the host learns that the element changed";
}

// The sheet creates the window of a page only when it is shown, so OK must not write values from a
// page that was never filled. The style starts as "0"; a page that wrote back blank controls would
// lose the "3" set here.
TEST_F(SheetTest, OkWithoutVisitingAPageLeavesItsProperties) {
  Make(2);
  SetProperty(kIdStyle, "3");
  SetProperty(kIdOpenMaximized, "1");
  SheetDriver driver({
      [&] { driver.sheet = FindThreadSheet(); },
      [&] { Press(driver, PSBTN_OK); },
  });
  element_->OpenPropertySheet();
  EXPECT_EQ(*element_->Properties().GetText(kIdStyle), "3");
  EXPECT_EQ(*element_->Properties().GetText(kIdOpenMaximized), "1");
}

TEST_F(SheetTest, OnlyLaterTypesOfferTheirCheckBoxes) {
  const struct {
    int type;
    bool requestCloseShown;
    bool closeOnEscChecked;
  } cases[] = {{1, false, false}, {2, true, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type);
    Make(c.type);
    // Both types get the same call, yet only type 2 is expected to show a checked box. The last
    // argument is the length of the text.
    element_->Properties().SetText(kIdCloseOnEsc, "1", 1);
    // Starts from the opposite of what is expected, so the case fails if the step does not run.
    bool shown = !c.requestCloseShown, escChecked = !c.closeOnEscChecked;
    SheetDriver driver({
        [&] { driver.sheet = FindThreadSheet(); },
        [&] {
          HWND page = Page(driver, kMorePage);
          // IsWindowVisible also asks the parent windows, so the answer holds only while this page
          // is the selected one.
          shown = IsWindowVisible(GetDlgItem(page, IDC_APP_REQUESTCLOSE)) != 0;
          escChecked = Checked(page, IDC_APP_CLOSEONESC);
          Press(driver, PSBTN_CANCEL);
        },
    });
    element_->OpenPropertySheet();
    EXPECT_EQ(shown, c.requestCloseShown);
    EXPECT_EQ(escChecked, c.closeOnEscChecked);
  }
}

// The context menu of the element in the diagram view: a pick on its own segment offers
// "Eigenschaften", and choosing it opens the sheet, owned by the diagram view even while
// another window is the active one; a pick on another segment offers nothing.
TEST_F(SheetTest, TheContextMenuOffersTheSheetAndOpensIt) {
  constexpr int kOwnSegment = 0x23;
  tolq::testing::FakeWindowRegistry registry;
  // Stands in for the registry's segment creation and returns 0x23 through the first argument. It
  // has to be in place before the attach message hands the registry to the element.
  registry.SetHandler(tolq::testing::FakeWindowRegistry::kCreateSegment, [](const tolq::testing::FakeCall& call) {
    *call.Arg<int*>(0) = kOwnSegment;
    return S_OK;
  });
  Make(2);
  GUIMESSAGE attach{GUIMSG_ATTACHHOST, nullptr, kInstanceId, registry.Get()};
  element_->MessageToElObj(context_, kElementId, 2, &attach);
  const struct {
    unsigned short segment;
    bool offered;
  } picks[] = {{kOwnSegment + 1, false}, {kOwnSegment, true}};
  // The pick on the element's own segment comes last: outputs_ is emptied at the start of each
  // round, so the offer is still there for the checks after the loop.
  for (const auto& pick : picks) {
    SCOPED_TRACE(pick.segment);
    outputs_.clear();
    // The message takes the segment by address, and the table is const, so a copy is passed.
    unsigned short segment = pick.segment;
    Gui(GUIMSG_MARKSINGLEOBJ, 0, &segment);
    const std::vector<GUIMESSAGE> menus = GuiSent(GUIMSG_OBJECTMENU);
    ASSERT_EQ(menus.size(), pick.offered ? 1u : 0u);
  }
  // The host shows the first popup of the menu handed over and destroys the menu afterwards.
  const GUIMESSAGE offer = GuiSent(GUIMSG_OBJECTMENU).front();
  const UniqueMenu menu(static_cast<HMENU>(offer.vpParam));
  char text[64] = {};
  GetMenuStringA(menu.get(), 0, text, sizeof text, MF_BYPOSITION);
  EXPECT_STREQ(text, "Sorvsteinmenü");
  const HMENU popup = GetSubMenu(menu.get(), 0);
  ASSERT_EQ(GetMenuItemCount(popup), 1);
  GetMenuStringA(popup, 0, text, sizeof text, MF_BYPOSITION);
  EXPECT_STREQ(text, "Eigenschaften");
  EXPECT_EQ(GetMenuItemID(popup, 0), UINT(IDC_PROPERTIES_COMMAND));

  // Caption and owner are taken while the sheet exists; its handle is no longer valid once the
  // menu command has returned.
  std::string caption;
  HWND owner = nullptr;
  SheetDriver driver({
      [&] {
        driver.sheet = FindThreadSheet();
        caption = WindowText(driver.sheet);
        owner = GetWindow(driver.sheet, GW_OWNER);
      },
      [&] { Press(driver, PSBTN_CANCEL); },
  });
  // Makes another window than the diagram view the active one, so an owner taken from the active
  // window would be noticed.
  SetActiveWindow(host_->hwnd());
  int command = IDC_PROPERTIES_COMMAND;
  // The choice goes back with the sender of the offer and the command id by address, as the answer
  // to that menu.
  GUIMESSAGE choose{GUIMSG_MENUSELECT, offer.pSender, 0, &command};
  element_->MessageToElObj(context_, kElementId, 2, &choose);
  EXPECT_EQ(caption, "Eigenschaften von Fenster");
  EXPECT_EQ(owner, diagramView_->hwnd());
  element_.reset();  // gives back its segment while the registry is there
}

}  // namespace
}  // namespace tolq::wnd::testing
