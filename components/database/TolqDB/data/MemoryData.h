// The ports over rows held in memory, for tests: a record set that can answer as providers do
// that real drivers are not (no record count, no bookmarks, rows deleted by others), and a
// connection to a set of such tables that counts its opens and closes.
#pragma once
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "RowRecordSet.h"

namespace tolq::db {

struct MemoryTable {
  std::vector<FieldInfo> fields;
  std::vector<std::vector<Variant>> rows;
};

class MemoryRecordSet : public RowRecordSet {
 public:
  struct Behaviour {
    bool reportsCount = true;
    bool bookmarks = true;
    bool writable = true;
  };
  MemoryRecordSet(const MemoryTable& table, Behaviour behaviour);
  MemoryRecordSet(const MemoryTable& table) : MemoryRecordSet(table, Behaviour{}) {}

  int32_t RecordCount() const override;
  bool Supports(CursorOption option) const override;
  // Row `row` (in the table's order) answers adRecDBDeleted from now on, as a row that
  // another program deleted; the cursor still visits it.
  void MarkDeletedByOthers(int32_t row);
  // The values of the rows not deleted, as the record set holds them.
  std::vector<std::vector<Variant>> Contents() const;

 protected:
  bool Writable() const override { return behaviour_.writable; }

 private:
  Behaviour behaviour_;
};

// What the memory connections of one test share: the tables (a name beginning with "sys" is
// listed as a system table), and counts of what happened.
struct MemoryDatabase {
  std::map<std::string, MemoryTable> tables;
  // Settings whose Open fails (with kFailedOpenState).
  std::vector<ConnectionSettings> refused;
  // Opening a record set runs out of memory (as a result too large for memory does).
  bool resultsTooLarge = false;
  int opens = 0;
  int closes = 0;
};
inline constexpr const char kFailedOpenState[] = "08001";

class MemoryConnection : public ConnectionPort {
 public:
  explicit MemoryConnection(MemoryDatabase& database) : database_(database) {}
  void Open(const ConnectionSettings& settings) override;
  bool IsOpen() const override { return open_; }
  bool IsReadOnly() const override { return false; }
  std::vector<TableEntry> ListTables() override;
  std::unique_ptr<RecordSetPort> OpenRecordSet(SourceMode mode, const std::string& text) override;
  void Close() override;

 private:
  MemoryDatabase& database_;
  bool open_ = false;
};

}  // namespace tolq::db
