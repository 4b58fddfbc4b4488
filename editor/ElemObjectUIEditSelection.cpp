// The editing view's selection: the records the components report, the marked lists of the
// diagram view, and the operations the mouse and the GUI messages run on them. At level 1
// the editor of a sub-diagram takes part in the enclosing diagram's selection as one
// component.
#include <algorithm>
#include <cmath>
#include <vector>

#include "CommentGeometry.h"
#include "ConnectionModel.h"
#include "DiagramRenderer.h"
#include "ElemObjectUIEdit.h"
#include "FrameGeometry.h"
#include "ViewMarks.h"
#include "base/Handles.h"
#include "framework/EngineServices.h"
#include "Routing.h"
#include "engine/include/TolqMessages.h"
#include "framework/ViewTransform.h"

using namespace tolq::editor;

namespace {

constexpr int kUnselectRecords = 3;   // a 16 report carries one record per view

// The list points into `entries` and owns nothing, so it holds only while that vector lives and
// does not reallocate. A group with a negative start or no size gives an empty list with a null
// pointer, which callers detect by the count.
PickList SubList(std::vector<PickListEntry>& entries, const PickGroup& group) {
  if (group.start < 0 || group.size <= 0)
    return PickList{0, nullptr};
  return PickList{group.size, entries.data() + group.start};
}

}  // namespace

// The thread's key state as its messages come in, not the state of the moment: a mouse message
// handled after the user let go of Ctrl or Shift still carries them.
bool tolq::editor::ThreadKeyHeld(int virtualKey) { return (GetKeyState(virtualKey) & 0x8000) != 0; }

// ---------------------------------------------------------------------------------------
// Level 0: the records of the selected components
// ---------------------------------------------------------------------------------------
void CElemObjectUIEdit::PublishSelection() {
  std::vector<int> ids;
  // A component has a record per view, so only those of view 0 are counted; otherwise one
  // component would be announced several times. A record without a node still counts, with id 0.
  for (const SelectionRecord& record : selection_)
    if (record.view == 0)
      ids.push_back(record.node ? record.node->elementId : 0);
  // `ids` is local, so the receiver may use the array only during the call. An empty selection
  // goes out as a null pointer with length 0.
  NotifyHost(HM_MARKED, reinterpret_cast<WPARAM>(ids.empty() ? nullptr : ids.data()), static_cast<LPARAM>(ids.size()));
  PublishCount(kMarkedComponentsProperty, static_cast<int>(ids.size()));
}

// Works on two levels. At level 1 it keeps the sub-diagram's own selected state in step with its
// components: the first select marks it in the enclosing diagram, an unselect takes that mark
// back. At level 0 it maintains `selection_`, which is looked up by pick id and view. A level 1
// editor returns after the first part and leaves `selection_` alone.
void CElemObjectUIEdit::SelectionReport(const GUIMESSAGE& msg) {
  const int level = GetLevel();
  if (msg.Message == GUIMSG_SELECT && level == 1 && !selectedInParent_) {
    // One of the sub-diagram's components was selected: the sub-diagram stands selected.
    SelectAsComponent(MarkShown::Draw, false);
  } else if (msg.Message == GUIMSG_UNSELECT && level == 1 && selectedInParent_) {
    selectedInParent_ = false;
    SetSelectedFlag(0);
    ReportUnselected();
    // With an inner face, view 0 gets its pick segment rebuilt and the symbol's pin picks set
    // again; in the other cases the segment is only switched off. The frame is taken away
    // afterwards, and only in a visible window that has a segment.
    for (int v = kViewCount - 1; v >= 0; --v) {
      if (v == 0 && innerFace_) {
        RecreatePickSegment(0);
        SetSymbolPinPicks();
      } else {
        ShowPickSegment(v, 0);
      }
      HWND window = GetHwnd(v);
      if (window && IsWindowVisible(window) && GetPickSegmentId(v)) {
        RECT r = MappedOwnRect(v);
        DrawMarkFrame(v, &r, GetObjectFlags(), false);
      }
    }
  }
  if (level != 0 || !msg.vpParam)
    return;
  const auto* reported = static_cast<const SelectionRecord*>(msg.vpParam);
  if (msg.Message == GUIMSG_SELECT) {
    DropUnselectedRecords();   // an insert would shift the marked indexes
    const int found =
        FindSelectionRecord(selection_.data(), static_cast<int>(selection_.size()), reported->pickId, reported->view);
    if (found < 0) {
      // In order at once: components pasted one after another come last, so no sort is needed.
      selection_.insert(std::upper_bound(selection_.begin(), selection_.end(), *reported, SelectionRecordLess),
                        *reported);
    } else {
      // A repeated select adds no second record but renews the rectangle and flags in place.
      // MarkRectangle relies on this when it reports a sub-diagram that is already selected.
      selection_[found].rect = reported->rect;
      selection_[found].flags = reported->flags;
    }
  } else {
    for (int i = 0; i < kUnselectRecords; ++i) {
      const int found = FindSelectionRecord(selection_.data(), static_cast<int>(selection_.size()),
                                            reported[i].pickId, reported[i].view);
      // A view in which the component has no selected record is simply passed over.
      if (found < 0)
        continue;
      if (gatheringUnselects_) {
        // `unselected_` runs parallel to `selection_`. While unselects are gathered nothing is
        // erased, so the indexes stay valid from one report to the next, and the resize keeps the
        // marks already set.
        unselected_.resize(selection_.size());
        unselected_[found] = true;
      } else {
        selection_.erase(selection_.begin() + found);
      }
    }
    if (selection_.empty())
      selection_.shrink_to_fit();
  }
  // Publishing waits while a hold is active or unselects are being gathered; in the second case
  // UnmarkAll publishes once for the whole batch.
  if (selectionReportsHeld_ == 0 && !gatheringUnselects_)
    PublishSelection();
}

// Removes the marked records in one pass by moving the kept ones forward, which preserves their
// order. With four records and a mark on index 1, records 0, 2 and 3 end up at 0, 1 and 2 and
// `kept` is 3. Records beyond the end of the marks count as kept. The marks are cleared afterwards
// because their indexes no longer fit the list. Returns whether anything was removed.
bool CElemObjectUIEdit::DropUnselectedRecords() {
  if (unselected_.empty())
    return false;
  size_t kept = 0;
  for (size_t i = 0; i < selection_.size(); ++i)
    if (i >= unselected_.size() || !unselected_[i])
      selection_[kept++] = selection_[i];
  const bool dropped = kept != selection_.size();
  selection_.resize(kept);
  unselected_.clear();
  if (selection_.empty())
    selection_.shrink_to_fit();
  return dropped;
}

// The hold is a counter, so holds can nest, and it lasts until the returned object is destroyed.
// Release only counts down and publishes nothing, so a caller that wants the host informed has to
// publish itself. The object captures `this` and must not outlive the editor.
tolq::ScopeExit<std::function<void()>> CElemObjectUIEdit::HoldSelectionReports() {
  ++selectionReportsHeld_;
  return tolq::ScopeExit<std::function<void()>>([this] { --selectionReportsHeld_; });
}

// Takes the view from `intParam` and the rectangle from `vpParam`; a null pointer or a view out of
// range is ignored. Level 2 stores the rectangle of view 1 already transformed, whereas level 1
// stores it as received and maps it in MappedOwnRect when it is read.
void CElemObjectUIEdit::MarkRectangle(const GUIMESSAGE& msg) {
  const int v = msg.intParam;
  if (!msg.vpParam || v < 0 || v >= kViewCount)
    return;
  const RECT rect = *static_cast<const RECT*>(msg.vpParam);
  if (GetLevel() == 2 && v == 1) {
    // The panel's own area in the enclosing diagram's view 1: outlined when the panel is announced.
    POINT corners[2] = {{rect.left, rect.top}, {rect.right, rect.bottom}};
    if (const ViewTransform* object = View(1).placement.object)
      tolq::TransformPoints(object, 2, corners, corners);
    RECT mapped{corners[0].x, corners[0].y, corners[1].x, corners[1].y};
    // The transform can swap the corners, so the edges are put back in order before the rectangle
    // is stored.
    tolq::NormalizeRect(&mapped);
    ownRects_[1] = mapped;
    return;
  }
  if (GetLevel() != 1)
    return;
  ownRects_[v] = rect;
  View(v).markRect = rect;
  if (v != 0) {
    SetSelectionHandles(v);
    ShowPickSegment(v, (v == 1 && Container(0).active) || selectedInParent_);
    // The enclosing diagram still holds the old rectangle of a selected sub-diagram; selecting it
    // once more makes SelectionReport renew the record there.
    if (selectedInParent_ && v == 1 && GetPickSegmentId(1)) {
      SelectionRecord record = OwnSelectionRecord(1);
      SendUp(GUIMESSAGE{GUIMSG_SELECT, nullptr, 1, &record});
    }
    return;
  }
  // The segment is rebuilt only for an unselected sub-diagram with an inner face; in the other
  // cases setting the handles is enough.
  RefreshViewZeroPicks(innerFace_ && !selectedInParent_);
}

// ---------------------------------------------------------------------------------------
// Level 1: the sub-diagram as a component of the enclosing diagram
// ---------------------------------------------------------------------------------------
RECT CElemObjectUIEdit::MappedOwnRect(int view) const { return MappedRect(view, ownRects_[view]); }

SelectionRecord CElemObjectUIEdit::OwnSelectionRecord(int view) const {
  SelectionRecord record{};
  record.view = view;
  record.pickId = static_cast<int16_t>(GetPickSegmentId(view));
  record.rect = MappedOwnRect(view);
  record.node = DiagramRecord();
  record.flags = GetObjectFlags();
  record.noCycling = innerFace_ ? 1 : 0;
  return record;
}

// Sends one select report for each view that has a pick segment and shows the mark as `shown`
// asks. `adoptFlag` also sets the object's selected flag; SelectionReport passes false and leaves
// that flag untouched. The report and the pick segment do not depend on a window, only the drawing
// does.
void CElemObjectUIEdit::SelectAsComponent(MarkShown shown, bool adoptFlag) {
  selectedInParent_ = true;
  if (adoptFlag)
    SetSelectedFlag(1);
  for (int v = 0; v < kViewCount; ++v) {
    if (!GetPickSegmentId(v))
      continue;
    SelectionRecord record = OwnSelectionRecord(v);
    SendUp(GUIMESSAGE{GUIMSG_SELECT, nullptr, v, &record});
    ShowPickSegment(v, 1);
    if (v == 0 && innerFace_) {
      SetSelectionHandles(0);
      SetSymbolPinPicks();
    }
    HWND window = GetHwnd(v);
    if (!window)
      continue;
    RECT r = record.rect;
    if (shown == MarkShown::Draw) {
      DrawMarkFrame(v, &r, GetObjectFlags(), true);
    } else if (shown == MarkShown::Invalidate) {
      // The record's rectangle is in diagram coordinates, while invalidation needs client
      // coordinates, hence the scroll offset. The extra pixel takes in the frame's right and
      // bottom lines, which lie on the edge: a right edge of 120 scrolled by 50 becomes 70, then
      // 71.
      OffsetRect(&r, -GetScrollPos(window, SB_HORZ), -GetScrollPos(window, SB_VERT));
      r.right += 1, r.bottom += 1;
      InvalidateViewRect(window, &r, FALSE);
    }
  }
}

void CElemObjectUIEdit::ReportUnselected() {
  // Only view and pick id are filled in, the two values the receiver searches by; the rest stays
  // zero. One message carries all the views.
  SelectionRecord records[kUnselectRecords]{};
  for (int v = 0; v < kUnselectRecords; ++v) {
    records[v].view = v;
    records[v].pickId = static_cast<int16_t>(GetPickSegmentId(v));
  }
  SendUp(GUIMESSAGE{GUIMSG_UNSELECT, nullptr, 0, records});
}

// The state is cleared before the report goes up, so whatever runs during the send already finds
// the sub-diagram unselected. Frames are removed last, from visible windows only.
void CElemObjectUIEdit::UnselectAsComponent() {
  selectedInParent_ = false;
  SetSelectedFlag(0);
  ReportUnselected();
  for (int v = kViewCount - 1; v >= 0; --v) {
    HWND window = GetHwnd(v);
    if (window && IsWindowVisible(window) && GetPickSegmentId(v)) {
      RECT r = MappedOwnRect(v);
      DrawMarkFrame(v, &r, GetObjectFlags(), false);
    }
  }
}

void CElemObjectUIEdit::ToggleAsComponent() {
  for (int v = 0; v < kViewCount; ++v) {
    if (!GetPickSegmentId(v))
      continue;
    SelectionRecord record = OwnSelectionRecord(v);
    SendUp(GUIMESSAGE{selectedInParent_ ? GUIMSG_UNSELECT : GUIMSG_SELECT, nullptr, v, &record});
    HWND window = GetHwnd(v);
    if (!window)
      continue;
    RECT r = record.rect;
    if (!selectedInParent_) {
      DrawMarkFrame(v, &r, GetObjectFlags(), true);
    } else {
      OffsetRect(&r, -GetScrollPos(window, SB_HORZ), -GetScrollPos(window, SB_VERT));
      r.right += 1, r.bottom += 1;
      InvalidateViewRect(window, &r, FALSE);
    }
  }
  // Flipped only after the loop, since each view has to act on the same old state; flipping inside
  // it would select in one view and unselect in the next.
  selectedInParent_ = !selectedInParent_;
  SetSelectedFlag(selectedInParent_ ? 1 : 0);
}

// ---------------------------------------------------------------------------------------
// Operations on the selection
// ---------------------------------------------------------------------------------------
void CElemObjectUIEdit::UnmarkAll(int view, int kinds, const ComponentNode* keep) {
  if ((kinds & kMarkComponents) && !selection_.empty()) {
    // The reports of all components come during the send; their records go in one pass after.
    const bool outer = gatheringUnselects_;
    // The previous value is saved because the send can lead back here. A nested call then leaves
    // the flag set and the removal of the records to the outer call, whose marks depend on
    // unchanged indexes.
    gatheringUnselects_ = true;
    SendDown(GUIMESSAGE{GUIMSG_UNSELECT, nullptr, view, const_cast<ComponentNode*>(keep)});
    gatheringUnselects_ = outer;
    const bool dropped = !outer && DropUnselectedRecords();
    if (!keep && !selection_.empty()) {
      // Components that did not answer are not selected any more either.
      selection_.clear();
      PublishSelection();
    } else if (dropped && selectionReportsHeld_ == 0) {
      PublishSelection();
    }
  }
  if (view != 0)
    return;
  if ((kinds & kMarkConnections) && marks_.Connections().Count()) {
    // Erasing walks the marked list, so it has to come before the list is cleared; afterwards
    // there would be no ids left to erase. Pins and comments follow the same order.
    DrawConnectionMarks(true);
    marks_.Update(MarkKind::Connections, nullptr, MarkOperation::Clear);
  }
  if ((kinds & kMarkDiagramPins) && marks_.Pins().Count()) {
    DrawPinMarks(true);
    marks_.Update(MarkKind::DiagramPins, nullptr, MarkOperation::Clear);
  }
  if ((kinds & kMarkComments) && marks_.Comments().Count()) {
    DrawCommentMarks(true, nullptr);
    marks_.Update(MarkKind::Comments, nullptr, MarkOperation::Clear);
  }
}

// Hit-tests the rectangle and splits the entries into groups. Comments, pins and connections go
// straight into the marked lists, while components are told by message and come back as reports to
// SelectionReport. `toggle` inverts the marks of what was hit, otherwise they are added. `draw`
// governs only the painting here, not which items become marked.
void CElemObjectUIEdit::SelectInRect(int view, const RECT& rect, bool toggle, bool draw) {
  std::vector<PickListEntry> entries = PickAndHitTest(view, rect, nullptr);
  const PickGroups groups = hit_.groups;
  hoverList_.clear();
  ForwardPickList(view, entries);
  PickList comments = SubList(entries, groups.comments);
  PickList inputs = SubList(entries, groups.inputs);
  PickList outputs = SubList(entries, groups.outputs);
  PickList connections = SubList(entries, groups.connections);
  const bool anyPins = inputs.count > 0 || outputs.count > 0;
  const bool shown = draw && GetHwnd(0);
  if (toggle) {
    // The old marks are erased before the toggle, because a comment the toggle drops is no longer
    // in the list afterwards and its frame would stay on screen.
    if (comments.count) {
      if (draw)
        DrawCommentMarks(true, nullptr);
      marks_.Update(MarkKind::Comments, &comments, MarkOperation::Toggle);
    }
    if (anyPins && draw)
      DrawPinMarks(true);
    for (PickList* pins : {&inputs, &outputs}) {
      if (!pins->count)
        continue;
      marks_.Update(MarkKind::DiagramPins, pins, MarkOperation::Toggle);
      if (shown)
        InvalidateViewRect(GetHwnd(0), nullptr, FALSE);
    }
    if (connections.count) {
      marks_.Update(MarkKind::Connections, &connections, MarkOperation::Toggle);
      if (shown)
        InvalidateViewRect(GetHwnd(0), nullptr, FALSE);
    }
  } else {
    // When adding, the order is reversed: the list is updated first so that drawing includes the
    // new marks.
    if (comments.count) {
      marks_.Update(MarkKind::Comments, &comments, MarkOperation::Add);
      if (draw)
        DrawCommentMarks(false, nullptr);
    }
    for (PickList* pins : {&inputs, &outputs}) {
      if (!pins->count)
        continue;
      marks_.Update(MarkKind::DiagramPins, pins, MarkOperation::Add);
      // The id of view 0's own pick segment stands for the diagram's boundary, so marks are drawn
      // at once only if the hit pins belong to it. The first entry decides for the whole group.
      if (shown && PickIdOf(pins->entries[0]) == GetPickSegmentId(0))
        DrawPinMarks(false);
    }
    if (connections.count) {
      marks_.Update(MarkKind::Connections, &connections, MarkOperation::Add);
      if (shown)
        DrawConnectionMarks(false);
    }
  }
  SendDown(GUIMESSAGE{toggle ? GUIMSG_TOGGLEEDITOR : GUIMSG_SELECT, nullptr, view, nullptr});
}

// Moves each selected component of the view by `offset`, and in view 0 the marked comments and the
// connections too. Each component is checked on its own, so some can stay while others move.
// Without an engine instance nothing happens.
void CElemObjectUIEdit::MoveMarked(int view, POINT offset) {
  EngineInstance* instance = Instance();
  if (!instance)
    return;
  ViewTransform shift{};
  tolq::SetTranslateTransform(&shift, offset.x, offset.y);
  std::vector<SelectionRecord> moved;
  // The components move themselves; the records change with their reports.
  const std::vector<SelectionRecord> records = selection_;
  for (const SelectionRecord& record : records) {
    if (record.view != view || (view == 1 && (record.flags & kSelectionNotMovedView1)) || !record.node)
      continue;
    RECT r = record.rect;
    OffsetRect(&r, offset.x, offset.y);
    tolq::NormalizeRect(&r);
    // A component that would pass the left or top edge stays put: with its left edge at 10 and an
    // offset of -15 it would land at -5. It is also left out of `moved`, so its connections are
    // not treated as moved with it.
    if (r.left < 0 || r.top < 0)
      continue;
    GUIMESSAGE move{GUIMSG_TRANSFORM, nullptr, view, &shift};
    instance->SendGuiToNode(record.node->elementId, &move);
    // Taken from the copy, so the rectangle is the one before the move, which is why the offset is
    // passed along to the rerouting.
    moved.push_back(record);
  }
  if (view == 0) {
    MoveMarkedComments(offset);
    rerouting_.MoveConnectionsWithComponents(static_cast<int>(moved.size()), moved.data(), offset);
    // Comes last, as the picks have to reflect the new places of both comments and connections.
    RebuildPicks();
  }
  NotifyHost(HM_CHANGED, 0, 0);
}

// The selected comments move with the selection; a comment whose frame would pass the
// diagram's left or top edge stays where it was.
void CElemObjectUIEdit::MoveMarkedComments(POINT offset) {
  if (marks_.Comments().Count() == 0)
    return;
  // DrawCommentMarks measures each comment where it stands now, so the frames must be erased
  // before the positions change.
  DrawCommentMarks(true, nullptr);
  const ComponentRecord* root = RootRecord();
  HWND window = GetHwnd(0);
  for (int id : marks_.Comments().Ids()) {
    CommentRecord* comment = FindCommentById(root, id);
    if (!comment)
      continue;
    comment->x += offset.x;
    comment->y += offset.y;
    RECT r = MeasureComment(comment);
    InflateRect(&r, kCommentFrameMargin, kCommentFrameMargin);
    // The margin is already in `r`, so this compares the comment's own edge with 0: a comment at
    // left 0 gives exactly minus the margin and may stay there, one at -1 is put back.
    if (r.left < -kCommentFrameMargin || r.top < -kCommentFrameMargin) {
      comment->x -= offset.x;
      comment->y -= offset.y;
      continue;
    }
    if (window) {
      OffsetRect(&r, -GetScrollPos(window, SB_HORZ), -GetScrollPos(window, SB_VERT));
      InvalidateViewRect(window, &r, FALSE);
    }
  }
}

// Chooses the rectangle whose distance from the raster corrects a move: the record of the grabbed
// component, else the first record of the view, else the hit comment outside view 1. With
// `commentOnly` the components are skipped. If nothing is found, an empty rectangle at 0 is used.
void CElemObjectUIEdit::ComputeRasterCorrection(int view, bool commentOnly) {
  RECT r{};
  int found = -1;
  if (!commentOnly) {
    found = FindSelectionRecord(selection_.data(), static_cast<int>(selection_.size()), hit_.handlePickId, view);
    if (found < 0)
      for (size_t i = 0; i < selection_.size() && found < 0; ++i)
        if (selection_[i].view == view)
          found = static_cast<int>(i);
  }
  if (found >= 0) {
    r = selection_[found].rect;
  } else if (view != 1 && hit_.commentCode) {
    const ComponentRecord* root = RootRecord();
    if (CommentRecord* comment = FindCommentById(root, hit_.commentCode))
      r = MeasureComment(comment);
  }
  tolq::NormalizeRect(&r);
  const Raster raster = Rasters().EffectiveSymbol();
  rasterCorrection_ = RasterCorrection(r, POINT{raster.x, raster.y});
}

void CElemObjectUIEdit::ComputeResizeRasterCorrection(int view) {
  int found = FindSelectionRecord(selection_.data(), static_cast<int>(selection_.size()), hit_.handlePickId, view);
  for (size_t i = 0; i < selection_.size() && found < 0; ++i)
    if (selection_[i].view == view)
      found = static_cast<int>(i);
  RECT r = found >= 0 ? selection_[found].rect : RECT{};
  tolq::NormalizeRect(&r);
  // The corrections of the edges the handle moves; the others stay 0.
  const HandleCode h = tracking_.GrabbedHandle();
  const bool left = h == HandleCode::LeftEdge || h == HandleCode::BottomLeft || h == HandleCode::TopLeft;
  const bool right = h == HandleCode::RightEdge || h == HandleCode::BottomRight || h == HandleCode::TopRight;
  const bool top = h == HandleCode::TopEdge || h == HandleCode::TopLeft || h == HandleCode::TopRight;
  const bool bottom = h == HandleCode::BottomEdge || h == HandleCode::BottomLeft || h == HandleCode::BottomRight;
  const Raster raster = Rasters().EffectiveSymbol();
  // The moved edges travel in the left and top fields, whichever side they come from. For {10, 20,
  // 50, 60}, the bottom right handle gives {50, 60, 0, 0} and the top edge gives {0, 20, 0, 0}.
  const RECT edges{left ? r.left : right ? r.right : 0, top ? r.top : bottom ? r.bottom : 0, 0, 0};
  rasterCorrection_ = RasterCorrection(edges, POINT{raster.x, raster.y});
}

// Joins the view's records and, in view 0, the marked comments. `movedOnly` leaves out the
// components that do not move in view 1. `*u` is written only when something was found, so it may
// be read only after a true result.
bool CElemObjectUIEdit::SelectionUnion(int view, bool movedOnly, RECT* u) const {
  bool any = false;
  auto add = [u, &any](const RECT& r) {
    // Joined by hand: UnionRect ignores empty rectangles, whereas this also counts one without
    // width or height.
    if (any)
      *u = RECT{std::min(u->left, r.left), std::min(u->top, r.top), std::max(u->right, r.right),
                std::max(u->bottom, r.bottom)};
    else
      *u = r;
    any = true;
  };
  for (const SelectionRecord& record : selection_)
    if (record.view == view && !(movedOnly && view == 1 && (record.flags & kSelectionNotMovedView1)))
      add(record.rect);
  if (view == 0) {
    const ComponentRecord* root = RootRecord();
    for (int id : marks_.Comments().Ids())
      if (CommentRecord* comment = FindCommentById(root, id)) {
        RECT r = MeasureComment(comment);
        r.right += 1, r.bottom += 1;
        add(r);
      }
  }
  return any;
}

// While resizing: the union of the rectangles the resizable components take at the current
// point, as their outlines show them; the comments do not resize. An unchanged union when the
// grabbed component has no size to scale by.
bool CElemObjectUIEdit::ResizedUnion(int view, RECT* u) const {
  const SIZE grabbed = tracking_.GrabbedSize();
  if (grabbed.cx == 0 || grabbed.cy == 0)
    return true;
  // The pointer's travel as a fraction of the grabbed component's size, applied to each resizable
  // component, so they change in proportion and not by equal pixels. With a width of 40 and a
  // travel of 20, `sx` is 0.5. The cast keeps the division from truncating to whole numbers.
  const double sx = static_cast<double>(tracking_.Current().x - tracking_.Anchor().x) / grabbed.cx;
  const double sy = static_cast<double>(tracking_.Current().y - tracking_.Anchor().y) / grabbed.cy;
  bool any = false;
  for (const SelectionRecord& record : selection_) {
    if (record.view != view || (record.flags & kSelectionNotResizable))
      continue;
    RECT r = ResizedRect(record.rect, tracking_.GrabbedHandle(), sx, sy);
    tolq::NormalizeRect(&r);
    if (any)
      UnionRect(u, u, &r);
    else
      *u = r;
    any = true;
  }
  return any;
}

// Tells the view's window which rectangle to show for the selection, following the pointer during
// a move, copy or resize. Only level 0 reports.
LRESULT CElemObjectUIEdit::ReportSelectionRect(int view) {
  if (GetLevel() != 0)
    return 0;
  RECT u{};
  bool any = SelectionUnion(view, false, &u);
  if (any && (tracking_.State() == TrackState::Moving || tracking_.State() == TrackState::Copying))
    OffsetRect(&u, tracking_.Current().x - tracking_.Anchor().x, tracking_.Current().y - tracking_.Anchor().y);
  if (any && tracking_.State() == TrackState::Resizing)
    any = ResizedUnion(view, &u);
  // An area without width or height is sent as null, like no selection. SendMessageA returns only
  // after the window has handled the message, so the address of the local rectangle stays valid.
  any = any && u.right != u.left && u.bottom != u.top;
  HWND window = GetHwnd(view);
  return window ? SendMessageA(window, HM_SHOWRECT, reinterpret_cast<WPARAM>(any ? &u : nullptr), 0) : 0;
}

void CElemObjectUIEdit::DrawConnectionMarks(bool erase) {
  const ComponentRecord* root = RootRecord();
  if (!root || !root->boundary || !root->boundary->descriptor)
    return;
  // Held in a local list because erasing updates the window at once, and painting then runs in the
  // middle of the loop.
  const std::vector<int> ids = marks_.Connections().Ids();
  for (int view : {0, 2}) {
    if (erase) {
      for (int id : ids)
        if (const ConnectionNode* c = FindConnectionById(root, id))
          EraseConnection(*c, view, true, true);
      continue;
    }
    HDC dc = GetViewPaintDC(view);
    if (!dc)
      continue;
    DiagramRenderer renderer(dc, Instance(), root->boundary->descriptor->pinStyle);
    for (int id : ids)
      if (const ConnectionNode* c = FindConnectionById(root, id))
        renderer.DrawConnection(*c, true, nullptr);
    ReleaseViewPaintDC(view, dc);
  }
}

// Paints over the connection with the view's background colour, then invalidates its area so that
// whatever lies beneath is drawn again. Invisible pins and connections without points need no
// erasing.
void CElemObjectUIEdit::EraseConnection(const ConnectionNode& connection, int view, bool updateNow, bool widen) {
  // The widest band a connection is drawn with, its halo and junction dots included.
  constexpr int kHaloWidening = 4, kJunctionDotWidening = 6, kWidestErase = 13;
  const ComponentRecord* root = RootRecord();
  HWND window = GetHwnd(view);
  if (!window || !root || !root->boundary || !root->boundary->descriptor || connection.pointCount < 1)
    return;
  const int pinStyle = root->boundary->descriptor->pinStyle;
  if (pinStyle == PINSTYLE_INVISIBLE)
    return;
  int width = 1;
  if (EngineInstance* instance = Instance())
    instance->GetFormatLineWidth(connection.format, &width);
  if (widen)
    width += kHaloWidening;
  if (pinStyle == PINSTYLE_LINE)
    width += kJunctionDotWidening;
  // With a format width of 1, widening and line style give 1 + 4 + 6 = 11; a format width of 5
  // would give 15 and is held to 13.
  width = std::min(width, kWidestErase);
  // The band has to follow the path as drawn, and the arrow style draws its corners chamfered.
  const std::vector<POINT> points = pinStyle == PINSTYLE_ARROW
                                        ? ChamferCorners(connection.points, connection.pointCount)
                                        : std::vector<POINT>(connection.points, connection.points + connection.pointCount);
  if (HDC dc = GetViewPaintDC(view)) {
    DiagramRenderer renderer(dc, Instance(), pinStyle);
    renderer.DrawThickPolyline(points.data(), static_cast<int>(points.size()), width,
                               FormatStyle{0, GetViewBackColor(view), 0});
    ReleaseViewPaintDC(view, dc);
  }
  RECT bounds = RouteBounds(&connection);
  InflateRect(&bounds, width / 2 + 1, width / 2 + 1);   // the band reaches beyond the points
  OffsetRect(&bounds, -GetScrollPos(window, SB_HORZ), -GetScrollPos(window, SB_VERT));
  RECT client{};
  GetClientRect(window, &client);
  // A connection scrolled out of sight invalidates nothing.
  if (IntersectRect(&bounds, &bounds, &client))
    InvalidateViewRect(window, &bounds, FALSE);
  if (updateNow)
    UpdateWindow(window);
}

void CElemObjectUIEdit::DrawPinMarks(bool erase) {
  for (int code : marks_.Pins().Ids())
    DrawBoundaryPinMark(code, erase);
}

// Translates a pin code into the area of its mark. Codes from `kCodeOutputFirst` up index
// `tableB`, lower ones `tableA`. A code outside its table, a missing descriptor or a pin without
// an anchor gives no value, and nothing is drawn.
std::optional<RECT> CElemObjectUIEdit::BoundaryPinArea(int code) const {
  const ComponentRecord* root = RootRecord();
  if (!root || !root->boundary || !root->boundary->descriptor)
    return std::nullopt;
  const bool output = code >= kCodeOutputFirst;
  const int index = code - (output ? kCodeOutputFirst : kCodeInputFirst);
  const PinTable& table = output ? root->boundary->descriptor->tableB : root->boundary->descriptor->tableA;
  if (!table.pins || index < 0 || index >= table.count)
    return std::nullopt;
  const RECT& extent = root->boundary->rect;
  POINT anchor{};
  PinSide side = PinSide::Right;
  if (!BoundaryPinAnchor(table.pins[index], extent.right, extent.bottom, &anchor, &side))
    return std::nullopt;
  return BoundaryPinMarkArea(BoundaryPinBand(anchor, side));
}

void CElemObjectUIEdit::DrawBoundaryPinMark(int code, bool erase) {
  HWND window = GetHwnd(0);
  const std::optional<RECT> pinArea = BoundaryPinArea(code);
  if (!window || !pinArea)
    return;
  const RECT area = *pinArea;
  HDC dc = GetViewPaintDC(0);
  if (!dc)
    return;
  // Releases the DC on both ways out. The scope and renderer declared further down are destroyed
  // before it, so they finish while the DC is still held.
  tolq::ScopeExit release([&] { ReleaseViewPaintDC(0, dc); });
  if (erase) {
    // Invalidation is done without background erasing, so the mark is filled over here first.
    if (auto background = reinterpret_cast<HBRUSH>(GetClassLongPtrA(window, GCLP_HBRBACKGROUND)))
      FillRect(dc, &area, background);
    InvalidateViewRect(window, nullptr, FALSE);
    return;
  }
  tolq::Rop2Scope copying(dc, R2_COPYPEN);
  DiagramRenderer marks(dc, nullptr, PINSTYLE_LINE);
  const FormatStyle checker{3, kSelectionMarkColor, 0};
  for (const RECT& strip : BoundaryPinMarkStrips(area))
    marks.FillStyled(strip, checker);
}

// Draws or erases the frames of the marked comments. `clip` is compared before scrolling is
// applied, so it is in diagram coordinates; null means no limit. Ids whose comment no longer
// exists are skipped.
void CElemObjectUIEdit::DrawCommentMarks(bool erase, const RECT* clip) {
  const ComponentRecord* root = RootRecord();
  HWND window = GetHwnd(0);
  const std::vector<int> ids = marks_.Comments().Ids();
  for (int id : ids) {
    CommentRecord* comment = FindCommentById(root, id);
    if (!comment)
      continue;
    RECT r = MeasureComment(comment);
    InflateRect(&r, kCommentFrameMargin, kCommentFrameMargin);
    RECT common{};
    if (clip && !IntersectRect(&common, &r, clip))
      continue;
    if (!erase) {
      DrawMarkFrame(0, &r, 0, true);
      continue;
    }
    if (!window)
      continue;
    r.right += 1, r.bottom += 1;   // the frame's right and bottom bands end on the edge
    if (HDC dc = GetViewPaintDC(0)) {
      if (auto background = reinterpret_cast<HBRUSH>(GetClassLongPtrA(window, GCLP_HBRBACKGROUND)))
        FillRect(dc, &r, background);
      ReleaseViewPaintDC(0, dc);
    }
    OffsetRect(&r, -GetScrollPos(window, SB_HORZ), -GetScrollPos(window, SB_VERT));
    InvalidateViewRect(window, &r, FALSE);
  }
}

// The symbol's pin picks are set after the segment or its handles in both cases.
void CElemObjectUIEdit::RefreshViewZeroPicks(bool recreateSegment) {
  if (recreateSegment)
    RecreatePickSegment(0);
  else
    SetSelectionHandles(0);
  SetSymbolPinPicks();
}
