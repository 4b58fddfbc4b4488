// The ports on ODBC: a connection by data source (or, for an MS Access file, by driver) and
// a record set that reads the whole result into its own rows when it opens, so that BOF and
// EOF, bookmarks, record states, the record count and the filter behave alike on every
// driver. Writes are parameterised statements on the table's primary key; a table without
// one, and every command result, is read-only. Every call is the wide one: texts cross
// between the ANSI code page and UTF-16 here.
#pragma once
#include <memory>

#include "DataPorts.h"

namespace tolq::db {

std::unique_ptr<ConnectionPort> MakeOdbcConnection();

}  // namespace tolq::db
