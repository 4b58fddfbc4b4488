// The stored settings of the fill-level indicator: its property block FSTANDPROPS, laid
// out as it is stored (440 bytes, little-endian), and its named colours.
#pragma once
#include <windows.h>

#include <cstddef>
#include <cstdint>

namespace tolq::pview {

enum class EmptyMode : std::int32_t { kSolid = 0, kTranslucent = 1, kNotDrawn = 2 };
enum class ColumnType : std::int32_t { kFlat = 0, kCylinder = 1 };
enum class ScaleSide : std::int32_t { kLeft = 0, kRight = 1 };

// A field followed by "Copy" is the saved copy of the field before it (Cancel of the sheet).
struct FStandProps {
  char version[16];
  double minValue;
  double maxValue;
  double value;
  std::int32_t filledLine;   // a: outline width of the filled part
  std::int32_t emptyLine;    // b: outline width of the empty part
  std::int32_t emptyMode;    // EmptyMode
  std::int32_t marginX;      // c
  std::int32_t marginY;      // d
  std::int32_t depth;
  double minValueCopy, maxValueCopy, valueCopy;
  std::int32_t filledLineCopy, emptyLineCopy, emptyModeCopy, marginXCopy, marginYCopy;
  std::int32_t depthCopy;
  std::int32_t exStyle;
  std::int32_t labels;
  std::int32_t labelsCopy;
  std::int32_t framePick;
  std::int32_t exStyleCopy;
  std::int32_t framePickCopy;
  std::uint32_t windowSlot;  // written as 0; a stored value is never used
  std::int32_t visible;
  std::int32_t visibleCopy;
  std::int32_t columnType;   // ColumnType
  std::int32_t columnTypeCopy;
  std::int32_t lowerRange;
  std::int32_t lowerRangeCopy;
  std::int32_t upperRange;
  std::int32_t upperRangeCopy;
  std::int32_t padding;
  double lowerTop;           // upper bound of the lower range
  double lowerTopCopy;
  double upperBottom;        // lower bound of the upper range
  double upperBottomCopy;
  std::int32_t upperLine;
  std::int32_t upperLineCopy;
  std::int32_t lowerLine;
  std::int32_t lowerLineCopy;
  std::int32_t scale;
  std::int32_t scaleCopy;
  std::int32_t scaleLine;    // scale line width
  std::int32_t scaleLineCopy;
  LOGFONTA labelFont;
  LOGFONTA labelFontCopy;
  double scaleInterval;
  double scaleIntervalCopy;
  double reserved;
  std::int32_t labelInterval;
  std::int32_t labelIntervalCopy;
  std::int32_t autoTick;
  std::int32_t autoTickCopy;
  std::int32_t tickLength;
  std::int32_t tickLengthCopy;
  std::int32_t scaleSide;    // ScaleSide
  std::int32_t scaleSideCopy;
  std::int32_t hint;         // out-of-range hint
  std::int32_t hintCopy;
  std::int32_t shading;
  std::int32_t shadingCopy;
  std::int32_t intensity;    // shading intensity, 1..100
  std::int32_t intensityCopy;
};
static_assert(sizeof(LOGFONTA) == 60);
static_assert(sizeof(FStandProps) == 440);
static_assert(offsetof(FStandProps, minValue) == 16 && offsetof(FStandProps, value) == 32 &&
              offsetof(FStandProps, filledLine) == 40 && offsetof(FStandProps, depth) == 60 &&
              offsetof(FStandProps, minValueCopy) == 64 && offsetof(FStandProps, filledLineCopy) == 88 &&
              offsetof(FStandProps, depthCopy) == 108 && offsetof(FStandProps, exStyle) == 112 &&
              offsetof(FStandProps, labels) == 116 && offsetof(FStandProps, framePick) == 124 &&
              offsetof(FStandProps, exStyleCopy) == 128 && offsetof(FStandProps, windowSlot) == 136 &&
              offsetof(FStandProps, visible) == 140 && offsetof(FStandProps, columnType) == 148 &&
              offsetof(FStandProps, lowerRange) == 156 && offsetof(FStandProps, upperRange) == 164 &&
              offsetof(FStandProps, padding) == 172 && offsetof(FStandProps, lowerTop) == 176 &&
              offsetof(FStandProps, upperBottom) == 192 && offsetof(FStandProps, upperLine) == 208 &&
              offsetof(FStandProps, lowerLine) == 216 && offsetof(FStandProps, scale) == 224 &&
              offsetof(FStandProps, scaleLine) == 232 && offsetof(FStandProps, labelFont) == 240 &&
              offsetof(FStandProps, labelFontCopy) == 300 && offsetof(FStandProps, scaleInterval) == 360 &&
              offsetof(FStandProps, reserved) == 376 && offsetof(FStandProps, labelInterval) == 384 &&
              offsetof(FStandProps, autoTick) == 392 && offsetof(FStandProps, tickLength) == 400 &&
              offsetof(FStandProps, scaleSide) == 408 && offsetof(FStandProps, hint) == 416 &&
              offsetof(FStandProps, shading) == 424 && offsetof(FStandProps, intensity) == 432 &&
              offsetof(FStandProps, intensityCopy) == 436);

// The named colours, in the colour table's order.
enum FStandColor : int {
  kFsBackground,
  kFsFilled,
  kFsFilledOutline,
  kFsLower,
  kFsLowerOutline,
  kFsUpper,
  kFsUpperOutline,
  kFsLowerLimit,
  kFsUpperLimit,
  kFsEmpty,
  kFsEmptyOutline,
  kFsScale,
  kFsLabels,
  kFsColorCount
};

// The block of a new fill-level indicator.
FStandProps DefaultFStandProps();
// The default colour of each named colour.
extern const COLORREF kFStandDefaultColors[kFsColorCount];

// The ranges of the fields that reach divisions, pens and loops (a stored block outside
// them is refused): shading intensity, depth, outline and scale line widths.
inline constexpr int kMinIntensity = 1, kMaxIntensity = 100;
inline constexpr int kMinDepth = 1, kMaxDepth = 100;
inline constexpr int kMaxLineWidth = 10;
bool FStandBlockIsSafe(const FStandProps& props);

}  // namespace tolq::pview
