/*
 * Keeps a list's columns and row-major cell texts and does the arithmetic on both, without drawing
 * anything. Horizontal positions come from one helper, so cell rectangles and the separator hit
 * test agree to the unit. Array intake checks the whole array first and changes the table only
 * afterwards, so a refused array leaves the old content. Reading a cell relies on the cell vector
 * holding rows times data columns texts, which every change to the data must preserve.
 */
#include "ListTable.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "base/NumberText.h"
#include "ReptLibrary.h"

namespace tolq::rept {
namespace {

constexpr int kSeparatorReach = 2;  // units either side of a column's right edge

std::string DefaultCellText(int row, int column) {
  char text[48];
  std::snprintf(text, sizeof text, "Datentext (%d, %d)", row, column);
  return text;
}

// The column's left and right in a field from `left` to `right`: the edges times the width,
// truncated; the first column starts at the left, the last ends at the right.
void ColumnSpan(const std::vector<ListColumn>& columns, int column, LONG left, LONG right, LONG* from, LONG* to) {
  const int n = static_cast<int>(columns.size());
  // Widened before the subtraction so that extreme coordinates cannot overflow. With four even
  // columns in a field from 10 to 110, column 2 runs from 10 + 25 = 35 to 10 + 50 = 60, and column
  // 3 starts at that same 60.
  const double width = static_cast<double>(right) - left;
  *from = column == 1 ? left : left + static_cast<LONG>(std::trunc(width * columns[column - 2].edge));
  *to = column == n ? right : left + static_cast<LONG>(std::trunc(width * columns[column - 1].edge));
}

}  // namespace

std::string DefaultColumnTitle(int number) { return "Titel " + std::to_string(number); }

std::vector<double> EvenEdges(int n) {
  std::vector<double> edges;
  for (int j = 0; j < n; ++j)
    edges.push_back(static_cast<double>(j + 1) / n);
  return edges;
}

void RepairEdges(std::vector<double>* edges) {
  const std::vector<double> even = EvenEdges(static_cast<int>(edges->size()));
  double before = 0;
  for (std::size_t i = 0; i < edges->size(); ++i) {
    double& edge = (*edges)[i];
    // Tested before the clamp, which would let a NaN through and then pass it on as the lower
    // bound of the next edge. Edges 0.5, 0.3, NaN, 2 become 0.5, 0.5, 0.75, 1.
    if (std::isnan(edge))
      edge = even[i];
    edge = std::clamp(edge, before, 1.0);
    before = edge;
  }
}

ListTable::ListTable() : rows_(kDefaultListRows), dataColumns_(kDefaultListColumns) {
  const std::vector<double> edges = EvenEdges(kDefaultListColumns);
  for (int c = 1; c <= kDefaultListColumns; ++c)
    columns_.push_back({edges[c - 1], kAlignLeft, kAlignLeft, DefaultColumnTitle(c)});
  for (int r = 1; r <= rows_; ++r)
    for (int c = 1; c <= dataColumns_; ++c)
      cells_.push_back(DefaultCellText(r, c));
}

std::vector<double> ListTable::Edges() const {
  std::vector<double> edges;
  for (const ListColumn& column : columns_)
    edges.push_back(column.edge);
  return edges;
}

// The pointer refers to the table's own string, so it must not be kept across a change to the
// columns or cells.
const char* ListTable::CellText(int row, int column) const {
  if (column < 1 || column > ColumnCount() || row < 0 || row > rows_)
    return nullptr;
  if (row == 0)
    return columns_[column - 1].title.c_str();
  // Must precede the index below, which would otherwise run on into the next row's cells. With 4
  // data columns, row 2, column 3 is index 1 * 4 + 2 = 6.
  if (column > dataColumns_)
    return kMissingCellText;
  const std::string& text = cells_[static_cast<std::size_t>(row - 1) * dataColumns_ + (column - 1)];
  return text.empty() ? nullptr : text.c_str();
}

bool ListTable::CellRect(const RECT& field, int row, int column, bool titlesShown, int titleHeight,
                         int dataHeight, RECT* cell) const {
  if (columns_.empty() || row < 0 || row > rows_ || column < 1 || column > ColumnCount())
    return false;
  ColumnSpan(columns_, column, field.left, field.right, &cell->left, &cell->right);
  // Row number times font height can exceed 32 bits, so the sum is made in 64 bits and held to the
  // LONG range; a far row then cannot wrap round into view.
  const long long top = field.top;
  long long from;
  long long height;
  if (titlesShown && row == 0) {
    from = top;
    height = titleHeight;
  } else {
    // With the top at 100, a title height of 20 and a data height of 15, row 3 runs from 100 + 20
    // + 30 = 150 to 165.
    from = top + (titlesShown ? titleHeight : 0) + static_cast<long long>(row - 1) * dataHeight;
    height = dataHeight;
  }
  cell->top = static_cast<LONG>(std::clamp<long long>(from, LONG_MIN, LONG_MAX));
  cell->bottom = static_cast<LONG>(std::clamp<long long>(from + height, LONG_MIN, LONG_MAX));
  return true;
}

int ListTable::SeparatorAt(LONG x, LONG left, LONG right) const {
  // The last column is left out because it ends at the field's border. Where separators lie close
  // together, the lowest number wins.
  for (int c = 1; c < ColumnCount(); ++c) {
    LONG from = 0, to = 0;
    ColumnSpan(columns_, c, left, right, &from, &to);
    if (std::llabs(static_cast<long long>(x) - to) <= kSeparatorReach)
      return c;
  }
  return 0;
}

bool ListTable::MoveSeparator(int separator, double f) {
  const int n = ColumnCount();
  if (separator < 1 || separator > n - 1 || std::isnan(f))
    return false;
  const auto edge = [this](int c) { return columns_[c - 1].edge; };
  bool accepted;
  // An edge stays strictly between its neighbours, so no drag gives a column zero width as a
  // fraction. With four even columns, separator 2 accepts values between 0.25 and 0.75, and
  // separator 3 those above 0.5 up to and including 1.
  if (separator == 1)
    accepted = 0 < f && f < edge(2);
  else
    accepted = edge(separator - 1) < f && (separator >= n - 1 ? f <= 1 : f < edge(separator + 1));
  if (!accepted || edge(separator) == f)
    return false;
  columns_[separator - 1].edge = f;
  return true;
}

ListColumn* ListTable::Column(int number) {
  return number >= 1 && number <= ColumnCount() ? &columns_[number - 1] : nullptr;
}

bool ListTable::InsertColumn(int at) {
  if (at < 1 || at > ColumnCount() || ColumnCount() >= kMaxListColumns)
    return false;
  ListColumn added = columns_[at - 1];
  // Other titles are not renumbered: inserting at 2 gives Titel 1, Titel 2, Titel 2, Titel 3. The
  // cells do not move either, so data keep their column position under the shifted titles.
  added.title = DefaultColumnTitle(at);
  columns_.insert(columns_.begin() + (at - 1), std::move(added));
  MakeEdgesEven();
  return true;
}

bool ListTable::DeleteColumn(int at) {
  if (ColumnCount() < 2 || at < 1 || at > ColumnCount())
    return false;
  columns_.erase(columns_.begin() + (at - 1));
  MakeEdgesEven();
  return true;
}

void ListTable::MakeEdgesEven() {
  const std::vector<double> edges = EvenEdges(ColumnCount());
  for (std::size_t i = 0; i < columns_.size(); ++i)
    columns_[i].edge = edges[i];
}

bool ListTable::TableSize(const ArrayDatum& array, int* rows, int* columns) {
  if (array.dimensions != 2 || !array.sizes || array.sizes[0] < 0 || array.sizes[1] < 0)
    return false;
  // Multiplied in 64 bits, since 65536 by 65536 would wrap to 0 in 32 bits and pass the limit.
  const std::int64_t cells = static_cast<std::int64_t>(array.sizes[0]) * array.sizes[1];
  if (cells > kMaxListCells || (cells > 0 && !array.elements))
    return false;
  *rows = array.sizes[0];
  *columns = array.sizes[1];
  return true;
}

bool ListTable::SetStringTable(const ArrayDatum& array) {
  int rows = 0, columns = 0;
  if (!TableSize(array, &rows, &columns))
    return false;
  const auto* strings = static_cast<const StringDatum*>(array.elements);
  std::vector<std::string> cells(static_cast<std::size_t>(rows) * columns);
  // The length, not a terminator, bounds the copy, so a null text relies on UsableLength giving 0.
  for (std::size_t i = 0; i < cells.size(); ++i)
    cells[i].assign(strings[i].text ? strings[i].text : "", static_cast<std::size_t>(UsableLength(strings[i])));
  ReplaceCells(rows, columns, std::move(cells));
  return true;
}

bool ListTable::SetFloatTable(const ArrayDatum& array) {
  int rows = 0, columns = 0;
  if (!TableSize(array, &rows, &columns))
    return false;
  const auto* numbers = static_cast<const double*>(array.elements);
  std::vector<std::string> cells(static_cast<std::size_t>(rows) * columns);
  for (std::size_t i = 0; i < cells.size(); ++i)
    cells[i] = tolq::FormatFixed(numbers[i]);
  ReplaceCells(rows, columns, std::move(cells));
  return true;
}

bool ListTable::AppendRow(const ArrayDatum& array) {
  if (array.dimensions != 1 || !array.sizes || array.sizes[0] < 0 || (array.sizes[0] > 0 && !array.elements))
    return false;
  const int size = array.sizes[0];
  // Existing data columns fix the row's width: with three of them, an array of five loses its last
  // two texts and an array of two leaves the third cell empty.
  const int columns = dataColumns_ == 0 ? size : dataColumns_;
  if ((static_cast<std::int64_t>(rows_) + 1) * columns > kMaxListCells)
    return false;
  // Without data columns no cells are stored, so earlier rows must be filled in before the new one
  // is added. Two such rows and an array of three give six empty cells first.
  if (dataColumns_ == 0)
    cells_.assign(static_cast<std::size_t>(rows_) * columns, std::string());  // earlier rows: empty cells
  const auto* strings = static_cast<const StringDatum*>(array.elements);
  for (int c = 0; c < columns; ++c) {
    if (c < size)
      cells_.emplace_back(strings[c].text ? strings[c].text : "", static_cast<std::size_t>(UsableLength(strings[c])));
    else
      cells_.emplace_back();
  }
  dataColumns_ = columns;
  ++rows_;
  return true;
}

void ListTable::ClearTable() {
  rows_ = 0;
  // Zero lets the next appended row choose the width anew.
  dataColumns_ = 0;
  cells_.clear();
}

// Nothing is checked here: the caller must pass exactly rows times dataColumns cells.
void ListTable::Replace(std::vector<ListColumn> columns, int rows, int dataColumns, std::vector<std::string> cells) {
  columns_ = std::move(columns);
  ReplaceCells(rows, dataColumns, std::move(cells));
}

void ListTable::ReplaceCells(int rows, int dataColumns, std::vector<std::string> cells) {
  rows_ = rows;
  dataColumns_ = dataColumns;
  cells_ = std::move(cells);
}

}  // namespace tolq::rept
