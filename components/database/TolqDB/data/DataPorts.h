// The two narrow ports through which the database library reaches a database: a connection
// and a record set. The ODBC implementation (OdbcData.h) reaches real databases; the
// in-memory one (MemoryData.h) serves the tests of cursor paths that real drivers never take.
//
// Field types are ADO's type numbers and record states ADO's status numbers: the literal
// classes, value formats and conversions of the whole library key on them. Every failure of a
// port is a DataError.
#pragma once
#include <cstdint>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "Variant.h"

namespace tolq::db {

// Field types (ADO's DataTypeEnum).
enum AdoType : int32_t {
  adEmpty = 0,
  adSmallInt = 2,
  adInteger = 3,
  adSingle = 4,
  adDouble = 5,
  adCurrency = 6,
  adDate = 7,
  adBSTR = 8,
  adBoolean = 11,
  adTinyInt = 16,
  adUnsignedTinyInt = 17,
  adUnsignedSmallInt = 18,
  adUnsignedInt = 19,
  adBigInt = 20,
  adUnsignedBigInt = 21,
  adBinary = 128,
  adChar = 129,
  adWChar = 130,
  adNumeric = 131,
  adDBDate = 133,
  adDBTime = 134,
  adDBTimeStamp = 135,
  adVarChar = 200,
  adLongVarChar = 201,
  adVarWChar = 202,
  adLongVarWChar = 203,
  adVarBinary = 204,
  adLongVarBinary = 205,
};

// States of the current record (ADO's RecordStatusEnum, the ones this library reads).
enum RecordStatus : int32_t {
  adRecOK = 0,
  adRecNew = 1,
  adRecModified = 2,
  adRecDeleted = 4,
  adRecDBDeleted = 0x40000,
};

// What a record set may be asked whether it supports (ADO's CursorOptionEnum).
enum CursorOption : int32_t {
  adBookmark = 0x2000,
  adAddNew = 0x1000400,
  adDelete = 0x1000800,
  adUpdate = 0x1008000,
};

enum DatabaseType : int32_t {
  kNoDatabase = 0,
  kAccessFile = 1,
  kOdbcSource = 2,
};

enum SourceMode : int32_t {
  kTableMode = 0,
  kCommandMode = 1,
};

// The failure of a port: the SQLSTATE, the native code and the driver's diagnostic texts
// (in the ANSI code page). It never carries a connection string or a password.
class DataError : public std::exception {
 public:
  DataError(std::string sqlState, int32_t nativeCode, std::vector<std::string> messages)
      : sqlState_(std::move(sqlState)), nativeCode_(nativeCode), messages_(std::move(messages)) {}
  const char* what() const noexcept override { return "database layer error"; }
  const std::string& SqlState() const { return sqlState_; }
  int32_t NativeCode() const { return nativeCode_; }
  const std::vector<std::string>& Messages() const { return messages_; }

 private:
  std::string sqlState_;
  int32_t nativeCode_;
  std::vector<std::string> messages_;
};

// The SQLSTATEs the record sets raise themselves.
inline constexpr const char kStateCursor[] = "24000";        // no current record / at BOF or EOF
inline constexpr const char kStateReadOnly[] = "HY092";      // a write to a read-only result
inline constexpr const char kStateNotConnected[] = "08003";  // the connection was closed
inline constexpr const char kStateRowMissing[] = "01001";    // the row to write is gone
inline constexpr const char kStateBadFilter[] = "HY024";     // a filter the rows cannot be tested by

struct FieldInfo {
  std::string name;
  int32_t type = adEmpty;
  int32_t definedSize = 0;
  int32_t precision = 0;
  int32_t scale = 0;
};

// Literal classes of filter values and of field types.
enum LiteralClass : int32_t {
  kNoClass = 0,
  kTextClass = 1,
  kFloatClass = 2,
  kIntegerClass = 3,
  kBooleanClass = 4,
  kDateClass = 5,
};

enum class FilterOperator { Equal, NotEqual, Less, LessEqual, Greater, GreaterEqual, Like };

// One comparison of a field with a literal. The value is the literal as typed, without its
// delimiters: the digits of a number, a text without its quotes (a trailing "*" kept for
// Like), "d.m.y" of a date, "TRUE" or "FALSE".
struct FilterComparison {
  FilterOperator op = FilterOperator::Equal;
  LiteralClass literalClass = kNoClass;
  std::string value;
};

// The filter of one field: a record passes when one alternative holds, an alternative holds
// when all its comparisons do.
struct FieldFilter {
  std::string field;
  std::vector<std::vector<FilterComparison>> alternatives;
};

// The filter of a record set: every field filter must hold. A NULL field passes none.
using FilterCondition = std::vector<FieldFilter>;

class RecordSetPort {
 public:
  virtual ~RecordSetPort() = default;

  // False for a command that gave no result columns.
  virtual bool IsOpen() const = 0;
  virtual bool Bof() const = 0;
  virtual bool Eof() const = 0;
  // Moves throw DataError (kStateCursor) where ADO raises "BOF or EOF is true". A pending
  // change of the record left is written first; if that fails the cursor stays.
  virtual void MoveFirst() = 0;
  virtual void MovePrevious() = 0;
  virtual void MoveNext() = 0;
  virtual void MoveLast() = 0;
  virtual void Move(int32_t count) = 0;

  virtual int32_t FieldCount() const = 0;
  virtual const FieldInfo& Field(int32_t index) const = 0;
  virtual Variant GetValue(int32_t index) const = 0;
  // Keeps the value as a pending change of the current record.
  virtual void PutValue(int32_t index, const VARIANT& value) = 0;

  // -1 when the record set cannot tell.
  virtual int32_t RecordCount() const = 0;
  virtual bool Supports(CursorOption option) const = 0;
  virtual int32_t Bookmark() const = 0;
  virtual void SetBookmark(int32_t bookmark) = 0;
  virtual int32_t Status() const = 0;

  // Throws DataError for a condition whose fields or literals the rows cannot be tested by;
  // the former filter then stays. Both move to the first record that passes.
  virtual void SetFilter(const FilterCondition& condition) = 0;
  virtual void ClearFilter() = 0;

  virtual void AddNew() = 0;
  virtual void Delete() = 0;
  // Writes the pending change of the current record.
  virtual void Update() = 0;
  // Forgets the pending change of the current record: a changed record holds the values of
  // the store again, a new one that was never written is gone (the cursor on the last record).
  virtual void CancelUpdate() = 0;
  // Writes a pending change, then closes; closed also when that write fails (and throws).
  virtual void Close() = 0;
};

struct ConnectionSettings {
  DatabaseType type = kNoDatabase;
  std::string dataSource;
  std::string directory;
  std::string userName;
  std::string password;

  bool operator==(const ConnectionSettings&) const = default;
};

struct TableEntry {
  std::string name;
  std::string type;  // "TABLE", "VIEW", "SYSTEM TABLE", ...
};

class ConnectionPort {
 public:
  virtual ~ConnectionPort() = default;
  virtual void Open(const ConnectionSettings& settings) = 0;
  virtual bool IsOpen() const = 0;
  virtual bool IsReadOnly() const = 0;
  virtual std::vector<TableEntry> ListTables() = 0;
  // A table by name (kTableMode) or the result of a command (kCommandMode).
  virtual std::unique_ptr<RecordSetPort> OpenRecordSet(SourceMode mode, const std::string& text) = 0;
  virtual void Close() = 0;
};

}  // namespace tolq::db
