#include "ConnectionModel.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

#include "EngineServices.h"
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
  for (ComponentNode* node = root->firstNode; node; node = node->next)
    if (node != root->boundary && !visit(node))
      return;
}

int PinStyleOf(const ComponentRecord* root) {
  return root && root->boundary && root->boundary->descriptor ? root->boundary->descriptor->pinStyle : 0;
}

}  // namespace

void ForEachConnection(const ComponentRecord* root, const std::function<bool(ConnectionNode*, int)>& visit) {
  int id = kFirstConnectionId;
  ForEachNode(root, [&](ComponentNode* node) {
    if (!node->outputLists)
      return true;
    for (int pin = 0; pin < node->outputListCount; ++pin) {
      for (ConnectionNode* c = node->outputLists[pin]; c;) {
        ConnectionNode* next = c->next;
        if (!visit(c, id++))
          return false;
        c = next;
      }
    }
    return true;
  });
}

ConnectionNode* FindConnectionById(const ComponentRecord* root, int id) {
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

CommentRecord* FindCommentById(const ComponentRecord* root, int id) {
  if (!root || !root->boundary || !root->boundary->descriptor)
    return nullptr;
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

ConnectionNode* CreateConnection(const ComponentRecord*, ComponentNode* source, int sourcePin,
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
  SimplifyRoute(c);
  c->next = source->outputLists[sourcePin];
  source->outputLists[sourcePin] = c;
  return c;
}

void RemoveConnection(const ComponentRecord*, ConnectionNode* connection, bool free) {
  SystemService* system = GetSystemService();
  if (!system || !connection)
    return;
  ComponentNode* source = connection->source;
  if (source && source->outputLists && connection->sourcePin >= 0 && connection->sourcePin < source->outputListCount) {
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
  for (int i = 1; i <= connection->pointCount - 3; ++i) {
    const POINT a = pts[i], b = pts[i + 1];
    if (a.x == b.x && std::abs(a.x - p.x) <= 2 && Between(p.y, a.y, b.y))
      return i;
    if (a.y == b.y && std::abs(a.y - p.y) <= 2 && Between(p.x, a.x, b.x))
      return i;
  }
  return -1;
}

bool StretchSevenPointRoute(ConnectionNode* connection, bool sourceMoves, POINT offset) {
  if (!connection || connection->pointCount != 7 || !connection->points)
    return false;
  POINT* p = connection->points;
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
  const bool keeps = Sign(d.x + offset.x - b.x) == Sign(d.x - b.x) && Sign(d.y + offset.y - b.y) == Sign(d.y - b.y);
  if (keeps) {
    auto move = [&offset](POINT& q) { q.x += offset.x, q.y += offset.y; };
    if (sourceMoves) {
      move(p[0]);
      if (p[1] == p[2]) {
        const int oldX = p[2].x;
        move(p[1]);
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

void SortCollectedConnections(std::vector<CollectedConnection>& list) {
  bool exchanged = true;
  while (exchanged) {
    exchanged = false;
    for (size_t i = 0; i + 1 < list.size(); ++i) {
      if (list[i].connection->source == list[i + 1].connection->source && list[i].value > list[i + 1].value) {
        std::swap(list[i], list[i + 1]);
        exchanged = true;
      }
    }
  }
}

}  // namespace tolq::editor
