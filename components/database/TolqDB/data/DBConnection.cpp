#include "DBConnection.h"

#include <cstdlib>
#include <cstring>

#include "Guarded.h"
#include "Handles.h"
#include "OdbcData.h"
#include "TextCopy.h"

namespace tolq::db {

namespace {

// Copies a text into a slot; false for a null text or when memory runs out (the old text
// stays). An empty text is kept as an empty text.
bool Store(char*& slot, const char* text) {
  if (!text)
    return false;
  char* copy = CopyText(std::string_view(text));
  if (!copy)
    return false;
  std::free(slot);
  slot = copy;
  return true;
}

void Wipe(char*& slot) {
  if (slot)
    SecureZeroMemory(slot, std::strlen(slot));
  std::free(slot);
  slot = nullptr;
}

std::string TextOf(const char* slot) { return slot ? slot : ""; }

bool IsSet(const char* slot) { return slot && *slot; }

}  // namespace

// --- CConnectionPool --------------------------------------------------------------------

CConnectionPool::CConnectionPool(Factory factory) : factory_(std::move(factory)) {}
CConnectionPool::CConnectionPool() : CConnectionPool(MakeOdbcConnection) {}
CConnectionPool::~CConnectionPool() { CloseAll(); }

CConnectionPool::PoolEntry* CConnectionPool::Find(const ConnectionSettings& key) {
  for (PoolEntry& entry : entries_) {
    if (entry.inUse && entry.key == key)
      return &entry;
  }
  return nullptr;
}

CConnectionPool::PoolEntry* CConnectionPool::NextFree(const ConnectionSettings& key) {
  for (PoolEntry& entry : entries_) {
    if (!entry.inUse) {
      entry.key = key;
      entry.inUse = true;
      entry.users = 0;
      return &entry;
    }
  }
  return nullptr;
}

CConnectionPool::PoolEntry* CConnectionPool::EntryOf(const ConnectionPort* connection) {
  for (PoolEntry& entry : entries_) {
    if (entry.inUse && connection && entry.connection.get() == connection)
      return &entry;
  }
  return nullptr;
}

void CConnectionPool::Release(PoolEntry& entry) {
  std::shared_ptr<ConnectionPort> connection = std::move(entry.connection);
  SecureZeroMemory(entry.key.password.data(), entry.key.password.size());
  entry = PoolEntry{};
  if (connection) {
    try {
      connection->Close();
    } catch (const DataError&) {
      // A close that fails leaves nothing to do.
    }
  }
}

void CConnectionPool::CloseAll() {
  for (PoolEntry& entry : entries_) {
    if (entry.inUse)
      Release(entry);
  }
}

int32_t CConnectionPool::EntriesInUse() const {
  int32_t count = 0;
  for (const PoolEntry& entry : entries_)
    count += entry.inUse ? 1 : 0;
  return count;
}

// --- DBConnection -----------------------------------------------------------------------

DBConnection::DBConnection(CConnectionPool& pool) : pool_(pool) {}

DBConnection::~DBConnection() {
  try {
    Disconnect();
  } catch (...) {
    // A pending change the store refused while the component goes away is lost.
  }
  std::free(dataSource_);
  std::free(directory_);
  std::free(tableName_);
  std::free(commandText_);
  Wipe(userName_);
  Wipe(password_);
}

bool DBConnection::SetDataSource(const char* text) { return Store(dataSource_, text); }

bool DBConnection::SetDirectory(const char* text) {
  if (!Store(directory_, text))
    return false;
  std::size_t length = std::strlen(directory_);
  if (length > 0 && directory_[length - 1] == '\\')
    directory_[length - 1] = '\0';
  return true;
}

bool DBConnection::SetTableName(const char* text) { return Store(tableName_, text); }

bool DBConnection::SetCommandText(const char* text) { return Store(commandText_, text); }

void DBConnection::SetUserName(const char* text) {
  if (!text || !Store(userName_, text))
    Wipe(userName_);
}

void DBConnection::SetPassword(const char* text) {
  Wipe(password_);
  if (text)
    Store(password_, text);
}

bool DBConnection::ReturnsRecords() {
  if (sourceMode_ == kTableMode)
    return true;
  if (sourceMode_ != kCommandMode || !commandText_)
    return false;
  const char* p = commandText_;
  while (*p == ' ')
    ++p;
  return _strnicmp(p, "select", 6) == 0;
}

bool DBConnection::SetCursorKind(int32_t kind) {
  if (table_.IsOpen())
    return false;
  cursorKind_ = kind;
  return true;
}

ConnectionSettings DBConnection::Settings() const {
  return {DatabaseType(databaseType_), TextOf(dataSource_), TextOf(directory_), TextOf(userName_),
          TextOf(password_)};
}

bool DBConnection::Connect() {
  return Guarded([&] {
    // A connection the pool closed (the last display component went) is not used again.
    if (connection_ && !pool_.EntryOf(connection_.get()))
      connection_.reset();
    // One held for other settings than those set now is given back: a connection connects to
    // what it names.
    if (HeldForOtherSettings())
      Disconnect();
    if (!connection_ && IsSet(dataSource_)) {
      ConnectionSettings key = Settings();
      CConnectionPool::PoolEntry* entry = pool_.Find(key);
      if (entry) {
        ++entry->users;
      } else {
        entry = pool_.NextFree(key);
        if (!entry)
          return false;
        entry->connection = pool_.Create();
        entry->users = 1;
      }
      connection_ = entry->connection;
      connectedKey_ = std::move(key);
    }
    if (!connection_)
      return false;
    if (!connection_->IsOpen())
      connection_->Open(connectedKey_);
    return true;
  });
}

bool DBConnection::HeldForOtherSettings() const { return connection_ && !(connectedKey_ == Settings()); }

void DBConnection::TakeSettings(const DBConnection& other) {
  databaseType_ = other.databaseType_;
  SetDataSource(other.dataSource_);
  SetDirectory(other.directory_);
  SetUserName(other.userName_);
  SetPassword(other.password_);
}

bool DBConnection::IsConnected() { return connection_ && connection_->IsOpen(); }

bool DBConnection::IsReadOnly() { return !connection_ || connection_->IsReadOnly(); }

DBTableInterface* DBConnection::OpenTable() {
  if (!connection_)
    return nullptr;
  return Guarded([&]() -> DBTableInterface* {
    table_.Close();
    if (sourceMode_ == kTableMode) {
      if (!IsSet(tableName_))
        throw DBE_NO_TABLE;
      table_.Attach(connection_->OpenRecordSet(kTableMode, tableName_));
    } else if (sourceMode_ == kCommandMode) {
      if (!IsSet(commandText_))
        throw DBE_NO_COMMAND;
      table_.Attach(connection_->OpenRecordSet(kCommandMode, commandText_));
    } else {
      return nullptr;
    }
    return &table_;
  });
}

bool DBConnection::Disconnect() {
  // The connection is given back also when the table's last write fails; that failure then
  // leaves as the table's.
  auto release = ScopeExit([&] {
    if (CConnectionPool::PoolEntry* entry = pool_.EntryOf(connection_.get())) {
      if (--entry->users <= 0)
        pool_.Release(*entry);
    }
    connection_.reset();
    SecureZeroMemory(connectedKey_.password.data(), connectedKey_.password.size());
    connectedKey_ = ConnectionSettings{};
  });
  table_.Close();
  return true;
}

void DBConnection::ListTables(TextList* list) {
  if (HeldForOtherSettings()) {
    // The tables of what the settings name now, through a connection of their own: the one
    // held (a running component's) stays as it is.
    DBConnection named(pool_);
    named.TakeSettings(*this);
    named.ListTables(list);
    return;
  }
  Guarded([&] {
    // Given back also when connecting fails: the pool's entry is taken before the connection opens.
    const bool connectedHere = !IsConnected();
    auto disconnect = ScopeExit([&] {
      if (connectedHere) {
        try {
          Disconnect();
        } catch (...) {
          // No table was opened on this connection: nothing to write, nothing lost.
        }
      }
    });
    if (connectedHere)
      Connect();
    if (!IsConnected() || !list)
      return;
    std::vector<TableEntry> tables = connection_->ListTables();
    std::vector<const TableEntry*> shown;
    for (const TableEntry& table : tables) {
      if (table.type != "SYSTEM TABLE")
        shown.push_back(&table);
    }
    if (shown.empty() || !list->SetCount(int32_t(shown.size())))
      return;
    for (std::size_t i = 0; i < shown.size(); ++i)
      list->SetItem(int32_t(i), shown[i]->name.c_str());
  });
}

}  // namespace tolq::db
