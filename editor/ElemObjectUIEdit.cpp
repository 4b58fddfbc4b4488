/*
 * Draws and edits a diagram element: its symbol, pins, comments and connections, the outlines
 * shown during mouse tracking, and the pick areas that hit testing works on. Much of the behaviour
 * turns on GetLevel(): level 0 owns the diagram and keeps what components report, while level 1
 * draws its symbol and passes many reports up. The nested site classes let helper objects call
 * back into the editor. Messages from components arrive in OnEditInput0, which leaves pin answers
 * in members that GetPinPoint reads once its question returns. Tracking outlines are mostly
 * inverted pixels, so drawing one again with unchanged tracking data removes it, and tracking may
 * be reset only afterwards.
 */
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
// Both coordinates of the fixed corner of the extent outline. CancelTracking subtracts it from the
// boundary's right and bottom edges to get a size back, so a right edge of 321 gives a width of
// 300.
constexpr int kExtentOrigin = 21;
}  // namespace

CElemObjectUIEdit::~CElemObjectUIEdit() {
  // The process-wide timer must not outlive the element whose drag it scrolls.
  if (tracking_.AutoScrolling())
    tracking_.StopAutoScroll();
  // A drag under way ends with the element: the cursor is free again.
  if (tracking_.State() != TrackState::Idle || screenDrag_.Active()) {
    // Cursor clipping and mouse capture are not private to this object. They are released only
    // under the condition above, so that destroying an idle element does not take them away from
    // some other user.
    ClipCursor(nullptr);
    ReleaseCapture();
  }
  commentEditing_.Close();
  // Posts still in the queue carry the address of panelExtent_, a member of this object, and would
  // point into freed memory once the destructor has finished.
  WithdrawExtentPosts();
  marks_.Withdraw();
}

// Sends synchronously to the window of view 0, so lParam or wParam may point to a local variable
// of the caller, as CancelTracking does with its extent. The result is 0 when there is no window,
// which a caller cannot tell from a host that answers 0.
LRESULT CElemObjectUIEdit::NotifyHost(UINT message, WPARAM wParam, LPARAM lParam) {
  HWND host = GetHwnd(0);
  return host ? SendMessageA(host, message, wParam, lParam) : 0;
}

ComponentNode* CElemObjectUIEdit::FindNodeById(int elementId) const {
  return FindComponentById(RootRecord(), elementId);
}

namespace {

// The device context a symbol is drawn into: a window's own (origin in the middle of its
// client area), a given one, or the view's.
class SymbolTarget {
 public:
  // A window takes precedence over a given context, and the view's own context is used when
  // neither is passed. The result may still be null, so users test get() before drawing.
  SymbolTarget(CElemObjectUI& element, int view, HWND window, HDC dc) {
    if (window) {
      windowDc_ = std::make_unique<tolq::WindowDc>(window);
      dc_ = windowDc_->get();
      RECT client{};
      GetClientRect(window, &client);
      // Shifts the logical origin to the middle: a client area of 200 by 100 gets the window
      // origin (-100, -50), so logical (0, 0) falls on pixel (100, 50).
      if (dc_)
        SetWindowOrgEx(dc_, -(client.right / 2), -(client.bottom / 2), nullptr);
    } else if (dc) {
      dc_ = dc;
    } else {
      // element_ is set in this branch alone and tells the destructor that a view context has to
      // be released. A context passed in by the caller stays the caller's.
      element_ = &element;
      view_ = view;
      dc_ = element.GetViewDC(view);
    }
  }
  ~SymbolTarget() {
    // The origin is put back while the window's context still exists: windowDc_ is a member and is
    // destroyed after this body has run.
    if (windowDc_ && dc_)
      SetWindowOrgEx(dc_, 0, 0, nullptr);
    if (element_)
      element_->ReleaseViewDC(view_);
  }
  // A copy would release the same view context a second time.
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
  // Types 12, 13 and 14 give one, two and three quarter turns. Other types, and a placement that
  // is missing or has no object, count as unturned.
  const int type = placement && placement->object ? placement->object->type : 0;
  return type >= 12 && type <= 14 ? type - 11 : 0;
}

}  // namespace

RECT CElemObjectUIEdit::MappedSymbolRect() const {
  RECT r = GetPlacement(0)->rect;
  // Maps the last pixels inside the rectangle, not its exclusive right and bottom edges. The
  // result is therefore inclusive: unturned and unmoved, (10, 10, 50, 30) comes back as (10, 10,
  // 49, 29). A caller that needs exclusive edges adds 1, as DrawSymbolForPaint does. The mapping
  // can exchange the corners, hence the normalizing.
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
  // A highlighted symbol is tested with the wider area because its highlight may need repainting
  // even where the paint area misses the plain rectangle.
  const bool grown = symbolHighlight_ != 0;
  if (grown)
    InflateRect(&area, kSymbolPinZone, kSymbolPinZone);
  RECT common{};
  if (shown && IntersectRect(&common, &area, &paint))
    DrawSymbol(view, nullptr, nullptr);
  // The pins are tested against the widened area in either case. The check keeps a highlighted
  // symbol's area, already widened above, from growing twice.
  if (!grown)
    InflateRect(&area, kSymbolPinZone, kSymbolPinZone);
  if (shown && IntersectRect(&common, &area, &paint))
    DrawSymbolPins(view, nullptr, nullptr);
}

void CElemObjectUIEdit::DrawSymbol(int view, HWND window, HDC dc) {
  const ComponentNode* node = DiagramRecord();
  if (!node || !node->symbol || !node->symbol->image)
    return;
  // Obtained only after the image is known to exist, so a node without one costs no device
  // context. The target must outlive the renderer, which draws into its context.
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
  // Only the roles change places. Each table keeps its own first code and direction, so
  // GetPinPoint, the watch key and the breakpoint comparison still refer to the same pin whichever
  // role it is drawn in.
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
      // Watches are keyed by element id together with pin code, since the same pin code occurs in
      // many components.
      const bool watched = Watches().Entries().count(WatchMap::Key(node->elementId, code)) != 0;
      renderer.DrawSymbolPin(point, side, input, watched, pin.format, code == watchPoints_.BreakpointPinCode());
    }
  }
}

// Registers the symbol's pins as pick areas whose ids are the pin codes, which lets a hit be
// translated straight back to a table and an index. Nothing is registered for a diagram with
// invisible pins or when kRestrictSymbolPins is not allowed.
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
      // The id counts table positions, absent pins included. If pin 0 is absent, pin 1 still gets
      // firstCode + 1, in step with the codes used by DrawSymbolPins.
      SetPickRect(0, firstCode + i, FM_OUTLINE, &area);
    }
  }
}

HWND CElemObjectUIEdit::TabOrderSite::PanelContainer() { return editor_.Container(0).record.window; }

HWND CElemObjectUIEdit::TabOrderSite::InterfaceWindow() { return editor_.GetHwnd(1); }

EngineInstance* CElemObjectUIEdit::TabOrderSite::TabInstance() { return editor_.Instance(); }

// The question goes down to the components. Their places come back as GUIMSG_ZORDER messages in
// OnEditInput0, which hands them to tabOrder_ at level 0.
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

// Tracking is reset before the end message is handled, so its handler no longer meets the TabOrder
// state. CancelTracking takes another way for a cancelled tab order: it sends the message first
// and resets last.
void CElemObjectUIEdit::TabOrderSite::TabOrderEnded() {
  editor_.tracking_.Reset();
  GUIMESSAGE end{GUIMSG_TABORDEREND, nullptr, 1, nullptr};
  editor_.OnEditGuiMessage(&end);
}

bool CElemObjectUIEdit::BeginSegmentDrag(ConnectionNode* connection, POINT mouse) {
  const Raster raster = Rasters().EffectiveConnection();
  // The full qualification is needed: inside this member the plain name would find the member
  // itself and not the free function that fills segmentDrag_. False means that no segment was
  // taken hold of, and nothing is invalidated then.
  if (!tolq::editor::BeginSegmentDrag(connection, mouse, POINT{raster.x, raster.y}, &segmentDrag_))
    return false;
  // The connection disappears from the views while its copy follows the mouse.
  const RECT bounds = RouteBounds(connection);
  for (int view : {0, 2}) {
    InvalidateView(view, &bounds, 1);
    // Paints at once instead of waiting for the message queue to run empty. A repaint arriving
    // after the first outline would wipe out its inverted pixels, and the next drawing meant to
    // remove it would leave a stray outline.
    if (HWND window = GetHwnd(view))
      UpdateWindow(window);
  }
  return true;
}

// The dragged connection is remembered by id, with 0 for none, and looked up anew on each call. A
// pointer kept over the drag could outlive its record.
const ConnectionNode* CElemObjectUIEdit::DraggedConnection() const {
  return draggedConnection_ ? FindConnectionById(RootRecord(), draggedConnection_) : nullptr;
}

void CElemObjectUIEdit::CommitSegmentDrag(ConnectionNode* connection) {
  tolq::editor::CommitSegmentDrag(RootRecord(), connection, segmentDrag_);
}

// Level 1 draws the component's symbol, level 0 the diagram, and deeper levels draw nothing here.
// At level 0 the frame band goes into view 0 alone, while the diagram pins go into views 0 and 2.
// The context passed in is ignored: drawing fetches the view's own.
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
  // Reached with a null context as well, so each GetViewDC call is paired with one release on this
  // path.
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

// Invalidates the marker of one pin in view 0. A component pin's place is asked for through
// GetPinPoint, while a boundary pin's place is worked out from the frame's extent and the pin
// table. A boundary pin without an anchor there has no marker to repaint.
void CElemObjectUIEdit::InvalidatePinMarker(bool componentPin, int pinCode, ComponentNode* node) {
  // Input codes lie below kCodeOutputFirst, so one comparison picks the table. The code
  // kCodeOutputFirst + 2 is thus an output with index 2.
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

// AdoptGenericFormats has to run before BindGenericPins, so that boundary pins added by the first
// are there when the second looks for partners. AdoptGenericPins keeps the same order for
// replacements.
void CElemObjectUIEdit::WatchSite::WatchComponentPlaced(ComponentNode* watch) {
  editor_.NotifyHost(HM_CHANGED, kChangedWatchInserted, reinterpret_cast<LPARAM>(watch));
  editor_.AdoptGenericFormats(editor_.RootRecord(), watch);
  editor_.BindGenericPins(editor_.RootRecord(), watch);
}

void CElemObjectUIEdit::WatchSite::WatchPointAdded() { editor_.NotifyHost(HM_CHANGED, 0, 0); }

void CElemObjectUIEdit::WatchSite::RemoveWatchComponent(ComponentNode* watch) { editor_.RemoveComponentNode(watch); }

void CElemObjectUIEdit::WatchSite::InvalidatePinMarker(bool componentPin, int pinCode, ComponentNode* node) {
  editor_.InvalidatePinMarker(componentPin, pinCode, node);
}

// Gives the boundary a counterpart for each flagged pin of the node with a negative format, unless
// the paired boundary table already has a flagged pin of that format. Pins with a format of 0 or
// above are left alone. The margin for new pins comes from lastOwnCode_, which the latest HitTest
// set.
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
      // Fetched again for each pin because AddBoundaryPin may have changed the boundary's tables
      // in the round before. If a node has two inputs of format -3, the pin added for the first is
      // then found when the second is checked.
      const PinTable& other = intoOutputTable ? boundary->descriptor->tableB : boundary->descriptor->tableA;
      if (pin.flag != 0 && pin.format < 0 && !has(other, pin.format))
        diagramPins_.AddBoundaryPin(intoOutputTable, boundary, pin.format, nullptr, static_cast<FrameMargin>(lastOwnCode_),
                       false);
    }
  }
}

void CElemObjectUIEdit::BindGenericPins(ComponentRecord* root, ComponentNode* node) {
  if (root && node)
    tolq::editor::BindGenericPins(Instance(), *root, *node);
}

// The number itself is stored in place of a handle, so a reader casts the property back to an
// integer. A count of 0 looks the same to GetPropA as a property that was never set.
void CElemObjectUIEdit::PublishCount(const char* property, int count) {
  if (HWND host = GetHwnd(0))
    SetPropA(host, property, reinterpret_cast<HANDLE>(static_cast<intptr_t>(count)));
}

HWND CElemObjectUIEdit::MarksSite::CountWindow() { return editor_.GetHwnd(0); }

void CElemObjectUIEdit::MarksSite::ConnectionUnmarked(int id) {
  // The id may belong to a connection that no longer exists, and then there is no route left to
  // repaint.
  if (ConnectionNode* c = FindConnectionById(editor_.RootRecord(), id)) {
    const RECT bounds = RouteBounds(c);
    editor_.InvalidateView(0, &bounds, 1);
    editor_.InvalidateView(2, &bounds, 1);
  }
}

int CElemObjectUIEdit::MarksSite::DiagramPinSegment() { return editor_.GetPickSegmentId(0); }

void CElemObjectUIEdit::CollectConnectionIdsOf(int count, ComponentNode* const* nodes) {
  // A negative count is treated as 0, which keeps the end of the range from lying before its
  // start. The collected ids replace the marked connections and are published only once they are
  // in place.
  std::vector<const ComponentNode*> sources(nodes, nodes + std::max(count, 0));
  marks_.Assign(MarkKind::Connections, ConnectionIdsFrom(RootRecord(), sources));
  marks_.Publish(MarkKind::Connections);
}

// ---------------------------------------------------------------------------------------
// Diagram pins
// ---------------------------------------------------------------------------------------
void CElemObjectUIEdit::RedrawDiagramPins() {
  const ComponentRecord* root = RootRecord();
  if (!root || !root->boundary || !root->boundary->descriptor)
    return;
  // Draws straight into both diagram views without invalidating them, so changed pins show before
  // the next paint.
  for (int view : {0, 2}) {
    if (HDC dc = GetViewDC(view)) {
      DiagramRenderer renderer(dc, Instance(), root->boundary->descriptor->pinStyle);
      renderer.DrawDiagramPins(*root->boundary, Watches(), watchPoints_.BoundaryBreakpointCode());
    }
    ReleaseViewDC(view);
  }
}

ComponentRecord* CElemObjectUIEdit::PinsSite::PinsRoot() { return editor_.RootRecord(); }

EngineInstance* CElemObjectUIEdit::PinsSite::PinsInstance() { return editor_.Instance(); }

WatchMap& CElemObjectUIEdit::PinsSite::PinWatches() { return editor_.Watches(); }

void CElemObjectUIEdit::PinsSite::ForgetDiagramPinWatch(int pinCode) { editor_.watchPoints_.ForgetPin(0, pinCode); }

void CElemObjectUIEdit::PinsSite::DiagramPinsChanged() { editor_.RedrawDiagramPins(); }

void CElemObjectUIEdit::PinsSite::InvalidateRoute(const RECT& bounds) { editor_.InvalidateRouteArea(bounds); }

void CElemObjectUIEdit::RebuildPicks(CommentSizes sizes) {
  // The old picks are dropped before the checks below, so a diagram that has no boundary or whose
  // pins are invisible ends up with none instead of keeping outdated ones.
  RecreatePickSegment(0);
  const ComponentRecord* root = RootRecord();
  if (!root || !root->boundary || !root->boundary->descriptor ||
      root->boundary->descriptor->pinStyle == PINSTYLE_INVISIBLE)
    return;
  const ComponentNode& boundary = *root->boundary;
  // Comment ids follow the position in the list: the third comment has kFirstCommentId + 2.
  // Removing the first shifts the ids of those behind it, which is why CommentsChanged rebuilds
  // the picks after such changes.
  int commentId = kFirstCommentId;
  for (CommentRecord* c = boundary.descriptor->comments; c; c = c->next, ++commentId) {
    CommentRecord copy = *c;
    // The width is zeroed before measuring. With Keep this happens in a local copy and the stored
    // record stays as it was; with Remeasure it is the record itself that changes.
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
  // View 1 is left without child clipping so that marks can also be drawn over the child windows
  // lying in it.
  if (view != 1)
    flags |= DCX_CLIPCHILDREN;
  // The excluded region is empty, so it takes nothing away from the visible area.
  HDC dc = GetDCEx(window, CreateRectRgn(0, 0, 0, 0), flags);   // the region belongs to the DC now
  if (!dc)
    return nullptr;
  // Shifts the context to scrolled coordinates, so callers draw with view coordinates and need not
  // subtract the scroll position.
  SetWindowOrgEx(dc, GetScrollPos(window, SB_HORZ), GetScrollPos(window, SB_VERT), nullptr);
  if (view == 0) {
    // The mapping mode comes first because the extents set below have no effect in the default
    // mode. With multiplier 3 and divisor 2, 100 logical units cover 150 pixels; at a scroll
    // position of 40, logical x 140 therefore falls on pixel 150.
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
  // A window with a context of its own gets the same one back next time, so the scrolled origin
  // must not stay behind in it.
  SetWindowOrgEx(dc, 0, 0, nullptr);
  ReleaseDC(GetHwnd(view), dc);
}

// In view 0 the rectangle is in unzoomed units with the scroll position already subtracted, and is
// converted to pixels here; in other windows it is in pixels already. A null rectangle invalidates
// the whole client area. Callers check the window first, since InvalidateRect with a null window
// would redraw all windows.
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
  // The caller's rectangle is put in order even if no band gets drawn. This comes after
  // MarkFrameOf, which has to see the edges as they were passed.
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
    // Works on a copy of each band. The fill uses scrolled coordinates, as the context does, while
    // the invalidation wants client coordinates, so the offset may only be applied after the fill.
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
  // In view 0 the symbol's rectangle; in the others the rectangle the components reported,
  // whose picks replace those of its earlier place and size.
  const RECT r = MappedRect(view, view == 0 ? GetPlacement(0)->rect : ownRects_[view]);
  if (view == 0 && (GetObjectFlags() & OBJFLAG_INVALIDATEDEEP))
    return;
  // View 0 is left out because its pick segment also holds the pins, comments and connections that
  // SetSymbolPinPicks and RebuildPicks registered.
  if (view != 0)
    RecreatePickSegment(view);
  SetPickRect(view, static_cast<int>(HandleCode::Body), FM_FILLED, &r);
  // The symbol in view 0 gets a body but no resize handles, just like an element that is not
  // resizable.
  if (view == 0 || (GetObjectFlags() & kObjectNotResizable))
    return;
  for (const HandleArea& area : SelectionHandleAreas(r))
    SetPickRect(view, static_cast<int>(area.code), FM_FILLED, &area.rect);
}

// Outlines the place on the frame where the pin would land, and returns whether anything was
// drawn. DrawFocusRect inverts pixels, so a second call with the same mouse position takes the
// outline away again.
bool CElemObjectUIEdit::DrawBoundaryPinDragFeedback() {
  const ComponentRecord* root = RootRecord();
  if (!root || !root->boundary)
    return false;
  const RECT& extent = root->boundary->rect;
  std::optional<RECT> outline = DiagramPinAreaAt(tracking_.Current(), extent.right, extent.bottom);
  // Away from the frame, a pin being moved falls back to the place it started from. A pin being
  // added has no earlier place, so it shows no outline there.
  if (!outline && tracking_.Is(TrackState::MovingDiagramPin))
    outline = BoundaryPinArea(startPinCode_);
  if (!outline)
    return false;
  HDC dc = GetViewPaintDC(0);
  if (!dc)
    return false;
  DrawFocusRect(dc, &*outline);
  ReleaseViewPaintDC(0, dc);
  return true;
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
  // Makes the mouse position part of the outline: with the mouse at (121, 71) the rectangle
  // becomes (21, 21, 122, 72), whose right and bottom edges are exclusive.
  r.right += 1, r.bottom += 1;
  DrawFocusRect(dc, &r);
}

void CElemObjectUIEdit::DrawRubberLine(HDC paint) {
  const FeedbackDc feedback(*this, 0, paint);
  HDC dc = feedback.get();
  if (!dc)
    return;
  // With a black pen this mode inverts what lies beneath, so drawing the same line twice restores
  // the view. CancelTracking removes the line that way.
  tolq::Rop2Scope inverting(dc, R2_NOTXORPEN);
  tolq::SelectedObject pen(dc, GetStockObject(BLACK_PEN));
  MoveToEx(dc, tracking_.Anchor().x, tracking_.Anchor().y, nullptr);
  LineTo(dc, tracking_.Current().x, tracking_.Current().y);
}

void CElemObjectUIEdit::SetSelection(std::vector<SelectionRecord> records) {
  // selection_ is kept in this order. ForgetSelectionOf erases single records, which does not
  // disturb it.
  std::sort(records.begin(), records.end(), SelectionRecordLess);
  selection_ = std::move(records);
}

void CElemObjectUIEdit::DrawSelectionOutlines(int view, HDC paint) {
  const FeedbackDc feedback(*this, view, paint);
  HDC dc = feedback.get();
  if (!dc)
    return;
  const auto draw = [&](RECT r) {
    // The records keep their original rectangles during the drag; the offset is applied to a copy.
    // The outline can therefore be removed by drawing again as long as the drag offset has not
    // changed.
    OffsetRect(&r, tracking_.DragOffset().x, tracking_.DragOffset().y);
    const RECT outline = OutlineRect(r);
    DrawFocusRect(dc, &outline);
    // The trail gathers the places covered by interactive drawing for RepaintOutlineTrail. An
    // outline repeated within a paint adds no new place.
    if (!paint)
      tracking_.AddToTrail(outline);
  };
  for (const SelectionRecord& record : selection_)
    if (record.view == view && !(view == 1 && (record.flags & kSelectionNotMovedView1)))
      draw(record.rect);
  if (view != 0)
    return;
  // The selected comments go along in the diagram view.
  const ComponentRecord* root = RootRecord();
  for (int id : marks_.Comments().Ids())
    if (CommentRecord* comment = FindCommentById(root, id))
      draw(MeasureComment(comment));
}

void CElemObjectUIEdit::RepaintOutlineTrail(int view) {
  RECT trail = tracking_.TakeTrail();
  HWND window = GetHwnd(view);
  if (!window || IsRectEmpty(&trail))
    return;
  // The trail is in scrolled view coordinates, but invalidation needs client coordinates: a left
  // edge of 250 at a scroll position of 100 becomes 150.
  OffsetRect(&trail, -GetScrollPos(window, SB_HORZ), -GetScrollPos(window, SB_VERT));
  InvalidateViewRect(window, &trail, TRUE);
}

void CElemObjectUIEdit::DrawResizeOutlines(int view, HDC paint) {
  // The grabbed size is the divisor below, so an element without width or height cannot be resized
  // in proportion.
  if (tracking_.GrabbedSize().cx == 0 || tracking_.GrabbedSize().cy == 0)
    return;
  const FeedbackDc feedback(*this, view, paint);
  HDC dc = feedback.get();
  if (!dc)
    return;
  // The mouse travel becomes a fraction of the grabbed element's size, and ResizedRect gets the
  // same fractions for each selected element. With a width of 80, moving from x 100 to x 120 gives
  // 0.25, whatever the widths of the other elements.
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
    // The pin's band and the segment outline go into the whole view window only: a paint's
    // context does not take them.
    case TrackState::MovingDiagramPin: case TrackState::AddingPin: if (!paint) DrawBoundaryPinDragFeedback(); break;
    case TrackState::DraggingSegment: if (!paint) DrawConnectionOutline(); break;
    default: break;   // the outlines of the other states belong to their tracking code
  }
}

HWND CElemObjectUIEdit::TrackingSite::ScrollableViewWindow(int view) {
  // Hands out a window at level 0 only; a deeper level has nothing of its own to scroll.
  return editor_.GetLevel() == 0 ? editor_.GetHwnd(view) : nullptr;
}

void CElemObjectUIEdit::TrackingSite::DrawTrackingFeedback() { editor_.DrawTrackingFeedback(); }

// Ends whatever tracking is under way without carrying it out. The mouse is set free first, then
// the case for the state draws its outline once more to remove it, and the tracking data is
// cleared last because those drawings depend on it.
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
    case TrackState::Resizing:
      if (tracking_.Is(TrackState::Resizing)) {
        DrawResizeOutlines(view);
      } else {
        DrawSelectionOutlines(view);
        RepaintOutlineTrail(view);
      }
      // The view-1 extent the drag has grown is as it was.
      if (panelExtent_.width != dragStartPanelExtent_.width || panelExtent_.height != dragStartPanelExtent_.height) {
        panelExtent_ = dragStartPanelExtent_;
        PostPanelExtent();
      }
      break;
    case TrackState::Extent:
      DrawExtentOutline();
      if (const ComponentRecord* root = RootRecord(); root && root->boundary) {
        // The boundary still has its size from before the drag, so sending that to the host takes
        // back the extent being dragged. The local variable is enough because NotifyHost returns
        // only after the host has handled the message.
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
      DrawBoundaryPinDragFeedback();
      break;
    case TrackState::DraggingSegment:
      DrawConnectionOutline();
      // Cleared after the outline has been removed and before the window is invalidated, so the
      // repaint no longer finds a dragged connection and shows it in its place again.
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
  // The diagram's own node is answered by the base class, with no message sent. Both the element
  // id and the identity must match, as an equal element id alone may belong to a node elsewhere.
  const DiagramIdentity own = Diagram();
  if (node && node->elementId == own.elementId && node->identity == own.identity) {
    CElemObjectUIEditBase::GetPinPoint(record, node, pinIndex, direction, point, side);
    return;
  }
  // The answer arrives in these members through OnEditInput0 while the question is being sent.
  // They are preset so that a question nobody answers yields (0, 0) on the right side and not the
  // previous pin's place.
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
    // With the path {4, 7, 0}, two levels are left. The last entry is dropped and the question
    // goes to {4, 7, element id, kEditorElementId, 0}, after which 4 and 7 are entered again.
    // Writing i + 1 < size avoids subtracting from an unsigned size.
    for (size_t i = 0; i + 1 < path.size(); ++i)
      instance->LeaveElement();
    std::vector<int> target(path.begin(), path.end() - 1);
    target.insert(target.end(), {node->elementId, kEditorElementId, 0});
    BSTMESSAGE ask{STDMSG_PINPOINT, nullptr, 0, &query};
    instance->DeliverMessage(target.data(), &ask);
    // Re-entered from the outside in, one call for each level left above. Otherwise the instance
    // would stay at the wrong level for the code that called this method.
    for (size_t i = 0; i + 1 < path.size(); ++i)
      instance->EnterElement(path[i]);
  }
  *point = pinAnswer_;
  *side = pinAnswerSide_;
}

void CElemObjectUIEdit::PanelRectangle(int pickId, const RECT& rect) {
  // There is one entry per pick id. A report that repeats the known rectangle returns early, so it
  // causes no new extent post.
  auto it = std::find_if(panels_.begin(), panels_.end(), [pickId](const PanelArea& p) { return p.pickId == pickId; });
  if (it == panels_.end())
    panels_.push_back(PanelArea{pickId, rect});
  else if (EqualRect(&it->rect, &rect))
    return;
  else
    it->rect = rect;
  RECT u{};
  // The extent runs from the view's origin to the far edges of the union: panels at (10, 10, 110,
  // 60) and (50, 40, 200, 90) give 200 by 90. UnionRect ignores empty rectangles, which is why u
  // can start out empty.
  for (const PanelArea& panel : panels_)
    UnionRect(&u, &u, &panel.rect);
  panelExtent_ = ViewSize{u.right, u.bottom};
  PostPanelExtent();
}

void CElemObjectUIEdit::PostPanelExtent() {
  if (HWND window = GetHwnd(1)) {
    // If view 1 has moved to another window, posts waiting for the old one are withdrawn first,
    // since only a single window is remembered.
    if (panelExtentWindow_ && panelExtentWindow_ != window)
      WithdrawExtentPosts();
    panelExtentWindow_ = window;
    // The message carries the address of the member, not a copy. A late reader therefore sees the
    // newest extent, and the object must withdraw its posts before it goes away.
    PostMessageA(window, HM_SETEXTENT, reinterpret_cast<WPARAM>(&panelExtent_), 0);
  }
}

void CElemObjectUIEdit::WithdrawExtentPosts() {
  // Forgetting the window first makes a second call do nothing. The window may also have been
  // destroyed in the meantime, hence the IsWindow test.
  HWND window = std::exchange(panelExtentWindow_, nullptr);
  if (!window || !IsWindow(window))
    return;
  // Other senders' extent posts go back into the queue as they were.
  std::vector<MSG> others;
  MSG posted{};
  while (PeekMessageA(&posted, window, HM_SETEXTENT, HM_SETEXTENT, PM_REMOVE))
    if (posted.wParam != reinterpret_cast<WPARAM>(&panelExtent_))
      others.push_back(posted);
  // Reposted only after the loop above has emptied the queue; doing it inside the loop would fetch
  // the same messages again without end. PeekMessageA also delivers messages for child windows, so
  // each goes back to its own window.
  for (const MSG& other : others)
    PostMessageA(other.hwnd, other.message, other.wParam, other.lParam);
}

void CElemObjectUIEdit::OnEditInput0(void* data) {
  const auto* msg = static_cast<const GUIMESSAGE*>(data);
  const int level = GetLevel();
  // A null message is treated as number 0, matches no case and ends up in the base class.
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
      // Level 1 puts its own diagram node in place of the payload, so level 0 receives the
      // component as it appears in the outermost diagram and adds it to the hover list.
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
      // A container is not made its own parent: if the window is the container itself, or this
      // level has none, the request goes one level up.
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
      // Applied to this level before the display message goes down, so the base transform is in
      // place when the sub-level opens. The transform is static, so its address stays valid after
      // this call.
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
      // GetPinPoint reads both members as soon as its question returns. Without a point in the
      // message the preset (0, 0) stays, but the side is still taken over.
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

ComponentRecord* CElemObjectUIEdit::RerouteSite::ShownRecord() { return editor_.RootRecord(); }

EngineInstance* CElemObjectUIEdit::RerouteSite::RoutingInstance() { return editor_.Instance(); }

void CElemObjectUIEdit::RerouteSite::ComponentPinPoint(ComponentRecord* record, ComponentNode* node, int pinIndex,
                                                       int direction, POINT* point, PinSide* side) {
  editor_.GetPinPoint(record, node, pinIndex, direction, point, side);
}

POINT CElemObjectUIEdit::RerouteSite::ConnectionRaster() {
  // Routing works with the stored raster, whereas BeginSegmentDrag uses the effective one.
  const Raster stored = editor_.Rasters().StoredConnection();
  return POINT{stored.x, stored.y};
}

void CElemObjectUIEdit::RerouteSite::InvalidateRoute(const RECT& bounds) { editor_.InvalidateRouteArea(bounds); }

void CElemObjectUIEdit::InvalidateRouteArea(const RECT& bounds) {
  InvalidateView(0, &bounds, 1);
  InvalidateView(2, &bounds, 1);
}

void CElemObjectUIEdit::RerouteSite::RoutesChanged() { editor_.NotifyHost(HM_CHANGED, 0, 0); }

EngineInstance* CElemObjectUIEdit::ReplaceSite::ReplacingInstance() { return editor_.Instance(); }

ComponentRecord* CElemObjectUIEdit::ReplaceSite::ReplacingRoot() { return editor_.RootRecord(); }

ComponentNode* CElemObjectUIEdit::ReplaceSite::ShownComponent(int elementId) { return editor_.FindNodeById(elementId); }

LRESULT CElemObjectUIEdit::ReplaceSite::NotifyHost(UINT message, WPARAM wParam, LPARAM lParam) {
  return editor_.NotifyHost(message, wParam, lParam);
}

void CElemObjectUIEdit::ReplaceSite::LeaveRunMode() {
  // The host is asked to return to edit mode only if the element is running, so a replacement made
  // while editing sends no needless notice.
  if (editor_.GetRunMode() == DISPLAYMODE_RUN)
    editor_.NotifyHost(HM_EDITMODE, 0, 0);
}

bool CElemObjectUIEdit::ReplaceSite::AnySelected() { return !editor_.selection_.empty(); }

void CElemObjectUIEdit::ReplaceSite::ForgetSelectionOf(const ComponentNode* node) {
  std::vector<SelectionRecord>& selection = editor_.selection_;
  // The loop continues after a match because a node can have a selection record in more than one
  // view. The iterator advances only when nothing was erased, since erase already returns the next
  // record.
  for (auto it = selection.begin(); it != selection.end();) {
    if (it->node != node) {
      ++it;
      continue;
    }
    if (HWND window = editor_.GetHwnd(it->view)) {
      RECT r = it->rect;
      // View 0 gets the same extra zone that DrawSymbolForPaint reserves around the symbol for its
      // pins, so they are repainted as well.
      const int grow = it->view == 0 ? kSymbolPinZone : 1;
      InflateRect(&r, grow, grow);
      OffsetRect(&r, -GetScrollPos(window, SB_HORZ), -GetScrollPos(window, SB_VERT));
      editor_.InvalidateView(it->view, &r, 1);
    }
    it = selection.erase(it);
  }
  editor_.PublishSelection();
}

void CElemObjectUIEdit::ReplaceSite::UnmarkDiagram() { editor_.UnmarkAll(0, kMarkAll, nullptr); }

void CElemObjectUIEdit::ReplaceSite::AdoptGenericPins(ComponentRecord* record, ComponentNode* node) {
  editor_.AdoptGenericFormats(record, node);
  editor_.BindGenericPins(record, node);
}

void CElemObjectUIEdit::ReplaceSite::SetUpShownComponent(ComponentNode* node, bool fromCopy, POINT place,
                                                        const std::function<void()>& identified) {
  // The lambda holds a reference to identified, so ConfigureNewComponent may call it only until it
  // returns. The caller's function runs at the Identified step and at no other.
  editor_.ConfigureNewComponent(node, fromCopy ? Entry::FromCopy : Entry::FromFile, place, place,
                                [&identified](SetupPoint step) {
                                  if (step == SetupPoint::Identified)
                                    identified();
                                });
  editor_.SnapReplacingToRaster(*node);
  editor_.SettleViewOneRecords(CElemObjectUIEdit::SettleRecords::kFirstOnly);
}

void CElemObjectUIEdit::ReplaceSite::SetUpOccurrence(ComponentNode* node, int depth, POINT place,
                                                    const std::function<void()>& identified) {
  editor_.ConfigureNewComponent(
      node, Entry::Occurrence, place, place,
      [&identified](SetupPoint step) {
        if (step == SetupPoint::Identified)
          identified();
      },
      depth);
}

void CElemObjectUIEdit::ReplaceSite::InvalidateRoute(const RECT& bounds) { editor_.InvalidateRouteArea(bounds); }

void CElemObjectUIEdit::ReplaceSite::ReplacementShown() {
  editor_.RebuildPicks();
  if (HWND window = editor_.GetHwnd(0))
    editor_.InvalidateViewRect(window, nullptr, TRUE);
}

// ---------------------------------------------------------------------------------------
// Hit testing
// ---------------------------------------------------------------------------------------
HandleCode CElemObjectUIEdit::HitTest(int view, PickList* list, const POINT* point) {
  // The outcome stays in members for the code that handles the mouse afterwards: hit_,
  // lastOwnCode_, the segment under the mouse and the pin a new connection would end at. They
  // describe the latest call only. A missing pick list is treated as an empty one, so it also
  // clears earlier results.
  HitContext context;
  context.view = view;
  context.ownPickId = GetPickSegmentId(0);
  // The context points into selection_ and the marked comment ids without copying them, so it must
  // not be kept beyond this call.
  context.selection = selection_.data();
  context.selectionCount = static_cast<int>(selection_.size());
  context.selectedComments = &marks_.Comments().Ids();
  context.previousCyclePickId = previousCyclePickId_;
  PickList empty{0, nullptr};
  hit_ = HitTestPicks(context, list ? *list : empty);
  lastOwnCode_ = hit_.ownCode;

  hitSegment_ = -1;
  hitSegmentVertical_ = false;
  // The segment is not determined again while one is being dragged; hitSegment_ is then -1, and
  // the drag relies on segmentDrag_ instead.
  if (hit_.connectionCode && point && tracking_.State() != TrackState::DraggingSegment) {
    if (const ConnectionNode* c = FindConnectionById(RootRecord(), hit_.connectionCode)) {
      hitSegment_ = FindSegmentAt(c, *point);
      // Segment i joins points i and i + 1. From (100, 40) to (100, 90) the x values agree, so it
      // counts as vertical.
      if (hitSegment_ >= 0)
        hitSegmentVertical_ = c->points[hitSegment_].x == c->points[hitSegment_ + 1].x;
    }
  }

  endPin_ = EndPin{};
  // An end pin is looked for only while a connection is being drawn. Owner and code are recorded
  // even if the pin does not fit, and valid then stays false.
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
      // True if exactly one of the two pins is an output, in whichever direction the connection is
      // drawn. Output to input passes; two outputs or two inputs do not. The formats must be equal
      // as well.
      const bool oneOutput = (startPinCode_ >= kCodeOutputFirst) != (hit_.pinCode >= kCodeOutputFirst);
      endPin_.valid = endPin_.format == startPinFormat_ && oneOutput;
    }
  }
  return hit_.handle;
}
