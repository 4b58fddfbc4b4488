// The ActiveX builder's wizard in its real property sheet, driven page by page from a timer
// over a recording diagram: a method, a property get with its put and an event chosen with
// the pages' buttons, documentation and renaming through the name editor, the settings file
// written on Finish and read by the next run, the general page's check at Finish, and the
// command list the controllers run their commands through.
#include <windows.h>
#include <commctrl.h>
#include <prsht.h>

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "testing/framework/FileContents.h"
#include "testing/framework/MessageBoxCapture.h"
#include "PinsDiagram.h"
#include "testing/framework/SheetDriver.h"
#include "WizardPages.h"
#include "ide/builders/ActiveXWizard.h"
#include "ide/core/IdeRes.h"

namespace {

using tolq::testing::Click;
using tolq::testing::CurrentPage;
using tolq::testing::MessageBoxCapture;
using tolq::testing::PinsDiagram;
using tolq::testing::Press;
using tolq::testing::ReadText;
using tolq::testing::Select;
using tolq::testing::SheetDriver;

std::string TempPath(const char* name) {
  char temp[MAX_PATH] = {};
  GetTempPathA(MAX_PATH, temp);
  return std::string(temp) + name;
}

// LB_GETTEXT takes no buffer size. 300 bytes hold the longest name of 255 characters together with
// a tag such as " [GET]" and the terminating zero.
std::vector<std::string> ListItems(HWND page, int list) {
  std::vector<std::string> items;
  const LRESULT count = SendDlgItemMessageA(page, list, LB_GETCOUNT, 0, 0);
  for (LRESULT i = 0; i < count; ++i) {
    char text[300] = {};
    SendDlgItemMessageA(page, list, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
    items.push_back(text);
  }
  return items;
}

// Works for the edits of a page and for those of the name editor, since it takes any dialog
// window. Longer text is cut to 299 characters.
std::string ItemText(HWND window, int control) {
  char text[300] = {};
  GetDlgItemTextA(window, control, text, sizeof text);
  return text;
}

// A control that is not on the page counts as disabled, because IsWindowEnabled returns FALSE for
// a null handle.
bool IsEnabled(HWND page, int control) { return IsWindowEnabled(GetDlgItem(page, control)) != FALSE; }

// Replaces the whole text in one step instead of sending keystrokes, so an empty string clears the
// field.
void Type(HWND page, int edit, const char* text) { SetDlgItemTextA(page, edit, text); }

// Gives each test a diagram with a known set of pins and no settings file at the start. The model
// stays available through WizardModel() after the sheet has closed, which is how the tests inspect
// the result of a run.
class ActiveXWizardTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A file left by an aborted run would otherwise be loaded in place of the defaults.
    DeleteFileA(settings_.c_str());
    record_.instance = diagram_.instance();
  }
  void TearDown() override {
    // The model holds a reference to the diagram's instance, so it has to go before diagram_,
    // which is destroyed with the fixture after TearDown.
    DeleteWizardModel();
    DeleteFileA(settings_.c_str());
  }

  // Runs the wizard; the test's SheetDriver drives it.
  int Run() {
    // The wizard hands out its model through the last parameter; it must be the same one that
    // WizardModel() returns, after Finish as well as after Cancel.
    CActiveXGenModel* model = nullptr;
    const int result = RunActiveXBuilderWizard(diagramPath_.c_str(), GetModuleHandleA(nullptr), &record_, &model);
    EXPECT_EQ(model, WizardModel());
    return result;
  }

  // Inputs "Start Wert", "Wert", "Setzen", an input of a user format the control cannot
  // offer; outputs "Ergebnis" and "Fertig".
  PinsDiagram diagram_{{{"Start Wert", FORMAT_INTEGER}, {"Wert", FORMAT_FLOAT}, {"Setzen", FORMAT_FLOAT},
                        {"Eigen", 300}},
                       {{"Ergebnis", FORMAT_FLOAT}, {"Fertig", FORMAT_IMPULS}},
                       {}};
  DocumentRecord record_{};
  std::string diagramPath_ = TempPath("wizard_test.wvr");
  // Must be the path the wizard derives from diagramPath_, with "wvr" replaced by "axc"; otherwise
  // the file checks would look at the wrong place.
  std::string settings_ = TempPath("wizard_test.axc");
};

TEST_F(ActiveXWizardTest, AssignsAMethodAPropertyAndAnEventAndSavesThemOnFinish) {
  MessageBoxCapture boxes;
  // The steps capture driver while it is still being constructed. That works because they run
  // later, while Run() has the sheet open. One step handles one page and ends by pressing a sheet
  // button, so the order of the steps is the order of the pages.
  SheetDriver driver({
      [&] {
        // The sheet does not exist until the wizard runs, so the first step looks it up and stores
        // it for the steps that follow.
        driver.sheet = tolq::testing::FindThreadSheet();
        // A failed ASSERT leaves just this lambda, not the test; the code after Run() still
        // executes.
        ASSERT_NE(driver.sheet, nullptr);
        HWND page = CurrentPage(driver.sheet);
        // A diagram without settings starts from its pins and the default names.
        EXPECT_EQ(ItemText(page, IDC_AX_LIBRARY_NAME), "SorvalControl");
        EXPECT_EQ(ItemText(page, IDC_AX_CLASS_NAME), "SorvalControl");
        EXPECT_EQ(ItemText(page, IDC_AX_VERSION), "1.0");
        Type(page, IDC_AX_LIBRARY_NAME, "TolqBib");
        Type(page, IDC_AX_CLASS_NAME, "TolqCtl");
        Type(page, IDC_AX_VERSION, "2.5");
        Press(driver.sheet, PSBTN_NEXT);
      },
      [&] {
        HWND page = CurrentPage(driver.sheet);
        // "Eigen" is missing because its format 300 is not a built-in one.
        EXPECT_EQ(ListItems(page, IDC_AX_FREE_INPUTS), (std::vector<std::string>{"Start Wert", "Wert", "Setzen"}));
        // The button depends on a selection in the list, and nothing is selected yet.
        EXPECT_FALSE(IsEnabled(page, IDC_AX_ADD_METHOD));
        Select(page, IDC_AX_FREE_INPUTS, "Start Wert");
        EXPECT_TRUE(IsEnabled(page, IDC_AX_ADD_METHOD));
        Click(page, IDC_AX_ADD_METHOD);
        EXPECT_EQ(ListItems(page, IDC_AX_METHODS), (std::vector<std::string>{"Start Wert"}));
        Select(page, IDC_AX_METHODS, "Start Wert");
        // Until it is edited, the documentation text is the name of the pin.
        EXPECT_EQ(ItemText(page, IDC_AX_DOC_TEXT), "Start Wert");
        Type(page, IDC_AX_DOC_TEXT, "Startet mit Wert");
        Press(driver.sheet, PSBTN_NEXT);
      },
      [&] {
        HWND page = CurrentPage(driver.sheet);
        // "Start Wert" became a method on the previous page and is no longer free: the pages work
        // on the same model.
        EXPECT_EQ(ListItems(page, IDC_AX_FREE_INPUTS), (std::vector<std::string>{"Wert", "Setzen"}));
        Select(page, IDC_AX_FREE_INPUTS, "Wert");
        EXPECT_FALSE(IsEnabled(page, IDC_AX_ADD_GET));  // the get needs an output too
        Select(page, IDC_AX_FREE_OUTPUTS, "Ergebnis");
        EXPECT_TRUE(IsEnabled(page, IDC_AX_ADD_GET));
        Click(page, IDC_AX_ADD_GET);
        // Waiting for the put: only "Put >" and the free inputs, the first one selected.
        EXPECT_TRUE(IsEnabled(page, IDC_AX_ADD_PUT));
        EXPECT_FALSE(IsEnabled(page, IDC_AX_ADD_GET));
        EXPECT_FALSE(IsEnabled(page, IDC_AX_FREE_OUTPUTS));
        // "Wert" has left the list, so index 0 is now "Setzen", and the click on the put button
        // below takes it without another selection.
        EXPECT_EQ(SendDlgItemMessageA(page, IDC_AX_FREE_INPUTS, LB_GETCURSEL, 0, 0), 0);
        Click(page, IDC_AX_ADD_PUT);
        EXPECT_FALSE(IsEnabled(page, IDC_AX_ADD_PUT));
        // The list also shows the method from the previous page; the tags tell the two halves of a
        // property from it.
        EXPECT_EQ(ListItems(page, IDC_AX_METHODS),
                  (std::vector<std::string>{"Start Wert", "Wert [GET]", "Setzen [PUT]"}));
        EXPECT_EQ(ListItems(page, IDC_AX_FREE_OUTPUTS), (std::vector<std::string>{"Fertig"}));
        Press(driver.sheet, PSBTN_NEXT);
      },
      [&] {
        HWND page = CurrentPage(driver.sheet);
        Select(page, IDC_AX_FREE_OUTPUTS, "Fertig");
        Click(page, IDC_AX_ADD_EVENT);
        EXPECT_EQ(ListItems(page, IDC_AX_EVENTS), (std::vector<std::string>{"Fertig"}));
        Press(driver.sheet, PSBTN_FINISH);
      },
  });
  // Returns after the sheet has closed, so all steps are done when the model is checked below.
  ASSERT_NE(Run(), 0);
  EXPECT_TRUE(boxes.Boxes().empty());

  CActiveXGenModel* model = WizardModel();
  ASSERT_NE(model, nullptr);
  EXPECT_STREQ(model->typeLibName, "TolqBib");
  EXPECT_STREQ(model->className, "TolqCtl");
  EXPECT_STREQ(model->version, "2.5");
  struct Expected {
    int pin;
    int direction;
    int role;
    int partner;
  };
  // The partners link the property: get input 1 and output 0 point to each other, and put input 2
  // points to the get's input 1. Methods and events have partner 0.
  const Expected expected[] = {{0, kEntryInput, kRoleMethod, 0}, {1, kEntryInput, kRoleGet, 0},
                               {2, kEntryInput, kRolePut, 1},    {0, kEntryOutput, kRoleGet, 1},
                               {1, kEntryOutput, kRoleEvent, 0}};
  for (const Expected& entry : expected) {
    // The lookup needs the direction as well, since pin 0 exists both as input and as output.
    const PinAssignment* found = model->Find(entry.pin, entry.direction);
    ASSERT_NE(found, nullptr) << entry.pin << "/" << entry.direction;
    EXPECT_EQ(found->role, entry.role) << found->name;
    EXPECT_EQ(found->partner, entry.partner) << found->name;
  }
  EXPECT_STREQ(model->Find(0, kEntryInput)->text, "Startet mit Wert");

  // The settings file beside the diagram, blanks as 0x15.
  const std::string text = ReadText(settings_);
  // rfind with position 0 tests for a prefix. The pin counts 4 and 2 include "Eigen", while the
  // entry count 5 does not.
  EXPECT_EQ(text.rfind("SORVAAXC1.00\r\n4\r\n2\r\nTolqBib\r\nTolqCtl\r\n2.5\r\n5\r\n", 0), 0u) << text;
  EXPECT_NE(text.find("Start\x15Wert"), std::string::npos);
  EXPECT_NE(text.find("Startet\x15mit\x15Wert"), std::string::npos);
}

TEST_F(ActiveXWizardTest, TheNextRunStartsFromTheSavedSettings) {
  {
    // Writes the file with a separate model that is gone before the wizard starts, so the values
    // seen on the pages can only come from the file.
    CActiveXGenModel saved(&record_);
    ASSERT_EQ(saved.Reset(), 1);
    saved.SetClassName("Gespeichert");
    saved.SetTypeLibName("Bib");
    saved.AssignMethod(1);
    saved.AssignEvent(0);
    ASSERT_EQ(saved.Save(settings_.c_str()), 1);
  }
  // The steps just collect what the pages show; the comparison follows once the sheet is closed.
  std::vector<std::string> methods;
  std::vector<std::string> events;
  std::string className;
  SheetDriver driver({
      [&] {
        driver.sheet = tolq::testing::FindThreadSheet();
        ASSERT_NE(driver.sheet, nullptr);
        className = ItemText(CurrentPage(driver.sheet), IDC_AX_CLASS_NAME);
        Press(driver.sheet, PSBTN_NEXT);
      },
      [&] {
        methods = ListItems(CurrentPage(driver.sheet), IDC_AX_METHODS);
        Press(driver.sheet, PSBTN_NEXT);
      },
      [&] { Press(driver.sheet, PSBTN_NEXT); },
      [&] {
        events = ListItems(CurrentPage(driver.sheet), IDC_AX_EVENTS);
        Press(driver.sheet, PSBTN_CANCEL);
      },
  });
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(className, "Gespeichert");
  EXPECT_EQ(methods, (std::vector<std::string>{"Wert"}));
  EXPECT_EQ(events, (std::vector<std::string>{"Ergebnis"}));
  // Cancel keeps the model of the run and writes nothing.
  ASSERT_NE(WizardModel(), nullptr);
  EXPECT_STREQ(WizardModel()->className, "Gespeichert");
  // Zero means that the settings were loaded from the file rather than started afresh.
  EXPECT_EQ(WizardModel()->newSettings, 0);
}

TEST_F(ActiveXWizardTest, FinishWithIncompleteGeneralFieldsShowsTheMessageAndStays) {
  struct Case {
    const char* library;
    const char* className;
    const char* version;
  };
  // Each case breaks one field: an empty class name, an empty library name, a version without a
  // separator and one with a letter after the dot.
  const Case cases[] = {{"Bib", "", "1.0"}, {"", "Klasse", "1.0"}, {"Bib", "Klasse", "10"}, {"Bib", "Klasse", "1.a"}};
  for (const Case& test : cases) {
    SCOPED_TRACE(std::string(test.library) + "/" + test.className + "/" + test.version);
    // Created anew for each case, so the count of one box below refers to this run alone.
    MessageBoxCapture boxes;
    bool stillOnEvents = false;
    SheetDriver driver({
        [&] {
          driver.sheet = tolq::testing::FindThreadSheet();
          ASSERT_NE(driver.sheet, nullptr);
          HWND page = CurrentPage(driver.sheet);
          // Emptied fields keep the model's value: the edits themselves are checked.
          Type(page, IDC_AX_LIBRARY_NAME, test.library);
          Type(page, IDC_AX_CLASS_NAME, test.className);
          Type(page, IDC_AX_VERSION, test.version);
          // Next is accepted even with incomplete fields; the check comes with Finish on the last
          // page.
          Press(driver.sheet, PSBTN_NEXT);
        },
        [&] { Press(driver.sheet, PSBTN_NEXT); },
        [&] { Press(driver.sheet, PSBTN_NEXT); },
        [&] { Press(driver.sheet, PSBTN_FINISH); },
        [&] {
          // The events list identifies the last page, which shows that the refused Finish neither
          // closed the sheet nor changed the page.
          stillOnEvents = GetDlgItem(CurrentPage(driver.sheet), IDC_AX_EVENTS) != nullptr;
          Press(driver.sheet, PSBTN_CANCEL);
        },
    });
    EXPECT_EQ(Run(), 0);
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].text, "Es wurden nicht alle Informationen \nkorrekt angegeben !");
    EXPECT_EQ(boxes.Boxes()[0].caption, "ActiveX Builder");
    EXPECT_TRUE(boxes.Boxes()[0].flags & MB_ICONINFORMATION);
    EXPECT_TRUE(stillOnEvents);
    // Neither the refused Finish nor the Cancel after it may leave a settings file.
    EXPECT_EQ(GetFileAttributesA(settings_.c_str()), INVALID_FILE_ATTRIBUTES);
  }
}

TEST_F(ActiveXWizardTest, ADoubleClickRenamesTheEntryInTheNameEditor) {
  struct Case {
    const char* typed;
    int button;
    std::string expected;
  };
  // Declared before the cases because one of them keeps a pointer into this string.
  const std::string longName(300, 'n');
  const Case cases[] = {
      {"Neuer Name", IDC_NAME_EDIT_OK, "Neuer Name"},
      {"Verworfen", IDC_NAME_EDIT_CANCEL, "Start Wert"},
      {longName.c_str(), IDC_NAME_EDIT_OK, std::string(255, 'n')},
  };
  // Each run ends with Cancel and saves nothing, so the next one starts from the diagram's pins
  // again and the editor shows "Start Wert" each time, whatever the case before typed.
  for (const Case& test : cases) {
    SCOPED_TRACE(test.typed);
    std::string shown;
    std::vector<std::string> listed;
    SheetDriver driver({
        [&] {
          driver.sheet = tolq::testing::FindThreadSheet();
          ASSERT_NE(driver.sheet, nullptr);
          Press(driver.sheet, PSBTN_NEXT);
        },
        [&] {
          HWND page = CurrentPage(driver.sheet);
          Select(page, IDC_AX_FREE_INPUTS, "Start Wert");
          // Posted, not sent: a sent message would return only after its handler had finished, and
          // this step would hang while the name editor is open. This way the step ends and the
          // next one can find the editor.
          PostMessageA(page, WM_COMMAND, MAKEWPARAM(IDC_AX_FREE_INPUTS, LBN_DBLCLK),
                       reinterpret_cast<LPARAM>(GetDlgItem(page, IDC_AX_FREE_INPUTS)));
        },
        [&] {
          // "#32770" is the window class of Windows dialogs; the title tells the editor from the
          // property sheet, which has the same class.
          HWND editor = FindWindowA("#32770", "Name editieren");
          ASSERT_NE(editor, nullptr);
          shown = ItemText(editor, IDC_NAME_EDIT_TEXT);
          SetDlgItemTextA(editor, IDC_NAME_EDIT_TEXT, test.typed);
          Click(editor, test.button);
        },
        [&] {
          listed = ListItems(CurrentPage(driver.sheet), IDC_AX_FREE_INPUTS);
          Press(driver.sheet, PSBTN_CANCEL);
        },
    });
    Run();
    EXPECT_EQ(shown, "Start Wert");
    ASSERT_FALSE(listed.empty());
    EXPECT_EQ(listed[0], test.expected);
    // The new name must reach the model's entry too, not just the list on the page.
    EXPECT_EQ(WizardModel()->Find(0, kEntryInput)->name, test.expected);
  }
}

TEST_F(ActiveXWizardTest, RemovingAGetFreesItsOutputAndEndsTheWaitForItsPut) {
  std::vector<std::string> inputs;
  std::vector<std::string> outputs;
  // Starts as true so that the test fails if the step that reads the button did not run.
  bool putEnabled = true;
  SheetDriver driver({
      [&] {
        driver.sheet = tolq::testing::FindThreadSheet();
        ASSERT_NE(driver.sheet, nullptr);
        Press(driver.sheet, PSBTN_NEXT);
      },
      [&] { Press(driver.sheet, PSBTN_NEXT); },
      [&] {
        HWND page = CurrentPage(driver.sheet);
        Select(page, IDC_AX_FREE_INPUTS, "Wert");
        Select(page, IDC_AX_FREE_OUTPUTS, "Ergebnis");
        Click(page, IDC_AX_ADD_GET);
        // The entry has to be selected by its displayed text, tag included.
        Select(page, IDC_AX_METHODS, "Wert [GET]");
        Click(page, IDC_AX_REMOVE_METHOD);
        // "Wert" returns to its old place between "Start Wert" and "Setzen" instead of being
        // appended at the end.
        inputs = ListItems(page, IDC_AX_FREE_INPUTS);
        outputs = ListItems(page, IDC_AX_FREE_OUTPUTS);
        putEnabled = IsEnabled(page, IDC_AX_ADD_PUT);
        Press(driver.sheet, PSBTN_CANCEL);
      },
  });
  Run();
  EXPECT_EQ(inputs, (std::vector<std::string>{"Start Wert", "Wert", "Setzen"}));
  EXPECT_EQ(outputs, (std::vector<std::string>{"Ergebnis", "Fertig"}));
  EXPECT_FALSE(putEnabled);
}

// Writes its id to a shared log, so the log shows which commands ran, how often and in which
// order. The log belongs to the test and must outlive the command.
class RecordingCommand : public AbstractCommand {
 public:
  RecordingCommand(std::vector<int>* log, int id) : log_(log), id_(id) {}
  INT_PTR Execute() override {
    log_->push_back(id_);
    return IDOK;
  }

 private:
  std::vector<int>* log_;
  int id_;
};

TEST(CommandList, AddsRemovesEveryOccurrenceAndRunsInOrder) {
  std::vector<int> log;
  RecordingCommand first(&log, 1);
  RecordingCommand second(&log, 2);
  // The list works with pointers to commands on the stack, so it must not delete them.
  CommandList commands;
  commands.Add(&first);
  commands.Add(&second);
  commands.Add(&first);
  commands.ExecuteAll();
  EXPECT_EQ(log, (std::vector<int>{1, 2, 1}));
  // One call takes out both entries of the first command, at positions 0 and 2, which leaves a
  // size of 1.
  commands.Remove(&first);
  EXPECT_EQ(commands.Size(), 1u);
  log.clear();
  commands.ExecuteAll();
  EXPECT_EQ(log, (std::vector<int>{2}));
}

TEST(ErrorCollector, AddsCopiesAndCountsThem) {
  CError errors;
  ErrorEntry entry{7, 2, "Name fehlt"};
  // Add returns the number of entries after adding.
  EXPECT_EQ(errors.Add(entry), 1);
  // Changing the caller's entry must not affect the stored one: the first keeps number 7 and the
  // second gets 8.
  entry.number = 8;
  EXPECT_EQ(errors.Add(entry), 2);
  // The code is kept apart from the entries: setting it changes neither of them.
  errors.SetCode(-5);
  EXPECT_EQ(errors.Entries()[0].number, 7);
  EXPECT_STREQ(errors.Entries()[1].text, "Name fehlt");
  EXPECT_EQ(errors.Code(), -5);
}

}  // namespace
