// The text forms in which the process-visualisation components take and answer their
// properties by id:
//
//   flags     exactly "TRUE" or "FALSE" (case matters; any other text changes nothing)
//   colours   "r,g,b": at most three comma-separated decimal parts, each clamped to 0..255,
//             missing parts 0; from the third comma on the text is ignored; answered "r,g,b"
//   numbers   read into single precision and kept as a double ("0.1" answers "0.1");
//             answered in the runtime's "%g" form ("1e+020", "1.#INF")
//   integers  leading blanks, an optional sign, decimal digits (0 when there are none)
//
// A text is never read past its terminating zero, whatever its length field says.
#pragma once
#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <string>

namespace tolq::pview {

enum class FlagText { kTrue, kFalse, kOther };

// The flag a text names; kOther for a null text.
FlagText ReadFlag(const char* text);
// A flag field set from "TRUE" or "FALSE"; any other text leaves it.
void SetFlag(std::int32_t* field, const char* text);
// The colour of a colour text of `length` characters (cut at the text's zero; a negative
// length reads nothing).
COLORREF ReadColor(const char* text, int length);
// The number at the start of the text as a single-precision value, widened; 0 when the
// text holds no number. Beyond single precision's range it reads as an infinity.
double ReadSingle(const char* text);
// The same, telling whether a number was read: the characters read (0: *value unchanged).
std::size_t ReadSingleFrom(const char* text, double* value);
// The decimal integer at the start of the text (saturated to the range of int).
int ReadInteger(const char* text);

std::string FlagAnswer(bool on);
std::string ColorAnswer(COLORREF color);
std::string NumberAnswer(double value);
std::string IntegerAnswer(long long value);

}  // namespace tolq::pview
