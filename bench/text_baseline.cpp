// The plain C++ baselines of text_bench, compiled apart so that the compiler cannot fold them
// into the measuring loop.
#include "text_baseline.h"

std::size_t BaselineReplaceAll(const std::string& text, const std::string& search, const std::string& with) {
  std::string result;
  result.reserve(text.size());
  std::size_t at = 0;
  for (std::size_t found; (found = text.find(search, at)) != std::string::npos; at = found + search.size()) {
    result.append(text, at, found - at);
    result += with;
  }
  result.append(text, at, std::string::npos);
  return result.size();
}

std::size_t BaselineSearch(const std::string& text, const std::string& search) {
  const std::size_t found = text.find(search);
  return found == std::string::npos ? 0 : found + 1;
}
