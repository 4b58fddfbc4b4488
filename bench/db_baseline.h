// The plain ODBC loops of db_fetch_bench, compiled apart so that the compiler cannot fold them
// into the measuring code.
#pragma once
#include <cstdint>
#include <string>

// Connects to the data source, runs every statement of `statements` (separated by ";\n")
// and disconnects; false (with the driver's text in `error`) at the first failure.
bool BaselineRun(const std::string& source, const std::string& user, const std::string& password,
                 const std::string& statements, std::string& error);

// Connects, runs the query with SQLExecDirectW, fetches every row with SQLFetch and reads
// every column as text with SQLGetData; returns the rows read (-1 on a failure) and adds the
// texts' lengths to `checksum`.
std::int64_t BaselineFetch(const std::string& source, const std::string& user, const std::string& password,
                           const std::string& query, std::int64_t& checksum);
