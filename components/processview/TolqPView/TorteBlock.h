// The stored settings of the pie chart: its 252-byte block TorteSettings, the 16-byte entry
// TorteEntry of its input array and of its stored entry record, and its named colours.
#pragma once
#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tolq::pview {

// An entry as the input array and the stored entry record hold it.
struct TorteEntry {
  double value;
  std::int32_t length;  // characters of the name (+1 when it came from an array), -1: no name
  std::uint32_t name;   // the array's name pointer; stored: 1 when a name record follows
};
static_assert(sizeof(TorteEntry) == 16 && offsetof(TorteEntry, length) == 8 && offsetof(TorteEntry, name) == 12);

// An entry as the chart holds it.
struct TorteItem {
  double value = 0;
  std::int32_t length = -1;
  std::optional<std::string> name;
  bool operator==(const TorteItem&) const = default;
};

enum class TorteType : std::int32_t { kFlat = 0, kRaised = 1 };

// A field followed by "Copy" is the snapshot of the field before it (Cancel of the sheet).
struct TorteSettings {
  char version[16];
  std::int32_t dimensions;      // dimension count of the last array received
  std::uint32_t countSlot;      // stored: 1 when the count record follows
  std::uint32_t entriesSlot;    // stored: 1 when the entries record follows
  std::int32_t dimensionsCopy;
  std::uint32_t countCopySlot;  // written as 0
  std::uint32_t entriesCopySlot;
  std::uint32_t windowSlot;     // written as 0; a stored value is never used
  std::int32_t framePick;
  std::int32_t framePickCopy;
  std::int32_t visible;
  std::int32_t visibleCopy;
  std::int32_t exStyle;
  std::int32_t exStyleCopy;
  std::int32_t lineWidth;       // a: outline, 0..10
  std::int32_t lineWidthCopy;
  std::int32_t indentHeight;    // b: between the ellipse and the top and bottom edges
  std::int32_t indentHeightCopy;
  std::int32_t indentWidth;     // c: between the ellipse and the left and right edges
  std::int32_t indentWidthCopy;
  LOGFONTA font;
  LOGFONTA fontCopy;
  std::int32_t percent;         // values labelled as percentages
  std::int32_t percentCopy;
  std::int32_t labelValues;
  std::int32_t labelValuesCopy;
  std::int32_t labelNames;
  std::int32_t labelNamesCopy;
  std::int32_t type;            // TorteType
  std::int32_t typeCopy;
  std::int32_t depth;           // of the raised pie, percent 0..100
  std::int32_t depthCopy;
};
static_assert(sizeof(TorteSettings) == 252);
static_assert(offsetof(TorteSettings, dimensions) == 16 && offsetof(TorteSettings, countSlot) == 20 &&
              offsetof(TorteSettings, entriesSlot) == 24 && offsetof(TorteSettings, dimensionsCopy) == 28 &&
              offsetof(TorteSettings, windowSlot) == 40 && offsetof(TorteSettings, framePick) == 44 &&
              offsetof(TorteSettings, visible) == 52 && offsetof(TorteSettings, exStyle) == 60 &&
              offsetof(TorteSettings, lineWidth) == 68 && offsetof(TorteSettings, indentHeight) == 76 &&
              offsetof(TorteSettings, indentWidth) == 84 && offsetof(TorteSettings, font) == 92 &&
              offsetof(TorteSettings, fontCopy) == 152 && offsetof(TorteSettings, percent) == 212 &&
              offsetof(TorteSettings, labelValues) == 220 && offsetof(TorteSettings, labelNames) == 228 &&
              offsetof(TorteSettings, type) == 236 && offsetof(TorteSettings, depth) == 244 &&
              offsetof(TorteSettings, depthCopy) == 248);

enum TorteColor : int {
  kTtBackground,
  kTtFirstSlice,  // "Farbe 1" .. "Farbe 10"
  kTtOutline = 11,
  kTtLabels = 12,
  kTtColorCount
};
inline constexpr int kTtSliceColors = 10;
extern const COLORREF kTorteDefaultColors[kTtColorCount];

// The limits a stored block is checked against, and the most entries a chart takes.
inline constexpr int kMaxTorteDepth = 100;
inline constexpr int kMaxTorteLine = 10;
inline constexpr int kMaxTorteEntries = 100000;

TorteSettings DefaultTorteSettings();
// The one entry a new chart shows.
std::vector<TorteItem> DefaultTorteItems();

}  // namespace tolq::pview
