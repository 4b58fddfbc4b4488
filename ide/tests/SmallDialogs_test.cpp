// The small dialogs, driven from a thread timer against the settings of the recording
// system service: what each reads and writes, the values it refuses with their German
// messages, the answers it gives; and the pure pieces (build number, bounded numbers).
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <functional>
#include <string>

#include "testing/framework/DialogDriver.h"
#include "framework/EngineServices.h"
#include "testing/framework/FakeEngine.h"
#include "testing/framework/FakeSettings.h"
#include "testing/framework/HostWindow.h"
#include "testing/framework/MessageBoxCapture.h"
#include "testing/framework/UserInput.h"
#include "ide/core/AppState.h"
#include "ide/core/IdeRes.h"
#include "ide/dialogs/SmallDialogs.h"
#include "ide/core/ServiceSettings.h"

namespace {

using tolq::testing::DialogDriver;
using tolq::testing::FakeSettings;
using tolq::testing::FakeSystemService;
using tolq::testing::HostWindow;
using tolq::testing::MessageBoxCapture;
using tolq::testing::ScopedClassRegistration;

// Indices given to service_.LastCall in the helper programs test, to ask whether the dialog made
// the call that hands over the text editor or the icon editor.
constexpr int kTextEditorSlot = 8;
constexpr int kIconEditorSlot = 11;

// Reads at most 255 characters of a control's text. The buffer starts zeroed, so a control that
// doesn't exist reads as "" just like an empty one; a test that expects "" needs another sign that
// the dialog was really there.
std::string FieldText(HWND dialog, int control) {
  char text[256] = {};
  GetDlgItemTextA(dialog, control, text, sizeof text);
  return text;
}

// Each test gets a new fake service, and so starts with no stored settings. The order of the
// members matters: registration_ and settings_ both refer to service_, so it must be built first
// and go last.
class SmallDialogsTest : public ::testing::Test {
 protected:
  // The trackbar and progress bar classes must be registered before a dialog that contains them is
  // created, otherwise creating that dialog fails. Once for the whole suite is enough.
  static void SetUpTestSuite() {
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_BAR_CLASSES | ICC_PROGRESS_CLASS};
    InitCommonControlsEx(&controls);
  }
  void SetUp() override {
    App().instance = GetModuleHandleA(nullptr);
    App().frame = owner_.hwnd();
    // A fatal failure here keeps the test body from running, so no dialog is driven without the
    // fake service behind it.
    ASSERT_TRUE(registration_.Registered());
  }
  void TearDown() override {
    App().frame = nullptr;
    // Lets go of the program's hold on the service while service_ is still alive; the fixture's
    // members are destroyed only after TearDown.
    tolq::ReleaseSystemService();
  }

  FakeSystemService service_;
  ScopedClassRegistration registration_{CLSID_SystemService, &service_};
  FakeSettings settings_{service_};
  HostWindow owner_;
};

TEST(BuildNumber, CountsDaysFromTheProgramsDate) {
  EXPECT_EQ(BuildNumber(2005, 0), 2921);
  // The third field of SYSTEMTIME is the day of the week and the fourth the day, so this is 1
  // March. 31 + 29 = 60 days lie before it, which means that DayOfYear counts from 0 and 1 January
  // gives 0.
  SYSTEMTIME firstOfMarch{2004, 3, 0, 1, 0, 0, 0, 0};
  EXPECT_EQ(DayOfYear(firstOfMarch), 60);  // a leap year
  // Short numbers are filled with zeros to three digits, longer ones are not cut. The about box
  // test relies on the minimum of three.
  EXPECT_EQ(FormatBuildNumber(7), "007");
  EXPECT_EQ(FormatBuildNumber(2921), "2921");
}

TEST(BoundedNumber, TakesOnlyDigitsUpToTheLimitItself) {
  // Pairs on both sides of a limit pin it exactly: 2147479551 is taken and 2147479552 refused.
  // 99999999999 doesn't fit into 32 bits; cut to them it would become 1215752191, which is below
  // the stack limit, so the overflow itself has to be noticed. Empty text, a sign, a leading blank
  // and trailing letters are refused as well.
  const struct {
    const char* text;
    int32_t limit;
    bool taken;
  } cases[] = {{"255", kMaxByteValue, true},          {"256", kMaxByteValue, false},
               {"65535", kMaxEdition, true},           {"70000", kMaxEdition, false},
               {"2147479551", kMaxStackSize, true},    {"2147479552", kMaxStackSize, false},
               {"99999999999", kMaxStackSize, false},  {"", kMaxByteValue, false},
               {"-1", kMaxByteValue, false},           {"12a", kMaxByteValue, false},
               {" 5", kMaxByteValue, false},           {"0", kMaxByteValue, true}};
  for (const auto& c : cases) {
    int32_t value = -1;
    EXPECT_EQ(ParseBoundedNumber(c.text, c.limit, &value), c.taken) << c.text;
  }
}

TEST_F(SmallDialogsTest, AutoSaveChecksTheTimeOnlyWhileSavingIsOn) {
  struct Case {
    const char* what;
    bool on;
    const char* minutes;
    bool refused;       // message 1832, the dialog stays
    int storedMinutes;
  };
  // With saving off the text isn't checked at all, and 10 is stored whatever was typed, even
  // "zehn". With saving on, 0 and 121 lie just outside the range and 120 is its upper end. The -1
  // of the refused rows is the value seeded below, which must still be there.
  const Case cases[] = {{"off with 500 minutes", false, "500", false, 10},
                        {"off with no number", false, "zehn", false, 10},
                        {"on with 0 minutes", true, "0", true, -1},
                        {"on with 121 minutes", true, "121", true, -1},
                        {"on with 120 minutes", true, "120", false, 120}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Seeds that no accepted case expects (7 for the switch, -1 for the time), so that a value
    // left unwritten can't pass for a written one.
    WriteSectionNumber("", "AutoSave", 7);
    WriteSectionNumber("", "AutoSaveTime", -1);
    MessageBoxCapture boxes;
    bool focusOnTime = false;
    // Step 0 fills in the dialog and presses OK. Returning false keeps the driver going: if the
    // dialog was refused and is still open, the next step notes the focus and cancels it. An
    // accepted dialog is gone by then, so focusOnTime means something only for the refused cases.
    DialogDriver driver([&](HWND dialog, int step) {
      if (step == 0) {
        CheckDlgButton(dialog, IDC_AUTOSAVE_ON, c.on ? BST_CHECKED : BST_UNCHECKED);
        DialogDriver::Type(dialog, IDC_AUTOSAVE_TIME, c.minutes);
        DialogDriver::Press(dialog, IDOK);
        return false;
      }
      focusOnTime = GetFocus() == GetDlgItem(dialog, IDC_AUTOSAVE_TIME);
      DialogDriver::Press(dialog, IDCANCEL);  // ends a dialog that stayed
      return true;
    });
    const INT_PTR result = ShowAutoSaveDialog(owner_.hwnd());
    EXPECT_EQ(result, c.refused ? 0 : IDOK);
    if (c.refused) {
      ASSERT_EQ(boxes.Boxes().size(), 1u);
      EXPECT_EQ(boxes.Boxes()[0].text, "Die Zeit muß zwischen 1 und 120 Minuten liegen.");
      EXPECT_TRUE(focusOnTime);
      EXPECT_EQ(settings_.Number("", "AutoSaveTime"), -1);  // nothing written
    } else {
      EXPECT_TRUE(boxes.Boxes().empty());
      EXPECT_EQ(settings_.Number("", "AutoSave"), c.on ? 1 : 0);
      EXPECT_EQ(settings_.Number("", "AutoSaveTime"), c.storedMinutes);
    }
  }
}

TEST_F(SmallDialogsTest, DialogsShowStoredSettingsWithinTheirRanges) {
  // Stored values of the wrong size, negative or huge.
  const int16_t shortValue = 3;
  // Two bytes are stored where the setting is a 32-bit number, so the dialog can't use them and
  // has to show its own default.
  WriteSectionBytes("", "AutoSaveTime", &shortValue, sizeof shortValue);
  WriteSectionNumber("", "ColorIntensity", 9999);
  WriteSectionNumber("PageSetup", "left", -20);
  WriteSectionNumber("PageSetup", "top", 1000000);
  // The values are picked up inside the drivers' callbacks, because the controls no longer exist
  // once a Show call has returned.
  std::string autoSaveTime;
  int intensity = -1;
  std::string left, top;
  {
    DialogDriver driver([&](HWND dialog, int) {
      autoSaveTime = FieldText(dialog, IDC_AUTOSAVE_TIME);
      DialogDriver::Press(dialog, IDCANCEL);
      return true;
    });
    EXPECT_EQ(ShowAutoSaveDialog(owner_.hwnd()), 0);
  }
  {
    DialogDriver driver([&](HWND dialog, int) {
      intensity = static_cast<int>(SendDlgItemMessageA(dialog, IDC_INTENSITY_BAR, TBM_GETPOS, 0, 0));
      DialogDriver::Press(dialog, IDCANCEL);
      return true;
    });
    EXPECT_EQ(ShowColorIntensityDialog(owner_.hwnd()), 0);
  }
  {
    DialogDriver driver([&](HWND dialog, int) {
      left = FieldText(dialog, IDC_MARGIN_LEFT);
      top = FieldText(dialog, IDC_MARGIN_TOP);
      DialogDriver::Press(dialog, IDCANCEL);
      return true;
    });
    EXPECT_EQ(ShowPageSetupDialog(owner_.hwnd()), 0);
  }
  EXPECT_EQ(autoSaveTime, "10");
  EXPECT_EQ(intensity, 10);
  // Margins outside 0 to 50 are shown as the nearest end of the range: -20 becomes 0 and 1000000
  // becomes 50.
  EXPECT_EQ(left, "0");
  EXPECT_EQ(top, "50");
  // Cancelled dialogs write nothing back.
  EXPECT_EQ(settings_.Number("", "ColorIntensity"), 9999);
  EXPECT_EQ(settings_.Number("PageSetup", "left"), -20);
}

// Esc pressed on the keyboard answers each dialog as its "Abbruch" does: it ends with 0.
TEST_F(SmallDialogsTest, EscCancelsEveryDialog) {
  constexpr int kStepsToClose = 40;  // ticks of the driver the key is given to close the dialog
  int32_t formatId = 0;
  struct Case {
    const char* what;
    // A std::function, since the two format choices need a template and a place for the format id,
    // while the other dialogs take just the owner.
    std::function<INT_PTR(HWND owner)> show;
  };
  const Case cases[] = {
      {"Eingang hinzuf\xFCgen", [&](HWND owner) { return ShowFormatChoice(owner, IDD_ADD_INPUT, &formatId); }},
      {"Ausgang hinzuf\xFCgen", [&](HWND owner) { return ShowFormatChoice(owner, IDD_ADD_OUTPUT, &formatId); }},
      {"Automatisches Speichern", ShowAutoSaveDialog},
      {"Farbdarstellung Formate", ShowColorIntensityDialog},
      {"Druckseite einrichten", ShowPageSetupDialog},
      {"Optionen f\xFCr Baumanzeige", ShowTreeOptionsDialog},
      {"Info", ShowAboutDialog},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    bool stayed = false;
    DialogDriver driver([&](HWND dialog, int step) {
      if (step == 0) {
        // The key goes in as keyboard input, so the dialog has to be in the foreground to receive
        // it.
        SetForegroundWindow(dialog);
        tolq::testing::PressKey(VK_ESCAPE);
        return false;
      }
      if (step < kStepsToClose)
        return false;
      // The dialog is still open after 40 steps. It is cancelled so that the Show call returns and
      // the remaining cases can run. That also gives the result 0, so only this flag tells a
      // working Esc from a failed one.
      stayed = true;
      DialogDriver::Press(dialog, IDCANCEL);
      return true;
    });
    EXPECT_EQ(c.show(owner_.hwnd()), 0);
    EXPECT_TRUE(driver.Found());
    EXPECT_FALSE(stayed) << "Esc left the dialog open";
  }
}

// In the first part both the top margin (60) and the right one (70) are too large. A single
// message, about the top one, shows that the check stops at the first bad margin. Nothing is
// stored then, not even the valid left margin. The second part uses 50 and 0, the two ends that
// are allowed.
TEST_F(SmallDialogsTest, PageSetupChecksTheMarginsInOrderAndWritesAllEightValues) {
  {
    MessageBoxCapture boxes;
    bool focusOnTop = false;
    DialogDriver driver([&](HWND dialog, int step) {
      if (step == 0) {
        DialogDriver::Type(dialog, IDC_MARGIN_LEFT, "20");
        DialogDriver::Type(dialog, IDC_MARGIN_TOP, "60");
        DialogDriver::Type(dialog, IDC_MARGIN_RIGHT, "70");  // checked after the top one
        DialogDriver::Press(dialog, IDOK);
        return false;
      }
      focusOnTop = GetFocus() == GetDlgItem(dialog, IDC_MARGIN_TOP);
      DialogDriver::Press(dialog, IDCANCEL);
      return true;
    });
    EXPECT_EQ(ShowPageSetupDialog(owner_.hwnd()), 0);
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].text, "Der obere Rand muß zwischen 0 und 50 mm liegen.");
    EXPECT_TRUE(focusOnTop);
    EXPECT_EQ(settings_.Count("PageSetup"), 0u);
  }
  DialogDriver driver([&](HWND dialog, int) {
    DialogDriver::Type(dialog, IDC_MARGIN_LEFT, "20");
    DialogDriver::Type(dialog, IDC_MARGIN_TOP, "50");
    DialogDriver::Type(dialog, IDC_MARGIN_RIGHT, "0");
    DialogDriver::Type(dialog, IDC_MARGIN_BOTTOM, "5");
    CheckRadioButton(dialog, IDC_PAGE_PORTRAIT, IDC_PAGE_LANDSCAPE, IDC_PAGE_PORTRAIT);
    CheckDlgButton(dialog, IDC_PAGE_FIT, BST_CHECKED);
    DialogDriver::Press(dialog, IDOK);
    return true;
  });
  EXPECT_EQ(ShowPageSetupDialog(owner_.hwnd()), IDOK);
  EXPECT_EQ(settings_.Count("PageSetup"), 8u);
  EXPECT_EQ(settings_.Number("PageSetup", "left"), 20);
  EXPECT_EQ(settings_.Number("PageSetup", "top"), 50);
  EXPECT_EQ(settings_.Number("PageSetup", "bottom"), 5);
  EXPECT_EQ(settings_.Number("PageSetup", "orient"), 1);
  EXPECT_EQ(settings_.Number("PageSetup", "fit"), 1);
  EXPECT_EQ(settings_.Number("PageSetup", "number"), 0);
}

TEST_F(SmallDialogsTest, ModuleFieldAboveItsLimitGetsTheRecordsValueBack) {
  // The first value holds the permissions (0x421 in all), the fourth the stack size and the sixth
  // the edition. Clearing the two boxes below takes away 0x1 and 0x400 and must leave 0x20 alone.
  ModuleProperties properties{0x1 | 0x20 | 0x400, 12, 34, 4096, 2, 300, 1};
  MessageBoxCapture boxes;
  std::string editionAfter;
  DialogDriver driver([&](HWND dialog, int step) {
    HWND edition = GetDlgItem(dialog, IDC_MODULE_EDITION);
    if (step == 0) {
      // The field is checked when it loses the focus, so it must have the focus first. The message
      // comes up as the focus moves to the group field, and by the next step the edition shows the
      // record's 300 again.
      SetFocus(edition);
      DialogDriver::Type(dialog, IDC_MODULE_EDITION, "70000");
      SetFocus(GetDlgItem(dialog, IDC_MODULE_GROUP));  // leaving the field
      return false;
    }
    editionAfter = FieldText(dialog, IDC_MODULE_EDITION);
    DialogDriver::Type(dialog, IDC_MODULE_GROUP, "255");
    CheckDlgButton(dialog, IDC_MODULE_OWNER_READ, BST_UNCHECKED);
    CheckDlgButton(dialog, IDC_MODULE_PUBLIC_EXECUTE, BST_UNCHECKED);
    DialogDriver::Press(dialog, IDOK);
    return true;
  });
  EXPECT_EQ(ShowModulePropertiesDialog(owner_.hwnd(), &properties), IDOK);
  ASSERT_EQ(boxes.Boxes().size(), 1u);
  EXPECT_EQ(boxes.Boxes()[0].text, "Der eingegebene Wert muß zwischen 0 und 65535 liegen.");
  EXPECT_EQ(editionAfter, "300");
  EXPECT_EQ(properties.edition, 300);
  EXPECT_EQ(properties.group, 255);  // the limit itself is allowed
  EXPECT_EQ(properties.permissions, 0x20);
  EXPECT_EQ(properties.stackSize, 4096);
}

TEST_F(SmallDialogsTest, ModuleStackSizeIsNotOfferedWhenTheRecordSaysSo) {
  ModuleProperties properties{0, 0, 0, 777, 0, 0, 0};
  // Both start with the opposite of what is expected, so the test fails if the callback never
  // runs.
  bool stackEnabled = true;
  std::string stackText = "?";
  DialogDriver driver([&](HWND dialog, int) {
    stackEnabled = IsWindowEnabled(GetDlgItem(dialog, IDC_MODULE_STACK)) != 0;
    stackText = FieldText(dialog, IDC_MODULE_STACK);
    DialogDriver::Press(dialog, IDOK);
    return true;
  });
  EXPECT_EQ(ShowModulePropertiesDialog(owner_.hwnd(), &properties), IDOK);
  EXPECT_FALSE(stackEnabled);
  EXPECT_EQ(stackText, "");
  // OK must not take the empty, disabled field for a new value; the record keeps its 777.
  EXPECT_EQ(properties.stackSize, 777);
}

TEST_F(SmallDialogsTest, WriteBackAnswersTellWhatToWrite) {
  // The check box counts only together with Yes: No with the box checked still answers
  // kWriteBackNo.
  const struct {
    int button;
    bool all;
    int answer;
  } cases[] = {{IDYES, true, kWriteBackAll}, {IDYES, false, kWriteBackThis}, {IDNO, true, kWriteBackNo},
               {IDCANCEL, false, kWriteBackEscape}};
  for (const auto& c : cases) {
    DialogDriver driver([&](HWND dialog, int) {
      CheckDlgButton(dialog, IDC_WRITE_BACK_ALL, c.all ? BST_CHECKED : BST_UNCHECKED);
      DialogDriver::Press(dialog, c.button);
      return true;
    });
    EXPECT_EQ(ShowWriteBackDialog(owner_.hwnd()), c.answer) << c.button;
  }
}

TEST_F(SmallDialogsTest, TreeOptionsWriteWhatChangedAndShowInvisibleObjectsOnlyInternally) {
  // The loop value serves twice: as the InternalUse setting, and as whether the elementary box
  // gets changed. With 0 the box stays as stored and the dialog returns FALSE; with 1 it differs
  // from the stored 0 and the dialog returns TRUE.
  for (int internal : {0, 1}) {
    SCOPED_TRACE(internal);
    WriteSectionNumber("", "InternalUse", internal);
    WriteSectionNumber("", "TreeShowType", 1);
    bool invisibleShown = false;
    DialogDriver driver([&](HWND dialog, int) {
      invisibleShown = IsWindowVisible(GetDlgItem(dialog, IDC_TREE_SHOW_INVISIBLE)) != 0;
      EXPECT_EQ(IsDlgButtonChecked(dialog, IDC_TREE_SHOW_TYPE), static_cast<UINT>(BST_CHECKED));
      CheckDlgButton(dialog, IDC_TREE_SHOW_ELEMENTARY, internal ? BST_CHECKED : BST_UNCHECKED);
      DialogDriver::Press(dialog, IDOK);
      return true;
    });
    // Still in time although the driver already exists: its callback runs only once the dialog is
    // open.
    WriteSectionNumber("", "TreeShowElem", 0);
    EXPECT_EQ(ShowTreeOptionsDialog(owner_.hwnd()), internal ? TRUE : FALSE);
    EXPECT_EQ(invisibleShown, internal == 1);
    EXPECT_EQ(settings_.Number("", "TreeShowElem"), internal);
  }
}

TEST_F(SmallDialogsTest, HelperProgramsAreWrittenAndHandedToTheSystemService) {
  settings_.SetText("", "TextEditor", "notepad.exe");
  std::string shown;
  DialogDriver driver([&](HWND dialog, int) {
    shown = FieldText(dialog, IDC_HELPER_TEXT_EDITOR);
    // The quotes, the blank in the path and the %1 must all reach the setting unchanged.
    DialogDriver::Type(dialog, IDC_HELPER_ICON_EDITOR, "\"C:\\Program Files\\Mal\\mal.exe\" %1");
    DialogDriver::Type(dialog, IDC_HELPER_TEXT_EDITOR, "");
    DialogDriver::Press(dialog, IDOK);
    return true;
  });
  EXPECT_EQ(ShowHelperProgramsDialog(owner_.hwnd()), IDOK);
  EXPECT_EQ(shown, "notepad.exe");
  EXPECT_EQ(settings_.Text("", "IconEditor"), "\"C:\\Program Files\\Mal\\mal.exe\" %1");
  ASSERT_NE(service_.LastCall(kIconEditorSlot), nullptr);
  // An emptied field is stored empty and the editor in use stays.
  EXPECT_EQ(settings_.Text("", "TextEditor"), "");
  EXPECT_EQ(service_.LastCall(kTextEditorSlot), nullptr);
}

TEST_F(SmallDialogsTest, AboutBoxShowsVersionAndBuildNumber) {
  std::string version;
  DialogDriver driver([&](HWND dialog, int) {
    version = FieldText(dialog, IDC_ABOUT_VERSION);
    DialogDriver::Press(dialog, IDOK);
    return true;
  });
  EXPECT_EQ(ShowAboutDialog(owner_.hwnd()), IDOK);
  const std::string prefix = "Version 1.0 Preview Release Build ";
  // rfind from position 0 can match only at the very start, so this checks that the text begins
  // with the prefix.
  ASSERT_EQ(version.rfind(prefix, 0), 0u) << version;
  const std::string number = version.substr(prefix.size());
  EXPECT_GE(number.size(), 3u);
  EXPECT_EQ(number.find_first_not_of("0123456789"), std::string::npos) << number;
}

TEST_F(SmallDialogsTest, PrintProgressClearsTheCancelFlagAndAbbruchSetsIt) {
  // Starts at 1 so that the 0 after creation proves the dialog cleared it. The dialog keeps
  // writing to this variable, which must therefore outlive it.
  volatile LONG cancelled = 1;
  HWND dialog = CreatePrintProgressDialog(owner_.hwnd(), &cancelled);
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(cancelled, 0);
  EXPECT_EQ(FieldText(dialog, IDC_PRINT_PAGE), "Drucke Seite 1, Exemplar 1 ...");
  // The dialog is modeless: creating it returns at once, so the test can press the button itself
  // without a driver. The press is handled before Press returns, and it both sets the flag and
  // destroys the window.
  DialogDriver::Press(dialog, IDCANCEL);
  EXPECT_EQ(cancelled, 1);
  EXPECT_FALSE(IsWindow(dialog));
}

}  // namespace
