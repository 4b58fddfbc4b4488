// Cost of reading a table through the database library: DBConnection::Connect and OpenTable
// of a table of 100,000 rows (an Integer key, a text of about 10 characters, a double), then
// every record walked with MoveNext and its three fields read with GetFieldText; beside it a
// plain ODBC loop (connect, SQLExecDirectW, SQLFetch, SQLGetData) over the same rows, for the
// SQLite file and the PostgreSQL server of cmake/db-test-env.sh (ODBCSYSINI and
// TOLQ_DB_PASSWORD_FILE as bench/run.sh sets them).
// Then the same rows through a table display in a diagram run by the engine in this process
// (placed from its staged element file, TOLQ_STAGE_DIR as bench/run.sh sets it): "Öffnen",
// then "Daten ausgeben" until the recorder on "Daten" holds every row, as one String field of
// 100,000 x 3 texts (output kind "Als Feld") and as 100,000 row messages ("Als Strom").
// Prints db_fetch_100k_<db>_ms, odbc_fetch_100k_<db>_ms, db_table_field_100k_<db>_ms and
// db_table_stream_100k_<db>_ms for <db> sqlite and pg, then a checksum of all results.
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
#include "DBLibrary.h"
#include "InProcessEngine.h"
#include "RecorderWiring.h"
#include "ServerPassword.h"
#include "TableDisplay.h"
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

// The boundary pins of a table display placed from its element file (with the path input).
enum TableInput { kInputOpen = 5, kInputOutputData = 7 };
enum TableOutput { kOutputRows = 4 };

// Milliseconds from "Öffnen" until the recorder on "Daten" holds every row in the output
// kind `kind`; -1 on a failure.
double ShowThroughTableDisplay(const Source& source, OutputKind kind, std::int64_t& checksum) {
  tolq::engine::Instance* instance = tolq::engine::Instance::Create("bench.wvr");
  if (!instance)
    return -1;
  const int component = tolq::testlib::PlaceElementFile(*instance, "TabelleAnzeigen.gec");
  auto* table = tolq::testlib::LibraryObject<CDBAnzeigeTabelle>(*instance, component, CLSID_TolqDB);
  if (!table) {
    instance->Release();
    return -1;
  }
  CProperties& settings = table->Settings();
  settings.SetDatabaseType(kOdbcSource);
  settings.SetDataSource(source.name);
  settings.SetUserName(source.user.c_str());
  settings.SetPassword(source.password.c_str());
  settings.SetTableName("bench_rows");
  settings.SetOutputKind(kind);
  std::int64_t rows = 0;
  const int recorder = tolq::testlib::AddRecorder(
      *instance, [&rows, &checksum](tolq::testlib::RecordingElement&, SCPU*, int input, void* data, int) {
        if (input != tolq::testlib::kValueInput || !data)
          return;
        const auto* value = static_cast<const tolq::ArrayValue*>(data);
        std::int64_t texts = 1;
        for (int32_t d = 0; d < value->dimensionCount; ++d)
          texts *= value->sizes[d];
        const auto* elements = static_cast<const tolq::StringValue*>(value->elements);
        for (std::int64_t i = 0; i < texts; ++i)
          checksum += elements[i].length;
        rows += value->dimensionCount > 1 ? value->sizes[0] : 1;
      });
  tolq::testlib::WireToRecorder(*instance, component, kOutputRows, recorder);
  const int open = tolq::testlib::Source(*instance, component, kInputOpen);
  const int output = tolq::testlib::Source(*instance, component, kInputOutputData);
  const double start = tolq::bench::NowMs();
  tolq::testlib::Feed(*instance, open, ImpulsData(), IMPULS_SIZE);
  tolq::testlib::Feed(*instance, output, ImpulsData(), IMPULS_SIZE);
  const double elapsed = tolq::bench::NowMs() - start;
  instance->Release();
  return rows == kRows ? elapsed : -1;
}

}  // namespace

int main() {
  CoInitialize(nullptr);
  tolq::testing::StartEngineInProcess(CLSID_TolqDB);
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
    const struct {
      const char* figure;
      OutputKind kind;
    } kinds[] = {{"field", kOutputField}, {"stream", kOutputStream}};
    for (const auto& k : kinds) {
      const double shown = ShowThroughTableDisplay(source, k.kind, checksum);
      if (shown < 0) {
        std::fprintf(stderr, "%s: the table display did not send every row as a %s\n", source.name, k.figure);
        return 1;
      }
      std::printf("db_table_%s_100k_%s_ms %.0f\n", k.figure, source.figure, shown);
    }
  }
  std::printf("checksum %lld\n", static_cast<long long>(checksum));
  CoUninitialize();
  return 0;
}
