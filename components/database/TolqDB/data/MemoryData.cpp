/*
 * Serves record sets and connections from tables held in memory. A connection looks a table up by
 * name and hands its rows to a record set, which works on its own copies while the base class does
 * the cursor work. Open, refusals and Close act on the shared MemoryDatabase, whose counters
 * outlast a single connection. Listing tables or opening a record set needs an open connection.
 */
#include "MemoryData.h"

#include <new>

namespace tolq::db {

namespace {

std::vector<Row> RowsOf(const MemoryTable& table) {
  std::vector<Row> rows;
  for (const auto& values : table.rows) {
    Row row;
    row.values = values;
    // A table row may be shorter than the field list: with three fields, a row of one value gains
    // two Nulls. Values beyond the last field are dropped.
    row.values.resize(table.fields.size(), Variant::Null());
    row.stored = row.values;
    row.changed.assign(table.fields.size(), false);
    rows.push_back(std::move(row));
  }
  return rows;
}

}  // namespace

MemoryRecordSet::MemoryRecordSet(const MemoryTable& table, Behaviour behaviour) : behaviour_(behaviour) {
  Load(table.fields, RowsOf(table));
}

int32_t MemoryRecordSet::RecordCount() const {
  return behaviour_.reportsCount ? RowRecordSet::RecordCount() : -1;
}

bool MemoryRecordSet::Supports(CursorOption option) const {
  if (option == adBookmark)
    return behaviour_.bookmarks;
  return RowRecordSet::Supports(option);
}

void MemoryRecordSet::MarkDeletedByOthers(int32_t row) { MutableRows().at(row).status = adRecDBDeleted; }

std::vector<std::vector<Variant>> MemoryRecordSet::Contents() const {
  std::vector<std::vector<Variant>> contents;
  for (const Row& row : Rows()) {
    // Rows marked adRecDBDeleted stay in the result; only those with status adRecDeleted are left
    // out.
    if (row.status != adRecDeleted)
      contents.push_back(row.values);
  }
  return contents;
}

void MemoryConnection::Open(const ConnectionSettings& settings) {
  for (const ConnectionSettings& refused : database_.refused) {
    // A refused Open throws before open_ and the counter change, so it is not counted.
    if (refused == settings)
      throw DataError(kFailedOpenState, 0, {"connection refused"});
  }
  open_ = true;
  ++database_.opens;
}

std::vector<TableEntry> MemoryConnection::ListTables() {
  if (!open_)
    throw DataError(kStateNotConnected, 0, {});
  std::vector<TableEntry> entries;
  for (const auto& [name, table] : database_.tables)
    entries.push_back({name, name.rfind("sys", 0) == 0 ? "SYSTEM TABLE" : "TABLE"});
  return entries;
}

std::unique_ptr<RecordSetPort> MemoryConnection::OpenRecordSet(SourceMode mode, const std::string& text) {
  if (!open_)
    throw DataError(kStateNotConnected, 0, {});
  auto table = database_.tables.find(text);
  if (mode != kTableMode || table == database_.tables.end())
    throw DataError("42S02", 0, {"no such table: " + text});
  // Stands in for a result that exhausts memory, and is thrown only for a table that exists.
  if (database_.resultsTooLarge)
    throw std::bad_alloc();
  return std::make_unique<MemoryRecordSet>(table->second);
}

void MemoryConnection::Close() {
  // A repeated Close changes nothing, so closes counts only those that ended an open connection.
  if (open_) {
    open_ = false;
    ++database_.closes;
  }
}

}  // namespace tolq::db
