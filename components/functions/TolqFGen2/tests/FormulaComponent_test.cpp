// The formula component: its two pages on a real comctl32 sheet, opened through the menu
// command and driven by messages (message boxes captured), and its whole state block.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>
#include <prsht.h>

#include <algorithm>
#include <cstring>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "FGen2Library.h"
#include "FGen2Res.h"
#include "FormulaComponent.h"
#include "FormulaParser.h"
#include "FormulaTesting.h"
#include "testing/framework/ListViewTexts.h"
#include "testing/framework/InProcessEngine.h"
#include "testing/framework/MessageBoxCapture.h"
#include "testing/framework/SheetDriver.h"
#include "engine/include/TolqMessages.h"

namespace {

using namespace tolq::fgen2;
using tolq::fgen2::testing::Int32;
using tolq::fgen2::testing::Named;
using tolq::fgen2::testing::Save;
using tolq::testing::MessageBoxCapture;
using tolq::testing::FindThreadDialog;
using tolq::testing::SheetDriver;

constexpr int kGuiInput = 2;
constexpr char kErrorText[] = "Die Formel enth\xE4lt einen Fehler.";
constexpr char kCaption[] = "Formelgenerator";
// The literal is split behind \xDC and \xFC because a hex escape takes in every hex digit that
// follows: the b and e of the next letters, or the f, would otherwise become part of the character
// code.
constexpr char kUnknownResultText[] =
    "Der Ergebnistyp der Formel ist unbekannt.\n\xDC" "berpr\xFC" "fen Sie bitte die Variablen.";
enum PageIndex { kFormulaPage = 0, kVariablesPage = 1 };
enum ListColumn { kNameColumn = 0, kTriggerColumn = 1, kTypeColumn = 2 };

// The buffer has one more character than the text for the terminator that GetWindowTextA writes;
// resizing to the returned count drops it again. A window without text gives an empty string.
std::string WindowText(HWND window) {
  const int length = GetWindowTextLengthA(window);
  std::string text(static_cast<std::size_t>(length) + 1, '\0');
  text.resize(static_cast<std::size_t>(GetWindowTextA(window, text.data(), length + 1)));
  return text;
}



// The entries come in the order the combo box holds them, so a comparison also covers the sorting.
// CB_GETLBTEXT copies without a limit, so each entry must stay below the 64 characters of the
// buffer.
std::vector<std::string> ComboItems(HWND combo) {
  std::vector<std::string> items;
  const int count = static_cast<int>(SendMessageA(combo, CB_GETCOUNT, 0, 0));
  for (int i = 0; i < count; ++i) {
    char text[64] = {};
    SendMessageA(combo, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
    items.emplace_back(text);
  }
  return items;
}

// Each test gives Run a list of steps, which SheetDriver performs while the property sheet is
// open. The helpers work on the page that is current at the moment of the call, so after a page
// change the same Control call looks at the other page. Message boxes are captured for the whole
// life of the fixture.
class FormulaSheet : public ::testing::Test {
 protected:
  using Steps = std::deque<SheetDriver::Step>;

  // Runs the steps on the sheet that the menu command opens; the sheet's result.
  int Run(Steps steps) {
    // The sheet does not exist before the menu command runs, so finding it by its caption is the
    // first step; the later steps rely on the handle stored here. A failed ASSERT_NE leaves this
    // lambda only, not the test.
    steps.push_front([this] {
      sheet = FindThreadDialog(kCaption);
      ASSERT_NE(sheet, nullptr);
      driver->sheet = sheet;
    });
    SheetDriver running(std::move(steps));
    driver = &running;
    std::int32_t command = ID_FORMULA_PROPERTIES;
    GUIMESSAGE msg{GUIMSG_MENUSELECT, component.Self(), 0, &command};
    // The steps refer to locals of the test and the driver lives in this stack frame, so Run
    // relies on the call returning only after the steps are done. The driver pointer is set
    // beforehand because the first step uses it.
    component.MessageToElObj(nullptr, 0, kGuiInput, &msg);
    driver = nullptr;
    return result;
  }

  HWND Page() const { return reinterpret_cast<HWND>(SendMessageA(sheet, PSM_GETCURRENTPAGEHWND, 0, 0)); }
  HWND Control(int id) const { return GetDlgItem(Page(), id); }
  bool OnFormulaPage() const { return Control(IDC_FORMULA_EDIT) != nullptr; }
  void Type(const std::string& text) const {
    SendMessageA(Control(IDC_FORMULA_EDIT), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
  }
  void GoTo(PageIndex index) const { SendMessageA(sheet, PSM_SETCURSEL, index, 0); }
  void Press(int button) const { SendMessageA(sheet, PSM_PRESSBUTTON, static_cast<WPARAM>(button), 0); }
  void Click(int id) const { SendMessageA(Control(id), BM_CLICK, 0, 0); }
  void SelectRow(int row) const {
    LVITEMA item{};
    item.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
    item.state = LVIS_SELECTED | LVIS_FOCUSED;
    SendMessageA(Control(IDC_VARIABLE_LIST), LVM_SETITEMSTATE, static_cast<WPARAM>(row),
                 reinterpret_cast<LPARAM>(&item));
  }
  void ChooseType(const char* name) const {
    HWND combo = Control(IDC_VARIABLE_TYPE);
    const LRESULT at = SendMessageA(combo, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(name));
    ASSERT_GE(at, 0) << name;
    // CB_SETCURSEL sends no CBN_SELCHANGE, so the notification that a user's choice would cause is
    // sent to the page by hand; without it the page would not learn of the new type.
    SendMessageA(combo, CB_SETCURSEL, static_cast<WPARAM>(at), 0);
    SendMessageA(Page(), WM_COMMAND, MAKEWPARAM(IDC_VARIABLE_TYPE, CBN_SELCHANGE), reinterpret_cast<LPARAM>(combo));
  }

  CGenerator component;
  MessageBoxCapture boxes;
  SheetDriver* driver = nullptr;
  HWND sheet = nullptr;
  int result = 0;
};

// Each case takes two steps: the first types the formula and tries to change the page, the second
// checks that the page stayed and what is selected. Formulas that are merely long or deep are
// expected to be refused too: 5000 additions make a text of 10001 characters.
TEST_F(FormulaSheet, ErroneousFormulaKeepsTheUserOnTheFormulaPageWithTheErrorSelected) {
  std::string chain = "1";
  for (int i = 0; i < 5000; ++i)
    chain += "+1";
  const struct {
    const char* name;
    std::string text;
  } cases[] = {
      {"operator without operand", "1 + * 2"},
      {"10000 parentheses", std::string(10000, '(') + "1" + std::string(10000, ')')},
      {"5000 additions", chain},
      {"40-digit integer", "1234567890123456789012345678901234567890"},
      {"unterminated text", "\"offen"},
      {"lone minus", "-)"},
  };
  Steps steps;
  for (const auto& c : cases) {
    steps.push_back([&] {
      Type(c.text);
      GoTo(kVariablesPage);
    });
    steps.push_back([&] {
      SCOPED_TRACE(c.name);
      EXPECT_TRUE(OnFormulaPage());
      int stop = 0;
      // The expected selection comes from CheckFormula itself, so the test ties the page to the
      // checker's two positions without fixing the numbers.
      const int mark = CheckFormula(c.text.c_str(), &stop);
      DWORD start = 0, end = 0;
      SendMessageA(Control(IDC_FORMULA_EDIT), EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
      // The edit selects up to its end (an unterminated text is marked behind it).
      const int length = static_cast<int>(c.text.size());
      EXPECT_EQ(static_cast<int>(start), std::min(mark, length));
      EXPECT_EQ(static_cast<int>(end), std::min(stop, length));
    });
  }
  Run(std::move(steps));
  ASSERT_EQ(boxes.Boxes().size(), std::size(cases));
  for (const auto& box : boxes.Boxes()) {
    EXPECT_EQ(box.text, kErrorText);
    EXPECT_EQ(box.caption, kCaption);
  }
  // A refused formula must not reach the component, which still has no text at all.
  EXPECT_FALSE(component.Settings().Text().has_value());
}

TEST_F(FormulaSheet, VariablesPageSetsTypesTriggersAndOptions) {
  Run({
      [&] {
        EXPECT_TRUE(OnFormulaPage());
        EXPECT_EQ(WindowText(sheet), kCaption);
        Type("f(x, y) = SQRT(x^2 + y^2)");
        GoTo(kVariablesPage);
      },
      [&] {
        HWND list = Control(IDC_VARIABLE_LIST);
        ASSERT_NE(list, nullptr);
        ASSERT_EQ(SendMessageA(list, LVM_GETITEMCOUNT, 0, 0), 2);
        EXPECT_EQ(tolq::testing::ListViewCellText(list, 0, kNameColumn), "x");
        EXPECT_EQ(tolq::testing::ListViewCellText(list, 1, kNameColumn), "y");
        EXPECT_EQ(tolq::testing::ListViewCellText(list, 0, kTriggerColumn), "Nein");
        // Both take the type of the function's argument.
        EXPECT_EQ(tolq::testing::ListViewCellText(list, 0, kTypeColumn), "Float");
        // Nothing selected: the details are off.
        EXPECT_FALSE(IsWindowEnabled(Control(IDC_VARIABLE_TYPE)));
        EXPECT_FALSE(IsWindowEnabled(Control(IDC_VARIABLE_TRIGGER)));
        EXPECT_EQ(IsDlgButtonChecked(Page(), IDC_START_INPUT), BST_CHECKED);
        EXPECT_EQ(IsDlgButtonChecked(Page(), IDC_ALL_SET), BST_UNCHECKED);

        SelectRow(0);
        EXPECT_EQ(WindowText(Control(IDC_VARIABLE_NAME)), "x");
        EXPECT_TRUE(IsWindowEnabled(Control(IDC_VARIABLE_TYPE)));
        // A power operand is a number: the sorted choices.
        EXPECT_EQ(ComboItems(Control(IDC_VARIABLE_TYPE)), (std::vector<std::string>{"Float", "Integer"}));
        ChooseType("Integer");
        Click(IDC_VARIABLE_TRIGGER);
        // This click and the next flip the options from the states checked above: all set from off
        // to on, start input from on to off. The settings read after OK must show the opposite of
        // the defaults.
        Click(IDC_ALL_SET);
        Click(IDC_START_INPUT);
        EXPECT_EQ(tolq::testing::ListViewCellText(list, 0, kTriggerColumn), "Ja");
        EXPECT_EQ(tolq::testing::ListViewCellText(list, 0, kTypeColumn), "Integer");
        EXPECT_EQ(tolq::testing::ListViewCellText(list, 1, kTypeColumn), "Float");
      },
      [&] { Press(PSBTN_OK); },
  });
  EXPECT_TRUE(boxes.Boxes().empty());
  const FormulaSettings& settings = component.Settings();
  EXPECT_EQ(settings.Text(), "f(x, y) = SQRT(x^2 + y^2)");
  ASSERT_NE(Named(settings, "x"), nullptr);
  EXPECT_EQ(Named(settings, "x")->GetType(), kTypeInteger);
  EXPECT_TRUE(Named(settings, "x")->GetTrigger());
  EXPECT_FALSE(Named(settings, "y")->GetTrigger());
  EXPECT_TRUE(settings.AllSet());
  EXPECT_FALSE(settings.StartInput());
}

// A formula that is just x gives no hint of a type, so the first OK must show the message and
// leave the sheet open. After a type was chosen the second OK goes through, which makes one box in
// all.
TEST_F(FormulaSheet, LoneUntypedVariableIsConfirmedOnlyWithAType) {
  bool openAfterOk = false;
  Run({
      [&] { Type("x"); },
      [&] { Press(PSBTN_OK); },
      [&] {
        openAfterOk = IsWindow(sheet) && IsWindowVisible(sheet);
        GoTo(kVariablesPage);
      },
      [&] {
        SelectRow(0);
        // An unrestricted mask of 15 = 1 + 6 + 8 covers Bool, both numeric types and String, so
        // all four are offered.
        EXPECT_EQ(ComboItems(Control(IDC_VARIABLE_TYPE)),
                  (std::vector<std::string>{"Bool", "Float", "Integer", "String"}));
        ChooseType("String");
      },
      [&] { Press(PSBTN_OK); },
  });
  EXPECT_TRUE(openAfterOk);
  ASSERT_EQ(boxes.Boxes().size(), 1u);
  EXPECT_EQ(boxes.Boxes()[0].text, kUnknownResultText);
  EXPECT_EQ(boxes.Boxes()[0].caption, kCaption);
  ASSERT_NE(component.Settings().Tree(), nullptr);
  // The variable is the root of the tree, so the type chosen for it is also the type of the
  // result.
  EXPECT_EQ(component.Settings().Tree()->GetType(), kTypeString);
  EXPECT_EQ(component.Settings().Variables().Get(1)->GetType(), kTypeString);
}

TEST_F(FormulaSheet, CancelRestoresTextTreeListAndOptions) {
  FormulaSettings& settings = component.Settings();
  // Leaving the formula page is what fills the variable list; before that Get(1) would return
  // null.
  ASSERT_TRUE(settings.LeaveFormulaPage("a * 2").mayLeave);
  settings.Variables().Get(1)->SetTrigger(true);
  settings.Variables().Get(1)->SetType(kTypeInteger);
  Run({
      [&] {
        EXPECT_EQ(WindowText(Control(IDC_FORMULA_EDIT)), "a * 2");
        Type("b & c");
        GoTo(kVariablesPage);
      },
      [&] {
        Click(IDC_START_INPUT);
        Click(IDC_ALL_SET);
        SelectRow(0);
        ChooseType("String");
        Press(PSBTN_CANCEL);
      },
  });
  EXPECT_EQ(result, 0);
  EXPECT_EQ(settings.Text(), "a * 2");
  ASSERT_EQ(settings.Variables().GetCount(), 1);
  const CVar* a = Named(settings, "a");
  ASSERT_NE(a, nullptr);
  EXPECT_TRUE(a->GetTrigger());
  EXPECT_EQ(a->GetType(), kTypeInteger);
  ASSERT_NE(settings.Tree(), nullptr);
  EXPECT_TRUE(settings.StartInput());
  EXPECT_FALSE(settings.AllSet());
}

// --- the state block ---

// A formula component whose own records are whatever the test gives.
class ForgedGenerator : public CGenerator {
 public:
  explicit ForgedGenerator(std::vector<std::string> records) : records_(std::move(records)) {}
  HRESULT PackData() override {
    for (const std::string& r : records_)
      WriteData(r.data(), static_cast<int>(r.size()));
    // Goes past CGenerator's own packing straight to its base, so the block holds the given
    // records followed by what the base writes.
    return CElemObjectUI::PackData();
  }

 private:
  std::vector<std::string> records_;
};

TEST(FormulaComponentState, LoadsByteExactlyAndReadsAroundDamage) {
  // Damaged state asks the engine of this process whether a diagram is loading.
  tolq::testing::StartEngineInProcess(CLSID_TolqFGen2);
  CGenerator original;
  FormulaSettings& settings = original.Settings();
  ASSERT_TRUE(settings.LeaveFormulaPage("f(x, y) = SQRT(x^2 + y^2) * 2 + MAX(x, y, 3)").mayLeave);
  settings.Variables().Get(2)->SetTrigger(true);
  settings.Variables().Get(1)->SetType(kTypeFloat);
  settings.SetAllSet(true);
  settings.SetStartInput(false);
  const std::vector<unsigned char> saved = Save(original);
  {
    MessageBoxCapture boxes;
    CGenerator loaded;
    ASSERT_EQ(loaded.LoadState(saved.data(), static_cast<int>(saved.size())), 0);
    EXPECT_TRUE(boxes.Boxes().empty());
    EXPECT_EQ(loaded.Settings().Text(), settings.Text());
    EXPECT_TRUE(loaded.Settings().AllSet());
    // Comparing the bytes of a second save also covers what has no check of its own here, such as
    // the trigger and the types.
    EXPECT_EQ(Save(loaded), saved);
  }

  // The lengths count the terminator: 15 characters of version plus 1 make 16, the 5 of the
  // formula plus 1 make 6. A text record without it is a case of its own below.
  const std::string v2("Version 01.0002", 16), v1("Version 01.0001", 16);
  const std::string text("x + 1", 6);
  std::string list, tree;
  {
    FormulaSettings source;
    source.LeaveFormulaPage("x + 1");
    std::vector<std::string> records;
    // Pack hands over the records in the order in which they are stored: version, text, list,
    // class of the root, tree, options. Hence 2 is the list and 4 the tree.
    source.Pack([&](const void* data, int length) { records.emplace_back(static_cast<const char*>(data), length); });
    list = records[2];
    tree = records[4];
  }
  const std::string rootClass = Int32(kClassBinary);
  const std::string off(1, '\0'), on(1, '\1');
  // An unknown version leaves the defaults without a box. A damaged list or tree shows one box and
  // costs only itself: with the truncated list, the text, the tree and the start option behind it
  // still arrive. Under version 01.0001 the last record is on, yet all set stays off, because the
  // option is not read from that version.
  const struct {
    const char* name;
    std::vector<std::string> records;
    int boxes;
    const char* text;  // null: none
    bool tree;
    int variables;
    bool startInput, allSet;
  } cases[] = {
      {"version 01.0001", {v1, text, list, rootClass, tree, on, on}, 0, "x + 1", true, 1, true, false},
      {"all set", {v2, text, list, rootClass, tree, off, on}, 0, "x + 1", true, 1, false, true},
      {"other version", {std::string("Version 01.0003", 16), text, list, rootClass, tree}, 0, nullptr, false, 0, true,
       false},
      {"text without terminator", {v2, "x + 1"}, 0, "x + 1", false, 0, true, false},
      {"truncated list", {v2, text, list.substr(0, 10), rootClass, tree, off}, 1, "x + 1", true, 0, false, false},
      {"unknown class", {v2, text, list, Int32(77), tree, off, on}, 1, "x + 1", false, 1, false, true},
      {"truncated tree", {v2, text, list, rootClass, tree.substr(0, 20), off}, 1, "x + 1", false, 1, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ForgedGenerator forged(c.records);
    const std::vector<unsigned char> state = Save(forged);
    // The capture must exist before the load, since the boxes appear during LoadState.
    MessageBoxCapture boxes;
    CGenerator loaded;
    loaded.LoadState(state.data(), static_cast<int>(state.size()));
    EXPECT_EQ(static_cast<int>(boxes.Boxes().size()), c.boxes);
    const FormulaSettings& read = loaded.Settings();
    EXPECT_EQ(read.Text().has_value(), c.text != nullptr);
    if (c.text && read.Text()) {
      EXPECT_EQ(*read.Text(), c.text);
    }
    EXPECT_EQ(read.Tree() != nullptr, c.tree);
    EXPECT_EQ(read.Variables().GetCount(), c.variables);
    EXPECT_EQ(read.StartInput(), c.startInput);
    EXPECT_EQ(read.AllSet(), c.allSet);
  }
}

}  // namespace
