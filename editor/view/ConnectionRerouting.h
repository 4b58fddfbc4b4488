// The connections of an editing view that follow their components: routed afresh between
// two pins, stretched or moved along when components move, detached from a component that
// goes or is replaced.
#pragma once
#include <windows.h>

#include <vector>

#include "ConnectionModel.h"
#include "EditSides.h"
#include "PickGeometry.h"
#include "engine/include/TolqEngine.h"

namespace tolq::editor {

// What the rerouting needs from the editing view it serves.
class ConnectionReroutingHost {
 public:
  // The shown diagram's record (its connections are drawn; others are not).
  virtual ComponentRecord* ShownRecord() = 0;
  virtual EngineInstance* RoutingInstance() = 0;
  // The point and side of a component's pin in `record` (direction 1 output, -1 input).
  virtual void ComponentPinPoint(ComponentRecord* record, ComponentNode* node, int pinIndex, int direction,
                                 POINT* point, PinSide* side) = 0;
  // The connection raster a fresh route keeps to.
  virtual POINT ConnectionRaster() = 0;
  // The area of a route is drawn again in the diagram and its overview.
  virtual void InvalidateRoute(const RECT& bounds) = 0;
  // Connections were routed afresh (the diagram changed).
  virtual void RoutesChanged() = 0;

 protected:
  ~ConnectionReroutingHost() = default;
};

class ConnectionRerouting {
 public:
  explicit ConnectionRerouting(ConnectionReroutingHost& host) : host_(host) {}
  ConnectionRerouting(const ConnectionRerouting&) = delete;
  ConnectionRerouting& operator=(const ConnectionRerouting&) = delete;

  // A fresh route between an output of `source` and an input of `target`.
  int ComputeRoute(ComponentRecord* record, POINT* points, int* count, ComponentNode* source,
                   ComponentNode* target, int sourcePin, int targetPin);
  // A new connection in place of `old` (which the caller disposes of): its old points
  // stretched when only one end moved and that works, else a fresh route.
  ConnectionNode* RerouteConnection(ComponentRecord* record, ConnectionNode* old);
  // Detaches every connection that starts or ends at `node`: with `list` they are handed
  // out (the shown diagram's own, others as copies) with their engine values, ordered by
  // value per source; without one they are freed.
  void CollectNodeConnections(ComponentRecord* record, ComponentNode* node, std::vector<CollectedConnection>* list);
  // The connections of moved components follow them: translated when both ends moved,
  // stretched when one did, routed afresh when stretching fails.
  void MoveConnectionsWithComponents(int count, const SelectionRecord* records, POINT offset);
  // Every connection that starts or ends at `node` is routed afresh in place.
  void RerouteConnectionsOf(ComponentNode* node);

 private:
  // False when the connection must be routed afresh.
  bool FollowComponentMove(ComponentRecord* record, ConnectionNode* connection,
                           const std::vector<ComponentNode*>& moved, POINT offset);

  ConnectionReroutingHost& host_;
};

}  // namespace tolq::editor
