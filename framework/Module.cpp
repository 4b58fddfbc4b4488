/*
 * Finds the module this code is linked into and loads texts from its string table.
 */
#include "Module.h"

namespace tolq {

HINSTANCE ModuleInstance() {
  // Looked up by this function's address, since a null module name would give the program.
  static const HINSTANCE instance = [] {
    HMODULE module = nullptr;
    GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCSTR>(&ModuleInstance), &module);
    return module;
  }();
  return instance;
}

std::string LoadText(UINT id) {
  char buffer[1024];
  int length = LoadStringA(ModuleInstance(), id, buffer, sizeof buffer);
  return std::string(buffer, length > 0 ? length : 0);
}

}  // namespace tolq
