// List views on the stand-in view host: rows inserted, set, read and deleted through the
// inputs against the real list control, selections reported from its notifications, image
// lists, the stored block and its older versions, damaged blocks, and the page logic.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Catalogue.h"
#include "ControlFixture.h"
#include "testing/framework/GuardedBuffer.h"
#include "ImageList.h"
#include "ListView.h"
#include "StateRecords.h"
#include "framework/Module.h"
#include "UiRes.h"

namespace {
using tolq::ui::testing::ControlFixture;
using tolq::ui::testing::IntRecord;
using tolq::ui::testing::Record;
using tolq::ui::testing::SavedState;
using tolq::ui::testing::TextRecord;
using tolq::ui::testing::VersionRecord;
using tolq::ui::testing::Seen;
using namespace tolq::ui;

// Feeds list views through their numbered inputs, GUI messages and stored blocks, then compares
// the texts in the control with the view's data. The record builders nest: titles and cells become
// records, these are joined to a column or row block, and Block adds a head in front and the
// component's records behind. PlaceView fills the data, refreshes the control's columns and then
// its rows, and clears seen_, so a test finds only the outputs it caused itself. The page tests
// call the view's page methods directly on dialogs that stand outside a property sheet.
constexpr int kInputLargeImages = 7, kInputSmallImages = 8, kInputInsert = 9, kInputSet = 10, kInputGet = 11,
              kInputDelete = 12, kInputDeleteAll = 13, kInputSelect = 14;
constexpr int kNoImage = 0;

// ---- Stored records ---------------------------------------------------------------------
std::vector<BYTE> Join(const std::vector<std::vector<BYTE>>& records) {
  std::vector<BYTE> joined;
  for (const std::vector<BYTE>& record : records)
    joined.insert(joined.end(), record.begin(), record.end());
  return joined;
}
// Nests records: the joined bytes become the content of one outer record, with the four length
// bytes of that record in front of them.
std::vector<BYTE> BlobRecord(const std::vector<std::vector<BYTE>>& records) {
  const std::vector<BYTE> joined = Join(records);
  return Record(joined.data(), static_cast<int>(joined.size()));
}

// A column block of the given titles and a row block of the given rows.
std::vector<BYTE> ColumnBlock(const std::vector<std::string>& titles, int count = -1) {
  // A negative count stands for the real number of titles. Any other value is written as given, so
  // a block can claim 0x7FFFFFFF columns while it carries one.
  std::vector<std::vector<BYTE>> records = {VersionRecord(kListDataVersion),
                                            IntRecord(count < 0 ? static_cast<int>(titles.size()) : count)};
  for (const std::string& title : titles) {
    // Every column has a version record of its own, apart from the one that opens the block.
    records.push_back(VersionRecord(kListDataVersion));
    records.push_back(IntRecord(0));
    records.push_back(IntRecord(60));
    records.push_back(TextRecord(title));
  }
  return BlobRecord(records);
}
std::vector<BYTE> RowBlock(const std::vector<std::vector<std::string>>& rows, int count = -1) {
  // The count works as in ColumnBlock: negative for the real number of rows, otherwise written
  // unchanged.
  std::vector<std::vector<BYTE>> records = {VersionRecord(kListDataVersion),
                                            IntRecord(count < 0 ? static_cast<int>(rows.size()) : count)};
  for (const std::vector<std::string>& cells : rows) {
    records.push_back(VersionRecord(kListDataVersion));
    records.push_back(IntRecord(0));
    records.push_back(IntRecord(0));
    // The cell count belongs to the row and is not checked against any column count, so a row can
    // be stored with fewer cells than the view has columns.
    records.push_back(IntRecord(static_cast<int>(cells.size())));
    for (const std::string& cell : cells)
      records.push_back(TextRecord(cell));
  }
  return BlobRecord(records);
}

// The component block of a list view (its own records left out), with BackColor "255" and
// the colour table's default.
std::vector<BYTE> ComponentBlock() {
  CListenanzeige writer;
  // The version test recognises this 255 later: finding it after a load means that the property,
  // and not a colour table, decided the back colour.
  writer.SetPropertyById(kPropBackColor, 3, "255");
  const std::vector<BYTE> saved = SavedState(writer);
  // Skip the head, then the version, ColumnIndex, SaveContent, column block and colours.
  std::size_t at = 4;
  // Each record is a four-byte length followed by that many bytes, so a record with a length of 4
  // moves the position by 8. The five steps rely on the writer storing no row block; with one, the
  // cut would fall inside this class's own records.
  for (int i = 0; i < 5; ++i) {
    std::int32_t length = 0;
    std::memcpy(&length, &saved[at], 4);
    at += 4 + static_cast<std::size_t>(length);
  }
  return std::vector<BYTE>(saved.begin() + static_cast<std::ptrdiff_t>(at), saved.end());
}

// Puts the given records where ComponentBlock made its cut: behind the four-byte head and ahead of
// the component's records. The records can therefore follow an older or damaged layout while the
// rest of the block stays as a current view saves it.
std::vector<BYTE> Block(const std::vector<std::vector<BYTE>>& records) {
  std::vector<BYTE> block = {0xFF, 0xFF, 0xFF, 0xFF};
  const std::vector<BYTE> joined = Join(records);
  block.insert(block.end(), joined.begin(), joined.end());
  const std::vector<BYTE> base = ComponentBlock();
  block.insert(block.end(), base.begin(), base.end());
  return block;
}

// Packs a colour table whose entry 1 is RGB(0, 0, 9). That differs from the 255 in ComponentBlock,
// so the colour found after loading shows which of the two sources was used.
std::vector<BYTE> ColorTableImage() {
  CListenanzeige source;
  source.Colors().SetEntryColor(1, RGB(0, 0, 9));
  // The first call has no buffer and only yields the size; the second one writes into an image of
  // that size.
  const int size = source.Colors().Pack(0, nullptr);
  std::vector<BYTE> image(static_cast<std::size_t>(size));
  source.Colors().Pack(0, image.data());
  return Record(image.data(), size);
}

int Load(CElemObjectUnknown& element, const std::vector<BYTE>& bytes) {
  return element.LoadState(bytes.data(), static_cast<int>(bytes.size()));
}

// Asks each row for its own cell count instead of using the column count, so a row stored short
// shows up as a short vector.
std::vector<std::vector<std::string>> Cells(const CListViewData& data) {
  std::vector<std::vector<std::string>> rows;
  for (int r = 1; r <= data.GetRowCount(); ++r) {
    std::vector<std::string> cells;
    for (int c = 1; c <= data.GetRow(r)->CellCount(); ++c)
      cells.push_back(data.GetCell(r, c));
    rows.push_back(cells);
  }
  return rows;
}

std::vector<std::string> Titles(const CListViewData& data) {
  std::vector<std::string> titles;
  for (int c = 1; c <= data.GetColumnCount(); ++c)
    titles.push_back(data.GetColumn(c)->title);
  return titles;
}

// ---- Fixture ----------------------------------------------------------------------------
class ListViews : public ControlFixture {
 protected:
  // A placed list view with the given columns and rows (cells by column).
  template <class C = CListenanzeige2>
  C* PlaceView(const std::vector<std::string>& titles, const std::vector<std::vector<std::string>>& rows = {}) {
    C* view = Place<C>(kRunning);
    CListViewData& data = view->Data();
    data.SetColumnCount(static_cast<int>(titles.size()));
    // The data counts rows and columns from 1 and the vectors count from 0, so the title of column
    // 1 is titles[0] and cell (2, 1) is rows[1][0].
    for (int c = 1; c <= data.GetColumnCount(); ++c)
      data.GetColumn(c)->title = titles[static_cast<std::size_t>(c - 1)];
    data.SetRowCount(static_cast<int>(rows.size()));
    for (int r = 1; r <= data.GetRowCount(); ++r)
      for (int c = 1; c <= static_cast<int>(rows[static_cast<std::size_t>(r - 1)].size()); ++c)
        data.SetCell(r, c, rows[static_cast<std::size_t>(r - 1)][static_cast<std::size_t>(c - 1)]);
    HWND control = view->GetObjectWindow(SHELL_VIEW);
    // The stand-in host does not size its controls.
    SetWindowPos(control, nullptr, 0, 0, 200, 150, SWP_NOZORDER | SWP_NOMOVE);
    view->RefreshColumns(control);
    view->RefreshItems(control);
    // Drops whatever placing and filling the view reported, so the outputs a test reads begin with
    // its own first input.
    seen_.clear();
    return view;
  }

  void Item(CUIComponent* view, int input, int row, int column, const char* text, int image = kNoImage) {
    // The length leaves out the terminator, so "neu" goes in with 3. A null text stays null in the
    // record and has length 0, which is how the insert test hands the view a missing text.
    ListViewItemInput record{row, column, text ? static_cast<std::int32_t>(std::strlen(text)) : 0, text, image};
    Input(view, input, &record);
  }
  void Cell(CUIComponent* view, int input, int row, int column) {
    ListViewCellInput record{row, column};
    Input(view, input, &record);
  }
  // The view gets the address of the parameter, which is valid only until Input returns.
  void IntegerInput(CUIComponent* view, int input, int value) { Input(view, input, &value); }

  // The texts the control shows, row by row and column by column.
  static std::vector<std::vector<std::string>> Shown(HWND list, int columns) {
    std::vector<std::vector<std::string>> rows;
    const int count = static_cast<int>(SendMessageA(list, LVM_GETITEMCOUNT, 0, 0));
    for (int index = 0; index < count; ++index) {
      std::vector<std::string> cells;
      for (int sub = 0; sub < columns; ++sub) {
        // LVM_GETITEMTEXTA cuts at the buffer's size, so a text of more than 255 characters would
        // come back shortened and fail the comparison.
        char text[256] = {};
        LVITEMA item{};
        // Sub-item 0 is the item's own text, so column 1 of the data is read as sub-item 0 and
        // column 2 as sub-item 1.
        item.iSubItem = sub;
        item.pszText = text;
        item.cchTextMax = sizeof text;
        SendMessageA(list, LVM_GETITEMTEXTA, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item));
        cells.push_back(text);
      }
      rows.push_back(cells);
    }
    return rows;
  }

  // The records of output 3 as {text, image}.
  std::vector<std::pair<std::string, int>> ItemAnswers() const {
    std::vector<std::pair<std::string, int>> answers;
    // Only the first item of each output is taken. An output without items is passed over, as
    // there would be no items[0] to read.
    for (const Seen& seen : SeenOn(CListenanzeige::kOutputItem))
      if (!seen.items.empty())
        answers.emplace_back(seen.items[0].text, seen.items[0].index);
    return answers;
  }
  // Lists the reported rows in order of arrival since seen_ was last cleared, so a comparison with
  // {1, 3} checks the order as well as the rows.
  std::vector<int> SelectedRows() const {
    std::vector<int> rows;
    for (const Seen& seen : SeenOn(CListenanzeige::kOutputSelected))
      rows.push_back(seen.value);
    return rows;
  }
};

using Table = std::vector<std::vector<std::string>>;

// ---------------------------------------------------------------------------------------
// Rows through the inputs
// ---------------------------------------------------------------------------------------
TEST_F(ListViews, InsertItemPlacesTheRowAndFillsTheGap) {
  struct Case {
    const char* name;
    Table before;
    int row, column;
    const char* text;
    Table after;  // the control and the data alike
  };
  // Inserting past the end creates the rows in between: row 5 of an empty list leaves rows 1 to 4
  // empty. An existing row moves down, so "x" at row 2 pushes "b" to row 3. A row or column below
  // 1 changes nothing, whereas column 7 of two still inserts its row, only with no text in it.
  const Case cases[] = {
      {"row 5 into an empty list", {}, 5, 1, "x", {{"", ""}, {"", ""}, {"", ""}, {"", ""}, {"x", ""}}},
      {"row 5 column 2", {}, 5, 2, "x", {{"", ""}, {"", ""}, {"", ""}, {"", ""}, {"", "x"}}},
      {"row 2 before the old second row", {{"a", "1"}, {"b", "2"}, {"c", "3"}}, 2, 1, "x",
       {{"a", "1"}, {"x", ""}, {"b", "2"}, {"c", "3"}}},
      {"row 4 appends to three", {{"a", "1"}, {"b", "2"}, {"c", "3"}}, 4, 2, "x",
       {{"a", "1"}, {"b", "2"}, {"c", "3"}, {"", "x"}}},
      {"row 0 does nothing", {{"a", "1"}}, 0, 1, "x", {{"a", "1"}}},
      {"column 0 does nothing", {{"a", "1"}}, 1, 0, "x", {{"a", "1"}}},
      {"negative row does nothing", {{"a", "1"}}, -3, 1, "x", {{"a", "1"}}},
      {"a null text counts as empty", {{"a", "1"}}, 1, 1, nullptr, {{"", ""}, {"a", "1"}}},
      {"a column beyond the columns leaves the cells", {{"a", "1"}}, 1, 7, "x", {{"", ""}, {"a", "1"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new view for each case keeps rows of the case before out of the comparison.
    auto* view = PlaceView({"A", "B"}, c.before);
    Item(view, kInputInsert, c.row, c.column, c.text, 2);
    HWND list = view->GetObjectWindow(SHELL_VIEW);
    EXPECT_EQ(Shown(list, 2), c.after);
    EXPECT_EQ(Cells(view->Data()), c.after);
  }
}

// Runs set, get and delete on the same three rows one after another, so each part builds on the
// one before: the reads expect the text and images that the set inputs wrote, and the delete
// expects "neu" to go with its row.
TEST_F(ListViews, SetGetAndDeleteWorkOnExistingRowsOnly) {
  auto* view = PlaceView({"A", "B"}, {{"a", "1"}, {"b", "2"}, {"c", "3"}});
  HWND list = view->GetObjectWindow(SHELL_VIEW);
  // Column 2 is written first with image 4 and column 1 afterwards with image 5, which is the
  // image the row has to hold in the end.
  Item(view, kInputSet, 2, 2, "neu", 4);
  Item(view, kInputSet, 2, 1, "b", 5);
  // Setting row 9 of three must not create rows, unlike the insert input, which fills such a gap.
  Item(view, kInputSet, 9, 1, "weg");
  Item(view, kInputSet, 0, 1, "weg");
  Item(view, kInputSet, 1, 0, "weg");
  Item(view, kInputSet, 1, 5, "jenseits");  // beyond the columns: the row keeps its cells
  EXPECT_EQ(Shown(list, 2), (Table{{"a", "1"}, {"b", "neu"}, {"c", "3"}}));
  EXPECT_EQ(Cells(view->Data()), (Table{{"a", "1"}, {"b", "neu"}, {"c", "3"}}));
  EXPECT_EQ(view->Data().GetRow(2)->image, 5);

  struct Read {
    int row, column;
    std::vector<std::pair<std::string, int>> answers;
  };
  // There are three kinds of answer. An existing cell gives its text and image, row 9 gives one
  // answer with an empty text and image 0, and a row or column below 1 gives no answer at all.
  const Read reads[] = {
      // The control keeps images of items, not of their sub-items.
      {2, 1, {{"b", 5}}}, {2, 2, {{"neu", 0}}}, {1, 1, {{"a", 0}}}, {9, 1, {{"", 0}}}, {0, 1, {}}, {1, 0, {}}, {-1, -1, {}},
  };
  for (const Read& read : reads) {
    SCOPED_TRACE(std::to_string(read.row) + "," + std::to_string(read.column));
    seen_.clear();
    Cell(view, kInputGet, read.row, read.column);
    EXPECT_EQ(ItemAnswers(), read.answers);
  }

  for (int row : {0, -2, 9})
    IntegerInput(view, kInputDelete, row);
  EXPECT_EQ(view->Data().GetRowCount(), 3);
  // The rows behind the deleted one move up, so "c" becomes row 2.
  IntegerInput(view, kInputDelete, 2);
  EXPECT_EQ(Shown(list, 2), (Table{{"a", "1"}, {"c", "3"}}));
  EXPECT_EQ(Cells(view->Data()), (Table{{"a", "1"}, {"c", "3"}}));
  // The pointer carries the plain value 1 and no address, so the view has to act on this input
  // without reading through it.
  Input(view, kInputDeleteAll, reinterpret_cast<void*>(1));
  EXPECT_EQ(SendMessageA(list, LVM_GETITEMCOUNT, 0, 0), 0);
  EXPECT_EQ(view->Data().GetRowCount(), 0);
  // Only the rows go; the two columns stay and can take new rows.
  EXPECT_EQ(view->Data().GetColumnCount(), 2);
}

TEST_F(ListViews, AStoredRowWithFewerCellsTakesNoWriteBeyondThem) {
  auto* view = PlaceView({"A", "B", "C"});
  // A stored row of one cell under three columns.
  const std::vector<BYTE> record = RowBlock({{"kurz"}});
  // The four length bytes in front are left out, because ReadRowData reads the content of the
  // block and not the record around it.
  tolq::CBlob rows(record.data() + 4, static_cast<int>(record.size()) - 4);
  view->Data().ReadRowData(rows);
  HWND list = view->GetObjectWindow(SHELL_VIEW);
  view->RefreshItems(list);
  // Column 3 exists in the view but not in this row. The write must not lengthen the row, so
  // CellCount stays 1 and reading cell (1, 3) gives an empty text.
  Item(view, kInputSet, 1, 3, "drei");
  EXPECT_EQ(view->Data().GetRow(1)->CellCount(), 1);
  EXPECT_EQ(view->Data().GetCell(1, 3), "");
  Cell(view, kInputGet, 1, 1);
  EXPECT_EQ(ItemAnswers(), (std::vector<std::pair<std::string, int>>{{"kurz", 0}}));
}

// ---------------------------------------------------------------------------------------
// Selection and image lists
// ---------------------------------------------------------------------------------------
TEST_F(ListViews, SelectionsAreReportedRowByRow) {
  auto* view = PlaceView({"A"}, {{"a"}, {"b"}, {"c"}, {"d"}});
  // Multiple selection has to be on before the inputs. With LVS_SINGLESEL the control would drop
  // row 1 when row 3 is selected, and {1, 3} could not come out.
  SetProperty(view, kPropMultiSel, "1");
  Cell(view, kInputSelect, 1, 1);
  EXPECT_EQ(SelectedRows(), (std::vector<int>{1}));
  seen_.clear();
  Cell(view, kInputSelect, 3, 1);
  // Selecting row 3 reports the whole selection again, so row 1 appears once more although seen_
  // was cleared after its first report.
  EXPECT_EQ(SelectedRows(), (std::vector<int>{1, 3}));
  seen_.clear();
  // For this input the column field is the switch: 1 selects the row and 0 takes the selection
  // away. Row 3 is still selected here, yet dropping row 1 reports neither of them.
  Cell(view, kInputSelect, 1, 0);  // unselecting reports nothing
  // Rows 0 and 9 lie outside the four rows, so these inputs change no selection and report
  // nothing.
  Cell(view, kInputSelect, 0, 1);
  Cell(view, kInputSelect, 9, 1);
  EXPECT_EQ(SelectedRows(), std::vector<int>{});

  // A click on a row in single selection.
  SetProperty(view, kPropMultiSel, "0");
  HWND list = view->GetObjectWindow(SHELL_VIEW);
  RECT row{};
  // LVM_GETITEMRECT takes the wanted part of the item from the left field and then overwrites the
  // rectangle, so the field must be set before the call.
  row.left = LVIR_LABEL;
  ASSERT_TRUE(SendMessageA(list, LVM_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&row)));
  // The middle of the label is sure to hit the item. Index 1 in the control is row 2 of the view.
  const LPARAM at = MAKELPARAM((row.left + row.right) / 2, (row.top + row.bottom) / 2);
  seen_.clear();
  SendMessageA(list, WM_LBUTTONDOWN, MK_LBUTTON, at);
  SendMessageA(list, WM_LBUTTONUP, 0, at);
  Pump();
  ASSERT_FALSE(SelectedRows().empty());
  // The click may bring more than one report, so only the last one has to name row 2.
  EXPECT_EQ(SelectedRows().back(), 2);
  // Row 3 was left selected by the inputs above; the click has to replace that selection, not add
  // to it.
  EXPECT_EQ(SendMessageA(list, LVM_GETSELECTEDCOUNT, 0, 0), 1);
}

TEST_F(ListViews, NotificationsOfOtherWindowsAndNullRecordsAreIgnored) {
  auto* view = PlaceView({"A"}, {{"a"}, {"b"}});
  NMLISTVIEW change{};
  change.hdr.code = LVN_ITEMCHANGED;
  change.iItem = 0;
  change.uNewState = LVIS_SELECTED;
  HWND list = view->GetObjectWindow(SHELL_VIEW);
  // Row 1 is really selected in the control. Without that, the empty result below would prove
  // nothing, since a notification that got through would have no row to report.
  ListView_SetItemState(list, 0, LVIS_SELECTED, LVIS_SELECTED);
  seen_.clear();
  struct Case {
    const char* name;
    ControlNotification notification;
  };
  // Each case differs in one field from the notification accepted at the end of the test, so a
  // report would point to the one check that let it through.
  const Case cases[] = {
      {"another window", {static_cast<std::int32_t>(LVN_ITEMCHANGED), host(), SHELL_VIEW, 0, &change.hdr}},
      {"another view", {static_cast<std::int32_t>(LVN_ITEMCHANGED), list, 0, 0, &change.hdr}},
      {"a view out of range", {static_cast<std::int32_t>(LVN_ITEMCHANGED), list, 7, 0, &change.hdr}},
      {"no notification record", {static_cast<std::int32_t>(LVN_ITEMCHANGED), list, SHELL_VIEW, 0, nullptr}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases are const, so the message gets the address of a copy.
    ControlNotification notification = c.notification;
    Gui(view, GUIMSG_COMMAND, SHELL_VIEW, &notification);
  }
  Gui(view, GUIMSG_COMMAND, SHELL_VIEW, nullptr);
  EXPECT_EQ(SelectedRows(), std::vector<int>{});
  // The counterpart to the cases: with the right code, window, view and record, the same change is
  // reported. Item 0 of the control comes out as row 1.
  ControlNotification own{static_cast<std::int32_t>(LVN_ITEMCHANGED), list, SHELL_VIEW, 0, &change.hdr};
  Gui(view, GUIMSG_COMMAND, SHELL_VIEW, &own);
  EXPECT_EQ(SelectedRows(), (std::vector<int>{1}));
}

TEST_F(ListViews, OnlyIssuedImageListsAreTaken) {
  auto* view = PlaceView({"A"});
  HWND list = view->GetObjectWindow(SHELL_VIEW);
  HIMAGELIST issued = ImageList_Create(16, 16, ILC_COLOR24, 1, 1);
  HIMAGELIST foreign = ImageList_Create(16, 16, ILC_COLOR24, 1, 1);
  // Both lists are real and made alike, but only this one is registered. If the view refuses the
  // other, the missing registration must be the reason.
  AddIssuedImageList(issued);
  // The image inputs carry a handle as an int, hence the two casts.
  const auto handle = [](HIMAGELIST images) { return static_cast<int>(reinterpret_cast<INT_PTR>(images)); };
  IntegerInput(view, kInputLargeImages, handle(foreign));
  // This number belongs to no image list at all, so the view has to turn it down by looking it up,
  // before the control gets to see it.
  IntegerInput(view, kInputSmallImages, 12345);
  EXPECT_EQ(SendMessageA(list, LVM_GETIMAGELIST, LVSIL_NORMAL, 0), 0);
  EXPECT_EQ(SendMessageA(list, LVM_GETIMAGELIST, LVSIL_SMALL, 0), 0);
  IntegerInput(view, kInputLargeImages, handle(issued));
  IntegerInput(view, kInputSmallImages, handle(issued));
  EXPECT_EQ(SendMessageA(list, LVM_GETIMAGELIST, LVSIL_NORMAL, 0), reinterpret_cast<LRESULT>(issued));
  EXPECT_EQ(SendMessageA(list, LVM_GETIMAGELIST, LVSIL_SMALL, 0), reinterpret_cast<LRESULT>(issued));
  // Shared lists stay the sender's: the control's end does not destroy them.
  view->DestroyObjectWindow();
  int width = 0, height = 0;
  // Asking for the icon size needs a living image list, so success and a width of 16 show that it
  // outlived the control.
  EXPECT_TRUE(ImageList_GetIconSize(issued, &width, &height));
  EXPECT_EQ(width, 16);
  // The list leaves the register before it is destroyed, so that no dead handle remains listed as
  // issued.
  RemoveIssuedImageList(issued);
  ImageList_Destroy(issued);
  ImageList_Destroy(foreign);
}

TEST_F(ListViews, PropertiesSetTheControlStyles) {
  auto* view = PlaceView({"A"});
  // The window is fetched once and used for all cases, so the property changes have to reach this
  // same control; a newly created one would not be seen here.
  HWND list = view->GetObjectWindow(SHELL_VIEW);
  const auto style = [&] { return static_cast<DWORD>(GetWindowLongA(list, GWL_STYLE)); };
  EXPECT_EQ(style() & LVS_TYPEMASK, static_cast<DWORD>(LVS_REPORT));
  EXPECT_TRUE(style() & LVS_SINGLESEL);
  EXPECT_TRUE(style() & LVS_SHAREIMAGELISTS);
  struct Case {
    int id;
    const char* value;
    DWORD mask;
    DWORD expected;
  };
  // The cases run in order on one view, each starting from the styles the last one left. The mask
  // for sorting covers both bits, so going from "2" to "1" must also clear LVS_SORTDESCENDING. For
  // the alignment only "1" sets LVS_ALIGNLEFT; "7" counts like "0".
  const Case cases[] = {
      {kPropView, "3", LVS_TYPEMASK, LVS_LIST},
      {kPropView, "0", LVS_TYPEMASK, LVS_ICON},
      {kPropViewSort, "2", LVS_SORTASCENDING | LVS_SORTDESCENDING, LVS_SORTDESCENDING},
      {kPropViewSort, "1", LVS_SORTASCENDING | LVS_SORTDESCENDING, LVS_SORTASCENDING},
      {kPropViewSort, "0", LVS_SORTASCENDING | LVS_SORTDESCENDING, 0},
      {kPropViewAlign, "0", LVS_ALIGNLEFT, 0},
      {kPropViewAlign, "7", LVS_ALIGNLEFT, 0},
      {kPropViewAlign, "1", LVS_ALIGNLEFT, LVS_ALIGNLEFT},
      {kPropMultiSel, "1", LVS_SINGLESEL, 0},
      {kPropNoColumnHeader, "1", LVS_NOCOLUMNHEADER, LVS_NOCOLUMNHEADER},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.id) + "=" + c.value);
    SetProperty(view, c.id, c.value);
    EXPECT_EQ(style() & c.mask, c.expected);
  }
  // A COLORREF keeps red in its lowest byte, so 255 is pure red, and the 65280 used below, which
  // is 0xFF00, is pure green.
  SetProperty(view, kPropTextColor, "255");
  EXPECT_EQ(SendMessageA(list, LVM_GETTEXTCOLOR, 0, 0), static_cast<LRESULT>(RGB(255, 0, 0)));
  SetProperty(view, kPropBackColor, "65280");
  EXPECT_EQ(SendMessageA(list, LVM_GETTEXTBKCOLOR, 0, 0), static_cast<LRESULT>(RGB(0, 255, 0)));
}

// ---------------------------------------------------------------------------------------
// Stored state
// ---------------------------------------------------------------------------------------
TEST_F(ListViews, SaveLoadSaveKeepsColumnsAndRowsWhenAskedTo) {
  struct Case {
    const char* name;
    int type;
    const char* saveContent;
  };
  const Case cases[] = {
      {"list view saved", kNumberListenanzeige, "1"},   {"list view not saved", kNumberListenanzeige, "0"},
      {"list view 2 saved", kNumberListenanzeige2, "1"}, {"list view 2 not saved", kNumberListenanzeige2, "0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The second column has no title and row "b" an empty second cell, so that empty texts are
    // stored and read back too.
    CListenanzeige* placed = c.type == kNumberListenanzeige ? PlaceView<CListenanzeige>({"Name", ""}, {{"a", "1"}, {"b", ""}})
                                                           : PlaceView<CListenanzeige2>({"Name", ""}, {{"a", "1"}, {"b", ""}});
    placed->SetColumnIndex(2);
    SetProperty(placed, kPropViewSaveContent, c.saveContent);
    const std::vector<BYTE> saved = SavedState(*placed);
    CElemObjectUnknown* made = nullptr;
    ASSERT_EQ(CreateUiObject(c.type, &made), S_OK);
    std::unique_ptr<CElemObjectUnknown> loaded(made);
    ASSERT_EQ(Load(*loaded, saved), 0);
    // Saving the loaded object must give the same bytes again, which covers all stored values at
    // once; the expectations below name the single values for an easier diagnosis.
    EXPECT_EQ(SavedState(*loaded), saved);
    auto* view = dynamic_cast<CListenanzeige*>(loaded.get());
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->ColumnIndex(), 2);
    EXPECT_EQ(Titles(view->Data()), (std::vector<std::string>{"Name", ""}));
    // Columns and the column index return with either setting, but the rows only with SaveContent
    // "1". With "0" the loaded view has two columns and no rows.
    EXPECT_EQ(Cells(view->Data()), std::string(c.saveContent) == "1" ? (Table{{"a", "1"}, {"b", ""}}) : Table{});
  }
}

// Builds blocks in older layouts by hand and loads each into an object of its type. The same
// cells, two columns and column index 1 have to come out of the different layouts, and the back
// colour tells which source won: RGB(0, 0, 9) for the colour table, 255 for the component's
// property.
TEST(ListViewBlocks, OlderVersionsLoadAndChooseTheirColours) {
  const std::vector<BYTE> colours = ColorTableImage();
  const auto columns = ColumnBlock({"A", "B"});
  const auto rows = RowBlock({{"a", "1"}, {"b", "2"}});
  struct Case {
    const char* name;
    int type;
    std::vector<std::vector<BYTE>> records;
    Table cells;
    bool coloursFromTable;  // else BackColor "255" of the component block
  };
  // The 01.0000 layout runs column by column: the cells "a" and "b" of column 1 come before column
  // 2 begins, so row 1 is gathered from two places. Later layouts have one block for columns and
  // one for rows. List view 2 can put its own version and colours ahead of the base records, yet
  // over a 01.0002 base, which has no table, the result is still 255.
  const Case cases[] = {
      {"01.0002 keeps the property colours", kNumberListenanzeige,
       {VersionRecord("Version 01.0002"), IntRecord(1), IntRecord(1), columns, rows}, {{"a", "1"}, {"b", "2"}}, false},
      {"01.0003 takes the colour table", kNumberListenanzeige,
       {VersionRecord("Version 01.0003"), IntRecord(1), IntRecord(1), columns, rows, colours}, {{"a", "1"}, {"b", "2"}}, true},
      {"01.0003 without rows", kNumberListenanzeige,
       {VersionRecord("Version 01.0003"), IntRecord(1), IntRecord(0), columns, colours}, {}, true},
      {"01.0000 one record per value", kNumberListenanzeige,
       {VersionRecord("Version 01.0000"), IntRecord(1), IntRecord(2), IntRecord(1), IntRecord(2),
        // column 1: format, width, title flag, title; per row image, a skipped record, the cell
        IntRecord(0), IntRecord(50), IntRecord(1), TextRecord("A"),
        IntRecord(3), IntRecord(0), TextRecord("a"), IntRecord(4), IntRecord(0), TextRecord("b"),
        // column 2 without a title
        IntRecord(0), IntRecord(50), IntRecord(0),
        IntRecord(0), IntRecord(0), TextRecord("1"), IntRecord(0), IntRecord(0), TextRecord("2")},
       {{"a", "1"}, {"b", "2"}}, false},
      {"list view 2 with its own version", kNumberListenanzeige2,
       {VersionRecord("Version 01.0001"), colours, VersionRecord("Version 01.0003"), IntRecord(1), IntRecord(1), columns, rows,
        colours},
       {{"a", "1"}, {"b", "2"}}, true},
      {"list view 2 over an older base block: the properties win", kNumberListenanzeige2,
       {VersionRecord("Version 01.0001"), colours, VersionRecord("Version 01.0002"), IntRecord(1), IntRecord(1), columns, rows},
       {{"a", "1"}, {"b", "2"}}, false},
      {"list view 2 with the base block only", kNumberListenanzeige2,
       {VersionRecord("Version 01.0002"), IntRecord(1), IntRecord(1), columns, rows}, {{"a", "1"}, {"b", "2"}}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CElemObjectUnknown* made = nullptr;
    ASSERT_EQ(CreateUiObject(c.type, &made), S_OK);
    std::unique_ptr<CElemObjectUnknown> loaded(made);
    ASSERT_EQ(Load(*loaded, Block(c.records)), 0);
    auto* view = dynamic_cast<CListenanzeige*>(loaded.get());
    EXPECT_EQ(Cells(view->Data()), c.cells);
    EXPECT_EQ(view->Data().GetColumnCount(), 2);
    EXPECT_EQ(view->ColumnIndex(), 1);
    if (c.coloursFromTable) {
      // With a table the property's value has to pass through ColorOfValue to become a colour,
      // while without one it is the plain 255.
      EXPECT_EQ(ColorOfValue(view->GetIntProperty(kPropBackColor)), RGB(0, 0, 9));
    } else {
      EXPECT_EQ(view->GetIntProperty(kPropBackColor), 255);
      // Loading also has to carry the property into entry 1 of the colours, so that the two agree.
      EXPECT_EQ(view->Colors().GetEntry(1)->Color, static_cast<COLORREF>(255));
    }
  }
}

// Loads each damaged block whole and then cut at every length, first against a fixed result and
// then only for an orderly return.
TEST(ListViewBlocks, DamagedBlocksFailOrLoadWithinTheirRecords) {
  const std::vector<BYTE> colours = ColorTableImage();
  // The last number says whether a row block follows. With 1 and no such block the load fails, as
  // the missing row block case shows.
  const auto head = [](int content) {
    return std::vector<std::vector<BYTE>>{VersionRecord("Version 01.0003"), IntRecord(1), IntRecord(content)};
  };
  // The records come in by value, so the additions go to a copy.
  const auto with = [](std::vector<std::vector<BYTE>> records, const std::vector<std::vector<BYTE>>& more) {
    records.insert(records.end(), more.begin(), more.end());
    return records;
  };
  struct Case {
    const char* name;
    std::vector<std::vector<BYTE>> records;
    int result;
  };
  // The block layouts answer a count beyond their records with E_FAIL, but the 01.0000 layout and
  // an unknown version load with 0 and keep what could be read. A row with fewer cells than
  // columns is a valid state, not damage. The count 0x7FFFFFFF is the largest 32-bit int, so a
  // loop or allocation that trusted it would stand out.
  const Case cases[] = {
      {"wrong column version", with(head(0), {BlobRecord({VersionRecord("Version 1.001"), IntRecord(0)}), colours}), E_FAIL},
      {"column count beyond the records", with(head(0), {ColumnBlock({"A"}, 0x7FFFFFFF), colours}), E_FAIL},
      {"row count beyond the records", with(head(1), {ColumnBlock({"A"}), RowBlock({{"a"}}, 0x7FFFFFFF), colours}), E_FAIL},
      {"cell count beyond the records",
       with(head(1), {ColumnBlock({"A"}),
                      BlobRecord({VersionRecord(kListDataVersion), IntRecord(1), VersionRecord(kListDataVersion), IntRecord(0),
                                  IntRecord(0), IntRecord(0x7FFFFFFF), TextRecord("a")}),
                      colours}),
       E_FAIL},
      {"missing row block", with(head(1), {ColumnBlock({"A"})}), E_FAIL},
      {"rows with fewer cells than columns", with(head(1), {ColumnBlock({"A", "B"}), RowBlock({{"a"}}), colours}), 0},
      {"legacy counts beyond the records",
       {VersionRecord("Version 01.0000"), IntRecord(1), IntRecord(0x7FFFFFFF), IntRecord(1), IntRecord(0x7FFFFFFF),
        IntRecord(0), IntRecord(50), IntRecord(1), TextRecord("A"), IntRecord(0), IntRecord(0), TextRecord("a")},
       0},
      {"legacy cut short", {VersionRecord("Version 01.0000"), IntRecord(1), IntRecord(2)}, 0},
      {"unknown version", {VersionRecord("Version 01.0009")}, 0},
  };
  const std::vector<BYTE> base = ComponentBlock();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<BYTE> block = Block(c.records);
    CListenanzeige2 reader;
    EXPECT_EQ(Load(reader, block), c.result);
    // Entries come only from records that are there.
    EXPECT_LE(reader.Data().GetRowCount(), 64);
    // The cases carry two columns at most, so 64 leaves ample room and still catches a count taken
    // over from a record.
    EXPECT_LE(reader.Data().GetColumnCount(), 64);
    // Every cut within this class's records (and into the component block) is read within
    // its bounds.
    const std::size_t ownEnd = std::min(block.size(), block.size() - base.size() + 8);
    // Starts with an empty block. This class's records end at block.size() - base.size(), and the
    // 8 bytes more let the cuts reach into the component's records; the minimum keeps the end
    // inside the block.
    for (std::size_t length = 0; length <= ownEnd; ++length) {
      // The buffer receives exactly length bytes, so the rest of the block is not there to be read
      // by mistake.
      GuardedBuffer guarded(std::vector<BYTE>(block.begin(), block.begin() + static_cast<std::ptrdiff_t>(length)));
      CListenanzeige cut;
      const int result = cut.LoadState(guarded.data(), static_cast<int>(length));
      // A cut may fall on a record's edge and still load, so both results are accepted here.
      EXPECT_TRUE(result == 0 || result == E_FAIL) << length;
    }
  }
}

// ---------------------------------------------------------------------------------------
// Page logic on pages made from the dialogs
// ---------------------------------------------------------------------------------------
INT_PTR CALLBACK PlainPage(HWND, UINT message, WPARAM, LPARAM) { return message == WM_INITDIALOG; }

// Adds dialog pages to the fixture. As a member of the derived class, pages_ is destroyed before
// the members of ListViews.
class ListViewPages : public ListViews {
 protected:
  HWND MakePage(int dialog) {
    // PlainPage answers nothing but WM_INITDIALOG, so the page passes no message on to the view;
    // the tests call the view's page methods themselves.
    HWND page = CreateDialogParamA(tolq::ModuleInstance(), MAKEINTRESOURCEA(dialog), host(), PlainPage, 0);
    pages_.emplace_back(page);
    return page;
  }
  std::vector<tolq::UniqueWindow> pages_;
};

TEST_F(ListViewPages, ColumnButtonsKeepTheColumnNumberInRange) {
  auto* view = PlaceView({});
  HWND page = MakePage(IDD_LISTVIEW);
  ASSERT_NE(page, nullptr);
  // Reads the number from the page's field, to compare what the user sees with ColumnIndex.
  const auto number = [&] {
    char text[16] = {};
    GetDlgItemTextA(page, IDC_LV_NUMBER, text, sizeof text);
    return std::string(text);
  };
  view->DeletePageColumn(page);  // nothing to delete
  EXPECT_EQ(view->ColumnIndex(), 0);
  EXPECT_FALSE(IsWindowEnabled(GetDlgItem(page, IDC_LV_TITLE)));
  // The first insert starts from no columns and index 0. After two plain inserts and one at the
  // front there are three columns, and the index is 1 because the column put in front becomes the
  // current one.
  view->InsertPageColumn(page, false);
  view->InsertPageColumn(page, false);
  view->InsertPageColumn(page, true);  // "1. Spalte einfügen" puts it first
  EXPECT_EQ(view->Data().GetColumnCount(), 3);
  EXPECT_EQ(view->ColumnIndex(), 1);
  EXPECT_EQ(view->Data().GetColumn(1)->width, 75);
  EXPECT_EQ(view->Data().GetColumn(1)->title, tolq::LoadText(IDS_LV_NEW_COLUMN));
  view->Data().GetColumn(3)->title = "drei";
  // The last column is made current and then deleted. The index may not stay at 3, so it falls to
  // 2, and the number shown and the spin control's range of 1 to 2 have to follow.
  view->SetColumnIndex(3);
  view->DeletePageColumn(page);
  EXPECT_EQ(view->ColumnIndex(), 2);
  EXPECT_EQ(number(), "2");
  EXPECT_EQ(view->Data().GetColumnCount(), 2);
  EXPECT_TRUE(IsWindowEnabled(GetDlgItem(page, IDC_LV_TITLE)));
  int low = 0, high = 0;
  SendDlgItemMessageA(page, IDC_LV_SPIN, UDM_GETRANGE32, reinterpret_cast<WPARAM>(&low), reinterpret_cast<LPARAM>(&high));
  EXPECT_EQ(low, 1);
  EXPECT_EQ(high, 2);
}

TEST_F(ListViewPages, RowPageRefusesWithoutColumnsAndEditsRows) {
  // The activation is refused while there are no columns.
  auto* empty = PlaceView({});
  HWND rowsPage = MakePage(IDD_LISTVIEW_ROWS);
  // The notification is put together by hand, since no property sheet is there to send
  // PSN_SETACTIVE.
  NMHDR activate{GetParent(rowsPage), 0, static_cast<UINT>(PSN_SETACTIVE)};
  EXPECT_EQ(empty->ProcessWindowMessage(rowsPage, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&activate)), TRUE);
  // A dialog procedure returns TRUE and leaves its real answer in DWLP_MSGRESULT. For
  // PSN_SETACTIVE, -1 tells the sheet not to activate this page.
  EXPECT_EQ(GetWindowLongPtrA(rowsPage, DWLP_MSGRESULT), -1);

  auto* view = PlaceView({"A", "B"}, {{"a", "1"}, {"b", "2"}});
  // Clears the -1 of the refusal. The page is shared by both views, so the old answer would
  // otherwise still stand when the second one is checked.
  SetWindowLongPtrA(rowsPage, DWLP_MSGRESULT, 0);
  EXPECT_EQ(view->ProcessWindowMessage(rowsPage, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&activate)), 0);
  EXPECT_EQ(GetWindowLongPtrA(rowsPage, DWLP_MSGRESULT), 0);
  HWND list = GetDlgItem(rowsPage, IDC_LV_ROWS);
  EXPECT_EQ(Shown(list, 2), (Table{{"a", "1"}, {"b", "2"}}));
  const std::string added = tolq::LoadText(IDS_LV_NEW_ROW);
  // The page methods take the control's item index, which counts from 0, so 1 means before "b".
  // The new row then becomes row 2 of the data.
  view->AddPageRow(rowsPage, 1);   // before the second row
  view->AddPageRow(rowsPage, -1);  // no row hit: at the top
  EXPECT_EQ(Cells(view->Data()), (Table{{added, ""}, {"a", "1"}, {added, ""}, {"b", "2"}}));
  EXPECT_EQ(Shown(list, 2), Cells(view->Data()));
  // Index 0 is the row just added at the top; the one between "a" and "b" has to stay.
  view->DeletePageRow(rowsPage, 0);
  view->DeletePageRow(rowsPage, 9);  // no such item
  EXPECT_EQ(Cells(view->Data()), (Table{{"a", "1"}, {added, ""}, {"b", "2"}}));
  EXPECT_EQ(Shown(list, 2), Cells(view->Data()));

  // The item counts from 0 but the column from 1. Item 2, column 2 is therefore cell (3, 2) in the
  // data and the second text of Shown(list, 2)[2].
  HWND editor = view->BeginCellEdit(rowsPage, 2, 2);
  ASSERT_NE(editor, nullptr);
  SetWindowTextA(editor, "zwei");
  // A click outside the editor ends the edit.
  SendMessageA(editor, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(static_cast<WORD>(-50), static_cast<WORD>(-50)));
  EXPECT_FALSE(IsWindow(editor));
  // Ending the edit takes the text over into the data and the control alike, so both are checked.
  EXPECT_EQ(view->Data().GetCell(3, 2), "zwei");
  EXPECT_EQ(Shown(list, 2)[2], (std::vector<std::string>{"b", "zwei"}));
  // With three rows and two columns, neither item 7 nor column 3 exists, so no editor is opened
  // and the result is null.
  EXPECT_EQ(view->BeginCellEdit(rowsPage, 7, 1), nullptr);
  EXPECT_EQ(view->BeginCellEdit(rowsPage, 0, 3), nullptr);
}

}  // namespace
