/*
 * Runs SQL over ODBC, either a list of statements or one query whose rows are read to the end.
 * Each call opens its own connection, and the Connection object closes it on every return path.
 * Texts are converted to UTF-16 first because the wide ODBC functions are used. Statement handles
 * are freed by hand before the connection goes.
 */
#include "db_baseline.h"

#include <windows.h>
#include <sql.h>
#include <sqlext.h>

#include <vector>

namespace {

std::wstring Wide(const std::string& text) {
  // The first call only measures. With an explicit length no terminator is counted, so the result
  // has exactly the converted characters.
  int length = MultiByteToWideChar(CP_ACP, 0, text.data(), int(text.size()), nullptr, 0);
  std::wstring wide(length, L'\0');
  MultiByteToWideChar(CP_ACP, 0, text.data(), int(text.size()), wide.data(), length);
  return wide;
}

// Takes a non-const reference because ODBC wants a writable pointer. The string must outlive the
// call that uses it.
SQLWCHAR* Sql(std::wstring& text) { return reinterpret_cast<SQLWCHAR*>(text.data()); }

struct Connection {
  SQLHENV env = SQL_NULL_HENV;
  SQLHDBC dbc = SQL_NULL_HDBC;
  bool connected = false;

  Connection(const std::string& source, const std::string& user, const std::string& password) {
    SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env);
    // The ODBC version has to be set before a connection handle can be allocated from the
    // environment.
    SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    SQLAllocHandle(SQL_HANDLE_DBC, env, &dbc);
    std::wstring s = Wide(source), u = Wide(user), p = Wide(password);
    connected = SQL_SUCCEEDED(SQLConnectW(dbc, Sql(s), SQLSMALLINT(s.size()), Sql(u), SQLSMALLINT(u.size()), Sql(p),
                                          SQLSMALLINT(p.size())));
  }
  // Goes from child to parent: a connection must be closed before its handle is freed, and that
  // handle before the environment.
  ~Connection() {
    if (connected)
      SQLDisconnect(dbc);
    SQLFreeHandle(SQL_HANDLE_DBC, dbc);
    SQLFreeHandle(SQL_HANDLE_ENV, env);
  }
};

std::string Diagnostic(SQLSMALLINT type, SQLHANDLE handle) {
  // An SQLSTATE has five characters and a terminator. Only the first diagnostic record is read.
  SQLWCHAR state[6], message[1024];
  SQLINTEGER native = 0;
  SQLSMALLINT length = 0;
  if (!SQL_SUCCEEDED(SQLGetDiagRecW(type, handle, 1, state, &native, message, 1024, &length)))
    return "(no diagnostic)";
  char text[2048];
  WideCharToMultiByte(CP_ACP, 0, reinterpret_cast<wchar_t*>(message), -1, text, sizeof text, nullptr, nullptr);
  return text;
}

}  // namespace

bool BaselineRun(const std::string& source, const std::string& user, const std::string& password,
                 const std::string& statements, std::string& error) {
  Connection connection(source, user, password);
  if (!connection.connected) {
    error = Diagnostic(SQL_HANDLE_DBC, connection.dbc);
    return false;
  }
  std::size_t start = 0;
  while (start < statements.size()) {
    // For "A;\nB" the separator is found at 1, "A" runs and start moves to 3; then none is found,
    // "B" runs and start becomes 4, which ends the loop.
    std::size_t end = statements.find(";\n", start);
    std::string sql = statements.substr(start, end == std::string::npos ? std::string::npos : end - start);
    start = end == std::string::npos ? statements.size() : end + 2;
    SQLHSTMT stmt = SQL_NULL_HSTMT;
    SQLAllocHandle(SQL_HANDLE_STMT, connection.dbc, &stmt);
    std::wstring wide = Wide(sql);
    SQLRETURN ret = SQLExecDirectW(stmt, Sql(wide), SQLINTEGER(wide.size()));
    // SQL_NO_DATA is the normal answer to an update or delete that touches no row. A failing DROP
    // is passed over, so a script may drop tables that do not exist yet.
    if (!SQL_SUCCEEDED(ret) && ret != SQL_NO_DATA && sql.rfind("DROP", 0) != 0) {
      // The diagnostic belongs to the statement handle and must be read before that is freed.
      error = sql + ": " + Diagnostic(SQL_HANDLE_STMT, stmt);
      SQLFreeHandle(SQL_HANDLE_STMT, stmt);
      return false;
    }
    SQLFreeHandle(SQL_HANDLE_STMT, stmt);
  }
  return true;
}

std::int64_t BaselineFetch(const std::string& source, const std::string& user, const std::string& password,
                           const std::string& query, std::int64_t& checksum) {
  Connection connection(source, user, password);
  if (!connection.connected)
    return -1;
  SQLHSTMT stmt = SQL_NULL_HSTMT;
  SQLAllocHandle(SQL_HANDLE_STMT, connection.dbc, &stmt);
  std::wstring wide = Wide(query);
  // Stays -1 unless the query executes, which keeps a failure apart from an empty result of 0
  // rows.
  std::int64_t rows = -1;
  if (SQL_SUCCEEDED(SQLExecDirectW(stmt, Sql(wide), SQLINTEGER(wide.size())))) {
    SQLSMALLINT columns = 0;
    SQLNumResultCols(stmt, &columns);
    std::vector<SQLWCHAR> buffer(256);
    rows = 0;
    while (SQL_SUCCEEDED(SQLFetch(stmt))) {
      for (SQLUSMALLINT c = 1; c <= columns; ++c) {
        SQLLEN indicator = 0;
        SQLGetData(stmt, c, SQL_C_WCHAR, buffer.data(), SQLLEN(buffer.size() * sizeof(SQLWCHAR)), &indicator);
        // The indicator is the text's length in bytes, not characters. It is negative for NULL,
        // which must not lower the sum.
        if (indicator > 0)
          checksum += indicator;
      }
      ++rows;
    }
  }
  SQLFreeHandle(SQL_HANDLE_STMT, stmt);
  return rows;
}
