/*
 * The pointer overloads filter out null before handing over to the string_view ones, since a view
 * cannot be built from null.
 */
#include "TextCopy.h"

#include <cstdlib>
#include <cstring>

namespace tolq::engine {

char* CopyText(std::string_view text) {
  // A view need not end in zero, so "abc" takes 4 bytes.
  char* copy = static_cast<char*>(std::malloc(text.size() + 1));
  if (!copy)
    return nullptr;
  std::memcpy(copy, text.data(), text.size());
  copy[text.size()] = '\0';
  return copy;
}

char* CopyText(const char* text) { return text ? CopyText(std::string_view(text)) : nullptr; }

char* CopyTextOrAbort(std::string_view text) {
  char* copy = CopyText(text);
  if (!copy)
    std::abort();
  return copy;
}

char* CopyTextOrAbort(const char* text) { return text ? CopyTextOrAbort(std::string_view(text)) : nullptr; }

}  // namespace tolq::engine
