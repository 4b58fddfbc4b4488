// Texts the engine's records hold: zero-terminated copies on the C heap, freed with std::free.
//
//   symbol->infoText = CopyText(text);           // null for a null text or when memory runs out
//   slot = CopyTextOrAbort(loadedName);          // records read in place: never a missing text
#pragma once
#include <string_view>

namespace tolq::engine {

char* CopyText(const char* text);
char* CopyText(std::string_view text);

// For records that callers read in place, where a missing text would go unnoticed: ends the
// program when memory runs out. A null text still copies to null.
char* CopyTextOrAbort(const char* text);
char* CopyTextOrAbort(std::string_view text);

}  // namespace tolq::engine
