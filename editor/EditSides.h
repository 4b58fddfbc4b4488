// The five ways the editor numbers a side. Each is its own type so that one cannot be
// passed where another is meant; convert only through explicit casts at the boundaries.
#pragma once
#include <cstdint>

namespace tolq::editor {

// Side of a pin on a symbol face (pin records, rotated by the node's quarter turns).
enum class PinSide : int32_t { Left = 0, Top = 1, Right = 2, Bottom = 3 };
// Direction in which the connection router leaves or enters a point.
enum class RouteDirection : int32_t {};
// Orientation of a drawn pin glyph.
enum class GlyphOrientation : int32_t {};
// Side of the diagram frame band: 0 right, 1 top, 2 left, 3 bottom.
enum class FrameMargin : int32_t { Right = 0, Top = 1, Left = 2, Bottom = 3 };
// Code of a selection handle around a marked element.
enum class HandleCode : int32_t {};

// A pin side turned by a node's rotation (quarter turns 0 to 3).
constexpr PinSide RotatePinSide(PinSide side, int rotation) {
  return static_cast<PinSide>((static_cast<int32_t>(side) + rotation) & 3);
}

}  // namespace tolq::editor
