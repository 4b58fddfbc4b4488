// The routing matrix of the cross distributor: growing and shrinking keep the cells both
// sizes have, toggling outside the matrix changes nothing.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "RoutingMatrix.h"

namespace {

using tolq::gen::RoutingMatrix;

RoutingMatrix Filled(uint32_t rows, uint32_t columns, const std::vector<std::pair<uint32_t, uint32_t>>& set) {
  RoutingMatrix m;
  m.SetRows(rows);
  m.SetColumns(columns);
  for (const auto& [row, column] : set)
    m.Set(row, column, 1);
  return m;
}

TEST(RoutingMatrix, ResizingKeepsTheOverlap) {
  const struct {
    uint32_t rows, columns;
    std::vector<std::pair<uint32_t, uint32_t>> expected;
  } cases[] = {
      {3, 3, {{1, 1}, {1, 2}, {2, 1}, {2, 2}}},  // growing keeps all four
      {2, 2, {{1, 1}, {1, 2}, {2, 1}, {2, 2}}},  // the same size changes nothing
      {1, 2, {{1, 1}, {1, 2}}},                  // fewer rows
      {2, 1, {{1, 1}, {2, 1}}},                  // fewer columns
      {0, 2, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.rows << "x" << c.columns);
    RoutingMatrix m = Filled(2, 2, {{1, 1}, {1, 2}, {2, 1}, {2, 2}});
    m.SetRows(c.rows);
    m.SetColumns(c.columns);
    EXPECT_EQ(m, Filled(c.rows, c.columns, c.expected));
  }
  // A cell of a different row survives a change of the column count at its place.
  RoutingMatrix m = Filled(3, 2, {{3, 2}});
  m.SetColumns(4);
  EXPECT_EQ(m.Get(3, 2), 1);
  EXPECT_EQ(m.Cells().size(), 12u);
}

TEST(RoutingMatrix, ToggleFlipsOnlyCellsInside) {
  RoutingMatrix m = Filled(2, 3, {});
  const struct {
    uint32_t row, column;
    bool inside;
  } cases[] = {{1, 1, true}, {2, 3, true}, {0, 1, false}, {1, 0, false}, {3, 1, false}, {1, 4, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.row << "," << c.column);
    const RoutingMatrix before = m;
    m.Toggle(c.row, c.column);
    if (!c.inside) {
      EXPECT_EQ(m, before);
      continue;
    }
    EXPECT_EQ(m.Get(c.row, c.column), 1);
    m.Toggle(c.row, c.column);
    EXPECT_EQ(m, before);
  }
  // Any nonzero cell toggles to 0.
  m.Set(1, 2, 7);
  m.Toggle(1, 2);
  EXPECT_EQ(m.Get(1, 2), 0);
}

TEST(RoutingMatrix, AssignTakesSizeAndCells) {
  RoutingMatrix m = Filled(1, 1, {{1, 1}});
  const RoutingMatrix other = Filled(2, 3, {{2, 3}});
  m.Assign(other);
  EXPECT_EQ(m, other);
  EXPECT_EQ(m.GetRows(), 2u);
  EXPECT_EQ(m.GetColumns(), 3u);
}

}  // namespace
