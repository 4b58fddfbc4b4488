// Requests of other elements on the editing view's input 4 that change the diagram's pins and
// wires: diagram pins added at fractions of the frame or removed, wires made and taken away,
// the extent, a component's record and new points of a drawn connection. Every record comes
// as a pointer from another element: what does not name a pin, a node or a connection of the
// diagram is ignored.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "ComponentNodes.h"
#include "ConnectionModel.h"
#include "engine/include/EditorRequests.h"
#include "ElemObjectUIEdit.h"
#include "framework/EngineServices.h"
#include "engine/include/TolqMessages.h"

using namespace tolq::editor;

namespace {

// Points of a connection-points request beyond this are not taken (a connection has far fewer).
constexpr int kMostRequestPoints = 256;

// Both ends count as fractions, so a pin may sit exactly at 0 or 1. NaN and infinities are
// refused.
bool IsFraction(double value) { return std::isfinite(value) && value >= 0.0 && value <= 1.0; }

bool SamePoint(POINT a, POINT b) { return a.x == b.x && a.y == b.y; }

}  // namespace

// Element id 0 stands for the diagram's boundary node, and other ids are looked up among the
// nodes. The result is null without a root record, so callers have to test it.
ComponentNode* CElemObjectUIEdit::WireEnd(int elementId) const {
  const ComponentRecord* root = RootRecord();
  if (!root)
    return nullptr;
  return elementId == 0 ? root->boundary : FindNodeById(elementId);
}

// The pin indices are checked before they are added to the code bases, so a huge index from a
// request cannot overflow the sum. Both nodes must exist before PinOf is asked, which the order of
// the conditions ensures.
bool CElemObjectUIEdit::WirePinsExist(const WireRequest& request) const {
  const ComponentNode* source = WireEnd(request.source);
  const ComponentNode* target = WireEnd(request.target);
  return source && target && request.output >= 0 && request.input >= 0 && request.output < 1024 &&
         request.input < 1024 && PinOf(source, kCodeOutputFirst + request.output) &&
         PinOf(target, kCodeInputFirst + request.input);
}

void CElemObjectUIEdit::AddDiagramPinRequest(int view, bool diagramInput, const void* data) {
  const auto* request = static_cast<const DiagramPinRequest*>(data);
  if (!request || !IsFraction(request->x) || !IsFraction(request->y))
    return;
  // A drag in progress ends before the pins change under it. The picks are rebuilt only when a pin
  // was really added.
  CancelTracking(view);
  // A diagram input is fed from outside: it sits in the boundary node's output table.
  if (diagramPins_.AddBoundaryPinAt(diagramInput, request->format, PinFractions{request->x, request->y}))
    RebuildPicks();
}

void CElemObjectUIEdit::DeleteDiagramPinRequest(bool diagramInput, const void* data) {
  if (!data)
    return;
  diagramPins_.DeleteBoundaryPin(diagramInput, *static_cast<const int32_t*>(data));   // an index out of range: nothing
  RebuildPicks();
}

// Makes the wire as if the user had drawn it from the target's input back to the source's output:
// the start and end pins of a drag are filled in and the drag is completed. Both ends are non-null
// here because WirePinsExist has looked them up.
void CElemObjectUIEdit::ConnectRequest(int view, const void* data) {
  const auto* request = static_cast<const WireRequest*>(data);
  if (!request || !WirePinsExist(*request))
    return;
  ComponentNode* source = WireEnd(request->source);
  ComponentNode* target = WireEnd(request->target);
  // Has to precede SetStartPin, so that a running drag is ended before the pins of the new wire
  // are set.
  CancelTracking(view);
  SetStartPin(target, kCodeInputFirst + request->input, request->format);
  EndPin end;
  end.code = kCodeOutputFirst + request->output;
  end.owner = source;
  end.format = request->format;
  end.valid = true;
  endPin_ = end;
  CreateConnectionFromDrag();
  RebuildPicks();
}

// Takes the wire away in three places: the drawn connections, the engine's link and the link to a
// watch on the same input. A count of zero or less leaves the wire alone, though a drag has been
// cancelled by then.
void CElemObjectUIEdit::DisconnectRequest(int view, const void* data) {
  const auto* request = static_cast<const WireRequest*>(data);
  ComponentRecord* root = RootRecord();
  EngineInstance* instance = Instance();
  if (!request || !root || !instance || !WirePinsExist(*request))
    return;
  ComponentNode* source = WireEnd(request->source);
  ComponentNode* target = WireEnd(request->target);
  CancelTracking(view);
  if (request->count <= 0)
    return;
  // Every drawn connection between the two pins goes (passes that find none do nothing).
  const int passes = source->descriptor ? source->descriptor->tableB.count : 0;
  for (int pass = 0; pass < passes; ++pass) {
    ConnectionNode* found = nullptr;
    // The walk only finds the connection, and returning false stops it. Removal waits until the
    // walk has ended, because it changes the lists being walked.
    ForEachConnection(root, [&](ConnectionNode* c, int) {
      if (c->source == source && c->sourcePin == request->output && c->target == target &&
          c->targetPin == request->input) {
        found = c;
        return false;
      }
      return true;
    });
    if (!found)
      continue;
    // The bounds come from the connection's points, so they are read before the connection is
    // removed.
    const RECT bounds = RouteBounds(found);
    InvalidateView(0, &bounds, 1);
    InvalidateView(2, &bounds, 1);
    RemoveConnection(root, found, true);
  }
  // The engine is told once, after the drawn connections are gone and even when none was found.
  instance->Disconnect(request->source, request->output, request->target, request->input);
  const auto& watches = Watches().Entries();
  // A watch on the target's input is fed by the same output through an element of its own, whose
  // id the map holds. That link has to go too, or the watch would stay connected to the source.
  if (auto it = watches.find(WatchMap::Key(request->target, kCodeInputFirst + request->input)); it != watches.end())
    instance->Disconnect(request->source, request->output, it->second, kWatchInputPin);
  RebuildPicks();
}

void CElemObjectUIEdit::ExtentRequest(void* data) {
  const ComponentRecord* root = RootRecord();
  if (!data || !root || !root->boundary || !root->boundary->descriptor)
    return;
  // The host gets the new extent first, then the wires at the boundary are led anew with their old
  // points kept. Direction 1 covers wires that end at the boundary, -1 those that start there.
  NotifyHost(HM_SETEXTENT, reinterpret_cast<WPARAM>(data), 0);
  const TypeDescriptor& type = *root->boundary->descriptor;
  for (int i = 0; i < type.tableA.count; ++i)
    RerouteBoundaryPinConnections(i, 1, true);
  for (int i = 0; i < type.tableB.count; ++i)
    RerouteBoundaryPinConnections(i, -1, true);
  if (HWND window = GetHwnd(0))
    InvalidateViewRect(window, nullptr, TRUE);
  RebuildPicks();
}

void CElemObjectUIEdit::ElementRecordRequest(const void* data) {
  const auto* record = static_cast<const ElementRecord*>(data);
  ComponentRecord* root = RootRecord();
  EngineInstance* instance = Instance();
  SystemService* system = tolq::GetSystemService();
  // Ids of zero or less are refused: 0 is the boundary, which is not a component that could be
  // created here.
  if (!record || !root || !instance || !system || record->elementId <= 0)
    return;
  ComponentNode* node = FindNodeById(record->elementId);
  bool temporary = false;
  if (!node) {
    InsertDescription d{};
    d.words[0] = record->elementId;
    d.words[kDescriptionIdentity] = record->identity;
    d.words[kDescriptionKind] = record->kind;
    // With linkFlag zero the new node serves this call alone: its formats are adopted, its generic
    // pins connected, and it is freed at the end. A node that was already in the diagram is never
    // freed here.
    node = CreateComponentNode(instance, root, POINT{0, 0}, d, record->linkFlag != 0);
    if (!node)
      return;   // the engine has no such element
    temporary = record->linkFlag == 0;
  }
  AdoptGenericFormats(root, node);
  ConnectGenericPinsInLevel(instance, *root, *node);
  BSTMESSAGE changed{STDMSG_NONE, nullptr, 0, nullptr};
  instance->SendToRoot(&changed);
  // Comes last, because the steps above still work on the node.
  if (temporary)
    system->FreeNode(node, 0);
}

void CElemObjectUIEdit::ConnectionPointsRequest(const void* data) {
  // The word struct is needed: inside this method the plain name means the method itself, not the
  // record type.
  const auto* request = static_cast<const struct ConnectionPointsRequest*>(data);
  ComponentRecord* root = RootRecord();
  SystemService* system = tolq::GetSystemService();
  // A connection needs at least its two end points.
  if (!request || !root || !system || !request->points || request->count < 2 || request->count > kMostRequestPoints)
    return;
  ComponentNode* source = WireEnd(request->source);
  ComponentNode* target = WireEnd(request->target);
  if (!source || !target || request->output < 0 || request->output >= source->outputListCount ||
      !source->outputLists)
    return;
  // Holding the address of the link instead of the node lets a replacement be hung in at the same
  // place, whether it is the head of the list or a later entry.
  ConnectionNode** link = &source->outputLists[request->output];
  while (*link && (*link)->target != target)
    link = &(*link)->next;
  ConnectionNode* old = *link;
  const int n = request->count;
  // The first and last points must equal the old ones, so a request can move the bends of a wire
  // but cannot detach it from its pins.
  if (!old || !old->points || old->pointCount < 1 || !SamePoint(old->points[0], request->points[0]) ||
      !SamePoint(old->points[old->pointCount - 1], request->points[n - 1]))
    return;
  // The old route is invalidated while its points still exist, because both branches below
  // overwrite or free them.
  const RECT before = RouteBounds(old);
  InvalidateView(0, &before, 1);
  InvalidateView(2, &before, 1);
  // With an equal number of points the node is reused. Otherwise a node of the new size takes over
  // the fields and the place in the list.
  if (old->pointCount == n) {
    std::copy(request->points, request->points + n, old->points);
  } else {
    ConnectionNode* made = system->NewConnectionNode(n);
    // The old connection is still linked at this point, so a failed allocation leaves the wire as
    // it was.
    if (!made || !made->points)
      return;
    std::copy(request->points, request->points + n, made->points);
    made->pointCount = n;
    made->source = old->source;
    made->target = old->target;
    made->format = old->format;
    made->targetPin = old->targetPin;
    made->sourcePin = old->sourcePin;
    made->next = old->next;
    *link = made;
    // Freed only after its fields are copied and the list points to the new node.
    system->FreeConnectionNode(old);
    old = made;
  }
  const RECT after = RouteBounds(old);
  InvalidateView(0, &after, 1);
  InvalidateView(2, &after, 1);
  RebuildPicks();
}

// Leads all wires at one boundary pin anew. With pinIndex 2, direction -1 takes the wires leaving
// the boundary's output 2, and direction 1 those arriving at its input 2.
void CElemObjectUIEdit::RerouteBoundaryPinConnections(int pinIndex, int direction, bool keepPoints) {
  ComponentRecord* root = RootRecord();
  ComponentNode* boundary = root ? root->boundary : nullptr;
  if (!boundary || (direction != 1 && direction != -1))
    return;
  // The wires are collected first, since rerouting and removing them changes the lists that
  // ForEachConnection walks.
  std::vector<ConnectionNode*> found;
  ForEachConnection(root, [&](ConnectionNode* c, int) {
    const bool atPin = direction == -1 ? (c->source == boundary && c->sourcePin == pinIndex)
                                       : (c->target && c->target->elementId == 0 && c->targetPin == pinIndex);
    if (atPin)
      found.push_back(c);
    return true;
  });
  std::vector<ConnectionNode> copies;
  for (ConnectionNode* c : found) {
    const RECT bounds = RouteBounds(c);
    InvalidateView(0, &bounds, 1);
    InvalidateView(2, &bounds, 1);
    // With points kept, each wire is rerouted while the old one still exists, as its points are
    // needed. Without them, pointless copies are set aside, all old wires are removed, and only
    // then are the new routes made.
    if (keepPoints) {
      rerouting_.RerouteConnection(root, c);   // its points offered for stretching
    } else {
      copies.push_back(WithoutPoints(*c));
    }
    RemoveConnection(root, c, true);
  }
  for (ConnectionNode& copy : copies)
    rerouting_.RerouteConnection(root, &copy);
}
