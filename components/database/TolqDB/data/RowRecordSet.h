// A record set over rows held in memory: the cursor, BOF and EOF, bookmarks, record states,
// pending changes and the filter behave alike whatever store the rows come from. The ODBC
// record set fills it from a result and writes changes back through the hooks; the in-memory
// one keeps the rows alone.
#pragma once
#include <cstdint>
#include <vector>

#include "DataPorts.h"

namespace tolq::db {

// The VARIANT type that values of a field type travel as (VT_EMPTY for types without one).
VARTYPE VariantTypeOf(int32_t adoType);

// A filter's date "d.m.y" as whole days of a VARIANT date; false when it is no day of the
// calendar (years from 100 to 9999).
bool ReadFilterDate(const std::string& text, double& date);

struct Row {
  std::vector<Variant> values;
  // The values as the store holds them (what a write finds the row by).
  std::vector<Variant> stored;
  std::vector<bool> changed;
  int32_t status = adRecOK;
  bool pending = false;
};

class RowRecordSet : public RecordSetPort {
 public:
  bool IsOpen() const override { return open_; }
  bool Bof() const override;
  bool Eof() const override;
  void MoveFirst() override;
  void MovePrevious() override;
  void MoveNext() override;
  void MoveLast() override;
  void Move(int32_t count) override;
  int32_t FieldCount() const override { return int32_t(fields_.size()); }
  const FieldInfo& Field(int32_t index) const override { return fields_.at(index); }
  Variant GetValue(int32_t index) const override;
  void PutValue(int32_t index, const VARIANT& value) override;
  int32_t RecordCount() const override;
  bool Supports(CursorOption option) const override;
  int32_t Bookmark() const override;
  void SetBookmark(int32_t bookmark) override;
  int32_t Status() const override;
  void SetFilter(const FilterCondition& condition) override;
  void ClearFilter() override;
  void AddNew() override;
  void Delete() override;
  void Update() override;
  void CancelUpdate() override;
  void Close() override;

  // Field index by name (case-insensitive), -1 when there is none.
  int32_t FindField(const std::string& name) const;

 protected:
  // Takes fields and rows as the store gave them; the cursor stands on the first row.
  void Load(std::vector<FieldInfo> fields, std::vector<Row> rows);
  // Replaces the rows (after the store assigned values): the filter is applied again and the
  // cursor stands on `current` (an index into the new rows), or on the first row.
  void Reload(std::vector<Row> rows, int32_t current);
  const std::vector<Row>& Rows() const { return rows_; }
  std::vector<Row>& MutableRows() { return rows_; }

  // Whether the store takes writes at all; without, Supports answers no for add, update and
  // delete and every write is refused.
  virtual bool Writable() const { return true; }
  // Writes a pending row (a new one when its status is adRecNew). May call Reload.
  virtual void StoreRow(int32_t row) { (void)row; }
  // Deletes a row from the store.
  virtual void EraseRow(int32_t row) { (void)row; }

 private:
  struct PreparedComparison {
    FilterOperator op;
    LiteralClass literalClass;
    double number = 0;  // a number, a date's day, a boolean's 0 or 1
    std::string text;   // a text, without the "*" of a Like
    bool wildcard = false;
  };
  struct PreparedFilter {
    int32_t field;
    std::vector<std::vector<PreparedComparison>> alternatives;
  };

  // The row the cursor stands on, or -1 at BOF or EOF.
  int32_t CurrentRow() const;
  bool Live(int32_t position) const;
  int32_t FirstLive() const;
  int32_t LastLive() const;
  int32_t Step(int32_t position, int direction) const;
  // Writes the current row's pending change before the cursor goes to `target`.
  void Flush();
  void RequireOpen() const;
  void RequireCurrent() const;
  // Moves to the position `target` gives; a pending change is written first when the cursor
  // would leave its record (and the target asked again: a write may read the rows anew).
  template <class Target>
  void MoveTo(Target target);
  void ShowRows();
  std::vector<PreparedFilter> Prepare(const FilterCondition& condition) const;
  static bool Holds(const VARIANT& value, const PreparedComparison& comparison);
  bool Passes(const Row& row) const;

  std::vector<FieldInfo> fields_;
  std::vector<Row> rows_;
  // Positions of the cursor: the rows that pass the filter, in order.
  std::vector<int32_t> visible_;
  // visible_.size() stands for EOF, -1 for BOF.
  int32_t position_ = -1;
  bool open_ = false;
  bool filtered_ = false;
  std::vector<PreparedFilter> filter_;
  // Counts Reload calls: a write that read the rows anew has placed the cursor itself.
  int32_t generation_ = 0;
};

}  // namespace tolq::db
