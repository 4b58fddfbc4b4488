// Texts that records hold: zero-terminated copies on the C heap, freed with std::free.
//
//   symbol->infoText = CopyText(text);           // null for a null text or when memory runs out
//   if (!AssignText(names->name, newName)) ...   // the one way a text slot takes a new text
#pragma once
#include <string_view>

namespace tolq {

char* CopyText(const char* text);
char* CopyText(std::string_view text);

// The one way a record's text slot takes a new text (not "ReplaceText": the Windows headers
// define that as a macro). Frees the slot's text and stores a copy of `text`. A null or
// empty text leaves the slot null: no record holds an empty text, readers take a null text
// as empty. False when memory ran out: the slot is then null as well, and a load or copy
// that needs the text gives up (the half-built record is discarded, never read).
bool AssignText(char*& slot, const char* text);
bool AssignText(char*& slot, std::string_view text);

}  // namespace tolq
