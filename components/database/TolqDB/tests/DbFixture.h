// What the database tests share: VARIANTs made in one line, and the test databases reached
// through plain ODBC (to set tables up and to read what the library wrote, past the library).
#pragma once
#include <windows.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "DataPorts.h"
#include "Properties.h"
#include "ServerPassword.h"
#include "Variant.h"

namespace tolq::db::testing {

Variant Int(int32_t value);
Variant Short(int16_t value);
Variant Big(int64_t value);
Variant Real(float value);
Variant Double(double value);
Variant Bool(bool value);
Variant Text(const std::string& ansi);
Variant Date(int year, int month, int day);

// The test's data sources ("TolqTestSqlite", "TolqTestPg") with their user and password.
struct DataSource {
  const char* name;
  const char* user;
  std::string password;
};
std::vector<DataSource> TestDataSources();
// The test's data source of that name.
DataSource TestSource(const char* name);
// An ODBC data source of the test with its user, as page 102 would have set it.
void SetSource(CProperties& p, const DataSource& source);
// A data source as test output names it: by its name alone, never with its password.
inline void PrintTo(const DataSource& source, std::ostream* out) { *out << source.name; }

// The fields of the table "artikel" (and of every table made like it) by number.
enum ArticleColumn { kNr, kName, kPreis, kMenge, kGeliefert, kAktiv, kNotiz };

class PlainOdbc;
// Makes `table` anew with the columns and three rows of "artikel".
void MakeArticles(PlainOdbc& db, const std::string& table);
// The tables the tests read ("artikel", "protokoll", "leer", "sonder", "viele", "kurz"), made
// once per data source and program run.
void PrepareTables(const DataSource& source);

// A connection of plain ODBC calls, apart from the library's.
class PlainOdbc {
 public:
  explicit PlainOdbc(const DataSource& source);
  ~PlainOdbc();
  PlainOdbc(const PlainOdbc&) = delete;
  PlainOdbc& operator=(const PlainOdbc&) = delete;

  // Runs statements (ANSI texts); fails the test on an error.
  void Run(const std::string& sql);
  // Runs a statement and ignores a failure (DROP TABLE of a table that is not there).
  void TryRun(const std::string& sql);
  // The rows of a query, every value as its text in the ANSI code page ("NULL" for NULL).
  std::vector<std::vector<std::string>> Query(const std::string& sql);
  // Runs a statement given in UTF-16 (for characters outside the code page).
  void RunWide(const std::wstring& sql);
  // Runs one statement with a text parameter.
  void RunWithText(const std::string& sql, const std::string& ansiText);

 private:
  void* env_ = nullptr;
  void* dbc_ = nullptr;
};

}  // namespace tolq::db::testing
