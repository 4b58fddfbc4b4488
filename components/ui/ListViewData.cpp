/*
 * Keeps a table as a list of columns plus separately owned rows of text cells, and saves and loads
 * it as a sequence of blob records. Every stored block, column and row starts with a version
 * record followed by its values, one per record, so a reader has to take them in exactly the
 * writer's order. Rows and columns are 1-based for callers and become 0-based indexes inside.
 * Column edits go through CListViewData, which adjusts the cells of the rows in the same call.
 * Positions out of range give null, empty text, false or no change, while a wrong version throws.
 */
#include "ListViewData.h"

#include <cstring>

namespace tolq::ui {
namespace {

constexpr int kVersionRecordSize = 16;
constexpr int kWrongVersion = -3;
constexpr char kWrongVersionText[] = "wrong fileversion";

// The record has a fixed size with zero padding, so kListDataVersion with its terminator must fit
// into kVersionRecordSize bytes.
void WriteVersion(tolq::CBlob& blob) {
  char text[kVersionRecordSize] = {};
  std::memcpy(text, kListDataVersion, sizeof kListDataVersion);
  blob.WriteData(text, sizeof text);
}

void WriteInt(tolq::CBlob& blob, std::int32_t value) { blob.WriteData(&value, sizeof value); }

// ReadBlobText stops at the first zero byte, so the padding of the version record does not take
// part in the comparison.
void CheckVersion(tolq::CBlob& blob, const char* context) {
  if (ReadBlobText(blob) != kListDataVersion)
    throw tolq::CException(kWrongVersion, context, kWrongVersionText);
}

}  // namespace

// The text ends at the first zero byte or at the end of the record, so a missing terminator does
// not lead the scan past the data.
std::string ReadBlobText(tolq::CBlob& blob) {
  const void* data = nullptr;
  int length = 0;
  blob.GetData(&data, &length, true);
  if (!data || length <= 0)
    return {};
  const auto* text = static_cast<const char*>(data);
  std::size_t size = 0;
  while (size < static_cast<std::size_t>(length) && text[size] != '\0')
    ++size;
  return std::string(text, size);
}

// A record shorter than four bytes yields 0 instead of an error; read as a count, that means an
// empty list.
std::int32_t ReadBlobInt(tolq::CBlob& blob) {
  const void* data = nullptr;
  int length = 0;
  blob.GetData(&data, &length, true);
  std::int32_t value = 0;
  if (data && length >= static_cast<int>(sizeof value))
    std::memcpy(&value, data, sizeof value);
  return value;
}

// The terminator is stored too, so an empty text still makes a record of one byte.
void WriteBlobText(tolq::CBlob& blob, const std::string& text) {
  blob.WriteData(text.c_str(), static_cast<int>(text.size()) + 1);
}

// ---- CColumn --------------------------------------------------------------------------
int CColumn::Write(tolq::CBlob& blob) const {
  WriteVersion(blob);
  WriteInt(blob, format);
  WriteInt(blob, width);
  WriteBlobText(blob, title);
  return 0;
}

int CColumn::Read(tolq::CBlob& blob) {
  CheckVersion(blob, "CColumn::Read");
  format = ReadBlobInt(blob);
  width = ReadBlobInt(blob);
  title = ReadBlobText(blob);
  return 0;
}

// ---- CRow -----------------------------------------------------------------------------
int CRow::Write(tolq::CBlob& blob) const {
  WriteVersion(blob);
  WriteInt(blob, image);
  WriteInt(blob, reserved);
  // Each row stores its own cell count, so Read does not depend on the column block.
  WriteInt(blob, static_cast<std::int32_t>(cells_.size()));
  for (const std::string& cell : cells_)
    WriteBlobText(blob, cell);
  return 0;
}

int CRow::Read(tolq::CBlob& blob) {
  CheckVersion(blob, "CColumn::Read");
  image = ReadBlobInt(blob);
  reserved = ReadBlobInt(blob);
  const std::int32_t count = ReadBlobInt(blob);
  cells_.clear();
  for (std::int32_t i = 0; i < count; ++i)
    cells_.push_back(ReadBlobText(blob));  // a missing record throws before anything is made
  return 0;
}

std::string CRow::GetCell(int column) const {
  return column >= 1 && column <= CellCount() ? cells_[static_cast<std::size_t>(column - 1)] : std::string();
}

void CRow::SetCell(int column, const std::string& text) {
  if (column >= 1 && column <= CellCount())
    cells_[static_cast<std::size_t>(column - 1)] = text;
}

// Cells are cut or added at the end; a negative count empties the row.
void CRow::SetCellCount(int count) { cells_.resize(count > 0 ? static_cast<std::size_t>(count) : 0); }

// Position CellCount() + 1 is allowed and appends.
bool CRow::InsertCells(int position, int count, const std::string& text) {
  if (position < 1 || position > CellCount() + 1 || count < 0)
    return false;
  cells_.insert(cells_.begin() + (position - 1), static_cast<std::size_t>(count), text);
  return true;
}

// A range running past the end is cut to the cells present: with 4 cells, first 3 and count 5 give
// last = 4, and cells 3 and 4 go.
void CRow::EraseCells(int first, int count) {
  if (first < 1 || first > CellCount() || count <= 0)
    return;
  const int last = first + count - 1 < CellCount() ? first + count - 1 : CellCount();
  cells_.erase(cells_.begin() + (first - 1), cells_.begin() + last);
}

// ---- CListViewData --------------------------------------------------------------------
int CListViewData::WriteColumnData(tolq::CBlob& blob) const {
  WriteVersion(blob);
  WriteInt(blob, GetColumnCount());
  for (const CColumn& column : columns_)
    column.Write(blob);
  return 0;
}

// The version is checked before the old columns are cleared, but an exception later in the loop
// leaves a partly read list. The cells of existing rows are not adjusted here.
int CListViewData::ReadColumnData(tolq::CBlob& blob) {
  CheckVersion(blob, "CListViewData::ReadColumnData");
  const std::int32_t count = ReadBlobInt(blob);
  columns_.clear();
  for (std::int32_t i = 0; i < count; ++i) {
    columns_.emplace_back();
    columns_.back().Read(blob);
  }
  return 0;
}

int CListViewData::WriteRowData(tolq::CBlob& blob) const {
  WriteVersion(blob);
  WriteInt(blob, GetRowCount());
  for (const auto& row : rows_)
    row->Write(blob);
  return 0;
}

int CListViewData::ReadRowData(tolq::CBlob& blob) {
  CheckVersion(blob, "CListViewData::ReadRowData");
  const std::int32_t count = ReadBlobInt(blob);
  rows_.clear();
  for (std::int32_t i = 0; i < count; ++i) {
    rows_.push_back(std::make_unique<CRow>());
    rows_.back()->Read(blob);
  }
  return 0;
}

// The pointer refers into the container itself, so inserting or deleting columns can invalidate
// it.
CColumn* CListViewData::GetColumn(int n) {
  return n >= 1 && n <= GetColumnCount() ? &columns_[static_cast<std::size_t>(n - 1)] : nullptr;
}
const CColumn* CListViewData::GetColumn(int n) const {
  return n >= 1 && n <= GetColumnCount() ? &columns_[static_cast<std::size_t>(n - 1)] : nullptr;
}
// Rows are allocated one by one, so this pointer survives inserting or removing other rows and
// ends only with its own row.
CRow* CListViewData::GetRow(int n) {
  return n >= 1 && n <= GetRowCount() ? rows_[static_cast<std::size_t>(n - 1)].get() : nullptr;
}
const CRow* CListViewData::GetRow(int n) const {
  return n >= 1 && n <= GetRowCount() ? rows_[static_cast<std::size_t>(n - 1)].get() : nullptr;
}

std::string CListViewData::GetCell(int row, int column) const {
  const CRow* found = GetRow(row);
  return found ? found->GetCell(column) : std::string();
}

void CListViewData::SetCell(int row, int column, const std::string& text) {
  if (CRow* found = GetRow(row))
    found->SetCell(column, text);
}

void CListViewData::SetColumnCount(int count) {
  columns_.resize(count > 0 ? static_cast<std::size_t>(count) : 0);
  for (const auto& row : rows_)
    row->SetCellCount(GetColumnCount());
}

void CListViewData::SetRowCount(int count) {
  const std::size_t wanted = count > 0 ? static_cast<std::size_t>(count) : 0;
  if (rows_.size() > wanted)
    rows_.resize(wanted);
  while (rows_.size() < wanted) {
    rows_.push_back(std::make_unique<CRow>());
    rows_.back()->SetCellCount(GetColumnCount());
  }
}

// Turns a 1-based position into the 0-based insertion index, or -1 if refused. With size 3,
// position 2 gives 1 before and 2 after; position 3 after and position 4 both give 3, an append;
// position 5 gives -1. An empty list accepts any position.
int CListViewData::InsertionIndex(int size, int position, bool before) {
  if (position >= 1 && position <= size) {
    const int index = before ? position : position + 1;
    return index > size ? size : index - 1;
  }
  if (size == 0 || position == size + 1)
    return size;
  return -1;
}

bool CListViewData::InsertColumns(int position, int count, bool before) {
  const int index = InsertionIndex(GetColumnCount(), position, before);
  if (index < 0 || count < 0)
    return false;
  columns_.insert(columns_.begin() + index, static_cast<std::size_t>(count), CColumn());
  // A row too short to reach the insertion point refuses the cells and is padded to the new column
  // count instead.
  for (const auto& row : rows_)
    if (!row->InsertCells(index + 1, count, std::string()))
      row->SetCellCount(GetColumnCount());
  return true;
}

bool CListViewData::InsertRows(int position, int count, bool before) {
  const int index = InsertionIndex(GetRowCount(), position, before);
  if (index < 0 || count < 0)
    return false;
  // Adding i keeps the new rows together: two rows after row 1 land at indexes 1 and 2, and the
  // former row 2 becomes row 4.
  for (int i = 0; i < count; ++i) {
    auto row = std::make_unique<CRow>();
    row->SetCellCount(GetColumnCount());
    rows_.insert(rows_.begin() + index + i, std::move(row));
  }
  return true;
}

bool CListViewData::DeleteColumns(int first, int count) {
  // Computed in 64 bits so that a huge count cannot overflow before the range check.
  const long long last = static_cast<long long>(first) + count - 1;
  // Unlike EraseCells, a range beyond the last column is refused as a whole. A count of 0 at a
  // valid column succeeds and changes nothing.
  if (first < 1 || first > GetColumnCount() || count < 0 || last > GetColumnCount())
    return false;
  columns_.erase(columns_.begin() + (first - 1), columns_.begin() + static_cast<int>(last));
  for (const auto& row : rows_)
    row->EraseCells(first, count);
  return true;
}

// Finds the row by address, not by content, so equal rows are not confused; the caller's pointer
// is dead after true.
bool CListViewData::RemoveRow(const CRow* row) {
  for (auto it = rows_.begin(); it != rows_.end(); ++it)
    if (it->get() == row) {
      rows_.erase(it);
      return true;
    }
  return false;
}

void CListViewData::Assign(const CListViewData& other) {
  // Without this test, clearing rows_ would also empty the source.
  if (&other == this)
    return;
  columns_ = other.columns_;
  rows_.clear();
  // Each row is copied into a new object, so the two tables share nothing, and row pointers taken
  // from this table earlier are no longer valid.
  for (const auto& row : other.rows_)
    rows_.push_back(std::make_unique<CRow>(*row));
}

}  // namespace tolq::ui
