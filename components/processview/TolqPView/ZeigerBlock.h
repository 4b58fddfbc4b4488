// The stored settings of the pointer gauge: its property block ZEIGERPROPS, laid out as it
// is stored (688 bytes, little-endian), and its named colours.
#pragma once
#include <windows.h>

#include <cstddef>
#include <cstdint>

namespace tolq::pview {

enum class DialShape : std::int32_t {
  kRound = 0,
  kHalfLying = 1,    // upper half of a circle standing on the bottom edge
  kHalfHanging = 2,  // lower half, hanging from the top edge
  kHalfRight = 3,    // right half, leaning on the left edge
  kHalfLeft = 4,     // left half, leaning on the right edge
};
inline constexpr int kShapeCount = 5;

enum class PointerForm : std::int32_t { kTriangle = 0, kPentagon = 1 };

// A field followed by "Copy" is the saved copy of the field before it (Cancel of the sheet).
struct ZeigerProps {
  char version[16];
  double minValue;
  double maxValue;
  double value;
  double minValueCopy, maxValueCopy, valueCopy;
  std::int32_t hubLine;      // outline width of the hub
  std::int32_t scaleLine;    // ticks and scale arc
  std::int32_t pointerLine;  // outline width of the pointer
  std::int32_t dialLine;     // outline width of the dial
  std::int32_t zero;         // zero position of the scale, degrees
  std::int32_t sweep;        // degrees, may be negative
  double rangeLow[3];        // lower bounds of the three colour ranges
  double rangeHigh[3];       // upper bounds
  std::int32_t pointerLength;  // 0..100
  std::int32_t pointerWidth;   // 0..100
  std::int32_t pointerForm;    // PointerForm
  std::int32_t padding;
  double interval;           // value units between two ticks
  double intervalCopy;
  std::int32_t reserved[2];  // the first is set to 0 by the defaults; nothing reads them
  std::int32_t tailStub;
  std::int32_t hub;
  std::int32_t framePick;
  std::int32_t longTicks;    // every how many ticks a tick is long (0: by the labels only)
  std::int32_t zeroCopy, sweepCopy;
  double rangeLowCopy[3];
  double rangeHighCopy[3];
  std::int32_t hubLineCopy, scaleLineCopy, pointerLineCopy, dialLineCopy;
  std::int32_t pointerLengthCopy, pointerWidthCopy, pointerFormCopy;
  std::int32_t tailStubCopy, hubCopy, framePickCopy, longTicksCopy;
  std::int32_t exStyle;
  std::int32_t exStyleCopy;
  std::uint32_t windowSlot;  // written as 0; a stored value is never used
  std::int32_t visible;
  std::int32_t visibleCopy;
  LOGFONTA labelFont;
  LOGFONTA labelFontCopy;
  LOGFONTA textFont;
  LOGFONTA textFontCopy;
  // Radii in percent of the dial radius.
  std::int32_t scaleInner, scaleOuter;
  std::int32_t rangeInner, rangeOuter;
  std::int32_t labelInner, labelOuter;
  std::int32_t scaleInnerCopy, scaleOuterCopy, rangeInnerCopy, rangeOuterCopy, labelInnerCopy, labelOuterCopy;
  std::int32_t labelCount;   // every how many ticks a tick is labelled (0: no labels)
  std::int32_t labelCountCopy;
  std::uint32_t textSlot;      // stored as 1 when a text record follows, else 0
  std::uint32_t textCopySlot;  // written as 0
  std::int32_t textX;        // manual text position, percent of the width
  std::int32_t textXCopy;
  std::int32_t textY;        // percent of the height
  std::int32_t textYCopy;
  std::int32_t shape;        // DialShape
  std::int32_t shapeCopy;
  std::int32_t gap;          // between dial and window edge, pixels
  std::int32_t gapCopy;
  std::int32_t hint;         // out-of-range hint
  std::int32_t hintCopy;
  std::int32_t arc;          // draw the scale arc
  std::int32_t arcCopy;
  std::int32_t fitFont;      // fit the label font to the label band
  std::int32_t fitFontCopy;
  std::int32_t autoText;     // place the text automatically
  std::int32_t autoTextCopy;
  std::int32_t textAsLabels;  // the text font takes the label font's height
  std::int32_t textAsLabelsCopy;
};
static_assert(sizeof(LOGFONTA) == 60);
static_assert(sizeof(ZeigerProps) == 688);
static_assert(offsetof(ZeigerProps, minValue) == 16 && offsetof(ZeigerProps, value) == 32 &&
              offsetof(ZeigerProps, minValueCopy) == 40 && offsetof(ZeigerProps, hubLine) == 64 &&
              offsetof(ZeigerProps, dialLine) == 76 && offsetof(ZeigerProps, zero) == 80 &&
              offsetof(ZeigerProps, sweep) == 84 && offsetof(ZeigerProps, rangeLow) == 88 &&
              offsetof(ZeigerProps, rangeHigh) == 112 && offsetof(ZeigerProps, pointerLength) == 136 &&
              offsetof(ZeigerProps, pointerForm) == 144 && offsetof(ZeigerProps, interval) == 152 &&
              offsetof(ZeigerProps, intervalCopy) == 160 && offsetof(ZeigerProps, reserved) == 168 &&
              offsetof(ZeigerProps, tailStub) == 176 && offsetof(ZeigerProps, framePick) == 184 &&
              offsetof(ZeigerProps, longTicks) == 188 && offsetof(ZeigerProps, zeroCopy) == 192 &&
              offsetof(ZeigerProps, rangeLowCopy) == 200 && offsetof(ZeigerProps, hubLineCopy) == 248 &&
              offsetof(ZeigerProps, pointerLengthCopy) == 264 && offsetof(ZeigerProps, tailStubCopy) == 276 &&
              offsetof(ZeigerProps, exStyle) == 292 && offsetof(ZeigerProps, windowSlot) == 300 &&
              offsetof(ZeigerProps, visible) == 304 && offsetof(ZeigerProps, labelFont) == 312 &&
              offsetof(ZeigerProps, labelFontCopy) == 372 && offsetof(ZeigerProps, textFont) == 432 &&
              offsetof(ZeigerProps, textFontCopy) == 492 && offsetof(ZeigerProps, scaleInner) == 552 &&
              offsetof(ZeigerProps, labelOuter) == 572 && offsetof(ZeigerProps, scaleInnerCopy) == 576 &&
              offsetof(ZeigerProps, labelCount) == 600 && offsetof(ZeigerProps, textSlot) == 608 &&
              offsetof(ZeigerProps, textCopySlot) == 612 && offsetof(ZeigerProps, textX) == 616 &&
              offsetof(ZeigerProps, textY) == 624 && offsetof(ZeigerProps, shape) == 632 &&
              offsetof(ZeigerProps, gap) == 640 && offsetof(ZeigerProps, hint) == 648 &&
              offsetof(ZeigerProps, arc) == 656 && offsetof(ZeigerProps, fitFont) == 664 &&
              offsetof(ZeigerProps, autoText) == 672 && offsetof(ZeigerProps, textAsLabels) == 680 &&
              offsetof(ZeigerProps, textAsLabelsCopy) == 684);

// The named colours, in the colour table's order.
enum ZeigerColor : int {
  kZgBackground,
  kZgDial,
  kZgDialOutline,
  kZgPointer,
  kZgPointerOutline,
  kZgHub,
  kZgHubOutline,
  kZgScale,
  kZgLabels,
  kZgText,
  kZgRange1,
  kZgRange2,
  kZgRange3,
  kZgColorCount
};

extern const COLORREF kZeigerDefaultColors[kZgColorCount];

// The block of a new pointer gauge.
ZeigerProps DefaultZeigerProps();
// The free text a new gauge shows.
inline constexpr char kZeigerDefaultText[] = "Text";
// The defaults restored by button "Standardeinstellung" and property 620: every optical
// setting as new (long ticks every 2, interval 2.0); values, range bounds, label count,
// text and copies stay.
void RestoreZeigerDefaults(ZeigerProps* props);

}  // namespace tolq::pview
