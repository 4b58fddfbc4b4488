// The boundary of the layer's operations: running out of memory leaves as DBE_OUT_OF_MEMORY,
// so that callers catch only DataError and eDBError.
#pragma once
#include <new>

#include "DBError.h"

namespace tolq::db {

template <class Operation>
auto Guarded(Operation operation) -> decltype(operation()) {
  try {
    return operation();
  } catch (const std::bad_alloc&) {
    throw DBE_OUT_OF_MEMORY;
  }
}

}  // namespace tolq::db
