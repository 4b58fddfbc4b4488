// The module (DLL or program) that this copy of the framework is linked into, and the
// texts of its string table.
#pragma once
#include <windows.h>

#include <string>

namespace tolq {

// Instance handle of the module that contains the calling framework code; its resources
// hold the framework's dialogs and texts next to the module's own.
HINSTANCE ModuleInstance();

// A text of the module's string table ("" when the id is missing).
std::string LoadText(UINT id);

}  // namespace tolq
