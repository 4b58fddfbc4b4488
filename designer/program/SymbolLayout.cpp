// The arithmetic of a class symbol.
#include "designer/program/SymbolLayout.h"

namespace tolq::designer {

// Computes sizes, pin positions, flag words and index shifts for a class symbol from the arguments
// alone; applying the results is left to the caller.
bool SymbolGrowth(const RECT& root, int listHeight, SIZE* extent) {
  if (listHeight + kSymbolListMargin <= root.bottom - root.top)
    return false;
  *extent = SIZE{root.right - kSymbolWidthMargin, listHeight + kSymbolListMargin};
  return true;
}

PinPlacement DefaultPinPlacement(bool input, int rowOffset, int viewY, const RECT& root) {
  const int span = root.bottom - 2 * kSymbolPlacementMargin;
  // The height is a fraction of the span between the margins: a bottom of 240 leaves 200, and row
  // offset 8 with viewY 62 gives (8 + 62 - 20) / 200 = 0.25.
  const double y = span > 0 ? static_cast<double>(rowOffset + viewY - kSymbolPlacementMargin) / span : 0.0;
  return input ? PinPlacement{kSideInput, 0.0, y} : PinPlacement{kSideOutput, 1.0, y};
}

std::uint32_t ComponentFileFlags(std::uint32_t documentOptions, std::uint32_t classFlags) {
  std::uint32_t flags = kComponentFileFlags;
  if (documentOptions & kOptionOneInstancePerLibrary)
    flags |= kOneInstancePerLibraryFlag;
  if (classFlags & kClassOnePerLevel)
    flags |= kOnePerLevelFlag;
  if (classFlags & kClassOnePerDiagram)
    flags |= kOnePerDiagramFlag;
  return flags;
}

std::vector<int> SpecialPinRemovals(std::vector<int>& pins, const std::vector<std::int32_t>& formats) {
  std::vector<int> removals;
  for (std::size_t i = 0; i < pins.size() && i < formats.size(); ++i) {
    if (formats[i] >= 0 || pins[i] < 0)
      continue;
    const int removed = pins[i];
    removals.push_back(removed);
    // Pins {0, 1, 2, 3} with formats {-1, 5, -1, 5}: removing 0 leaves {-1, 0, 1, 2}, so the third
    // pin is sent as 1 and the result is {-1, 0, -1, 1}.
    for (std::size_t j = 0; j < pins.size(); ++j) {
      if (j != i && pins[j] > removed)
        --pins[j];
    }
    pins[i] = -1;
  }
  return removals;
}

}  // namespace tolq::designer
