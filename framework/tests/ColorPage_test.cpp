/*
 * The colour page is a dialog that edits a CColorTable: it binds the current entry to a basic,
 * custom or system colour, and mixes colours from three number fields. Most tests create the page
 * alone, with a hidden window in place of the sheet, and play the user by sending messages, then
 * check both the table and what the controls show. The order in Open matters: MakeColorPage ties a
 * record to the table, the callback announces the page, and then the dialog is created. Cancel and
 * apply are notifications, judged by comparing packed images of the whole table. The last test
 * runs the page inside a real modal sheet.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "ColorPage.h"
#include "PropertySheet.h"
#include "FrameworkRes.h"
#include "testing/framework/SheetDriver.h"
#include "base/Handles.h"
#include "testing/framework/HostWindow.h"
#include "Module.h"

namespace {

using namespace tolq;
using tolq::testing::FindThreadSheet;
using tolq::testing::SheetDriver;

const char* const kNames[] = {"Textfarbe", "Hintergrundfarbe"};

// Pack is called twice, first without a buffer for the size, then to fill it. Comparing two images
// checks whatever Pack stores, not just the entry a test has touched.
std::vector<unsigned char> Image(const CColorTable& t) {
  std::vector<unsigned char> image(t.Pack(1, nullptr));
  t.Pack(1, image.data());
  return image;
}

// The colour page created on its own from its template, with a hidden window standing in
// for the sheet; messages are sent to its dialog procedure as the sheet would.
class ColorPage : public ::testing::Test {
 protected:
  ColorPage() {
    table.InitEntries(2, kNames);
    table.GetEntry(1)->Color = table.GetBasicColor(9);
    // The letter says what an entry is bound to. Basic colour n has letter n + 1, so 9 gives 10;
    // the tests below expect custom slot 5 at 54 and item 17 of the system list at 81.
    table.GetEntry(1)->SysColorLetter = 10;
  }
  ~ColorPage() override { Close(); }

  void Open() {
    PROPSHEETPAGE record;
    MakeColorPage(&record, &table, "Farben");
    // Done here in the sheet's place and before the dialog exists: the dialog gets 0 as its
    // parameter, so its procedure cannot learn the table from there.
    ColorPageCallback(nullptr, PSPCB_CREATE, &record);
    page = CreateDialogParamA(ModuleInstance(), MAKEINTRESOURCEA(IDD_COLOR_PAGE), sheet.hwnd(), ColorPageDlgProc, 0);
    ASSERT_NE(page, nullptr);
    // Activation comes before ClearReceived, so that notices sent during set-up are not counted
    // among those a test causes.
    Notify(PSN_SETACTIVE);
    sheet.ClearReceived();
  }
  // Clearing the handle lets a test close and reopen the page, and keeps the destructor from
  // destroying a window twice. The destructor body runs before the members go, so the page ends
  // while sheet and table still exist.
  void Close() {
    if (page)
      DestroyWindow(page);
    page = nullptr;
  }

  void Notify(int code) {
    // The PSN codes are negative numbers, while the header's field is unsigned.
    NMHDR header{sheet.hwnd(), 0, static_cast<UINT>(code)};
    SendMessageA(page, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&header));
  }
  void Command(int id, int code) {
    SendMessageA(page, WM_COMMAND, MAKEWPARAM(id, code), reinterpret_cast<LPARAM>(GetDlgItem(page, id)));
  }
  // CheckRadioButton changes the marks without telling the dialog, so the click is sent
  // separately; Select does the same, because CB_SETCURSEL sends no CBN_SELCHANGE.
  void Click(int id) {
    CheckRadioButton(page, IDC_COLOR_FIRST, IDC_COLOR_LAST, id);
    Command(id, BN_CLICKED);
  }
  void Select(int id, int item) {
    SendDlgItemMessageA(page, id, CB_SETCURSEL, item, 0);
    Command(id, CBN_SELCHANGE);
  }
  // No command is needed here, as an edit control reports EN_CHANGE by itself when its text is
  // set.
  void Type(int id, const char* text) { SetDlgItemTextA(page, id, text); }
  std::string Text(int id) {
    char text[64] = "";
    GetDlgItemTextA(page, id, text, sizeof text);
    return text;
  }
  int Selection(int id) { return static_cast<int>(SendDlgItemMessageA(page, id, CB_GETCURSEL, 0, 0)); }
  bool Checked(int id) { return IsDlgButtonChecked(page, id) == BST_CHECKED; }
  // The colour that a button's image shows.
  COLORREF Shown(int id) {
    // The button lends its bitmap, so it is not deleted here. Pixel (1, 1) is read through a
    // memory DC; the locals end in reverse order, the selection before the DC it was made in. A
    // button without an image gives CLR_INVALID, which matches no colour.
    auto bitmap = reinterpret_cast<HBITMAP>(SendDlgItemMessageA(page, id, BM_GETIMAGE, IMAGE_BITMAP, 0));
    if (!bitmap)
      return CLR_INVALID;
    WindowDc screen(nullptr);
    UniqueMemoryDc memory(CreateCompatibleDC(screen.get()));
    SelectedObject selected(memory.get(), bitmap);
    return GetPixel(memory.get(), 1, 1);
  }
  int ChangedNotices() {
    const auto& r = sheet.Received();
    return static_cast<int>(std::count_if(r.begin(), r.end(), [](const auto& m) { return m.message == PSM_CHANGED; }));
  }
  // Needs a table with a current entry; the empty table in the idle test is not read through it.
  ColorEntry& Current() { return *table.GetCurrent(); }

  CColorTable table;
  tolq::testing::HostWindow sheet;
  HWND page = nullptr;
};

TEST_F(ColorPage, OpeningShowsTheTable) {
  table.SetCurrentEntry(1);
  Open();
  EXPECT_EQ(CurrentColorTable(), &table);
  EXPECT_EQ(SendDlgItemMessageA(page, IDC_COLOR_ENTRY, CB_GETCOUNT, 0, 0), 2);
  EXPECT_EQ(Selection(IDC_COLOR_ENTRY), 1);
  // Item 0 stands for no system colour, and 25 colours follow it.
  EXPECT_EQ(SendDlgItemMessageA(page, IDC_COLOR_SYSTEM, CB_GETCOUNT, 0, 0), 26);
  EXPECT_EQ(Selection(IDC_COLOR_SYSTEM), 0);
  EXPECT_TRUE(Checked(IDC_COLOR_FIRST + 9));
  EXPECT_EQ(Shown(IDC_COLOR_FIRST), table.GetBasicColor(0));
  EXPECT_EQ(Shown(IDC_COLOR_LAST), RGB(255, 255, 255));
  EXPECT_EQ(Shown(IDC_COLOR_SELECTED), table.GetBasicColor(9));
  EXPECT_EQ(Shown(IDC_COLOR_DEFINED), RGB(255, 255, 255));
  EXPECT_EQ(Text(IDC_COLOR_GREEN), "255");
  // UDM_GETRANGE returns the upper limit in the low word and the lower limit in the high word, so
  // this means 0 to 255.
  EXPECT_EQ(SendDlgItemMessageA(page, IDC_COLOR_RED_SPIN, UDM_GETRANGE, 0, 0), MAKELONG(255, 0));
}

TEST_F(ColorPage, ChoosingASystemColourBindsTheEntry) {
  Open();
  Select(IDC_COLOR_SYSTEM, 17);  // "3D-Objekt"
  EXPECT_EQ(Current().SysColorLetter, 81);
  EXPECT_EQ(Current().Color, GetSysColor(COLOR_BTNFACE));
  EXPECT_EQ(Shown(IDC_COLOR_SELECTED), GetSysColor(COLOR_BTNFACE));
  EXPECT_EQ(table.GetDefinedColor(), GetSysColor(COLOR_BTNFACE));
  EXPECT_GE(ChangedNotices(), 1);
  char text[64];
  SendDlgItemMessageA(page, IDC_COLOR_SYSTEM, CB_GETLBTEXT, 17, reinterpret_cast<LPARAM>(text));
  EXPECT_STREQ(text, "3D-Objekt");

  // Reopened, the page shows the button face again, read from Windows.
  Current().Color = 0;
  // The stored colour has just been set to 0, so the button face shown after reopening must have
  // been looked up afresh from the letter.
  Close();
  Open();
  EXPECT_EQ(Selection(IDC_COLOR_SYSTEM), 17);
  EXPECT_EQ(Shown(IDC_COLOR_SELECTED), GetSysColor(COLOR_BTNFACE));

  // Back to no system colour: the first basic colour, its button checked.
  Select(IDC_COLOR_SYSTEM, 0);
  EXPECT_EQ(Current().SysColorLetter, 1);
  EXPECT_EQ(Current().Color, table.GetBasicColor(0));
  EXPECT_TRUE(Checked(IDC_COLOR_FIRST));
}

// Colour values are no system colour indexes: black and the reds up to RGB(24, 0, 0) are
// numerically the indexes 0 to 24 (the ends and one between are tried), yet set by value
// they stay exactly what was set.
TEST_F(ColorPage, ColoursSetByValueStayValues) {
  for (int red : {0, 1, 12, 24}) {
    SCOPED_TRACE(red);
    const COLORREF color = RGB(red, 0, 0);
    ASSERT_EQ(table.SetEntryColor(0, color), 1);
    EXPECT_EQ(Current().SysColorLetter, CColorTable::kByValue);
    Open();
    // Opening and activating the page must not rebind the entry: colour and letter stay, and the
    // system list shows its first item.
    EXPECT_EQ(Current().Color, color);
    EXPECT_EQ(Shown(IDC_COLOR_SELECTED), color);
    EXPECT_EQ(Selection(IDC_COLOR_SYSTEM), 0);
    EXPECT_EQ(Current().SysColorLetter, CColorTable::kByValue);
    Close();
  }
  // The table has two entries, so index 2 is the first one refused.
  EXPECT_EQ(table.SetEntryColor(2, RGB(0, 0, 0)), 0);
}

TEST_F(ColorPage, ColourButtonBindsTheEntryAndDefinesTheColour) {
  Open();
  // A system colour is chosen first, so the last check shows that the click puts the list back to
  // item 0.
  Select(IDC_COLOR_SYSTEM, 5);
  Click(IDC_COLOR_FIRST + 19);
  EXPECT_EQ(Current().SysColorLetter, 20);
  EXPECT_EQ(Current().Color, table.GetBasicColor(19));
  EXPECT_EQ(table.GetDefinedColor(), table.GetBasicColor(19));
  EXPECT_EQ(Text(IDC_COLOR_RED), std::to_string(GetRValue(table.GetBasicColor(19))));
  EXPECT_EQ(Shown(IDC_COLOR_DEFINED), table.GetBasicColor(19));
  EXPECT_EQ(Selection(IDC_COLOR_SYSTEM), 0);
}

TEST_F(ColorPage, FieldsAreClampedAndWrittenBack) {
  Open();
  // Each field is corrected while the text changes, so the clamped number can be read back at
  // once. 300 becomes 255 and -4 becomes 0, giving RGB(255, 0, 17) with the blue field.
  Type(IDC_COLOR_RED, "300");
  EXPECT_EQ(Text(IDC_COLOR_RED), "255");
  Type(IDC_COLOR_GREEN, "-4");
  EXPECT_EQ(Text(IDC_COLOR_GREEN), "0");
  Type(IDC_COLOR_BLUE, "17");
  EXPECT_EQ(table.GetDefinedColor(), RGB(255, 0, 17));
  EXPECT_EQ(Shown(IDC_COLOR_DEFINED), RGB(255, 0, 17));
}

TEST_F(ColorPage, AddingWithoutACheckedSlotFillsTheSlotsInTurn) {
  Open();
  const COLORREF entryColor = Current().Color;
  // Seventeen rounds for sixteen slots. The defined colour starts white, so round i adds RGB(i,
  // 255, 255) to slot i, and round 16 wraps to slot 0, leaving slot 1 next. With no slot checked,
  // the entry keeps its colour.
  for (int i = 0; i <= CColorTable::kCustomColors; ++i) {
    Type(IDC_COLOR_RED, std::to_string(i).c_str());
    Command(IDC_COLOR_ADD_DEFINED, BN_CLICKED);
  }
  EXPECT_EQ(table.GetCustomColor(0), RGB(16, 255, 255));  // the seventeenth went round to slot 0
  for (int k = 1; k < CColorTable::kCustomColors; ++k) {
    EXPECT_EQ(table.GetCustomColor(k), RGB(k, 255, 255)) << k;
    EXPECT_EQ(Shown(IDC_COLOR_FIRST_CUSTOM + k), RGB(k, 255, 255)) << k;
  }
  EXPECT_EQ(table.GetNextCustomSlot(), 1);
  EXPECT_EQ(Current().Color, entryColor);
}

TEST_F(ColorPage, AddingIntoACheckedSlotBindsTheEntry) {
  Open();
  // The checked slot takes precedence over the next one in turn, which would be 0; the turn then
  // goes on behind it, at 6.
  Click(IDC_COLOR_FIRST_CUSTOM + 5);
  Type(IDC_COLOR_RED, "1");
  Type(IDC_COLOR_GREEN, "2");
  Type(IDC_COLOR_BLUE, "3");
  Command(IDC_COLOR_ADD_DEFINED, BN_CLICKED);
  EXPECT_EQ(table.GetCustomColor(5), RGB(1, 2, 3));
  EXPECT_EQ(Current().SysColorLetter, 54);
  EXPECT_EQ(Current().Color, RGB(1, 2, 3));
  EXPECT_EQ(Shown(IDC_COLOR_SELECTED), RGB(1, 2, 3));
  EXPECT_EQ(table.GetNextCustomSlot(), 6);
}

TEST_F(ColorPage, ChoosingAnotherEntryShowsIt) {
  Open();
  Select(IDC_COLOR_ENTRY, 1);
  EXPECT_EQ(table.GetCurrentEntry(), 1);
  EXPECT_TRUE(Checked(IDC_COLOR_FIRST + 9));
  EXPECT_EQ(table.GetDefinedColor(), table.GetBasicColor(9));
  EXPECT_EQ(Shown(IDC_COLOR_SELECTED), table.GetBasicColor(9));
}

TEST_F(ColorPage, CancelRestoresTheWholeTable) {
  const std::vector<unsigned char> before = Image(table);
  Open();
  // The edits reach the first entry, a custom slot, the choice of entry and the second entry, so
  // restoring only the current entry would not be enough. The ASSERT_NE makes sure there is
  // something to undo.
  Click(IDC_COLOR_FIRST + 2);
  Type(IDC_COLOR_RED, "12");
  Command(IDC_COLOR_ADD_DEFINED, BN_CLICKED);
  Select(IDC_COLOR_ENTRY, 1);
  Select(IDC_COLOR_SYSTEM, 4);
  ASSERT_NE(Image(table), before);
  Notify(PSN_RESET);
  EXPECT_EQ(Image(table), before);
}

TEST_F(ColorPage, ApplyKeepsTheEditsAgainstALaterCancel) {
  Open();
  Click(IDC_COLOR_FIRST + 2);
  Notify(PSN_APPLY);
  // A dialog procedure hands its answer to a notification back through DWLP_MSGRESULT, so the
  // result is read there.
  EXPECT_EQ(GetWindowLongPtrA(page, DWLP_MSGRESULT), PSNRET_NOERROR);
  // Applying sets a new point to return to: the later cancel undoes button 3 but keeps button 2,
  // whose letter is 3.
  const std::vector<unsigned char> applied = Image(table);
  Click(IDC_COLOR_FIRST + 3);
  Notify(PSN_RESET);
  EXPECT_EQ(Image(table), applied);
  EXPECT_EQ(Current().SysColorLetter, 3);
}

TEST_F(ColorPage, TableWithoutCurrentEntryLeavesThePageIdle) {
  // InitEntries is not called, so there is no entry to edit. Open would use the fixture's own
  // table, so its steps are repeated here. Clicks, adding and cancelling must neither change a
  // slot nor notify the sheet.
  CColorTable empty;
  PROPSHEETPAGE record;
  MakeColorPage(&record, &empty, "Farben");
  ColorPageCallback(nullptr, PSPCB_CREATE, &record);
  page = CreateDialogParamA(ModuleInstance(), MAKEINTRESOURCEA(IDD_COLOR_PAGE), sheet.hwnd(), ColorPageDlgProc, 0);
  ASSERT_NE(page, nullptr);
  Click(IDC_COLOR_FIRST + 2);
  Command(IDC_COLOR_ADD_DEFINED, BN_CLICKED);
  Notify(PSN_RESET);
  EXPECT_EQ(SendDlgItemMessageA(page, IDC_COLOR_ENTRY, CB_GETCOUNT, 0, 0), 0);
  EXPECT_EQ(empty.GetCustomColor(0), RGB(255, 255, 255));
  EXPECT_EQ(ChangedNotices(), 0);
}

// A component whose sheet holds the colour page of its table.
class ColoredComponent : public CPropertySheets {
 public:
  CColorTable table;
  int restored = 0;
  void RestoreProperties() override { ++restored; }

 protected:
  // The array belongs to the caller and may move when it grows, so the new address is written back
  // through sheets. The added record goes to the old end, and the count is raised after it is
  // filled.
  void InsertPropertySheets(PROPSHEETPAGE** sheets, int* cPages) override {
    *sheets = static_cast<PROPSHEETPAGE*>(std::realloc(*sheets, sizeof(PROPSHEETPAGE) * (*cPages + 1)));
    MakeColorPage(*sheets + *cPages, &table, "Farben");
    ++*cPages;
  }
};

TEST(ColorPageInSheet, CancelInAComponentSheetRestoresTheTable) {
  ColoredComponent c;
  c.table.InitEntries(2, kNames);
  const std::vector<unsigned char> before = Image(c.table);
  // Inside the modal sheet: picks a basic colour on the page, then cancels.
  int sourceBeforeCancel = 0;
  // The steps run while ShowPropertyPage is still inside its modal loop, which is why they find
  // the sheet themselves and refer to driver, whose construction is finished by then.
  SheetDriver driver({
      [&] {
        driver.sheet = FindThreadSheet();
        HWND page = reinterpret_cast<HWND>(SendMessageA(driver.sheet, PSM_GETCURRENTPAGEHWND, 0, 0));
        ASSERT_NE(page, nullptr);
        CheckRadioButton(page, IDC_COLOR_FIRST, IDC_COLOR_LAST, IDC_COLOR_FIRST + 4);
        SendMessageA(page, WM_COMMAND, MAKEWPARAM(IDC_COLOR_FIRST + 4, BN_CLICKED),
                     reinterpret_cast<LPARAM>(GetDlgItem(page, IDC_COLOR_FIRST + 4)));
      },
      [&] {
        // Noted before cancelling, as proof that the click reached the table: button 4 gives
        // letter 5. Without it, a page that ignored the click would pass as well.
        sourceBeforeCancel = CurrentColorTable()->GetCurrent()->SysColorLetter;
        // Posted, not sent, so the step returns before the sheet starts to close.
        PostMessageA(driver.sheet, PSM_PRESSBUTTON, PSBTN_CANCEL, 0);
      },
  });
  c.ShowPropertyPage(nullptr, "Eigenschaften");
  EXPECT_EQ(CurrentColorTable(), &c.table);
  EXPECT_EQ(sourceBeforeCancel, 5);
  EXPECT_EQ(c.restored, 0);  // the colour page answers the sheet itself
  EXPECT_EQ(Image(c.table), before);
}

}  // namespace
