/*
 * Loads texts and raw data from the resources of whichever module contains this code, found
 * through the address of one of its own functions.
 */
#include "EngineTexts.h"

namespace tolq::engine {

namespace {

HMODULE EngineModule() {
  static const HMODULE module = [] {
    HMODULE self = nullptr;
    // The unchanged reference count means there is no module handle to free later.
    GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCSTR>(&EngineModule), &self);
    return self;
  }();
  return module;
}

}  // namespace

std::string EngineText(UINT id) {
  // Longer texts are cut to 255 characters.
  char text[256];
  const int length = LoadStringA(EngineModule(), id, text, sizeof text);
  return std::string(text, length > 0 ? length : 0);
}

std::string_view EngineData(UINT id) {
  HRSRC found = FindResourceA(EngineModule(), MAKEINTRESOURCEA(id), RT_RCDATA);
  HGLOBAL loaded = found ? LoadResource(EngineModule(), found) : nullptr;
  const void* bytes = loaded ? LockResource(loaded) : nullptr;
  if (!bytes)
    return {};
  return std::string_view(static_cast<const char*>(bytes), SizeofResource(EngineModule(), found));
}

}  // namespace tolq::engine
