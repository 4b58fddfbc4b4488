// The engine's user texts, from the string table of the module the engine is linked into
// (TolqEngine.rc: the engine DLL, or a program that links the engine directly).
#pragma once
#include <windows.h>

#include <string>

namespace tolq::engine {

// The text with the id of EngineRes.h; "" when the module has no such text.
std::string EngineText(UINT id);

}  // namespace tolq::engine
