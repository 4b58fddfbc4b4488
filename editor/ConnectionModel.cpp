/*
 * Finds, creates, removes and reshapes the connections of a diagram, and keeps the marks for their
 * junction dots. Connections hang in lists under the output pins of their source nodes, and ids
 * are not stored but counted along a fixed walk over these lists. Changes to a route work on its
 * point array, where two equal neighbouring points form a zero-length piece that keeps horizontal
 * and vertical pieces alternating. Junction bits refer to point indexes, so they are worked out
 * after the points have settled: bits 0 to 15 for paths shared from the source pin, 16 to 31 for
 * paths shared towards the target pin.
 */
#include "ConnectionModel.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

#include "framework/EngineServices.h"
#include "Routing.h"

namespace tolq::editor {

namespace {

bool operator==(POINT a, POINT b) { return a.x == b.x && a.y == b.y; }
int Sign(int v) { return v > 0 ? 1 : v < 0 ? -1 : 0; }
bool Between(int v, int a, int b) { return std::min(a, b) <= v && v <= std::max(a, b); }

// The nodes of a diagram in walk order: the boundary node, then the node list.
template <class Visit>
void ForEachNode(const ComponentRecord* root, Visit visit) {
  if (!root)
    return;
  if (root->boundary && !visit(root->boundary))
    return;
  // The boundary was visited above, so it is passed over should it also stand in the list; a
  // second visit would shift the ids counted by ForEachConnection.
  for (ComponentNode* node = root->firstNode; node; node = node->next)
    if (node != root->boundary && !visit(node))
      return;
}

int PinStyleOf(const ComponentRecord* root) {
  return root && root->boundary && root->boundary->descriptor ? root->boundary->descriptor->pinStyle : 0;
}

}  // namespace

// The id is a position in the walk over nodes, pins and lists, so it holds only until a connection
// is added or removed. CreateConnection links at the head of a pin's list, which moves that list's
// other connections and all later ones up by one.
void ForEachConnection(const ComponentRecord* root, const std::function<bool(ConnectionNode*, int)>& visit) {
  int id = kFirstConnectionId;
  ForEachNode(root, [&](ComponentNode* node) {
    if (!node->outputLists)
      return true;
    for (int pin = 0; pin < node->outputListCount; ++pin) {
      for (ConnectionNode* c = node->outputLists[pin]; c;) {
        // Read before the visit, so the visitor may unlink or free the connection it is given.
        ConnectionNode* next = c->next;
        if (!visit(c, id++))
          return false;
        c = next;
      }
    }
    return true;
  });
}

std::vector<WiredSource> WiredSourcesInto(EngineInstance& instance, const ComponentRecord* root, int target,
                                          int input) {
  std::vector<WiredSource> sources;
  ForEachNode(root, [&](ComponentNode* node) {
    const int outputs = node->descriptor ? node->descriptor->tableB.count : 0;
    for (int output = 0; output < outputs; ++output) {
      int order = 0;
      // Asks the engine instead of the connection lists, so wires without a drawn connection are
      // found too. It costs one query for each output of each node.
      if (instance.GetConnectionInfo(node->elementId, output, target, input, &order) == ENGINE_OK)
        sources.push_back({node->elementId, output, order});
    }
    return true;
  });
  return sources;
}

ConnectionNode* FindConnectionById(const ComponentRecord* root, int id) {
  // With this pin style no connection can be found by id, even if the lists hold some.
  if (PinStyleOf(root) == PINSTYLE_INVISIBLE)
    return nullptr;
  ConnectionNode* found = nullptr;
  ForEachConnection(root, [&](ConnectionNode* c, int cid) {
    if (cid != id)
      return true;
    found = c;
    return false;
  });
  return found;
}

// Searches the node list alone; the boundary node is not looked at.
ComponentNode* FindComponentById(const ComponentRecord* root, int elementId) {
  for (ComponentNode* node = root ? root->firstNode : nullptr; node; node = node->next)
    if (node->elementId == elementId)
      return node;
  return nullptr;
}

CommentRecord* FindCommentById(const ComponentRecord* root, int id) {
  if (!root || !root->boundary || !root->boundary->descriptor)
    return nullptr;
  // Comment ids are positions as well: the third comment has kFirstCommentId + 2, and removing one
  // moves the later ones down.
  int n = kFirstCommentId;
  for (CommentRecord* c = root->boundary->descriptor->comments; c; c = c->next, ++n)
    if (n == id)
      return c;
  return nullptr;
}

std::vector<int> ConnectionIdsFrom(const ComponentRecord* root, const std::vector<const ComponentNode*>& nodes) {
  std::vector<int> ids;
  ForEachConnection(root, [&](ConnectionNode* c, int id) {
    if (std::find(nodes.begin(), nodes.end(), c->source) != nodes.end())
      ids.push_back(id);
    return true;
  });
  return ids;
}

std::vector<ConnectionNode*> ConnectionsAt(const ComponentRecord* root, const ComponentNode* node) {
  std::vector<ConnectionNode*> touching;
  ForEachConnection(root, [&](ConnectionNode* c, int) {
    if (c->source == node || c->target == node)
      touching.push_back(c);
    return true;
  });
  return touching;
}

ConnectionNode* CreateConnection(const ComponentRecord* root, ComponentNode* source, int sourcePin,
                                 ComponentNode* target, int targetPin, const POINT* points, int count) {
  SystemService* system = GetSystemService();
  if (!system || !source || !source->outputLists || sourcePin < 0 || sourcePin >= source->outputListCount)
    return nullptr;
  ConnectionNode* c = system->NewConnectionNode(count);
  if (!c)
    return nullptr;
  c->source = source;
  c->target = target;
  c->targetPin = targetPin;
  c->sourcePin = sourcePin;
  const TypeDescriptor* type = source->descriptor;
  if (type && type->tableB.pins && sourcePin < type->tableB.count)
    c->format = type->tableB.pins[sourcePin].format;
  if (c->points && points) {
    c->pointCount = count;
    std::copy(points, points + count, c->points);
  }
  // The points must be final before the junctions are marked, because the marks are point indexes.
  SimplifyRoute(c);
  // The connection is not in its pin's list yet; the group functions add it when they miss it, and
  // the marking leaves it out of the routes it is compared with.
  UpdateJunctionsOfNew(root, c);
  c->next = source->outputLists[sourcePin];
  source->outputLists[sourcePin] = c;
  return c;
}

void RemoveConnection(const ComponentRecord* root, ConnectionNode* connection, bool free) {
  SystemService* system = GetSystemService();
  if (!system || !connection)
    return;
  // Without `free` the connection is only unlinked: the caller keeps the node, and the junction
  // marks of it and its neighbours stay as they are.
  if (free)
    UpdateJunctionsOnRemove(root, connection);
  ComponentNode* source = connection->source;
  if (source && source->outputLists && connection->sourcePin >= 0 && connection->sourcePin < source->outputListCount) {
    // Walks over the links instead of the nodes, so removing the list's head needs no case of its
    // own.
    for (ConnectionNode** link = &source->outputLists[connection->sourcePin]; *link; link = &(*link)->next) {
      if (*link == connection) {
        *link = connection->next;
        break;
      }
    }
  }
  connection->next = nullptr;
  if (free)
    system->FreeConnectionNode(connection);
}

int FindSegmentAt(const ConnectionNode* connection, POINT p) {
  if (!connection || !connection->points || connection->pointCount < 4)
    return -1;
  const POINT* pts = connection->points;
  // The first and last pieces are left out, as they hang on the pins: with 6 points, pieces 1-2,
  // 2-3 and 3-4 can be hit. The mouse may be 2 units off across the piece but must lie within its
  // length.
  for (int i = 1; i <= connection->pointCount - 3; ++i) {
    const POINT a = pts[i], b = pts[i + 1];
    if (a.x == b.x && std::abs(a.x - p.x) <= 2 && Between(p.y, a.y, b.y))
      return i;
    if (a.y == b.y && std::abs(a.y - p.y) <= 2 && Between(p.x, a.x, b.x))
      return i;
  }
  return -1;
}

namespace {
bool Same(POINT a, POINT b) { return a.x == b.x && a.y == b.y; }
}  // namespace

ConnectionNode WithoutPoints(const ConnectionNode& connection) {
  ConnectionNode copy = connection;
  // The struct copy would share the point array with the original, so the pointer is cleared, and
  // the list link with it.
  copy.points = nullptr;
  copy.pointCount = 0;
  copy.next = nullptr;
  return copy;
}

bool BeginSegmentDrag(ConnectionNode* connection, POINT mouse, POINT raster, SegmentDrag* drag) {
  int start = FindSegmentAt(connection, mouse);
  if (start < 0 || !drag)
    return false;
  POINT* p = connection->points;
  const int n = connection->pointCount;
  // Moves on over zero-length pieces to the one that can be seen; the check below then makes sure
  // that it is still not the last piece.
  while (start + 1 < n && Same(p[start], p[start + 1]))
    ++start;
  if (start <= 0 || start >= n - 2)
    return false;
  int end = start + 1;
  // The mouse's distance from `from` along the segment to `to`, and that segment's length
  // and raster.
  auto measure = [&](POINT from, POINT to, int* length, int* along, int* step) {
    const bool horizontal = from.y == to.y;
    *length = horizontal ? std::abs(to.x - from.x) : std::abs(to.y - from.y);
    *along = std::abs(horizontal ? mouse.x - from.x : mouse.y - from.y);
    *step = horizontal ? raster.x : raster.y;
  };
  int length = 0, along = 0, step = 0;
  // A zero-length piece follows the one that was hit. In the half next to it, or on a piece
  // shorter than a raster step, the zero-length piece and the one behind it are dragged along.
  // With length 100, a hit at 60 takes them along and a hit at 40 leaves them, so the zero-length
  // piece opens.
  if (Same(p[end], p[end + 1]) && end + 2 < n - 1) {
    measure(p[start], p[end], &length, &along, &step);
    if (length / 2 < along || length < step)
      end += 2;
  } else if (start > 2 && Same(p[start], p[start - 1])) {
    // The same choice for a zero-length piece in front, so here the half near `start` takes the
    // earlier pieces along.
    measure(p[start], p[start + 1], &length, &along, &step);
    if (along < length / 2 || length < step)
      start -= 2;
  }
  // A six-point route that is one straight line with a single zero-length piece: that piece is
  // widened over both neighbours, so the middle can be pulled out. Points at x = 0, 20, 50, 50,
  // 80, 100 become 0, 20, 20, 80, 80, 100, and the piece from 20 to 80 is dragged. This alters the
  // connection's own points at once, before any commit.
  if (n == 6) {
    int zero = -1, zeros = 0;
    bool horizontal = false, vertical = false;
    for (int i = 0; i + 1 < n; ++i) {
      if (Same(p[i], p[i + 1]))
        zero = i, ++zeros;
      else if (p[i].y == p[i + 1].y)
        horizontal = true;
      else
        vertical = true;
    }
    if (zeros == 1 && horizontal != vertical && zero >= 1 && zero + 2 < n) {
      p[zero] = p[zero - 1];
      p[zero + 1] = p[zero + 2];
      start = zero;
      end = zero + 1;
    }
  }
  drag->start = start;
  drag->end = end;
  // The drag works on this copy; CommitSegmentDrag takes back only the points from `start` to
  // `end`.
  drag->points.assign(p, p + n);
  return true;
}

void CommitSegmentDrag(const ComponentRecord* root, ConnectionNode* connection, const SegmentDrag& drag) {
  // A point count that no longer matches means the route has changed since the drag began, and the
  // drag is dropped.
  if (!connection || !connection->points || static_cast<int>(drag.points.size()) != connection->pointCount ||
      drag.start < 0 || drag.start > drag.end || drag.end >= connection->pointCount)
    return;
  for (int i = drag.start; i <= drag.end; ++i)
    connection->points[i] = drag.points[i];
  SimplifyRoute(connection);
  UpdateJunctionsOfChanged(root, connection);
}

bool StretchRoute(ConnectionNode* connection, bool fromTarget, POINT offset) {
  if (!connection || !connection->points || connection->pointCount < 3)
    return false;
  std::vector<POINT> p(connection->points, connection->points + connection->pointCount);
  // The moving end is p[0] from here on; the order is turned back before the points are written.
  if (fromTarget)
    std::reverse(p.begin(), p.end());
  const int n = static_cast<int>(p.size());
  // Worked out for a horizontal first segment; a vertical one is transposed around it.
  const bool transposed = p[0].y != p[1].y;
  auto transpose = [&] {
    for (POINT& q : p)
      std::swap(q.x, q.y);
    std::swap(offset.x, offset.y);
  };
  if (transposed)
    transpose();
  // b is the end of the first straight run, going on across a zero-length piece at points 1 and 2;
  // c is likewise the end of the run after it. The first run takes up the move in x, the second
  // the move in y, and the points from c on stay.
  const int b = p[1] == p[2] ? 3 : 1;
  if (b + 1 >= n)
    return false;
  const int c = b + 2 < n && p[b + 1] == p[b + 2] ? b + 3 : b + 1;
  if (c >= n)
    return false;
  const int dx = offset.x, dy = offset.y;
  // Neither run may turn round or shrink to nothing. With p[0].x = 0 and p[b].x = 50, a move by 60
  // is refused; nothing has been written to the connection by then.
  if (Sign(p[b].x - p[0].x - dx) != Sign(p[b].x - p[0].x) || Sign(p[c].y - p[0].y - dy) != Sign(p[c].y - p[0].y))
    return false;
  p[0].x += dx;
  p[0].y += dy;
  if (p[1] == p[2]) {
    // The zero-length piece moves along unless it would reach or pass b, and then goes halfway.
    // With the end at 0, the piece at 40 and b at 50, a move by 20 would put it at 60, so it lands
    // at (50 + 20) / 2 = 35.
    const int w = Sign(p[b].x - p[1].x - dx) == Sign(p[b].x - p[1].x) ? p[1].x + dx : (p[b].x + p[0].x) / 2;
    p[1] = p[2] = POINT{w, p[0].y};
  }
  p[b].y += dy;
  if (c - b > 1) {
    if (Sign(p[c].y - p[b + 1].y - dy) == Sign(p[c].y - p[b + 1].y))
      p[b + 1].y += dy;
    else
      p[b + 1].y = (p[b].y + p[c].y) / 2;
    p[b + 2] = p[b + 1];
  }
  if (transposed)
    transpose();
  if (fromTarget)
    std::reverse(p.begin(), p.end());
  std::copy(p.begin(), p.end(), connection->points);
  return true;
}

namespace {

// Runs `stretch` on a copy of the points, with x and y exchanged when `exchange` says so,
// and writes the copy back only when it succeeds.
template <class Stretch>
bool StretchCopy(ConnectionNode* c, int count, POINT offset, bool (*exchange)(const std::vector<POINT>&),
                 Stretch stretch) {
  if (!c || c->pointCount != count || !c->points)
    return false;
  std::vector<POINT> p(c->points, c->points + count);
  // Decided once, before any swap, so the same answer governs the way there and back. The offset
  // has to be exchanged with the points.
  const bool exchanged = exchange(p);
  auto swapAll = [&] {
    for (POINT& q : p)
      std::swap(q.x, q.y);
    std::swap(offset.x, offset.y);
  };
  if (exchanged)
    swapAll();
  const bool ok = stretch(p, offset);
  if (exchanged)
    swapAll();
  if (ok)
    std::copy(p.begin(), p.end(), c->points);
  return ok;
}

// The end must stay on its side and more than 1 unit away: distance 10 allows a move of -8, which
// leaves 2, but not -9.
bool StaysBeyond(int distance, int move) {
  return (distance > 1 && distance + move > 1) || (distance < -1 && distance + move < -1);
}

}  // namespace

bool StretchFivePointRoute(ConnectionNode* c, bool sourceMoves, POINT offset) {
  auto exchange = [](const std::vector<POINT>& p) { return p[0].y == p[1].y && p[3].x == p[4].x; };
  const bool ok = StretchCopy(c, 5, offset, +exchange, [sourceMoves](std::vector<POINT>& p, POINT d) {
    // After the exchange the route starts with a vertical piece and ends with a horizontal one.
    // The middle corner p[2] stays fixed, and the corner beside the moved end is rebuilt from the
    // two.
    POINT& e = sourceMoves ? p[0] : p[4];
    if (!StaysBeyond(e.x - p[2].x, d.x) || !StaysBeyond(e.y - p[2].y, d.y))
      return false;
    e.x += d.x;
    e.y += d.y;
    if (sourceMoves)
      p[1] = POINT{e.x, p[2].y};
    else
      p[3] = POINT{p[2].x, e.y};
    return true;
  });
  if (!ok)
    return false;
  const POINT* p = c->points;
  // Tests whether the first piece crosses the last, or the last the first, in either orientation.
  // The stretched points are already in the connection here, so false does not mean that the route
  // is unchanged.
  if ((Between(p[0].y, p[3].y, p[4].y) && Between(p[3].x, p[0].x, p[1].x)) ||
      (Between(p[0].x, p[3].x, p[4].x) && Between(p[3].y, p[0].y, p[1].y)))
    return false;   // the route would cross itself: the caller routes afresh
  return true;
}

bool StretchSixPointRoute(ConnectionNode* c, bool sourceMoves, POINT offset) {
  auto exchange = [](const std::vector<POINT>& p) { return p[0].x == p[1].x || p[4].x == p[5].x; };
  return StretchCopy(c, 6, offset, +exchange, [sourceMoves](std::vector<POINT>& p, POINT d) {
    auto allOnOneRow = [&p] {
      return std::all_of(p.begin(), p.end(), [&p](POINT q) { return q.y == p[0].y; });
    };
    auto split = [&p] {
      // Spreads a flat route into pieces: with ends at x = 0 and 100 the middle is 50, and the two
      // zero-length vertical pieces go to 25 and 75.
      const int h = (p[5].x + p[0].x) / 2;
      p[1].x = p[2].x = (p[0].x + h) / 2;
      p[3].x = p[4].x = (p[5].x + h) / 2;
    };
    // Tidy what earlier moves left.
    if (p[1].y == p[2].y)
      p[1].x = p[2].x = p[3].x;
    if (p[4].y == p[3].y)
      p[3].x = p[4].x = p[2].x;
    if (p[2].x == p[3].x)
      p[2].y = p[3].y = (p[5].y + p[0].y) / 2;
    if (allOnOneRow())
      split();
    // Move the end and its neighbour.
    POINT& e = sourceMoves ? p[0] : p[5];
    POINT& f = sourceMoves ? p[1] : p[4];
    // The end's own piece must keep its direction and more than 1 unit of length. On refusal
    // StretchCopy drops the copy, including the tidying above.
    if (!StaysBeyond(e.x - f.x, d.x))
      return false;
    e.x += d.x;
    e.y += d.y;
    // The neighbour takes only the new y, so the end piece stays horizontal and its length takes
    // up the move in x.
    f.y = e.y;
    // Tidy again.
    if (Between(p[0].y, p[3].y, p[4].y) && Between(p[3].x, p[0].x, p[1].x))
      p[1].x = p[2].x = p[3].x;
    // The last piece would cross the vertical piece 1-2, so the other vertical piece is laid on
    // the same column.
    if (Between(p[5].y, p[1].y, p[2].y) && Between(p[2].x, p[4].x, p[5].x))
      p[3].x = p[4].x = p[2].x;
    if (p[3].y == p[4].y && p[3].x < p[2].x) {
      if (p[5].x < p[2].x)
        p[2].y = p[3].y = (p[5].y + p[0].y) / 2;
      else
        p[3].x = p[4].x = (p[2].x + p[5].x) / 2;
    } else if (p[1].y == p[2].y && p[3].x < p[2].x) {
      if (p[3].x < p[0].x)
        p[2].y = p[3].y = (p[5].y + p[0].y) / 2;
      else
        p[1].x = p[2].x = (p[3].x + p[0].x) / 2;
    }
    // The middle piece has no length and sticks out above or below both neighbours, a spike drawn
    // out and back; it is pulled between them.
    if (p[2] == p[3] && ((p[2].y > p[1].y && p[2].y > p[4].y) || (p[2].y < p[1].y && p[2].y < p[4].y)))
      p[2].y = p[3].y = (p[1].y + p[4].y) / 2;
    if (p[1].y == p[2].y) {
      if (allOnOneRow())
        split();
      if (p[1].y == p[2].y && p[2].y == p[3].y && p[1].x == p[2].x && p[2].x == p[3].x)
        p[2].y = p[3].y = (p[0].y + p[5].y) / 2;
    }
    if (p[4].y == p[2].y && p[2].y == p[3].y && p[4].x == p[2].x && p[2].x == p[3].x)
      p[2].y = p[3].y = (p[0].y + p[5].y) / 2;
    if (p[2] == p[3]) {
      // The zero-length middle piece is shifted onto the longer end piece. With the ends at x = 0
      // and 100 and the column at 80, the last piece is 20 and the first 80 long, so points 1 and
      // 2 go to x = 40 on the first row.
      if (std::abs(p[5].x - p[4].x) < std::abs(p[0].x - p[1].x)) {
        p[1].y = p[2].y = p[3].y = p[0].y;
        p[1].x = p[2].x = (p[3].x + p[0].x) / 2;
      } else {
        p[2].y = p[3].y = p[4].y = p[5].y;
        p[3].x = p[4].x = (p[2].x + p[5].x) / 2;
      }
    } else if (p[1] == p[2]) {
      const int a = p[3].x;
      // The zero-length piece already lies in the first run: it is centred again while that run is
      // the longer one, else it changes over to the last run.
      if (std::abs(p[5].x - p[4].x) < std::abs(p[0].x - a)) {
        p[1].x = p[2].x = (a + p[0].x) / 2;
      } else {
        p[1] = POINT{a, p[0].y};
        p[2] = POINT{a, p[5].y};
        p[3] = p[4] = POINT{(a + p[5].x) / 2, p[5].y};
      }
    } else if (p[3] == p[4]) {
      const int w = p[2].x;
      if (std::abs(p[0].x - p[1].x) < std::abs(p[5].x - w)) {
        p[3].x = p[4].x = (w + p[5].x) / 2;
      } else {
        p[1] = p[2] = POINT{(w + p[0].x) / 2, p[0].y};
        p[3] = POINT{w, p[0].y};
        p[4] = POINT{w, p[5].y};
      }
    }
    return true;
  });
}

bool StretchSevenPointRoute(ConnectionNode* connection, bool sourceMoves, POINT offset) {
  if (!connection || connection->pointCount != 7 || !connection->points)
    return false;
  POINT* p = connection->points;
  // Brought to a route that starts vertically and ends horizontally. The exchange works on the
  // connection's own points, so the one at the end must run on refusal too.
  const bool exchanged = p[0].y == p[1].y && p[5].x == p[6].x;
  auto exchange = [&] {
    for (int i = 0; i < 7; ++i)
      std::swap(p[i].x, p[i].y);
    std::swap(offset.x, offset.y);
  };
  if (exchanged)
    exchange();
  const POINT d = sourceMoves ? p[2] : p[5];
  const POINT b = sourceMoves ? p[4] : p[1];
  // The corner near the moving end must keep its side of the fixed corner on both axes. If the two
  // share an x, any move in x is refused, since the sign would leave 0.
  const bool keeps = Sign(d.x + offset.x - b.x) == Sign(d.x - b.x) && Sign(d.y + offset.y - b.y) == Sign(d.y - b.y);
  if (keeps) {
    auto move = [&offset](POINT& q) { q.x += offset.x, q.y += offset.y; };
    if (sourceMoves) {
      move(p[0]);
      if (p[1] == p[2]) {
        const int oldX = p[2].x;
        move(p[1]);
        // The piece 1-2 has no length, so point 2 moves as well, and point 3 must follow in x to
        // keep piece 2-3 vertical.
        if (p[3].x == oldX)
          p[3].x = p[1].x;
        p[2] = p[1];
      } else {
        move(p[1]);
        p[2].y = p[1].y;
      }
    } else {
      move(p[6]);
      if (p[4] == p[5]) {
        const int oldY = p[4].y;
        move(p[5]);
        if (p[3].y == oldY)
          p[3].y = p[5].y;
        p[4] = p[5];
      } else {
        move(p[5]);
        p[4].x = p[5].x;
      }
    }
  }
  if (exchanged)
    exchange();
  return keeps;
}

// ---------------------------------------------------------------------------------------
// Junctions
// ---------------------------------------------------------------------------------------
namespace {

// A walker along one route: `index` is the point it has reached, -1 once it has left the shared
// path, and `saved` is the index to go back to.
struct GroupEntry {
  ConnectionNode* c;
  int index;
  int saved;
};

bool InRoute(const ConnectionNode* c, int i) { return i >= 0 && i < c->pointCount; }

// The step from point i onwards: 1, plus 2 for every zero-length piece right behind it.
int StepOver(const ConnectionNode* c, int i, int a) {
  // `a` is the walking direction, +1 or -1. With a = 1, i = 1, points 2 and 3 equal and points 4
  // and 5 apart, the result is 3.
  int skips = 0;
  while (InRoute(c, i + a * (2 * skips + 1)) && InRoute(c, i + a * (2 * skips + 2)) &&
         c->points[i + a * (2 * skips + 1)] == c->points[i + a * (2 * skips + 2)])
    ++skips;
  return 1 + 2 * skips;
}

int Dot(POINT u, POINT v) { return u.x * v.x + u.y * v.y; }
POINT Minus(POINT a, POINT b) { return POINT{a.x - b.x, a.y - b.y}; }
// Index 3 is bit 3 when walking from the source and bit 19 when walking from the target.
unsigned BitOf(int index, int a) { return 1u << (a > 0 ? index : 16 + index); }

void SetBit(ConnectionNode* c, int index, int a) {
  // Each half has 16 bits, so points from index 16 on get no mark.
  if (index >= 0 && index < 16)
    c->junctionBits = static_cast<int>(static_cast<unsigned>(c->junctionBits) | BitOf(index, a));
}

// Follows the path that the subject shares with the entries and marks where it parts.
void MarkJunction(std::vector<GroupEntry>& entries, GroupEntry& s, int a) {
  s.saved = s.index;
  for (GroupEntry& e : entries)
    e.saved = e.index;
  for (;;) {
    const int i = s.index + a;
    if (!InRoute(s.c, i))
      break;
    const POINT b = s.c->points[i];
    const int step = StepOver(s.c, i, a);
    bool followed = false;
    for (GroupEntry& e : entries) {
      if (e.index < 0)
        continue;
      const int j = e.index + a;
      if (!InRoute(e.c, j)) {
        e.saved = e.index;
        e.index = -1;
        continue;
      }
      const int l = StepOver(e.c, j, a);
      // An entry keeps up only if its next point is the subject's next point; otherwise it drops
      // out of this round.
      if (e.c->points[j] == b) {
        e.saved = e.index;
        e.index += a * l;
        followed = true;
      } else {
        e.index = -1;
      }
    }
    if (!followed)
      break;
    s.index += a * step;
    s.saved = s.index;
    // Saved only after a round in which some entry kept up, so entries that dropped out in it stay
    // at -1. In the last round, where none kept up, the restore below brings back those that
    // shared the path up to the parting.
    for (GroupEntry& e : entries)
      e.saved = e.index;
  }
  s.index = s.saved;
  for (GroupEntry& e : entries)
    e.index = e.saved;

  // Where the paths part: does the subject run on along one of them, or leave them?
  const int next = s.index + a;
  if (!InRoute(s.c, next) || !InRoute(s.c, s.index))
    return;
  const int f = StepOver(s.c, next, a);
  const POINT n = s.c->points[next];
  int flags = 0;
  int largest = -1;
  GroupEntry* chosen = nullptr;
  for (GroupEntry& e : entries) {
    if (e.index < 0 || !InRoute(e.c, e.index + a))
      continue;
    const POINT g = e.c->points[e.index];
    const POINT m = e.c->points[e.index + a];
    const int o = StepOver(e.c, e.index + a, a);
    // A positive product means that both routes run on in the same direction from here, so one
    // covers the other for a while. Lengths are compared as squares.
    if (Dot(Minus(m, g), Minus(n, g)) > 0) {
      const int v = Dot(Minus(m, g), Minus(m, g));
      // The subject's piece is the shorter one: it bends or ends within the entry's piece, so the
      // mark goes on the subject at the end of its piece, and no further entry is looked at.
      if (Dot(Minus(n, g), Minus(n, g)) < v) {
        s.index += a * f;
        flags = 1;
        chosen = &e;
        break;
      }
      if (v > largest) {
        e.index += a * o;
        chosen = &e;
        largest = v;
        flags |= 2;
      } else if (v == largest) {
        e.index += a * o;
        flags |= 4;
      }
    } else if (s.index != 0) {
      // The routes part in different directions at a point they share. Index 0, the route's first
      // point, gets no mark for this.
      flags |= 8;
    }
  }
  if (flags & 1) {
    SetBit(s.c, s.index, a);
    // The subject takes over the dots of the path it now shares.
    unsigned mask = 0;
    // Copies both halves of the marks for the shared points. With the subject at 3 and the entry
    // at 5, walking from the source, these are bits 0 to 3 and 16 to 19.
    if (a > 0) {
      for (int k = 0; k <= std::min(s.index, chosen->index) && k < 16; ++k)
        mask |= (1u << k) | (1u << (16 + k));
    } else {
      for (int k = chosen->index + 1; k < 16; ++k)
        mask |= (1u << k) | (1u << (16 + k));
    }
    s.c->junctionBits = static_cast<int>(static_cast<unsigned>(s.c->junctionBits) |
                                         (static_cast<unsigned>(chosen->c->junctionBits) & mask));
  } else if (flags & 2) {
    SetBit(chosen->c, chosen->index, a);
  } else if (flags & 4) {
    const POINT sd = Minus(n, s.c->points[s.index]);
    for (GroupEntry& e : entries) {
      if (e.index < 0 || !InRoute(e.c, e.index - a))
        continue;
      const POINT d = Minus(e.c->points[e.index], e.c->points[e.index - a]);
      if (Dot(d, sd) > 0 && Dot(d, d) == largest)
        SetBit(e.c, e.index, a);
    }
  } else if (flags & 8) {
    SetBit(s.c, s.index, a);
  }
}

std::vector<ConnectionNode*> SourceGroup(const ConnectionNode* c) {
  std::vector<ConnectionNode*> group;
  const ComponentNode* source = c->source;
  if (source && source->outputLists && c->sourcePin >= 0 && c->sourcePin < source->outputListCount)
    for (ConnectionNode* x = source->outputLists[c->sourcePin]; x; x = x->next)
      group.push_back(x);
  // A connection not linked yet still belongs to its group, so a size of 1 means that it shares
  // its pin with no other.
  if (std::find(group.begin(), group.end(), c) == group.end())
    group.push_back(const_cast<ConnectionNode*>(c));
  return group;
}

std::vector<ConnectionNode*> TargetGroup(const ComponentRecord* root, const ConnectionNode* c) {
  std::vector<ConnectionNode*> group;
  ForEachConnection(root, [&](ConnectionNode* x, int) {
    if (x->target == c->target && x->targetPin == c->targetPin)
      group.push_back(x);
    return true;
  });
  if (std::find(group.begin(), group.end(), c) == group.end())
    group.push_back(const_cast<ConnectionNode*>(c));
  return group;
}

int StartOf(const ConnectionNode* c, int a) { return a > 0 ? 0 : c->pointCount - 1; }

void ClearHalf(ConnectionNode* c, int a) {
  // The other half belongs to the opposite end of the route and is kept.
  const unsigned keep = a > 0 ? 0xFFFF0000u : 0x0000FFFFu;
  c->junctionBits = static_cast<int>(static_cast<unsigned>(c->junctionBits) & keep);
}

// Marks the group afresh: each entry against the ones before it.
void RemarkGroup(const std::vector<ConnectionNode*>& group, const ConnectionNode* skip, int a) {
  std::vector<ConnectionNode*> members;
  for (ConnectionNode* c : group)
    if (c != skip)
      members.push_back(c);
  // All halves are cleared before the first marking, because marking a later member can also set
  // bits on an earlier one.
  for (ConnectionNode* c : members)
    ClearHalf(c, a);
  for (size_t i = 1; i < members.size(); ++i) {
    std::vector<GroupEntry> before;
    // The walkers are made anew for each member, as MarkJunction moves their indexes. The first
    // member has none before it and gets marks only through later ones.
    for (size_t k = 0; k < i; ++k)
      before.push_back({members[k], StartOf(members[k], a), 0});
    GroupEntry subject{members[i], StartOf(members[i], a), 0};
    MarkJunction(before, subject, a);
  }
}

void MarkAgainstGroup(const std::vector<ConnectionNode*>& group, ConnectionNode* c, int a) {
  std::vector<GroupEntry> others;
  // Routes without points are left out, as they have no starting point. The marks already on the
  // others are kept, and new ones are only added.
  for (ConnectionNode* x : group)
    if (x != c && x->points && x->pointCount > 0)
      others.push_back({x, StartOf(x, a), 0});
  if (others.empty() || !c->points || c->pointCount == 0)
    return;
  GroupEntry subject{c, StartOf(c, a), 0};
  MarkJunction(others, subject, a);
}

}  // namespace

void UpdateJunctionsOfNew(const ComponentRecord* root, ConnectionNode* c) {
  if (!c)
    return;
  MarkAgainstGroup(SourceGroup(c), c, +1);
  MarkAgainstGroup(TargetGroup(root, c), c, -1);
}

void UpdateJunctionsOnRemove(const ComponentRecord* root, ConnectionNode* c) {
  if (!c)
    return;
  c->junctionBits = 0;
  const auto sources = SourceGroup(c);
  // The group holds `c` whether or not it is still linked, so more than 1 means that others
  // remain; they are marked as if `c` were gone.
  if (sources.size() > 1)
    RemarkGroup(sources, c, +1);
  const auto targets = TargetGroup(root, c);
  if (targets.size() > 1)
    RemarkGroup(targets, c, -1);
}

void UpdateJunctionsOfChanged(const ComponentRecord* root, ConnectionNode* c) {
  if (!c)
    return;
  // Clears both halves, so a connection that now shares neither pin is left without marks.
  c->junctionBits = 0;
  const auto sources = SourceGroup(c);
  if (sources.size() > 1)
    RemarkGroup(sources, nullptr, +1);
  const auto targets = TargetGroup(root, c);
  if (targets.size() > 1)
    RemarkGroup(targets, nullptr, -1);
}

void UpdateJunctionsOfComponent(const ComponentRecord* root, ComponentNode* node) {
  if (!node)
    return;
  for (int pin = 0; node->outputLists && pin < node->outputListCount; ++pin)
    if (ConnectionNode* head = node->outputLists[pin])
      UpdateJunctionsOfChanged(root, head);
  std::vector<ConnectionNode*> ending;
  ForEachConnection(root, [&](ConnectionNode* c, int) {
    if (c->target == node)
      ending.push_back(c);
    return true;
  });
  for (ConnectionNode* c : ending)
    UpdateJunctionsOfChanged(root, c);
}

void SortCollectedConnections(std::vector<CollectedConnection>& list) {
  bool exchanged = true;
  while (exchanged) {
    exchanged = false;
    for (size_t i = 0; i + 1 < list.size(); ++i) {
      // Exchanges only neighbours with the same source, so the order of the sources stays. A5, A2,
      // B1 becomes A2, A5, B1, while A5, B1, A2 stays as it is. The strict comparison leaves equal
      // values in place and lets the loop end.
      if (list[i].connection->source == list[i + 1].connection->source && list[i].value > list[i + 1].value) {
        std::swap(list[i], list[i + 1]);
        exchanged = true;
      }
    }
  }
}

}  // namespace tolq::editor
