// The engine's user texts and data, from the resources of the module the engine is linked into
// (TolqEngine.rc: the engine DLL, or a program that links the engine directly).
#pragma once
#include <windows.h>

#include <string>
#include <string_view>

namespace tolq::engine {

// The text with the id of EngineRes.h; "" when the module has no such text.
std::string EngineText(UINT id);
// The bytes of the data resource (RCDATA) with the id of EngineRes.h, for as long as the
// module is loaded; empty when the module has none.
std::string_view EngineData(UINT id);

}  // namespace tolq::engine
