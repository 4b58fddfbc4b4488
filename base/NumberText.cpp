#include "NumberText.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace tolq {
namespace {

constexpr int kMaxPrecision = 340;  // beyond every digit a double has
constexpr int kExponentDigits = 3;

// The runtime's digit strings for values that are not finite, chosen by the bits.
const char* SpecialDigits(double value) {
  if (std::isinf(value))
    return "1#INF";
  std::uint64_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  constexpr std::uint64_t kQuietBit = std::uint64_t{1} << 51;
  constexpr std::uint64_t kMantissa = (std::uint64_t{1} << 52) - 1;
  constexpr std::uint64_t kSign = std::uint64_t{1} << 63;
  if (!(bits & kQuietBit))
    return "1#SNAN";
  if ((bits & kSign) && (bits & kMantissa) == kQuietBit)
    return "1#IND";
  return "1#QNAN";
}

// `count` characters of the digit string (zeros behind it), rounded on the next one the way
// the runtime rounds digits: a next character of '5' or above raises the last kept one.
std::string RoundedDigits(const char* digits, int count) {
  std::string kept;
  const std::size_t length = std::strlen(digits);
  for (int i = 0; i <= count; ++i)
    kept += static_cast<std::size_t>(i) < length ? digits[i] : '0';
  const char next = kept.back();
  kept.pop_back();
  if (next >= '5') {
    int at = count - 1;
    while (at > 0 && kept[at] == '9')
      kept[at--] = '0';
    ++kept[at];
  }
  return kept;
}

std::string SpecialText(double value, int digitsAfterPoint, bool trimZeros) {
  const std::string digits = RoundedDigits(SpecialDigits(value), 1 + digitsAfterPoint);
  std::string text = std::signbit(value) ? "-" : "";
  text += digits[0];
  std::string fraction = digits.substr(1);
  if (trimZeros)
    while (!fraction.empty() && fraction.back() == '0')
      fraction.pop_back();
  if (!fraction.empty())
    text += '.' + fraction;
  return text;
}

// The exponent of "%e"/"%g" texts with at least three digits, as the runtime writes it.
std::string WidenExponent(std::string text) {
  const std::size_t e = text.find_first_of("eE");
  if (e == std::string::npos || e + 1 >= text.size())
    return text;
  const std::size_t digitsAt = e + 2;  // behind the sign
  const std::size_t digits = text.size() - digitsAt;
  if (digits < kExponentDigits)
    text.insert(digitsAt, kExponentDigits - digits, '0');
  return text;
}

std::string Printed(const char* format, int precision, double value) {
  const int length = std::snprintf(nullptr, 0, format, precision, value);
  if (length <= 0)
    return std::string();
  std::string text(static_cast<std::size_t>(length) + 1, '\0');
  std::snprintf(text.data(), text.size(), format, precision, value);
  text.pop_back();
  return text;
}

int Clamped(int precision) { return precision < 0 ? 6 : precision > kMaxPrecision ? kMaxPrecision : precision; }

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

std::string FormatNumber(double value, int precision) {
  precision = Clamped(precision);
  if (precision == 0)
    precision = 1;
  if (!std::isfinite(value))
    return SpecialText(value, precision - 1, true);
  return WidenExponent(Printed("%.*g", precision, value));
}

std::string FormatFixed(double value, int decimals) {
  decimals = Clamped(decimals);
  if (!std::isfinite(value))
    return SpecialText(value, decimals, false);
  return Printed("%.*f", decimals, value);
}

std::string FormatInteger(long long value) {
  char text[24];
  std::snprintf(text, sizeof text, "%lld", value);
  return text;
}

std::size_t ParseNumber(std::string_view text, double* value) {
  *value = 0;
  std::size_t at = 0;
  while (at < text.size() && (text[at] == ' ' || (text[at] >= '\t' && text[at] <= '\r')))
    ++at;
  const std::size_t start = at;
  if (at < text.size() && (text[at] == '+' || text[at] == '-'))
    ++at;
  const bool negative = at > start && text[start] == '-';

  // The runtime's texts of values that are not finite: "1.#" and a name.
  if (text.substr(at, 3) == "1.#") {
    struct Special {
      std::string_view name;
      double value;
    };
    const Special specials[] = {{"INF", std::numeric_limits<double>::infinity()},
                                {"QNAN", std::numeric_limits<double>::quiet_NaN()},
                                {"SNAN", std::numeric_limits<double>::signaling_NaN()},
                                {"IND", std::numeric_limits<double>::quiet_NaN()}};
    for (const Special& s : specials)
      if (text.substr(at + 3, s.name.size()) == s.name) {
        *value = negative ? -s.value : s.value;
        return at + 3 + s.name.size();
      }
  }

  std::size_t digits = 0;
  while (at < text.size() && IsDigit(text[at]))
    ++at, ++digits;
  if (at < text.size() && text[at] == '.') {
    ++at;
    while (at < text.size() && IsDigit(text[at]))
      ++at, ++digits;
  }
  if (digits == 0)
    return 0;
  if (at < text.size() && (text[at] == 'e' || text[at] == 'E')) {
    std::size_t exponent = at + 1;
    if (exponent < text.size() && (text[exponent] == '+' || text[exponent] == '-'))
      ++exponent;
    if (exponent < text.size() && IsDigit(text[exponent])) {
      while (exponent < text.size() && IsDigit(text[exponent]))
        ++exponent;
      at = exponent;
    }
  }
  // Only the checked characters reach strtod, so none of its own extra forms can apply.
  const std::string number(text.substr(start, at - start));
  *value = std::strtod(number.c_str(), nullptr);
  return at;
}

}  // namespace tolq
