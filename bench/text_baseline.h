// Plain C++ forms of the text functions that text_bench measures.
#pragma once
#include <cstddef>
#include <string>

// The length of the text with every occurrence of `search` replaced.
std::size_t BaselineReplaceAll(const std::string& text, const std::string& search, const std::string& with);
// 1-based position of the first occurrence, 0 when there is none.
std::size_t BaselineSearch(const std::string& text, const std::string& search);
