#include "ElemObjectUIEdit.h"

#include <algorithm>
#include <string>

#include "ConnectionModel.h"
#include "DiagramRenderer.h"
#include "EngineServices.h"
#include "FrameGeometry.h"
#include "Routing.h"
#include "TolqMessages.h"

using namespace tolq::editor;

namespace {
constexpr const char kWatchElementFile[] = "\\gen\\Debuginfo.gec";
constexpr int kProgramDirectorySize = 260;
}  // namespace

bool MarkedList::Contains(int id) const { return std::find(ids_.begin(), ids_.end(), id) != ids_.end(); }

void MarkedList::Remove(int id) { ids_.erase(std::remove(ids_.begin(), ids_.end(), id), ids_.end()); }

CElemObjectUIEdit::CElemObjectUIEdit() = default;

CElemObjectUIEdit::~CElemObjectUIEdit() { RemovePublishedCounts(); }

LRESULT CElemObjectUIEdit::NotifyHost(UINT message, WPARAM wParam, LPARAM lParam) {
  HWND host = GetHwnd(0);
  return host ? SendMessageA(host, message, wParam, lParam) : 0;
}

ComponentNode* CElemObjectUIEdit::FindNodeById(int elementId) const {
  const ComponentRecord* root = RootRecord();
  for (ComponentNode* node = root ? root->firstNode : nullptr; node; node = node->next)
    if (node->elementId == elementId)
      return node;
  return nullptr;
}

void CElemObjectUIEdit::OnSendDone() {
  if (pendingState_ == 1 && auxiliary_) {
    BSTMESSAGE close{STDMSG_CLOSE, nullptr, 4, nullptr};
    auxiliary_->SendToRoot(&close);
    auxiliary_.reset();
  }
  pendingState_ = 0;
}

void CElemObjectUIEdit::OnDraw(int view, HDC, RECT* drawRect) {
  if (GetLevel() != 0 || !drawRect)
    return;
  const ComponentRecord* root = RootRecord();
  if (view == 1) {
    // The user-interface view shows in the container window: redraw the same area there.
    HWND container = Container(0).record.window;
    HWND host = GetHwnd(1);
    if (!container || !host || !IsWindowVisible(container))
      return;
    RECT area = *drawRect;
    OffsetRect(&area, GetScrollPos(host, SB_HORZ), GetScrollPos(host, SB_VERT));
    MapWindowPoints(host, container, reinterpret_cast<POINT*>(&area), 2);
    RedrawWindow(container, &area, nullptr,
                 RDW_INVALIDATE | RDW_INTERNALPAINT | RDW_ALLCHILDREN | RDW_UPDATENOW | RDW_FRAME);
    return;
  }
  if (!root || !root->boundary || (view != 0 && view != 2))
    return;
  const TypeDescriptor* type = root->boundary->descriptor;
  HDC dc = GetViewDC(view);
  if (dc && type) {
    DiagramRenderer renderer(dc, Instance(), type->pinStyle);
    if (view == 0)
      renderer.DrawFrameBand(*root->boundary, *drawRect);
    renderer.DrawDiagramPins(*root->boundary, Watches(), boundaryBreakpointCode_);
  }
  ReleaseViewDC(view);
}

void CElemObjectUIEdit::SetCommentText(const char* text) {
  EngineInstance* instance = Instance();
  if (!instance)
    return;
  CommentRecord* comment = editedComment_;
  if (comment) {
    const RECT rect{comment->x, comment->y, comment->x + comment->width, comment->y + comment->height};
    instance->SetComment(comment, text, &commentFont_, &rect, comment->flags);
  } else {
    instance->SetComment(nullptr, text, &commentFont_, nullptr, 0);
    const ComponentRecord* root = RootRecord();
    if (root && root->boundary && root->boundary->descriptor)
      for (CommentRecord* c = root->boundary->descriptor->comments; c; c = c->next)
        comment = c;   // the new comment is the last of the list
  }
  if (comment && text && *text) {
    comment->width = 0;   // measured again when drawn
    InvalidateView(0, nullptr, 1);
  }
  NotifyHost(HM_CHANGED, 0, 0);
  if (commentEditWindow_) {
    commentEditWindow_.reset();
    editedComment_ = nullptr;
    if (HWND host = GetHwnd(0))
      RedrawWindow(host, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  }
}

void CElemObjectUIEdit::InvalidatePinMarker(bool componentPin, int pinCode, ComponentNode* node) {
  const bool input = pinCode < kCodeOutputFirst;
  const int pinIndex = pinCode - (input ? kCodeInputFirst : kCodeOutputFirst);
  POINT point{};
  PinSide side = PinSide::Right;
  RECT area{};
  if (componentPin) {
    GetPinPoint(RootRecord(), node, pinIndex, input ? -1 : 1, &point, &side);
    area = ComponentPinMarkerArea(point, side);
  } else {
    const ComponentRecord* root = RootRecord();
    if (!root || !root->boundary || !root->boundary->descriptor)
      return;
    const PinTable& table = input ? root->boundary->descriptor->tableA : root->boundary->descriptor->tableB;
    if (!table.pins || pinIndex < 0 || pinIndex >= table.count)
      return;
    const RECT& extent = root->boundary->rect;
    if (!BoundaryPinAnchor(table.pins[pinIndex], extent.right, extent.bottom, &point, &side))
      return;
    area = BoundaryPinMarkerArea(point, side);
  }
  InvalidateView(0, &area, 1);
}

ComponentNode* CElemObjectUIEdit::PlaceWatchComponent() {
  SystemService* system = tolq::GetSystemService();
  EngineInstance* instance = Instance();
  if (!system || !instance)
    return nullptr;
  char directory[kProgramDirectorySize] = {};
  system->GetProgramDirectory(directory, kProgramDirectorySize);
  std::string path(directory);
  if (!path.empty() && path.back() == '\\')
    path.pop_back();
  path += kWatchElementFile;
  ComponentNode description{};
  int identity = 0;
  const int result = instance->LoadElementFile(path.c_str(), &description.elementId, &identity);
  if (result != 0 && result != 19)
    return nullptr;
  ComponentNode* node = FindNodeById(description.elementId);
  if (node) {
    node->x = kWatchComponentPlace.x;
    node->y = kWatchComponentPlace.y;
  }
  return node;
}

void CElemObjectUIEdit::FeedWatchComponent(int elementId, int pinCode, int watchId) {
  EngineInstance* instance = Instance();
  if (pinCode >= kCodeOutputFirst) {
    instance->ConnectWithInfo(elementId, pinCode - kCodeOutputFirst, watchId, kWatchInputPin, 0);
    return;
  }
  const int input = pinCode - kCodeInputFirst;
  std::vector<ConnectionNode*> feeding;
  ForEachConnection(RootRecord(), [&](ConnectionNode* c, int) {
    if (c->target && c->target->elementId == elementId && c->targetPin == input)
      feeding.push_back(c);
    return true;
  });
  for (ConnectionNode* c : feeding) {
    const int source = c->source ? c->source->elementId : 0;
    int value = 0;
    instance->GetConnectionInfo(source, c->sourcePin, elementId, input, &value);
    instance->ConnectWithInfo(source, c->sourcePin, watchId, kWatchInputPin, value);
  }
}

void CElemObjectUIEdit::RemoveWatchComponent(int watchId) {
  if (EngineInstance* instance = Instance())
    instance->RemoveElement(watchId);
}

void CElemObjectUIEdit::AddWatchPoint(int elementId, int pinCode, int firstValue, void* secondValue, bool remove,
                                      ComponentNode* owner) {
  EngineInstance* instance = Instance();
  if (!instance)
    return;
  const int64_t key = WatchMap::Key(elementId, pinCode);
  const auto& entries = Watches().Entries();
  if (auto it = entries.find(key); it != entries.end()) {
    if (remove) {
      RemoveWatchComponent(it->second);
      Watches().Remove(key);
      GUIMESSAGE removed{kGuiWatchRemoved, nullptr, pinCode, nullptr};
      instance->SendGuiToNode(elementId, &removed);
    }
  } else if (ComponentNode* watch = PlaceWatchComponent()) {
    NotifyHost(HM_CHANGED, kChangedWatchInserted, reinterpret_cast<LPARAM>(watch));
    BSTMESSAGE configure{kStandardWatchConfig, nullptr, firstValue, secondValue};
    instance->SendToNode(watch->elementId, &configure);
    Watches().Set(key, watch->elementId);
    NotifyHost(HM_CHANGED, 0, 0);
    const TypeDescriptor* type = watch->descriptor;
    if (type && type->tableA.pins && kWatchInputPin < type->tableA.count)
      type->tableA.pins[kWatchInputPin].format = contextPinFormat_;
    FeedWatchComponent(elementId, pinCode, watch->elementId);
  }
  InvalidatePinMarker(owner != nullptr && elementId != 0, pinCode, owner);
}

void CElemObjectUIEdit::SetWatchPointActive(int elementId, int pinCode, bool active, int firstValue,
                                            void* secondValue, ComponentNode* owner) {
  const int64_t key = WatchMap::Key(elementId, pinCode);
  if (!Watches().Entries().count(key))
    AddWatchPoint(elementId, pinCode, firstValue, secondValue, true, owner);
  auto it = Watches().Entries().find(key);
  if (it == Watches().Entries().end() || !Instance())
    return;
  BSTMESSAGE switchOver{kStandardWatchActive, nullptr, static_cast<BYTE>(active), nullptr};
  Instance()->SendToNode(it->second, &switchOver);
}

void CElemObjectUIEdit::PublishCount(const char* property, int count) {
  if (HWND host = GetHwnd(0))
    SetPropA(host, property, reinterpret_cast<HANDLE>(static_cast<intptr_t>(count)));
}

void CElemObjectUIEdit::RemovePublishedCounts() {
  HWND host = GetHwnd(0);
  if (!host || !IsWindow(host))
    return;
  for (const char* property : {kMarkedPinsProperty, kMarkedConnectionsProperty, kMarkedCommentsProperty})
    RemovePropA(host, property);
}

void CElemObjectUIEdit::UpdateMarkedConnections(const PickList* picks, MarkOperation op) {
  markedConnections_.Apply(picks, op, std::nullopt, [this](int id) {
    if (ConnectionNode* c = FindConnectionById(RootRecord(), id)) {
      const RECT bounds = RouteBounds(c);
      InvalidateView(0, &bounds, 1);
      InvalidateView(2, &bounds, 1);
    }
  });
  PublishCount(kMarkedConnectionsProperty, markedConnections_.Count());
}

void CElemObjectUIEdit::UpdateMarkedComments(const PickList* picks, MarkOperation op) {
  markedComments_.Apply(picks, op, std::nullopt, [](int) {});
  PublishCount(kMarkedCommentsProperty, markedComments_.Count());
}

void CElemObjectUIEdit::UpdateMarkedBoundaryPins(const PickList* picks, MarkOperation op) {
  markedPins_.Apply(picks, op, GetPickSegmentId(0), [](int) {});
  PublishCount(kMarkedPinsProperty, markedPins_.Count());
}

void CElemObjectUIEdit::CollectConnectionIdsOf(int count, ComponentNode* const* nodes) {
  std::vector<const ComponentNode*> sources(nodes, nodes + std::max(count, 0));
  markedConnections_.Assign(ConnectionIdsFrom(RootRecord(), sources));
  PublishCount(kMarkedConnectionsProperty, markedConnections_.Count());
}
