/*
 * Holds the wiring grid in one flat vector, row after row, and turns the public counts from 1 into
 * offsets from 0 after a range check.
 */
#include "RoutingMatrix.h"

#include <algorithm>

namespace tolq::gen {

void RoutingMatrix::Resize(uint32_t rows, uint32_t columns) {
  std::vector<uint8_t> cells(static_cast<std::size_t>(rows) * columns, 0);
  const uint32_t keptRows = std::min(rows, rows_), keptColumns = std::min(columns, columns_);
  // A cell's offset depends on the column count, so cells have to be moved one by one: going from
  // 3 to 2 columns takes the first cell of the second row from index 3 to index 2. Cells new to
  // the matrix stay 0.
  for (uint32_t r = 0; r < keptRows; ++r)
    for (uint32_t c = 0; c < keptColumns; ++c)
      cells[static_cast<std::size_t>(r) * columns + c] = cells_[static_cast<std::size_t>(r) * columns_ + c];
  cells_ = std::move(cells);
  rows_ = rows;
  columns_ = columns;
}

void RoutingMatrix::SetRows(uint32_t rows) {
  if (rows != rows_)
    Resize(rows, columns_);
}

void RoutingMatrix::SetColumns(uint32_t columns) {
  if (columns != columns_)
    Resize(rows_, columns);
}

uint8_t RoutingMatrix::Get(uint32_t row, uint32_t column) const {
  return Contains(row, column) ? cells_[static_cast<std::size_t>(row - 1) * columns_ + (column - 1)] : 0;
}

void RoutingMatrix::Set(uint32_t row, uint32_t column, uint8_t value) {
  if (Contains(row, column))
    cells_[static_cast<std::size_t>(row - 1) * columns_ + (column - 1)] = value;
}

void RoutingMatrix::Toggle(uint32_t row, uint32_t column) {
  if (Contains(row, column))
    Set(row, column, Get(row, column) == 0 ? 1 : 0);
}

}  // namespace tolq::gen
