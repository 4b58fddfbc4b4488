// The table of a list field without any window: its columns (right edge as a fraction of the
// field's width, two alignments, a title) and its cells (rows by data columns, row-major),
// the arithmetic of a cell's rectangle, the column edits of the sheet, the separator drag's
// acceptance and the intake of arrays from the wires.
//
// The data's column count and the number of columns drawn are independent: a data row
// without a cell for a drawn column shows "Datentext" there. An empty cell draws nothing.
#pragma once
#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

namespace tolq::rept {

inline constexpr int kDefaultListColumns = 4;
inline constexpr int kDefaultListRows = 4;
// Stated limits for counts that come from a wire or a stored state.
inline constexpr int kMaxListColumns = 1024;
inline constexpr std::int64_t kMaxListCells = 1 << 20;

// Shown in a drawn column for which a data row has no cell.
inline constexpr char kMissingCellText[] = "Datentext";

// An array value on a wire: {dimension count, the 32-bit sizes, the elements row-major}.
struct ArrayDatum {
  std::int32_t dimensions;
  const std::int32_t* sizes;
  const void* elements;
};
static_assert(sizeof(ArrayDatum) == 12);

struct ListColumn {
  double edge;                  // right edge, 0 to 1; the last column's is not used
  std::int32_t titleAlignment;  // 0 left, 2 right, 6 centred; others draw as left
  std::int32_t dataAlignment;
  std::string title;
};

// The title a column gets when it is made: "Titel <number>".
std::string DefaultColumnTitle(int number);
// Even edges for n columns: (j + 1) / n.
std::vector<double> EvenEdges(int n);
// Edges read from a stored state made usable before any is multiplied by a width: one that
// is not a number becomes its column's even edge, the others are held to 0..1 and each to at
// least the one before it.
void RepairEdges(std::vector<double>* edges);

class ListTable {
 public:
  // Four columns Titel 1 to Titel 4 with even edges over 4 × 4 cells "Datentext (r, c)".
  ListTable();

  int ColumnCount() const { return static_cast<int>(columns_.size()); }
  const std::vector<ListColumn>& Columns() const { return columns_; }
  std::vector<double> Edges() const;
  int Rows() const { return rows_; }
  int DataColumns() const { return dataColumns_; }
  const std::vector<std::string>& Cells() const { return cells_; }

  // What a cell shows (row 0 the titles, data rows from 1, columns from 1): the title, the
  // cell's text, "Datentext" where the data have no such cell, null for an empty cell or a
  // place outside the table.
  const char* CellText(int row, int column) const;

  // The cell's rectangle in a field mapped to `field`, with the heights of the title and the
  // data font; false outside the table (row above the row count, column outside 1..n).
  bool CellRect(const RECT& field, int row, int column, bool titlesShown, int titleHeight, int dataHeight,
                RECT* cell) const;
  // The separator (1 to n - 1) whose column ends within 2 units of x in a field from `left`
  // to `right`; 0 for none.
  int SeparatorAt(LONG x, LONG left, LONG right) const;
  // Moves a separator to the fraction f of the field's width when the drag rules accept it;
  // true when an edge changed.
  bool MoveSeparator(int separator, double f);

  // The sheet's edits on the column `at` (1 to n). Inserting puts a copy of that column with
  // a new title before it; deleting needs two columns. Both make every edge even again.
  bool InsertColumn(int at);
  bool DeleteColumn(int at);
  ListColumn* Column(int number);  // 1 to n, else null

  // Input 3: a two-dimensional String array becomes the cells; false (nothing changed) for
  // another number of dimensions, a missing pointer or sizes beyond the stated limit.
  bool SetStringTable(const ArrayDatum& array);
  // Input 4: the same for a two-dimensional Float array, each cell printed as "%f".
  bool SetFloatTable(const ArrayDatum& array);
  // Input 5: a one-dimensional String array becomes a new row; on a table without data
  // columns its size sets their number (rows already there get empty cells); cells beyond its
  // size stay empty.
  bool AppendRow(const ArrayDatum& array);
  // Input 6: no rows and no data columns; the columns stay.
  void ClearTable();

  // Replaces everything, as read from a stored state (the counts already checked).
  void Replace(std::vector<ListColumn> columns, int rows, int dataColumns, std::vector<std::string> cells);
  void ReplaceColumns(std::vector<ListColumn> columns) { columns_ = std::move(columns); }

 private:
  void MakeEdgesEven();
  void ReplaceCells(int rows, int dataColumns, std::vector<std::string> cells);
  // The size of a row × column table when the array describes one within the limit.
  static bool TableSize(const ArrayDatum& array, int* rows, int* columns);

  std::vector<ListColumn> columns_;
  int rows_ = 0;
  int dataColumns_ = 0;
  std::vector<std::string> cells_;
};

}  // namespace tolq::rept
