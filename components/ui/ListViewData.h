// The data model of the list views: columns and rows that outlive the list control, fill it
// again whenever it is made, and store themselves as CBlob records. Positions are 1-based.
//
// Records (each one CBlob record; texts with their terminating zero):
//   column block  "Version 1.000" (16 bytes), count, then per column:
//                 "Version 1.000", format, width, title
//   row block     "Version 1.000", count, then per row:
//                 "Version 1.000", image, reserved (0), cell count, the cells
// A wrong version text throws CException -3 "wrong fileversion"; a short blob throws the
// blob's -2. What was read before stays in the model. Entries are made as their records
// come, never from a stored count alone, so a damaged count cannot make a large allocation.
//
// Every operation that adds or removes columns keeps one cell per column in every row; rows
// read from storage keep their stored cell count, and a cell beyond it reads as "" and
// ignores writes.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "framework/Blob.h"

namespace tolq::ui {

inline constexpr char kListDataVersion[] = "Version 1.000";

// The next record of a blob as a text (up to its first zero byte, or all of it) and as an
// integer (0 when the record is shorter); a missing record throws the blob's -2.
std::string ReadBlobText(tolq::CBlob& blob);
std::int32_t ReadBlobInt(tolq::CBlob& blob);
// Appends a text with its terminating zero.
void WriteBlobText(tolq::CBlob& blob, const std::string& text);

// Data objects that write and read themselves as records of a blob.
class IIOData {
 public:
  virtual int Write(tolq::CBlob& blob) const = 0;
  virtual int Read(tolq::CBlob& blob) = 0;

 protected:
  ~IIOData() = default;  // never deleted through the interface
};

class CColumn : public IIOData {
 public:
  int Write(tolq::CBlob& blob) const override;
  int Read(tolq::CBlob& blob) override;

  std::int32_t format = 0;
  std::int32_t width = 100;
  std::string title;
};

class CRow : public IIOData {
 public:
  int Write(tolq::CBlob& blob) const override;
  int Read(tolq::CBlob& blob) override;

  int CellCount() const { return static_cast<int>(cells_.size()); }
  // "" for a cell the row does not have.
  std::string GetCell(int column) const;
  // Ignored for a cell the row does not have.
  void SetCell(int column, const std::string& text);
  void SetCellCount(int count);
  // `count` copies of `text` before the cell at `position` (cell count + 1 appends); false
  // for another position.
  bool InsertCells(int position, int count, const std::string& text);
  // Erases up to `count` cells from `first`, stopping at the row's last cell.
  void EraseCells(int first, int count);

  std::int32_t image = 0;
  std::int32_t reserved = 0;

 private:
  std::vector<std::string> cells_;
};

class CListViewData {
 public:
  CListViewData() = default;
  CListViewData(const CListViewData& other) { Assign(other); }
  CListViewData& operator=(const CListViewData& other) {
    Assign(other);
    return *this;
  }
  virtual ~CListViewData() = default;

  virtual int WriteColumnData(tolq::CBlob& blob) const;
  virtual int ReadColumnData(tolq::CBlob& blob);
  virtual int WriteRowData(tolq::CBlob& blob) const;
  virtual int ReadRowData(tolq::CBlob& blob);

  int GetColumnCount() const { return static_cast<int>(columns_.size()); }
  int GetRowCount() const { return static_cast<int>(rows_.size()); }
  // Null for a position outside the list.
  CColumn* GetColumn(int n);
  const CColumn* GetColumn(int n) const;
  CRow* GetRow(int n);
  const CRow* GetRow(int n) const;
  // "" (and writes ignored) for a row or cell that does not exist.
  std::string GetCell(int row, int column) const;
  void SetCell(int row, int column, const std::string& text);

  void SetColumnCount(int count);
  void SetRowCount(int count);
  bool InsertColumns(int position, int count, bool before);
  bool InsertRows(int position, int count, bool before);
  bool DeleteColumns(int first, int count);
  bool RemoveRow(const CRow* row);
  void Assign(const CListViewData& other);

  // The 0-based index of a new entry at `position` of a list of `size` (the insertion rule
  // of rows and columns); -1 when the position is refused.
  static int InsertionIndex(int size, int position, bool before);

 private:
  std::vector<CColumn> columns_;
  std::vector<std::unique_ptr<CRow>> rows_;
};

}  // namespace tolq::ui
