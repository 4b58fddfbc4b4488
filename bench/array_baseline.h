// The plain C++ baselines of array_bench, compiled apart so that the compiler cannot fold
// them into the measuring loops.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// A copy of `count` integers; returns a sum over the copy.
std::int64_t BaselineStoreIntegers(const std::int32_t* values, std::size_t count);
// The elements of `values` that the 1-based `indices` select (invalid ones dropped); returns
// a sum over the selection.
std::int64_t BaselineSubArray(const std::vector<std::int32_t>& values, const std::vector<std::int32_t>& indices);
// A copy of `count` texts into one buffer, as the array component keeps them; returns the
// sum of the copies' lengths.
std::int64_t BaselineStoreTexts(const char* const* texts, std::size_t count);
