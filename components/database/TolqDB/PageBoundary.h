// The edge between the library's windows (pages, dialogs, window procedures) and the data
// layer: what the layer throws is shown to the user here and goes no further.
#pragma once
#include <new>
#include <string>

#include "DBError.h"
#include "DataPorts.h"

namespace tolq::db {

// Runs `operation`; a failure of the data layer is shown in the database error box as code
// 100 with its description, an eDBError with its code. Running out of memory shows nothing
// (the value concerned stays as it was). False when the operation did not end normally.
template <class Operation>
bool ShowingDatabaseErrors(Operation operation) {
  try {
    operation();
    return true;
  } catch (const DataError& error) {
    std::string description;
    try {
      description = GetErrorDescription(error);
    } catch (const std::bad_alloc&) {
    }
    ShowDatabaseError(DBE_DATA_LAYER, description.c_str());
  } catch (eDBError code) {
    ShowDatabaseError(code, "");
  } catch (const std::bad_alloc&) {
  }
  return false;
}

}  // namespace tolq::db
