/*
 * Makes typed VARIANT values and sets up the test databases through direct ODBC calls.
 * PrepareTables takes one of the sources from TestDataSources, opens a PlainOdbc connection and
 * fills a fixed set of tables, with MakeArticles also usable for a table of a test's own.
 * Statements given as ANSI text are widened to UTF-16 before they reach the driver, and results
 * come back as ANSI text. ODBC errors outside TryRun are recorded as non-fatal test failures, so
 * the calling test runs on after them.
 */
#include "DbFixture.h"

#include <sql.h>
#include <sqlext.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>

#include "AnsiText.h"

namespace tolq::db::testing {

namespace {

// The type tag is set before `set` runs, so the callback has only to fill the union member that
// belongs to that type.
template <class Set>
Variant Make(VARTYPE type, Set set) {
  VARIANT v;
  VariantInit(&v);
  v.vt = type;
  set(v);
  return Variant::Adopt(v);
}

// ODBC numbers its diagnostic records from 1, and the loop ends at the first number without a
// record. Call it before the handle is freed or used again, since either discards the records.
std::string Diagnostics(SQLSMALLINT type, SQLHANDLE handle) {
  std::string text;
  SQLWCHAR state[6], message[1024];
  SQLINTEGER native = 0;
  SQLSMALLINT length = 0;
  for (SQLSMALLINT i = 1; SQL_SUCCEEDED(SQLGetDiagRecW(type, handle, i, state, &native, message, 1024, &length)); ++i)
    text += WideToAnsi(reinterpret_cast<wchar_t*>(message)) + "\n";
  return text;
}

// ODBC's wide functions take non-const pointers, hence the non-const reference. The pointer holds
// only while the string lives and is not resized.
SQLWCHAR* Wide(std::wstring& text) { return reinterpret_cast<SQLWCHAR*>(text.data()); }

}  // namespace

Variant Int(int32_t value) { return Make(VT_I4, [&](VARIANT& v) { v.lVal = value; }); }
Variant Short(int16_t value) { return Make(VT_I2, [&](VARIANT& v) { v.iVal = value; }); }
Variant Big(int64_t value) { return Make(VT_I8, [&](VARIANT& v) { v.llVal = value; }); }
Variant Real(float value) { return Make(VT_R4, [&](VARIANT& v) { v.fltVal = value; }); }
Variant Double(double value) { return Make(VT_R8, [&](VARIANT& v) { v.dblVal = value; }); }
Variant Bool(bool value) { return Make(VT_BOOL, [&](VARIANT& v) { v.boolVal = value ? VARIANT_TRUE : VARIANT_FALSE; }); }
Variant Text(const std::string& ansi) {
  VARIANT v = AnsiToVariant(ansi);
  return Variant::Adopt(v);
}
// The time of day stays zero, so the value is a whole number of days since 1899-12-30: 2024-12-24
// gives 45650.0.
Variant Date(int year, int month, int day) {
  SYSTEMTIME time{};
  time.wYear = WORD(year);
  time.wMonth = WORD(month);
  time.wDay = WORD(day);
  double date = 0;
  SystemTimeToVariantTime(&time, &date);
  return Make(VT_DATE, [&](VARIANT& v) { v.date = date; });
}

std::vector<DataSource> TestDataSources() {
  return {DataSource{"TolqTestSqlite", "", ""}, DataSource{"TolqTestPg", "tolq", ServerPassword()}};
}

namespace {

// The column order must match ArticleColumn in the header, which numbers the fields from 0:
// "menge" is the fourth column and kMenge is 3.
constexpr const char kArticleColumns[] =
    "(nr INTEGER PRIMARY KEY, name VARCHAR(40), preis DOUBLE PRECISION, menge SMALLINT, geliefert TIMESTAMP, "
    "aktiv BOOLEAN, notiz TEXT)";
// The rows cover umlauts, a doubled quote and NULLs. DatabaseInProgram expects these names in this
// order, a count of 3 and the 7 in Meier's "menge", so a change here must be made there too.
constexpr const char kArticleRows[] =
    " VALUES (1, 'Meier', 1.5, 7, '2005-03-03 00:00:00', TRUE, 'erste Zeile'),"
    " (2, 'Müller', 2.25, NULL, NULL, FALSE, NULL),"
    " (3, 'O''Brien', 10, 3, '2024-12-24 00:00:00', TRUE, 'ÄÖÜ äöü ß')";

}  // namespace

void MakeArticles(PlainOdbc& db, const std::string& table) {
  db.TryRun("DROP TABLE " + table);
  db.Run("CREATE TABLE " + table + " " + kArticleColumns);
  db.Run("INSERT INTO " + table + " (nr, name, preis, menge, geliefert, aktiv, notiz)" + kArticleRows);
}

// An unknown name fails the test without stopping it, and the caller gets an empty source.
DataSource TestSource(const char* name) {
  for (const DataSource& source : TestDataSources())
    if (std::string(source.name) == name)
      return source;
  ADD_FAILURE() << "no data source " << name;
  return {};
}

void SetSource(CProperties& p, const DataSource& source) {
  p.SetDatabaseType(kOdbcSource);
  p.SetDataSource(source.name);
  p.SetUserName(source.user);
  p.SetPassword(source.password.c_str());
}

void PrepareTables(const DataSource& source) {
  static std::set<std::string> prepared;
  // The name is entered before the tables are made, so a failed setup is not tried again in the
  // same process. Tests share these tables; one that writes should make its own with MakeArticles.
  if (!prepared.insert(source.name).second)
    return;
  PlainOdbc db(source);
  MakeArticles(db, "artikel");
  db.TryRun("DROP TABLE protokoll");
  db.Run("CREATE TABLE protokoll (zeit TIMESTAMP, text VARCHAR(80))");
  db.Run("INSERT INTO protokoll (zeit, text) VALUES ('2024-01-02 03:04:05', 'gestartet')");
  db.TryRun("DROP TABLE leer");
  db.Run("CREATE TABLE leer (nr INTEGER PRIMARY KEY, name VARCHAR(10))");
  db.TryRun("DROP TABLE sonder");
  db.Run("CREATE TABLE sonder (id INTEGER PRIMARY KEY, \"mit Blank\" VARCHAR(20), gross BIGINT, lang TEXT, "
         "datum DATE, zahl NUMERIC(10,2))");
  // 5000000000 does not fit in 32 bits, which is why "gross" is a BIGINT.
  db.Run("INSERT INTO sonder (id, \"mit Blank\", gross, datum, zahl) VALUES (1, 'a b', 5000000000, '2024-12-24', 12.5)");
  // Every column but the key is NULL in this row.
  db.Run("INSERT INTO sonder (id) VALUES (2)");
  // The text is 1,048,576 characters long and goes in as a parameter instead of a literal. Row 1
  // must already exist for the UPDATE to reach it.
  db.RunWithText("UPDATE sonder SET lang = ? WHERE id = 1", std::string(1 << 20, 'x'));
  db.RunWide(L"INSERT INTO sonder (id, \"mit Blank\") VALUES (3, 'Omega \x03A9')");
  // More rows than one block of a fetch, every column of a type that is fetched in blocks.
  db.TryRun("DROP TABLE viele");
  db.Run("CREATE TABLE viele (nr INTEGER PRIMARY KEY, name VARCHAR(12), wert DOUBLE PRECISION, am DATE, ok BOOLEAN)");
  // Both forms give the numbers 1 to 600, each in its database's own syntax; row 3 becomes 'Zeile
  // 3', 1.5 and false.
  const std::string rows = std::string(source.name) == "TolqTestSqlite"
      ? "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 600) "
        "INSERT INTO viele SELECT i, 'Zeile ' || i, i * 0.5, '2024-12-24', i % 2 = 0 FROM n"
      : "INSERT INTO viele SELECT i, 'Zeile ' || i, i * 0.5, '2024-12-24', i % 2 = 0 FROM generate_series(1, 600) AS i";
  db.Run(rows);
  db.Run("UPDATE viele SET name = NULL, wert = NULL, am = NULL, ok = NULL WHERE nr = 300");
  // SQLite keeps a text longer than its column's declared length.
  db.TryRun("DROP TABLE kurz");
  db.Run("CREATE TABLE kurz (nr INTEGER PRIMARY KEY, name VARCHAR(3))");
  // PostgreSQL rejects 16 characters for a VARCHAR(3), so it gets a text that fits.
  db.Run(std::string("INSERT INTO kurz (nr, name) VALUES (1, '") +
         (std::string(source.name) == "TolqTestSqlite" ? "Donaudampfschiff" : "Don") + "')");
}

PlainOdbc::PlainOdbc(const DataSource& source) {
  SQLHENV env = SQL_NULL_HENV;
  SQLHDBC dbc = SQL_NULL_HDBC;
  SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env);
  // The ODBC version must be set before a connection handle can be allocated from the environment.
  SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
  SQLAllocHandle(SQL_HANDLE_DBC, env, &dbc);
  env_ = env;
  dbc_ = dbc;
  std::wstring name = AnsiToWide(source.name), user = AnsiToWide(source.user), password = AnsiToWide(source.password);
  SQLRETURN ret = SQLConnectW(dbc, Wide(name), SQL_NTS, Wide(user), SQLSMALLINT(user.size()), Wide(password),
                              SQLSMALLINT(password.size()));
  EXPECT_TRUE(SQL_SUCCEEDED(ret)) << "plain connection to " << source.name << ": " << Diagnostics(SQL_HANDLE_DBC, dbc);
}

// ODBC requires this order: disconnect, free the connection, then free its environment.
PlainOdbc::~PlainOdbc() {
  SQLDisconnect(static_cast<SQLHDBC>(dbc_));
  SQLFreeHandle(SQL_HANDLE_DBC, static_cast<SQLHDBC>(dbc_));
  SQLFreeHandle(SQL_HANDLE_ENV, static_cast<SQLHENV>(env_));
}

void PlainOdbc::Run(const std::string& sql) { RunWide(AnsiToWide(sql)); }

void PlainOdbc::RunWide(const std::wstring& sql) {
  SQLHSTMT stmt = SQL_NULL_HSTMT;
  SQLAllocHandle(SQL_HANDLE_STMT, static_cast<SQLHDBC>(dbc_), &stmt);
  std::wstring wide = sql;
  SQLRETURN ret = SQLExecDirectW(stmt, Wide(wide), SQL_NTS);
  // SQL_NO_DATA is accepted because an UPDATE or DELETE that touches no row returns it.
  EXPECT_TRUE(SQL_SUCCEEDED(ret) || ret == SQL_NO_DATA) << WideToAnsi(sql) << ": " << Diagnostics(SQL_HANDLE_STMT, stmt);
  SQLFreeHandle(SQL_HANDLE_STMT, stmt);
}

void PlainOdbc::TryRun(const std::string& sql) {
  SQLHSTMT stmt = SQL_NULL_HSTMT;
  SQLAllocHandle(SQL_HANDLE_STMT, static_cast<SQLHDBC>(dbc_), &stmt);
  std::wstring wide = AnsiToWide(sql);
  SQLExecDirectW(stmt, Wide(wide), SQL_NTS);
  SQLFreeHandle(SQL_HANDLE_STMT, stmt);
}

void PlainOdbc::RunWithText(const std::string& sql, const std::string& ansiText) {
  SQLHSTMT stmt = SQL_NULL_HSTMT;
  SQLAllocHandle(SQL_HANDLE_STMT, static_cast<SQLHDBC>(dbc_), &stmt);
  std::wstring wide = AnsiToWide(sql);
  std::wstring text = AnsiToWide(ansiText);
  // The length counts bytes, not characters: 1,048,576 characters make 2,097,152. The driver reads
  // `text` and `length` only at execution, so both must outlive that call.
  SQLLEN length = SQLLEN(text.size() * sizeof(wchar_t));
  // The added 1 keeps the column size above zero for an empty text.
  SQLBindParameter(stmt, 1, SQL_PARAM_INPUT, SQL_C_WCHAR, SQL_WLONGVARCHAR, text.size() + 1, 0, text.data(), length,
                   &length);
  SQLRETURN ret = SQLExecDirectW(stmt, Wide(wide), SQL_NTS);
  EXPECT_TRUE(SQL_SUCCEEDED(ret)) << sql << ": " << Diagnostics(SQL_HANDLE_STMT, stmt);
  SQLFreeHandle(SQL_HANDLE_STMT, stmt);
}

// A failed statement records a test failure and returns no rows, which looks the same to the
// caller as an empty result.
std::vector<std::vector<std::string>> PlainOdbc::Query(const std::string& sql) {
  std::vector<std::vector<std::string>> rows;
  SQLHSTMT stmt = SQL_NULL_HSTMT;
  SQLAllocHandle(SQL_HANDLE_STMT, static_cast<SQLHDBC>(dbc_), &stmt);
  std::wstring wide = AnsiToWide(sql);
  SQLRETURN ret = SQLExecDirectW(stmt, Wide(wide), SQL_NTS);
  EXPECT_TRUE(SQL_SUCCEEDED(ret)) << sql << ": " << Diagnostics(SQL_HANDLE_STMT, stmt);
  SQLSMALLINT columns = 0;
  SQLNumResultCols(stmt, &columns);
  while (SQL_SUCCEEDED(ret) && SQL_SUCCEEDED(SQLFetch(stmt))) {
    std::vector<std::string> row;
    for (SQLUSMALLINT c = 1; c <= columns; ++c) {
      // One read fetches at most 65,535 characters plus the terminator; a longer value is cut
      // there.
      std::vector<wchar_t> buffer(1 << 16);
      SQLLEN indicator = 0;
      SQLGetData(stmt, c, SQL_C_WCHAR, buffer.data(), SQLLEN(buffer.size() * sizeof(wchar_t)), &indicator);
      // For NULL the driver reports only the indicator, so that is tested before the buffer is
      // used. A stored text "NULL" reads the same as a real NULL.
      row.push_back(indicator == SQL_NULL_DATA ? "NULL" : WideToAnsi(buffer.data()));
    }
    rows.push_back(std::move(row));
  }
  SQLFreeHandle(SQL_HANDLE_STMT, stmt);
  return rows;
}

}  // namespace tolq::db::testing
