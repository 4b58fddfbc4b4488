/*
 * Connects to databases through ODBC and gives out record sets that hold their whole result in
 * memory. A connection shares its link with each record set, which runs its query on a short-lived
 * Statement; ReadResult describes the columns and turns the rows into Variants, in bound blocks or
 * value by value. Edits come back through StoreRow and EraseRow, which build SQL with parameter
 * markers and find the row by its stored primary key. Writing therefore needs a link that is still
 * open and a known key. Calls passed through Check turn a failure into a DataError with the
 * driver's state.
 */
#include "OdbcData.h"

#include <windows.h>
#include <sql.h>
#include <sqlext.h>

#include <algorithm>
#include <cstring>
#include <deque>
#include <set>

#include "AnsiText.h"
#include "RowRecordSet.h"

namespace tolq::db {

namespace {

// The driver's diagnostics of a handle: every record's message, the first record's state.
[[noreturn]] void ThrowDiagnostics(SQLSMALLINT handleType, SQLHANDLE handle) {
  // HY000 is ODBC's general error. It stands when the handle has no record to give, so that the
  // exception still carries a state.
  std::string state = "HY000";
  SQLINTEGER native = 0;
  std::vector<std::string> messages;
  for (SQLSMALLINT record = 1;; ++record) {
    SQLWCHAR recordState[6] = {};
    SQLINTEGER recordNative = 0;
    std::vector<SQLWCHAR> message(512);
    SQLSMALLINT length = 0;
    SQLRETURN ret = SQLGetDiagRecW(handleType, handle, record, recordState, &recordNative, message.data(),
                                   SQLSMALLINT(message.size()), &length);
    // The length leaves out the terminator, so a message of 512 characters or more did not fit.
    // The same record is then read again with room for all of it: 600 characters get a buffer of
    // 601.
    if (ret == SQL_SUCCESS_WITH_INFO && length >= SQLSMALLINT(message.size())) {
      message.resize(length + 1);
      ret = SQLGetDiagRecW(handleType, handle, record, recordState, &recordNative, message.data(),
                           SQLSMALLINT(message.size()), &length);
    }
    if (!SQL_SUCCEEDED(ret))
      break;
    if (record == 1) {
      state = WideToAnsi(std::wstring_view(reinterpret_cast<wchar_t*>(recordState), 5));
      native = recordNative;
    }
    // Keeps the view below inside the buffer, whatever length the driver reported.
    length = std::min<SQLSMALLINT>(length, SQLSMALLINT(message.size() - 1));
    messages.push_back(WideToAnsi(std::wstring_view(reinterpret_cast<wchar_t*>(message.data()), length)));
  }
  throw DataError(state, native, std::move(messages));
}

// SQL_SUCCESS_WITH_INFO counts as success, so a shortened text raises nothing here; ReadText and
// ReadBlocks find it by the indicator. The handle must be the one on which the failed call left
// its diagnostics, and it must still be allocated.
void Check(SQLRETURN ret, SQLSMALLINT handleType, SQLHANDLE handle) {
  if (!SQL_SUCCEEDED(ret))
    ThrowDiagnostics(handleType, handle);
}

SQLHENV Environment() {
  // Made on first use and shared by all connections. The outcome is kept either way: after a
  // failed allocation, later calls throw HY001 too.
  static SQLHENV environment = [] {
    SQLHENV env = SQL_NULL_HENV;
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env)))
      return SQLHENV(SQL_NULL_HENV);
    // The version has to be set before a connection handle is allocated, because the driver
    // manager refuses that allocation otherwise.
    SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    return env;
  }();
  if (environment == SQL_NULL_HENV)
    throw DataError("HY001", 0, {});
  return environment;
}

SQLWCHAR* Wide(std::wstring& text) { return reinterpret_cast<SQLWCHAR*>(text.data()); }

// The connection a connection port and its record sets share: the record sets outlive a
// close of the connection (they keep their rows) and find it closed when they write.
struct OdbcLink {
  // The handle can be allocated while open is still false, as after a failed connect; Close then
  // frees it without disconnecting.
  SQLHDBC dbc = SQL_NULL_HDBC;
  bool open = false;

  ~OdbcLink() { Close(); }
  // Disconnects first, since ODBC does not free a connected handle. Both members are reset, so a
  // further call, such as the destructor's, does nothing.
  void Close() {
    if (open)
      SQLDisconnect(dbc);
    open = false;
    if (dbc != SQL_NULL_HDBC)
      SQLFreeHandle(SQL_HANDLE_DBC, dbc);
    dbc = SQL_NULL_HDBC;
  }
  void RequireOpen() const {
    if (!open)
      throw DataError(kStateNotConnected, 0, {});
  }
};

// Owns one statement handle for the length of a scope. It cannot be copied, as two owners would
// free the same handle. Freeing it also ends its cursor and its column and parameter bindings.
class Statement {
 public:
  explicit Statement(const OdbcLink& link) {
    link.RequireOpen();
    // On failure there is no statement to ask, so the diagnostics are read from the connection.
    // The qualified name is needed because the member Check hides the function.
    tolq::db::Check(SQLAllocHandle(SQL_HANDLE_STMT, link.dbc, &stmt_), SQL_HANDLE_DBC, link.dbc);
  }
  ~Statement() { SQLFreeHandle(SQL_HANDLE_STMT, stmt_); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  SQLHSTMT get() const { return stmt_; }
  void Check(SQLRETURN ret) const { tolq::db::Check(ret, SQL_HANDLE_STMT, stmt_); }
  // SQL_NO_DATA (a searched UPDATE or DELETE that met no row) is no failure.
  void Execute(const std::string& sql) const {
    std::wstring wide = AnsiToWide(sql);
    SQLRETURN ret = SQLExecDirectW(stmt_, Wide(wide), SQLINTEGER(wide.size()));
    if (ret != SQL_NO_DATA)
      Check(ret);
  }

 private:
  SQLHSTMT stmt_ = SQL_NULL_HSTMT;
};

// A column's text (wide characters), read in pieces as long as the driver has more.
bool ReadText(const Statement& stmt, SQLUSMALLINT column, std::wstring& text) {
  text.clear();
  std::vector<wchar_t> buffer(256);
  for (;;) {
    SQLLEN indicator = 0;
    SQLRETURN ret = SQLGetData(stmt.get(), column, SQL_C_WCHAR, buffer.data(), SQLLEN(buffer.size() * sizeof(wchar_t)),
                               &indicator);
    // After earlier pieces this means that the value is complete, so what was collected stands.
    if (ret == SQL_NO_DATA)
      return true;
    stmt.Check(ret);
    if (indicator == SQL_NULL_DATA)
      return false;
    // The driver ends every piece with a terminator, which takes one character of the buffer. The
    // indicator tells the bytes that were left before this call. A text of 600 characters first
    // reports 1200 bytes: 255 characters are kept, and the buffer grows to 600 - 255 + 1 = 346,
    // which takes the other 345 at once.
    std::size_t capacity = buffer.size() - 1;
    if (indicator != SQL_NO_TOTAL && std::size_t(indicator) / sizeof(wchar_t) <= capacity) {
      text.append(buffer.data(), std::size_t(indicator) / sizeof(wchar_t));
      return true;
    }
    text.append(buffer.data(), capacity);
    if (indicator != SQL_NO_TOTAL)
      buffer.resize(std::max(buffer.size(), std::size_t(indicator) / sizeof(wchar_t) - capacity + 1));
    else
      buffer.resize(buffer.size() * 2);
  }
}

// Works as ReadText does, but bytes have no terminator, so a full buffer is all data. A value of
// 10000 bytes arrives as 4096, 4096 and 1808; the last call reports 1808 left, which fits and ends
// the loop. False means NULL, while an empty value gives true and no bytes.
bool ReadBytes(const Statement& stmt, SQLUSMALLINT column, std::vector<unsigned char>& bytes) {
  bytes.clear();
  std::vector<unsigned char> buffer(4096);
  for (;;) {
    SQLLEN indicator = 0;
    SQLRETURN ret = SQLGetData(stmt.get(), column, SQL_C_BINARY, buffer.data(), SQLLEN(buffer.size()), &indicator);
    if (ret == SQL_NO_DATA)
      return true;
    stmt.Check(ret);
    if (indicator == SQL_NULL_DATA)
      return false;
    if (indicator != SQL_NO_TOTAL && std::size_t(indicator) <= buffer.size()) {
      bytes.insert(bytes.end(), buffer.begin(), buffer.begin() + indicator);
      return true;
    }
    bytes.insert(bytes.end(), buffer.begin(), buffer.end());
  }
}

// A fixed-size value of a column; false for NULL.
template <class T>
bool ReadFixed(const Statement& stmt, SQLUSMALLINT column, SQLSMALLINT cType, T& value) {
  SQLLEN indicator = 0;
  SQLRETURN ret = SQLGetData(stmt.get(), column, cType, &value, sizeof value, &indicator);
  stmt.Check(ret);
  return indicator != SQL_NULL_DATA;
}

// Accepts the date and time codes of both ODBC 2 and ODBC 3. A type not listed becomes adEmpty,
// which BindingOf does not bind and ReadValue reads as text.
int32_t AdoTypeOf(SQLSMALLINT sqlType, bool isUnsigned) {
  switch (sqlType) {
    case SQL_SMALLINT: return adSmallInt;
    case SQL_INTEGER: return adInteger;
    case SQL_REAL: return adSingle;
    case SQL_FLOAT:
    case SQL_DOUBLE: return adDouble;
    case SQL_NUMERIC:
    case SQL_DECIMAL: return adNumeric;
    case SQL_BIT: return adBoolean;
    case SQL_TINYINT: return isUnsigned ? adUnsignedTinyInt : adTinyInt;
    case SQL_BIGINT: return adBigInt;
    case SQL_TYPE_DATE:
    case SQL_DATE: return adDBDate;
    case SQL_TYPE_TIME:
    case SQL_TIME: return adDBTime;
    case SQL_TYPE_TIMESTAMP:
    case SQL_TIMESTAMP: return adDBTimeStamp;
    case SQL_CHAR: return adChar;
    case SQL_VARCHAR: return adVarChar;
    case SQL_LONGVARCHAR: return adLongVarChar;
    case SQL_WCHAR: return adWChar;
    case SQL_WVARCHAR: return adVarWChar;
    case SQL_WLONGVARCHAR: return adLongVarWChar;
    case SQL_BINARY: return adBinary;
    case SQL_VARBINARY: return adVarBinary;
    case SQL_LONGVARBINARY: return adLongVarBinary;
    default: return adEmpty;
  }
}

// Builds a Variant by setting the type and letting `set` fill in the value. A string or array
// stored by `set` is not freed by the callers: it belongs to the Variant from then on.
template <class Set>
Variant Number(VARTYPE type, Set set) {
  VARIANT v;
  VariantInit(&v);
  v.vt = type;
  set(v);
  return Variant::Adopt(v);
}

Variant DateVariant(const SQL_TIMESTAMP_STRUCT& ts) {
  SYSTEMTIME time{};
  time.wYear = WORD(ts.year);
  time.wMonth = WORD(ts.month);
  time.wDay = WORD(ts.day);
  time.wHour = WORD(ts.hour);
  time.wMinute = WORD(ts.minute);
  time.wSecond = WORD(ts.second);
  double date = 0;
  // A date that OLE Automation cannot represent is reported with ODBC's state for an invalid
  // datetime, instead of a wrong day.
  if (!SystemTimeToVariantTime(&time, &date))
    throw DataError("22007", 0, {});
  return Number(VT_DATE, [&](VARIANT& v) { v.date = date; });
}

// What the driver said of a column. BindingOf chooses the buffer by it, and Parameters::Bind gives
// the same type, size and digits back when a value is written.
struct Column {
  SQLSMALLINT sqlType = 0;
  SQLULEN size = 0;
  SQLSMALLINT digits = 0;
};

// The fields, the columns and the values of each row share one index: entry 0 is the driver's
// column 1.
struct Result {
  std::vector<FieldInfo> fields;
  std::vector<Column> columns;
  std::vector<Row> rows;
};

// Rows asked of one SQLFetch. ReadBlocks sizes its value and indicator arrays by this number, so
// the statement attribute must not be larger than it. With the text limit below, a column's block
// takes up to 1025 * 2 * 256 = 524800 bytes.
constexpr SQLULEN kBlockRows = 256;
// Text columns up to this many characters are bound; longer ones are read piece by piece.
constexpr SQLULEN kBoundTextCharacters = 1024;

// How a column is bound: its C type and the bytes of one value (0: it is not bound).
struct Binding {
  SQLSMALLINT cType = 0;
  SQLLEN width = 0;
};

// The single place that pairs a field type with its C type; Decode must read the same C type back.
// Dates are asked for as timestamps, so the driver converts them and one decoder serves both. One
// column without a binding makes ReadResult read the whole result value by value.
Binding BindingOf(int32_t adoType, const Column& column) {
  switch (adoType) {
    case adSmallInt: return {SQL_C_SSHORT, sizeof(SQLSMALLINT)};
    case adInteger: return {SQL_C_SLONG, sizeof(SQLINTEGER)};
    case adTinyInt: return {SQL_C_STINYINT, sizeof(SQLSCHAR)};
    case adUnsignedTinyInt: return {SQL_C_UTINYINT, sizeof(SQLCHAR)};
    case adBigInt: return {SQL_C_SBIGINT, sizeof(SQLBIGINT)};
    case adSingle: return {SQL_C_FLOAT, sizeof(SQLREAL)};
    case adDouble:
    case adNumeric: return {SQL_C_DOUBLE, sizeof(SQLDOUBLE)};
    case adBoolean: return {SQL_C_BIT, sizeof(SQLCHAR)};
    case adDBDate:
    case adDBTimeStamp: return {SQL_C_TYPE_TIMESTAMP, sizeof(SQL_TIMESTAMP_STRUCT)};
    case adDBTime: return {SQL_C_TYPE_TIME, sizeof(SQL_TIME_STRUCT)};
    case adChar:
    case adWChar:
    case adVarChar:
    case adVarWChar:
      // A size of 0 gives no length to plan a buffer by.
      if (column.size == 0 || column.size > kBoundTextCharacters)
        return {};
      // Room for the terminator is added: a column of 50 characters needs (50 + 1) * 2 = 102
      // bytes.
      return {SQL_C_WCHAR, SQLLEN((column.size + 1) * sizeof(wchar_t))};
    default: return {};
  }
}

// Copies the bytes out instead of casting the pointer, which would need the data to be aligned for
// T.
template <class T>
T At(const char* data) {
  T value;
  std::memcpy(&value, data, sizeof value);
  return value;
}

// The VARIANT of a bound value.
Variant Decode(int32_t adoType, const char* data, SQLLEN indicator) {
  if (indicator == SQL_NULL_DATA)
    return Variant::Null();
  switch (adoType) {
    case adSmallInt: return Number(VT_I2, [&](VARIANT& v) { v.iVal = At<SQLSMALLINT>(data); });
    case adInteger: return Number(VT_I4, [&](VARIANT& v) { v.lVal = At<SQLINTEGER>(data); });
    case adTinyInt: return Number(VT_I1, [&](VARIANT& v) { v.cVal = At<SQLSCHAR>(data); });
    case adUnsignedTinyInt: return Number(VT_UI1, [&](VARIANT& v) { v.bVal = At<SQLCHAR>(data); });
    case adBigInt: return Number(VT_I8, [&](VARIANT& v) { v.llVal = At<SQLBIGINT>(data); });
    case adSingle: return Number(VT_R4, [&](VARIANT& v) { v.fltVal = At<SQLREAL>(data); });
    case adDouble: return Number(VT_R8, [&](VARIANT& v) { v.dblVal = At<SQLDOUBLE>(data); });
    case adNumeric:
      return Number(VT_DECIMAL, [&](VARIANT& v) {
        VarDecFromR8(At<SQLDOUBLE>(data), &v.decVal);
        // DECIMAL overlays the whole VARIANT, its type member included, so the type is set again
        // after the conversion.
        v.vt = VT_DECIMAL;
      });
    case adBoolean:
      return Number(VT_BOOL, [&](VARIANT& v) { v.boolVal = At<SQLCHAR>(data) ? VARIANT_TRUE : VARIANT_FALSE; });
    case adDBDate:
    case adDBTimeStamp: return DateVariant(At<SQL_TIMESTAMP_STRUCT>(data));
    case adDBTime: {
      auto time = At<SQL_TIME_STRUCT>(data);
      // An OLE date counts days, so a time alone is a fraction of one: 18:00:00 is 64800 / 86400 =
      // 0.75.
      return Number(VT_DATE, [&](VARIANT& v) { v.date = (time.hour * 3600.0 + time.minute * 60.0 + time.second) / 86400.0; });
    }
    default: {
      // Only bound texts get here. The indicator is their length in bytes, so 20 makes 10
      // characters, and the terminator is not needed to find the end.
      BSTR bstr = SysAllocStringLen(reinterpret_cast<const wchar_t*>(data), UINT(indicator / sizeof(wchar_t)));
      if (!bstr)
        throw std::bad_alloc();
      return Number(VT_BSTR, [&](VARIANT& v) { v.bstrVal = bstr; });
    }
  }
}

// A value of the current row, read with SQLGetData: a text or bytes piece by piece, any
// other value as a bound one would arrive.
Variant ReadValue(const Statement& stmt, SQLUSMALLINT column, int32_t adoType) {
  switch (adoType) {
    case adBinary:
    case adVarBinary:
    case adLongVarBinary: {
      std::vector<unsigned char> bytes;
      if (!ReadBytes(stmt, column, bytes))
        return Variant::Null();
      // An empty value becomes an array without elements, which keeps it apart from NULL.
      SAFEARRAY* array = SafeArrayCreateVector(VT_UI1, 0, ULONG(bytes.size()));
      if (!array)
        throw std::bad_alloc();
      if (!bytes.empty())
        std::copy(bytes.begin(), bytes.end(), static_cast<unsigned char*>(array->pvData));
      return Number(VT_ARRAY | VT_UI1, [&](VARIANT& v) { v.parray = array; });
    }
    default:
      break;
  }
  // The empty Column has size 0, so BindingOf gives no binding for any text type. Every text
  // therefore takes the piecewise path, whatever length its column declares.
  Binding binding = BindingOf(adoType, Column{});
  if (binding.width == 0 || binding.cType == SQL_C_WCHAR) {
    std::wstring text;
    if (!ReadText(stmt, column, text))
      return Variant::Null();
    BSTR bstr = SysAllocStringLen(text.data(), UINT(text.size()));
    if (!bstr)
      throw std::bad_alloc();
    return Number(VT_BSTR, [&](VARIANT& v) { v.bstrVal = bstr; });
  }
  // SQL_TIMESTAMP_STRUCT, at 16 bytes, is the largest fixed-size value that BindingOf names, so
  // the buffer holds any of them.
  alignas(8) char buffer[sizeof(SQL_TIMESTAMP_STRUCT)] = {};
  SQLLEN indicator = 0;
  stmt.Check(SQLGetData(stmt.get(), column, binding.cType, buffer, sizeof buffer, &indicator));
  return Decode(adoType, buffer, indicator);
}

// Fetches the rows in blocks into bound columns; false when a text did not fit its buffer
// (nothing is kept then).
bool ReadBlocks(const Statement& stmt, Result& result) {
  std::size_t count = result.fields.size();
  std::vector<Binding> bindings;
  for (std::size_t i = 0; i < count; ++i) {
    bindings.push_back(BindingOf(result.fields[i].type, result.columns[i]));
  }
  // The driver keeps the addresses of these arrays and of `fetched`, and writes to them at each
  // SQLFetch. They must not be resized once bound, and the statement must not fetch again after
  // this function has returned.
  std::vector<std::vector<char>> data(count);
  std::vector<std::vector<SQLLEN>> indicators(count, std::vector<SQLLEN>(kBlockRows));
  SQLULEN fetched = 0;
  // Each column gets an array of its own: the value of row r starts at r * width, so with a width
  // of 102 row 3 starts at byte 306.
  stmt.Check(SQLSetStmtAttr(stmt.get(), SQL_ATTR_ROW_BIND_TYPE, reinterpret_cast<SQLPOINTER>(SQL_BIND_BY_COLUMN), 0));
  stmt.Check(SQLSetStmtAttr(stmt.get(), SQL_ATTR_ROW_ARRAY_SIZE, reinterpret_cast<SQLPOINTER>(kBlockRows), 0));
  stmt.Check(SQLSetStmtAttr(stmt.get(), SQL_ATTR_ROWS_FETCHED_PTR, &fetched, 0));
  for (std::size_t i = 0; i < count; ++i) {
    data[i].resize(std::size_t(bindings[i].width) * kBlockRows);
    stmt.Check(SQLBindCol(stmt.get(), SQLUSMALLINT(i + 1), bindings[i].cType, data[i].data(), bindings[i].width,
                          indicators[i].data()));
  }
  for (;;) {
    SQLRETURN ret = SQLFetch(stmt.get());
    if (ret == SQL_NO_DATA)
      break;
    stmt.Check(ret);
    // The last block is usually not full: 600 rows arrive as 256, 256 and 88. Entries past
    // `fetched` are left from the block before and must not be read.
    for (SQLULEN r = 0; r < fetched && r < kBlockRows; ++r) {
      Row row;
      row.values.reserve(count);
      for (std::size_t i = 0; i < count; ++i) {
        SQLLEN indicator = indicators[i][r];
        // For a column of 10 characters the width is 22, so up to 20 bytes fit beside the
        // terminator and a report of 24 means that the text was cut. NULL has a negative indicator
        // of its own and passes on to Decode.
        if (bindings[i].cType == SQL_C_WCHAR &&
            (indicator == SQL_NO_TOTAL || indicator > bindings[i].width - SQLLEN(sizeof(wchar_t)))) {
          result.rows.clear();
          return false;
        }
        row.values.push_back(Decode(result.fields[i].type, data[i].data() + r * bindings[i].width, indicator));
      }
      row.stored = row.values;
      row.changed.assign(count, false);
      result.rows.push_back(std::move(row));
    }
  }
  return true;
}

// With `blocks`, the rows are fetched in blocks into bound columns when every column can be
// bound; `truncated` then tells that a text was longer than its column said (SQLite does not
// hold texts to their declared length): the result must be read again without blocks.
Result ReadResult(const Statement& stmt, bool blocks, bool& truncated) {
  truncated = false;
  Result result;
  SQLSMALLINT count = 0;
  // A statement that returns no rows, such as an INSERT, has no columns; it ends below with an
  // empty field list, by which the OdbcRecordSet constructor knows it.
  stmt.Check(SQLNumResultCols(stmt.get(), &count));
  for (SQLUSMALLINT i = 1; i <= count; ++i) {
    std::vector<SQLWCHAR> name(128);
    SQLSMALLINT nameLength = 0;
    Column column;
    SQLSMALLINT nullable = 0;
    stmt.Check(SQLDescribeColW(stmt.get(), i, name.data(), SQLSMALLINT(name.size()), &nameLength, &column.sqlType,
                               &column.size, &column.digits, &nullable));
    // The length leaves out the terminator, so a name of 128 characters or more was cut and is
    // asked for again with enough room.
    if (nameLength >= SQLSMALLINT(name.size())) {
      name.resize(nameLength + 1);
      stmt.Check(SQLDescribeColW(stmt.get(), i, name.data(), SQLSMALLINT(name.size()), &nameLength, &column.sqlType,
                                 &column.size, &column.digits, &nullable));
    }
    // If the driver cannot answer, this stays SQL_FALSE and the column counts as signed.
    SQLLEN isUnsigned = SQL_FALSE;
    if (column.sqlType == SQL_TINYINT)
      SQLColAttributeW(stmt.get(), i, SQL_DESC_UNSIGNED, nullptr, 0, nullptr, &isUnsigned);
    FieldInfo field;
    field.name = WideToAnsi(std::wstring_view(reinterpret_cast<wchar_t*>(name.data()), nameLength));
    field.type = AdoTypeOf(column.sqlType, isUnsigned == SQL_TRUE);
    // The driver's size may be wider than 32 bits, and some report huge sizes for unlimited texts;
    // the limit keeps definedSize from turning negative.
    field.definedSize = int32_t(std::min<SQLULEN>(column.size, 0x7fffffff));
    field.precision = field.definedSize;
    field.scale = column.digits;
    result.fields.push_back(std::move(field));
    result.columns.push_back(column);
  }
  if (count == 0)
    return result;
  // Binding is all or nothing here. If blocks were asked for but a column cannot be bound, the
  // rows are read below and `truncated` stays false, so the caller does not run the statement
  // again.
  bool bindable = true;
  for (std::size_t i = 0; i < result.fields.size(); ++i)
    bindable = bindable && BindingOf(result.fields[i].type, result.columns[i]).width > 0;
  if (blocks && bindable) {
    truncated = !ReadBlocks(stmt, result);
    return result;
  }
  for (;;) {
    SQLRETURN ret = SQLFetch(stmt.get());
    if (ret == SQL_NO_DATA)
      break;
    stmt.Check(ret);
    Row row;
    row.values.reserve(count);
    // Columns are read from left to right, because many drivers allow SQLGetData only in rising
    // order.
    for (SQLUSMALLINT i = 1; i <= count; ++i)
      row.values.push_back(ReadValue(stmt, i, result.fields[i - 1].type));
    // Keeps the values as the database has them. WhereKey finds the row by these even after an
    // edit has changed the key.
    row.stored = row.values;
    row.changed.assign(count, false);
    result.rows.push_back(std::move(row));
  }
  return result;
}

// The buffers of one statement's parameters, alive until it has run.
class Parameters {
 public:
  // Binds the next marker: the first call serves parameter 1, the second parameter 2. The calls
  // must therefore follow the order of the question marks in the SQL. The driver reads the buffer
  // only when the statement runs, so the value is copied into the member deque and not left in the
  // local `converted`.
  void Bind(const Statement& stmt, const FieldInfo& field, const Column& column, const Variant& value) {
    Buffer& b = buffers_.emplace_back();
    SQLUSMALLINT number = SQLUSMALLINT(buffers_.size());
    SQLSMALLINT cType = SQL_C_WCHAR;
    SQLPOINTER data = nullptr;
    SQLLEN bytes = 0;
    SQLULEN size = column.size;
    Variant converted;
    auto convert = [&](VARTYPE type) {
      if (FAILED(VariantChangeType(converted.put(), const_cast<VARIANT*>(&value.get()), 0, type)))
        throw DataError("22018", 0, {});
    };
    // For NULL the indicator says all: there is no data pointer, and the C type keeps its first
    // setting.
    if (value.IsNull()) {
      b.indicator = SQL_NULL_DATA;
    } else {
      switch (field.type) {
        case adSmallInt:
        case adInteger:
        case adTinyInt:
        case adUnsignedTinyInt:
        case adUnsignedSmallInt:
        case adUnsignedInt:
          convert(VT_I4);
          b.integer = converted.get().lVal;
          cType = SQL_C_SLONG, data = &b.integer, bytes = sizeof b.integer;
          break;
        case adBigInt:
        case adUnsignedBigInt:
          convert(VT_I8);
          b.big = converted.get().llVal;
          cType = SQL_C_SBIGINT, data = &b.big, bytes = sizeof b.big;
          break;
        case adSingle:
        case adDouble:
        case adCurrency:
        case adNumeric:
          convert(VT_R8);
          b.number = converted.get().dblVal;
          cType = SQL_C_DOUBLE, data = &b.number, bytes = sizeof b.number;
          break;
        case adBoolean:
          convert(VT_BOOL);
          b.bit = converted.get().boolVal ? 1 : 0;
          cType = SQL_C_BIT, data = &b.bit, bytes = sizeof b.bit;
          break;
        case adDate:
        case adDBDate:
        case adDBTime:
        case adDBTimeStamp: {
          convert(VT_DATE);
          SYSTEMTIME time{};
          if (!VariantTimeToSystemTime(converted.get().date, &time))
            throw DataError("22007", 0, {});
          // The last member is the fraction of a second, which is written as 0.
          b.timestamp = {SQLSMALLINT(time.wYear), time.wMonth,  time.wDay, time.wHour,
                         time.wMinute,            time.wSecond, 0};
          cType = SQL_C_TYPE_TIMESTAMP, data = &b.timestamp, bytes = sizeof b.timestamp;
          break;
        }
        case adBinary:
        case adVarBinary:
        case adLongVarBinary: {
          convert(VT_ARRAY | VT_UI1);
          SAFEARRAY* array = converted.get().parray;
          b.bytes.assign(static_cast<unsigned char*>(array->pvData),
                         static_cast<unsigned char*>(array->pvData) + array->rgsabound[0].cElements);
          cType = SQL_C_BINARY, data = b.bytes.data(), bytes = SQLLEN(b.bytes.size());
          // The declared size is raised to the value's own length where this is greater, so that
          // the value is not cut to what the column reported. The text case below does the same.
          size = std::max<SQLULEN>(size, b.bytes.size());
          break;
        }
        default:
          convert(VT_BSTR);
          b.text.assign(converted.get().bstrVal, SysStringLen(converted.get().bstrVal));
          cType = SQL_C_WCHAR, data = b.text.data(), bytes = SQLLEN(b.text.size() * sizeof(wchar_t));
          size = std::max<SQLULEN>(size, std::max<std::size_t>(b.text.size(), 1));
          break;
      }
      // The length in bytes. An empty text has 0 here and so stays an empty text, distinct from
      // NULL.
      b.indicator = bytes;
    }
    // A column may report size 0, which drivers can refuse as a parameter's size, for a NULL as
    // well.
    if (size == 0)
      size = 1;
    stmt.Check(SQLBindParameter(stmt.get(), number, SQL_PARAM_INPUT, cType, column.sqlType, size, column.digits, data,
                                bytes, &b.indicator));
  }

 private:
  // One parameter's storage. Only the member that suits the field's type is filled, along with the
  // indicator.
  struct Buffer {
    SQLLEN indicator = 0;
    SQLINTEGER integer = 0;
    SQLBIGINT big = 0;
    SQLDOUBLE number = 0;
    SQLCHAR bit = 0;
    SQL_TIMESTAMP_STRUCT timestamp{};
    std::wstring text;
    std::vector<unsigned char> bytes;
  };
  // A deque, because adding to its end does not move the elements already there. In a vector,
  // growth would leave the driver with addresses of freed buffers.
  std::deque<Buffer> buffers_;
};

// A record set over a table or a command. Reading is done once the constructor returns; later
// edits open new statements on the shared link. Only a table with a primary key, from a source
// that is not read-only, can be written.
class OdbcRecordSet : public RowRecordSet {
 public:
  OdbcRecordSet(std::shared_ptr<OdbcLink> link, SourceMode mode, const std::string& text, bool readOnlySource)
      : link_(std::move(link)) {
    std::vector<std::string> key;
    if (mode == kTableMode) {
      table_ = text;
      // Has to come before the first Quoted, which puts this text around names.
      quote_ = IdentifierQuote();
      select_ = "SELECT * FROM " + Quoted(table_);
      // In the key's order: a store may hand out rows in any order, and changes it when
      // rows are written (the rows are read again after an insert).
      key = KeyColumns();
      // With the key columns id and line and a double quote as quote character, this adds ORDER BY
      // "id", "line". A table without a key gets no order.
      for (std::size_t i = 0; i < key.size(); ++i)
        select_ += (i == 0 ? " ORDER BY " : ", ") + Quoted(key[i]);
    } else {
      select_ = text;
    }
    Result result = Run(select_, mode == kTableMode);
    // The command gave no result set. It has already run, and the record set stays without fields.
    if (result.fields.empty())
      return;
    columns_ = std::move(result.columns);
    Load(std::move(result.fields), std::move(result.rows));
    if (readOnlySource)
      return;
    for (const std::string& name : key) {
      int32_t index = FindField(name);
      if (index < 0) {
        // Part of a key could match several rows, so one missing column gives up the whole key and
        // leaves the record set read-only.
        key_.clear();
        return;
      }
      key_.push_back(index);
    }
  }
  ~OdbcRecordSet() override {
    try {
      // Called here and not left to the base class: once this destructor has ended, virtual calls
      // no longer reach StoreRow and EraseRow of this class.
      Close();
    } catch (const DataError&) {
      // A pending change that could not be written when the table went away is lost.
    }
  }

 protected:
  bool Writable() const override { return !key_.empty(); }

  // Writes the changed fields of one row, as an INSERT for a new row and otherwise as an UPDATE.
  // Fields not changed are left out, so an INSERT leaves them to the table's defaults and an
  // UPDATE does not touch them.
  void StoreRow(int32_t r) override {
    const Row& row = Rows()[r];
    std::vector<int32_t> set;
    for (int32_t i = 0; i < FieldCount(); ++i) {
      if (row.changed[i])
        set.push_back(i);
    }
    Statement stmt(*link_);
    Parameters parameters;
    if (row.status == adRecNew) {
      std::string sql = "INSERT INTO " + Quoted(table_);
      if (set.empty()) {
        // An INSERT cannot have an empty column list, so a new row with nothing set takes this
        // form.
        sql += " DEFAULT VALUES";
      } else {
        std::string names, marks;
        for (int32_t i : set) {
          names += (names.empty() ? "" : ", ") + Quoted(Field(i).name);
          marks += marks.empty() ? "?" : ", ?";
          // Bound in the same pass that writes the marker, which keeps the parameter numbers in
          // step with the list.
          parameters.Bind(stmt, Field(i), columns_[i], row.values[i]);
        }
        sql += " (" + names + ") VALUES (" + marks + ")";
      }
      // The key of the new row: given, or the one among the rows read again that was not
      // there before.
      bool keyGiven = std::all_of(key_.begin(), key_.end(), [&](int32_t k) { return row.changed[k]; });
      std::string givenKey = keyGiven ? KeyText(row.values) : std::string();
      std::set<std::string> before;
      for (const Row& old : Rows()) {
        // The new row is passed over, as it has no stored key yet.
        if (old.status != adRecNew)
          before.insert(KeyText(old.stored));
      }
      stmt.Execute(sql);
      // Reads the table again, since the database may have filled in defaults or a generated key.
      // With the keys 1, 2 and 3 held before and 1, 2, 3 and 4 read now, 4 is the one not known,
      // and current becomes its index, 3.
      Result result = Run(select_, true);
      int32_t current = -1;
      for (int32_t i = 0; i < int32_t(result.rows.size()) && current < 0; ++i) {
        std::string key = KeyText(result.rows[i].values);
        if (keyGiven ? key == givenKey : before.count(key) == 0)
          current = i;
      }
      // Replaces the rows held, and `row` refers to one of these, so it must not be used
      // afterwards. If no key matched, current is -1.
      Reload(std::move(result.rows), current);
      return;
    }
    if (set.empty())
      return;
    std::string assignments;
    for (int32_t i : set) {
      assignments += (assignments.empty() ? "" : ", ") + Quoted(Field(i).name) + " = ?";
      parameters.Bind(stmt, Field(i), columns_[i], row.values[i]);
    }
    // WhereKey binds the key after the new values, just as its markers follow those of SET. With
    // two changed fields and a key of one column, the key is parameter 3.
    std::string sql = "UPDATE " + Quoted(table_) + " SET " + assignments + WhereKey(stmt, parameters, row);
    Execute(stmt, sql);
  }

  void EraseRow(int32_t r) override {
    Statement stmt(*link_);
    Parameters parameters;
    // The arguments are evaluated before the call, so the key is bound by the time the statement
    // runs.
    Execute(stmt, "DELETE FROM " + Quoted(table_) + WhereKey(stmt, parameters, Rows()[r]));
  }

 private:
  // Reads the rows of a statement. The table's own query is read in blocks (and once more
  // without, when a text did not fit); a command runs once, its rows read one by one.
  Result Run(const std::string& sql, bool blocks) {
    if (blocks) {
      // This statement ends with the block, before a second one is opened: some drivers allow only
      // one active statement on a connection.
      Statement stmt(*link_);
      stmt.Execute(sql);
      bool truncated = false;
      Result result = ReadResult(stmt, true, truncated);
      if (!truncated)
        return result;
    }
    Statement stmt(*link_);
    stmt.Execute(sql);
    bool truncated = false;
    return ReadResult(stmt, false, truncated);
  }

  // Runs a write that must meet exactly the row: none met means another program deleted it.
  void Execute(const Statement& stmt, const std::string& sql) {
    stmt.Execute(sql);
    SQLLEN count = 0;
    stmt.Check(SQLRowCount(stmt.get(), &count));
    // Statement::Execute lets SQL_NO_DATA pass, so a row not found shows up here as a count of 0.
    // A driver that cannot tell the count answers -1, which is accepted.
    if (count == 0)
      throw DataError(kStateRowMissing, 0, {});
  }

  // Names the row by its stored key, not by the edited one: changing an id from 5 to 7 gives SET
  // id = 7 WHERE id = 5. Every call adds one parameter for each key column, in the order of key_.
  std::string WhereKey(const Statement& stmt, Parameters& parameters, const Row& row) {
    std::string where;
    for (int32_t k : key_) {
      where += (where.empty() ? " WHERE " : " AND ") + Quoted(Field(k).name) + " = ?";
      parameters.Bind(stmt, Field(k), columns_[k], row.stored[k]);
    }
    return where;
  }

  // Makes one text of the key for comparing rows. Each part ends with a separator, so that the
  // keys (a, bc) and (ab, c) do not come out the same.
  std::string KeyText(const std::vector<Variant>& values) const {
    std::string key;
    for (int32_t k : key_) {
      std::string part;
      if (!VariantToAnsi(values[k].get(), part))
        part = "\x1e";
      key += part + '\x1f';
    }
    return key;
  }

  std::string IdentifierQuote() {
    SQLWCHAR quote[8] = {};
    SQLSMALLINT length = 0;
    // The buffer's size is given in bytes, as SQLGetInfoW expects, not in characters.
    Check(SQLGetInfoW(link_->dbc, SQL_IDENTIFIER_QUOTE_CHAR, quote, sizeof quote, &length), SQL_HANDLE_DBC,
          link_->dbc);
    std::string text = WideToAnsi(reinterpret_cast<wchar_t*>(quote));
    // A driver without quoted identifiers answers with a blank. The empty quote then makes Quoted
    // return names as they are.
    return text == " " ? std::string() : text;
  }

  // A name as a quoted identifier, a quote character inside it doubled: no name can change
  // the statement it stands in.
  std::string Quoted(const std::string& name) const {
    if (quote_.empty())
      return name;
    std::string quoted = quote_;
    for (char c : name) {
      quoted += c;
      // With a double quote as the quote character, the name a"b becomes "a""b".
      if (quote_.size() == 1 && c == quote_[0])
        quoted += c;
    }
    return quoted + quote_;
  }

  // The names of the table's primary key columns, in the key's order.
  std::vector<std::string> KeyColumns() {
    Statement stmt(*link_);
    std::wstring table = AnsiToWide(table_);
    stmt.Check(SQLPrimaryKeysW(stmt.get(), nullptr, 0, nullptr, 0, Wide(table), SQLSMALLINT(table.size())));
    std::vector<std::pair<int, std::string>> columns;
    for (;;) {
      SQLRETURN ret = SQLFetch(stmt.get());
      if (ret == SQL_NO_DATA)
        break;
      stmt.Check(ret);
      std::wstring name;
      SQLSMALLINT sequence = 0;
      // In the result of SQLPrimaryKeys, column 4 is the column's name and column 5 its place in
      // the key, counted from 1. They are read in rising order, as SQLGetData may require.
      if (ReadText(stmt, 4, name) && ReadFixed(stmt, 5, SQL_C_SSHORT, sequence))
        columns.emplace_back(sequence, WideToAnsi(name));
    }
    // Pairs compare by their first member, so this puts the names in the order of their place in
    // the key.
    std::sort(columns.begin(), columns.end());
    std::vector<std::string> names;
    for (auto& [sequence, name] : columns)
      names.push_back(std::move(name));
    return names;
  }

  // Shared with the connection. It keeps the link object alive, but not the connection open: a
  // Statement made after a close throws kStateNotConnected.
  std::shared_ptr<OdbcLink> link_;
  std::string table_;
  // Kept because StoreRow runs the same query again after an insert.
  std::string select_;
  std::string quote_;
  // Has the same index as the fields; StoreRow and WhereKey take a parameter's SQL type from it.
  std::vector<Column> columns_;
  // Field indexes of the primary key, in the key's order. Empty means that the record set cannot
  // be written.
  std::vector<int32_t> key_;
};

// The value of a driver-connect attribute in braces, a "}" doubled.
std::wstring Braced(const std::string& value) {
  // Inside braces a semicolon belongs to the value and does not end the attribute. The value a}b
  // becomes {a}}b}.
  std::wstring braced = L"{";
  for (wchar_t c : AnsiToWide(value)) {
    braced += c;
    if (c == L'}')
      braced += c;
  }
  return braced + L"}";
}

class OdbcConnection : public ConnectionPort {
 public:
  ~OdbcConnection() override { Close(); }

  void Open(const ConnectionSettings& settings) override {
    // The earlier connection ends even if the new one fails. The new link is local until it is
    // connected, so after a failure its destructor frees the handle and this port stays closed.
    Close();
    auto link = std::make_shared<OdbcLink>();
    SQLHENV env = Environment();
    Check(SQLAllocHandle(SQL_HANDLE_DBC, env, &link->dbc), SQL_HANDLE_ENV, env);
    std::wstring user = AnsiToWide(settings.userName);
    std::wstring password = AnsiToWide(settings.password);
    // SecureZeroMemory is used because the compiler may drop an ordinary clearing of memory that
    // is not read again.
    auto wipe = [&] { SecureZeroMemory(password.data(), password.size() * sizeof(wchar_t)); };
    SQLRETURN ret;
    if (settings.type == kAccessFile) {
      std::wstring text = L"DRIVER={Microsoft Access Driver (*.mdb)};DBQ=" +
                          Braced(settings.directory + "\\" + settings.dataSource) + L";UID=" +
                          Braced(settings.userName) + L";PWD=" + Braced(settings.password);
      // Without a window and with SQL_DRIVER_NOPROMPT the driver shows no dialog; missing details
      // make the call fail.
      ret = SQLDriverConnectW(link->dbc, nullptr, Wide(text), SQLSMALLINT(text.size()), nullptr, 0, nullptr,
                              SQL_DRIVER_NOPROMPT);
      SecureZeroMemory(text.data(), text.size() * sizeof(wchar_t));
    } else {
      // Type 0 names no data source: the driver manager refuses it with its own text.
      std::wstring source = settings.type == kOdbcSource ? AnsiToWide(settings.dataSource) : std::wstring();
      ret = SQLConnectW(link->dbc, Wide(source), SQLSMALLINT(source.size()), Wide(user), SQLSMALLINT(user.size()),
                        Wide(password), SQLSMALLINT(password.size()));
    }
    // Comes before Check, which may throw and would then skip it.
    wipe();
    Check(ret, SQL_HANDLE_DBC, link->dbc);
    link->open = true;
    link_ = std::move(link);
  }

  bool IsOpen() const override { return link_ && link_->open; }

  // Without a connection the answer is true. With one, only a clear Y from the driver makes the
  // source read-only; a failed query counts as writable.
  bool IsReadOnly() const override {
    if (!IsOpen())
      return true;
    SQLWCHAR answer[4] = {};
    SQLSMALLINT length = 0;
    SQLRETURN ret = SQLGetInfoW(link_->dbc, SQL_DATA_SOURCE_READ_ONLY, answer, sizeof answer, &length);
    return SQL_SUCCEEDED(ret) && answer[0] == L'Y';
  }

  std::vector<TableEntry> ListTables() override {
    if (!link_)
      throw DataError(kStateNotConnected, 0, {});
    Statement stmt(*link_);
    // With no catalog, schema, name or type given, the driver lists everything it knows, views and
    // system tables included where it has them.
    stmt.Check(SQLTablesW(stmt.get(), nullptr, 0, nullptr, 0, nullptr, 0, nullptr, 0));
    std::vector<TableEntry> tables;
    for (;;) {
      SQLRETURN ret = SQLFetch(stmt.get());
      if (ret == SQL_NO_DATA)
        break;
      stmt.Check(ret);
      std::wstring name, type;
      // Column 3 is the table's name and column 4 its type. An entry in which either is NULL is
      // left out.
      if (ReadText(stmt, 3, name) && ReadText(stmt, 4, type))
        tables.push_back({WideToAnsi(name), WideToAnsi(type)});
    }
    return tables;
  }

  std::unique_ptr<RecordSetPort> OpenRecordSet(SourceMode mode, const std::string& text) override {
    if (!link_)
      throw DataError(kStateNotConnected, 0, {});
    // Handing over the shared link lets the record set outlive this port.
    return std::make_unique<OdbcRecordSet>(link_, mode, text, IsReadOnly());
  }

  void Close() override {
    // Closes the link itself and does not just let go of it: record sets may still share it, and
    // must find it closed when they write.
    if (link_)
      link_->Close();
    link_.reset();
  }

 private:
  std::shared_ptr<OdbcLink> link_;
};

}  // namespace

std::unique_ptr<ConnectionPort> MakeOdbcConnection() { return std::make_unique<OdbcConnection>(); }

}  // namespace tolq::db
