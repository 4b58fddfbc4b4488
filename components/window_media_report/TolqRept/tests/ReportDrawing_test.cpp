// The report components as the user-interface view shows them: drawn into bitmaps at the
// identity transform and at zoom 2, picked, and changed through their sheets.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>
#include <prsht.h>

#include <algorithm>
#include <functional>
#include <string>

#include "Frame.h"
#include "LabelField.h"
#include "testing/framework/MessageBoxCapture.h"
#include "PrintPage.h"
#include "ReportFixture.h"
#include "testing/framework/SheetDriver.h"
#include "framework/ViewTransform.h"

#include <commdlg.h>
#include <dlgs.h>
#include <cstring>

namespace {

using namespace tolq::rept;
using namespace tolq::rept::testing;
using tolq::testing::SheetDriver;

// Places report components in a fixture, draws them into memory bitmaps and compares either single
// pixels or the whole bitmap with text that GDI draws directly. Changes go through the real
// property sheets: a callback works the controls of the open page, the sheet is closed with OK or
// Cancel, and the component's state and picture are checked afterwards. Several tests reuse one
// component across their cases, so a case starts from what the one before it left.
class ReportDrawing : public ReportFixture {
 protected:
  // The text drawn as the label draws it, for comparing pixels.
  static std::vector<BYTE> Reference(const char* text, const LOGFONTA& logFont, UINT alignment, int width, int height) {
    // The bitmap must have the size of the one the label is drawn into, since all bytes are
    // compared.
    Dib dib(width, height);
    const tolq::UniqueFont font(CreateFontIndirectA(&logFont));
    tolq::SelectedObject selected(dib.dc(), font.get());
    // This is the rectangle a label takes when it is attached, 100 by 20. Alignment and word
    // breaks depend on it, not on the larger bitmap.
    RECT area{0, 0, 100, 20};
    DrawTextA(dib.dc(), text, -1, &area, DT_EXPANDTABS | DT_WORDBREAK | alignment);
    return dib.Bytes();
  }
};

TEST_F(ReportDrawing, FrameBandsFollowTheChosenWidth) {
  CRahmen* frame = Place<CRahmen>();
  {
    // A new frame is two pixels wide: columns 0 and 1 are black and 2 is white. At the bottom, row
    // 198 is black and 197 is white.
    Dib dib(200, 200);
    DrawInto(frame, dib);
    EXPECT_EQ(dib.Pixel(1, 100), kBlack);
    EXPECT_EQ(dib.Pixel(2, 100), kWhite);
    EXPECT_EQ(dib.Pixel(100, 100), kWhite);
    EXPECT_EQ(dib.Pixel(100, 198), kBlack);
    EXPECT_EQ(dib.Pixel(100, 197), kWhite);
  }
  // Both cases use the same frame, so Cancel comes first: it must leave width 2, from which the OK
  // case then goes to 6.
  const struct {
    Close close;
    int width;
  } cases[] = {{Close::kCancel, 2}, {Close::kOk, 6}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.close == Close::kOk ? "OK" : "Cancel");
    std::vector<std::string> items;
    Sheet(frame, [&](HWND page) {
      HWND list = GetDlgItem(page, IDC_REPT_WIDTH);
      for (int i = 0; i < SendMessageA(list, CB_GETCOUNT, 0, 0); ++i) {
        char item[32] = {};
        SendMessageA(list, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(item));
        items.push_back(item);
      }
      // The list index is the width less one, so width 2 is shown as index 1 and index 5 below
      // stands for 6 pixels.
      EXPECT_EQ(SendMessageA(list, CB_GETCURSEL, 0, 0), frame->Width() - 1);
      SendMessageA(list, CB_SETCURSEL, 5, 0);
      // CB_SETCURSEL does not notify the parent, so the selection change a user would cause is
      // sent by hand.
      SendMessageA(page, WM_COMMAND, MAKEWPARAM(IDC_REPT_WIDTH, CBN_SELCHANGE), reinterpret_cast<LPARAM>(list));
    }, c.close);
    EXPECT_EQ(items, (std::vector<std::string>{"1 Pixel", "2 Pixel", "3 Pixel", "4 Pixel", "5 Pixel", "6 Pixel"}));
    EXPECT_EQ(frame->Width(), c.width);
    Dib dib(200, 200);
    DrawInto(frame, dib);
    // The band ends exactly at the width: for 6 pixels column 5 is the last black one and column 6
    // is white.
    EXPECT_EQ(dib.Pixel(c.width - 1, 100), kBlack);
    EXPECT_EQ(dib.Pixel(c.width, 100), kWhite);
  }
  EXPECT_EQ(changedReports_, 2) << "each closed sheet marks the diagram changed";
}

TEST_F(ReportDrawing, FramesArePickedOnTheirBorderOnly) {
  Place<CRahmen>();
  EXPECT_FALSE(Picks(1, {100, 100}));
  // One point on each side, all within the default band of two pixels: 1 on the left and top, 198
  // on the right and bottom of a 200 pixel frame.
  for (POINT border : {POINT{1, 100}, POINT{100, 1}, POINT{198, 100}, POINT{100, 198}})
    EXPECT_TRUE(Picks(1, border)) << border.x << "," << border.y;
  // The frame's polygons are dropped so that they cannot answer for the label.
  polygons_.clear();
  Place<CBezeichnungsfeld>();
  EXPECT_TRUE(Picks(0, {50, 10})) << "a label is picked anywhere";
}

TEST_F(ReportDrawing, AttachedComponentsReportTheirFlagsAndTakeTheirRectangle) {
  // Each component is made by a function, so it is placed in its own turn of the loop and not
  // while the table is built. The page's size is A4 in quarter millimetres: 210 * 4 = 840 and 297
  // * 4 = 1188.
  const struct {
    const char* what;
    std::function<CElemObjectUI*()> place;
    int flags;
    RECT rect;
  } cases[] = {
      {"label", [this] { return Place<CBezeichnungsfeld>(); }, kReportObjectFlags, {0, 0, 100, 20}},
      {"frame", [this] { return Place<CRahmen>(); }, kReportObjectFlags, {0, 0, 200, 200}},
      {"page", [this] { return Place<CDruckseite>(); }, kPrintPageObjectFlags, {0, 0, 840, 1188}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    CElemObjectUI* component = c.place();
    EXPECT_EQ(component->GetObjectFlags(), c.flags);
    EXPECT_EQ(static_cast<CReportComponent*>(component)->LogicalRect().right, c.rect.right);
    EXPECT_EQ(static_cast<CReportComponent*>(component)->LogicalRect().bottom, c.rect.bottom);
  }
}

TEST_F(ReportDrawing, TheContextMenuIsOfferedForTheOwnSegmentOnly) {
  CRahmen* frame = Place<CRahmen>();
  // The second case asks with the number after the frame's own segment, which must bring no menu.
  const struct {
    unsigned short segment;
    bool offered;
  } cases[] = {{static_cast<unsigned short>(frame->GetPickSegmentId(SHELL_VIEW)), true},
               {static_cast<unsigned short>(frame->GetPickSegmentId(SHELL_VIEW) + 1), false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.segment);
    // Messages from placing the frame or from the case before would otherwise be counted too.
    sent_.clear();
    unsigned short segment = c.segment;
    Gui(frame, GUIMSG_MARKSINGLEOBJ, SHELL_VIEW, &segment);
    const auto gui = GuiMessagesSent();
    EXPECT_EQ(std::count(gui.begin(), gui.end(), GUIMSG_OBJECTMENU), c.offered ? 1 : 0);
  }
}

TEST_F(ReportDrawing, LabelsDrawTheirTextWithThePlaceholdersReplaced) {
  auto* label = Place<CBezeichnungsfeld>();
  const LOGFONTA font = DefaultReportFont(-11);
  // The bitmap is larger than the label's 100 by 20, so the comparison also catches pixels drawn
  // outside its rectangle.
  Dib plain(120, 30);
  DrawInto(label, plain);
  EXPECT_EQ(plain.Bytes(), Reference("Tolq", font, DT_LEFT, 120, 30));

  // The sheet's list item, aligned right.
  Sheet(label, [&](HWND page) {
    HWND combo = GetDlgItem(page, IDC_REPT_TEXT);
    EXPECT_EQ(SendMessageA(combo, CB_GETCOUNT, 0, 0), 1);
    SendMessageA(combo, CB_SETCURSEL, 0, 0);
    // Selecting an item by message moves no focus, so the notification of the combo box losing it
    // is sent explicitly to have the page take the text.
    SendMessageA(page, WM_COMMAND, MAKEWPARAM(IDC_REPT_TEXT, CBN_KILLFOCUS), reinterpret_cast<LPARAM>(combo));
    SendDlgItemMessageA(page, IDC_REPT_RIGHT, BM_CLICK, 0, 0);
  });
  EXPECT_EQ(label->Text(), "Seite [PAGE] von [PAGES]");
  EXPECT_EQ(label->Alignment(), kAlignRight);
  Dib page(120, 30);
  DrawInto(label, page);
  // Outside a print job [PAGE] gives 0 and [PAGES] gives 1.
  EXPECT_EQ(page.Bytes(), Reference("Seite 0 von 1", font, DT_RIGHT, 120, 30));

  // Typed, centred, then cancelled: all as before.
  Sheet(label, [&](HWND page) {
    HWND combo = GetDlgItem(page, IDC_REPT_TEXT);
    SetWindowTextA(combo, "[PAGE][PAGES]");
    SendMessageA(page, WM_COMMAND, MAKEWPARAM(IDC_REPT_TEXT, CBN_KILLFOCUS), reinterpret_cast<LPARAM>(combo));
    SendDlgItemMessageA(page, IDC_REPT_CENTRE, BM_CLICK, 0, 0);
  }, Close::kCancel);
  EXPECT_EQ(label->Text(), "Seite [PAGE] von [PAGES]");
  EXPECT_EQ(label->Alignment(), kAlignRight);

  // The same text is now accepted with OK. The placeholders stand next to each other without a
  // space, so 0 and 1 are drawn as "01".
  Sheet(label, [&](HWND page) {
    HWND combo = GetDlgItem(page, IDC_REPT_TEXT);
    SetWindowTextA(combo, "[PAGE][PAGES]");
    SendMessageA(page, WM_COMMAND, MAKEWPARAM(IDC_REPT_TEXT, CBN_KILLFOCUS), reinterpret_cast<LPARAM>(combo));
    SendDlgItemMessageA(page, IDC_REPT_LEFT, BM_CLICK, 0, 0);
  });
  Dib digits(120, 30);
  DrawInto(label, digits);
  EXPECT_EQ(digits.Bytes(), Reference("01", font, DT_LEFT, 120, 30));
}

// The font dialog of this thread (a top-level dialog with the size list), or null.
HWND FontDialog() {
  return tolq::testing::FindThreadDialogWhere([](HWND window) { return GetDlgItem(window, cmb3) != nullptr; });
}

// The font button of the label's page: another size chosen in the font dialog, then the
// sheet closed with OK or Cancel.
TEST_F(ReportDrawing, AFontChosenIsKeptOnOkAndGivenBackOnCancel) {
  auto* label = Place<CBezeichnungsfeld>();
  const LOGFONTA before = label->Font();
  // Cancel runs first because it must restore the font; the OK case then starts from the same font
  // that was saved above.
  for (const Close close : {Close::kCancel, Close::kOk}) {
    SCOPED_TRACE(close == Close::kOk ? "OK" : "Cancel");
    // The driver's callback is called again and again while the dialogs are open. Each step
    // returns without advancing until its window is in the expected state, so the order holds
    // however long a dialog takes to appear.
    enum Step { kOpenFont, kChooseSize, kCloseSheet, kDone } step = kOpenFont;
    HWND sheet = nullptr;
    SheetDriver driver({}, [&] {
      switch (step) {
        case kOpenFont: {
          sheet = tolq::testing::FindThreadSheet();
          if (!sheet)
            return;
          HWND page = reinterpret_cast<HWND>(SendMessageA(sheet, PSM_GETCURRENTPAGEHWND, 0, 0));
          // Posted, not sent: the font dialog is modal, and a sent message would not return until
          // it was closed, which only a later call of this callback does.
          PostMessageA(page, WM_COMMAND, MAKEWPARAM(IDC_REPT_FONT, BN_CLICKED),
                       reinterpret_cast<LPARAM>(GetDlgItem(page, IDC_REPT_FONT)));
          step = kChooseSize;
          return;
        }
        case kChooseSize: {
          HWND font = FontDialog();
          if (!font)
            return;
          HWND sizes = GetDlgItem(font, cmb3);
          const LRESULT count = SendMessageA(sizes, CB_GETCOUNT, 0, 0);
          // The last entry of the size list is taken as the largest; the height comparison at the
          // end relies on that.
          SendMessageA(sizes, CB_SETCURSEL, static_cast<WPARAM>(count - 1), 0);
          SendMessageA(font, WM_COMMAND, MAKEWPARAM(cmb3, CBN_SELCHANGE), reinterpret_cast<LPARAM>(sizes));
          PostMessageA(font, WM_COMMAND, IDOK, 0);
          step = kCloseSheet;
          return;
        }
        case kCloseSheet:
          // The sheet's button is pressed only once the font dialog is gone, because until then
          // the sheet's page is still waiting for its result.
          if (FontDialog())
            return;
          SendMessageA(sheet, PSM_PRESSBUTTON, close == Close::kOk ? PSBTN_OK : PSBTN_CANCEL, 0);
          step = kDone;
          return;
        case kDone:
          // Closes a sheet that is still open after its button was pressed, so that the test does
          // not hang in it.
          if (HWND open = tolq::testing::FindThreadSheet())
            SendMessageA(open, PSM_PRESSBUTTON, PSBTN_CANCEL, 0);
          return;
      }
    });
    ChooseProperties(label);
    // The sheet is closed by now, so a step short of the last means the sequence broke off on the
    // way.
    EXPECT_EQ(step, kDone) << "the font dialog did not show";
    const LOGFONTA after = label->Font();
    // The whole structure is compared byte by byte, so Cancel has to give back every field and not
    // just the size.
    const bool same = std::memcmp(&after, &before, sizeof after) == 0;
    EXPECT_EQ(same, close == Close::kCancel);
    if (close == Close::kOk) {
      // Font heights are negative here, starting from -11, so a taller font has the smaller
      // number.
      EXPECT_LT(after.lfHeight, before.lfHeight) << "the largest size is taller";
    }
  }
}

TEST_F(ReportDrawing, TextFieldsShowWhatArrivesInBothViews) {
  auto* field = Place<CTextfeld>();
  const LOGFONTA font = DefaultReportFont(-11);
  // The count and the text need not agree. The shorter of the two decides: 10 with "xyz" stops at
  // the terminator, 2 with "abc" gives "ab". A null text or a negative count shows nothing.
  const struct {
    StringDatum datum;
    const char* shown;
  } cases[] = {
      {{3, "abc"}, "abc"},
      {{10, "xyz"}, "xyz"},   // longer than its text
      {{2, "abc"}, "ab"},
      {{4, nullptr}, ""},
      {{-2, "abc"}, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.shown);
    for (HWND view : {view1_, view2_}) {
      // Pending painting is done and the rest validated first, so an update region found after the
      // input can only come from the input.
      UpdateWindow(view);
      ValidateRect(view, nullptr);
    }
    StringDatum datum = c.datum;
    Input(field, kInputOwnFirst, &datum);
    EXPECT_EQ(field->Text(), c.shown);
    for (HWND view : {view1_, view2_})
      EXPECT_TRUE(GetUpdateRect(view, nullptr, FALSE)) << "the view was not invalidated";
    Dib dib(120, 30);
    DrawInto(field, dib);
    EXPECT_EQ(dib.Bytes(), Reference(c.shown, font, DT_LEFT, 120, 30));
  }
}

TEST_F(ReportDrawing, PagesShowPaperAndMarginsThroughTheViewTransform) {
  auto* page = Place<CDruckseite>();
  {
    // The bitmap is larger than the page, so the column just past the right edge can be checked:
    // 839 is the black edge and 840 is white.
    Dib dib(900, 1250);
    DrawInto(page, dib);
    EXPECT_EQ(dib.Pixel(0, 600), kBlack);
    EXPECT_EQ(dib.Pixel(839, 600), kBlack);
    EXPECT_EQ(dib.Pixel(400, 1187), kBlack);
    // The default margin of 15 mm lies at 15 * 4 = 60. The line is one pixel wide, hence the white
    // columns 59 and 61.
    EXPECT_EQ(dib.Pixel(60, 600), kGray);
    EXPECT_EQ(dib.Pixel(400, 60), kGray);
    EXPECT_EQ(dib.Pixel(59, 600), kWhite);
    EXPECT_EQ(dib.Pixel(61, 600), kWhite);
    EXPECT_EQ(dib.Pixel(840, 600), kWhite);
  }
  // At zoom 2 the margin frame lies twice as far inside.
  ViewTransform zoom{};
  // The identity fills the whole matrix before the two scale factors are set; the other elements
  // must not stay zero.
  tolq::SetIdentityTransform(&zoom);
  zoom.type = TRANSFORM_SCALE;
  zoom.m[0][0] = 2;
  zoom.m[1][1] = 2;
  SetViewTransform(page, &zoom);
  {
    Dib dib(900, 900);
    DrawInto(page, dib);
    EXPECT_EQ(dib.Pixel(0, 600), kBlack);
    EXPECT_EQ(dib.Pixel(120, 600), kGray);
    // The margin line has moved from 60 to 60 * 2 = 120, so its old column must now be white.
    EXPECT_EQ(dib.Pixel(60, 600), kWhite);
    EXPECT_EQ(dib.Pixel(400, 120), kGray);
  }
}

TEST_F(ReportDrawing, LandscapeA3WithMarginsComesFromTheSheet) {
  auto* page = Place<CDruckseite>();
  std::vector<std::string> margins;
  // The calls made while placing the page are forgotten, so a deleted segment counted below comes
  // from the sheet.
  registry_.ClearCalls();
  Sheet(page, [&](HWND sheetPage) {
    HWND list = GetDlgItem(sheetPage, IDC_REPT_PAPER);
    EXPECT_EQ(SendMessageA(list, CB_GETCOUNT, 0, 0), kLastPaper);
    char current[64] = {};
    SendMessageA(list, CB_GETLBTEXT, SendMessageA(list, CB_GETCURSEL, 0, 0), reinterpret_cast<LPARAM>(current));
    EXPECT_STREQ(current, "A4 210 x 297 mm");
    // A start index of -1 makes the search cover the list from its first item.
    const LRESULT a3 = SendMessageA(list, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                    reinterpret_cast<LPARAM>("A3 297 x 420 mm"));
    SendMessageA(list, CB_SETCURSEL, a3, 0);
    SendDlgItemMessageA(sheetPage, IDC_REPT_LANDSCAPE, BM_CLICK, 0, 0);
    for (int id : {IDC_REPT_MARGIN_LEFT, IDC_REPT_MARGIN_TOP, IDC_REPT_MARGIN_RIGHT, IDC_REPT_MARGIN_BOTTOM}) {
      char text[16] = {};
      GetDlgItemTextA(sheetPage, id, text, sizeof text);
      margins.push_back(text);
      // The old text is read before it is replaced, so one pass checks the defaults and types the
      // new margins.
      SetDlgItemTextA(sheetPage, id, "20");
    }
    CheckDlgButton(sheetPage, IDC_REPT_PRINT_AFTER_CHOICE, BST_UNCHECKED);
  });
  EXPECT_EQ(margins, (std::vector<std::string>{"15", "15", "15", "15"}));
  const PrintSettings& s = page->Settings();
  // 8 is the Windows paper number DMPAPER_A3.
  EXPECT_EQ(s.paper, 8);
  EXPECT_EQ(s.orientation, kLandscape);
  // Margins are typed in millimetres and stored in quarters: 20 * 4 = 80.
  EXPECT_EQ(s.marginLeft, 80);
  EXPECT_EQ(s.marginBottom, 80);
  EXPECT_EQ(s.printAfterChoice, 0);
  // Landscape swaps the sides of A3: 420 * 4 = 1680 wide and 297 * 4 = 1188 high.
  EXPECT_EQ(page->LogicalRect().right, 1680);
  EXPECT_EQ(page->LogicalRect().bottom, 1188);
  EXPECT_GE(registry_.CallCount(tolq::testing::FakeWindowRegistry::kDeleteSegment), 1) << "the pick area is made anew";
  // The point lies right of the old page, which was 840 wide, so only the new pick area can
  // contain it.
  EXPECT_TRUE(Picks(0, {1600, 1100}));

  // Shown again as typed.
  std::vector<std::string> shown;
  Sheet(page, [&](HWND sheetPage) {
    for (int id : {IDC_REPT_MARGIN_LEFT, IDC_REPT_MARGIN_TOP, IDC_REPT_MARGIN_RIGHT, IDC_REPT_MARGIN_BOTTOM}) {
      char text[16] = {};
      GetDlgItemTextA(sheetPage, id, text, sizeof text);
      shown.push_back(text);
    }
    EXPECT_EQ(IsDlgButtonChecked(sheetPage, IDC_REPT_LANDSCAPE), BST_CHECKED);
  }, Close::kCancel);
  EXPECT_EQ(shown, (std::vector<std::string>{"20", "20", "20", "20"}));
}

TEST_F(ReportDrawing, TypedMarginsAreReadAsUnsignedNumbers) {
  auto* page = Place<CDruckseite>();
  // Text that is no unsigned number counts as 0. The large case is multiplied by four like any
  // other, 99999999 * 4 = 399999996, which still fits 32 bits.
  const struct {
    const char* typed;
    std::int32_t stored;
  } cases[] = {{"-5", 0}, {"abc", 0}, {"99999999", 399999996}, {"20", 80}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    Sheet(page, [&](HWND sheetPage) { SetDlgItemTextA(sheetPage, IDC_REPT_MARGIN_TOP, c.typed); });
    EXPECT_EQ(page->Settings().marginTop, c.stored);
    Dib dib(900, 1250);
    DrawInto(page, dib);  // whatever the margins, drawing stays inside its bounds
  }
}

}  // namespace
