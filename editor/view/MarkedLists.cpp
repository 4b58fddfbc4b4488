/*
 * Keeps three id lists in step with their counts on the window: Update applies a pick list to the
 * list of its kind and then publishes the new count. Assign leaves publishing to the caller, and
 * Withdraw removes the counts again.
 */
#include "view/MarkedLists.h"

#include <algorithm>
#include <cstdint>

namespace tolq::editor {
namespace {

const char* PropertyOf(MarkKind kind) {
  switch (kind) {
    case MarkKind::Connections: return kMarkedConnectionsProperty;
    case MarkKind::Comments: return kMarkedCommentsProperty;
    case MarkKind::DiagramPins: return kMarkedPinsProperty;
  }
  return kMarkedConnectionsProperty;
}

}  // namespace

bool MarkedList::Contains(int id) const { return std::find(ids_.begin(), ids_.end(), id) != ids_.end(); }

// Erases every copy of the id, since Assign takes lists without checking for duplicates.
void MarkedList::Remove(int id) { ids_.erase(std::remove(ids_.begin(), ids_.end(), id), ids_.end()); }

MarkedList& MarkedLists::List(MarkKind kind) {
  switch (kind) {
    case MarkKind::Connections: return connections_;
    case MarkKind::Comments: return comments_;
    case MarkKind::DiagramPins: return pins_;
  }
  return connections_;
}

void MarkedLists::Update(MarkKind kind, const PickList* picks, MarkOperation op) {
  switch (kind) {
    case MarkKind::Connections:
      connections_.Apply(picks, op, std::nullopt, [this](int id) { host_.ConnectionUnmarked(id); });
      break;
    case MarkKind::Comments:
      comments_.Apply(picks, op, std::nullopt, [](int) {});
      break;
    case MarkKind::DiagramPins:
      pins_.Apply(picks, op, host_.DiagramPinSegment(), [](int) {});
      break;
  }
  Publish(kind);
}

// The count itself is stored as the handle value, so a count of 0 reads back through GetProp just
// like a missing property.
void MarkedLists::Publish(MarkKind kind) {
  if (HWND window = host_.CountWindow())
    SetPropA(window, PropertyOf(kind), reinterpret_cast<HANDLE>(static_cast<intptr_t>(List(kind).Count())));
}

void MarkedLists::Withdraw() {
  // The window may already be destroyed when the counts are withdrawn.
  HWND window = host_.CountWindow();
  if (!window || !IsWindow(window))
    return;
  for (const char* property : {kMarkedPinsProperty, kMarkedConnectionsProperty, kMarkedCommentsProperty})
    RemovePropA(window, property);
}

}  // namespace tolq::editor
