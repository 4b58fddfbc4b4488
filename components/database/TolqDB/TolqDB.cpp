// The library entry points of TolqDB.
#include "DBLibrary.h"
#include "framework/LibraryServer.h"

// A const at namespace scope has internal linkage in C++; extern makes this definition visible to
// other translation units.
extern const CLSID CLSID_TOLQ = CLSID_TolqDB;

HRESULT CreateTolqObject(int type, CElemObjectUnknown** element) { return tolq::db::CreateDBElement(type, element); }

int GetTolqObjectCount() { return tolq::db::kDBClassCount; }

BOOL LibraryDllMain(HINSTANCE instance, DWORD reason, LPVOID) { return tolq::db::DBLibraryMain(instance, reason); }
