/*
 * Checks how components' connections share the entries of a pool, and what a connection answers
 * when something is missing or refused. The fixture's pool opens connections onto tables in memory
 * that count opens and closes, so the tests compare those counts with the entries in use. A
 * connection is given its settings first, then goes through Connect, OpenTable and Disconnect.
 * Failures show as false or null, as a thrown eDBError or as a thrown DataError, and the tests
 * keep these apart. The settings tests at the end open nothing.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "DBConnection.h"
#include "DBError.h"
#include "DbFixture.h"
#include "MemoryData.h"

namespace {

using namespace tolq::db;
using namespace tolq::db::testing;

// A pool whose connections reach tables in memory, and components' connections on it.
class PoolTest : public ::testing::Test {
 protected:
  PoolTest() : pool([this] { return std::make_unique<MemoryConnection>(database); }) {
    MemoryTable table;
    table.fields = {{"nr", adInteger}};
    table.rows = {{Int(1)}, {Int(2)}};
    database.tables["artikel"] = table;
    database.tables["protokoll"] = table;
    // Stands beside the two ordinary tables so that ListTables has a system table to leave out.
    database.tables["sysobjects"] = table;
  }

  // Stores settings and leaves Connect to the test. The connection must go before the pool it
  // works on, which holds here because a test's locals end before the fixture does.
  std::unique_ptr<DBConnection> Make(const char* source, const char* user = "", const char* password = "") {
    auto connection = std::make_unique<DBConnection>(pool);
    connection->SetDatabaseType(kOdbcSource);
    connection->SetDataSource(source);
    connection->SetUserName(user);
    connection->SetPassword(password);
    connection->SetTableName("artikel");
    return connection;
  }

  // Declared before the pool, so built first and destroyed last: the pool's factory reaches it
  // through this.
  MemoryDatabase database;
  CConnectionPool pool;
};

TEST_F(PoolTest, SameSettingsShareOneConnectionUntilTheLastDisconnect) {
  auto first = Make("Lager");
  auto second = Make("Lager");
  ASSERT_TRUE(first->Connect());
  ASSERT_TRUE(second->Connect());
  ASSERT_EQ(pool.EntriesInUse(), 1);
  // The key must match the settings given by Make in full. The entry may be read after the first
  // Disconnect because the second user still holds it.
  CConnectionPool::PoolEntry* entry = pool.Find({kOdbcSource, "Lager", "", "", ""});
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(entry->users, 2);
  EXPECT_EQ(database.opens, 1);
  first->Disconnect();
  EXPECT_TRUE(second->IsConnected());
  EXPECT_EQ(entry->users, 1);
  second->Disconnect();
  EXPECT_EQ(database.closes, 1);
  EXPECT_EQ(pool.EntriesInUse(), 0);
  // Find compares the data source case-sensitively.
  EXPECT_EQ(pool.Find({kOdbcSource, "lager", "", "", ""}), nullptr);
}

TEST_F(PoolTest, OtherCredentialsGetAConnectionOfTheirOwn) {
  auto first = Make("Lager", "anna", "geheim");
  // Same source and user, another password: the password is part of what makes two connections
  // equal, so the pool opens twice.
  auto second = Make("Lager", "anna", "anders");
  ASSERT_TRUE(first->Connect());
  ASSERT_TRUE(second->Connect());
  EXPECT_EQ(pool.EntriesInUse(), 2);
  EXPECT_EQ(database.opens, 2);
}

TEST_F(PoolTest, TwentyConnectionsAtOnceAndAFreedEntryIsHandedOutAgain) {
  std::vector<std::unique_ptr<DBConnection>> connections;
  for (int i = 0; i < CConnectionPool::kEntries; ++i) {
    // With twenty entries the loop takes Quelle0 to Quelle19, which makes Quelle20 below a new
    // key. If kEntries grew, the loop would reach that name too and the extra connection would
    // share an entry instead of being refused.
    connections.push_back(Make(("Quelle" + std::to_string(i)).c_str()));
    ASSERT_TRUE(connections.back()->Connect()) << i;
  }
  auto extra = Make("Quelle20");
  // A full pool is answered with false, not with an exception.
  EXPECT_FALSE(extra->Connect());
  EXPECT_FALSE(extra->IsConnected());
  // A further user of an open connection needs no entry.
  auto sharing = Make("Quelle3");
  EXPECT_TRUE(sharing->Connect());
  // Quelle0 has this one user, so its entry becomes free and the waiting connection can take it.
  connections[0]->Disconnect();
  EXPECT_TRUE(extra->Connect());
}

TEST_F(PoolTest, CloseAllClosesEverythingAndTheNextConnectOpensAgain) {
  auto component = Make("Lager");
  ASSERT_TRUE(component->Connect());
  ASSERT_NE(component->OpenTable(), nullptr);
  pool.CloseAll();
  EXPECT_EQ(pool.EntriesInUse(), 0);
  EXPECT_EQ(database.closes, 1);
  // The component never called Disconnect, yet it must not report the closed connection as its
  // own.
  EXPECT_FALSE(component->IsConnected());
  auto later = Make("Lager");
  ASSERT_TRUE(later->Connect());
  EXPECT_EQ(database.opens, 2);
  // The component that held the closed connection takes the new entry.
  ASSERT_TRUE(component->Connect());
  // Two users are the later component and this one. The hold from before CloseAll must not be
  // counted again, which would give three.
  EXPECT_EQ(pool.Find({kOdbcSource, "Lager", "", "", ""})->users, 2);
}

TEST_F(PoolTest, WithoutDataSourceNothingConnects) {
  DBConnection connection(pool);
  EXPECT_FALSE(connection.Connect());
  EXPECT_EQ(connection.OpenTable(), nullptr);
  EXPECT_TRUE(connection.IsReadOnly());
  // Disconnect succeeds with nothing held, so callers need not ask IsConnected first.
  EXPECT_TRUE(connection.Disconnect());
}

TEST_F(PoolTest, FailedOpenLeavesTheConnectionClosedAndTheEntryGivenBack) {
  database.refused.push_back({kOdbcSource, "Lager", "", "", ""});
  auto component = Make("Lager");
  EXPECT_THROW(component->Connect(), DataError);
  EXPECT_FALSE(component->IsConnected());
  // Disconnect after a failed Connect is allowed. The entries are counted after it, so the test
  // fixes that the entry is free by then, not which of the two calls frees it.
  component->Disconnect();
  EXPECT_EQ(pool.EntriesInUse(), 0);
}

TEST_F(PoolTest, OpenTableNeedsATableNameOrACommand) {
  auto component = Make("Lager");
  component->SetTableName("");
  ASSERT_TRUE(component->Connect());
  try {
    component->OpenTable();
    ADD_FAILURE() << "no error";
  } catch (eDBError error) {
    EXPECT_EQ(error, DBE_NO_TABLE);
  }
  component->SetSourceMode(kCommandMode);
  try {
    component->OpenTable();
    ADD_FAILURE() << "no error";
  } catch (eDBError error) {
    EXPECT_EQ(error, DBE_NO_COMMAND);
  }
  // 7 is neither the table nor the command mode; such a mode gives null without an exception.
  component->SetSourceMode(7);
  EXPECT_EQ(component->OpenTable(), nullptr);
}

TEST_F(PoolTest, ResultTooLargeForMemoryIsCodeOneAndLeavesTheTableClosed) {
  auto component = Make("Lager");
  ASSERT_TRUE(component->Connect());
  DBTableInterface* table = component->OpenTable();
  ASSERT_NE(table, nullptr);
  // Set after a first successful open, so that there is a table object whose state can be looked
  // at once the second open fails.
  database.resultsTooLarge = true;
  try {
    component->OpenTable();
    ADD_FAILURE() << "no error";
  } catch (eDBError error) {
    EXPECT_EQ(error, DBE_OUT_OF_MEMORY);
  }
  EXPECT_FALSE(table->IsOpen());
  EXPECT_EQ(table->GetRecordCount(), -1);
  // A change of cursor kind is accepted while the table is closed, which confirms from the
  // component's side that the failed open left nothing open.
  EXPECT_TRUE(component->SetCursorKind(kCursorStatic));
}

TEST_F(PoolTest, CursorKindIsFixedWhileTheTableIsOpen) {
  auto component = Make("Lager");
  EXPECT_TRUE(component->SetCursorKind(kCursorDynamic));
  ASSERT_TRUE(component->Connect());
  DBTableInterface* table = component->OpenTable();
  ASSERT_NE(table, nullptr);
  EXPECT_TRUE(table->IsOpen());
  EXPECT_FALSE(component->SetCursorKind(kCursorStatic));
  EXPECT_EQ(component->GetCursorKind(), kCursorDynamic);
  // Disconnect closes the table as well, and that lifts the lock on the cursor kind.
  component->Disconnect();
  EXPECT_TRUE(component->SetCursorKind(kCursorStatic));
}

TEST_F(PoolTest, ListTablesConnectsForTheWhileAndLeavesOutSystemTables) {
  auto component = Make("Lager");
  TextList list;
  component->ListTables(&list);
  ASSERT_EQ(list.Count(), 2);
  EXPECT_STREQ(list.GetItem(0), "artikel");
  EXPECT_STREQ(list.GetItem(1), "protokoll");
  EXPECT_FALSE(component->IsConnected());
  EXPECT_EQ(pool.EntriesInUse(), 0);
  EXPECT_EQ(database.closes, 1);
}

// Another data source set while the old one is held (a running component's sheet): the tables
// listed are the new source's, and a connect reaches it.
TEST_F(PoolTest, ASourceSetWhileAnotherIsHeldIsTheOneListedAndConnected) {
  auto component = Make("Lager");
  ASSERT_TRUE(component->Connect());
  component->SetDataSource("Kasse");
  TextList list;
  component->ListTables(&list);
  EXPECT_EQ(list.Count(), 2);
  EXPECT_EQ(database.opens, 2) << "the tables of the source set now";
  EXPECT_TRUE(component->IsConnected()) << "the held connection stays while listing";
  EXPECT_NE(pool.Find({kOdbcSource, "Lager", "", "", ""}), nullptr);
  EXPECT_EQ(pool.Find({kOdbcSource, "Kasse", "", "", ""}), nullptr) << "listed for the while";
  // Connect compares the settings with the connection held: it gives back Lager and takes an entry
  // for Kasse, so one entry stays in use, not two.
  ASSERT_TRUE(component->Connect());
  EXPECT_EQ(pool.Find({kOdbcSource, "Lager", "", "", ""}), nullptr) << "the old one given back";
  EXPECT_NE(pool.Find({kOdbcSource, "Kasse", "", "", ""}), nullptr);
  EXPECT_EQ(pool.EntriesInUse(), 1);
}

TEST(DBConnectionSettings, DirectoryLosesOneTrailingBackslash) {
  // The factory yields no connection, which is enough because these tests never call Connect.
  CConnectionPool pool([] { return nullptr; });
  DBConnection connection(pool);
  struct Case {
    const char* given;
    const char* stored;
  } cases[] = {{"x\\", "x"}, {"x\\\\", "x\\"}, {"C:\\Daten", "C:\\Daten"}, {"\\", ""}};
  // One backslash goes, not all of them: two at the end leave one, and a lone one leaves the empty
  // string.
  for (const Case& c : cases) {
    ASSERT_TRUE(connection.SetDirectory(c.given));
    EXPECT_STREQ(connection.GetDirectory(), c.stored) << c.given;
  }
  // Null is refused, and the getter still returns an empty string. The table name differs: never
  // set, it reads as null.
  EXPECT_FALSE(connection.SetDirectory(nullptr));
  EXPECT_STREQ(connection.GetDirectory(), "");
  EXPECT_EQ(connection.GetTableName(), nullptr);
}

TEST(DBConnectionSettings, ReturnsRecordsForTablesAndSelectCommands) {
  CConnectionPool pool([] { return nullptr; });
  DBConnection connection(pool);
  EXPECT_TRUE(connection.ReturnsRecords());
  connection.SetSourceMode(kCommandMode);
  EXPECT_FALSE(connection.ReturnsRecords());
  struct Case {
    const char* command;
    bool records;
  } cases[] = {{"  SeLeCt nr FROM artikel", true}, {"select", true}, {"update artikel set nr = 1", false},
               {"selec", false}, {"", false}};
  // Leading blanks and letter case do not matter, and the bare word is enough, but its five first
  // letters are not.
  for (const Case& c : cases) {
    connection.SetCommandText(c.command);
    EXPECT_EQ(connection.ReturnsRecords(), c.records) << c.command;
  }
}

}  // namespace
