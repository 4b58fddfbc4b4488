// The data layer against real databases: every case runs once on the SQLite file and once on
// the PostgreSQL server of the test set-up (cmake/db-test-env.sh).
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>

#include "DBConnection.h"
#include "DBError.h"
#include "DbFixture.h"
#include "testing/framework/MessageBoxCapture.h"

namespace {

using namespace tolq::db;
using namespace tolq::db::testing;
using tolq::testing::MessageBoxCapture;

// A component's connection to one data source, on a pool of its own.
struct Component {
  // Only fills in the settings; the connection is made later, by Open or by the test itself, so a
  // test can still change the source mode or the command first.
  explicit Component(const DataSource& source, const char* table = "artikel") : connection(pool) {
    connection.SetDatabaseType(kOdbcSource);
    connection.SetDataSource(source.name);
    connection.SetUserName(source.user);
    connection.SetPassword(source.password.c_str());
    connection.SetTableName(table);
  }
  // Connects and opens whatever the settings name at that moment, so a test can call it again
  // after Disconnect with a command instead of a table. The checks are EXPECT because the fatal
  // ASSERT macros need a function that returns void.
  DBTableInterface& Open() {
    EXPECT_TRUE(connection.Connect());
    DBTableInterface* table = connection.OpenTable();
    EXPECT_NE(table, nullptr);
    EXPECT_TRUE(table && table->IsOpen());
    return *table;
  }
  // Must stand before connection: members are constructed in the order of their declaration and
  // destroyed in reverse, so the pool exists for the whole life of the connection that is built on
  // it.
  CConnectionPool pool;
  DBConnection connection;
};

// Gives a marker instead of an empty text when GetFieldText returns false, so that a field without
// a readable value can be told from one that holds an empty text.
std::string FieldText(DBTableInterface& table, int32_t field) {
  char* text = nullptr;
  if (!table.GetFieldText(field, &text))
    return "<false>";
  std::string result = text;
  // The text belongs to the caller and is released with free, so it is copied into the result
  // first.
  std::free(text);
  return result;
}

// Reads one field of each row from the first to the last, by default the number. An empty table
// gives an empty list; otherwise the cursor is left on the last row, where MoveNext returned
// false.
std::vector<std::string> Walk(DBTableInterface& table, int32_t field = kNr) {
  std::vector<std::string> values;
  if (table.GetRecordCount() == 0 || !table.MoveFirst())
    return values;
  do {
    values.push_back(FieldText(table, field));
  } while (table.MoveNext());
  return values;
}

// What a component does with a failure: the box of the code, the layer's description as detail.
void Reported(const std::function<void()>& operation) {
  // The two kinds of failure are told apart by the type thrown: a DataError brings a description
  // that goes into the box as detail, while an eDBError is only a code and its box has no detail.
  // An operation that throws neither fails the test.
  try {
    operation();
    ADD_FAILURE() << "no failure";
  } catch (const DataError& error) {
    ShowDatabaseError(DBE_DATA_LAYER, GetErrorDescription(error).c_str());
  } catch (eDBError error) {
    ShowDatabaseError(error, "");
  }
}

// How the box for DBE_DATA_LAYER begins, before the detail. The tests look for it at position 0
// and search for the driver's own words separately.
const std::string kLayerText = "Ein Fehler in der Datenbankschicht ist aufgetreten.\nFehlertext:\n\n";

class OdbcData : public ::testing::TestWithParam<DataSource> {
 protected:
  void SetUp() override { PrepareTables(GetParam()); }
  // Selects the expectation where the two databases differ: the types of text columns, the wording
  // of errors and the handling of a text longer than its column.
  bool IsSqlite() const { return std::string(GetParam().name) == "TolqTestSqlite"; }
};

TEST_P(OdbcData, ListsTablesAndDescribesTheFields) {
  Component component(GetParam());
  TextList list;
  component.connection.ListTables(&list);
  std::set<std::string> names;
  for (int32_t i = 0; i < list.Count(); ++i)
    names.insert(list.GetItem(i));
  EXPECT_TRUE(names.count("artikel") && names.count("protokoll")) << list.Count();
  // Listing the tables works before any Connect and leaves the component unconnected, so the Open
  // that follows starts from scratch.
  EXPECT_FALSE(component.connection.IsConnected());

  DBTableInterface& table = component.Open();
  FieldDescriptorList fields;
  ASSERT_TRUE(table.GetFieldDescriptors(&fields));
  ASSERT_EQ(fields.Count(), 7);
  // The same columns are reported with narrow character types for SQLite and wide ones for
  // PostgreSQL; the other five types are equal on both.
  const int32_t name = IsSqlite() ? adVarChar : adVarWChar;
  const int32_t notiz = IsSqlite() ? adLongVarChar : adLongVarWChar;
  const int32_t types[] = {adInteger, name, adDouble, adSmallInt, adDBTimeStamp, adBoolean, notiz};
  const char* names7[] = {"nr", "name", "preis", "menge", "geliefert", "aktiv", "notiz"};
  for (int32_t i = 0; i < 7; ++i) {
    EXPECT_STREQ(fields.GetItem(i)->name, names7[i]);
    EXPECT_EQ(fields.GetItem(i)->type, types[i]) << names7[i];
  }
  EXPECT_EQ(fields.GetItem(kName)->definedSize, 40);
}

TEST_P(OdbcData, ReadsFieldsAsTextsInTheCodePage) {
  Component component(GetParam());
  DBTableInterface& table = component.Open();
  EXPECT_EQ(table.GetRecordCount(), 3);
  ASSERT_TRUE(table.MoveFirst());
  const char* row1[] = {"1", "Meier", "1.500000", "7", "03.03.2005", "TRUE", "erste Zeile"};
  for (int32_t i = 0; i < 7; ++i)
    EXPECT_EQ(FieldText(table, i), row1[i]) << i;
  // A move before the first row is refused and leaves the cursor where it was, which the next line
  // confirms by reading number 1 again.
  EXPECT_FALSE(table.MovePrevious());
  EXPECT_EQ(FieldText(table, kNr), "1");
  ASSERT_TRUE(table.MoveNext());
  EXPECT_EQ(FieldText(table, kName), "Müller");
  // Row 2 has no value for this field, nor for the delivery date below: the text call and the
  // record call both report that by returning false.
  EXPECT_EQ(FieldText(table, kMenge), "<false>");
  EXPECT_EQ(FieldText(table, kAktiv), "FALSE");
  FieldValueRecord record{-1, -1, {}};
  EXPECT_FALSE(table.GetFieldRecord(kGeliefert, &record));
  ASSERT_TRUE(table.MoveLast());
  EXPECT_EQ(FieldText(table, kNotiz), "ÄÖÜ äöü ß");
  EXPECT_EQ(FieldText(table, kName), "O'Brien");
  ASSERT_TRUE(table.GetFieldRecord(kPreis, &record));
  EXPECT_EQ(record.format, FORMAT_FLOAT);
  EXPECT_EQ(record.value.number, 10.0);
  EXPECT_FALSE(table.MoveNext());
}

// The cases share one open table and build on each other. The malformed range expects row 3
// because the filter before it, for o'brien, left that row. The lower-case o'brien and müller also
// show that a text comparison ignores case, umlauts included.
TEST_P(OdbcData, FiltersByTheParsedTerms) {
  struct Case {
    int32_t field;
    const char* text;
    std::vector<std::string> rows;  // the nr of the rows that pass
    int32_t error;
  } cases[] = {
      {kNr, "1,3", {"1", "3"}, 0},
      {kName, "\"M*\"", {"1", "2"}, 0},
      {kPreis, "< 5", {"1", "2"}, 0},
      {kAktiv, "true", {"1", "3"}, 0},
      {kGeliefert, "#3.3.2005#", {"1"}, 0},
      {kName, "\"x' OR 'a'='a\"", {}, 0},
      {kName, "\"o'brien\"", {"3"}, 0},
      // An error keeps the filter before it.
      {kNr, "1-2-3", {"3"}, DBE_FILTER_EXPRESSION},
      {kMenge, "3-7", {"1", "3"}, 0},
      {kName, "\"müller\"", {"2"}, 0},
  };
  Component component(GetParam());
  DBTableInterface& table = component.Open();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // Clearing and setting the texts does not change the visible rows; ApplyFilter does. That is
    // why a text with an error can still leave the rows of the previous filter.
    table.ClearFilters();
    table.SetFieldFilter(c.field, c.text);
    int32_t error = 0;
    try {
      table.ApplyFilter(true);
    } catch (eDBError e) {
      error = e;
    }
    EXPECT_EQ(error, c.error);
    EXPECT_EQ(Walk(table), c.rows);
  }
}

TEST_P(OdbcData, WritesWhatAnotherConnectionReadsBack) {
  {
    PlainOdbc db(GetParam());
    // The case writes to a table made for it, so the count of artikel at the end can show that no
    // other table was touched.
    MakeArticles(db, "lieferung");
  }
  {
    Component component(GetParam(), "lieferung");
    DBTableInterface& table = component.Open();
    EXPECT_FALSE(table.IsReadOnly());
    ASSERT_TRUE(table.MoveFirst());
    ASSERT_TRUE(table.MoveNext());
    EXPECT_TRUE(table.SetFieldValue(kName, Text("Schmidt").Release()));
    EXPECT_TRUE(table.SetFieldValue(kMenge, Int(12).Release()));
    // Leaving the record writes it.
    ASSERT_TRUE(table.MoveNext());
    // Starts a new record, whose fields are set one by one. The quantity is left out and must
    // arrive in the database as NULL.
    ASSERT_TRUE(table.AddNew());
    EXPECT_TRUE(table.SetFieldValue(kNr, Int(4).Release()));
    EXPECT_TRUE(table.SetFieldValue(kName, Text("Neu; DROP TABLE artikel").Release()));
    EXPECT_TRUE(table.SetFieldValue(kGeliefert, Date(2025, 1, 31).Release()));
    EXPECT_TRUE(table.SetFieldValue(kAktiv, Bool(true).Release()));
    // Writes the new record without leaving it: the cursor still stands on number 4 afterwards.
    // The changes to row 2 above were written by a move instead.
    static_cast<DBTable&>(table).UpdateRecord();
    EXPECT_EQ(FieldText(table, kNr), "4");
    EXPECT_EQ(table.GetRecordCount(), 4);
    ASSERT_TRUE(table.MoveFirst());
    ASSERT_TRUE(table.DeleteRecord());
    // After the deletion of row 1 the cursor stands on the row that followed it.
    EXPECT_EQ(FieldText(table, kNr), "2");
  }
  // Reads through a connection of its own after the component has been destroyed, so the rows come
  // from the database and not from what the component held.
  PlainOdbc db(GetParam());
  auto rows = db.Query("SELECT nr, name, menge FROM lieferung ORDER BY nr");
  std::vector<std::vector<std::string>> expected = {
      {"2", "Schmidt", "12"}, {"3", "O'Brien", "3"}, {"4", "Neu; DROP TABLE artikel", "NULL"}};
  EXPECT_EQ(rows, expected);
  EXPECT_EQ(db.Query("SELECT COUNT(*) FROM artikel"), (std::vector<std::vector<std::string>>{{"3"}}));
}

TEST_P(OdbcData, TableWithoutKeyAndCommandResultsAreReadOnly) {
  Component component(GetParam(), "protokoll");
  DBTableInterface& table = component.Open();
  EXPECT_TRUE(table.IsReadOnly());
  ASSERT_TRUE(table.MoveFirst());
  // Each of the three ways to write returns false instead of throwing, and the field keeps its
  // text.
  EXPECT_FALSE(table.SetFieldValue(1, Text("geändert").Release()));
  EXPECT_FALSE(table.AddNew());
  EXPECT_FALSE(table.DeleteRecord());
  EXPECT_EQ(FieldText(table, 1), "gestartet");

  // The connection is closed before the source changes from the table to a command; Open then
  // connects again with the new settings.
  component.connection.Disconnect();
  component.connection.SetSourceMode(kCommandMode);
  component.connection.SetCommandText("SELECT nr, name FROM artikel WHERE nr > 1");
  EXPECT_TRUE(component.connection.ReturnsRecords());
  DBTableInterface& result = component.Open();
  EXPECT_TRUE(result.IsReadOnly());
  EXPECT_EQ(Walk(result), (std::vector<std::string>{"2", "3"}));

  // A command without result columns leaves the table closed.
  component.connection.SetCommandText("UPDATE protokoll SET text = text");
  EXPECT_FALSE(component.connection.ReturnsRecords());
  // OpenTable still returns a table object for such a command, so a caller has to ask IsOpen. The
  // record count of -1 marks a closed table, unlike the 0 of an open table without rows.
  DBTableInterface* closed = component.connection.OpenTable();
  ASSERT_NE(closed, nullptr);
  EXPECT_FALSE(closed->IsOpen());
  EXPECT_EQ(closed->GetRecordCount(), -1);
}

TEST_P(OdbcData, FailuresShowTheDriversText) {
  // Stands before the first failure, so that the boxes are collected in the order of the four
  // Reported calls and can be checked by index at the end.
  MessageBoxCapture capture;
  Component missingTable(GetParam(), "fehlt");
  ASSERT_TRUE(missingTable.connection.Connect());
  Reported([&] { missingTable.connection.OpenTable(); });

  Component badCommand(GetParam());
  badCommand.connection.SetSourceMode(kCommandMode);
  badCommand.connection.SetCommandText("SELEC nr FROM artikel");
  ASSERT_TRUE(badCommand.connection.Connect());
  Reported([&] { badCommand.connection.OpenTable(); });

  Component noTable(GetParam(), "");
  ASSERT_TRUE(noTable.connection.Connect());
  Reported([&] { noTable.connection.OpenTable(); });
  // The same component, still connected, now in command mode but without a command, which is
  // reported with a text different from the one for a missing table choice.
  noTable.connection.SetSourceMode(kCommandMode);
  Reported([&] { noTable.connection.OpenTable(); });

  ASSERT_EQ(capture.Boxes().size(), 4u);
  const std::string& missing = capture.Boxes()[0].text;
  EXPECT_EQ(missing.rfind(kLayerText, 0), 0u) << missing;
  EXPECT_NE(missing.find(IsSqlite() ? "no such table: fehlt" : "relation \"fehlt\" does not exist"), std::string::npos)
      << missing;
  const std::string& syntax = capture.Boxes()[1].text;
  EXPECT_NE(syntax.find("syntax error"), std::string::npos) << syntax;
  EXPECT_EQ(capture.Boxes()[2].text, "Es ist keine Tabelle ausgewählt");
  // The length of 31 holds only when the umlaut takes one byte, as in the ANSI code page; in UTF-8
  // the text would have 32.
  EXPECT_EQ(capture.Boxes()[2].text.size(), 31u);
  EXPECT_EQ(capture.Boxes()[3].text, "Es wurde kein Kommando angegeben");
  for (const auto& box : capture.Boxes()) {
    EXPECT_EQ(box.caption, "Fehler");
    EXPECT_EQ(box.flags, UINT(MB_OK | MB_ICONINFORMATION));
  }
}

// The names close a double quote, a backtick, an apostrophe or nothing before the second
// statement. Each must be taken as the name of one table that does not exist, so opening fails and
// protokoll keeps its row.
TEST_P(OdbcData, StoredTableNameCannotChangeTheStatement) {
  MessageBoxCapture capture;
  for (const char* name : {"artikel\"; DROP TABLE protokoll; --", "artikel`; DROP TABLE protokoll; --",
                           "artikel'; DROP TABLE protokoll; --", "artikel; DROP TABLE protokoll"}) {
    Component component(GetParam(), name);
    ASSERT_TRUE(component.connection.Connect());
    Reported([&] { component.connection.OpenTable(); });
  }
  Component notSql(GetParam());
  notSql.connection.SetSourceMode(kCommandMode);
  notSql.connection.SetCommandText("Guten Tag");
  ASSERT_TRUE(notSql.connection.Connect());
  Reported([&] { notSql.connection.OpenTable(); });
  // One box for each of the four names and one for the command that is no SQL.
  ASSERT_EQ(capture.Boxes().size(), 5u);
  for (const auto& box : capture.Boxes())
    EXPECT_EQ(box.text.rfind(kLayerText, 0), 0u) << box.text;
  PlainOdbc db(GetParam());
  EXPECT_EQ(db.Query("SELECT COUNT(*) FROM protokoll"), (std::vector<std::vector<std::string>>{{"1"}}));
}

TEST_P(OdbcData, ClosedConnectionKeepsTheHeldRowsAndRefusesWrites) {
  Component component(GetParam());
  DBTableInterface& table = component.Open();
  // Closes the connection underneath the open table. Moving, reading and counting go on with the
  // rows already held.
  component.pool.CloseAll();
  ASSERT_TRUE(table.MoveFirst());
  EXPECT_EQ(FieldText(table, kName), "Meier");
  EXPECT_EQ(table.GetRecordCount(), 3);
  // Succeeds because setting a value changes only the held row; the database is needed when the
  // row is left.
  EXPECT_TRUE(table.SetFieldValue(kName, Text("nie geschrieben").Release()));
  // The write the move needs fails: the cursor stays with its change.
  EXPECT_FALSE(table.MoveNext());
  EXPECT_EQ(FieldText(table, kName), "nie geschrieben");
  // Asked twice, since a first failed attempt must not leave something behind that makes the
  // second one appear to work.
  EXPECT_THROW(component.connection.OpenTable(), DataError);
  EXPECT_THROW(component.connection.OpenTable(), DataError);
  PlainOdbc db(GetParam());
  EXPECT_EQ(db.Query("SELECT name FROM artikel WHERE nr = 1"), (std::vector<std::vector<std::string>>{{"Meier"}}));
}

TEST_P(OdbcData, RowsFetchedInBlocksAreAllThere) {
  Component component(GetParam(), "viele");
  DBTableInterface& table = component.Open();
  EXPECT_EQ(table.GetRecordCount(), 600);
  // Row 300 lies 299 rows after the first. It is the row whose other four fields have no value.
  ASSERT_TRUE(table.Move(299));
  EXPECT_EQ(FieldText(table, 0), "300");
  for (int32_t field = 1; field <= 4; ++field)
    EXPECT_EQ(FieldText(table, field), "<false>") << field;
  ASSERT_TRUE(table.MoveLast());
  const char* last[] = {"600", "Zeile 600", "300.000000", "24.12.2024", "TRUE"};
  for (int32_t field = 0; field <= 4; ++field)
    EXPECT_EQ(FieldText(table, field), last[field]) << field;
  // The texts of two fields are set before a single ApplyFilter, so the 300 rows are what both
  // filters leave together.
  table.SetFieldFilter(3, "#24.12.2024#");
  table.SetFieldFilter(4, "false");
  table.ApplyFilter(true);
  EXPECT_EQ(table.GetRecordCount(), 300);

  Component shortColumn(GetParam(), "kurz");
  DBTableInterface& kurz = shortColumn.Open();
  ASSERT_TRUE(kurz.MoveFirst());
  // SQLite does not enforce the declared length of a column, so the whole text must come back
  // although it is longer than the column says; PostgreSQL gives three characters.
  EXPECT_EQ(FieldText(kurz, 1), IsSqlite() ? "Donaudampfschiff" : "Don");
}

TEST_P(OdbcData, OddDataReadsOrIsRefused) {
  Component component(GetParam(), "sonder");
  DBTableInterface& table = component.Open();
  // Field positions in the order of the table's columns; the loop over the row of NULLs below
  // relies on kBlank to kZahl being consecutive.
  enum { kId, kBlank, kGross, kLang, kDatum, kZahl };
  FieldDescriptorList fields;
  ASSERT_TRUE(table.GetFieldDescriptors(&fields));
  EXPECT_STREQ(fields.GetItem(kBlank)->name, "mit Blank");
  EXPECT_EQ(fields.GetItem(kGross)->type, adBigInt);
  EXPECT_EQ(fields.GetItem(kDatum)->type, adDBDate);
  ASSERT_TRUE(table.MoveFirst());
  EXPECT_EQ(FieldText(table, kBlank), "a b");
  // Beyond 32 bits: no text and no record, as a failed conversion gives.
  EXPECT_EQ(FieldText(table, kGross), "<false>");
  FieldValueRecord record{-1, -1, {}};
  EXPECT_FALSE(table.GetFieldRecord(kGross, &record));
  const std::string lang = FieldText(table, kLang);
  // Compared inside EXPECT_TRUE so that a failure prints the length and not two texts of 1,048,576
  // characters.
  EXPECT_TRUE(lang == std::string(std::size_t(1) << 20, 'x')) << lang.size();
  EXPECT_EQ(FieldText(table, kDatum), "24.12.2024");
  EXPECT_EQ(FieldText(table, kZahl), "12.500000");
  ASSERT_TRUE(table.MoveNext());
  for (int32_t i = kBlank; i <= kZahl; ++i)
    EXPECT_TRUE(FieldText(table, i) == "<false>") << "field " << i << " is not NULL";
  ASSERT_TRUE(table.MoveNext());
  EXPECT_EQ(FieldText(table, kBlank), "Omega ?");
  // A field whose name has a blank filters as any other.
  table.SetFieldFilter(kBlank, "\"a*\"");
  table.ApplyFilter(true);
  EXPECT_EQ(Walk(table), (std::vector<std::string>{"1"}));

  Component empty(GetParam(), "leer");
  DBTableInterface& none = empty.Open();
  // An open table without rows counts 0 and is at its first and last place at once; moving and
  // reading return false.
  EXPECT_EQ(none.GetRecordCount(), 0);
  EXPECT_TRUE(none.IsFirst());
  EXPECT_TRUE(none.IsLast());
  EXPECT_FALSE(none.MoveNext());
  EXPECT_EQ(FieldText(none, 0), "<false>");
}

TEST_P(OdbcData, BadFilterTextsGiveAConditionOrACodeAndKeepTheFilter) {
  std::string list;
  // The values repeat 0 to 4, so 10,000 alternatives are applied although the table has just three
  // numbers to match.
  for (int i = 0; i < 10000; ++i)
    list += std::to_string(i % 5) + ",";
  // Long but well formed, with the star at the end, so the case for it expects no error.
  const std::string tooLong = "\"" + std::string(10000, 'M') + "*\"";
  struct Case {
    int32_t field;
    std::string text;
    int32_t error;
  } cases[] = {
      {kName, std::string(10000, 'x'), DBE_FILTER_EXPRESSION},
      {kName, tooLong, 0},
      {kName, "\"offen", DBE_FILTER_STRING},
      {kName, "\"O'B*\"", 0},
      {kGeliefert, "#31.02.2005#", DBE_FILTER_DATE},
      {kGeliefert, "#1.2.20055#", DBE_FILTER_DATE},
      {kNr, list, 0},
      {kName, "*", DBE_FILTER_EXPRESSION},
      {kNr, "<", DBE_FILTER_EXPRESSION},
      {kPreis, ">=", DBE_FILTER_EXPRESSION},
  };
  Component component(GetParam());
  DBTableInterface& table = component.Open();
  table.SetFieldFilter(kNr, "2,3");
  table.ApplyFilter(true);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text.substr(0, 20));
    table.ClearFilters();
    table.SetFieldFilter(c.field, c.text.c_str());
    int32_t error = 0;
    // Read after the new text is set but before it is applied, so these are still the rows of the
    // last filter that succeeded. An error must leave exactly these.
    std::vector<std::string> before = Walk(table);
    try {
      table.ApplyFilter(true);
    } catch (eDBError e) {
      error = e;
    }
    EXPECT_EQ(error, c.error);
    if (error) {
      EXPECT_EQ(Walk(table), before);
    }
  }
}

// Runs once and not per data source, because each case names its own source, type and user.
TEST(OdbcConnect, FailuresOfTheConnectionShowTheDriverManagersText) {
  MessageBoxCapture capture;
  const std::string password = ServerPassword();
  // An empty password would be found in any text, and the last check of this test would then say
  // nothing about the boxes.
  ASSERT_FALSE(password.empty());
  // Contains the right password, so the search at the end also notices a box that repeats the
  // wrong one. The semicolon and the brace have a meaning in ODBC connection strings and must
  // reach the driver as part of the value.
  const std::string wrong = password + "x;}";
  struct Case {
    DatabaseType type;
    const char* source;
    const char* directory;
    const char* user;
    std::string password;
    const char* expected;
  } cases[] = {
      {kOdbcSource, "TolqFehlt", "", "", "", "Data source name not found"},
      {kAccessFile, "lager.mdb", "C:\\Daten\\", "anna", wrong, "Microsoft Access Driver"},
      {kNoDatabase, "TolqTestSqlite", "", "", "", "Data source name not found"},
      {kOdbcSource, "TolqTestPg", "", "tolq", wrong, "password authentication failed"},
      {kOdbcSource, "TolqTestPgTot", "", "tolq", password, "127.0.0.1"},
  };
  for (const Case& c : cases) {
    // A new pool for each case, so that no case can be served by a connection from an earlier one.
    CConnectionPool pool;
    DBConnection connection(pool);
    connection.SetDatabaseType(c.type);
    connection.SetDataSource(c.source);
    connection.SetDirectory(c.directory);
    connection.SetUserName(c.user);
    connection.SetPassword(c.password.c_str());
    Reported([&] { connection.Connect(); });
    EXPECT_FALSE(connection.IsConnected());
  }
  // Fatal, because the loop pairs box i with case i and would read past the end if a box were
  // missing.
  ASSERT_EQ(capture.Boxes().size(), std::size(cases));
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const std::string& text = capture.Boxes()[i].text;
    EXPECT_EQ(text.rfind(kLayerText, 0), 0u) << text;
    EXPECT_NE(text.find(cases[i].expected), std::string::npos) << text;
    EXPECT_EQ(text.find(password), std::string::npos) << "the password is shown in box " << i;
  }
}

// The source's name becomes the suffix of each test's name, so it may hold only letters, digits
// and underscores and must differ between sources.
INSTANTIATE_TEST_SUITE_P(Sources, OdbcData, ::testing::ValuesIn(TestDataSources()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
