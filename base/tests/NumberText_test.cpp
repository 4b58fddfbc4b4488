// Number texts in the target runtime's forms.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>

#include "NumberText.h"

namespace {

constexpr double kInfinity = std::numeric_limits<double>::infinity();

// Copies the bytes because arithmetic cannot reliably produce a NaN with a chosen sign and
// payload.
double FromBits(std::uint64_t bits) {
  double value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

const double kQuietNan = FromBits(0x7FF8000000000000ull);
// The lowest mantissa bit sets this value apart from kIndefinite, which has only the sign,
// exponent and quiet bits. The two have different texts.
const double kNegativeQuietNan = FromBits(0xFFF8000000000001ull);
const double kIndefinite = FromBits(0xFFF8000000000000ull);  // what 0.0 / 0.0 gives

TEST(NumberText, GeneralFormLikeTheRuntime) {
  struct Case {
    double value;
    int precision;
    const char* expected;
  } cases[] = {
      {0, 6, "0"},
      {1, 6, "1"},
      {-2.5, 6, "-2.5"},
      {0.1, 6, "0.1"},
      {1.0 / 3, 6, "0.333333"},
      {123456, 6, "123456"},
      {1234567, 6, "1.23457e+006"},
      {1e20, 6, "1e+020"},
      {-1e20, 6, "-1e+020"},
      {1e-5, 6, "1e-005"},
      {0.0001, 6, "0.0001"},
      {1e100, 6, "1e+100"},
      {1.5e-300, 6, "1.5e-300"},
      {3.14159265, 3, "3.14"},
      {3.14159265, 0, "3"},
      {kInfinity, 6, "1.#INF"},
      {-kInfinity, 6, "-1.#INF"},
      {kQuietNan, 6, "1.#QNAN"},
      {kNegativeQuietNan, 6, "-1.#QNAN"},
      {kIndefinite, 6, "-1.#IND"},
      {kInfinity, 3, "1.#J"},  // the runtime rounds its digit string "1#INF" like digits
      {kInfinity, 1, "1"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(tolq::FormatNumber(c.value, c.precision), c.expected) << c.value << " at " << c.precision;
}

TEST(NumberText, FixedFormLikeTheRuntime) {
  struct Case {
    double value;
    int decimals;
    const char* expected;
  } cases[] = {
      {2.5, 2, "2.50"},        {-0.125, 1, "-0.1"},      {1e20, 0, "100000000000000000000"},
      {kInfinity, 6, "1.#INF00"}, {-kInfinity, 2, "-1.#J"}, {kInfinity, 1, "1.$"},
      {kInfinity, 0, "1"},     {kIndefinite, 6, "-1.#IND00"}, {kQuietNan, 2, "1.#R"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(tolq::FormatFixed(c.value, c.decimals), c.expected) << c.value << " at " << c.decimals;
  // 301 digits, the point and two decimals make 304.
  EXPECT_EQ(tolq::FormatFixed(1e300, 2).size(), 304u) << "long texts are not cut";
  EXPECT_EQ(tolq::FormatInteger(-2147483648LL), "-2147483648");
}

// The count of characters read includes leading blanks: "  -1.5e3x" gives 2 + 6 = 8 and leaves the
// x. An exponent without digits is not consumed, so "1e+" reads 1.
TEST(NumberText, ParsingReadsWhatTheRuntimeReads) {
  struct Case {
    const char* text;
    std::size_t read;
    double value;
  } cases[] = {
      {"42", 2, 42},         {"  -1.5e3x", 8, -1500}, {"+.5", 3, 0.5},   {"7.", 2, 7},
      {"1e", 1, 1},          {"1e+", 1, 1},           {"2E-2", 4, 0.02}, {"1e+020", 6, 1e20},
      {"", 0, 0},            {"-", 0, 0},             {".", 0, 0},       {"abc", 0, 0},
      {"inf", 0, 0},         {"nan", 0, 0},           {"0x10", 1, 0},    {"1e999", 5, kInfinity},
      {"1.#INF", 6, kInfinity}, {"-1.#INF", 7, -kInfinity},
  };
  for (const Case& c : cases) {
    // Starts at -1 so that the rows expecting 0 prove the parser writes a zero even when it reads
    // nothing.
    double value = -1;
    EXPECT_EQ(tolq::ParseNumber(c.text, &value), c.read) << c.text;
    EXPECT_EQ(value, c.value) << c.text;
  }
  for (const char* text : {"1.#QNAN", "-1.#IND", "1.#SNAN"}) {
    double value = 0;
    EXPECT_EQ(tolq::ParseNumber(text, &value), std::strlen(text)) << text;
    EXPECT_TRUE(std::isnan(value)) << text;
  }
}

TEST(NumberText, WrittenTextsReadBack) {
  for (double value : {0.0, -2.5, 1e20, 1.5e-300, 123456.0, kInfinity, -kInfinity, kIndefinite}) {
    const std::string text = tolq::FormatNumber(value, 17);
    double back = 0;
    EXPECT_EQ(tolq::ParseNumber(text, &back), text.size()) << text;
    // Compares texts, since a NaN never equals itself.
    EXPECT_EQ(tolq::FormatNumber(back, 17), text);
  }
}

}  // namespace
