/*
 * Makes malloc copies of texts and puts them into slots that own them.
 */
#include "TextCopy.h"

#include <cstdlib>
#include <cstring>

namespace tolq {

char* CopyText(std::string_view text) {
  char* copy = static_cast<char*>(std::malloc(text.size() + 1));
  if (!copy)
    return nullptr;
  std::memcpy(copy, text.data(), text.size());
  copy[text.size()] = '\0';
  return copy;
}

char* CopyText(const char* text) { return text ? CopyText(std::string_view(text)) : nullptr; }

bool AssignText(char*& slot, std::string_view text) {
  // The old text goes first, so the new one must not point into it.
  std::free(slot);
  slot = text.empty() ? nullptr : CopyText(text);
  // A null slot counts as success only for an empty text.
  return text.empty() || slot;
}

bool AssignText(char*& slot, const char* text) { return AssignText(slot, std::string_view(text ? text : "")); }

}  // namespace tolq
