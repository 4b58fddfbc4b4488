/*
 * Keeps connection routes attached to their pins when components move, change or go. A fresh route
 * comes from ComputeRoute, which lets the router ask for pin points through a locator backed by
 * the host. Moving components first tries to shift or stretch the existing points and falls back
 * to removing the connection and building a new one. Route areas are invalidated before a shown
 * connection changes or is detached and again once its new points are in place, so both the old
 * and the new line are repainted.
 */
#include "view/ConnectionRerouting.h"

#include <algorithm>
#include <vector>

#include "FrameGeometry.h"
#include "Routing.h"
#include "framework/EngineServices.h"

namespace tolq::editor {
namespace {

// Pin points as the router asks for them, answered by the editing view.
class ViewPinLocator : public PinLocator {
 public:
  // Lives only for one ComputeRoute call and keeps plain references to the host and record, which
  // must outlive it.
  ViewPinLocator(ConnectionReroutingHost& host, ComponentRecord* record) : host_(host), record_(record) {}
  bool ComponentPinPoint(const ComponentNode* node, int pinIndex, int direction, POINT* point,
                         PinSide* side) override {
    host_.ComponentPinPoint(record_, const_cast<ComponentNode*>(node), pinIndex, direction, point, side);
    return true;
  }
  bool BoundaryPinPoint(int pinIndex, int direction, POINT* point, PinSide* side) override {
    const ComponentNode* boundary = record_ ? record_->boundary : nullptr;
    if (!boundary || !boundary->descriptor || (direction != 1 && direction != -1))
      return false;
    // Seen from inside the diagram the sides are swapped: a connection starts at a boundary input,
    // so direction 1 reads tableA, and it ends at a boundary output, so -1 reads tableB.
    const PinTable& table = direction == 1 ? boundary->descriptor->tableA : boundary->descriptor->tableB;
    if (!table.pins || pinIndex < 0 || pinIndex >= table.count)
      return false;
    return BoundaryPinAnchor(table.pins[pinIndex], boundary->rect.right, boundary->rect.bottom, point, side);
  }

 private:
  ConnectionReroutingHost& host_;
  ComponentRecord* record_;
};

}  // namespace

// Returns 1 on success and 0 on failure, leaving count untouched then. The callers here pass an
// array of kMaxRoutePoints. The router reports the index of the last point, so 3 means a count of
// 4.
int ConnectionRerouting::ComputeRoute(ComponentRecord* record, POINT* points, int* count, ComponentNode* source,
                                    ComponentNode* target, int sourcePin, int targetPin) {
  ViewPinLocator locator(host_, record);
  PinDescriptor a, b;
  BuildPinDescriptors(locator, source, sourcePin, target, targetPin, &a, &b);
  a.raster = b.raster = host_.ConnectionRaster();
  int last = -1;
  if (!RouteConnection(&a, &b, points, &last))
    return 0;
  *count = last + 1;
  return 1;
}

// Leaves old unchanged and returns null when no fresh route exists, even if the old points could
// have been stretched. A copy without points goes straight to the fresh route.
ConnectionNode* ConnectionRerouting::RerouteConnection(ComponentRecord* record, ConnectionNode* old) {
  if (!old)
    return nullptr;
  POINT fresh[kMaxRoutePoints]{};
  int freshCount = 0;
  if (!ComputeRoute(record, fresh, &freshCount, old->source, old->target, old->sourcePin, old->targetPin))
    return nullptr;
  std::vector<POINT> chosen(fresh, fresh + freshCount);
  if (old->points && old->pointCount > 0) {
    std::vector<POINT> kept(old->points, old->points + old->pointCount);
    const POINT first = kept.front(), last = kept.back();
    const POINT newFirst = fresh[0], newLast = fresh[freshCount - 1];
    const bool sourceStays = first.x == newFirst.x && first.y == newFirst.y;
    const bool targetStays = last.x == newLast.x && last.y == newLast.y;
    // An end counts as staying when its old point equals the fresh one. With neither end staying,
    // the fresh route is used.
    if (sourceStays || targetStays) {
      // The shift of the end that moved: a last point going from (100,40) to (120,40) gives
      // (20,0). If both ends stayed it is (0,0) and the old points are kept as they are.
      const POINT d = sourceStays ? POINT{newLast.x - last.x, newLast.y - last.y}
                                  : POINT{newFirst.x - first.x, newFirst.y - first.y};
      // This shallow copy points at kept, so stretching works on that buffer and not on old's
      // points. A failed stretch leaves chosen as the fresh route.
      ConnectionNode stretched = *old;
      stretched.points = kept.data();
      if ((d.x == 0 && d.y == 0) || StretchRoute(&stretched, sourceStays, d))
        chosen = kept;
    }
  }
  ConnectionNode* made = CreateConnection(record, old->source, old->sourcePin, old->target, old->targetPin,
                                          chosen.data(), static_cast<int>(chosen.size()));
  if (made && record == host_.ShownRecord()) {
    const RECT bounds = RouteBounds(made);
    host_.InvalidateRoute(bounds);
  }
  return made;
}

// If a service, the engine instance or the node is missing, it returns before the list is cleared,
// so the caller's old entries remain.
void ConnectionRerouting::CollectNodeConnections(ComponentRecord* record, ComponentNode* node,
                                               std::vector<CollectedConnection>* list) {
  SystemService* system = tolq::GetSystemService();
  EngineInstance* instance = host_.RoutingInstance();
  if (!system || !instance || !node)
    return;
  if (list)
    list->clear();
  const bool shown = record == host_.ShownRecord();
  for (ConnectionNode* c : ConnectionsAt(record, node)) {
    // The bounds are read while the connection still exists, as the removal below may free it.
    if (shown) {
      const RECT bounds = RouteBounds(c);
      host_.InvalidateRoute(bounds);
    }
    if (!list) {
      RemoveConnection(record, c, true);
      continue;
    }
    ConnectionNode* entry = c;
    if (shown) {
      // Passing false detaches the node without freeing it, and the list then holds the node
      // itself.
      RemoveConnection(record, c, false);
    } else {
      // For a diagram that is not shown, the list gets a copy and c stays in its record. A
      // connection whose copy cannot be allocated is left out of the list.
      entry = system->NewConnectionNode(c->pointCount);
      if (!entry)
        continue;
      // The structure assignment overwrites the points pointer, so the entry's own array is saved
      // and put back. Otherwise both nodes would share one array.
      POINT* ownPoints = entry->points;
      *entry = *c;
      entry->points = ownPoints;
      if (ownPoints && c->points)
        std::copy(c->points, c->points + c->pointCount, ownPoints);
    }
    int value = 0;
    instance->GetConnectionInfo(c->source ? c->source->elementId : 0, c->sourcePin,
                                c->target ? c->target->elementId : 0, c->targetPin, &value);
    // The entry no longer belongs to a chain, and a copied or detached node still carries its old
    // successor.
    entry->next = nullptr;
    list->push_back({entry, value});
  }
  if (list)
    SortCollectedConnections(*list);
}

bool ConnectionRerouting::FollowComponentMove(ComponentRecord* record, ConnectionNode* c,
                                            const std::vector<ComponentNode*>& moved, POINT offset) {
  auto movedNode = [&moved](const ComponentNode* n) { return std::find(moved.begin(), moved.end(), n) != moved.end(); };
  const bool sourceMoves = movedNode(c->source);
  const bool targetMoves = movedNode(c->target);
  // A connection touching no moved component counts as handled, so the caller leaves it alone.
  if (!sourceMoves && !targetMoves)
    return true;
  RECT bounds = RouteBounds(c);
  InflateRect(&bounds, 2, 2);   // a marked connection's halo goes too
  host_.InvalidateRoute(bounds);
  if (sourceMoves && targetMoves) {
    // With both ends shifted equally the shape stays valid, so every point moves by the offset.
    for (int i = 0; c->points && i < c->pointCount; ++i)
      c->points[i].x += offset.x, c->points[i].y += offset.y;
  } else {
    bool stretched = false;
    // Exactly one end moves here. The fixed-size helpers are told whether the source moves, while
    // StretchRoute is told whether the source stays, which is the same as the target moving.
    // Swapping these flags would pull the wrong end.
    switch (c->pointCount) {
      case 5: stretched = StretchFivePointRoute(c, sourceMoves, offset); break;
      case 6: stretched = StretchSixPointRoute(c, sourceMoves, offset); break;
      case 7: stretched = StretchSevenPointRoute(c, sourceMoves, offset); break;
      default: stretched = StretchRoute(c, targetMoves, offset); break;
    }
    if (!stretched)
      return false;
  }
  SimplifyRoute(c);
  UpdateJunctionsOfComponent(record, targetMoves ? c->target : c->source);
  bounds = RouteBounds(c);
  host_.InvalidateRoute(bounds);
  return true;
}

void ConnectionRerouting::MoveConnectionsWithComponents(int count, const SelectionRecord* records, POINT offset) {
  ComponentRecord* root = host_.ShownRecord();
  if (!root || !records)
    return;
  std::vector<ComponentNode*> moved;
  for (int i = 0; i < count; ++i)
    if (records[i].view == 0 && records[i].node)
      moved.push_back(records[i].node);
  std::vector<ConnectionNode> rerouted;   // copies without points of the ones routed afresh
  ForEachConnection(root, [&](ConnectionNode* c, int) {
    if (!FollowComponentMove(root, c, moved, offset)) {
      // The copy is taken before RemoveConnection frees c. The new connections are made only after
      // the walk, so it cannot meet them and shift them a second time.
      rerouted.push_back(WithoutPoints(*c));
      RemoveConnection(root, c, true);
    }
    return true;
  });
  for (ConnectionNode& copy : rerouted)
    RerouteConnection(root, &copy);
}

// Keeps each connection node and replaces only its points, so pointers to the node stay valid. A
// connection for which no route is found keeps its old one.
void ConnectionRerouting::RerouteConnectionsOf(ComponentNode* node) {
  ComponentRecord* root = host_.ShownRecord();
  SystemService* system = tolq::GetSystemService();
  if (!root || !node)
    return;
  for (ConnectionNode* c : ConnectionsAt(root, node)) {
    RECT bounds = RouteBounds(c);
    host_.InvalidateRoute(bounds);
    POINT route[kMaxRoutePoints]{};
    int count = 0;
    if (!ComputeRoute(root, route, &count, c->source, c->target, c->sourcePin, c->targetPin))
      continue;
    if (count != c->pointCount && system)
      system->ResizeConnection(c, count);
    // Resizing is judged by its effect: going from 4 to 6 points needs pointCount to have reached
    // 6, otherwise the old route stays. A shorter route fits the existing array even without a
    // resize.
    if (!c->points || c->pointCount < count)
      continue;
    c->pointCount = count;
    std::copy(route, route + count, c->points);
    bounds = RouteBounds(c);
    host_.InvalidateRoute(bounds);
  }
  host_.RoutesChanged();
}

}  // namespace tolq::editor
