// Test support: the editing records of a level (symbol, vendor texts, comments, tab positions,
// node list, drawn connections) as text, so that two levels that describe alike hold the same
// records byte for byte; and a small BMP file image for symbols.
#pragma once
#include <ostream>
#include <string>
#include <vector>

#include "Model.h"

namespace tolq::engine::testing {

void DescribeRecords(std::ostream& out, const Diagram& level);
// DescribeRecords of the level and of every level inside it.
std::string DescribeAllRecords(const Diagram& level);

// A w x h BMP file image (24 bits per pixel) whose pixels depend on `seed`.
std::vector<BYTE> TestBmp(int w, int h, int seed);

}  // namespace tolq::engine::testing
