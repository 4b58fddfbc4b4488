// The list view's property sheet, driven by the timer: Apply shows the page's columns and
// rows in the control, and Cancel brings back the columns and rows from before the sheet.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <string>

#include "ListView.h"
#include "testing/framework/SheetDriver.h"
#include "UiFixture.h"
#include "UiRes.h"

namespace {
using tolq::testing::SheetDriver;
using tolq::ui::testing::UiFixture;
using namespace tolq::ui;

// Runs one scripted session of the property sheet: OpenSheet sends the properties command, and the
// steps handed to SheetDriver insert a column, switch to the row page, add a row, press Apply,
// take counts and press Cancel. The counts taken between Apply and Cancel go into two locals,
// which are compared once OpenSheet has returned, together with the restored control and data. The
// steps depend on their order, as the first one stores the sheet's window for the later ones.
constexpr int kRowPage = 2;
// The row page's command that adds a row (its popup menu's first entry).
constexpr int kAddRowCommand = 1026;

class ListViewSheet : public UiFixture {
 protected:
  void OpenSheet(CUIComponent* component) {
    int command = kPropertiesCommand;
    Gui(component, GUIMSG_MENUSELECT, SHELL_VIEW, &command, component->Self());
  }
  static HWND Page(HWND sheet) { return PropSheet_GetCurrentPageHwnd(sheet); }
  // Counts by probing: LVM_GETCOLUMNA fails at the first index without a column, and that index is
  // the count. With two columns, 0 and 1 succeed and 2 ends the loop.
  static int Columns(HWND list) {
    int count = 0;
    LVCOLUMNA column{};
    // Asking for the width alone means that no text buffer has to be supplied.
    column.mask = LVCF_WIDTH;
    while (SendMessageA(list, LVM_GETCOLUMNA, static_cast<WPARAM>(count), reinterpret_cast<LPARAM>(&column)))
      ++count;
    return count;
  }
  static int Items(HWND list) { return static_cast<int>(SendMessageA(list, LVM_GETITEMCOUNT, 0, 0)); }
};

TEST_F(ListViewSheet, ApplyShowsTheNewColumnsAndRowsAndCancelRestoresThem) {
  auto* view = Place<CListenanzeige2>();
  view->SetPropertyById(kPropViewSaveContent, 1, "1");
  view->Data().SetColumnCount(1);
  view->Data().GetColumn(1)->title = "alt";
  view->Data().SetRowCount(1);
  view->Data().SetCell(1, 1, "eins");
  view->SetColumnIndex(1);
  HWND list = view->GetObjectWindow(SHELL_VIEW);
  view->RefreshColumns(list);
  view->RefreshItems(list);

  int columnsApplied = 0, itemsApplied = 0;
  SheetDriver driver({
      [&] {
        driver.sheet = tolq::CPropertySheets::SheetWindow();
        SendDlgItemMessageA(Page(driver.sheet), IDC_LV_INSERT, BM_CLICK, 0, 0);
      },
      [&] { PropSheet_SetCurSel(driver.sheet, nullptr, kRowPage); },
      [&] { SendMessageA(Page(driver.sheet), WM_COMMAND, kAddRowCommand, 0); },
      [&] { SendMessageA(driver.sheet, PSM_PRESSBUTTON, PSBTN_APPLYNOW, 0); },
      [&] {
        columnsApplied = Columns(list);
        itemsApplied = Items(list);
        SendMessageA(driver.sheet, PSM_PRESSBUTTON, PSBTN_CANCEL, 0);
      },
  });
  OpenSheet(view);
  EXPECT_EQ(columnsApplied, 2);
  EXPECT_EQ(itemsApplied, 2);
  EXPECT_EQ(Columns(list), 1);
  EXPECT_EQ(Items(list), 1);
  ASSERT_EQ(view->Data().GetColumnCount(), 1);
  EXPECT_EQ(view->Data().GetColumn(1)->title, "alt");
  ASSERT_EQ(view->Data().GetRowCount(), 1);
  EXPECT_EQ(view->Data().GetCell(1, 1), "eins");
  EXPECT_EQ(view->ColumnIndex(), 1);
}

}  // namespace
