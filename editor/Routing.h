// Orthogonal routing of connections: pure integer geometry.
//
// Each end of a connection is a pin descriptor: the pin's point stepped off the symbol, the
// direction in which its wire leaves, the obstacle rectangle of its component, a stagger
// rank among the pins of the same side and the pin counts per direction. The router picks
// one of sixteen route shapes by the relative position of the two ends; a route has at most
// seven points, the first at the source pin and the last at the target pin.
#pragma once
#include <windows.h>

#include "EditSides.h"
#include "engine/include/TolqEngine.h"

namespace tolq::editor {

inline constexpr int kMaxRoutePoints = 7;

struct PinDescriptor {
  const ComponentNode* node = nullptr;
  RECT rect{};                                  // obstacle, normalised
  RouteDirection direction = RouteDirection::PlusX;
  int rank = 1;                                 // 1 + earlier present pins on the same side
  int counts[4] = {};                           // present pins of the node per direction
  POINT pin{};                                  // the pin point, stepped off the pin
  POINT stub{};                                 // end of the stub, 3 x rank units further
  POINT raster{};                               // stored connection raster (negative: off)
};

// Where a pin lies: the editing view answers it for component pins (direction 1 output
// table, -1 input table) and for diagram pins (direction -1 output table, 1 input table).
class PinLocator {
 public:
  virtual bool ComponentPinPoint(const ComponentNode* node, int pinIndex, int direction, POINT* point,
                                 PinSide* side) = 0;
  virtual bool BoundaryPinPoint(int pinIndex, int direction, POINT* point, PinSide* side) = 0;

 protected:
  ~PinLocator() = default;
};

// Builds the descriptors of a connection from output `sourcePin` of `source` to input
// `targetPin` of `target`; the boundary node (element id 0) stands for diagram pins.
void BuildPinDescriptors(PinLocator& locator, const ComponentNode* source, int sourcePin,
                         const ComponentNode* target, int targetPin, PinDescriptor* sourceOut,
                         PinDescriptor* targetOut);

// Routes from `source` to `target` into `points` (room for kMaxRoutePoints). Returns 1 and
// the last index, or 0 and writes nothing when an argument is null. A direction outside 0
// to 3 is reported with a message box and gives the straight two-point route.
int RouteConnection(const PinDescriptor* source, const PinDescriptor* target, POINT* points, int* lastIndex);

// The steps of the router, exposed for their own tests.
void SetStubEnd(PinDescriptor& d);
// Puts the end with the smaller stub x first and settles perpendicular and opposite ends
// that overlap; returns whether the two ends are now exchanged.
bool OrderPinDescriptors(PinDescriptor& a, PinDescriptor& b);
// -1 stubs inside each other's rectangle, 0 bad direction, 1 to 5 the relative position.
int ClassifyPinPair(PinDescriptor& a, PinDescriptor& b);
void UntangleSevenPointRoute(POINT* p);

// Removes spikes and zero-length detours of a stored route in place; the number of points
// stays (removed corners become repeated points). Routes of fewer than four points stay.
void SimplifyRoute(POINT* points, int count);
int SimplifyRoute(ConnectionNode* connection);

// Bounding rectangle of a route for clipping and invalidation: each segment grown by 1,
// the whole by 5 more. A null connection gives the empty rectangle.
RECT RouteBounds(const POINT* points, int count);
RECT RouteBounds(const ConnectionNode* connection);

}  // namespace tolq::editor
