// The drawn model of a diagram's connections: the engine's connection nodes, linked per
// output pin of their source node, walked in a fixed order that also numbers them.
//
// Walk order: the boundary node first, then the node list from its first node. Within a
// node its output pins 0 to count - 1, each list from its head. The n-th connection met
// has the id 4096 + n; the n-th comment of the diagram's comment list 1024 + n.
#pragma once
#include <windows.h>

#include <functional>
#include <vector>

#include "engine/include/TolqEngine.h"

namespace tolq::editor {

inline constexpr int kFirstConnectionId = 4096;
inline constexpr int kFirstCommentId = 1024;

// An output that the engine wires into an input, with the wire's delivery order.
struct WiredSource {
  int elementId;
  int output;
  int order;
};
// The outputs that the engine wires into `input` of element `target`, whether a connection is
// drawn for them or not (nothing is drawn for a wire of a generic format, for one whose route
// could not be laid, nor for one made in the engine alone, as a diagram wired elsewhere brings
// it along): the outputs of the boundary node and of every node asked in walk order.
std::vector<WiredSource> WiredSourcesInto(EngineInstance& instance, const ComponentRecord* root, int target,
                                          int input);

// Calls `visit` for every connection in walk order with its id; stops when it returns false.
// The next connection is read before the visit, so the visit may unlink the one it gets.
void ForEachConnection(const ComponentRecord* root, const std::function<bool(ConnectionNode*, int id)>& visit);
// The connection with `id`, or null (always null when the diagram's pin style is 0).
ConnectionNode* FindConnectionById(const ComponentRecord* root, int id);
// The component node with element id `elementId` in the record's list, or null.
ComponentNode* FindComponentById(const ComponentRecord* root, int elementId);
// The comment with `id` of the diagram's comment list, or null.
CommentRecord* FindCommentById(const ComponentRecord* root, int id);
// Ids of the connections whose source is one of `nodes`, in walk order.
std::vector<int> ConnectionIdsFrom(const ComponentRecord* root, const std::vector<const ComponentNode*>& nodes);
// The connections that start or end at `node`, in walk order.
std::vector<ConnectionNode*> ConnectionsAt(const ComponentRecord* root, const ComponentNode* node);

// Links a new connection node made by the system service for `count` points as the head of
// the source's list of `sourcePin`; the route is tidied. Null without a system service or
// when the source has no such output list.
ConnectionNode* CreateConnection(const ComponentRecord* root, ComponentNode* source, int sourcePin,
                                 ComponentNode* target, int targetPin, const POINT* points, int count);
// Unlinks `connection` from its source's list and, with `free`, gives it back to the engine.
void RemoveConnection(const ComponentRecord* root, ConnectionNode* connection, bool free);
// A copy of a connection's record without its points and its list link: what a route made
// afresh for the same pins starts from.
ConnectionNode WithoutPoints(const ConnectionNode& connection);

// The inner segment i (1 to count - 3, from Pi to Pi+1) within 2 units of `p`, or -1. The
// stubs at the pins never match.
int FindSegmentAt(const ConnectionNode* connection, POINT p);

// A segment of a connection being dragged: the points `start` to `end` of the copy move with
// the mouse; the rest of the route stays.
struct SegmentDrag {
  int start = 0;
  int end = 0;
  std::vector<POINT> points;
};
// Picks the draggable piece of `connection` under `mouse`. A zero-length piece next to the
// segment joins it when the mouse is on that half (or the segment is shorter than the
// connection raster along its axis), so that a step can be dragged as a whole. A six-point
// route lying on one axis opens its one zero-length segment in place, to give a piece that
// can move. False (nothing changed) when no inner segment is under the mouse.
bool BeginSegmentDrag(ConnectionNode* connection, POINT mouse, POINT raster, SegmentDrag* drag);
// Takes the dragged points over into the connection, tidies its route and its junctions.
// Nothing happens for a drag copy that does not fit the connection.
void CommitSegmentDrag(const ComponentRecord* root, ConnectionNode* connection, const SegmentDrag& drag);

// Follows a move of one end of a route by `offset` (the target end with `fromTarget`): the
// end and its first corner move, the rest stays. Returns false (nothing changed) when a
// segment would reverse its direction; the caller then routes afresh.
bool StretchRoute(ConnectionNode* connection, bool fromTarget, POINT offset);

// Follows a move of one end of a five- or six-point route; false (nothing changed) when the
// route would flip or cross itself.
bool StretchFivePointRoute(ConnectionNode* connection, bool sourceMoves, POINT offset);
bool StretchSixPointRoute(ConnectionNode* connection, bool sourceMoves, POINT offset);

// Follows a move of one end of a seven-point route by `offset`: the moving end and its
// corner shift and the middle stays. Returns false (nothing changed) when a corner would
// pass the opposite one; the caller then routes afresh.
bool StretchSevenPointRoute(ConnectionNode* connection, bool sourceMoves, POINT offset);

// Junction dots: where connections of one output (source side, bits 0 to 15 of a
// connection's junction bits) or of one input (target side, bits 16 to 31) part ways, the
// point index of the parting is marked on one of them.
void UpdateJunctionsOfNew(const ComponentRecord* root, ConnectionNode* connection);
void UpdateJunctionsOnRemove(const ComponentRecord* root, ConnectionNode* connection);
void UpdateJunctionsOfChanged(const ComponentRecord* root, ConnectionNode* connection);
void UpdateJunctionsOfComponent(const ComponentRecord* root, ComponentNode* node);

// A connection detached from a node, with the engine's value of its wire.
struct CollectedConnection {
  ConnectionNode* connection;
  int value;
};
// Orders the entries of each source by value (ascending); entries of different sources keep
// their places relative to each other.
void SortCollectedConnections(std::vector<CollectedConnection>& list);

}  // namespace tolq::editor
