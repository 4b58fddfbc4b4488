// The picture of the seven-segment display: the text to show, the layout of its digit
// positions, the walk that places each character, and the glyphs (seven segments, the signs
// "-", "+" and "e", points and colons).
//
// Layout, walk and patterns are pure; DrawLed paints them into any device context.
#pragma once
#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

namespace tolq::pview {

enum class LedKind : std::int32_t { kInteger = 0, kFloat = 1, kText = 2 };
enum class FloatFormat : std::int16_t { kVariable = 0, kFixed = 1 };

// The longest text the display forms.
inline constexpr std::size_t kMaxLedText = 255;

// The text shown for a value of the kind (cut to kMaxLedText characters).
std::string LedText(LedKind kind, std::int32_t integer, double number, FloatFormat format, int decimals,
                    const std::string* text);

struct LedLayout {
  bool drawable;   // false: fewer than one position or a cell of no width; background only
  long long cell;  // width of one position including its gap
  long long width; // of a digit's box
  long long top, bottom;
};
LedLayout ComputeLedLayout(int width, int height, long long positions, long long minDistance);

// One placed character: a glyph in the box at x, or a point or colon drawn for the box at x.
enum class LedMarkKind { kGlyph, kPoint, kColon };
struct LedMark {
  long long x;
  char ch;
  LedMarkKind kind;
  bool operator==(const LedMark&) const = default;
};
std::vector<LedMark> WalkLedText(const std::string& text, const LedLayout& layout, long long positions,
                                 long long minDistance, bool rightAligned);

// The lit segments of a character, one bit per segment in drawing order: f, e, a, g, d, b, c
// (bit 0 = f). Every character without a pattern of its own is a small o (c, d, e, g).
unsigned LedDigitPattern(char ch);
enum LedSegmentBit : unsigned {
  kSegF = 1u << 0,
  kSegE = 1u << 1,
  kSegA = 1u << 2,
  kSegG = 1u << 3,
  kSegD = 1u << 4,
  kSegB = 1u << 5,
  kSegC = 1u << 6,
};

// The stroke thickness of the glyphs for a box from top to bottom.
int LedStroke(int top, int bottom);

struct LedColors {
  COLORREF background, lit, unlit;
};
void DrawLed(HDC dc, int width, int height, const std::string& text, long long positions, long long minDistance,
             bool rightAligned, const LedColors& colors);

}  // namespace tolq::pview
