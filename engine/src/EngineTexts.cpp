#include "EngineTexts.h"

namespace tolq::engine {

std::string EngineText(UINT id) {
  static const HMODULE module = [] {
    HMODULE self = nullptr;
    GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCSTR>(&EngineText), &self);
    return self;
  }();
  char text[256];
  const int length = LoadStringA(module, id, text, sizeof text);
  return std::string(text, length > 0 ? length : 0);
}

}  // namespace tolq::engine
