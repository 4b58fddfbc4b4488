// The mouse state machine of the editing view: selecting with clicks and the rubber band,
// moving the selection by drag. The hit result comes from the cursor query that precedes
// every click (the host asks for the cursor whenever the mouse moves).
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "ComponentNodes.h"
#include "ConnectionModel.h"
#include "EditorRes.h"
#include "ElemObjectUIEdit.h"
#include "framework/EngineServices.h"
#include "FrameGeometry.h"
#include "base/Handles.h"
#include "engine/include/TolqMessages.h"
#include "ViewMarks.h"

using namespace tolq::editor;

namespace {

// Offset and Moved undo each other: Offset((10,10),(14,7)) is (4,-3), and Moved((10,10),(4,-3)) is
// (14,7) again. The drag states rely on this: they store anchor plus snapped offset as the current
// point and later subtract the anchor to get the offset back.
POINT Offset(POINT from, POINT to) { return POINT{to.x - from.x, to.y - from.y}; }
POINT Moved(POINT p, POINT offset) { return POINT{p.x + offset.x, p.y + offset.y}; }
bool Same(POINT a, POINT b) { return a.x == b.x && a.y == b.y; }

constexpr WPARAM kLineFeed = 10;
// Either bit is enough to keep DoubleClick from posting HM_TREESELECT for the component.
constexpr int kTypeFlagNoOpening = 0x01, kTypeFlagNoTreeSelect = 0x80;

// The size a press must move beyond before it counts as a drag. It is read from the system on each
// call, so a changed mouse setting takes effect at once.
SIZE DoubleClickRect() { return SIZE{GetSystemMetrics(SM_CXDOUBLECLK), GetSystemMetrics(SM_CYDOUBLECLK)}; }

}  // namespace

// Entry point for the mouse messages. pSender does not carry a sender here but the address of the
// POINT, and intParam carries the view. View 0 is served in every run mode, view 1 only in run
// mode 1. The result is 0 whether or not the message was used.
int CElemObjectUIEdit::OnEditInputEvent(MOUSEMESSAGE* msg) {
  if (!msg || !msg->pSender || GetLevel() != 0)
    return 0;
  const int view = msg->intParam;
  if (view != 0 && !(view == 1 && GetRunMode() == 1))
    return 0;
  const POINT p = *static_cast<const POINT*>(msg->pSender);
  // The keys are read once per message and handed down, so one message is handled with one state
  // of Shift and Ctrl throughout.
  const bool shift = KeyHeld(VK_SHIFT), ctrl = KeyHeld(VK_CONTROL);
  switch (msg->Message) {
    case GUIMOUSE_LEFTDOWN: LeftButtonDown(view, p, shift, ctrl); break;
    case GUIMOUSE_MOVE: MouseMove(view, p, shift, ctrl); break;
    case GUIMOUSE_LEFTUP: LeftButtonUp(view, p, shift, ctrl); break;
    case GUIMOUSE_RIGHTDOWN: RightButtonDown(view, p); break;
    case GUIMOUSE_DOUBLE: DoubleClick(view, p); break;
    default:
      break;
  }
  return 0;
}

void CElemObjectUIEdit::LeftButtonDown(int view, POINT p, bool shift, bool ctrl) {
  tracking_.SetView(view);
  if (tracking_.State() == TrackState::CommentEdit) {
    // A click elsewhere ends the editing with the text as it stands, then counts as usual.
    if (HWND edit = commentEditing_.Window())
      SendMessageA(edit, WM_CHAR, kLineFeed, 0);
    commentEditing_.Close();
  }
  if (tracking_.State() == TrackState::PlaceArmed)
    return;   // the placement starts with a move into the view
  if (tracking_.State() == TrackState::AreaArmed) {
    tracking_.SetState(TrackState::AreaBand);
    tracking_.StartAt(p);
    // DrawFocusRect inverts pixels, so this first drawing has to be undone by a second one at the
    // same place. MouseMove does that before it changes the current point, and LeftButtonUp before
    // it copies the area.
    DrawRubberRectangle(view);
    return;
  }
  if (tracking_.State() == TrackState::AddingPin) {
    AddPinAtOutline(view);
    return;
  }
  if (tracking_.State() == TrackState::TabOrder) {
    tabOrder_.Click(p);
    return;
  }
  if (tracking_.State() == TrackState::Placing) {
    SetCursor(LoadCursorA(nullptr, IDC_WAIT));
    ClipCursor(nullptr);
    // Drawn a second time at the unchanged point, the outline disappears. This has to come before
    // Reset and the insertion, because the outline takes its place from the tracking data.
    DrawPlacementOutline();
    tracking_.Reset();
    InsertComponentAt(p, false);
    NotifyHost(HM_CHANGED, kChangedGeneral, 0);
    return;
  }
  if (tracking_.State() != TrackState::Idle && tracking_.State() != TrackState::DrawingConnection) {
    // The operations that end with a click of their own are handled by their state; every
    // other press ends what was under way.
    CancelTracking(view);
    // The press is used up by the cancelling; a new operation needs another press.
    return;
  }
  // Pins are asked first, also while a connection is being drawn: a press on a pin ends the
  // connection there, and only a press elsewhere goes to EndConnectionOnFrame.
  if (hit_.pinCode) {
    PressOnPin(view, p, shift, ctrl);
    return;
  }
  if (tracking_.State() == TrackState::DrawingConnection) {
    EndConnectionOnFrame(view, p, shift);
    return;
  }
  const bool picked = hit_.anyComponent;
  // A connection takes the press before frame, components and comments do. The press ends here
  // even if no segment can be dragged, so it never starts a move or a rubber band.
  if (hit_.connectionCode) {
    if (!shift)
      UnmarkAll(view, kMarkAll, nullptr);
    tracking_.StartAt(p);
    ConnectionNode* connection = FindConnectionById(RootRecord(), hit_.connectionCode);
    // Known as dragged before the drag begins: the paint that takes it away leaves it out.
    draggedConnection_ = hit_.connectionCode;
    if (view == 0 && connection && BeginSegmentDrag(connection, p)) {
      ClipCursorToView(view);
      DrawConnectionOutline();
      tracking_.SetState(TrackState::DraggingSegment);
    } else {
      // No drag came about, so the connection must not stay marked as dragged, or the paint would
      // go on leaving it out.
      draggedConnection_ = 0;
    }
    return;
  }
  // The extent codes are tested as a range, so those from kCodeExtentRight to kCodeExtentCorner
  // must stay contiguous.
  if (view == 0 && hit_.ownCode >= kCodeExtentRight && hit_.ownCode <= kCodeExtentCorner) {
    BeginExtentDrag(view);
    return;
  }
  // Shift toggles what was hit: components by a message sent down to them, comments directly in
  // the marks. Shift on empty ground falls through without unmarking, so the rubber band that
  // follows adds to the selection.
  if (shift) {
    if (picked) {
      if (IsAllowed(kRestrictSelect))
        SendDown(GUIMESSAGE{GUIMSG_TOGGLEEDITOR, nullptr, view, nullptr});
      return;
    }
    if (hit_.commentCode) {
      PickListEntry comment{GetPickSegmentId(0), hit_.commentCode};
      PickList one{1, &comment};
      marks_.Update(MarkKind::Comments, &one, MarkOperation::Toggle);
      return;
    }
  } else if (hit_.handle == HandleCode::None && !hit_.commentSelected && !ctrl) {
    // Only a plain press on something not yet selected clears the selection. A press on a handle
    // or on a selected comment keeps it, because it may begin a drag of the whole selection, and
    // so does Ctrl, which may begin a copy.
    UnmarkAll(view, kMarkAll, nullptr);
  }
  const int handle = static_cast<int>(hit_.handle);
  if (picked && (ctrl || !IsAllowed(kRestrictMove))) {
    if (!IsAllowed(kRestrictSelect) && IsAllowed(kRestrictMove))
      return;
    // Nothing is selected yet in this state. MouseMove selects the component once the press turns
    // into a drag, and LeftButtonUp does so if it stays a click.
    tracking_.SetAnchor(p);
    ComputeRasterCorrection(view, false);
    tracking_.SetState(TrackState::PressedCopy);
    // Where moving is not allowed, the drag is meant to leave the window, and without the capture
    // the mouse messages would stop at its edge. The capture is given back in LeftButtonUp, or in
    // BeginScreenDrag when there is nothing to drag.
    if (!IsAllowed(kRestrictMove))
      SetCapture(GetHwnd(view));
  } else if (!picked && !hit_.commentCode) {
    if (IsAllowed(kRestrictSelect)) {
      ClipCursorToView(view);
      tracking_.StartAt(p);
      // Only armed: no band is on the screen until the first move, so a plain click on empty
      // ground has nothing to erase.
      tracking_.SetState(TrackState::RubberArmed);
    }
  } else if (handle <= static_cast<int>(HandleCode::Body)) {
    // Handle codes up to Body lead to a move, higher ones to BeginResize below. The order of the
    // HandleCode values therefore matters.
    if (!IsAllowed(kRestrictSelect))
      return;
    // What was pressed has to be in the selection before the state becomes Pressed, because
    // MouseMove builds the outlines from the selection and gives up the drag if it is empty.
    if (picked && hit_.handle == HandleCode::None)
      SendDown(GUIMESSAGE{GUIMSG_SELECT, nullptr, view, nullptr});
    else if (hit_.commentCode && !hit_.commentSelected)
      SelectHitComment();
    ComputeRasterCorrection(view, hit_.handle == HandleCode::None && !picked);
    tracking_.StartAt(p);
    tracking_.SetState(TrackState::Pressed);
  } else if (IsAllowed(kRestrictSelect)) {
    BeginResize(view, p);
  }
}

// Advances the state machine by one mouse position. Feedback on the screen follows one pattern:
// draw at the old place to erase, change the tracking data, draw at the new place. The drawing
// methods read the tracking data, so a change made before the erasing would leave the old outline
// behind.
void CElemObjectUIEdit::MouseMove(int view, POINT p, bool shift, bool ctrl) {
  // During a screen drag the tracking state has already been reset, and the drag object alone
  // follows the mouse.
  if (screenDrag_.Active()) {
    screenDrag_.Track();
    UpdateCursor(view);
    return;
  }
  const Raster raster = Rasters().EffectiveSymbol();
  const POINT step{raster.x, raster.y};
  switch (tracking_.State()) {
    case TrackState::Pressed:
    case TrackState::PressedCopy: {
      tracking_.SetCurrent(p);
      if (!BeyondDragThreshold(tracking_.Anchor(), p, DoubleClickRect()))
        break;
      const POINT offset = SnapOffset(Offset(tracking_.Anchor(), p), step, rasterCorrection_, shift);
      // The current point holds the snapped position, not the mouse. With the anchor at (100,100)
      // and a snapped offset of (16,0) it becomes (116,100), and LeftButtonUp later moves by
      // exactly the difference.
      tracking_.SetCurrent(Moved(tracking_.Anchor(), offset));
      if (tracking_.State() == TrackState::PressedCopy) {
        // What was pressed on goes along: the component, and a comment lying over it.
        if (hit_.anyComponent && hit_.handle == HandleCode::None)
          SendDown(GUIMESSAGE{GUIMSG_SELECT, nullptr, view, nullptr});
        if (hit_.commentCode && !hit_.commentSelected)
          SelectHitComment();
      }
      RECT u{};
      // No selected rectangle to move in this view: the drag is given up.
      if (!SelectionUnion(view, true, &u)) {
        tracking_.Reset();
        break;
      }
      // Copying by drag inside the view is ruled out without the right to move, so the component
      // is carried across the screen instead.
      if (tracking_.State() == TrackState::PressedCopy && !IsAllowed(kRestrictMove)) {
        BeginScreenDrag(view);
        break;
      }
      // The distance from the selection's top left corner to the point pressed: anchor (120,80)
      // and a union starting at (100,50) give (20,30). ClipCursorForMove reads it, so it must be
      // set first.
      tracking_.SetMoveGrab(POINT{tracking_.Anchor().x - u.left, tracking_.Anchor().y - u.top});
      ClipCursorForMove(view, shift);
      // A paint that is due comes before the outlines: a paint in the move draws them where
      // the drag offset says.
      if (HWND window = GetHwnd(view))
        UpdateWindow(window);
      dragStartPanelExtent_ = panelExtent_;
      tracking_.SetState(tracking_.Is(TrackState::Pressed) ? TrackState::Moving : TrackState::Copying, view);
      tracking_.SetDragOffset(offset);
      DrawSelectionOutlines(view);
      // A posted mouse move brings the new state into effect at once, even if the user holds the
      // mouse still.
      RepostCursor(view);
      break;
    }
    case TrackState::Moving:
    case TrackState::Copying: {
      // Ctrl is read anew with every move, so the user can switch between moving and copying in
      // mid-drag.
      tracking_.SetState(ctrl ? TrackState::Copying : TrackState::Moving);
      const POINT before = SnapOffset(Offset(tracking_.Anchor(), tracking_.Current()), step, rasterCorrection_, shift);
      const POINT after = SnapOffset(Offset(tracking_.Anchor(), p), step, rasterCorrection_, shift);
      // Both offsets are snapped, so mouse moves within one raster step compare equal and cause no
      // redrawing.
      if (Same(before, after))
        break;
      if (HWND window = GetHwnd(view))
        UpdateWindow(window);
      DrawSelectionOutlines(view);
      ClipCursorForMove(view, shift);
      tracking_.SetCurrent(Moved(tracking_.Anchor(), after));
      tracking_.SetDragOffset(after);
      // The extent grows while the outlines are erased, so whatever the window repaints on
      // HM_GROWEXTENT cannot leave half an outline.
      if (view == 1)
        GrowView1Extent(after);
      DrawSelectionOutlines(view);
      break;
    }
    case TrackState::RubberArmed:
      tracking_.SetState(TrackState::RubberBand);
      tracking_.SetCurrent(p);
      DrawRubberRectangle(view);
      break;
    case TrackState::ResizeArmed:
      if (!BeyondDragThreshold(tracking_.Anchor(), p, DoubleClickRect()))
        break;
      dragStartPanelExtent_ = panelExtent_;
      tracking_.SetState(TrackState::Resizing);
      tracking_.SetCurrent(Moved(
          tracking_.Anchor(),
          tracking_.ClampResize(SnapOffset(Offset(tracking_.Anchor(), p), step, rasterCorrection_, shift))));
      DrawResizeOutlines(view);
      break;
    case TrackState::Resizing: {
      const POINT after =
          tracking_.ClampResize(SnapOffset(Offset(tracking_.Anchor(), p), step, rasterCorrection_, shift));
      // The stored point was already snapped and clamped, so its offset can be compared directly.
      // Moves beyond the clamping limit give the same offset again and draw nothing.
      if (Same(Offset(tracking_.Anchor(), tracking_.Current()), after))
        break;
      DrawResizeOutlines(view);
      tracking_.SetCurrent(Moved(tracking_.Anchor(), after));
      DrawResizeOutlines(view);
      break;
    }
    case TrackState::PressedDiagramPin:
      tracking_.SetCurrent(p);
      // A pin has its own, tighter threshold: one pixel of movement still counts as a click, which
      // starts a connection on release, and two pixels in either direction start moving the pin.
      if (std::abs(p.x - tracking_.Anchor().x) > 1 || std::abs(p.y - tracking_.Anchor().y) > 1) {
        tracking_.SetState(TrackState::MovingDiagramPin);
        DrawBoundaryPinDragFeedback();
      }
      break;
    case TrackState::AddPinArmed:
      tracking_.SetCurrent(p);
      tracking_.SetState(TrackState::AddingPin);
      DrawBoundaryPinDragFeedback();
      break;
    case TrackState::MovingDiagramPin:
    case TrackState::AddingPin:
      TrackPinOutline(view, p, shift);
      break;
    case TrackState::DraggingSegment:
      TrackSegment(p, shift);
      break;
    case TrackState::Extent:
      TrackExtent(view, p);
      break;
    case TrackState::RubberBand:
    case TrackState::AreaBand:
      DrawRubberRectangle(view);
      tracking_.SetCurrent(p);
      DrawRubberRectangle(view);
      break;
    case TrackState::DrawingConnection:
      // The tooltip comes before the line is touched: ShowTooltipNow makes the window paint, and a
      // paint between erasing and drawing would upset the inverted line.
      ShowTooltipNow();
      DrawRubberLine();
      tracking_.SetCurrent(p);
      DrawRubberLine();
      break;
    case TrackState::PlaceArmed:
      tracking_.SetCurrent(p);
      // The first outline has no predecessor to erase. From the next move on, the Placing state
      // erases before it draws.
      DrawPlacementOutline();
      tracking_.SetState(TrackState::Placing);
      break;
    case TrackState::Placing:
      DrawPlacementOutline();
      tracking_.SetCurrent(p);
      DrawPlacementOutline();
      break;
    default:
      break;
  }
  UpdateCursor(view);
  ReportSelectionRect(view);
}

// Ends what the press and the moves began, according to the state reached. The test after the
// switch looks at the state as the switch left it, so a case that enters a lasting state, such as
// DrawingConnection, is not reset.
void CElemObjectUIEdit::LeftButtonUp(int view, POINT p, bool shift, bool ctrl) {
  if (screenDrag_.Active()) {
    screenDrag_.End(view);
    UpdateCursor(view);
    return;
  }
  // An empty rectangle stands for a single point: PickAndHitTest then picks at the point instead
  // of in an area.
  const RECT at{p.x, p.y, p.x, p.y};
  switch (tracking_.State()) {
    case TrackState::Pressed:
    case TrackState::ResizeArmed: {
      // Let go where it was pressed, on a body or on a handle alike.
      ClipCursor(nullptr);
      // Painting is held back while marks are removed and set again, so the steps in between do
      // not flicker. Windows allows only one locked window at a time, so the lock must be released
      // before leaving this case.
      HWND window = view == 0 ? GetHwnd(0) : nullptr;
      if (window)
        LockWindowUpdate(window);
      if (!shift) {
        // Every other component goes; the one pressed on stays.
        const int pressed = FindSelectionRecord(selection_.data(), static_cast<int>(selection_.size()),
                                                hit_.handle != HandleCode::None ? hit_.handlePickId : hit_.cyclePickId, view);
        const SelectionRecord* keep = pressed >= 0 ? &selection_[pressed] : nullptr;
        if (keep && view == 1 && (keep->flags & kSelectionSpecialView1))
          keep = nullptr;
        UnmarkAll(view, kMarkAll, keep ? keep->node : nullptr);
      }
      SelectInRect(view, at, false, true);
      // The selection has just changed, so the hit result is renewed here; the next press would
      // otherwise act on the old one.
      std::vector<PickListEntry> entries = PickAndHitTest(view, at, &p);
      ForwardPickList(view, entries);
      if (window)
        LockWindowUpdate(nullptr);
      break;
    }
    case TrackState::RubberBand: {
      ClipCursor(nullptr);
      // Erases the band at the last current point, before the selection repaints anything beneath
      // it.
      DrawRubberRectangle(view);
      RECT band{tracking_.Anchor().x, tracking_.Anchor().y, p.x, p.y};
      SelectInRect(view, band, false, true);
      std::vector<PickListEntry> entries = PickAndHitTest(view, band, nullptr);
      ForwardPickList(view, entries);
      break;
    }
    case TrackState::Copying:
    case TrackState::Moving: {
      if (ctrl) {
        CopyByDrag(view, p, shift);   // Ctrl held when let go: a copy, whatever the drag began as
        break;
      }
      ClipCursor(nullptr);
      DrawSelectionOutlines(view);
      RepaintOutlineTrail(view);
      // Taken before Reset from the last snapped point, so the selection lands where its outline
      // was last drawn; the release point itself is not snapped again.
      const POINT offset = Offset(tracking_.Anchor(), tracking_.Current());
      tracking_.Reset();   // the selection's own reports follow the move
      tracking_.SetDragOffset(POINT{});
      MoveMarked(view, offset);
      std::vector<PickListEntry> entries = PickAndHitTest(view, at, &p);
      ForwardPickList(view, entries);
      break;
    }
    case TrackState::PressedCopy: {
      // Released without dragging: the component under the point is the only one selected,
      // stacked components taking turns.
      ReleaseCapture();
      UnmarkAll(view, kMarkAll, nullptr);
      std::vector<PickListEntry> entries = PickAndHitTest(view, at, &p);
      SelectCycledAt(view, p, &entries);
      ForwardPickList(view, entries);
      break;
    }
    case TrackState::RubberArmed:
    case TrackState::AddPinArmed:
      ClipCursor(nullptr);
      break;
    case TrackState::Resizing:
      EndResize(view, shift);
      break;
    case TrackState::Extent:
      EndExtentDrag(p);
      break;
    case TrackState::AreaBand: {
      ClipCursor(nullptr);
      // The band is erased before the copying, or its dotted frame would appear in the bitmap.
      DrawRubberRectangle(view);
      HWND window = GetHwnd(view);
      if (HDC dc = window ? GetViewPaintDC(view) : nullptr) {
        CopyPaneBitmap(window, dc, tracking_.Anchor(), p);
        ReleaseViewPaintDC(view, dc);
      }
      break;
    }
    case TrackState::DraggingSegment:
      EndSegmentDrag();
      break;
    case TrackState::MovingDiagramPin:
      EndPinMove(view);
      break;
    case TrackState::AddingPin:
      AddPinAtOutline(view);
      break;
    case TrackState::PressedDiagramPin:
      // A click on a diagram pin starts a connection there.
      if (!IsAllowed(kRestrictComponentPins)) {
        ClipCursor(nullptr);
        tracking_.Reset();
        break;
      }
      // Leaves the state at DrawingConnection, which the test below spares, so the line follows
      // the mouse with the button up until the next press.
      BeginRubberLine(p, 1);
      break;
    default:
      break;
  }
  // Connections end with a second click, placements with a click; the tab order counts clicks.
  if (!tracking_.Is(TrackState::PressedDiagramPin) && !tracking_.Is(TrackState::DrawingConnection) &&
      !tracking_.Is(TrackState::PlaceArmed) && !tracking_.Is(TrackState::Placing) && !tracking_.Is(TrackState::TabOrder))
    tracking_.Reset();
  UpdateCursor(view);
}

// Carries out the default action of what lies under the point: text editing for a comment, the
// first menu command for a component that hands over a menu, otherwise selection in the host's
// tree. While a connection is drawn or the tab order is set, each click has its own meaning and
// the double click is ignored.
void CElemObjectUIEdit::DoubleClick(int view, POINT p) {
  if (tracking_.State() == TrackState::DrawingConnection || tracking_.State() == TrackState::TabOrder)
    return;
  CancelTracking(view);
  if (view == 0 && hit_.commentCode) {
    if (CommentRecord* comment = FindCommentById(RootRecord(), hit_.commentCode)) {
      // Other comments lose their mark first, so that the edited one is the only comment selected.
      UnmarkAll(0, kMarkComments, nullptr);
      PickListEntry entry{GetPickSegmentId(0), hit_.commentCode};
      PickList one{1, &entry};
      marks_.Update(MarkKind::Comments, &one, MarkOperation::Add);
      contextPoint_ = POINT{comment->x, comment->y};
      commentEditing_.Open(comment, contextPoint_);
      return;
    }
  }
  // A menu kept from earlier has to go, so that the test of componentMenu_ below sees only what a
  // component hands over in answer to the messages sent here.
  ForgetComponentMenu();
  if (!hit_.anyComponent)
    return;
  const RECT at{p.x, p.y, p.x, p.y};
  std::vector<PickListEntry> entries;
  if (hit_.handle != HandleCode::None) {
    // A selected component under the point (the first click of a double click selects it):
    // it is chosen anew, so that it hands over its menu as an unselected one does. The
    // handle belongs to the selection's frame; the component answers to its own pick id.
    uint16_t chosen = static_cast<uint16_t>(hit_.cyclePickId);
    UnmarkAll(view, kMarkAll, nullptr);
    entries = PickAndHitTest(view, at, &p);
    ForwardPickList(view, entries);
    POINT point = p;
    SendDown(GUIMESSAGE{GUIMSG_INIT, &point, view, &chosen});
    previousCyclePickId_ = chosen;
  } else {
    if (IsAllowed(kRestrictSelect))
      UnmarkAll(view, kMarkAll, nullptr);
    SelectCycledAt(view, p, &entries);
  }
  if (componentMenu_) {
    // The component's first own command (such as its properties) is carried out.
    HMENU first = GetSubMenu(componentMenu_, 0);
    // GetMenuItemID gives -1 for an entry that opens a submenu, so such an entry carries out no
    // command. The id is read before ForgetComponentMenu, while the menu is still there.
    int command = first ? static_cast<int>(GetMenuItemID(first, 0)) : -1;
    ForgetComponentMenu();
    void* owner = menuOwner_;
    menuOwner_ = nullptr;  // its command is carried out here, not by a later one
    if (command != -1 && tracking_.State() == TrackState::Idle)
      SendDown(GUIMESSAGE{GUIMSG_MENUSELECT, owner, view, &command});
    return;
  }
  const auto first = std::find_if(selection_.begin(), selection_.end(),
                                  [](const SelectionRecord& r) { return r.node != nullptr; });
  if (first == selection_.end())
    return;
  const int typeFlags = first->node->descriptor ? first->node->descriptor->flags : 0;
  // A type without a descriptor has flags 0 and is reported as well. The message is posted, not
  // sent, so the host acts on it only after this double click is finished.
  if (!(typeFlags & (kTypeFlagNoOpening | kTypeFlagNoTreeSelect)))
    if (HWND host = GetHwnd(0))
      PostMessageA(host, HM_TREESELECT, static_cast<WPARAM>(first->node->elementId), 0);
}

// Finishes a drag as a copy: the marked items are copied and then either replace the component
// under the point or are pasted at the snapped offset. The outlines are erased first, while the
// drag offset still says where they are.
void CElemObjectUIEdit::CopyByDrag(int view, POINT p, bool shift) {
  ClipCursor(nullptr);
  DrawSelectionOutlines(view);
  RepaintOutlineTrail(view);
  tracking_.SetDragOffset(POINT{});
  tracking_.Reset();
  SystemService* system = tolq::GetSystemService();
  if (!system)
    return;
  // Copying fills the first half of the progress display and pasting the second; the full range is
  // restored at the end, also when nothing was copied.
  progressFrom_ = 0, progressTo_ = 50;
  const bool copied = CopyMarked(view) != 0;
  progressFrom_ = 50, progressTo_ = 100;
  if (copied) {
    // One component let go over another selected one may replace it instead.
    ComponentNode* under = nullptr;
    // Replacement is considered only for one copied component without comments in view 0.
    // SelectCycledAt then selects the component under the point, and HandleHitNode names it.
    if (system->GetCopyPositions(nullptr) == 1 && marks_.Comments().Count() == 0 && view == 0) {
      const RECT at{p.x, p.y, p.x, p.y};
      std::vector<PickListEntry> entries = PickAndHitTest(view, at, &p);
      ForwardPickList(view, entries);
      UnmarkAll(view, kMarkAll, nullptr);
      SelectCycledAt(view, p, &entries);
      under = HandleHitNode();
    }
    if (!ReplaceOnRequest(under)) {
      const Raster raster = Rasters().EffectiveSymbol();
      const POINT offset = SnapOffset(Offset(tracking_.Anchor(), tracking_.Current()), POINT{raster.x, raster.y},
                                      rasterCorrection_, shift);
      system->SetCopyPositions(nullptr, 0);
      PasteMarked(offset, false);
      POINT cursor{};
      GetCursorPos(&cursor);
      SetCursorPos(cursor.x, cursor.y);
    }
  }
  progressFrom_ = 0, progressTo_ = 100;
}

// ---------------------------------------------------------------------------------------
// Connections drawn from pin to pin
// ---------------------------------------------------------------------------------------
void CElemObjectUIEdit::PressOnPin(int view, POINT p, bool shift, bool ctrl) {
  // The selection is cleared even if the press leads to nothing further, for example because the
  // pin may not be used.
  UnmarkAll(view, kMarkAll, nullptr);
  if (tracking_.State() == TrackState::DrawingConnection) {
    // The state is kept after the beep, so the user can go on to another pin with the same line.
    if (!endPin_.valid) {
      MessageBeep(static_cast<UINT>(-1));   // another format, or two pins of one direction
      return;
    }
    ClipCursor(nullptr);
    ShowTooltipNow();
    DrawRubberLine();
    tracking_.Reset();
    if (CreateConnectionFromDrag()) {
      RebuildPicks();
      NotifyHost(HM_CHANGED, 0, 0);
    }
    return;
  }
  // Pick id segment 0 belongs to the diagram itself. Its pins pass here without the component pin
  // right, since they can also be moved; the right is checked in LeftButtonUp before a connection
  // starts from them.
  const bool diagramPin = hit_.pinOwnerPickId == GetPickSegmentId(0);
  if (!diagramPin && !IsAllowed(kRestrictComponentPins))
    return;
  ComponentNode* owner = PinOwnerNode(hit_.pinOwnerPickId);
  const PinRecord* pin = PinOf(owner, hit_.pinCode);
  if (!pin)
    return;   // the owner did not answer, or the pin is not in its table
  SetStartPin(owner, hit_.pinCode, pin->format);
  ClipCursorToView(view);
  tracking_.StartAt(p);
  if (diagramPin) {
    // What the press means is still open: a move makes it a pin move, a release in place starts a
    // connection.
    if (!ctrl)
      tracking_.SetState(TrackState::PressedDiagramPin);
    else if (IsAllowed(kRestrictDiagramPinAdd))
      tracking_.SetState(TrackState::AddPinArmed);   // a new diagram pin beside this one
    else
      ClipCursor(nullptr);
    return;
  }
  if (shift) {
    tracking_.SetState(TrackState::AddPinArmed);   // a diagram pin for this component pin
    return;
  }
  // A component pin cannot be moved, so its line starts with the press and not with the release.
  BeginRubberLine(p, kRubberLineStub);
}

// Starts the line a short way outside the pin, in the direction its side faces. With a stub of 8,
// a pin at (100,40) on a right side gives the anchor (108,40), on a left side (92,40).
void CElemObjectUIEdit::BeginRubberLine(POINT p, int stub) {
  const ComponentRecord* root = RootRecord();
  POINT at{};
  PinSide side = PinSide::Right;
  // Pin codes form two ranges. A code from kCodeOutputFirst on is an output, and its index counts
  // from there: kCodeOutputFirst + 2 is output 2. Lower codes count from kCodeInputFirst.
  const bool output = startPinCode_ >= kCodeOutputFirst;
  const int index = startPinCode_ - (output ? kCodeOutputFirst : kCodeInputFirst);
  if (root && startPinOwner_ == root->boundary) {
    const PinRecord* pin = PinOf(startPinOwner_, startPinCode_);
    // If the boundary pin or its anchor cannot be found, the line starts at the mouse point.
    if (!pin || !BoundaryPinAnchor(*pin, root->boundary->rect.right, root->boundary->rect.bottom, &at, &side))
      at = p;
  } else {
    GetPinPoint(RootRecord(), startPinOwner_, index, output ? 1 : -1, &at, &side);
  }
  static constexpr POINT kAway[4] = {{1, 0}, {0, 1}, {-1, 0}, {0, -1}};   // by side: right, bottom, left, top
  // The table must keep the order of the PinSide values; the mask keeps the index within its four
  // entries.
  const POINT away = kAway[static_cast<int>(side) & 3];
  tracking_.SetAnchor(POINT{at.x + away.x * stub, at.y + away.y * stub});
  tracking_.SetCurrent(p);
  DrawRubberLine();
  tracking_.SetState(TrackState::DrawingConnection);
}

// Ends a connection on the diagram's frame by creating a new diagram pin there and connecting to
// it. Anywhere else it only beeps, and the line stays attached to the mouse.
void CElemObjectUIEdit::EndConnectionOnFrame(int view, POINT p, bool shift) {
  ComponentRecord* root = RootRecord();
  const int margin = hit_.ownCode;
  if (!root || !root->boundary || margin < static_cast<int>(FrameMargin::Right) ||
      margin > static_cast<int>(FrameMargin::Bottom)) {
    MessageBeep(static_cast<UINT>(-1));
    return;
  }
  DrawRubberLine();
  const Raster raster = Rasters().EffectiveConnection();
  const POINT at = SnapAlongSide(p, margin, POINT{raster.x, raster.y}, shift);
  // An input pin is fed from a new diagram input (a source inside the diagram), an output
  // feeds a new diagram output.
  const bool sourceInside = startPinCode_ < kCodeOutputFirst;
  lastOwnCode_ = margin;
  if (diagramPins_.AddBoundaryPin(sourceInside, root->boundary, startPinFormat_, &at, static_cast<FrameMargin>(margin), false)) {
    const PinTable& table = sourceInside ? root->boundary->descriptor->tableB : root->boundary->descriptor->tableA;
    EndPin end;
    end.ownerPickId = GetPickSegmentId(0);
    // The new pin is taken to be the last of its table: with a count of 3 after the adding, its
    // index is 2. A diagram input feeds the inside, so it gets an output code and stands in table
    // B.
    end.code = (sourceInside ? kCodeOutputFirst : kCodeInputFirst) + table.count - 1;
    end.owner = root->boundary;
    end.format = startPinFormat_;
    end.valid = true;
    // Takes the place of the end pin that is otherwise found under the mouse, so
    // CreateConnectionFromDrag needs no special case.
    endPin_ = end;
    // The result is not asked for: the new pin alone already changes the diagram, so picks and
    // host are updated in either case.
    CreateConnectionFromDrag();
    RebuildPicks();
    NotifyHost(HM_CHANGED, 0, 0);
    if (HWND window = GetHwnd(0))
      InvalidateViewRect(window, nullptr, FALSE);
  }
  tracking_.Reset();
  ClipCursor(nullptr);
  (void)view;
}

// Makes the connection in the engine first, then its drawn route, then passes on a pin name.
// Returns false if the two ends do not fit or the engine refuses.
bool CElemObjectUIEdit::CreateConnectionFromDrag() {
  ComponentRecord* root = RootRecord();
  EngineInstance* instance = Instance();
  if (!root || !instance)
    return false;
  struct End {
    ComponentNode* node;
    int code;
  };
  const End start{startPinOwner_, startPinCode_}, end{endPin_.owner, endPin_.code};
  // The user may draw in either direction; the ends are sorted here into source and target. Two
  // outputs or two inputs fail the test below.
  const bool startIsOutput = start.code >= kCodeOutputFirst;
  const End& out = startIsOutput ? start : end;
  const End& in = startIsOutput ? end : start;
  if (!out.node || !in.node || out.code < kCodeOutputFirst || in.code >= kCodeOutputFirst)
    return false;
  const int outIndex = out.code - kCodeOutputFirst, inIndex = in.code - kCodeInputFirst;
  const int sourceId = out.node->elementId, targetId = in.node->elementId;
  const int result = instance->Connect(sourceId, outIndex, targetId, inIndex);
  const auto& watches = Watches().Entries();
  // A watch on the target pin is connected to the same source, with the value read from the
  // connection, or 0 if none is written.
  if (auto it = watches.find(WatchMap::Key(targetId, in.code)); it != watches.end()) {
    int value = 0;
    instance->GetConnectionInfo(sourceId, outIndex, targetId, inIndex, &value);
    instance->ConnectWithInfo(sourceId, outIndex, it->second, kWatchInputPin, value);
  }
  if (result != ENGINE_OK || startPinFormat_ <= 0)
    return false;
  POINT route[kMaxRoutePoints]{};
  int count = 0;
  // Without a route nothing is drawn, but the engine's connection stands, so the method still
  // returns true.
  if (rerouting_.ComputeRoute(root, route, &count, out.node, in.node, outIndex, inIndex)) {
    if (ConnectionNode* made = CreateConnection(root, out.node, outIndex, in.node, inIndex, route, count)) {
      UpdateJunctionsOfNew(root, made);
      const RECT bounds = RouteBounds(made);
      InvalidateView(0, &bounds, 1);
      InvalidateView(2, &bounds, 1);
    }
  }
  TakeOverPinName(out.node, outIndex, in.node, inIndex);
  return true;
}

// Gives a nameless diagram pin the name of the component pin it was connected to. An existing name
// is never replaced.
void CElemObjectUIEdit::TakeOverPinName(ComponentNode* source, int outIndex, ComponentNode* target, int inIndex) {
  SystemService* system = tolq::GetSystemService();
  const ComponentRecord* root = RootRecord();
  // The diagram has element id 0. Exactly one end must be the diagram: two components, or the
  // diagram connected to itself, have no name to pass on.
  if (!system || !root || (source->elementId == 0) == (target->elementId == 0))
    return;
  const bool sourceIsDiagram = source->elementId == 0;
  ComponentNode* diagram = sourceIsDiagram ? source : target;
  ComponentNode* component = sourceIsDiagram ? target : source;
  // Seen from inside, a diagram input is a source: for outIndex 1 its code is kCodeOutputFirst +
  // 1, and its name belongs in table B.
  const int diagramCode = sourceIsDiagram ? kCodeOutputFirst + outIndex : kCodeInputFirst + inIndex;
  const int componentCode = sourceIsDiagram ? kCodeInputFirst + inIndex : kCodeOutputFirst + outIndex;
  const char* own = PinNameOf(diagram, diagramCode);
  const char* other = PinNameOf(component, componentCode);
  NameRecord* names = diagram->descriptor ? diagram->descriptor->names : nullptr;
  if (!names || (own && *own) || !other || !*other)
    return;
  const std::string name(other);   // the name may live in the table the call replaces
  if (sourceIsDiagram)
    system->SetTableBPinName(names, outIndex, name.c_str());
  else
    system->SetTableAPinName(names, inIndex, name.c_str());
}

// ---------------------------------------------------------------------------------------
// Picking and feedback
// ---------------------------------------------------------------------------------------
std::vector<PickListEntry> CElemObjectUIEdit::PickAndHitTest(int view, const RECT& area, const POINT* point) {
  PickList found{0, nullptr};
  int count = 0;
  const intptr_t target = reinterpret_cast<intptr_t>(&found);
  if (area.left == area.right && area.top == area.bottom) {
    const POINT at{area.left, area.top};
    PickPoint(view, &at, &count, static_cast<int>(target));
  } else {
    PickRect(view, &area, &count, static_cast<int>(target));
  }
  // The registry's list lasts until its next pick: keep a copy.
  std::vector<PickListEntry> entries;
  if (found.entries && found.count > 0)
    entries.assign(found.entries, found.entries + found.count);
  PickList list{static_cast<int>(entries.size()), entries.data()};
  // Renews the hit result from the copied list. The point is null for a band, where no single
  // position was hit.
  HitTest(view, &list, point);
  return entries;
}

void CElemObjectUIEdit::ForwardPickList(int view, std::vector<PickListEntry>& entries) {
  // The components look for their own id by bisection: they get the list in id order as a
  // whole, not in the editor's groups (each sorted on its own).
  std::vector<PickListEntry> byId = InIdOrder(entries);
  PickList list{static_cast<int>(byId.size()), byId.data()};
  SendDown(GUIMESSAGE{GUIMSG_PICKLIST, nullptr, view, &list});
}

// The clip applies to the whole system until it is lifted, so an operation that calls this must
// end with ClipCursor(nullptr). An empty rectangle is skipped, as it would pin the cursor to one
// spot.
void CElemObjectUIEdit::ClipCursorToView(int view) {
  const RECT clip = GetViewClipRect(view);
  if (!IsRectEmpty(&clip))
    ClipCursor(&clip);
}

void CElemObjectUIEdit::SelectHitComment() {
  PickListEntry comment{GetPickSegmentId(0), hit_.commentCode};
  PickList one{1, &comment};
  marks_.Update(MarkKind::Comments, &one, MarkOperation::Add);
}

void CElemObjectUIEdit::ShowTooltipNow() {
  constexpr LPARAM kShowNow = 1;
  if (HWND window = GetHwnd(0)) {
    SendMessageA(window, HM_TOOLTIP, reinterpret_cast<WPARAM>(tooltip_), kShowNow);
    // Paints at once, so that callers can draw their inverted line afterwards without a late paint
    // running over it.
    UpdateWindow(window);
  }
}

// Limits the cursor at the left and top, so that the selection cannot be dragged past its least
// position. The limit depends on the grab point and on Shift, so it is set again while the drag
// goes on.
void CElemObjectUIEdit::ClipCursorForMove(int view, bool shift) {
  RECT clip = GetViewClipRect(view);
  if (IsRectEmpty(&clip))
    return;
  const POINT least = ScreenPointOfView(view, LeastMoveCursor(tracking_.MoveGrab(), rasterCorrection_, shift));
  // With a clip from 0 to 800, a least x of 20 moves the left edge to 20, and one of 900 stops at
  // 799, leaving a pixel of width. The test for an empty rectangle above ensures that std::clamp
  // gets ordered bounds.
  clip.left = std::clamp(least.x, clip.left, clip.right - 1);
  clip.top = std::clamp(least.y, clip.top, clip.bottom - 1);
  ClipCursor(&clip);
}

// ---------------------------------------------------------------------------------------
// Dragging a component to another window
// ---------------------------------------------------------------------------------------
void CElemObjectUIEdit::BeginScreenDrag(int view) {
  // From here on the screen drag object follows the mouse, so the state machine goes back to rest
  // before it starts.
  tracking_.Reset();
  const auto first = std::find_if(selection_.begin(), selection_.end(),
                                  [view](const SelectionRecord& r) { return r.view == view && r.node; });
  if (first == selection_.end() || !Instance()) {
    // There is nothing to carry, so the capture taken with the press must not outlast this call.
    ReleaseCapture();
    return;
  }
  Instance()->BeginTransfer(first->node->elementId);
  screenDrag_.Begin(view, SIZE{first->rect.right - first->rect.left, first->rect.bottom - first->rect.top});
}

// Through these methods the screen drag object reaches the editor's windows, settings and
// selection; they only pass the call on.
HWND CElemObjectUIEdit::ScreenDragSite::DragViewWindow(int view) { return editor_.GetHwnd(view); }

bool CElemObjectUIEdit::ScreenDragSite::StoredZoom(HWND window, POINT* divisorAndMultiplier) {
  return editor_.ReadViewValue(kZoomValueName, divisorAndMultiplier, sizeof *divisorAndMultiplier, window);
}

void CElemObjectUIEdit::ScreenDragSite::RepostCursor(int view) { editor_.RepostCursor(view); }

void CElemObjectUIEdit::ScreenDragSite::ScreenDragEnded(int view) { editor_.UnmarkAll(view, kMarkAll, nullptr); }

// Posts a mouse move for the place where the cursor already is. Being posted, it arrives after the
// present handler is done. It carries no key flags, since OnEditInputEvent asks for the keys
// itself.
void CElemObjectUIEdit::RepostCursor(int view) {
  HWND window = GetHwnd(view);
  POINT cursor{};
  if (!window || !GetCursorPos(&cursor))
    return;
  ScreenToClient(window, &cursor);
  PostMessageA(window, WM_MOUSEMOVE, 0, MAKELPARAM(cursor.x, cursor.y));
}

// Widens the extent of view 1 as far as the dragged components reach, and never narrows it. With a
// width of 300, a right edge at 280 and an offset of 40, it becomes 320. The rectangles are those
// from before the drag, so repeated calls do not add up.
void CElemObjectUIEdit::GrowView1Extent(POINT offset) {
  bool grown = false;
  for (const SelectionRecord& record : selection_) {
    if (record.view != 1 || (record.flags & kSelectionNotMovedView1))
      continue;
    if (record.rect.right + offset.x > panelExtent_.width)
      panelExtent_.width = record.rect.right + offset.x, grown = true;
    if (record.rect.bottom + offset.y > panelExtent_.height)
      panelExtent_.height = record.rect.bottom + offset.y, grown = true;
  }
  if (!grown)
    return;
  ViewSize extent = panelExtent_;
  // Sent and not posted, because the message carries the address of a local variable.
  if (HWND window = GetHwnd(1))
    SendMessageA(window, HM_GROWEXTENT, reinterpret_cast<WPARAM>(&extent), 0);
}

// Offers the component whose turn it is the chance to become selected, then picks again. A handle
// in the new hit result shows that it worked; otherwise a second round tries with the id just
// found. The caller gets the list of the last pick.
void CElemObjectUIEdit::SelectCycledAt(int view, POINT p, std::vector<PickListEntry>* entries) {
  const RECT at{p.x, p.y, p.x, p.y};
  for (int round = 0; round < 2; ++round) {
    uint16_t cycle = static_cast<uint16_t>(hit_.cyclePickId);
    POINT point = p;
    SendDown(GUIMESSAGE{GUIMSG_INIT, &point, view, &cycle});
    previousCyclePickId_ = hit_.cyclePickId;
    *entries = PickAndHitTest(view, at, &p);
    if (hit_.handle != HandleCode::None)
      break;
  }
}

void CElemObjectUIEdit::DrawPlacementOutline() {
  HDC dc = GetViewPaintDC(0);
  if (!dc)
    return;
  RECT r = placementRect_;
  // The placement rectangle is relative to the mouse: (0,0,40,30) at the point (100,50) becomes
  // (100,50,140,80). A second call at the same point erases the outline.
  OffsetRect(&r, tracking_.Current().x, tracking_.Current().y);
  const RECT outline = OutlineRect(r);
  DrawFocusRect(dc, &outline);
  ReleaseViewPaintDC(0, dc);
}

void CElemObjectUIEdit::DrawRubberRectangle(int view, HDC paint) {
  // A caller that is already painting passes its device context along; the feedback object
  // supplies the one to draw with, and without one nothing is drawn.
  const FeedbackDc feedback(*this, view, paint);
  HDC dc = feedback.get();
  if (!dc)
    return;
  const POINT anchor = tracking_.Anchor(), current = tracking_.Current();
  const RECT r = OutlineRect(RECT{anchor.x, anchor.y, current.x, current.y});
  DrawFocusRect(dc, &r);
}
