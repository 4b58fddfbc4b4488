// The stored settings of the seven-segment display: its 120-byte block LedSettings, laid
// out as it is stored (little-endian), and its named colours.
#pragma once
#include <windows.h>

#include <cstddef>
#include <cstdint>

namespace tolq::pview {

// A field followed by "Copy" is its snapshot while the sheet is open.
struct LedSettings {
  char version[16];
  std::int32_t intValue;
  std::int32_t intValueCopy;
  double floatValue;
  double floatValueCopy;
  std::uint32_t textSlot;      // stored: nonzero when a text record follows the block
  std::uint32_t textCopySlot;  // written as 0
  std::int32_t kind;           // LedKind
  std::int32_t kindCopy;
  std::int32_t positions;
  std::int32_t positionsCopy;
  std::int32_t decimals;
  std::int32_t decimalsCopy;
  std::int16_t floatFormat;    // FloatFormat
  std::int16_t floatFormatCopy;
  std::int32_t exStyle;
  std::int32_t exStyleCopy;
  std::uint32_t windowSlot;    // written as 0; a stored value is never used
  std::int32_t framePick;
  std::int32_t framePickCopy;
  std::int32_t visible;
  std::int32_t visibleCopy;
  std::int32_t rightAligned;
  std::int32_t rightAlignedCopy;
  std::int32_t minDistance;
  std::int32_t minDistanceCopy;
};
static_assert(sizeof(LedSettings) == 120);
static_assert(offsetof(LedSettings, intValue) == 16 && offsetof(LedSettings, floatValue) == 24 &&
              offsetof(LedSettings, textSlot) == 40 && offsetof(LedSettings, kind) == 48 &&
              offsetof(LedSettings, positions) == 56 && offsetof(LedSettings, decimals) == 64 &&
              offsetof(LedSettings, floatFormat) == 72 && offsetof(LedSettings, floatFormatCopy) == 74 &&
              offsetof(LedSettings, exStyle) == 76 && offsetof(LedSettings, windowSlot) == 84 &&
              offsetof(LedSettings, framePick) == 88 && offsetof(LedSettings, visible) == 96 &&
              offsetof(LedSettings, rightAligned) == 104 && offsetof(LedSettings, minDistance) == 112 &&
              offsetof(LedSettings, minDistanceCopy) == 116);

LedSettings DefaultLedSettings();

enum LedColor : int { kLedBackground, kLedLit, kLedUnlit, kLedColorCount };
extern const COLORREF kLedDefaultColors[kLedColorCount];

inline constexpr int kMaxDecimals = 10;

}  // namespace tolq::pview
