#include "DbFixture.h"

#include <sql.h>
#include <sqlext.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "AnsiText.h"

namespace tolq::db::testing {

namespace {

template <class Set>
Variant Make(VARTYPE type, Set set) {
  VARIANT v;
  VariantInit(&v);
  v.vt = type;
  set(v);
  return Variant::Adopt(v);
}

std::string Diagnostics(SQLSMALLINT type, SQLHANDLE handle) {
  std::string text;
  SQLWCHAR state[6], message[1024];
  SQLINTEGER native = 0;
  SQLSMALLINT length = 0;
  for (SQLSMALLINT i = 1; SQL_SUCCEEDED(SQLGetDiagRecW(type, handle, i, state, &native, message, 1024, &length)); ++i)
    text += WideToAnsi(reinterpret_cast<wchar_t*>(message)) + "\n";
  return text;
}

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

PlainOdbc::PlainOdbc(const DataSource& source) {
  SQLHENV env = SQL_NULL_HENV;
  SQLHDBC dbc = SQL_NULL_HDBC;
  SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env);
  SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
  SQLAllocHandle(SQL_HANDLE_DBC, env, &dbc);
  env_ = env;
  dbc_ = dbc;
  std::wstring name = AnsiToWide(source.name), user = AnsiToWide(source.user), password = AnsiToWide(source.password);
  SQLRETURN ret = SQLConnectW(dbc, Wide(name), SQL_NTS, Wide(user), SQLSMALLINT(user.size()), Wide(password),
                              SQLSMALLINT(password.size()));
  EXPECT_TRUE(SQL_SUCCEEDED(ret)) << "plain connection to " << source.name << ": " << Diagnostics(SQL_HANDLE_DBC, dbc);
}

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
  SQLLEN length = SQLLEN(text.size() * sizeof(wchar_t));
  SQLBindParameter(stmt, 1, SQL_PARAM_INPUT, SQL_C_WCHAR, SQL_WLONGVARCHAR, text.size() + 1, 0, text.data(), length,
                   &length);
  SQLRETURN ret = SQLExecDirectW(stmt, Wide(wide), SQL_NTS);
  EXPECT_TRUE(SQL_SUCCEEDED(ret)) << sql << ": " << Diagnostics(SQL_HANDLE_STMT, stmt);
  SQLFreeHandle(SQL_HANDLE_STMT, stmt);
}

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
      std::vector<wchar_t> buffer(1 << 16);
      SQLLEN indicator = 0;
      SQLGetData(stmt, c, SQL_C_WCHAR, buffer.data(), SQLLEN(buffer.size() * sizeof(wchar_t)), &indicator);
      row.push_back(indicator == SQL_NULL_DATA ? "NULL" : WideToAnsi(buffer.data()));
    }
    rows.push_back(std::move(row));
  }
  SQLFreeHandle(SQL_HANDLE_STMT, stmt);
  return rows;
}

}  // namespace tolq::db::testing
