/*
 * Creates the library's elements by type number, keeps the state they share and builds coloured
 * format names. The count of display components governs the connection pool: AddDisplayComponent
 * raises it, RemoveDisplayComponent lowers it and closes the pool's connections at zero, so the
 * calls have to come in pairs.
 */
#include "DBLibrary.h"

#include <cstring>
#include <new>
#include <string>

#include "DBConnection.h"
#include "DBErrorInfo.h"
#include "FieldValue.h"
#include "NavButtons.h"
#include "RecordDisplay.h"
#include "RecordMaintenance.h"
#include "TableDisplay.h"

namespace tolq::db {

namespace {
int displayComponents = 0;
}  // namespace

// An unknown number leaves *element untouched, so a caller checks the result first and then the
// pointer for null.
HRESULT CreateDBElement(int type, CElemObjectUnknown** element) {
  switch (type) {
    case kTypeTableDisplay: *element = new (std::nothrow) CDBAnzeigeTabelle; return S_OK;
    case kTypeRecordDisplay: *element = new (std::nothrow) CDBAnzeigeDatensatz; return S_OK;
    case kTypeFieldValue: *element = new (std::nothrow) CFieldValueInternal; return S_OK;
    case kTypeRecordMaintenance: *element = new (std::nothrow) CDBPflegeDatensatz; return S_OK;
    case kTypeErrorInfo: *element = new (std::nothrow) CDBErrorInfo; return S_OK;
    case kTypeNavigator: *element = new (std::nothrow) CNavButtons; return S_OK;
    default: return E_FAIL;
  }
}

BOOL DBLibraryMain(HINSTANCE instance, DWORD reason) {
  if (reason == DLL_PROCESS_ATTACH) {
    displayComponents = 0;
    RegisterNavigatorClass(instance);
  } else if (reason == DLL_PROCESS_DETACH) {
    UnregisterNavigatorClass(instance);
  }
  return TRUE;
}

CConnectionPool& LibraryPool() {
  // Built at the first call rather than when the library is loaded.
  static CConnectionPool pool;
  return pool;
}

void AddDisplayComponent() { ++displayComponents; }

void RemoveDisplayComponent() {
  // Keeps the count from going below zero, after which a later Add would no longer match the
  // number of live components.
  if (displayComponents > 0)
    --displayComponents;
  if (displayComponents == 0)
    LibraryPool().CloseAll();
}

int DisplayComponentCount() { return displayComponents; }

char* BuildFormatName(char* base, SAFEARRAY* formats) {
  // Arrays are read by their own bounds, which need not start at 0. One without elements gives the
  // base followed by " ()".
  LONG lower = 0, upper = -1;
  if (!base || !formats || FAILED(SafeArrayGetLBound(formats, 1, &lower)) ||
      FAILED(SafeArrayGetUBound(formats, 1, &upper)))
    return base;
  try {
    std::string name(base);
    name += " (";
    for (LONG i = lower; i <= upper; ++i) {
      LONG index = i;
      // SafeArrayGetElement copies a whole element here, so the array has to hold 4-byte integers.
      int32_t format = 0;
      if (FAILED(SafeArrayGetElement(formats, &index, &format)))
        continue;
      const char* word = nullptr;
      switch (format) {
        case FORMAT_BOOL: word = "grau"; break;
        case FORMAT_FLOAT: word = "blau"; break;
        case FORMAT_INTEGER: word = "rot"; break;
        // The escape ends after FC because n is no hexadecimal digit.
        case FORMAT_STRING: word = "gr\xFCn"; break;
        default: break;
      }
      if (!word)
        continue;
      if (i != lower)
        name += ", ";
      name += word;
    }
    name += ")";
    char* result = new char[name.size() + 1];
    std::memcpy(result, name.c_str(), name.size() + 1);
    return result;
  } catch (const std::bad_alloc&) {
    // A caller compares the result with base: only a different pointer is a new text to free.
    return base;
  }
}

}  // namespace tolq::db
