// Number texts in the forms of the target platform's C runtime, for every text the system
// shows or sends.
//
//   FormatNumber(1e20)                  "1e+020"    (printf "%g": at least three exponent digits)
//   FormatNumber(0.1, 3)                "0.1"       ("%.3g")
//   FormatFixed(2.5, 2)                 "2.50"      ("%.2f")
//   FormatNumber(HUGE_VAL)              "1.#INF"    (-1.#INF, 1.#QNAN, -1.#QNAN, -1.#IND, 1.#SNAN)
//   FormatInteger(-42)                  "-42"
//   ParseNumber(" -1.5e3x", &value)     4 + 3 characters read, value -1500
//
// Infinities and not-a-number values are written as the runtime writes them: the digit
// string "1#INF", "1#QNAN", "1#SNAN" or "1#IND" (the negative quiet NaN that invalid
// operations produce) is cut to the precision and rounded like digits, so that "%.2f" of an
// infinity gives "1.#J" and "%.1f" gives "1.$", exactly as there.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

namespace tolq {

// "%.*g" (precision 0 counts as 1).
std::string FormatNumber(double value, int precision = 6);
// "%.*f".
std::string FormatFixed(double value, int decimals = 6);
std::string FormatInteger(long long value);

// Reads a number from the start of the text as the runtime's strtod does: leading white
// space, a sign, digits with an optional decimal point, an optional exponent ("e" or "E",
// sign, digits). The runtime's own texts for infinities and not-a-number ("1.#INF",
// "-1.#IND", ...) read back as those values. No "inf", "nan" or hexadecimal forms.
// Returns the characters read (0 when the text does not start with a number; *value is then
// 0). A value beyond the range of double reads as an infinity.
std::size_t ParseNumber(std::string_view text, double* value);

}  // namespace tolq
