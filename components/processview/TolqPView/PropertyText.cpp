/*
 * Converts property texts to flags, colours and numbers, and values back to answer texts. The
 * readers raise no error: unusable text gives kOther, zero or black, or leaves the target as it
 * was, and integers too large for their range are clamped. IntegerIn does the digit work for both
 * colours and integers.
 */
#include "PropertyText.h"

#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>

#include "base/NumberText.h"

namespace tolq::pview {

// The match is exact, so "true" or "TRUE " gives kOther.
FlagText ReadFlag(const char* text) {
  if (!text)
    return FlagText::kOther;
  if (std::strcmp(text, "TRUE") == 0)
    return FlagText::kTrue;
  if (std::strcmp(text, "FALSE") == 0)
    return FlagText::kFalse;
  return FlagText::kOther;
}

void SetFlag(std::int32_t* field, const char* text) {
  const FlagText flag = ReadFlag(text);
  if (flag != FlagText::kOther)
    *field = flag == FlagText::kTrue ? 1 : 0;
}

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

// The integer at text[0..length), the rules of ReadInteger.
long long IntegerIn(const char* text, std::size_t length) {
  std::size_t i = 0;
  while (i < length && IsBlank(text[i]))
    ++i;
  bool negative = false;
  if (i < length && (text[i] == '+' || text[i] == '-'))
    negative = text[i++] == '-';
  long long value = 0;
  constexpr long long kCap = 1LL << 40;  // far beyond int, far below overflow
  // Once the cap is reached, further digits are skipped without being added; the value is then far
  // outside int and Clamp turns it into the limit.
  for (; i < length && text[i] >= '0' && text[i] <= '9'; ++i)
    if (value < kCap)
      value = value * 10 + (text[i] - '0');
  return negative ? -value : value;
}

int Clamp(long long value, long long low, long long high) {
  return static_cast<int>(value < low ? low : value > high ? high : value);
}

}  // namespace

COLORREF ReadColor(const char* text, int length) {
  if (!text || length <= 0)
    return RGB(0, 0, 0);
  // The length may or may not include a closing zero, so the text ends at whichever comes first.
  const void* zero = std::memchr(text, 0, static_cast<std::size_t>(length));
  const std::size_t usable = zero ? static_cast<std::size_t>(static_cast<const char*>(zero) - text)
                                  : static_cast<std::size_t>(length);
  // Parts that are missing stay 0 and the others are clamped: "300,-5,7" gives 255, 0, 7 and
  // "10,20" gives 10, 20, 0.
  int parts[3] = {0, 0, 0};
  std::size_t from = 0;
  for (int part = 0; part < 3 && from <= usable; ++part) {
    std::size_t to = from;
    while (to < usable && text[to] != ',')
      ++to;
    parts[part] = Clamp(IntegerIn(text + from, to - from), 0, 255);
    if (to >= usable)
      break;
    from = to + 1;
  }
  return RGB(parts[0], parts[1], parts[2]);
}

std::size_t ReadSingleFrom(const char* text, double* value) {
  if (!text)
    return 0;
  double read = 0.0;
  const std::size_t used = ParseNumber(text, &read);
  // *value is left untouched when no number is found, which PageNumbers::Read relies on.
  if (used == 0)
    return 0;
  // Converting a finite double beyond the float range is undefined, so it becomes an infinity of
  // the same sign, as with 1e39. Other values are rounded to float precision.
  if (std::isfinite(read) && std::fabs(read) > FLT_MAX)
    *value = std::copysign(std::numeric_limits<double>::infinity(), read);
  else
    *value = static_cast<double>(static_cast<float>(read));
  return used;
}

double ReadSingle(const char* text) {
  double value = 0.0;
  ReadSingleFrom(text, &value);
  return value;
}

int ReadInteger(const char* text) {
  if (!text)
    return 0;
  return Clamp(IntegerIn(text, std::strlen(text)), std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
}

std::string FlagAnswer(bool on) { return on ? "TRUE" : "FALSE"; }

std::string ColorAnswer(COLORREF color) {
  return FormatInteger(GetRValue(color)) + "," + FormatInteger(GetGValue(color)) + "," +
         FormatInteger(GetBValue(color));
}

std::string NumberAnswer(double value) { return FormatNumber(value); }

std::string IntegerAnswer(long long value) { return FormatInteger(value); }

}  // namespace tolq::pview
