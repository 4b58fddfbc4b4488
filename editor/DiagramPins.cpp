/*
 * Turns the frame, the diagram's own pins and the connection routes into rectangles with ids,
 * without drawing anything. The three functions are independent and share no state. Each returns a
 * new list in the order of its pushes, and an id repeats where one thing needs several rectangles,
 * as a connection does for its segments.
 */
#include "DiagramPins.h"

#include <algorithm>

#include "ConnectionModel.h"
#include "FrameGeometry.h"

namespace tolq::editor {

std::vector<PickArea> FramePickAreas(int w, int h, bool resizable) {
  std::vector<PickArea> areas = {{2, {0, 21, 18, h - 21}},
                                 {0, {w - 19, 21, w, h - 21}},
                                 {1, {21, 0, w - 21, 18}},
                                 {3, {21, h - 19, w - 21, h}}};
  if (resizable) {
    // The columns w - 22 to w - 20 are those of the right bar that DrawFrameBand paints.
    areas.push_back({6, {w - 22, 21, w - 20, h - 31}});
    areas.push_back({7, {21, h - 22, w - 31, h - 20}});
    areas.push_back({8, {w - 22, h - 32, w - 20, h - 18}});
    areas.push_back({8, {w - 30, h - 22, w - 19, h - 20}});
  }
  return areas;
}

std::vector<PickArea> BoundaryPinPickAreas(const ComponentNode& boundary) {
  std::vector<PickArea> areas;
  const TypeDescriptor* type = boundary.descriptor;
  if (!type)
    return areas;
  auto add = [&](const PinTable& table, int firstCode) {
    // A skipped pin still uses up its index, so a code always leads back to the table entry.
    for (int i = 0; table.pins && i < table.count; ++i) {
      POINT anchor{};
      PinSide side{};
      if (table.pins[i].present &&
          BoundaryPinAnchor(table.pins[i], boundary.rect.right, boundary.rect.bottom, &anchor, &side))
        areas.push_back({firstCode + i, BoundaryPinBand(anchor, side)});
    }
  };
  add(type->tableB, 3072);
  add(type->tableA, 2048);
  return areas;
}

std::vector<PickArea> ConnectionPickAreas(const ComponentRecord* root) {
  std::vector<PickArea> areas;
  ForEachConnection(root, [&areas](ConnectionNode* c, int id) {
    for (int j = 0; c->points && j + 1 < c->pointCount; ++j) {
      const POINT a = c->points[j], b = c->points[j + 1];
      // The ends are sorted and one unit is added around them: (10,5) to (4,5) gives {3, 4, 11,
      // 6}.
      areas.push_back({id, {std::min(a.x, b.x) - 1, std::min(a.y, b.y) - 1, std::max(a.x, b.x) + 1,
                            std::max(a.y, b.y) + 1}});
    }
    return true;
  });
  return areas;
}

}  // namespace tolq::editor
