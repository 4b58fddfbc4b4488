// The list field's table without windows: the default table, cell rectangles, the separator
// drag's rules, the column edits of the sheet, the arrays taken from the wires (good and bad)
// and the repair of stored edges.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "ListTable.h"
#include "ListValues.h"
#include "ReptLibrary.h"

namespace {

using namespace tolq::rept;
using tolq::rept::testing::kNaN;
using tolq::rept::testing::Shown;
using tolq::rept::testing::Strings;

// 450 does not divide evenly by four, so the column borders show how fractions are treated.
constexpr RECT kField{0, 0, 450, 100};
// The table gets its row heights from the caller, so fixed numbers can replace measured fonts
// here.
constexpr int kTitleHeight = 19, kDataHeight = 13;

void ExpectEdges(const ListTable& table, const std::vector<double>& edges) {
  // Guards the indexing below. A failure leaves this helper, not the test that called it.
  ASSERT_EQ(table.ColumnCount(), static_cast<int>(edges.size()));
  for (std::size_t i = 0; i < edges.size(); ++i)
    EXPECT_DOUBLE_EQ(table.Edges()[i], edges[i]) << "edge " << i + 1;
}

TEST(ListTable, ANewTableHasFourEvenColumnsOverFourRowsOfDataTexts) {
  const ListTable table;
  ExpectEdges(table, {0.25, 0.5, 0.75, 1.0});
  EXPECT_EQ(table.Rows(), 4);
  EXPECT_EQ(table.DataColumns(), 4);
  for (int c = 1; c <= 4; ++c) {
    EXPECT_EQ(Shown(table, 0, c), "Titel " + std::to_string(c));
    // Columns() counts from 0, while Shown, CellRect and Column count from 1.
    EXPECT_EQ(table.Columns()[c - 1].titleAlignment, kAlignLeft);
  }
  EXPECT_EQ(Shown(table, 2, 3), "Datentext (2, 3)");
  // A row or column outside the table gives this text instead of failing. Column 5 is neither
  // drawn nor in the data.
  EXPECT_EQ(Shown(table, 5, 1), "<nichts>");
  EXPECT_EQ(Shown(table, 1, 5), "<nichts>");
  EXPECT_EQ(Shown(table, -1, 1), "<nichts>");
}

TEST(ListTable, CellRectanglesFollowTheEdgesAndTheFontHeights) {
  const ListTable table;
  // A cell's right border is the next one's left, so truncation leaves no gap: 337.5 becomes 337
  // for both. Row 4 starts at 19 + 3 * 13 = 58; without titles the rows move up by the title
  // height.
  const struct {
    int row, column;
    bool titles;
    RECT expected;
  } cases[] = {
      {0, 1, true, {0, 0, 112, kTitleHeight}},
      {0, 2, true, {112, 0, 225, kTitleHeight}},  // 450 × 0.25 = 112.5, truncated
      {1, 3, true, {225, kTitleHeight, 337, kTitleHeight + kDataHeight}},
      {4, 4, true, {337, kTitleHeight + 3 * kDataHeight, 450, kTitleHeight + 4 * kDataHeight}},
      {1, 1, false, {0, 0, 112, kDataHeight}},
      {3, 2, false, {112, 2 * kDataHeight, 225, 3 * kDataHeight}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "row " << c.row << " column " << c.column << " titles " << c.titles);
    RECT cell{};
    ASSERT_TRUE(table.CellRect(kField, c.row, c.column, c.titles, kTitleHeight, kDataHeight, &cell));
    EXPECT_EQ(cell.left, c.expected.left);
    EXPECT_EQ(cell.top, c.expected.top);
    EXPECT_EQ(cell.right, c.expected.right);
    EXPECT_EQ(cell.bottom, c.expected.bottom);
  }
  RECT cell{};
  // One past the last row, a negative row, and the columns on either side of 1 to 4.
  for (auto [row, column] : {std::pair{5, 1}, std::pair{-1, 1}, std::pair{1, 0}, std::pair{1, 5}})
    EXPECT_FALSE(table.CellRect(kField, row, column, true, kTitleHeight, kDataHeight, &cell)) << row << "," << column;
  // The same size at another place: 100 + 112.5 is truncated to 212, and row 2 starts at 50 + 19 +
  // 13 = 82.
  const RECT moved{100, 50, 550, 150};
  ASSERT_TRUE(table.CellRect(moved, 2, 2, true, kTitleHeight, kDataHeight, &cell));
  EXPECT_EQ(cell.left, 212);
  EXPECT_EQ(cell.top, 50 + kTitleHeight + kDataHeight);
}

TEST(ListTable, ASeparatorMovesOnlyBetweenItsNeighbours) {
  // Neighbouring separators are excluded as targets: 0.5 is refused for 1 and for 3. The field's
  // right end is allowed, so 3 may go to 1.0, but the left end is not. Four columns have
  // separators 1 to 3, hence 0 and 4 are refused.
  const struct {
    int separator;
    double f;
    bool moved;
  } cases[] = {
      {2, 0.80, false}, {2, 0.60, true}, {3, 1.00, true}, {1, 0.0, false},
      {1, 0.10, true},  {1, 0.50, false}, {3, 0.50, false}, {3, 1.01, false},
      {2, 0.50, false},  // where it is: no change
      {0, 0.10, false}, {4, 0.90, false}, {2, kNaN, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "separator " << c.separator << " at " << c.f);
    // A fresh table for each case, so that an accepted move does not shift the limits of the next.
    ListTable table;
    EXPECT_EQ(table.MoveSeparator(c.separator, c.f), c.moved);
    if (c.moved)
      EXPECT_DOUBLE_EQ(table.Edges()[c.separator - 1], c.f);
    else
      ExpectEdges(table, {0.25, 0.5, 0.75, 1.0});
  }
}

TEST(ListTable, ASeparatorIsFoundWithinTwoUnitsOfItsColumnsEdge) {
  const ListTable table;
  // 110 and 114 are two units from 112 and still hit; 115 is three away. The outer borders at 0
  // and 450 are no separators and give 0.
  const struct {
    LONG x;
    int separator;
  } cases[] = {{112, 1}, {110, 1}, {114, 1}, {115, 0}, {225, 2}, {337, 3}, {450, 0}, {0, 0}};
  for (const auto& c : cases)
    EXPECT_EQ(table.SeparatorAt(c.x, kField.left, kField.right), c.separator) << "x " << c.x;
}

TEST(ListTable, InsertingAndDeletingColumnsMakesTheEdgesEven) {
  ListTable table;
  // Marks column 2, so that the copy can be told from a default column.
  table.Column(2)->dataAlignment = kAlignRight;
  ASSERT_TRUE(table.InsertColumn(2));
  ExpectEdges(table, {0.2, 0.4, 0.6, 0.8, 1.0});
  EXPECT_EQ(Shown(table, 0, 2), "Titel 2");
  EXPECT_EQ(Shown(table, 0, 3), "Titel 2") << "the displaced column moved up";
  EXPECT_EQ(table.Columns()[1].dataAlignment, kAlignRight) << "a copy of the displaced column";

  ASSERT_TRUE(table.DeleteColumn(1));
  ExpectEdges(table, {0.25, 0.5, 0.75, 1.0});
  // Insertion takes the place of an existing column, 1 to n, so with four columns 5 is refused and
  // nothing can be added behind the last.
  EXPECT_FALSE(table.InsertColumn(0));
  EXPECT_FALSE(table.InsertColumn(5));
  EXPECT_FALSE(table.DeleteColumn(5));
  // Deleting from the end keeps the number valid at each step and stops at one column.
  while (table.ColumnCount() > 1)
    ASSERT_TRUE(table.DeleteColumn(table.ColumnCount()));
  ExpectEdges(table, {1.0});
  EXPECT_FALSE(table.DeleteColumn(1)) << "the last column stays";
  ExpectEdges(table, {1.0});
}

TEST(ListTable, StringAndFloatTablesReplaceTheCells) {
  ListTable table;
  const Strings twoByThree({2, 3}, {"a1", "a2", "a3", "b1", "b2", "b3"});
  ASSERT_TRUE(table.SetStringTable(twoByThree.Datum()));
  EXPECT_EQ(table.Rows(), 2);
  EXPECT_EQ(table.DataColumns(), 3);
  EXPECT_EQ(Shown(table, 2, 1), "b1");
  EXPECT_EQ(Shown(table, 1, 4), "Datentext") << "a drawn column without data";
  EXPECT_EQ(Shown(table, 3, 1), "<nichts>");

  const std::int32_t oneByTwo[] = {1, 2};
  const double numbers[] = {1.5, -0.25};
  // The new table replaces size and cells together: one row is left of the former two.
  ASSERT_TRUE(table.SetFloatTable({2, oneByTwo, numbers}));
  EXPECT_EQ(Shown(table, 1, 1), "1.500000");
  EXPECT_EQ(Shown(table, 1, 2), "-0.250000");
  EXPECT_EQ(table.Rows(), 1);
}

// Wire data that is not a usable table leaves the cells as they were.
TEST(ListTable, ArraysThatAreNoTableAreIgnored) {
  const Strings three({1, 1, 1}, {"x"});
  const Strings one({1}, {"x"});
  // The product is 2^32, which wraps to 0 in 32 bits and would pass for an empty table.
  const std::int32_t huge[] = {65536, 65536};
  const std::int32_t negative[] = {-1, 2};
  const std::int32_t twoByTwo[] = {2, 2};
  // Four texts fill a 2 by 2 table, so in the cases that use them the sizes alone are at fault.
  StringDatum texts[4] = {{1, "x"}, {1, "y"}, {1, "z"}, {1, "w"}};
  const struct {
    const char* what;
    ArrayDatum array;
  } cases[] = {
      {"three dimensions", three.Datum()},
      {"one dimension", one.Datum()},
      {"a product beyond 32 bits", {2, huge, texts}},
      {"a negative size", {2, negative, texts}},
      {"no sizes", {2, nullptr, texts}},
      {"no elements", {2, twoByTwo, nullptr}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ListTable table;
    // Both setters get the same array, whatever its element type: a refusal has to come from the
    // shape or a null pointer, before an element is read.
    EXPECT_FALSE(table.SetStringTable(c.array));
    EXPECT_FALSE(table.SetFloatTable(c.array));
    EXPECT_EQ(table.Rows(), 4);
    EXPECT_EQ(Shown(table, 1, 1), "Datentext (1, 1)");
  }
}

TEST(ListTable, CellTextsAreTakenUpToTheirTerminatorOrLength) {
  const char text[] = "abc";
  const std::int32_t oneByFour[] = {1, 4};
  // The length is an upper limit: 100 stops at the terminator after "abc", 2 cuts to "ab". A null
  // text or a negative length gives an empty cell.
  const StringDatum cells[] = {{100, text}, {2, text}, {5, nullptr}, {-1, text}};
  ListTable table;
  ASSERT_TRUE(table.SetStringTable({2, oneByFour, cells}));
  EXPECT_EQ(Shown(table, 1, 1), "abc");
  EXPECT_EQ(Shown(table, 1, 2), "ab");
  EXPECT_EQ(Shown(table, 1, 3), "<nichts>");
  EXPECT_EQ(Shown(table, 1, 4), "<nichts>");
}

TEST(ListTable, AppendedRowsTakeTheWidthOfTheFirst) {
  ListTable table;
  // Without this the four default columns of data would set the width, and not the first row
  // appended.
  table.ClearTable();
  EXPECT_EQ(table.Rows(), 0);
  EXPECT_EQ(table.ColumnCount(), 4) << "clearing keeps the columns";
  ASSERT_TRUE(table.AppendRow(Strings({3}, {"a", "b", "c"}).Datum()));
  EXPECT_EQ(table.DataColumns(), 3);
  ASSERT_TRUE(table.AppendRow(Strings({2}, {"x", "y"}).Datum()));
  // Shorter rows are filled with empty cells and longer ones cut: the "4" is dropped, as the width
  // stays at three.
  ASSERT_TRUE(table.AppendRow(Strings({4}, {"1", "2", "3", "4"}).Datum()));
  EXPECT_EQ(table.Rows(), 3);
  EXPECT_EQ(Shown(table, 1, 3), "c");
  EXPECT_EQ(Shown(table, 2, 2), "y");
  EXPECT_EQ(Shown(table, 2, 3), "<nichts>") << "cell (2,3) stays empty";
  EXPECT_EQ(Shown(table, 3, 3), "3");
  EXPECT_EQ(Shown(table, 3, 4), "Datentext") << "beyond the data's three columns";

  EXPECT_FALSE(table.AppendRow(Strings({1, 2}, {"p", "q"}).Datum())) << "a two-dimensional array";
  // No sizes, and then a size of 2 without elements; neither may leave a half-made row behind.
  EXPECT_FALSE(table.AppendRow({1, nullptr, nullptr}));
  const std::int32_t two[] = {2};
  EXPECT_FALSE(table.AppendRow({1, two, nullptr}));
  EXPECT_EQ(table.Rows(), 3);

  // A row of size 0 on an empty table: a row without data columns; a later row gives them.
  ListTable empty;
  empty.ClearTable();
  const std::int32_t zero[] = {0};
  // Null elements are accepted here because a size of 0 needs none.
  ASSERT_TRUE(empty.AppendRow({1, zero, nullptr}));
  EXPECT_EQ(empty.Rows(), 1);
  EXPECT_EQ(Shown(empty, 1, 1), "Datentext");
  // The width was still 0, so this row sets it to 2. Cell (1, 1) now lies inside the data and
  // changes from the placeholder to an empty cell.
  ASSERT_TRUE(empty.AppendRow(Strings({2}, {"u", "v"}).Datum()));
  EXPECT_EQ(Shown(empty, 1, 1), "<nichts>");
  EXPECT_EQ(Shown(empty, 2, 2), "v");
}

TEST(ListTable, StoredEdgesAreRepairedBeforeUse) {
  // A NaN at place i of n becomes the even edge i / n, here 2 / 3. Other values are limited to 0
  // to 1, and an edge below its predecessor is raised to it, so 0.3 after 0.8 becomes 0.8. The
  // result never descends.
  const struct {
    const char* what;
    std::vector<double> stored, repaired;
  } cases[] = {
      {"good", {0.1, 0.6, 1.0}, {0.1, 0.6, 1.0}},
      {"not a number", {0.1, kNaN, 1.0}, {0.1, 2.0 / 3, 1.0}},
      {"negative", {-0.5, 0.5, 1.0}, {0.0, 0.5, 1.0}},
      {"above 1", {0.2, 7.0, 1.0}, {0.2, 1.0, 1.0}},
      {"descending", {0.8, 0.3, 0.9}, {0.8, 0.8, 0.9}},
      {"infinite", {-INFINITY, INFINITY, kNaN}, {0.0, 1.0, 1.0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The repair works in place, so it gets a copy and the case stays as written.
    std::vector<double> edges = c.stored;
    RepairEdges(&edges);
    ASSERT_EQ(edges.size(), c.repaired.size());
    for (std::size_t i = 0; i < edges.size(); ++i)
      EXPECT_DOUBLE_EQ(edges[i], c.repaired[i]) << "edge " << i + 1;
  }
}

}  // namespace
