// Cost of reading a table through the database library: DBConnection::Connect and OpenTable
// of a table of 100,000 rows (an Integer key, a text of about 10 characters, a double), then
// every record walked with MoveNext and its three fields read with GetFieldText; beside it a
// plain ODBC loop (connect, SQLExecDirectW, SQLFetch, SQLGetData) over the same rows, for the
// SQLite file and the PostgreSQL server of cmake/db-test-env.sh (ODBCSYSINI and
// TOLQ_DB_PASSWORD_FILE as bench/run.sh sets them).
// Prints db_fetch_100k_<db>_ms and odbc_fetch_100k_<db>_ms for <db> sqlite and pg, then a
// checksum of all results.
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "BenchClock.h"
#include "DBConnection.h"
#include "DBError.h"
#include "ServerPassword.h"
#include "db_baseline.h"

using namespace tolq::db;
using tolq::db::testing::ServerPassword;

namespace {

constexpr int kRows = 100000;

struct Source {
  const char* figure;  // the <db> of the figures' names
  const char* name;
  std::string user;
  std::string password;
  // Fills the table in one statement: row-by-row inserts take minutes under emulation.
  const char* fill;
};

std::int64_t (*volatile baselineFetch)(const std::string&, const std::string&, const std::string&, const std::string&,
                                       std::int64_t&) = &BaselineFetch;

// Milliseconds of Connect, OpenTable and the walk; -1 on a failure.
double FetchThroughLibrary(const Source& source, std::int64_t& checksum) {
  const double start = tolq::bench::NowMs();
  CConnectionPool pool;
  DBConnection connection(pool);
  connection.SetDatabaseType(kOdbcSource);
  connection.SetDataSource(source.name);
  connection.SetUserName(source.user.c_str());
  connection.SetPassword(source.password.c_str());
  connection.SetTableName("bench_rows");
  int rows = 0;
  try {
    if (!connection.Connect())
      return -1;
    DBTableInterface* table = connection.OpenTable();
    if (!table || !table->MoveFirst())
      return -1;
    do {
      for (int32_t field = 0; field < 3; ++field) {
        char* text = nullptr;
        if (table->GetFieldText(field, &text)) {
          checksum += std::int64_t(std::strlen(text));
          std::free(text);
        }
      }
      ++rows;
    } while (table->MoveNext());
  } catch (const DataError& error) {
    std::fprintf(stderr, "%s: %s\n", source.name, GetErrorDescription(error).c_str());
    return -1;
  }
  const double elapsed = tolq::bench::NowMs() - start;
  return rows == kRows ? elapsed : -1;
}

}  // namespace

int main() {
  CoInitialize(nullptr);
  const std::string password = ServerPassword();
  const Source sources[] = {
      {"sqlite", "TolqTestSqlite", "", "",
       "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 100000) "
       "INSERT INTO bench_rows SELECT i, 'Zeile ' || i, i * 0.5 FROM n"},
      {"pg", "TolqTestPg", "tolq", password,
       "INSERT INTO bench_rows SELECT i, 'Zeile ' || i, i * 0.5 FROM generate_series(1, 100000) AS i"},
  };
  std::int64_t checksum = 0;
  for (const Source& source : sources) {
    std::string error;
    if (!BaselineRun(source.name, source.user, source.password,
                     std::string("DROP TABLE bench_rows;\n"
                                 "CREATE TABLE bench_rows (id INTEGER PRIMARY KEY, name VARCHAR(20), "
                                 "wert DOUBLE PRECISION);\n") +
                         source.fill,
                     error)) {
      std::fprintf(stderr, "%s: %s\n", source.name, error.c_str());
      return 1;
    }
    const double library = FetchThroughLibrary(source, checksum);
    const double start = tolq::bench::NowMs();
    const std::int64_t rows =
        baselineFetch(source.name, source.user, source.password, "SELECT * FROM bench_rows", checksum);
    const double plain = tolq::bench::NowMs() - start;
    if (library < 0 || rows != kRows) {
      std::fprintf(stderr, "%s: the rows were not read\n", source.name);
      return 1;
    }
    std::printf("db_fetch_100k_%s_ms %.0f\n", source.figure, library);
    std::printf("odbc_fetch_100k_%s_ms %.0f\n", source.figure, plain);
  }
  std::printf("checksum %lld\n", static_cast<long long>(checksum));
  CoUninitialize();
  return 0;
}
