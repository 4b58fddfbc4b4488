/*
 * Builds the editor's nodes for components the engine already holds, and wires their generic pins
 * in the engine. CreateComponentNode fetches the engine's record, copies it into a node from the
 * system service, overrides placement and id from the insert description, then computes the
 * rectangle and links the node if asked. BindGenericPins is the second step: it matches flagged
 * pins by format with the level's nodes and the boundary, then chains the GUI-message pins.
 * Element id 0 stands for the diagram's own node throughout, whose pins are seen from inside.
 */
#include "ComponentNodes.h"

#include <utility>
#include <vector>

#include "framework/EngineServices.h"
#include "PickGeometry.h"
#include "framework/ViewTransform.h"

namespace tolq::editor {

namespace {
constexpr int kPinZone = 13;

// Translates a stored rotation of 0 to 3 into the kind that SetRotationForSize is given; other
// values pass through, so 12 stays 12.
int RotationKind(int rotation) {
  switch (rotation) {
    case 0: return 0;
    case 1: return 12;
    case 2: return 13;
    case 3: return 14;
    default: return rotation;
  }
}
}  // namespace

// Output codes start above the input codes, so one comparison picks the table. Code 3074 gives
// index 2 of tableB; a code below the first input code gives a negative index and so null.
const PinRecord* PinOf(const ComponentNode* owner, int code) {
  const TypeDescriptor* type = owner ? owner->descriptor : nullptr;
  if (!type)
    return nullptr;
  const bool input = code < kCodeOutputFirst;
  const PinTable& table = input ? type->tableA : type->tableB;
  const int index = code - (input ? kCodeInputFirst : kCodeOutputFirst);
  return table.pins && index >= 0 && index < table.count ? &table.pins[index] : nullptr;
}

const char* PinNameOf(const ComponentNode* owner, int code) {
  const TypeDescriptor* type = owner ? owner->descriptor : nullptr;
  const NameRecord* names = type ? type->names : nullptr;
  if (!names)
    return nullptr;
  const bool input = code < kCodeOutputFirst;
  const PinTable& table = input ? type->tableA : type->tableB;
  char** list = input ? names->tableANames : names->tableBNames;
  const int index = code - (input ? kCodeInputFirst : kCodeOutputFirst);
  // The name list carries no length of its own, so the pin table's count bounds it.
  return list && index >= 0 && index < table.count ? list[index] : nullptr;
}


RECT ComputeSymbolRect(const ComponentNode& node) {
  const int w = node.symbol ? node.symbol->width : 0, h = node.symbol ? node.symbol->height : 0;
  // Both corners are inside the symbol: a width of 4 runs from -2 to 1, a width of 5 from -2 to 2.
  // The corners lie about the origin, so that the turn acts about the node's position.
  POINT corners[2] = {{-(w / 2), -(h / 2)}, {w - w / 2 - 1, h - h / 2 - 1}};
  ViewTransform rotation{}, translation{}, placed{};
  SetIdentityTransform(&rotation);
  SetRotationForSize(&rotation, RotationKind(node.rotation), w, h);
  SetTranslateTransform(&translation, node.x, node.y);
  ComposeTransform(&placed, &translation, &rotation);
  TransformPoints(&placed, 2, corners, corners);
  RECT r{corners[0].x, corners[0].y, corners[1].x, corners[1].y};
  // A turn can exchange left with right or top with bottom, so the edges are put in order again.
  NormalizeRect(&r);
  return r;
}

RECT GetSymbolRect(const ComponentNode& node) {
  RECT r = ComputeSymbolRect(node);
  // Changes the inclusive edges to the exclusive ones of Win32: an unturned symbol 4 wide at x =
  // 10 covers 8 to 11 and gets right = 12.
  r.right += 1, r.bottom += 1;
  return r;
}

void UpdateNodeRect(ComponentNode* node) {
  if (!node)
    return;
  if (!node->symbol || !node->symbol->bitmap)
    if (SystemService* system = GetSystemService())
      system->LoadSymbol(node);
  // Checked again because the load may have failed or no service was there; the old rectangle then
  // stays.
  if (!node->symbol || !node->symbol->bitmap)
    return;
  node->rect = GetSymbolRect(*node);
  InflateRect(&node->rect, kPinZone, kPinZone);
}

void FillComponentNode(const ComponentNode& e, ComponentNode* node) {
  node->elementId = e.elementId;
  node->identity = e.identity;
  node->kind = e.kind;
  node->x = e.x, node->y = e.y;
  node->rect = e.rect;
  node->rotation = e.rotation;
  node->symbol = e.symbol;
  // The node keeps its own descriptor and takes over only contents, so changing sides below leaves
  // the engine's descriptor as it was.
  if (TypeDescriptor* own = node->descriptor; own && e.descriptor) {
    const TypeDescriptor& from = *e.descriptor;
    own->flags = from.flags;
    own->vendor = from.vendor;
    const bool inside = e.elementId == 0;
    own->tableA = inside ? from.tableB : from.tableA;
    own->tableB = inside ? from.tableA : from.tableB;
    if (own->names && from.names) {
      *own->names = *from.names;
      // The assignment copied just the pointers to the name lists, so exchanging them here affects
      // this node's name record alone.
      if (inside)
        std::swap(own->names->tableANames, own->names->tableBNames);
    }
  }
  // Comes last, when all the copied fields are in place for the service.
  if (SystemService* system = GetSystemService())
    system->FinishComponentNode(node);
}

void AppendNode(ComponentRecord* root, ComponentNode* node) {
  if (root && node)
    NodeTail(root).Append(node);
}

ComponentNode* CreateComponentNode(EngineInstance* instance, ComponentRecord* root, POINT point,
                                   const InsertDescription& d, bool link) {
  SystemService* system = GetSystemService();
  if (!system || !instance)
    return nullptr;
  const ComponentNode* e = instance->GetComponentAt(d.words[kDescriptionIdentity], d.words[kDescriptionKind]);
  if (!e)
    return nullptr;
  ComponentNode* node = system->NewComponentNode(0, 0);
  if (!node)
    return nullptr;
  FillComponentNode(*e, node);
  // Replaces the position, id and rotation just copied from the engine's record with those of this
  // insertion. It has to follow FillComponentNode, which would overwrite them.
  node->x = point.x;
  node->y = point.y;
  node->elementId = d.ElementId();
  node->rotation = d.words[kDescriptionRotation];
  // Needs the symbol, position and rotation set above, so it runs after them.
  UpdateNodeRect(node);
  if (link)
    AppendNode(root, node);
  return node;
}

namespace {

constexpr int kFrameworkFormatLow = -4096, kElementFormatLow = -8192, kElementFormatHigh = -4097;

// Indexes of the flagged pins of a table with format `format`.
std::vector<int> FlaggedPins(const PinTable& table, int format) {
  // The indexes come out in ascending order; the chaining functions rely on this when they take
  // the first or second GUI pin.
  std::vector<int> pins;
  for (int i = 0; table.pins && i < table.count; ++i)
    if (table.pins[i].flag != 0 && table.pins[i].format == format)
      pins.push_back(i);
  return pins;
}

const PinTable* Inputs(const ComponentNode& n) { return n.descriptor ? &n.descriptor->tableA : nullptr; }
const PinTable* Outputs(const ComponentNode& n) { return n.descriptor ? &n.descriptor->tableB : nullptr; }

// Wires every flagged generic output of `from` that `wanted` accepts to every flagged input of
// `to` with the same format.
template <class Wanted>
void WireFlagged(EngineInstance* instance, const ComponentNode& from, const ComponentNode& to, Wanted wanted) {
  const PinTable* outputs = Outputs(from);
  const PinTable* inputs = Inputs(to);
  if (!outputs || !inputs)
    return;
  for (int i = 0; outputs->pins && i < outputs->count; ++i) {
    const PinRecord& pin = outputs->pins[i];
    // Ordinary formats are 0 or above and are not wired here, whatever `wanted` would say.
    if (pin.flag == 0 || pin.format >= 0 || !wanted(pin.format))
      continue;
    for (int j : FlaggedPins(*inputs, pin.format))
      instance->Connect(from.elementId, i, to.elementId, j);
  }
}

}  // namespace

void ConnectGenericPins(EngineInstance* instance, const ComponentNode& a, const ComponentNode& b) {
  if (!instance)
    return;
  // Element id 0 marks the diagram's own node, so this is true for a component paired with the
  // boundary, but not for the boundary paired with itself.
  const bool acrossLevels = &a != &b && (a.elementId == 0 || b.elementId == 0);
  const bool elementToDiagram = a.kind == KIND_ELEMENTARY && b.kind != KIND_ELEMENTARY;
  if (!acrossLevels && !elementToDiagram)
    return;   // two components of one level share no generic pins (a paste asks this of every pair)
  WireFlagged(instance, a, b, [&](int f) {
    // Format -100 passes only across levels, -5000 only from an element to a component that is not
    // elementary.
    return (f >= kFrameworkFormatLow && acrossLevels) ||
           (elementToDiagram && f >= kElementFormatLow && f <= kElementFormatHigh);
  });
  // Back from b: the element formats have no upper bound here.
  WireFlagged(instance, b, a, [&](int f) {
    // Format -100 from b therefore also reaches an element a on the same level, although the
    // forward pass refuses it there.
    return (f >= kFrameworkFormatLow && acrossLevels) || (elementToDiagram && f >= kElementFormatLow);
  });
}

void ChainGuiPinsToDiagram(EngineInstance* instance, const ComponentNode& n, const ComponentNode& d) {
  if (!instance || !Outputs(n) || !Inputs(n) || !Outputs(d) || !Inputs(d))
    return;
  const std::vector<int> nOut = FlaggedPins(*Outputs(n), FORMAT_GUIMESSAGE), nIn = FlaggedPins(*Inputs(n), FORMAT_GUIMESSAGE);
  const std::vector<int> dOut = FlaggedPins(*Outputs(d), FORMAT_GUIMESSAGE), dIn = FlaggedPins(*Inputs(d), FORMAT_GUIMESSAGE);
  // The node's second GUI output goes to the diagram's first GUI input; a node with fewer than two
  // such outputs gets no wire in this direction.
  if (nOut.size() >= 2 && !dIn.empty())
    instance->Connect(n.elementId, nOut[1], d.elementId, dIn[0]);
  if (!dOut.empty() && !nIn.empty())
    instance->Connect(d.elementId, dOut[0], n.elementId, nIn[0]);
}

void ChainGuiPinsToFirstNode(EngineInstance* instance, const ComponentNode& n, const ComponentNode& f) {
  if (!instance || !Outputs(n) || !Inputs(n) || !Outputs(f) || !Inputs(f))
    return;
  const std::vector<int> nOut = FlaggedPins(*Outputs(n), FORMAT_GUIMESSAGE), nIn = FlaggedPins(*Inputs(n), FORMAT_GUIMESSAGE);
  const std::vector<int> fOut = FlaggedPins(*Outputs(f), FORMAT_GUIMESSAGE), fIn = FlaggedPins(*Inputs(f), FORMAT_GUIMESSAGE);
  // Here the node's first GUI output is used and the second input of `f`, so `f` needs two GUI
  // inputs. The way back joins the first pins on both sides.
  if (!nOut.empty() && fIn.size() >= 2)
    instance->Connect(n.elementId, nOut[0], f.elementId, fIn[1]);
  if (!fOut.empty() && !nIn.empty())
    instance->Connect(f.elementId, fOut[0], n.elementId, nIn[0]);
}

void ConnectGenericPinsInLevel(EngineInstance* instance, const ComponentRecord& root, const ComponentNode& n) {
  // Only an element shares generic pins with the other nodes of its level (its element
  // formats with every component); a component shares them with the boundary alone.
  if (n.kind == KIND_ELEMENTARY)
    for (const ComponentNode* x = root.firstNode; x; x = x->next)
      ConnectGenericPins(instance, n, *x);
  if (root.boundary)
    ConnectGenericPins(instance, n, *root.boundary);
}

void BindGenericPins(EngineInstance* instance, const ComponentRecord& root, const ComponentNode& n) {
  ConnectGenericPinsInLevel(instance, root, n);
  // Only none, one or more than one matters, so the list is not walked. With `n` already appended,
  // 1 means that it stands alone and chains to the boundary; otherwise it chains to the first
  // node.
  const int count = !root.firstNode ? 0 : root.firstNode->next ? 2 : 1;
  if (count == 1 && root.boundary)
    ChainGuiPinsToDiagram(instance, n, *root.boundary);
  else if (count > 1)
    ChainGuiPinsToFirstNode(instance, n, *root.firstNode);
}

}  // namespace tolq::editor
