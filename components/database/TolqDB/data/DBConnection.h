// The database connection of a component: the settings that say where the data lie, the
// connection taken from the library's pool, and the one table it opens.
//
// Connections are shared through the pool: components with the same settings (type, data
// source, directory, user name and password) use one open connection. An entry whose users
// fall to 0 is closed and handed out again; at most 20 connections are open at once.
#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <memory>

#include "DBTable.h"
#include "DataPorts.h"

namespace tolq::db {

enum CursorKind : int32_t {
  kCursorUnset = 0,  // acts as static
  kCursorStatic = 1,
  kCursorKeyset = 2,
  kCursorDynamic = 3,
};

class CConnectionPool {
 public:
  static constexpr int kEntries = 20;
  using Factory = std::function<std::unique_ptr<ConnectionPort>()>;

  struct PoolEntry {
    bool inUse = false;
    ConnectionSettings key;
    int32_t users = 0;
    std::shared_ptr<ConnectionPort> connection;
  };

  // The ODBC connections by default; tests give connections of their own.
  explicit CConnectionPool(Factory factory);
  CConnectionPool();
  ~CConnectionPool();
  CConnectionPool(const CConnectionPool&) = delete;
  CConnectionPool& operator=(const CConnectionPool&) = delete;

  // The entry in use with exactly these settings, or null.
  PoolEntry* Find(const ConnectionSettings& key);
  // A free entry, marked in use with the key, or null when all 20 are in use.
  PoolEntry* NextFree(const ConnectionSettings& key);
  // The entry in use that holds this connection, or null.
  PoolEntry* EntryOf(const ConnectionPort* connection);
  // Closes the entry's connection and frees the entry.
  void Release(PoolEntry& entry);
  // Closes every connection and frees every entry (when the last display component goes).
  void CloseAll();
  int32_t EntriesInUse() const;
  std::unique_ptr<ConnectionPort> Create() { return factory_(); }

 private:
  Factory factory_;
  std::array<PoolEntry, kEntries> entries_;
};

class DBConnectionInterface {
 public:
  virtual ~DBConnectionInterface() = default;
  virtual int32_t GetDatabaseType() = 0;
  virtual void SetDatabaseType(int32_t type) = 0;
  virtual const char* GetDataSource() = 0;
  virtual bool SetDataSource(const char* text) = 0;
  virtual const char* GetDirectory() = 0;
  virtual bool SetDirectory(const char* text) = 0;
  virtual const char* GetTableName() = 0;
  virtual bool SetTableName(const char* text) = 0;
  virtual const char* GetCommandText() = 0;
  virtual bool SetCommandText(const char* text) = 0;
  virtual bool ReturnsRecords() = 0;
  virtual int32_t GetSourceMode() = 0;
  virtual void SetSourceMode(int32_t mode) = 0;
  virtual bool SetCursorKind(int32_t kind) = 0;
  virtual int32_t GetCursorKind() = 0;
  virtual void ListTables(TextList* list) = 0;
  virtual bool IsReadOnly() = 0;
  virtual bool Connect() = 0;
  virtual bool IsConnected() = 0;
  virtual DBTableInterface* OpenTable() = 0;
  virtual bool Disconnect() = 0;
};

// Failures of the data layer leave Connect, OpenTable and ListTables as DataError; OpenTable
// throws DBE_NO_TABLE or DBE_NO_COMMAND; running out of memory leaves as DBE_OUT_OF_MEMORY.
class DBConnection : public DBConnectionInterface {
 public:
  explicit DBConnection(CConnectionPool& pool);
  ~DBConnection() override;
  DBConnection(const DBConnection&) = delete;
  DBConnection& operator=(const DBConnection&) = delete;

  int32_t GetDatabaseType() override { return databaseType_; }
  void SetDatabaseType(int32_t type) override { databaseType_ = type; }
  const char* GetDataSource() override { return dataSource_; }
  bool SetDataSource(const char* text) override;
  const char* GetDirectory() override { return directory_; }
  // One trailing backslash is cut.
  bool SetDirectory(const char* text) override;
  const char* GetTableName() override { return tableName_; }
  bool SetTableName(const char* text) override;
  const char* GetCommandText() override { return commandText_; }
  bool SetCommandText(const char* text) override;
  bool ReturnsRecords() override;
  int32_t GetSourceMode() override { return sourceMode_; }
  void SetSourceMode(int32_t mode) override { sourceMode_ = mode; }
  // False, and nothing changes, while the table is open.
  bool SetCursorKind(int32_t kind) override;
  int32_t GetCursorKind() override { return cursorKind_; }
  // Connects for the while if not connected; leaves out system tables. While it holds a
  // connection made with other settings than those set now, the tables of what is set now.
  void ListTables(TextList* list) override;
  bool IsReadOnly() override;
  // A connection held for other settings than those set now (type, data source, directory,
  // user, password) is given back first.
  bool Connect() override;
  bool IsConnected() override;
  DBTableInterface* OpenTable() override;
  bool Disconnect() override;

  // A null text empties the value.
  void SetUserName(const char* text);
  void SetPassword(const char* text);

 private:
  ConnectionSettings Settings() const;
  bool HeldForOtherSettings() const;
  // Type, data source, directory, user and password of `other` (a missing text: none).
  void TakeSettings(const DBConnection& other);

  int32_t databaseType_ = kNoDatabase;
  int32_t sourceMode_ = kTableMode;
  int32_t cursorKind_ = kCursorUnset;
  char* dataSource_ = nullptr;
  char* directory_ = nullptr;
  char* tableName_ = nullptr;
  char* commandText_ = nullptr;
  char* userName_ = nullptr;
  char* password_ = nullptr;
  CConnectionPool& pool_;
  std::shared_ptr<ConnectionPort> connection_;
  // The settings the held connection was opened with.
  ConnectionSettings connectedKey_;
  DBTable table_;
};

}  // namespace tolq::db
