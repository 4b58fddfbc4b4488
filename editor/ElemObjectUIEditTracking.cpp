// Drags of the editing view that reshape the diagram: diagram pins moved along the frame or
// added beside a pin, a connection's segment, the selection resized by a handle, the extent
// of the frame, and an area of the view copied as a picture.
#include <algorithm>
#include <vector>

#include "ComponentNodes.h"
#include "ConnectionModel.h"
#include "ElemObjectUIEdit.h"
#include "FrameGeometry.h"
#include "base/Handles.h"
#include "engine/include/TolqMessages.h"
#include "ViewMarks.h"

using namespace tolq::editor;

namespace {

// The extent's handle lies this far inside the frame's corner.
constexpr int kExtentInset = 21;
// wParam of HM_CHANGED after a diagram pin moved and after a connection was edited.
constexpr WPARAM kChangedDiagramPinMoved = 1, kChangedConnectionEdited = 3;

POINT Offset(POINT from, POINT to) { return POINT{to.x - from.x, to.y - from.y}; }

}  // namespace

// ---------------------------------------------------------------------------------------
// Diagram pins
// ---------------------------------------------------------------------------------------
void CElemObjectUIEdit::TrackPinOutline(int view, POINT p, bool shift) {
  // A rectangle without extent limits the pick to the single point under the mouse. The frame side
  // found there is read from hit_.ownCode below, where it decides which coordinate is snapped.
  const RECT at{p.x, p.y, p.x, p.y};
  PickAndHitTest(view, at, &p);   // the frame side under the mouse
  // The feedback is called once with the old position and once with the new one, so SetCurrent has
  // to stay between the two calls.
  DrawBoundaryPinDragFeedback();
  const Raster raster = Rasters().EffectiveConnection();
  tracking_.SetCurrent(SnapAlongSide(p, hit_.ownCode, POINT{raster.x, raster.y}, shift));
  DrawBoundaryPinDragFeedback();
}

void CElemObjectUIEdit::AddPinAtOutline(int view) {
  ComponentRecord* root = RootRecord();
  // Marks, feedback, cursor clip and tracking are wound up before the root is checked, so the drag
  // ends even when no pin can be added.
  UnmarkAll(view, kMarkAll, nullptr);
  DrawBoundaryPinDragFeedback();
  ClipCursor(nullptr);
  tracking_.Reset();
  if (!root || !root->boundary)
    return;
  // A diagram input (the boundary's output table) for a diagram input or a component's
  // input; a diagram output otherwise.
  const bool fromBoundary = startPinOwner_ == root->boundary;
  const bool startIsOutput = startPinCode_ >= kCodeOutputFirst;
  // The two cases are mirrored: a drag from a component's input (startIsOutput false) gives true,
  // one from a component's output gives false, while a boundary pin passes its own table on
  // unchanged.
  const bool intoOutputTable = fromBoundary ? startIsOutput : !startIsOutput;
  lastOwnCode_ = hit_.ownCode;
  // Read after Reset(), so this relies on Reset() leaving the current position in place.
  const POINT at = tracking_.Current();
  const auto margin = static_cast<FrameMargin>(lastOwnCode_);
  // A refused pin leaves the diagram as it was, so picks, host and view are updated only on
  // success.
  if (diagramPins_.AddBoundaryPin(intoOutputTable, root->boundary, startPinFormat_, &at, margin, false)) {
    RebuildPicks();
    NotifyHost(HM_CHANGED, kChangedGeneral, 0);
    if (HWND window = GetHwnd(0))
      InvalidateViewRect(window, nullptr, FALSE);
  }
}

void CElemObjectUIEdit::EndPinMove(int view) {
  DrawBoundaryPinDragFeedback();
  ClipCursor(nullptr);
  tracking_.Reset();
  const ComponentRecord* root = RootRecord();
  if (!root || !root->boundary || startPinOwner_ != root->boundary)
    return;
  const bool output = startPinCode_ >= kCodeOutputFirst;
  // Pin codes count up from the first code of their range, so the difference is the pin's
  // zero-based number in its table.
  const int index = startPinCode_ - (output ? kCodeOutputFirst : kCodeInputFirst);
  // 1 stands for the input table and -1 for the output table, the same convention EndExtentDrag
  // uses for tableA and tableB.
  const int direction = output ? -1 : 1;
  int sideUnchanged = 0;
  if (!diagramPins_.MoveBoundaryPin(index, direction, tracking_.Current(), &sideUnchanged))
    return;   // released beside the frame: the pin stays
  // The routes change first and the picks are rebuilt from them afterwards; the other way round,
  // the hit areas would still follow the old routes.
  RerouteBoundaryPinConnections(index, direction, false);
  RebuildPicks();
  NotifyHost(HM_CHANGED, kChangedDiagramPinMoved, 0);
  if (HWND window = GetHwnd(0))
    InvalidateViewRect(window, nullptr, FALSE);
  (void)view;
}

// ---------------------------------------------------------------------------------------
// Connection segments
// ---------------------------------------------------------------------------------------
void CElemObjectUIEdit::DrawConnectionOutline() {
  const std::vector<POINT>& points = segmentDrag_.points;
  if (points.size() < 2)
    return;
  HDC dc = GetViewPaintDC(0);
  if (!dc)
    return;
  // With arrows the diagram draws its connections with cut corners: the outline shows them so.
  const ComponentRecord* root = RootRecord();
  const bool arrows = root && root->boundary && root->boundary->descriptor &&
                      root->boundary->descriptor->pinStyle == PINSTYLE_ARROW;
  const std::vector<POINT> drawn =
      arrows ? ChamferCorners(points.data(), static_cast<int>(points.size())) : points;
  {
    // With a black pen this mode inverts the pixels, so drawing the same points a second time
    // restores the picture. Callers erase the outline that way and must not touch the points
    // between the two draws.
    tolq::Rop2Scope inverting(dc, R2_NOTXORPEN);
    tolq::SelectedObject pen(dc, GetStockObject(BLACK_PEN));
    Polyline(dc, drawn.data(), static_cast<int>(drawn.size()));
  }
  ReleaseViewPaintDC(0, dc);
}

void CElemObjectUIEdit::TrackSegment(POINT p, bool shift) {
  std::vector<POINT>& points = segmentDrag_.points;
  const int start = segmentDrag_.start, end = segmentDrag_.end;
  // The run must lie inside the route. An invalid one is refused before the first draw, which
  // would otherwise leave an inverted line behind.
  if (start < 0 || end >= static_cast<int>(points.size()) || start > end)
    return;
  DrawConnectionOutline();
  const Raster raster = Rasters().EffectiveConnection();
  const POINT snapped = SnapToConnectionRaster(p, POINT{raster.x, raster.y}, shift);
  // The run's two end points tell its direction. A vertical run from (100,20) to (100,80) with a
  // snapped x of 120 becomes (120,20) to (120,80); the points outside the run stay, so the
  // adjoining segments stretch or shrink.
  const bool vertical = points[start].x == points[end].x;
  for (int i = start; i <= end; ++i) {
    if (vertical)
      points[i].x = snapped.x;
    else
      points[i].y = snapped.y;
  }
  DrawConnectionOutline();
  // Tracking keeps the raw mouse position; the snapped one lives only in the dragged points.
  tracking_.SetCurrent(p);
}

void CElemObjectUIEdit::EndSegmentDrag() {
  ClipCursor(nullptr);
  // Removes the outline last drawn by TrackSegment, so it has to run before the points are
  // cleared.
  DrawConnectionOutline();
  tracking_.Reset();
  ComponentRecord* root = RootRecord();
  // The id is taken and zeroed in one step, so a finished drag cannot be committed a second time,
  // even if the connection has since disappeared.
  ConnectionNode* connection = FindConnectionById(root, std::exchange(draggedConnection_, 0));
  if (!connection)
    return;
  // Taken before the commit changes the route: both the area it leaves and the area it enters need
  // repainting.
  const RECT before = RouteBounds(connection);
  CommitSegmentDrag(connection);
  const RECT after = RouteBounds(connection);
  for (int view : {0, 2}) {
    InvalidateView(view, &before, 1);
    InvalidateView(view, &after, 1);
  }
  segmentDrag_ = SegmentDrag{};
  RebuildPicks();
  NotifyHost(HM_CHANGED, kChangedConnectionEdited, 0);
}

// ---------------------------------------------------------------------------------------
// Resizing by a handle
// ---------------------------------------------------------------------------------------
void CElemObjectUIEdit::BeginResize(int view, POINT p) {
  // The lookup is a binary search, so selection_ has to be in order of pick id here.
  const int grabbed = FindSelectionRecord(selection_.data(), static_cast<int>(selection_.size()),
                                          hit_.handlePickId, view);
  if (grabbed < 0)
    return;
  const RECT r = selection_[grabbed].rect;
  std::vector<RECT> sizes;
  // The whole resizable selection in this view takes part in the drag, not just the component
  // whose handle was grabbed.
  for (const SelectionRecord& record : selection_)
    if (record.view == view && !(record.flags & kSelectionNotResizable))
      sizes.push_back(record.rect);
  tracking_.BeginResize(sizes, r, hit_.handle, p);
  ComputeResizeRasterCorrection(view);
  ClipCursorToView(view);
  tracking_.SetState(TrackState::ResizeArmed, view);
}

void CElemObjectUIEdit::EndResize(int view, bool shift) {
  ClipCursor(nullptr);
  DrawResizeOutlines(view);
  tracking_.Reset();
  // Both sizes are divisors below, so a grabbed component without width or height ends the resize
  // here.
  if (tracking_.GrabbedSize().cx <= 0 || tracking_.GrabbedSize().cy <= 0)
    return;
  const Raster raster = Rasters().EffectiveSymbol();
  const POINT offset = tracking_.ClampResize(
      SnapOffset(Offset(tracking_.Anchor(), tracking_.Current()), POINT{raster.x, raster.y}, rasterCorrection_, shift));
  // The drag becomes a fraction of the grabbed component's size, so the selection changes in
  // proportion. An offset of 20 on a width of 100 gives 0.2, and a selected component 60 wide is
  // sent 12.
  const double sx = static_cast<double>(offset.x) / tracking_.GrabbedSize().cx;
  const double sy = static_cast<double>(offset.y) / tracking_.GrabbedSize().cy;
  // Rounds halves away from zero, so growing and shrinking are symmetric: 12.5 becomes 13 and
  // -12.5 becomes -13.
  auto scaled = [](LONG size, double scale) {
    const double v = size * scale;
    return static_cast<int>(v < 0 ? v - 0.5 : v + 0.5);
  };
  // Records first: the components' reports change the selection while they resize.
  const std::vector<SelectionRecord> records = selection_;
  for (const SelectionRecord& record : records) {
    if (record.view != view || (record.flags & kSelectionNotResizable) || IsRectEmpty(&record.rect))
      continue;
    // These are signed changes in width and height, not the new dimensions.
    int size[2] = {scaled(record.rect.right - record.rect.left, sx), scaled(record.rect.bottom - record.rect.top, sy)};
    ResizeRequest grab{record.pickId, static_cast<int32_t>(tracking_.GrabbedHandle())};
    SendDown(GUIMESSAGE{GUIMSG_RESIZE, size, view, &grab});
  }
  NotifyHost(HM_CHANGED, kChangedGeneral, 0);
}

// ---------------------------------------------------------------------------------------
// The extent of the frame
// ---------------------------------------------------------------------------------------
void CElemObjectUIEdit::BeginExtentDrag(int view) {
  const ComponentRecord* root = RootRecord();
  if (!root || !root->boundary)
    return;
  const RECT& frame = root->boundary->rect;
  ClipCursorToView(view);
  // The drag starts at the handle and not at the mouse: a frame ending at (800,600) gives
  // (779,579).
  tracking_.BeginExtent(hit_.ownCode, POINT{frame.right - kExtentInset, frame.bottom - kExtentInset}, view);
  DrawExtentOutline();
}

void CElemObjectUIEdit::TrackExtent(int view, POINT p) {
  DrawExtentOutline();
  tracking_.FollowExtent(p);
  DrawExtentOutline();
  // The host gets a pointer to this local, which is valid only until NotifyHost returns.
  ViewSize grown{tracking_.Current().x, tracking_.Current().y};
  NotifyHost(HM_GROWEXTENT, reinterpret_cast<WPARAM>(&grown), 0);
  // The clip is set again because the request above may have changed the view's size.
  ClipCursorToView(view);
}

void CElemObjectUIEdit::EndExtentDrag(POINT p) {
  DrawExtentOutline();
  tracking_.Reset();
  ClipCursor(nullptr);
  // The release point may differ from the last tracked one. It is taken over only after the
  // outline was erased at its old place.
  tracking_.FollowExtent(p);
  ViewSize extent{tracking_.Current().x, tracking_.Current().y};
  NotifyHost(HM_SETEXTENT, reinterpret_cast<WPARAM>(&extent), 0);
  // The host gave the frame its new size: the diagram pins keep their places on it.
  const ComponentRecord* root = RootRecord();
  if (root && root->boundary && root->boundary->descriptor) {
    const TypeDescriptor& type = *root->boundary->descriptor;
    for (int i = 0; i < type.tableA.count; ++i)
      RerouteBoundaryPinConnections(i, 1, true);
    for (int i = 0; i < type.tableB.count; ++i)
      RerouteBoundaryPinConnections(i, -1, true);
  }
  RebuildPicks();
  if (HWND window = GetHwnd(0))
    InvalidateViewRect(window, nullptr, TRUE);
}

// ---------------------------------------------------------------------------------------
// An area as a picture
// ---------------------------------------------------------------------------------------
bool CElemObjectUIEdit::CopyPaneBitmap(HWND window, HDC dc, POINT a, POINT b) {
  // The two points may be any opposite corners: (50,80) and (10,20) give 40 by 60, copied from
  // (10,20).
  const int width = std::abs(b.x - a.x), height = std::abs(b.y - a.y);
  if (!dc || width == 0 || height == 0)
    return false;
  tolq::UniqueMemoryDc memory(CreateCompatibleDC(dc));
  tolq::UniqueBitmap bitmap(CreateCompatibleBitmap(dc, width, height));
  if (!memory || !bitmap)
    return false;
  {
    // The inner scope takes the bitmap out of the memory DC again before the clipboard gets it; a
    // bitmap handed over must not be selected into a DC.
    tolq::SelectedObject into(memory.get(), bitmap.get());
    BitBlt(memory.get(), 0, 0, width, height, dc, std::min(a.x, b.x), std::min(a.y, b.y), SRCCOPY);
  }
  if (!OpenClipboard(window))
    return false;
  // Emptying also makes the window the clipboard's owner, so it has to come between opening and
  // setting the data.
  EmptyClipboard();
  // If this fails, the bitmap still belongs to the UniqueBitmap, which deletes it on return.
  const bool put = SetClipboardData(CF_BITMAP, bitmap.get()) != nullptr;
  if (put)
    bitmap.release();   // the clipboard owns it now
  CloseClipboard();
  return put;
}
