#include "ComponentNodes.h"

#include <utility>

#include "EngineServices.h"
#include "ViewTransform.h"

namespace tolq::editor {

namespace {
constexpr int kPinZone = 13;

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

RECT ComputeSymbolRect(const ComponentNode& node) {
  const int w = node.symbol ? node.symbol->width : 0, h = node.symbol ? node.symbol->height : 0;
  POINT corners[2] = {{-(w / 2), -(h / 2)}, {w - w / 2 - 1, h - h / 2 - 1}};
  ViewTransform rotation{}, translation{}, placed{};
  SetIdentityTransform(&rotation);
  SetRotationForSize(&rotation, RotationKind(node.rotation), w, h);
  SetTranslateTransform(&translation, node.x, node.y);
  ComposeTransform(&placed, &translation, &rotation);
  TransformPoints(&placed, 2, corners, corners);
  RECT r{corners[0].x, corners[0].y, corners[1].x, corners[1].y};
  NormalizeRect(&r);
  return r;
}

RECT GetSymbolRect(const ComponentNode& node) {
  RECT r = ComputeSymbolRect(node);
  r.right += 1, r.bottom += 1;
  return r;
}

void UpdateNodeRect(ComponentNode* node) {
  if (!node)
    return;
  if (!node->symbol || !node->symbol->bitmap)
    if (SystemService* system = GetSystemService())
      system->LoadSymbol(node);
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
  if (TypeDescriptor* own = node->descriptor; own && e.descriptor) {
    const TypeDescriptor& from = *e.descriptor;
    own->flags = from.flags;
    own->vendor = from.vendor;
    const bool inside = e.elementId == 0;
    own->tableA = inside ? from.tableB : from.tableA;
    own->tableB = inside ? from.tableA : from.tableB;
    if (own->names && from.names) {
      *own->names = *from.names;
      if (inside)
        std::swap(own->names->tableANames, own->names->tableBNames);
    }
  }
  if (SystemService* system = GetSystemService())
    system->FinishComponentNode(node);
}

void AppendNode(ComponentRecord* root, ComponentNode* node) {
  if (!root || !node)
    return;
  ComponentNode** link = &root->firstNode;
  while (*link)
    link = &(*link)->next;
  *link = node;
  node->next = nullptr;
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
  node->x = point.x;
  node->y = point.y;
  node->elementId = d.ElementId();
  node->rotation = d.words[kDescriptionRotation];
  UpdateNodeRect(node);
  if (link)
    AppendNode(root, node);
  return node;
}

}  // namespace tolq::editor
