// The database settings of a display component (CProperties): current values and the backup
// that Cancel on the property sheet restores, and their byte record in the component's state.
//
// The record (little-endian, no gaps; a text is an int32 length counting its zero byte, 0 for
// a missing text, then the bytes):
//   version, type, data source, directory, run-time directory,
//   [version 2 and 3: user, password, run-time user, run-time password],
//   source mode, table, command, field count n, n field numbers, output kind.
// Version 2 is written, with the run-time user and password always missing (they are what a
// running program was given, not settings); 1 to 3 are read. Reading stays within the given length: a field that
// does not fit leaves it and all later ones as they were; a text ends at its length or its
// first zero byte; a field count that the rest cannot hold, or above kMaxFields, ends the
// reading there. Another version leaves every value as it was.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "DataPorts.h"
#include "values/Formats.h"

namespace tolq::db {

// The database type and source mode are the data layer's (DatabaseType, SourceMode).
enum OutputKind : int32_t { kOutputStream = 0, kOutputField = 1, kOutputTable = 2 };

class CProperties {
 public:
  static constexpr int32_t kWriterVersion = 2;
  static constexpr int32_t kMaxFields = 4096;

  CProperties() = default;
  virtual ~CProperties() = default;

  int32_t GetRecordSize() const;
  // Writes the record into `buffer` of at least GetRecordSize() bytes.
  void Write(void* buffer) const;
  // Reads a record of `length` bytes (see above).
  void Read(const void* buffer, int32_t length);

  // Each null clears; false only when memory ran out (the old value then stays). The
  // directories lose one trailing backslash.
  bool SetDataSource(const char* text) { return Set(current_.dataSource, text); }
  bool SetDirectory(const char* text) { return SetFolder(current_.directory, text); }
  bool SetRuntimeDirectory(const char* text) { return SetFolder(current_.runtimeDirectory, text); }
  bool SetUserName(const char* text) { return Set(current_.userName, text); }
  bool SetPassword(const char* text) { return Set(current_.password, text); }
  bool SetRuntimeUserName(const char* text) { return Set(current_.runtimeUserName, text); }
  bool SetRuntimePassword(const char* text) { return Set(current_.runtimePassword, text); }
  bool SetTableName(const char* text) { return Set(current_.tableName, text); }
  bool SetCommandText(const char* text) { return Set(current_.commandText, text); }
  // The numbers of a one-dimensional integer array; null or empty clears.
  bool SetFieldSelection(const tolq::ArrayValue* array);
  bool SetFieldSelection(const std::vector<int32_t>& fields);

  const char* DataSource() const { return Get(current_.dataSource); }
  const char* Directory() const { return Get(current_.directory); }
  const char* RuntimeDirectory() const { return Get(current_.runtimeDirectory); }
  const char* UserName() const { return Get(current_.userName); }
  const char* Password() const { return Get(current_.password); }
  const char* RuntimeUserName() const { return Get(current_.runtimeUserName); }
  const char* RuntimePassword() const { return Get(current_.runtimePassword); }
  const char* TableName() const { return Get(current_.tableName); }
  const char* CommandText() const { return Get(current_.commandText); }
  const std::vector<int32_t>& FieldSelection() const { return current_.fields; }

  // Plain members: any number is kept as it is.
  int32_t DatabaseType() const { return current_.type; }
  void SetDatabaseType(int32_t type) { current_.type = type; }
  int32_t SourceMode() const { return current_.sourceMode; }
  void SetSourceMode(int32_t mode) { current_.sourceMode = mode; }
  int32_t OutputKind() const { return current_.outputKind; }
  void SetOutputKind(int32_t kind) { current_.outputKind = kind; }
  // The writer's version after construction and after reading.
  int32_t Version() const { return version_; }

  // The backup: a copy of the current values; restoring moves it back and empties it.
  void SaveBackup();
  void RestoreBackup();
  // Takes over everything but the run-time user and password; from itself nothing changes.
  void CopyFrom(const CProperties& other);

 private:
  using Text = std::optional<std::string>;
  struct Values {
    int32_t type = kNoDatabase;
    Text dataSource, directory, runtimeDirectory, userName, password, runtimeUserName, runtimePassword;
    int32_t sourceMode = kTableMode;
    Text tableName, commandText;
    std::vector<int32_t> fields;
    int32_t outputKind = kOutputStream;
  };

  static bool Set(Text& member, const char* text);
  static bool SetFolder(Text& member, const char* text);
  static const char* Get(const Text& member) { return member ? member->c_str() : nullptr; }

  int32_t version_ = kWriterVersion;
  Values current_;
  Values backup_;
};

}  // namespace tolq::db
