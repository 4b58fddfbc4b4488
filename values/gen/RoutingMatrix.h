// Which input of the cross distributor reaches which output: rows are outputs, columns are
// inputs, both counted from 1; a cell holds 1 when its column's input is wired to its row's
// output.
#pragma once
#include <cstdint>
#include <vector>

namespace tolq::gen {

class RoutingMatrix {
 public:
  uint32_t GetRows() const { return rows_; }
  uint32_t GetColumns() const { return columns_; }
  // A new size; the cells of the rows (columns) that both sizes have stay.
  void SetRows(uint32_t rows);
  void SetColumns(uint32_t columns);
  // Row and column from 1, inside the matrix (outside: Get gives 0, Set does nothing).
  uint8_t Get(uint32_t row, uint32_t column) const;
  void Set(uint32_t row, uint32_t column, uint8_t value);
  // 0 becomes 1, anything else 0; a cell outside the matrix is ignored.
  void Toggle(uint32_t row, uint32_t column);
  void Assign(const RoutingMatrix& other) { *this = other; }
  bool Contains(uint32_t row, uint32_t column) const {
    return row >= 1 && row <= rows_ && column >= 1 && column <= columns_;
  }
  // The cells row after row, each row column by column.
  const std::vector<uint8_t>& Cells() const { return cells_; }
  bool operator==(const RoutingMatrix&) const = default;

 private:
  void Resize(uint32_t rows, uint32_t columns);

  uint32_t rows_ = 0;
  uint32_t columns_ = 0;
  std::vector<uint8_t> cells_;
};

}  // namespace tolq::gen
