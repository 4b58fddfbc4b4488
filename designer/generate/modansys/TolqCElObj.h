// The framework classes that generated component classes derive from, and the library's
// entry points (CreateTolqObject, GetTolqObjectCount, LibraryDllMain, CLSID_TOLQ).
#pragma once
#include "Tolq.h"

#include "ElemObject.h"
#include "ElemObjectUI.h"
#include "ElemObjectUIWindow.h"
#include "LibraryServer.h"
#include "Module.h"

// The library's module, as generated code names it (menus, strings, property pages): read
// when used, since the module is known only once the library is loaded.
struct TolqModuleInstance {
  operator HINSTANCE() const { return tolq::ModuleInstance(); }
};
inline constexpr TolqModuleInstance hInst{};
