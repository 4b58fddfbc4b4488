// TolqDB, the database library: its identifier, its catalogue by type number and the
// library-wide state (the count of live display components, the navigator's window class).
#pragma once
#include <windows.h>
#include <oleauto.h>

#include "framework/ElemObject.h"

// {8178EE37-3A32-4AFE-A3D8-EA144E610AB8}
inline constexpr CLSID CLSID_TolqDB = {0x8178EE37, 0x3A32, 0x4AFE, {0xA3, 0xD8, 0xEA, 0x14, 0x4E, 0x61, 0x0A, 0xB8}};

namespace tolq::db {

enum DBType {
  kTypeTableDisplay = 1,
  kTypeRecordDisplay = 3,
  kTypeFieldValue = 4,
  kTypeRecordMaintenance = 5,
  kTypeErrorInfo = 6,
  kTypeNavigator = 7,
};
inline constexpr int kDBClassCount = 6;

// The element of a catalogue type: S_OK (null when memory ran out), E_FAIL for a number
// without a class here.
HRESULT CreateDBElement(int type, CElemObjectUnknown** element);

// Attach: no display component lives, the navigator's class is registered; detach
// unregisters it. Returns TRUE.
BOOL DBLibraryMain(HINSTANCE instance, DWORD reason);

// The live display components. When the last one goes, the connection pool is closed.
void AddDisplayComponent();
void RemoveDisplayComponent();
int DisplayComponentCount();
// The connection pool the components of the library share.
class CConnectionPool;
CConnectionPool& LibraryPool();

// `base` followed by " (", one colour word per format id of the array ("grau" bool, "blau"
// Float, "rot" Integer, "grün" String; other ids none) joined by ", ", and ")". Returns `base`
// itself when the array's bounds cannot be read or memory runs out; otherwise a new text the
// caller frees with delete[].
char* BuildFormatName(char* base, SAFEARRAY* formats);

}  // namespace tolq::db
