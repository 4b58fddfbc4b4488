// The five ways the editor numbers a side. Each is its own type so that one cannot be
// passed where another is meant; convert only through the functions below or explicit casts
// at the boundaries of the engine records.
#pragma once
#include <cstdint>

namespace tolq::editor {

// Side of a pin on a symbol face (pin records, rotated by the node's quarter turns) and of
// a diagram pin on the frame.
enum class PinSide : int32_t { Right = 0, Bottom = 1, Left = 2, Top = 3 };
// Direction in which a wire leaves a point, as the connection router sees it.
enum class RouteDirection : int32_t { PlusX = 0, MinusY = 1, MinusX = 2, PlusY = 3 };
// Orientation of a drawn pin glyph.
enum class GlyphOrientation : int32_t { PlusX = 1, MinusX = 2, PlusY = 3, MinusY = 4 };
// Margin of the diagram frame band, as registered for picking.
enum class FrameMargin : int32_t { Right = 0, Top = 1, Left = 2, Bottom = 3, None = 5 };
// Code of a selection handle around a marked component (1 is the body).
enum class HandleCode : int32_t {
  None = 0, Body = 1, LeftEdge = 2, RightEdge = 3, TopEdge = 4, BottomEdge = 5,
  BottomLeft = 6, BottomRight = 7, TopLeft = 8, TopRight = 9
};

// A pin side turned by a node's rotation (quarter turns 0 to 3).
constexpr PinSide RotatePinSide(PinSide side, int rotation) {
  return static_cast<PinSide>((static_cast<int32_t>(side) + rotation) & 3);
}

// A direction outside 0 to 3: what a pin side outside 0 to 3 gives.
inline constexpr RouteDirection kNoDirection = static_cast<RouteDirection>(-1);

// The direction in which the wire of a component pin leaves the symbol.
constexpr RouteDirection ComponentPinDirection(PinSide side) {
  constexpr RouteDirection kBySide[4] = {RouteDirection::PlusX, RouteDirection::PlusY, RouteDirection::MinusX,
                                         RouteDirection::MinusY};
  const int32_t s = static_cast<int32_t>(side);
  return s >= 0 && s <= 3 ? kBySide[s] : kNoDirection;
}

// The direction in which the wire of a diagram pin leaves the frame: into the diagram.
constexpr RouteDirection BoundaryPinDirection(PinSide side) {
  constexpr RouteDirection kBySide[4] = {RouteDirection::MinusX, RouteDirection::MinusY, RouteDirection::PlusX,
                                         RouteDirection::PlusY};
  const int32_t s = static_cast<int32_t>(side);
  return s >= 0 && s <= 3 ? kBySide[s] : kNoDirection;
}

}  // namespace tolq::editor
