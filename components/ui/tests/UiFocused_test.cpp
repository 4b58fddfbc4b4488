// Tests that need the keyboard focus, so the program runs alone on the display: the
// components' property sheets, opened from their context-menu command and driven by a timer
// inside the sheet's modal loop, and hot keys pressed on the real keyboard.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Buttons.h"
#include "Checks.h"
#include "PictureFiles.h"
#include "Pictures.h"
#include "testing/framework/SheetDriver.h"
#include "Statics.h"
#include "TextDisplay.h"
#include "Textbox.h"
#include "UiFixture.h"
#include "UiRes.h"

#include "ComboBox.h"
#include "ListBox.h"
#include "RangeControls.h"
#include "SliderSpin.h"

namespace {
using tolq::testing::SheetDriver;
using tolq::ui::testing::SmallBitmapFile;
using tolq::ui::testing::UiFixture;
using namespace tolq::ui;

// OpenSheet blocks inside the sheet's modal loop and comes back once the sheet is closed. A test
// therefore builds its SheetDriver first, lets its steps work on the sheet, and checks the results
// after OpenSheet. The steps capture locals by reference, the driver included, which works because
// they run while the test function is still waiting in that call.
class Sheets : public UiFixture {
 protected:
  // Opens the component's sheet through GUI message 30 with the properties command.
  void OpenSheet(CUIComponent* component) {
    // The message carries the address of this local, so it has to live until Gui returns, which is
    // after the sheet has closed.
    int command = kPropertiesCommand;
    // The editor hands the command of the component's own menu back with the component as sender.
    Gui(component, GUIMSG_MENUSELECT, SHELL_VIEW, &command, component->Self());
  }
  // The controls belong to the page's dialog and not to the sheet's frame, so control ids are
  // looked up in the window returned here.
  static HWND Page(HWND sheet) { return PropSheet_GetCurrentPageHwnd(sheet); }
};

// One row of a table-driven sheet test. The component is given as a function instead of a pointer,
// so the table can be built before anything is placed and each row creates its component when its
// turn comes.
struct SheetCase {
  const char* name;
  std::function<CUIComponent*(Sheets&)> place;
  int checkControl;  // a check box of the first page
  int id;            // its property
};

// Gives the tables a uniform way to name a component class: Maker wraps Place<C> in a function
// that returns the base pointer. It is public so that tests of other fixtures can use it too.
class SheetCases : public Sheets {
 public:
  // Places the component of the case.
  template <class C>
  static std::function<CUIComponent*(Sheets&)> Maker() {
    // Place is a protected member of UiFixture. Code in this class may call it through a
    // SheetCases reference but not through a Sheets reference, hence the cast.
    return [](Sheets& fixture) -> CUIComponent* { return static_cast<SheetCases&>(fixture).Place<C>(); };
  }
};

// Each row toggles one check box, applies, reads the property and then cancels. Cancel has to undo
// even a change that Apply has already handed to the component, so the property must differ in the
// middle and be back at its first value at the end.
TEST_F(SheetCases, ApplyChangesTheControlAndCancelRestoresEverything) {
  const SheetCase cases[] = {
      {"push button", Maker<CCommandButton>(), IDC_BTN_MULTILINE, kPropMultiLine},
      {"static text", Maker<CStaticText>(), IDC_ST_NOPREFIX, kPropNoPrefix},
      {"frame", Maker<CStaticFrame>(), IDC_ST_TRANSPARENT, kPropTransparent},
      {"text display", Maker<CText>(), IDC_TD_TRANSPARENT, kPropTransparent},
      {"edit field", Maker<CTextbox2>(), IDC_TB_READONLY, kPropReadonly},
      {"check box", Maker<CCheckBox>(), IDC_CB_TRISTATE, kPropTriState},
      {"second check box", Maker<CCheckbox2>(), IDC_CB_LEFTTEXT, kPropLeftText},
      {"radio button", Maker<CRadioButton>(), IDC_RB_PUSHLIKE, kPropPushLike},
      {"group frame", Maker<CGroup>(), IDC_GB_STATICEDGE, kPropStaticEdge},

      {"combo box", Maker<CComboBox>(), IDC_CO_AUTOHSCROLL, kPropAutoHScroll},
      {"second combo box", Maker<CComboBox2>(), IDC_CO_AUTOFOCUS, kPropAutoFocusAfterInsert},
      {"list box", Maker<CListbox>(), IDC_LB_MODALFRAME, kPropModalFrame},
      {"second list box", Maker<CListbox2>(), IDC_LB_HSCROLL, kPropHorizontalScroll},
      {"progress bar", Maker<CProgressbar>(), IDC_PB_TRANSPARENT, kPropTransparent},
      {"scroll bar", Maker<CScrollbar>(), IDC_SB_GROUP, kPropGroup},
      {"slider", Maker<CSlider>(), IDC_SL_GROUP, kPropGroup},
      {"spin button", Maker<CSpinButton>(), IDC_SP_WRAP, kPropWrap},
  };
  for (const SheetCase& c : cases) {
    SCOPED_TRACE(c.name);
    CUIComponent* component = c.place(*this);
    const std::string before = component->GetPropertyText(c.id);
    // This marker cannot be mistaken for a property text. If the third step does not run, the
    // first expectation below fails, whereas an empty start value could pass for a real result.
    std::string applied = "<not applied>";
    SheetDriver driver({
        [&] {
          // The sheet's window exists only once OpenSheet has entered the modal loop, so the first
          // step fetches it and the later steps reuse it from the driver.
          driver.sheet = tolq::CPropertySheets::SheetWindow();
          // BM_CLICK acts like a mouse click: the box toggles and its parent page gets BN_CLICKED.
          // BM_SETCHECK would change the mark without notifying the page.
          SendDlgItemMessageA(Page(driver.sheet), c.checkControl, BM_CLICK, 0, 0);
        },
        [&] { SendMessageA(driver.sheet, PSM_PRESSBUTTON, PSBTN_APPLYNOW, 0); },
        [&] {
          // Read between Apply and Cancel, the one moment at which the applied value can be seen.
          applied = component->GetPropertyText(c.id);
          SendMessageA(driver.sheet, PSM_PRESSBUTTON, PSBTN_CANCEL, 0);
        },
    });
    OpenSheet(component);
    EXPECT_NE(applied, "<not applied>");
    EXPECT_NE(applied, before);
    EXPECT_EQ(component->GetPropertyText(c.id), before);
  }
}

// A font chosen on the page and applied goes again with Cancel: the control gets back the
// font it had when the sheet opened (the library's default font when none was chosen).
TEST_F(SheetCases, FontChosenAndAppliedThenCancelledGoesBack) {
  // The rows reuse SheetCase; no check box is clicked here, so the control id stays 0.
  const SheetCase cases[] = {
      {"push button", Maker<CCommandButton>(), 0, kPropFont},
      {"static text", Maker<CStaticText>(), 0, kPropFont},
      {"text display", Maker<CText>(), 0, kPropFont},
      {"edit field", Maker<CTextbox>(), 0, kPropFont},
      {"check box", Maker<CCheckBox>(), 0, kPropFont},
  };
  // A negative lfHeight asks for a character height, here 24 pixels, where a positive one would
  // mean the cell height.
  constexpr LONG kChosenHeight = -24;
  for (const SheetCase& c : cases) {
    SCOPED_TRACE(c.name);
    CUIComponent* component = c.place(*this);
    HFONT during = nullptr;
    SheetDriver driver({
        [&] {
          driver.sheet = tolq::CPropertySheets::SheetWindow();
          // What the font button does when the font box is confirmed.
          LOGFONTA& chosen = component->MutableFontDescription();
          // The whole description is cleared first so that no weight, charset or other field of
          // the earlier font mixes into the chosen one. It is filled before the property is set,
          // and the resulting font is read after that.
          chosen = LOGFONTA{};
          chosen.lfHeight = kChosenHeight;
          lstrcpyA(chosen.lfFaceName, "Arial");
          SetProperty(component, kPropFont, "0000000000");
          during = component->Font();
        },
        [&] { SendMessageA(driver.sheet, PSM_PRESSBUTTON, PSBTN_APPLYNOW, 0); },
        [&] { SendMessageA(driver.sheet, PSM_PRESSBUTTON, PSBTN_CANCEL, 0); },
    });
    OpenSheet(component);
    // Shows that a different font was really in use in between; without this, the checks for the
    // default font would also pass if nothing had ever changed.
    EXPECT_NE(during, GetStockObject(DEFAULT_GUI_FONT));
    EXPECT_FALSE(component->HasChosenFont());
    EXPECT_EQ(component->Font(), GetStockObject(DEFAULT_GUI_FONT));
    if (c.name != std::string("text display")) {  // the display paints with the component's font
      // WM_GETFONT returns null for a control that uses the system font, so this match means the
      // control itself was given the default font again, beyond what the component reports.
      EXPECT_EQ(reinterpret_cast<HFONT>(SendMessageA(component->GetObjectWindow(SHELL_VIEW), WM_GETFONT, 0, 0)),
                GetStockObject(DEFAULT_GUI_FONT));
    }
  }
}

TEST_F(Sheets, PushButtonCaptionAppliedThenCancelled) {
  auto* button = Place<CCommandButton>();
  // The handle is taken once and read again after Apply and after Cancel, so the test also relies
  // on the button keeping the same window throughout.
  HWND control = button->GetObjectWindow(SHELL_VIEW);
  std::string shownAfterApply;
  SheetDriver driver({
      [&] {
        driver.sheet = tolq::CPropertySheets::SheetWindow();
        SetDlgItemTextA(Page(driver.sheet), IDC_BTN_CAPTION, "Neu");
      },
      [&] { SendMessageA(driver.sheet, PSM_PRESSBUTTON, PSBTN_APPLYNOW, 0); },
      [&] {
        shownAfterApply = Text(control);
        SendMessageA(driver.sheet, PSM_PRESSBUTTON, PSBTN_CANCEL, 0);
      },
  });
  OpenSheet(button);
  EXPECT_EQ(shownAfterApply, "Neu");
  EXPECT_EQ(Text(control), "Default");
  EXPECT_STREQ(button->GetPropertyText(kPropCaption), "Default");
}

// The page of a button with a picture shows it on its preview button; that bitmap goes with the
// page, whether the sheet is confirmed or cancelled.
TEST_F(Sheets, PushButtonPreviewBitmapGoesWithThePage) {
  // Both ways of closing are tried, since each must free the preview bitmap.
  const int closers[] = {PSBTN_OK, PSBTN_CANCEL};
  for (int closer : closers) {
    SCOPED_TRACE(closer == PSBTN_OK ? "OK" : "Cancel");
    auto* button = Place<CCommandButton>();
    button->SetPicture(SmallBitmapFile());
    button->ApplyPicture();
    HBITMAP preview = nullptr;
    SheetDriver driver({
        [&] {
          driver.sheet = tolq::CPropertySheets::SheetWindow();
          // BM_GETIMAGE hands out the handle without passing on ownership. It has to be asked for
          // while the page exists, so the same step reads it first and then closes the sheet.
          preview = reinterpret_cast<HBITMAP>(
              SendDlgItemMessageA(Page(driver.sheet), IDC_BTN_PREVIEW, BM_GETIMAGE, IMAGE_BITMAP, 0));
          SendMessageA(driver.sheet, PSM_PRESSBUTTON, closer, 0);
        },
    });
    OpenSheet(button);
    ASSERT_NE(preview, nullptr) << "the page shows the picture";
    // GetObjectType returns 0 for a handle that no longer names a GDI object, which is how the
    // deletion is observed. The next check uses the same call the other way round: the button's
    // own bitmap must still be alive, so page and button may not share one handle.
    EXPECT_EQ(GetObjectType(preview), 0u) << "the preview's bitmap is deleted with the page";
    EXPECT_NE(GetObjectType(button->ShownBitmap()), 0u) << "the button keeps its own bitmap";
  }
}

TEST_F(Sheets, OkReportsTheChangeToTheHost) {
  auto* button = Place<CCommandButton>();
  HWND control = button->GetObjectWindow(SHELL_VIEW);
  // Place clears the recorded outputs but not this counter, so reports made during placing are
  // dropped here.
  changedReports_ = 0;
  SheetDriver driver({
      [&] {
        driver.sheet = tolq::CPropertySheets::SheetWindow();
        SendDlgItemMessageA(Page(driver.sheet), IDC_BTN_DEFAULT, BM_CLICK, 0, 0);
      },
      [&] { SendMessageA(driver.sheet, PSM_PRESSBUTTON, PSBTN_OK, 0); },
  });
  OpenSheet(button);
  EXPECT_STREQ(button->GetPropertyText(kPropDefault), "1");
  // The low four bits of a button's style hold its type, so the mask leaves out the other style
  // bits; a plain push button would give 0 and the default one gives 1.
  EXPECT_EQ(static_cast<DWORD>(GetWindowLongA(control, GWL_STYLE)) & 0xF, static_cast<DWORD>(BS_DEFPUSHBUTTON));
  // The host counts each HM_CHANGED it receives. The test asks for at least one and does not fix
  // how many a single OK may cause.
  EXPECT_GT(changedReports_, 0);
}

TEST_F(Sheets, CancelledSheetReportsNothing) {
  auto* label = Place<CStaticText>();
  changedReports_ = 0;
  SheetDriver driver({
      [&] { driver.sheet = tolq::CPropertySheets::SheetWindow(); },
      [&] { SendMessageA(driver.sheet, PSM_PRESSBUTTON, PSBTN_CANCEL, 0); },
  });
  OpenSheet(label);
  EXPECT_EQ(changedReports_, 0);
}

// Typed lines become the items on Apply, with empty lines dropped: "a", an empty line and "b" give
// the two items a and b. Cancel must bring back the two items added before the sheet opened, and
// also the saved list and its property, which Apply had changed.
TEST_F(Sheets, ItemLinesReplaceTheItemsAndCancelPutsThemBack) {
  struct Case {
    const char* name;
    bool combo;
  };
  const Case cases[] = {{"combo box", true}, {"list box", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CItemList* list = c.combo ? static_cast<CItemList*>(Place<CComboBox2>()) : Place<CListbox2>();
    // With sorting off, items stay in the order they were added, so the lists can be compared
    // element by element.
    SetProperty(list, kPropSort, "0");
    HWND control = list->GetObjectWindow(SHELL_VIEW);
    for (const char* text : {"alt", "bleibt"})
      SendMessageA(control, list->Messages().add, 0, reinterpret_cast<LPARAM>(text));
    const int edit = c.combo ? IDC_CO_ITEMS : IDC_LB_ITEMS;
    const int save = c.combo ? IDC_CO_SAVECONTENT : IDC_LB_SAVECONTENT;
    std::vector<std::string> applied;
    // -1 is none of the check states, so a step that did not run cannot look like a checked or
    // unchecked box.
    int savedChecked = -1;
    std::vector<std::string> savedList;
    SheetDriver driver({
        [&] {
          driver.sheet = tolq::CPropertySheets::SheetWindow();
          // Typed text: a multi-line edit reports no change for WM_SETTEXT.
          HWND field = GetDlgItem(Page(driver.sheet), edit);
          // Selecting the whole text first makes the replacement overwrite the existing lines
          // instead of inserting at the caret.
          SendMessageA(field, EM_SETSEL, 0, -1);
          SendMessageA(field, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>("a\r\n\r\nb\r\n"));
        },
        [&] {
          // The test does not click this box; the page is expected to have it checked by the time
          // the lines have been typed.
          savedChecked = static_cast<int>(IsDlgButtonChecked(Page(driver.sheet), save));
          SendMessageA(driver.sheet, PSM_PRESSBUTTON, PSBTN_APPLYNOW, 0);
        },
        [&] {
          // The window is asked for again instead of using the earlier handle, so the reading also
          // holds if applying gave the list a new control.
          for (const ListItem& item : ReadListItems(list->GetObjectWindow(SHELL_VIEW), list->Messages()))
            applied.push_back(item.text);
          savedList = list->SavedItems();
          SendMessageA(driver.sheet, PSM_PRESSBUTTON, PSBTN_CANCEL, 0);
        },
    });
    int command = c.combo ? IDC_COMBO_PROPERTIES : IDC_LIST_PROPERTIES;
    Gui(list, GUIMSG_MENUSELECT, SHELL_VIEW, &command, list->Self());
    EXPECT_EQ(savedChecked, BST_CHECKED);
    EXPECT_EQ(applied, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(savedList, (std::vector<std::string>{"a", "b"}));
    std::vector<std::string> after;
    for (const ListItem& item : ReadListItems(list->GetObjectWindow(SHELL_VIEW), list->Messages()))
      after.push_back(item.text);
    EXPECT_EQ(after, (std::vector<std::string>{"alt", "bleibt"}));
    EXPECT_TRUE(list->SavedItems().empty());
    EXPECT_STREQ(list->GetPropertyText(kPropSaveContent), "0");
  }
}

// A range is refused when its limits are equal, its step is 0 or its step exceeds the span: 0 to 2
// with step 3 fails, while 0 to 10 with step 10 just passes. For the slider an empty minimum is
// refused, but a minimum of letters is not.
TEST_F(Sheets, RangePagesRefuseBadRanges) {
  struct Case {
    const char* name;
    bool slider;
    const char* minimum;
    const char* maximum;
    const char* step;
    bool accepted;
  };
  const Case cases[] = {
      {"progress equal limits", false, "5", "5", "2", false},
      {"progress step 0", false, "0", "10", "0", false},
      {"progress step beyond the span", false, "0", "2", "3", false},
      {"progress whole span", false, "0", "10", "10", true},
      {"slider empty minimum", true, "", "10", "2", false},
      {"slider equal limits", true, "5", "5", "2", false},
      {"slider step 0", true, "0", "10", "0", false},
      {"slider step beyond the span", true, "0", "2", "3", false},
      {"slider text", true, "abc", "10", "2", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CUIComponent* component = c.slider ? static_cast<CUIComponent*>(Place<CSlider>()) : Place<CProgressbar>();
    const int ids[3] = {c.slider ? IDC_SL_MINIMUM : IDC_PB_MINIMUM, c.slider ? IDC_SL_MAXIMUM : IDC_PB_MAXIMUM,
                        c.slider ? IDC_SL_STEP : IDC_PB_STEP};
    std::string stepAfterApply;
    SheetDriver driver({
        [&] {
          driver.sheet = tolq::CPropertySheets::SheetWindow();
          HWND page = Page(driver.sheet);
          SetDlgItemTextA(page, ids[0], c.minimum);
          SetDlgItemTextA(page, ids[1], c.maximum);
          SetDlgItemTextA(page, ids[2], c.step);
        },
        [&] { SendMessageA(driver.sheet, PSM_PRESSBUTTON, PSBTN_APPLYNOW, 0); },
        [&] {
          stepAfterApply = component->GetPropertyText(kPropStep);
          SendMessageA(driver.sheet, PSM_PRESSBUTTON, PSBTN_CANCEL, 0);
        },
    });
    OpenSheet(component);
    // The step stands for the whole page: an accepted Apply stores the typed step and a refused
    // one leaves the earlier value. This works only while a component's initial step differs from
    // the steps in its refused rows, so keep that in mind when adding one.
    EXPECT_EQ(stepAfterApply == c.step, c.accepted) << stepAfterApply;
  }
}

// ---------------------------------------------------------------------------------------
// Hot keys from the keyboard
// ---------------------------------------------------------------------------------------
void PressKey(WORD key) {
  // Press and release go out in one SendInput call, so no other input can slip between them. The
  // input goes to whichever window has the keyboard, so the caller must have set the foreground
  // window and the focus.
  INPUT inputs[2] = {};
  inputs[0].type = inputs[1].type = INPUT_KEYBOARD;
  inputs[0].ki.wVk = inputs[1].ki.wVk = key;
  inputs[1].ki.dwFlags = KEYEVENTF_KEYUP;
  SendInput(2, inputs, sizeof(INPUT));
}

TEST_F(Sheets, ReturnClicksTheRunningButtonAndNeverReachesTheFocusedField) {
  auto* button = Place<CCommandButton>(2);
  SetProperty(button, kPropHotkey, "14");
  auto* field = Place<CTextbox>(2);
  // A multi-line field that wants Return would insert a line break for the key. That is what gives
  // the empty text checked at the end its meaning: the key did not get through to the field.
  SetProperty(field, kPropMultiLine, "1");
  SetProperty(field, kPropWantReturn, "1");
  HWND edit = field->GetObjectWindow(SHELL_VIEW);
  ShowWindow(host(), SW_SHOW);
  // SetUp shows the host without activating it, but real key input goes to the foreground window.
  SetForegroundWindow(host());
  SetFocus(edit);
  // Stops the test here if the focus was not obtained, before a key is pressed into some other
  // window.
  ASSERT_EQ(GetFocus(), edit);
  outputs_.clear();
  PressKey(VK_RETURN);
  // The injected key arrives asynchronously, so messages are pumped until the click's output 3
  // appears or five seconds have passed.
  const DWORD until = GetTickCount() + 5000;
  while (OutputsOf(3).empty() && GetTickCount() < until) {
    Pump();
    Sleep(10);
  }
  // Handles what is still queued, such as the key's release, so that a second click would be
  // counted by the next check.
  Pump();
  EXPECT_EQ(OutputsOf(3).size(), 1u);
  EXPECT_EQ(Text(edit), "");
  // Back in editing the key is free again: it reaches the field.
  SetRunMode(button, 1);
  EXPECT_TRUE(HotKeyTable().empty());
}

// ---------------------------------------------------------------------------------------
// The system's font and file boxes, each only opened and cancelled
// ---------------------------------------------------------------------------------------
// The modal box of this thread in front of `behind` (null: none).
HWND OpenBox(HWND behind) {
  // GetActiveWindow sees only windows of the calling thread, so a dialog of another program is not
  // picked up.
  HWND active = GetActiveWindow();
  char name[16] = {};
  if (!active || active == behind || GetClassNameA(active, name, sizeof name) <= 0)
    return nullptr;
  // This is the window class of standard Windows dialogs. A property sheet has it as well, which
  // is why the caller passes the window that must not be taken for the box.
  return std::string(name) == "#32770" ? active : nullptr;
}

TEST_F(Sheets, FontBoxOfEveryPageOpensAndCancelLeavesTheFont) {
  struct Case {
    const char* name;
    std::function<CUIComponent*(Sheets&)> place;
    int fontButton;
  };
  const Case cases[] = {
      {"check box", SheetCases::Maker<CCheckBox>(), IDC_CB_FONT},
      {"radio button", SheetCases::Maker<CRadioButton>(), IDC_RB_FONT},
      {"group frame", SheetCases::Maker<CGroup>(), IDC_GB_FONT},
      {"static text", SheetCases::Maker<CStaticText>(), IDC_ST_FONT},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CUIComponent* component = c.place(*this);
    bool boxSeen = false;
    // Each later tick closes the font box while it is open, then the sheet.
    SheetDriver driver(
        {[&] {
          driver.sheet = tolq::CPropertySheets::SheetWindow();
          // Returns once the font box is closed; the later ticks run inside its loop.
          SendDlgItemMessageA(Page(driver.sheet), c.fontButton, BM_CLICK, 0, 0);
        }},
        [&] {
          if (HWND box = OpenBox(driver.sheet)) {
            boxSeen = true;
            // Posted and not sent, so the tick returns first and the box closes from its own
            // message loop.
            PostMessageA(box, WM_COMMAND, IDCANCEL, 0);
          } else if (driver.sheet && IsWindow(driver.sheet)) {
            // Reached once no box is in front. The window check covers ticks that arrive after the
            // sheet has gone.
            PostMessageA(driver.sheet, PSM_PRESSBUTTON, PSBTN_CANCEL, 0);
          }
        });
    OpenSheet(component);
    // Without this the test would also pass if the font button did nothing, because the font would
    // be unchanged then too.
    EXPECT_TRUE(boxSeen);
    EXPECT_STREQ(component->GetPropertyText(kPropFont), "NULL");
    EXPECT_FALSE(component->HasChosenFont());
  }
}

TEST_F(Sheets, PictureFileBoxesOpenAndCancelLeaveTheName) {
  struct Case {
    const char* name;
    bool (*choose)(char*, int);
  };
  const Case cases[] = {{"bitmap", ChooseBitmapFile}, {"picture", ChoosePictureFile}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    bool boxSeen = false;
    // There is no sheet here, so the list of steps is empty and the tick function does all the
    // work while the chooser below blocks in its modal box.
    SheetDriver driver({}, [&] {
      if (HWND box = OpenBox(host())) {
        boxSeen = true;
        PostMessageA(box, WM_COMMAND, IDCANCEL, 0);
      }
    });
    // The buffer goes in with a name already set, and a cancelled box must return false and leave
    // that name as it was.
    char path[MAX_PATH] = "bild.bmp";
    EXPECT_FALSE(c.choose(path, sizeof path));
    EXPECT_TRUE(boxSeen);
    EXPECT_STREQ(path, "bild.bmp");
  }
}

}  // namespace
