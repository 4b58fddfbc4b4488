// The sheet "OCX-Interface" on the description of the registered test control, driven
// through its pages' messages: what it lists, the parameters' format and kind, the choice it
// stores, OK refused for a parameter of unknown kind, the current value of a variable; and
// the texts it shows.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>
#include <prsht.h>

#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "AxcRes.h"
#include "ControlDescription.h"
#include "InterfaceSheet.h"
#include "testing/framework/ListViewTexts.h"
#include "testing/framework/MessageBoxCapture.h"
#include "RecordingContainer.h"
#include "testing/framework/SheetDriver.h"
#include "TestCtlDescription.h"
#include "TestCtlMembers.h"
#include "VariantMarshal.h"

namespace {

using namespace tolq::axc::testing;
using namespace tolq::axc;
using tolq::testing::FindThreadSheet;
using tolq::testing::SheetDriver;

// The values are the zero-based page positions that PSM_SETCURSEL takes, so they must follow the
// order of the sheet's pages.
enum SheetPage { kMethodsPage, kEventsPage, kPropertiesPage };
// Each value serves twice: as the entry's position in the kind combo box and as the parameter's
// flags. With PARAMFLAG_FIN = 1 and PARAMFLAG_FOUT = 2, kInOutKind is 3, both bits set.
enum Kind : int { kUnknownKind, kInputKind, kOutputKind, kInOutKind };
enum ParameterColumn : int { kParameterCell, kFormatCell, kKindCell };
constexpr int kFloatArray1 = 6;

HWND Page(HWND sheet) { return reinterpret_cast<HWND>(SendMessageA(sheet, PSM_GETCURRENTPAGEHWND, 0, 0)); }
// Every page is a dialog of its own, so callers must replace the page handle they hold with the
// one returned here; control ids looked up on the old handle would still find the previous page's
// controls.
HWND ShowPage(HWND sheet, SheetPage page) {
  SendMessageA(sheet, PSM_SETCURSEL, page, 0);
  return Page(sheet);
}

std::vector<std::string> Texts(HWND page, int list) {
  std::vector<std::string> texts;
  HWND control = GetDlgItem(page, list);
  const LRESULT count = SendMessageA(control, LB_GETCOUNT, 0, 0);
  for (LRESULT i = 0; i < count; ++i) {
    // LB_GETTEXT is given no buffer size, so an entry has to fit in 300 bytes with its terminator.
    char text[300] = {};
    SendMessageA(control, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
    texts.emplace_back(text);
  }
  return texts;
}

// The entry `text` of a list selected, as a user's click reports it.
void Select(HWND page, int list, const char* text) {
  HWND control = GetDlgItem(page, list);
  // Starting at -1 searches the list from its top. The whole entry has to match, so "Value" alone
  // would find neither "Value [GET]" nor "Value [PUT]".
  const LRESULT at = SendMessageA(control, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(text));
  // A failed ASSERT returns from Select only; the calling test goes on with the selection
  // unchanged.
  ASSERT_NE(at, LB_ERR) << text;
  SendMessageA(control, LB_SETCURSEL, static_cast<WPARAM>(at), 0);
  // LB_SETCURSEL sends no LBN_SELCHANGE, so the page would not notice the new selection without
  // this message.
  SendMessageA(page, WM_COMMAND, MAKEWPARAM(list, LBN_SELCHANGE), reinterpret_cast<LPARAM>(control));
}

// The command goes straight to the page, without regard to whether the button is enabled; the
// tests check that state separately with Enabled.
void Click(HWND page, int button) {
  SendMessageA(page, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(page, button)));
}

// `index` is the position in the combo box, not a format code. As with the lists, CB_SETCURSEL
// does not notify the page, so the notification follows by hand.
void Pick(HWND page, int combo, int index) {
  HWND control = GetDlgItem(page, combo);
  SendMessageA(control, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
  SendMessageA(page, WM_COMMAND, MAKEWPARAM(combo, CBN_SELCHANGE), reinterpret_cast<LPARAM>(control));
}

std::string Text(HWND page, int id) {
  char text[600] = {};
  GetDlgItemTextA(page, id, text, sizeof text);
  return text;
}

std::string Cell(HWND page, int row, int column) {
  return tolq::testing::ListViewCellText(GetDlgItem(page, IDC_AXC_PARAMETERS), row, column);
}

int Rows(HWND page) { return static_cast<int>(SendMessageA(GetDlgItem(page, IDC_AXC_PARAMETERS), LVM_GETITEMCOUNT, 0, 0)); }
bool Enabled(HWND page, int id) { return IsWindowEnabled(GetDlgItem(page, id)) != FALSE; }
// Reads the control's own style bit, because IsWindowVisible would also depend on whether its
// parent windows are visible.
bool Visible(HWND page, int id) { return (GetWindowLongA(GetDlgItem(page, id), GWL_STYLE) & WS_VISIBLE) != 0; }
void PressOk(HWND sheet) { SendMessageA(sheet, PSM_PRESSBUTTON, PSBTN_OK, 0); }

// Every test gets a fresh fixture and so a newly built description; formats, kinds and choices set
// in one test do not reach the next. The test control has to be registered, or SetUp fails.
class InterfaceSheet : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(description.DescribeControl("TolqTestCtl", tolq::testing::kTestCtlProgId, tolq::testing::kTestCtlClsid),
              1);
  }
  // Shows the sheet; `act` works on it once it shows. A sheet `act` left open is cancelled.
  bool Show(std::function<void(HWND sheet)> act, IOcxContainer3* container = nullptr) {
    // Set by the callback and checked after the sheet has closed: if the sheet never appeared, the
    // checks inside `act` would be skipped without any failure.
    bool shown = false;
    // The driver has to exist before ShowInterfaceSheet is called, since that call returns only
    // when the sheet is closed. For the same reason the callback may capture locals by reference.
    SheetDriver driver({}, tolq::testing::OnceShown(&FindThreadSheet, [&](HWND sheet) {
                         shown = true;
                         act(sheet);
                         // Posted, not sent, so that it is handled after the callback has
                         // returned. It also closes the sheet when an ASSERT leaves `act` early,
                         // and it does not alter the result of an OK already accepted.
                         PostMessageA(sheet, PSM_PRESSBUTTON, PSBTN_CANCEL, 0);
                       }));
    const bool confirmed = ShowInterfaceSheet(nullptr, description, container);
    EXPECT_TRUE(shown) << "\"OCX-Interface\" did not show";
    return confirmed;
  }
  // A null member counts as not chosen, so a lookup that finds nothing fails an EXPECT_TRUE
  // instead of crashing the test.
  bool Chosen(OcxMemberEntry* member) const { return member && (member->flags & tolq::ax::kMemberChosen); }

  OcxControlDescription description;
};

TEST_F(InterfaceSheet, ListsTheControlsOwnMembersItsEventsAndVariables) {
  const bool confirmed = Show([](HWND sheet) {
    char caption[64] = {};
    GetWindowTextA(sheet, caption, sizeof caption);
    EXPECT_STREQ(caption, "OCX-Interface");
    HWND page = Page(sheet);
    // Seven names give nine entries, because Caption and Value each appear once per accessor. The
    // entries are in alphabetical order.
    EXPECT_EQ(Texts(page, IDC_AXC_MEMBERS),
              (std::vector<std::string>{"Attach", "Caption [GET]", "Caption [PUT]", "Fire", "Foo", "Shade", "Twice",
                                        "Value [GET]", "Value [PUT]"}))
        << "the members of IUnknown and IDispatch are left out";
    EXPECT_TRUE(Texts(page, IDC_AXC_CHOSEN).empty());
    // No member is selected yet, so there is nothing to add, remove or edit.
    for (int id : {IDC_AXC_ADD, IDC_AXC_REMOVE, IDC_AXC_PARAMETERS, IDC_AXC_FORMAT, IDC_AXC_KIND})
      EXPECT_FALSE(Enabled(page, id)) << id;
    EXPECT_FALSE(Visible(page, IDC_AXC_ADD_ALL));
    EXPECT_FALSE(Visible(page, IDC_AXC_REMOVE_ALL));

    page = ShowPage(sheet, kEventsPage);
    EXPECT_EQ(Text(page, IDC_AXC_MEMBERS_LABEL), "Events");
    // The sheet's texts are ANSI: \xE4 is the single byte for a-umlaut in the Western code page.
    EXPECT_EQ(Text(page, IDC_AXC_CHOSEN_LABEL), "Ausg\xE4nge");
    // Sorted by name and not by member id: Ping has id 3 and Query id 2, yet Ping comes first.
    EXPECT_EQ(Texts(page, IDC_AXC_MEMBERS), (std::vector<std::string>{"Changed", "Ping", "Query"}));

    page = ShowPage(sheet, kPropertiesPage);
    EXPECT_EQ(Texts(page, IDC_AXC_PROPERTY_LIST), (std::vector<std::string>{"Level", "Title"}));
  });
  // The callback pressed no button, so the cancel posted by Show ended the sheet.
  EXPECT_FALSE(confirmed) << "cancelled";
}

TEST_F(InterfaceSheet, ParametersTakeTheirFormatAndKindAndTheChoiceMapsBackToItsMembers) {
  const bool confirmed = Show([this](HWND sheet) {
    HWND page = Page(sheet);
    Select(page, IDC_AXC_MEMBERS, "Twice");
    EXPECT_TRUE(Enabled(page, IDC_AXC_ADD));
    EXPECT_FALSE(Enabled(page, IDC_AXC_REMOVE));
    EXPECT_EQ(Text(page, IDC_AXC_SYNTAX), "VOID Twice (IN Long a, OUT PTR Long b)");
    // The cells below are read by row; without two rows there is no point in going on. The ASSERT
    // leaves the lambda only, and Show still closes the sheet.
    ASSERT_EQ(Rows(page), 2);
    EXPECT_EQ(Cell(page, 0, kParameterCell), "IN Long a");
    EXPECT_EQ(Cell(page, 0, kFormatCell), "Integer");
    EXPECT_EQ(Cell(page, 0, kKindCell), "Eingangs-Parameter");
    EXPECT_EQ(Cell(page, 1, kKindCell), "Ausgangs-Parameter");
    EXPECT_TRUE(Enabled(page, IDC_AXC_KIND));
    EXPECT_EQ(SendDlgItemMessageA(page, IDC_AXC_KIND, CB_GETCURSEL, 0, 0), kInputKind) << "the first row is current";

    Pick(page, IDC_AXC_KIND, kInOutKind);
    // The first combo entry stands for kFirstFormatCode, so a format code becomes a position by
    // subtracting it.
    Pick(page, IDC_AXC_FORMAT, kFloatArray1 - kFirstFormatCode);
    // Read while the sheet is still open: format and kind reach the description as soon as they
    // are picked, whereas the choice of members is checked after OK.
    const OcxParamEntry& a = description.FindMethod(kTwice, tolq::ax::kInvokeMethod)->params[0];
    EXPECT_EQ(a.flags, kInOutKind);
    EXPECT_EQ(a.dataCode, kFloatArray1);
    // The direction text is built from the same flags, so the parameter cell changes along with
    // the kind cell.
    EXPECT_EQ(Cell(page, 0, kParameterCell), "IN OUT Long a");
    EXPECT_EQ(Cell(page, 0, kFormatCell), "Float-Array (1 Dim)");
    EXPECT_EQ(Cell(page, 0, kKindCell), "Ein-/Ausgangs-Parameter");
    Click(page, IDC_AXC_ADD);
    // The member shown is now chosen, so only removing it remains possible.
    EXPECT_FALSE(Enabled(page, IDC_AXC_ADD));
    EXPECT_TRUE(Enabled(page, IDC_AXC_REMOVE));

    // Only the put accessor of Value; Fire chosen and dropped again.
    for (const char* member : {"Value [PUT]", "Fire"}) {
      Select(page, IDC_AXC_MEMBERS, member);
      Click(page, IDC_AXC_ADD);
    }
    Select(page, IDC_AXC_CHOSEN, "Fire");
    Click(page, IDC_AXC_REMOVE);
    EXPECT_EQ(Texts(page, IDC_AXC_CHOSEN), (std::vector<std::string>{"Twice", "Value [PUT]"}));

    page = ShowPage(sheet, kEventsPage);
    Select(page, IDC_AXC_MEMBERS, "Query");
    Click(page, IDC_AXC_ADD);
    // OK is pressed on the events page, but the members chosen earlier on the methods page must be
    // stored as well.
    PressOk(sheet);
  });
  EXPECT_TRUE(confirmed);
  EXPECT_TRUE(Chosen(description.FindMethod(kTwice, tolq::ax::kInvokeMethod)));
  // Both accessors of Value share member id 1; only the invoke kind tells the chosen put from the
  // get that was left alone.
  EXPECT_TRUE(Chosen(description.FindMethod(kValue, tolq::ax::kInvokePut)));
  EXPECT_FALSE(Chosen(description.FindMethod(kValue, tolq::ax::kInvokeGet)));
  EXPECT_FALSE(Chosen(description.FindMethod(kFire, tolq::ax::kInvokeMethod)));
  EXPECT_FALSE(Chosen(description.FindMethod(kFoo, tolq::ax::kInvokeMethod)));
  // Events have their own id range: kQuery is 2, the same number as kCaption, hence the separate
  // lookup.
  EXPECT_TRUE(Chosen(description.FindEvent(kQuery, tolq::ax::kInvokeMethod)));
}

TEST_F(InterfaceSheet, AParameterOfUnknownKindKeepsTheSheetOpenUntilItsKindIsSet) {
  tolq::testing::MessageBoxCapture boxes;
  OcxMemberEntry* foo = description.FindMethod(kFoo, tolq::ax::kInvokeMethod);
  // `foo` is dereferenced after the sheet closes, so a missing member has to stop the test here.
  ASSERT_NE(foo, nullptr);
  const bool confirmed = Show([&](HWND sheet) {
    HWND page = Page(sheet);
    Select(page, IDC_AXC_MEMBERS, "Foo");
    Click(page, IDC_AXC_ADD);
    Pick(page, IDC_AXC_KIND, kUnknownKind);
    EXPECT_EQ(Cell(page, 0, kKindCell), "Unbekannt");
    // DirectionText gives one blank for flags 0 and a second blank separates it from the type,
    // which makes two before "Long a".
    EXPECT_EQ(Cell(page, 0, kParameterCell), "  Long a") << "a blank for no direction";
    Select(page, IDC_AXC_MEMBERS, "Fire");  // another member shown when OK is pressed
    PressOk(sheet);
    // Guards the access to element 0 below; a sheet that accepted the parameter would have shown
    // no box.
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].text,
              "Die Methode <Foo>\nenth\xE4lt einen oder mehrere unbekannte Parametertypen.\nBitte legen Sie fest, um "
              "welche Art von Parameter\n(Eingangsparameter, Ausgangsparameter oder Ein-/Ausgangsparameter)\nes sich "
              "handelt.");
    EXPECT_EQ(boxes.Boxes()[0].caption, "Tolq ActiveX-Container");
    EXPECT_TRUE(IsWindowVisible(sheet)) << "the sheet stays open";
    // A refused OK stores no choice, even though Foo is in the list of chosen members.
    EXPECT_FALSE(Chosen(foo));
    EXPECT_EQ(Text(page, IDC_AXC_SYNTAX), "Long Foo (  Long a, IN String b)") << "Foo is shown again";
    EXPECT_EQ(SendDlgItemMessageA(page, IDC_AXC_KIND, CB_GETCURSEL, 0, 0), kUnknownKind);

    Pick(page, IDC_AXC_KIND, kInputKind);  // the parameter shown is the one to set
    PressOk(sheet);
  });
  EXPECT_TRUE(confirmed);
  EXPECT_TRUE(Chosen(foo));
  EXPECT_EQ(foo->params[0].flags, kInputKind);
  // Still the one box from the first attempt: the second OK passed without a complaint.
  EXPECT_EQ(boxes.Boxes().size(), 1u);
}

TEST_F(InterfaceSheet, VariablesShowTheirCurrentValueThroughTheContainer) {
  tolq::axc::testing::RecordingContainer container;
  // The scripted answer for every read, a Long of 7, which the page is expected to show as "7".
  container.result.vt = VT_I4;
  container.result.lVal = 7;
  const bool confirmed = Show(
      [&](HWND sheet) {
        HWND page = ShowPage(sheet, kPropertiesPage);
        Select(page, IDC_AXC_PROPERTY_LIST, "Level");
        EXPECT_EQ(Text(page, IDC_AXC_SYNTAX), "Long Level");
        EXPECT_EQ(Text(page, IDC_AXC_CURRENT_VALUE), "7");
        // Selecting a variable reads it exactly once, as a property get without arguments.
        ASSERT_EQ(container.calls.size(), 1u);
        EXPECT_EQ(container.calls[0].kind + " " + container.calls[0].name, "get Level");
        EXPECT_TRUE(container.calls[0].types.empty());

        // From here on the container fails every read and leaves the caller's result untouched, so
        // the page has no new value to show for Title.
        container.answer = DISP_E_UNKNOWNNAME;
        Select(page, IDC_AXC_PROPERTY_LIST, "Title");
        EXPECT_EQ(Text(page, IDC_AXC_SYNTAX), "String Title");
        EXPECT_EQ(Text(page, IDC_AXC_CURRENT_VALUE), "7") << "a value that cannot be read leaves the last one";
        PressOk(sheet);
      },
      &container);
  EXPECT_TRUE(confirmed) << "the properties page always accepts OK";
}

TEST(InterfaceTexts, NamesOfFormatsKindsDirectionsAndTypes) {
  // The pairs probe the edges of each table. Codes just outside the format range give an empty
  // text. Kind names ignore further flags: 3 with PARAMFLAG_FOPT is still in/out. 0x3F sets all
  // six direction flags (1, 2, 4, 8, 0x10, 0x20), which shows their order. Type 15 is a gap in the
  // VARTYPE numbering, and VT_BYREF is not stripped, so a by-reference Long has no name.
  struct Case {
    std::string got, want;
  } cases[] = {
      {FormatName(1), "Bool"},
      {FormatName(kFloatArray1), "Float-Array (1 Dim)"},
      {FormatName(kLastFormatCode), "String-Tensor"},
      {FormatName(0), ""},
      {FormatName(kLastFormatCode + 1), ""},
      {ParameterKindName(kUnknownKind), "Unbekannt"},
      {ParameterKindName(kOutputKind), "Ausgangs-Parameter"},
      {ParameterKindName(kInOutKind | PARAMFLAG_FOPT), "Ein-/Ausgangs-Parameter"},
      {DirectionText(0), " "},
      {DirectionText(PARAMFLAG_FIN | PARAMFLAG_FOUT), "IN OUT"},
      {DirectionText(PARAMFLAG_FOUT | PARAMFLAG_FOPT), "OUT OPTIONAL"},
      {DirectionText(0x3F), "IN OUT LCID RETVAL OPTIONAL DEFAULT"},
      {tolq::ax::VarTypeName(VT_I4), "Long"},
      {tolq::ax::VarTypeName(15), ""},
      {tolq::ax::VarTypeName(VT_LPWSTR), "LPWSTR"},
      {tolq::ax::VarTypeName(VT_LPWSTR + 1), ""},
      {tolq::ax::VarTypeName(VT_FILETIME), "FILETIME"},
      {tolq::ax::VarTypeName(VT_CLSID), "CLSID"},
      {tolq::ax::VarTypeName(VT_CLSID + 1), ""},
      {tolq::ax::VarTypeName(VT_BYREF | VT_I4), ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.got, c.want);

  OcxMemberEntry member{};
  std::strcpy(member.name, "Value");
  // The list in the loop needs one common element type; std::pair deduces const char* for each
  // literal, whatever its length.
  for (auto [kind, text] : {std::pair{tolq::ax::kInvokeMethod, "Value"}, std::pair{tolq::ax::kInvokeGet, "Value [GET]"},
                            std::pair{tolq::ax::kInvokePut, "Value [PUT]"},
                            std::pair{tolq::ax::kInvokePutRef, "Value [PUTREF]"}}) {
    member.invokeKind = kind;
    EXPECT_EQ(MemberListText(member), text);
  }
}

}  // namespace
