// The arithmetic of a class symbol: the component view's list height and the symbol's growth,
// the default placements of a function's pins, the root flag word of a component file, and
// the renumbering when the pins of special formats leave a component file.
#pragma once
#include <windows.h>

#include <cstdint>
#include <vector>

#include "DllDesc.h"

namespace tolq::designer {

inline constexpr int kSymbolLineHeight = 16;
// Room kept around the component view's list in the symbol, and its margins.
inline constexpr int kSymbolListMargin = 80;
inline constexpr int kSymbolWidthMargin = 20;
inline constexpr int kSymbolPlacementMargin = 20;
// Row offset of the first function in the list, and the step to the next.
inline constexpr int kFirstRowOffset = 8;

// Sides of a pin placement.
inline constexpr std::int32_t kSideInput = 2;
inline constexpr std::int32_t kSideOutput = 0;

// The generic pins of an element file's root before a class's own ones (the count removed
// from the class element's node, and the offset of its own inputs' names).
inline constexpr int kGenericInputs = 4;
inline constexpr int kGenericOutputs = 2;

// Root flag word of a component file.
inline constexpr std::uint32_t kComponentFileFlags = 0x09;
inline constexpr std::uint32_t kOneInstancePerLibraryFlag = 0x20;
inline constexpr std::uint32_t kOnePerLevelFlag = 0x10;
inline constexpr std::uint32_t kOnePerDiagramFlag = 0x40;

inline int SymbolListHeight(int functionCount) { return kSymbolLineHeight * functionCount; }

// When the list and its margin do not fit the root's height, the extent the symbol diagram
// grows to (ViewCommand 11); false when it fits.
bool SymbolGrowth(const RECT& root, int listHeight, SIZE* extent);

// The placement a function's pin gets when it was never placed: inputs on side 2 at x 0.0,
// outputs on side 0 at x 1.0, both at the height of the function's line.
PinPlacement DefaultPinPlacement(bool input, int rowOffset, int viewY, const RECT& root);

// The root flag word of a class's component file.
std::uint32_t ComponentFileFlags(std::uint32_t documentOptions, std::uint32_t classFlags);

// The pins of special formats (negative ids) leave a component file one after another: for
// each function in list order whose format is negative, the index the removal is sent with
// (its pin index less the pins removed before), every later pin index above it decremented
// and its own set to -1. `pins` holds each function's pin index (-1 none) and is updated.
std::vector<int> SpecialPinRemovals(std::vector<int>& pins, const std::vector<std::int32_t>& formats);

}  // namespace tolq::designer
