#include "ElemObjectUIEdit.h"

#include <algorithm>
#include <memory>
#include <string>
#include <tuple>
#include <utility>

#include "CommentGeometry.h"
#include "ComponentNodes.h"
#include "ConnectionModel.h"
#include "DiagramPins.h"
#include "DiagramRenderer.h"
#include "framework/EngineServices.h"
#include "FrameGeometry.h"
#include "base/Handles.h"
#include "Routing.h"
#include "engine/include/TolqMessages.h"
#include "ViewMarks.h"
#include "framework/ViewTransform.h"

using namespace tolq::editor;

CElemObjectUIEdit::CElemObjectUIEdit() = default;

namespace {
constexpr int kExtentOrigin = 21;
}  // namespace

CElemObjectUIEdit::~CElemObjectUIEdit() {
  // The process-wide timer must not outlive the element whose drag it scrolls.
  if (tracking_.AutoScrolling())
    tracking_.StopAutoScroll();
  // A drag under way ends with the element: the cursor is free again.
  if (tracking_.State() != TrackState::Idle || screenDrag_.Active()) {
    ClipCursor(nullptr);
    ReleaseCapture();
  }
  commentEditing_.Close();
  WithdrawExtentPosts();
  marks_.Withdraw();
}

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

namespace {

// The device context a symbol is drawn into: a window's own (origin in the middle of its
// client area), a given one, or the view's.
class SymbolTarget {
 public:
  SymbolTarget(CElemObjectUI& element, int view, HWND window, HDC dc) {
    if (window) {
      windowDc_ = std::make_unique<tolq::WindowDc>(window);
      dc_ = windowDc_->get();
      RECT client{};
      GetClientRect(window, &client);
      if (dc_)
        SetWindowOrgEx(dc_, -(client.right / 2), -(client.bottom / 2), nullptr);
    } else if (dc) {
      dc_ = dc;
    } else {
      element_ = &element;
      view_ = view;
      dc_ = element.GetViewDC(view);
    }
  }
  ~SymbolTarget() {
    if (windowDc_ && dc_)
      SetWindowOrgEx(dc_, 0, 0, nullptr);
    if (element_)
      element_->ReleaseViewDC(view_);
  }
  SymbolTarget(const SymbolTarget&) = delete;
  SymbolTarget& operator=(const SymbolTarget&) = delete;
  HDC get() const { return dc_; }

 private:
  std::unique_ptr<tolq::WindowDc> windowDc_;
  CElemObjectUI* element_ = nullptr;
  int view_ = 0;
  HDC dc_ = nullptr;
};

// Quarter turns of a symbol bitmap by the element's view-0 transform type.
int QuarterTurnsOf(const ViewPlacement* placement) {
  const int type = placement && placement->object ? placement->object->type : 0;
  return type >= 12 && type <= 14 ? type - 11 : 0;
}

}  // namespace

RECT CElemObjectUIEdit::MappedSymbolRect() const {
  RECT r = GetPlacement(0)->rect;
  POINT corners[2] = {{r.left, r.top}, {r.right - 1, r.bottom - 1}};
  MapViewPoints(0, 2, corners, corners);
  r = RECT{corners[0].x, corners[0].y, corners[1].x, corners[1].y};
  tolq::NormalizeRect(&r);
  return r;
}

void CElemObjectUIEdit::DrawSymbolForPaint(int view, const RECT& paint) {
  if (view != 0 && view != 2)
    return;
  // The face only shows in view 0 while the element does not draw its inner face itself.
  const bool shown = view == 2 || !(GetObjectFlags() & kObjectFlagInnerFace);
  RECT area = MappedSymbolRect();
  area.right += 1, area.bottom += 1;
  const bool grown = symbolHighlight_ != 0;
  if (grown)
    InflateRect(&area, kSymbolPinZone, kSymbolPinZone);
  RECT common{};
  if (shown && IntersectRect(&common, &area, &paint))
    DrawSymbol(view, nullptr, nullptr);
  if (!grown)
    InflateRect(&area, kSymbolPinZone, kSymbolPinZone);
  if (shown && IntersectRect(&common, &area, &paint))
    DrawSymbolPins(view, nullptr, nullptr);
}

void CElemObjectUIEdit::DrawSymbol(int view, HWND window, HDC dc) {
  const ComponentNode* node = DiagramRecord();
  if (!node || !node->symbol || !node->symbol->image)
    return;
  SymbolTarget target(*this, view, window, dc);
  if (!target.get())
    return;
  DiagramRenderer renderer(target.get(), Instance(), PINSTYLE_LINE);
  renderer.DrawSymbolImage(node->symbol->image, node->symbol->imageSize, MappedSymbolRect(),
                           QuarterTurnsOf(GetPlacement(0)), symbolHighlight_);
}

void CElemObjectUIEdit::DrawSymbolPins(int view, HWND window, HDC dc) {
  ComponentNode* node = DiagramRecord();
  const ComponentRecord* root = RootRecord();
  if (!node || !node->descriptor || !root || !root->boundary || !root->boundary->descriptor)
    return;
  SymbolTarget target(*this, view, window, dc);
  if (!target.get())
    return;
  DiagramRenderer renderer(target.get(), Instance(), root->boundary->descriptor->pinStyle);
  struct Table {
    const PinTable* pins;
    int firstCode;
    int direction;
  };
  // In a symbol window (level 0) the diagram's own node is seen from outside: its output
  // table holds the symbol's inputs.
  const Table a{&node->descriptor->tableA, kCodeInputFirst, -1}, b{&node->descriptor->tableB, kCodeOutputFirst, 1};
  const Table inputs = GetLevel() == 0 ? b : a, outputs = GetLevel() == 0 ? a : b;
  for (const auto& [table, input] : {std::pair{inputs, true}, std::pair{outputs, false}}) {
    for (int i = 0; table.pins->pins && i < table.pins->count; ++i) {
      const PinRecord& pin = table.pins->pins[i];
      if (!pin.present)
        continue;
      POINT point{};
      PinSide side = PinSide::Right;
      GetPinPoint(RootRecord(), node, i, table.direction, &point, &side);
      const int code = table.firstCode + i;
      const bool watched = Watches().Entries().count(WatchMap::Key(node->elementId, code)) != 0;
      renderer.DrawSymbolPin(point, side, input, watched, pin.format, code == watchPoints_.BreakpointPinCode());
    }
  }
}

void CElemObjectUIEdit::SetSymbolPinPicks() {
  ComponentNode* node = DiagramRecord();
  const ComponentRecord* root = RootRecord();
  if (!node || !node->descriptor || !root || !root->boundary || !root->boundary->descriptor ||
      root->boundary->descriptor->pinStyle == PINSTYLE_INVISIBLE || !IsAllowed(kRestrictSymbolPins))
    return;
  for (const auto& [table, firstCode, direction] :
       {std::tuple{&node->descriptor->tableA, kCodeInputFirst, -1},
        std::tuple{&node->descriptor->tableB, kCodeOutputFirst, 1}}) {
    for (int i = 0; table->pins && i < table->count; ++i) {
      if (!table->pins[i].present)
        continue;
      POINT point{};
      PinSide side = PinSide::Right;
      GetPinPoint(RootRecord(), node, i, direction, &point, &side);
      const RECT area = SymbolPinArea(point, side);
      SetPickRect(0, firstCode + i, FM_OUTLINE, &area);
    }
  }
}

HWND CElemObjectUIEdit::TabOrderSite::PanelContainer() { return editor_.Container(0).record.window; }

HWND CElemObjectUIEdit::TabOrderSite::InterfaceWindow() { return editor_.GetHwnd(1); }

EngineInstance* CElemObjectUIEdit::TabOrderSite::TabInstance() { return editor_.Instance(); }

void CElemObjectUIEdit::TabOrderSite::AskControlPlaces() {
  GUIMESSAGE ask{GUIMSG_ZORDER, nullptr, 1, nullptr};
  editor_.SendGUIMessage(&ask);
}

void CElemObjectUIEdit::TabOrderSite::ShowBadges() { editor_.SendDown(GUIMESSAGE{GUIMSG_BADGES, nullptr, 1, nullptr}); }

void CElemObjectUIEdit::TabOrderSite::TabOrderStarting() { editor_.UnmarkAll(1, kMarkAll, nullptr); }

void CElemObjectUIEdit::TabOrderSite::TabOrderStarted() {
  editor_.tracking_.SetState(TrackState::TabOrder, 1);
  editor_.ClipCursorToView(1);
  editor_.NotifyHost(HM_CHANGED, kChangedGeneral, 0);
}

void CElemObjectUIEdit::TabOrderSite::TabOrderEnded() {
  editor_.tracking_.Reset();
  GUIMESSAGE end{GUIMSG_TABORDEREND, nullptr, 1, nullptr};
  editor_.OnEditGuiMessage(&end);
}

bool CElemObjectUIEdit::BeginSegmentDrag(ConnectionNode* connection, POINT mouse) {
  const Raster raster = Rasters().EffectiveConnection();
  if (!tolq::editor::BeginSegmentDrag(connection, mouse, POINT{raster.x, raster.y}, &segmentDrag_))
    return false;
  // The connection disappears from the views while its copy follows the mouse.
  const RECT bounds = RouteBounds(connection);
  for (int view : {0, 2}) {
    InvalidateView(view, &bounds, 1);
    if (HWND window = GetHwnd(view))
      UpdateWindow(window);
  }
  return true;
}

void CElemObjectUIEdit::CommitSegmentDrag(ConnectionNode* connection) {
  tolq::editor::CommitSegmentDrag(RootRecord(), connection, segmentDrag_);
}

void CElemObjectUIEdit::OnDraw(int view, HDC, RECT* drawRect) {
  if (!drawRect)
    return;
  if (GetLevel() == 1) {
    DrawSymbolForPaint(view, *drawRect);
    return;
  }
  if (GetLevel() != 0)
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
    renderer.DrawDiagramPins(*root->boundary, Watches(), watchPoints_.BoundaryBreakpointCode());
  }
  ReleaseViewDC(view);
}

HWND CElemObjectUIEdit::CommentSite::DiagramWindow() { return editor_.GetHwnd(0); }

EngineInstance* CElemObjectUIEdit::CommentSite::CommentInstance() { return editor_.Instance(); }

const ComponentRecord* CElemObjectUIEdit::CommentSite::CommentRoot() { return editor_.RootRecord(); }

POINT CElemObjectUIEdit::CommentSite::CommentZoom() { return POINT{editor_.ZoomMultiplier(), editor_.ZoomDivisor()}; }

void CElemObjectUIEdit::CommentSite::CommentsChanged(bool redraw) {
  if (redraw)
    editor_.InvalidateView(0, nullptr, 1);
  editor_.NotifyHost(HM_CHANGED, 0, 0);
  editor_.RebuildPicks(CommentSizes::Keep);   // a new, changed or removed comment is hit where it is now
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

EngineInstance* CElemObjectUIEdit::WatchSite::WatchInstance() { return editor_.Instance(); }

ComponentRecord* CElemObjectUIEdit::WatchSite::WatchRoot() { return editor_.RootRecord(); }

WatchMap& CElemObjectUIEdit::WatchSite::WatchEntries() { return editor_.Watches(); }

ComponentNode* CElemObjectUIEdit::WatchSite::WatchedComponent(int elementId) { return editor_.FindNodeById(elementId); }

void CElemObjectUIEdit::WatchSite::WatchComponentPlaced(ComponentNode* watch) {
  editor_.NotifyHost(HM_CHANGED, kChangedWatchInserted, reinterpret_cast<LPARAM>(watch));
  editor_.AdoptGenericFormats(editor_.RootRecord(), watch);
  editor_.BindGenericPins(editor_.RootRecord(), watch);
}

void CElemObjectUIEdit::WatchSite::WatchPointAdded() { editor_.NotifyHost(HM_CHANGED, 0, 0); }

void CElemObjectUIEdit::WatchSite::InvalidatePinMarker(bool componentPin, int pinCode, ComponentNode* node) {
  editor_.InvalidatePinMarker(componentPin, pinCode, node);
}

void CElemObjectUIEdit::AdoptGenericFormats(ComponentRecord* root, ComponentNode* node) {
  if (!root || !root->boundary || !root->boundary->descriptor || !node || !node->descriptor)
    return;
  ComponentNode* boundary = root->boundary;
  auto has = [](const PinTable& table, int format) {
    for (int i = 0; table.pins && i < table.count; ++i)
      if (table.pins[i].flag != 0 && table.pins[i].format == format)
        return true;
    return false;
  };
  // Output pins of the node pair with the boundary's input table, input pins with its output table.
  for (const auto& [own, intoOutputTable] : {std::pair{&node->descriptor->tableB, false},
                                             std::pair{&node->descriptor->tableA, true}}) {
    for (int i = 0; own->pins && i < own->count; ++i) {
      const PinRecord& pin = own->pins[i];
      const PinTable& other = intoOutputTable ? boundary->descriptor->tableB : boundary->descriptor->tableA;
      if (pin.flag != 0 && pin.format < 0 && !has(other, pin.format))
        AddBoundaryPin(intoOutputTable, boundary, pin.format, nullptr, static_cast<FrameMargin>(lastOwnCode_),
                       false);
    }
  }
}

void CElemObjectUIEdit::BindGenericPins(ComponentRecord* root, ComponentNode* node) {
  if (root && node)
    tolq::editor::BindGenericPins(Instance(), *root, *node);
}

void CElemObjectUIEdit::PublishCount(const char* property, int count) {
  if (HWND host = GetHwnd(0))
    SetPropA(host, property, reinterpret_cast<HANDLE>(static_cast<intptr_t>(count)));
}

HWND CElemObjectUIEdit::MarksSite::CountWindow() { return editor_.GetHwnd(0); }

void CElemObjectUIEdit::MarksSite::ConnectionUnmarked(int id) {
  if (ConnectionNode* c = FindConnectionById(editor_.RootRecord(), id)) {
    const RECT bounds = RouteBounds(c);
    editor_.InvalidateView(0, &bounds, 1);
    editor_.InvalidateView(2, &bounds, 1);
  }
}

int CElemObjectUIEdit::MarksSite::DiagramPinSegment() { return editor_.GetPickSegmentId(0); }

void CElemObjectUIEdit::CollectConnectionIdsOf(int count, ComponentNode* const* nodes) {
  std::vector<const ComponentNode*> sources(nodes, nodes + std::max(count, 0));
  marks_.Assign(MarkKind::Connections, ConnectionIdsFrom(RootRecord(), sources));
  marks_.Publish(MarkKind::Connections);
}

// ---------------------------------------------------------------------------------------
// Diagram pins
// ---------------------------------------------------------------------------------------
namespace {

constexpr int kPinTableGrowth = 10;
constexpr int kShownDiagram = 1;   // the identity word of the diagram the editor shows

PinTable* TableOf(ComponentNode* node, bool output) {
  if (!node || !node->descriptor)
    return nullptr;
  return output ? &node->descriptor->tableB : &node->descriptor->tableA;
}

char** NamesOf(ComponentNode* node, bool output) {
  NameRecord* names = node && node->descriptor ? node->descriptor->names : nullptr;
  if (!names)
    return nullptr;
  return output ? names->tableBNames : names->tableANames;
}

}  // namespace

void CElemObjectUIEdit::RedrawDiagramPins() {
  const ComponentRecord* root = RootRecord();
  if (!root || !root->boundary || !root->boundary->descriptor)
    return;
  for (int view : {0, 2}) {
    if (HDC dc = GetViewDC(view)) {
      DiagramRenderer renderer(dc, Instance(), root->boundary->descriptor->pinStyle);
      renderer.DrawDiagramPins(*root->boundary, Watches(), watchPoints_.BoundaryBreakpointCode());
    }
    ReleaseViewDC(view);
  }
}

PinRecord* CElemObjectUIEdit::AppendBoundaryPin(ComponentNode* node, bool output, int format, bool* grown) {
  SystemService* system = tolq::GetSystemService();
  PinTable* table = TableOf(node, output);
  *grown = false;
  if (!system || !table)
    return nullptr;
  if (table->count >= table->capacity) {
    const int before = table->capacity;
    if (output)
      system->GrowTableB(node, table->count + kPinTableGrowth);
    else
      system->GrowTableA(node, table->count + kPinTableGrowth);
    if (table->capacity == before || table->count >= table->capacity)
      return nullptr;
    *grown = true;
  }
  if (!table->pins)
    return nullptr;
  const int n = table->count++;
  PinRecord& pin = table->pins[n];
  pin = PinRecord{};
  pin.index = n;
  pin.flag = 1;
  pin.format = format;
  pin.side = static_cast<int>(PinSide::Left);
  return &pin;
}

bool CElemObjectUIEdit::AddBoundaryPin(bool output, ComponentNode* node, int format, const POINT* point,
                                       FrameMargin margin, bool noNotify) {
  if (!tolq::GetSystemService() || !node || !Instance())
    return false;
  const bool shown = node->identity == kShownDiagram;
  if (shown && format > 0 &&
      (static_cast<int>(margin) < static_cast<int>(FrameMargin::Right) ||
       static_cast<int>(margin) > static_cast<int>(FrameMargin::Bottom)))
    return false;
  bool grown = false;
  PinRecord* pin = AppendBoundaryPin(node, output, format, &grown);
  if (!pin)
    return false;
  if (format >= 1) {
    pin->present = 1;
    const POINT at = point ? *point : POINT{};
    const MarginPlacement place =
        PlacementInMargin(margin, at, node->rect.right, node->rect.bottom);
    pin->side = static_cast<int>(place.side);
    pin->x = place.x;
    pin->y = place.y;
  }
  if (!noNotify) {
    if (output)
      Instance()->OutputPinAdded(format);
    else
      Instance()->InputPinAdded(format);
  }
  if (shown)
    RedrawDiagramPins();
  else if (grown)
    Instance()->PinTablesChanged(node->identity);
  return true;
}

bool CElemObjectUIEdit::AddBoundaryPinAt(bool output, int format, const PinFractions& fractions) {
  const ComponentRecord* root = RootRecord();
  if (!root || !root->boundary || !Instance())
    return false;
  bool grown = false;
  PinRecord* pin = AppendBoundaryPin(root->boundary, output, format, &grown);
  if (!pin)
    return false;
  if (format > 0) {
    pin->present = 1;
    pin->x = fractions.x;
    pin->y = fractions.y;
    pin->side = static_cast<int>(SideFromFractions(fractions.x, fractions.y));
  }
  if (output)
    Instance()->OutputPinAdded(format);
  else
    Instance()->InputPinAdded(format);
  RedrawDiagramPins();
  return true;
}

bool CElemObjectUIEdit::MoveBoundaryPin(int pinIndex, int direction, POINT point, int* sideUnchanged) {
  const ComponentRecord* root = RootRecord();
  if (!root || !root->boundary)
    return false;
  const ComponentNode& boundary = *root->boundary;
  const FrameMargin margin = HitFrameMargin(point, boundary.rect.right, boundary.rect.bottom);
  if (margin == FrameMargin::None) {
    if (sideUnchanged)
      *sideUnchanged = 1;
    return false;
  }
  if (direction != 1 && direction != -1)
    return true;
  PinTable* table = TableOf(root->boundary, direction == -1);
  if (!table || !table->pins || pinIndex < 0 || pinIndex >= table->count)
    return true;
  PinRecord& pin = table->pins[pinIndex];
  const MarginPlacement place = PlacementInMargin(margin, point, boundary.rect.right, boundary.rect.bottom);
  if (sideUnchanged)
    *sideUnchanged = pin.side == static_cast<int>(place.side);
  pin.side = static_cast<int>(place.side);
  pin.x = place.x;
  pin.y = place.y;
  return true;
}

void CElemObjectUIEdit::DeleteBoundaryPin(bool output, int b) {
  const ComponentRecord* root = RootRecord();
  EngineInstance* instance = Instance();
  SystemService* system = tolq::GetSystemService();
  ComponentNode* boundary = root ? root->boundary : nullptr;
  PinTable* table = TableOf(boundary, output);
  if (!instance || !system || !table || !table->pins || b < 0 || b >= table->count)
    return;
  const int firstCode = output ? kCodeOutputFirst : kCodeInputFirst;
  watchPoints_.ForgetPin(0, firstCode + b);
  if (output)
    instance->OutputPinRemoved(b);
  else
    instance->InputPinRemoved(b);

  // The pin's connections go: those of its list, or those that end at it.
  std::vector<ConnectionNode*> doomed;
  ForEachConnection(root, [&](ConnectionNode* c, int) {
    const bool atPin = output ? (c->source == boundary && c->sourcePin == b)
                              : (c->target && c->target->elementId == 0 && c->targetPin == b);
    if (atPin)
      doomed.push_back(c);
    return true;
  });
  for (ConnectionNode* c : doomed) {
    const RECT bounds = RouteBounds(c);
    InvalidateView(0, &bounds, 1);
    InvalidateView(2, &bounds, 1);
    RemoveConnection(root, c, true);
  }

  char** names = NamesOf(boundary, output);
  char* keptName = names ? names[b] : nullptr;
  const bool hasLists = output && boundary->outputLists && boundary->outputListCount >= table->count;
  for (int k = b + 1; k < table->count; ++k) {
    table->pins[k - 1] = table->pins[k];
    table->pins[k - 1].index -= 1;
    if (hasLists)
      boundary->outputLists[k - 1] = boundary->outputLists[k];
    if (names)
      names[k - 1] = names[k];
    const int64_t movedKey = WatchMap::Key(0, firstCode + k);
    if (auto it = Watches().Entries().find(movedKey); it != Watches().Entries().end()) {
      const int watchId = it->second;
      Watches().Remove(movedKey);
      Watches().Set(WatchMap::Key(0, firstCode + k - 1), watchId);
    }
    if (table->pins[k - 1].format > 0) {
      ForEachConnection(root, [&](ConnectionNode* c, int) {
        if (output && c->source == boundary && c->sourcePin == k)
          c->sourcePin = k - 1;
        if (!output && c->target && c->target->elementId == 0 && c->targetPin == k)
          c->targetPin = k - 1;
        return true;
      });
    }
  }
  const int last = --table->count;
  table->pins[last] = PinRecord{};
  table->pins[last].index = last;
  if (hasLists)
    boundary->outputLists[last] = nullptr;
  if (names)
    names[last] = keptName;
  NameRecord* nameRecord = boundary->descriptor->names;
  if (output)
    system->SetTableBPinName(nameRecord, last, "");
  else
    system->SetTableAPinName(nameRecord, last, "");
}

void CElemObjectUIEdit::RebuildPicks(CommentSizes sizes) {
  RecreatePickSegment(0);
  const ComponentRecord* root = RootRecord();
  if (!root || !root->boundary || !root->boundary->descriptor ||
      root->boundary->descriptor->pinStyle == PINSTYLE_INVISIBLE)
    return;
  const ComponentNode& boundary = *root->boundary;
  int commentId = kFirstCommentId;
  for (CommentRecord* c = boundary.descriptor->comments; c; c = c->next, ++commentId) {
    CommentRecord copy = *c;
    CommentRecord* measured = sizes == CommentSizes::Remeasure ? c : &copy;
    measured->width = 0;   // measured afresh
    const RECT area = MeasureComment(measured);
    SetPickRect(0, commentId, FM_OUTLINE, &area);
  }
  for (const auto& areas : {FramePickAreas(boundary.rect.right, boundary.rect.bottom, IsAllowed(0x1)),
                            BoundaryPinPickAreas(boundary), ConnectionPickAreas(root)})
    for (const PickArea& area : areas)
      SetPickRect(0, area.id, FM_OUTLINE, &area.rect);
}

// ---------------------------------------------------------------------------------------
// View utilities, marks and tracking feedback
// ---------------------------------------------------------------------------------------
HDC CElemObjectUIEdit::GetViewPaintDC(int view) {
  HWND window = GetHwnd(view);
  if (!window || !IsWindow(window))
    return nullptr;
  DWORD flags = DCX_EXCLUDERGN | DCX_PARENTCLIP | DCX_CLIPSIBLINGS;
  if (view != 1)
    flags |= DCX_CLIPCHILDREN;
  HDC dc = GetDCEx(window, CreateRectRgn(0, 0, 0, 0), flags);   // the region belongs to the DC now
  if (!dc)
    return nullptr;
  SetWindowOrgEx(dc, GetScrollPos(window, SB_HORZ), GetScrollPos(window, SB_VERT), nullptr);
  if (view == 0) {
    SetMapMode(dc, MM_ANISOTROPIC);
    SetWindowExtEx(dc, ZoomDivisor(), ZoomDivisor(), nullptr);
    SetViewportExtEx(dc, ZoomMultiplier(), ZoomMultiplier(), nullptr);
    SetViewportOrgEx(dc, 0, 0, nullptr);
  }
  return dc;
}

void CElemObjectUIEdit::ReleaseViewPaintDC(int view, HDC dc) {
  if (!dc || view < 0 || view > 2)
    return;
  SetWindowOrgEx(dc, 0, 0, nullptr);
  ReleaseDC(GetHwnd(view), dc);
}

BOOL CElemObjectUIEdit::InvalidateViewRect(HWND window, const RECT* rect, BOOL erase) {
  if (window && window == GetHwnd(0) && rect) {
    const RECT zoomed = ZoomedInvalidation(*rect, ZoomMultiplier(), ZoomDivisor());
    return InvalidateRect(window, &zoomed, erase);
  }
  return InvalidateRect(window, rect, erase);
}

void CElemObjectUIEdit::DrawMarkFrame(int view, RECT* rect, int objectFlags, bool draw) {
  if (!rect)
    return;
  const MarkFrame frame = MarkFrameOf(*rect, view, objectFlags);
  if (rect->left > rect->right)
    std::swap(rect->left, rect->right);
  if (rect->top > rect->bottom)
    std::swap(rect->top, rect->bottom);
  if (frame.bands.empty())
    return;
  HDC dc = GetViewPaintDC(view);
  if (!dc)
    return;
  tolq::ScopeExit release([&] { ReleaseViewPaintDC(view, dc); });
  tolq::Rop2Scope copying(dc, R2_COPYPEN);
  HWND window = GetHwnd(view);
  if (draw) {
    DiagramRenderer marks(dc, nullptr, PINSTYLE_LINE);
    const FormatStyle checker{3, kSelectionMarkColor, 0};
    for (const RECT& band : frame.bands)
      marks.FillStyled(band, checker);
    const FormatStyle solid{0, kSelectionMarkColor, 0};
    for (const RECT& handle : frame.handles)
      marks.FillStyled(handle, solid);
  } else {
    const POINT scroll{GetScrollPos(window, SB_HORZ), GetScrollPos(window, SB_VERT)};
    HBRUSH background = reinterpret_cast<HBRUSH>(GetClassLongPtrA(window, GCLP_HBRBACKGROUND));
    for (RECT band : frame.bands) {
      if (view != 0 && background)
        FillRect(dc, &band, background);
      OffsetRect(&band, -scroll.x, -scroll.y);
      InvalidateViewRect(window, &band, FALSE);
    }
  }
}

void CElemObjectUIEdit::SetSelectionHandles(int view) {
  if (view < 0 || view > 2)
    return;
  const RECT r = MappedRect(view, GetPlacement(view)->rect);
  if (view == 0 && (GetObjectFlags() & OBJFLAG_INVALIDATEDEEP))
    return;
  SetPickRect(view, static_cast<int>(HandleCode::Body), FM_FILLED, &r);
  if (view == 0 || (GetObjectFlags() & kObjectNotResizable))
    return;
  for (const HandleArea& area : SelectionHandleAreas(r))
    SetPickRect(view, static_cast<int>(area.code), FM_FILLED, &area.rect);
}

void CElemObjectUIEdit::DrawExtentOutline(HDC paint) {
  const FeedbackDc feedback(*this, 0, paint);
  HDC dc = feedback.get();
  if (!dc)
    return;
  RECT r{kExtentOrigin, kExtentOrigin, tracking_.Current().x, tracking_.Current().y};
  if (r.left > r.right)
    std::swap(r.left, r.right);
  if (r.top > r.bottom)
    std::swap(r.top, r.bottom);
  r.right += 1, r.bottom += 1;
  DrawFocusRect(dc, &r);
}

void CElemObjectUIEdit::DrawRubberLine(HDC paint) {
  const FeedbackDc feedback(*this, 0, paint);
  HDC dc = feedback.get();
  if (!dc)
    return;
  tolq::Rop2Scope inverting(dc, R2_NOTXORPEN);
  tolq::SelectedObject pen(dc, GetStockObject(BLACK_PEN));
  MoveToEx(dc, tracking_.Anchor().x, tracking_.Anchor().y, nullptr);
  LineTo(dc, tracking_.Current().x, tracking_.Current().y);
}

void CElemObjectUIEdit::SetSelection(std::vector<SelectionRecord> records) {
  std::sort(records.begin(), records.end(), SelectionRecordLess);
  selection_ = std::move(records);
}

void CElemObjectUIEdit::DrawSelectionOutlines(int view, HDC paint) {
  const FeedbackDc feedback(*this, view, paint);
  HDC dc = feedback.get();
  if (!dc)
    return;
  for (const SelectionRecord& record : selection_) {
    if (record.view != view || (view == 1 && (record.flags & kSelectionNotMovedView1)))
      continue;
    RECT r = record.rect;
    OffsetRect(&r, tracking_.DragOffset().x, tracking_.DragOffset().y);
    const RECT outline = OutlineRect(r);
    DrawFocusRect(dc, &outline);
  }
}

void CElemObjectUIEdit::DrawResizeOutlines(int view, HDC paint) {
  if (tracking_.GrabbedSize().cx == 0 || tracking_.GrabbedSize().cy == 0)
    return;
  const FeedbackDc feedback(*this, view, paint);
  HDC dc = feedback.get();
  if (!dc)
    return;
  const double sx = static_cast<double>(tracking_.Current().x - tracking_.Anchor().x) / tracking_.GrabbedSize().cx;
  const double sy = static_cast<double>(tracking_.Current().y - tracking_.Anchor().y) / tracking_.GrabbedSize().cy;
  for (const SelectionRecord& record : selection_) {
    if (record.view != view || (record.flags & kSelectionNotResizable))
      continue;
    const RECT outline = OutlineRect(ResizedRect(record.rect, tracking_.GrabbedHandle(), sx, sy));
    DrawFocusRect(dc, &outline);
  }
}

void CElemObjectUIEdit::DrawTrackingFeedback(HDC paint) {
  switch (tracking_.State()) {
    case TrackState::RubberBand: DrawRubberRectangle(tracking_.View(), paint); break;
    case TrackState::Moving: case TrackState::Copying: DrawSelectionOutlines(tracking_.View(), paint); break;
    case TrackState::Resizing: DrawResizeOutlines(tracking_.View(), paint); break;
    case TrackState::Extent: DrawExtentOutline(paint); break;
    default: break;   // the outlines of the other states belong to their tracking code
  }
}

HWND CElemObjectUIEdit::TrackingSite::ScrollableViewWindow(int view) {
  return editor_.GetLevel() == 0 ? editor_.GetHwnd(view) : nullptr;
}

void CElemObjectUIEdit::TrackingSite::DrawTrackingFeedback() { editor_.DrawTrackingFeedback(); }

void CElemObjectUIEdit::CancelTracking(int view) {
  screenDrag_.Cancel();
  ClipCursor(nullptr);
  commentEditing_.Close();
  ReleaseCapture();
  tracking_.StopAutoScroll();
  switch (tracking_.State()) {
    case TrackState::RubberBand:
      DrawRubberRectangle(view);
      break;
    case TrackState::Moving:
    case TrackState::Copying:
      DrawSelectionOutlines(view);
      break;
    case TrackState::Resizing:
      DrawResizeOutlines(view);
      break;
    case TrackState::Extent:
      DrawExtentOutline();
      if (const ComponentRecord* root = RootRecord(); root && root->boundary) {
        ViewSize extent{root->boundary->rect.right - kExtentOrigin, root->boundary->rect.bottom - kExtentOrigin};
        NotifyHost(HM_SETEXTENT, reinterpret_cast<WPARAM>(&extent), 0);
      }
      if (HWND host = GetHwnd(0))
        RedrawWindow(host, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
      break;
    case TrackState::AreaBand:
      DrawRubberRectangle(view);
      break;
    case TrackState::MovingDiagramPin:
    case TrackState::AddingPin:
      DrawPinOutline();
      break;
    case TrackState::DraggingSegment:
      DrawConnectionOutline();
      segmentDrag_ = SegmentDrag{};
      draggedConnection_ = 0;
      if (HWND host = GetHwnd(0))
        InvalidateViewRect(host, nullptr, FALSE);
      break;
    case TrackState::DrawingConnection:
      DrawRubberLine();
      break;
    case TrackState::Placing:
      DrawPlacementOutline();
      break;
    case TrackState::TabOrder: {
      GUIMESSAGE end{GUIMSG_TABORDEREND, nullptr, 1, nullptr};
      SendGUIMessage(&end);
      break;
    }
    default:
      break;
  }
  tracking_.Reset();
}

// ---------------------------------------------------------------------------------------
// Pin points and routes
// ---------------------------------------------------------------------------------------
void CElemObjectUIEdit::GetPinPoint(ComponentRecord* record, ComponentNode* node, int pinIndex, int direction,
                                    POINT* point, PinSide* side) {
  const DiagramIdentity own = Diagram();
  if (node && node->elementId == own.elementId && node->identity == own.identity) {
    CElemObjectUIEditBase::GetPinPoint(record, node, pinIndex, direction, point, side);
    return;
  }
  pinAnswer_ = POINT{0, 0};
  pinAnswerSide_ = PinSide::Right;
  PinPointQuery query{node, direction, pinIndex};
  if (record == RootRecord()) {
    GUIMESSAGE ask{GUIMSG_PINPOINT, nullptr, 0, &query};
    SendGUIMessage(&ask);   // the sub-diagram's editor answers at once on input 3
  } else if (!replacement_.ReplacedOccurrence().empty() && node && Instance()) {
    // The node lies in the occurrence being replaced: leave to the top, ask the node's editor
    // along the occurrence's path and enter the levels again.
    EngineInstance* instance = Instance();
    const std::vector<int>& path = replacement_.ReplacedOccurrence();
    for (size_t i = 0; i + 1 < path.size(); ++i)
      instance->LeaveElement();
    std::vector<int> target(path.begin(), path.end() - 1);
    target.insert(target.end(), {node->elementId, kEditorElementId, 0});
    BSTMESSAGE ask{STDMSG_PINPOINT, nullptr, 0, &query};
    instance->DeliverMessage(target.data(), &ask);
    for (size_t i = 0; i + 1 < path.size(); ++i)
      instance->EnterElement(path[i]);
  }
  *point = pinAnswer_;
  *side = pinAnswerSide_;
}

void CElemObjectUIEdit::PanelRectangle(int pickId, const RECT& rect) {
  auto it = std::find_if(panels_.begin(), panels_.end(), [pickId](const PanelArea& p) { return p.pickId == pickId; });
  if (it == panels_.end())
    panels_.push_back(PanelArea{pickId, rect});
  else if (EqualRect(&it->rect, &rect))
    return;
  else
    it->rect = rect;
  RECT u{};
  for (const PanelArea& panel : panels_)
    UnionRect(&u, &u, &panel.rect);
  panelExtent_ = ViewSize{u.right, u.bottom};
  if (HWND window = GetHwnd(1)) {
    if (panelExtentWindow_ && panelExtentWindow_ != window)
      WithdrawExtentPosts();
    panelExtentWindow_ = window;
    PostMessageA(window, HM_SETEXTENT, reinterpret_cast<WPARAM>(&panelExtent_), 0);
  }
}

void CElemObjectUIEdit::WithdrawExtentPosts() {
  HWND window = std::exchange(panelExtentWindow_, nullptr);
  if (!window || !IsWindow(window))
    return;
  // Other senders' extent posts go back into the queue as they were.
  std::vector<MSG> others;
  MSG posted{};
  while (PeekMessageA(&posted, window, HM_SETEXTENT, HM_SETEXTENT, PM_REMOVE))
    if (posted.wParam != reinterpret_cast<WPARAM>(&panelExtent_))
      others.push_back(posted);
  for (const MSG& other : others)
    PostMessageA(other.hwnd, other.message, other.wParam, other.lParam);
}

void CElemObjectUIEdit::OnEditInput0(void* data) {
  const auto* msg = static_cast<const GUIMESSAGE*>(data);
  const int level = GetLevel();
  switch (msg ? msg->Message : 0) {
    case GUIMSG_SELECT:
    case GUIMSG_UNSELECT:
      SelectionReport(*msg);
      return;
    case GUIMSG_MARKRECT:
      MarkRectangle(*msg);
      return;
    case GUIMSG_OBJECTMENU:
      if (level == 0) {
        // Each offer hands over a menu of its own; one offered before is no longer shown.
        if (componentMenu_ != static_cast<HMENU>(msg->vpParam))
          ForgetComponentMenu();
        componentMenu_ = static_cast<HMENU>(msg->vpParam);
        menuOwner_ = msg->pSender;
      } else {
        SendUp(*msg);
      }
      return;
    case GUIMSG_INNERFACE:
      if (level == 1)
        innerFace_ = true;
      return;
    case GUIMSG_MARKED:
      if (level == 1)
        SendUp(GUIMESSAGE{GUIMSG_MARKED, nullptr, msg->intParam, DiagramRecord()});
      else if (level == 0)
        hoverList_.push_back(static_cast<ComponentNode*>(msg->vpParam));
      return;
    case GUIMSG_BREAKFLAG:
      if (level == 0)
        watchPoints_.SetBreakFlag(msg->intParam != 0);
      else
        SendUp(*msg);
      return;
    case GUIMSG_VIEWRECORDS2:
      if (level == 0)
        StoreObjectTransforms(static_cast<const ViewPlacement*>(msg->vpParam));
      else
        SendUp(*msg);
      return;
    case GUIMSG_REPLACE:
      if (level != 0)
        SendUp(*msg);
      else if (msg->vpParam)
        replacement_.Store(*static_cast<const Gui41Record*>(msg->vpParam));
      return;
    case GUIMSG_ADOPTWINDOW: {
      // A control window of a panel: no parent at the top, else the panel's container.
      HWND window = static_cast<HWND>(msg->vpParam);
      HWND container = GetContainerWindowHandle();
      if (level == 0)
        SetParent(window, nullptr);
      else if (container && container != window)
        SetParent(window, container);
      else
        SendUp(*msg);
      return;
    }
    case GUIMSG_PANEL1:
    case GUIMSG_PANEL2:
      AnnounceEditorPanel(msg->Message == GUIMSG_PANEL1 ? 0 : 1, const_cast<GUIMESSAGE*>(msg));
      return;
    case GUIMSG_RESETSCALE:
      ResetViewScale(msg->intParam);
      return;
    case GUIMSG_DISPLAYON: {
      // The sub-level opens from view 1's identity base transform.
      static ViewTransform identity = [] {
        ViewTransform t{};
        tolq::SetIdentityTransform(&t);
        return t;
      }();
      GUIMESSAGE base{GUIMSG_BASETRANSFORM, nullptr, SHELL_VIEW, &identity};
      IN_GUIMessage(&base);
      SendDown(*msg);
      return;
    }
    case GUIMSG_PANELRECT:
      // Kept at every level: the panels lie in this level's own view 1.
      if (msg->vpParam)
        PanelRectangle(msg->intParam, *static_cast<const RECT*>(msg->vpParam));
      return;
    case GUIMSG_PINPOINT:
      if (level != 0) {
        SendUp(*msg);
        return;
      }
      if (msg->vpParam)
        pinAnswer_ = *static_cast<const POINT*>(msg->vpParam);
      pinAnswerSide_ = static_cast<PinSide>(msg->intParam);
      return;
    case GUIMSG_WATCHNOTICE76: {
      // The breakpoint shown {pin code, element id} and the watch map, for the components.
      int location[2] = {watchPoints_.BreakpointPinCode(), watchPoints_.BreakpointElementId()};
      SendDown(GUIMESSAGE{GUIMSG_WATCHNOTICE75, nullptr, static_cast<int>(reinterpret_cast<intptr_t>(location)),
                          &Watches()});
      return;
    }
    default:
      break;
  }
  if (msg && msg->Message == GUIMSG_OWNERNODE) {
    ownerAnswer_ = static_cast<ComponentNode*>(msg->vpParam);
    return;
  }
  if (msg && msg->Message == GUIMSG_ZORDER) {
    // A component's place among the control windows, while the tab order is collected.
    if (GetLevel() == 0) {
      tabOrder_.Collect(static_cast<const int*>(msg->vpParam), msg->intParam);
    } else if (GetLevel() == 1) {
      GUIMESSAGE report = *msg;
      report.vpParam = DiagramRecord();
      SendUp(report);
    }
    return;
  }
  CElemObjectUIEditRun::OnEditInput0(data);
}

namespace {

// Pin points as the router asks for them, answered by the editing view.
class ViewPinLocator : public PinLocator {
 public:
  ViewPinLocator(CElemObjectUIEdit& view, ComponentRecord* record) : view_(view), record_(record) {}
  bool ComponentPinPoint(const ComponentNode* node, int pinIndex, int direction, POINT* point,
                         PinSide* side) override {
    view_.GetPinPoint(record_, const_cast<ComponentNode*>(node), pinIndex, direction, point, side);
    return true;
  }
  bool BoundaryPinPoint(int pinIndex, int direction, POINT* point, PinSide* side) override {
    const ComponentNode* boundary = record_ ? record_->boundary : nullptr;
    if (!boundary || !boundary->descriptor || (direction != 1 && direction != -1))
      return false;
    const PinTable& table = direction == 1 ? boundary->descriptor->tableA : boundary->descriptor->tableB;
    if (!table.pins || pinIndex < 0 || pinIndex >= table.count)
      return false;
    return BoundaryPinAnchor(table.pins[pinIndex], boundary->rect.right, boundary->rect.bottom, point, side);
  }

 private:
  CElemObjectUIEdit& view_;
  ComponentRecord* record_;
};

}  // namespace

int CElemObjectUIEdit::ComputeRoute(ComponentRecord* record, POINT* points, int* count, ComponentNode* source,
                                    ComponentNode* target, int sourcePin, int targetPin) {
  ViewPinLocator locator(*this, record);
  PinDescriptor a, b;
  BuildPinDescriptors(locator, source, sourcePin, target, targetPin, &a, &b);
  const Raster stored = Rasters().StoredConnection();
  const POINT raster{stored.x, stored.y};
  a.raster = b.raster = raster;
  int last = -1;
  if (!RouteConnection(&a, &b, points, &last))
    return 0;
  *count = last + 1;
  return 1;
}

ConnectionNode* CElemObjectUIEdit::RerouteConnection(ComponentRecord* record, ConnectionNode* old) {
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
    if (sourceStays || targetStays) {
      const POINT d = sourceStays ? POINT{newLast.x - last.x, newLast.y - last.y}
                                  : POINT{newFirst.x - first.x, newFirst.y - first.y};
      ConnectionNode stretched = *old;
      stretched.points = kept.data();
      if ((d.x == 0 && d.y == 0) || StretchRoute(&stretched, sourceStays, d))
        chosen = kept;
    }
  }
  ConnectionNode* made = CreateConnection(record, old->source, old->sourcePin, old->target, old->targetPin,
                                          chosen.data(), static_cast<int>(chosen.size()));
  if (made && record == RootRecord()) {
    const RECT bounds = RouteBounds(made);
    InvalidateView(0, &bounds, 1);
    InvalidateView(2, &bounds, 1);
  }
  return made;
}

void CElemObjectUIEdit::CollectNodeConnections(ComponentRecord* record, ComponentNode* node,
                                               std::vector<CollectedConnection>* list) {
  SystemService* system = tolq::GetSystemService();
  EngineInstance* instance = Instance();
  if (!system || !instance || !node)
    return;
  if (list)
    list->clear();
  const bool shown = record == RootRecord();
  std::vector<ConnectionNode*> touching;
  ForEachConnection(record, [&](ConnectionNode* c, int) {
    if (c->source == node || c->target == node)
      touching.push_back(c);
    return true;
  });
  for (ConnectionNode* c : touching) {
    if (shown) {
      const RECT bounds = RouteBounds(c);
      InvalidateView(0, &bounds, 1);
      InvalidateView(2, &bounds, 1);
    }
    if (!list) {
      RemoveConnection(record, c, true);
      continue;
    }
    ConnectionNode* entry = c;
    if (shown) {
      RemoveConnection(record, c, false);
    } else {
      entry = system->NewConnectionNode(c->pointCount);
      if (!entry)
        continue;
      POINT* ownPoints = entry->points;
      *entry = *c;
      entry->points = ownPoints;
      if (ownPoints && c->points)
        std::copy(c->points, c->points + c->pointCount, ownPoints);
    }
    int value = 0;
    instance->GetConnectionInfo(c->source ? c->source->elementId : 0, c->sourcePin,
                                c->target ? c->target->elementId : 0, c->targetPin, &value);
    entry->next = nullptr;
    list->push_back({entry, value});
  }
  if (list)
    SortCollectedConnections(*list);
}

bool CElemObjectUIEdit::FollowComponentMove(ComponentRecord* record, ConnectionNode* c,
                                            const std::vector<ComponentNode*>& moved, POINT offset) {
  auto movedNode = [&moved](const ComponentNode* n) { return std::find(moved.begin(), moved.end(), n) != moved.end(); };
  const bool sourceMoves = movedNode(c->source);
  const bool targetMoves = movedNode(c->target);
  if (!sourceMoves && !targetMoves)
    return true;
  RECT bounds = RouteBounds(c);
  InflateRect(&bounds, 2, 2);   // a marked connection's halo goes too
  InvalidateView(0, &bounds, 1);
  InvalidateView(2, &bounds, 1);
  if (sourceMoves && targetMoves) {
    for (int i = 0; c->points && i < c->pointCount; ++i)
      c->points[i].x += offset.x, c->points[i].y += offset.y;
  } else {
    bool stretched = false;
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
  InvalidateView(0, &bounds, 1);
  InvalidateView(2, &bounds, 1);
  return true;
}

void CElemObjectUIEdit::MoveConnectionsWithComponents(int count, const SelectionRecord* records, POINT offset) {
  ComponentRecord* root = RootRecord();
  if (!root || !records)
    return;
  std::vector<ComponentNode*> moved;
  for (int i = 0; i < count; ++i)
    if (records[i].view == 0 && records[i].node)
      moved.push_back(records[i].node);
  std::vector<ConnectionNode> rerouted;   // copies without points of the ones routed afresh
  ForEachConnection(root, [&](ConnectionNode* c, int) {
    if (!FollowComponentMove(root, c, moved, offset)) {
      rerouted.push_back(WithoutPoints(*c));
      RemoveConnection(root, c, true);
    }
    return true;
  });
  for (ConnectionNode& copy : rerouted)
    RerouteConnection(root, &copy);
}

void CElemObjectUIEdit::RerouteConnectionsOf(ComponentNode* node) {
  ComponentRecord* root = RootRecord();
  SystemService* system = tolq::GetSystemService();
  if (!root || !node)
    return;
  std::vector<ConnectionNode*> touching;
  ForEachConnection(root, [&](ConnectionNode* c, int) {
    if (c->source == node || c->target == node)
      touching.push_back(c);
    return true;
  });
  for (ConnectionNode* c : touching) {
    RECT bounds = RouteBounds(c);
    InvalidateView(0, &bounds, 1);
    InvalidateView(2, &bounds, 1);
    POINT route[kMaxRoutePoints]{};
    int count = 0;
    if (!ComputeRoute(root, route, &count, c->source, c->target, c->sourcePin, c->targetPin))
      continue;
    if (count != c->pointCount && system)
      system->ResizeConnection(c, count);
    if (!c->points || c->pointCount < count)
      continue;
    c->pointCount = count;
    std::copy(route, route + count, c->points);
    bounds = RouteBounds(c);
    InvalidateView(0, &bounds, 1);
    InvalidateView(2, &bounds, 1);
  }
  NotifyHost(HM_CHANGED, 0, 0);
}

// ---------------------------------------------------------------------------------------
// Hit testing
// ---------------------------------------------------------------------------------------
HandleCode CElemObjectUIEdit::HitTest(int view, PickList* list, const POINT* point) {
  HitContext context;
  context.view = view;
  context.ownPickId = GetPickSegmentId(0);
  context.selection = selection_.data();
  context.selectionCount = static_cast<int>(selection_.size());
  context.selectedComments = &marks_.Comments().Ids();
  context.previousCyclePickId = previousCyclePickId_;
  PickList empty{0, nullptr};
  hit_ = HitTestPicks(context, list ? *list : empty);
  lastOwnCode_ = hit_.ownCode;

  hitSegment_ = -1;
  hitSegmentVertical_ = false;
  if (hit_.connectionCode && point && tracking_.State() != TrackState::DraggingSegment) {
    if (const ConnectionNode* c = FindConnectionById(RootRecord(), hit_.connectionCode)) {
      hitSegment_ = FindSegmentAt(c, *point);
      if (hitSegment_ >= 0)
        hitSegmentVertical_ = c->points[hitSegment_].x == c->points[hitSegment_ + 1].x;
    }
  }

  endPin_ = EndPin{};
  if (hit_.pinCode && tracking_.State() == TrackState::DrawingConnection) {
    endPin_.ownerPickId = hit_.pinOwnerPickId;
    endPin_.code = hit_.pinCode;
    endPin_.owner = PinOwnerNode(hit_.pinOwnerPickId);
    const bool input = hit_.pinCode < kCodeOutputFirst;
    const TypeDescriptor* type = endPin_.owner ? endPin_.owner->descriptor : nullptr;
    const PinTable* table = type ? (input ? &type->tableA : &type->tableB) : nullptr;
    const int index = hit_.pinCode - (input ? kCodeInputFirst : kCodeOutputFirst);
    if (table && table->pins && index >= 0 && index < table->count) {
      endPin_.format = table->pins[index].format;
      const bool oneOutput = (startPinCode_ >= kCodeOutputFirst) != (hit_.pinCode >= kCodeOutputFirst);
      endPin_.valid = endPin_.format == startPinFormat_ && oneOutput;
    }
  }
  return hit_.handle;
}
