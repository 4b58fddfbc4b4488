// GUI and standard messages of the editing view. At level 0 the view paints the diagram and
// answers the host; at level 1 it stands for its sub-diagram as one component of the
// enclosing diagram; deeper it mainly passes messages on.
#include <algorithm>
#include <optional>
#include <string>
#include <vector>
#include <cstdint>
#include <iterator>

#include "ComponentNodes.h"
#include "DiagramRenderer.h"
#include "EditorRes.h"
#include "base/MessageBox.h"
#include "ElemObjectUIEdit.h"
#include "framework/ElemObjectUIWindow.h"
#include "framework/EngineServices.h"
#include "framework/Module.h"
#include "engine/include/TolqMessages.h"
#include "ViewMarks.h"
#include "framework/ViewTransform.h"

using namespace tolq::editor;

namespace {

// The engine's message log with no kind of entry chosen.
constexpr int kEngineLogOff = 0;

// Fills the place a selected component left (`place`, in the coordinates of the view's paint
// device context, its pins' zone included) with the background of the view window's class:
// its image there, selection frame and all, would otherwise stay, for its own windows move
// without repainting and a view paints its background only where it is erased. In view 1
// only the parts outside the component's container window (`container`, in the same
// coordinates); the controls, the moved one at its new place among them, keep their pixels.
void EraseLeftPlace(HDC dc, HWND window, int view, const RECT& place, const RECT& container) {
  // A class without a background brush leaves nothing to paint with, so the old image stays. The
  // class may also hold a system colour index plus one instead of a real brush; FillRect accepts
  // both forms.
  const auto brush = reinterpret_cast<HBRUSH>(GetClassLongPtrA(window, GCLP_HBRBACKGROUND));
  if (!brush)
    return;
  // The first entry starts as the whole place, which is what gets filled outside view 1. In view 1
  // PartsOutsideContainer sets the entries and their count, and a count of zero fills nothing.
  RECT parts[2] = {place};
  const int count = view == 1 ? PartsOutsideContainer(place, container, parts) : 1;
  // Cutting the visible child windows out of the clip region keeps the fill off the controls. The
  // region stays in the device context after the return, so the caller should not draw anything
  // else through it; TransformOwnView releases it straight away.
  if (view == 1)
    for (HWND child = GetWindow(window, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
      if (IsWindowVisible(child)) {
        RECT area{};
        GetWindowRect(child, &area);
        MapWindowPoints(HWND_DESKTOP, window, reinterpret_cast<POINT*>(&area), 2);
        // GetWindowRect gives screen coordinates and the mapping turns them into client
        // coordinates. Adding the scroll position brings them into the scrolled coordinates of
        // `place`, without which the wrong area would be cut out of a scrolled view.
        OffsetRect(&area, GetScrollPos(window, SB_HORZ), GetScrollPos(window, SB_VERT));
        ExcludeClipRect(dc, area.left, area.top, area.right, area.bottom);
      }
  for (int i = 0; i < count; ++i)
    FillRect(dc, &parts[i], brush);
}

// The offset of an arrow key (virtual-key code); other keys move nothing.
POINT ArrowKeyOffset(const void* key) {
  // A null pointer counts as key 0, which is no arrow key and gives a zero offset. The caller
  // passes that zero offset on to MoveSelectionBy all the same.
  switch (key ? *static_cast<const int*>(key) : 0) {
    case VK_LEFT: return POINT{-1, 0};
    case VK_RIGHT: return POINT{1, 0};
    case VK_UP: return POINT{0, -1};
    case VK_DOWN: return POINT{0, 1};
    default: return POINT{0, 0};
  }
}

}  // namespace

// The draw mode message is used up here: its parameter becomes the highlight colour and the base
// class does not see it. Four other messages go to the base class, and the rest are dropped on
// purpose of the switch's default.
void CElemObjectUIEdit::OnStandardMessage(BSTMESSAGE* msg) {
  if (!msg)
    return;
  switch (msg->Message) {
    case STDMSG_DRAWMODE:
      symbolHighlight_ = static_cast<COLORREF>(msg->intParam);
      break;
    case STDMSG_DISPLAYMODE:
    case STDMSG_CLOSE:
    case STDMSG_REPORTVIEWS:
    case STDMSG_PINPOINT:
      CElemObjectUIEditBase::OnStandardMessage(msg);
      break;
    default:
      break;
  }
}

void CElemObjectUIEdit::OnEditInput1(void* data) {
  const auto* request = static_cast<const struct ViewCommand*>(data);
  if (!request)
    return;
  // Setup comes before the test for a running application, so it is handled in either case. The
  // face size is read after the run view has done its part, because AdoptFaceSize later compares
  // against it.
  if (request->message == kSetupMessage) {
    CElemObjectUIEditRun::OnEditInput1(data);
    RememberFaceSize();
    return;
  }
  // From here on a view that shows the running application ignores the request, the raster setting
  // at the end included.
  if (IsRunningApplicationView(request->view))
    return;
  switch (request->message) {
    case EDMSG_VIEWCOMMAND:
      ViewOperation(request->view, request->param, request->data);
      return;
    // `data` points to the mask of the bits to change and `param` holds their new values; without
    // a mask there is nothing to apply.
    case EDMSG_RESTRICT:
      if (request->data)
        ApplyRestrictions(*request, *static_cast<const int*>(request->data));
      return;
    case EDMSG_DROP:
      if (request->param == 1 && ValidView(request->view))
        DropCopyBuffer(request->view, static_cast<const POINT*>(request->data));
      return;
    case EDMSG_ADDDIAGRAMOUTPUT:
    case EDMSG_ADDDIAGRAMINPUT:
      if (ValidView(request->view))
        AddDiagramPinRequest(request->view, request->message == EDMSG_ADDDIAGRAMOUTPUT, request->data);
      return;
    // Deleting a diagram pin does not depend on a view, so the view number is neither checked nor
    // passed on, unlike the requests that add one.
    case EDMSG_DELETEDIAGRAMINPUT:
    case EDMSG_DELETEDIAGRAMOUTPUT:
      DeleteDiagramPinRequest(request->message == EDMSG_DELETEDIAGRAMINPUT, request->data);
      return;
    case EDMSG_CONNECT:
      if (ValidView(request->view))
        ConnectRequest(request->view, request->data);
      return;
    case EDMSG_DISCONNECT:
      if (ValidView(request->view))
        DisconnectRequest(request->view, request->data);
      return;
    case EDMSG_EXTENT:
      ExtentRequest(request->data);
      return;
    case EDMSG_ELEMENTRECORD:
      ElementRecordRequest(request->data);
      return;
    case EDMSG_CONNECTIONPOINTS:
      ConnectionPointsRequest(request->data);
      return;
    default:
      break;
  }
  if (request->message == EDMSG_RASTER) {
    // Symbol raster in the low half, connection raster in the high half; a negative one
    // switches that raster off while keeping the stored value.
    const auto symbol = static_cast<int16_t>(request->param & 0xFFFF);
    // The shift is done on the unsigned value and the cast to 16 bits brings the sign back. For
    // 0xFFF8000A the symbol raster is 10 and the connection raster is -8, which means switched off
    // with its value kept.
    const auto connection = static_cast<int16_t>(static_cast<uint32_t>(request->param) >> 16);
    Rasters().SetStored(Raster{symbol, symbol}, Raster{connection, connection});
  }
}

// Dispatches by message and then by level, since one class serves the outer diagram (0), a
// component in it (1) and everything deeper. Where a case both sends down and changes this
// component's own selection, the order of the two matters. The message parameters change meaning
// from case to case, so check the case before using `view`.
void CElemObjectUIEdit::OnEditGuiMessage(GUIMESSAGE* msg) {
  if (!msg)
    return;
  const int level = GetLevel();
  const int view = msg->intParam;
  // In a view other than 0 the component can be selected only while its container is active; view
  // 0 needs no such condition.
  const bool panelShown = Container(0).active;
  switch (msg->Message) {
    case GUIMSG_PAINT:
      PaintMessage(msg);
      break;
    case GUIMSG_TRANSFORM:
      TransformMessage(msg);
      break;
    case GUIMSG_SIZE:
    case GUIMSG_BREAKFLAG:
      if (level == 1)
        SendDown(*msg);
      break;
    // Mouse and key input reaches components below level 1 only when their object flag asks for
    // it; otherwise it ends here.
    case GUIMSG_MOUSE:
    case GUIMSG_KEY:
      if (level <= 1 || (GetObjectFlags() & OBJFLAG_INVALIDATEDEEP))
        SendDown(*msg);
      break;
    case GUIMSG_VIEWCHANGED:
      ViewChanged(msg);
      break;
    case GUIMSG_ATTACHHOST:
      AttachEditor(msg);
      break;
    // A component under the pick reports itself upwards with its segment id and its diagram node.
    // With an inner face the list also goes down, so that parts inside the face can answer too.
    case GUIMSG_PICKLIST:
      if (level == 1) {
        if (IsMarked(view))
          SendUp(GUIMESSAGE{GUIMSG_MARKED, nullptr, GetPickSegmentId(view), DiagramRecord()});
        if (innerFace_)
          SendDown(*msg);
      }
      break;
    case GUIMSG_SELECT:
      if (level <= 1)
        SendDown(*msg);
      // The components have had the message first; then this one selects itself if it is marked.
      // The test of selectedInParent_ keeps it from being selected a second time.
      if (level == 1 && (view == 0 || panelShown) && !selectedInParent_ && IsMarked(view))
        SelectAsComponent(MarkShown::Draw, true);
      break;
    // `vpParam` names a node that is to stay selected: a component whose own diagram node is
    // passed ignores the message. One with an inner face leaves the work to the parts inside it,
    // the others give up their selection themselves.
    case GUIMSG_UNSELECT:
      if (level == 0) {
        SendDown(*msg);
      } else if (level == 1 && selectedInParent_ && msg->vpParam != DiagramRecord()) {
        if (innerFace_)
          SendDown(*msg);
        else
          UnselectAsComponent();
      }
      break;
    // The message changes its name on the way down: the components receive a plain toggle that
    // carries only the view. A component with an inner face does not toggle itself as a whole.
    case GUIMSG_TOGGLEEDITOR:
      if (level <= 1)
        SendDown(GUIMESSAGE{GUIMSG_TOGGLE, nullptr, view, nullptr});
      if (level == 1 && (view == 0 || panelShown) && IsMarked(view) && !innerFace_)
        ToggleAsComponent();
      break;
    case GUIMSG_INIT:
      if (level <= 1)
        SendDown(*msg);
      // `vpParam` points to a 16-bit pick segment id, and only the component owning that id goes
      // on. ValidView stands before GetPickSegmentId in the condition, so the id is not asked for
      // a view that does not exist.
      if (level == 1 && ValidView(view) && msg->vpParam &&
          *static_cast<const uint16_t*>(msg->vpParam) == GetPickSegmentId(view) && (view == 0 || panelShown) &&
          !selectedInParent_ && IsMarked(view)) {
        SelectAsComponent(MarkShown::Invalidate, true);
        if (!innerFace_)
          SendDown(GUIMESSAGE{GUIMSG_FORWARDLEVEL2, nullptr, view, nullptr});
      }
      break;
    case GUIMSG_AFTERPAINT:
      AfterPaint(msg);
      break;
    case GUIMSG_CURSORQUERY:
      CursorQuery(msg);
      break;
    case GUIMSG_PINPOINT:
      if (const auto* query = static_cast<const PinPointQuery*>(msg->vpParam);
          query && query->node && query->node == DiagramRecord()) {
        // The component whose node is asked for computes the point and sends it upwards. `point`
        // lives on the stack, so a receiver must take its value during the call and not keep the
        // address.
        POINT point{};
        PinSide side = PinSide::Right;
        GetPinPoint(RootRecord(), query->node, query->pinIndex, query->direction, &point, &side);
        SendUp(GUIMESSAGE{GUIMSG_PINPOINT, nullptr, static_cast<int>(side), &point});
      }
      break;
    // The integer here is a pick segment id and not a view number. It is compared with this
    // component's id in view 0, and the match answers with its node.
    case GUIMSG_OWNERNODE:
      if (view == GetPickSegmentId(0))
        SendUp(GUIMESSAGE{GUIMSG_OWNERNODE, nullptr, 0, DiagramRecord()});
      break;
    case GUIMSG_RESIZE:
      ResizeByHandle(msg);
      break;
    // The watches are dropped while the selection still names the component, before the components
    // are told of the deletion. Only the first selection record is looked at, and it may have no
    // node.
    case GUIMSG_DELETING:
      if (level == 0 && !selection_.empty() && selection_.front().node)
        watchPoints_.ForgetComponent(selection_.front().node->elementId);
      if (level <= 1)
        SendDown(*msg);
      break;
    case GUIMSG_CANCEL:
      if (level <= 1)
        SendDown(*msg);
      break;
    // At level 0 the parameter is a placement to store. Deeper down it is the node being asked
    // about, and the component that owns this node reports its records.
    case GUIMSG_VIEWRECORDS1:
      if (level == 0)
        StoreObjectTransforms(static_cast<const ViewPlacement*>(msg->vpParam));
      else if (msg->vpParam && msg->vpParam == DiagramRecord())
        ReportViewRecords();
      break;
    case GUIMSG_REPLACE:
      if (msg->vpParam)
        replacement_.Store(*static_cast<const Gui41Record*>(msg->vpParam));
      break;
    case GUIMSG_DRAWSYMBOL:
      if (level == 0 && msg->vpParam) {
        HWND window = static_cast<HWND>(msg->vpParam);
        DrawSymbol(0, window, nullptr);
        DrawSymbolPins(0, window, nullptr);
      }
      break;
    case GUIMSG_REMOVEWATCHES:
      RemoveWatchesAsked();
      break;
    case GUIMSG_BREAKLOCATION:
      watchPoints_.ShowBreakpointAt(msg->intParam);
      break;
    case GUIMSG_ZOOM:
      SendDown(*msg);
      break;
    case GUIMSG_DRAWOBJECT:
      if (level <= 2 && !drawSuppressed_)
        SendDown(*msg);
      break;
    case GUIMSG_SELECTONLY:
      if (level <= 1)
        SendDown(*msg);
      if (level == 1 && (view == 0 || panelShown) && !selectedInParent_)
        SelectAsComponent(MarkShown::Invalidate, true);
      break;
    // The flag stays set until a message with a zero parameter arrives. Meanwhile this object
    // passes neither object drawing nor, from level 1 down, painting to its components.
    case GUIMSG_DRAWSUPPRESSED:
      drawSuppressed_ = view != 0;
      break;
    // The parameter is the view and `vpParam` points to the key code. One key press asks for a
    // step of one unit, under the same edge check as any other move.
    case GUIMSG_ARROWKEY:
      MoveSelectionBy(view, ArrowKeyOffset(msg->vpParam));
      break;
    case GUIMSG_MARKEDREQUEST:
      PublishSelection();
      break;
    case GUIMSG_COMMAND:
      // The commands of the context menus at level 0; the others are routed as in the run view.
      if (level != 0 || !msg->vpParam || !ContextCommand(*static_cast<const CommandRecord*>(msg->vpParam)))
        CElemObjectUIEditRun::OnGUIMessage(msg);
      break;
    case GUIMSG_REPLACEDONE: {
      BSTMESSAGE done{STDMSG_NONE, nullptr, 0, nullptr};
      MessageFromElObj(0, &done, sizeof done);
      break;
    }
    default:
      // Container, display, tab-order and level messages are routed as in the run view.
      CElemObjectUIEditRun::OnGUIMessage(msg);
      break;
  }
}

// Nothing is set up unless the instance could be attached. The own size and rectangle are settled
// before the message goes down to the components; at level 1 the picks are refreshed only after
// they have dealt with it.
void CElemObjectUIEdit::AttachEditor(GUIMESSAGE* msg) {
  SystemService* system = tolq::GetSystemService();
  if (!system || !AttachInstance(msg))
    return;
  const int level = GetLevel();
  ComponentNode* rootNode = DiagramRecord();
  if (level == 0 && rootNode) {
    // A symbol without a bitmap is loaded first, because the rectangle of view 0 is taken from the
    // node right after and the picks are then built on it.
    if (!rootNode->symbol || !rootNode->symbol->bitmap)
      system->LoadSymbol(rootNode);
    View(0).placement.rect = GetSymbolRect(*rootNode);
    RebuildPicks();
  }
  // In internal use the diagram starts with the engine's message log switched off.
  if (level == 0 && IsInternalUse() != 0)
    if (EngineInstance* instance = Instance())
      instance->SetLogOptions(kEngineLogOff);
  if (level == 1) {
    RememberFaceSize();
    TakeOwnRectFromPlacement();
  }
  SendDown(*msg);
  if (level == 1) {
    RefreshViewZeroPicks(innerFace_);
  }
}

void CElemObjectUIEdit::ViewChanged(GUIMESSAGE* msg) {
  const int level = GetLevel();
  const int view = msg->intParam;
  // Deeper levels and unknown views are left to the run view. The return keeps an invalid view
  // number from reaching the calls below that look up a view's data.
  if (level >= 2 || !ValidView(view)) {
    CElemObjectUIEditRun::OnGUIMessage(msg);
    return;
  }
  // The components take in the change first; the picks and handles set below are built on the
  // state they leave behind.
  SendDown(*msg);
  ComponentNode* rootNode = DiagramRecord();
  if (level == 0) {
    if (rootNode && view == 0)
      RebuildPicks();
    return;
  }
  // Views 1 and 2 have no face size to adopt: the handles are set again, and the segment is shown
  // while the component is selected or its container is active. For view 1 the enclosing diagram
  // is also told the new panel rectangle.
  if (view != 0) {
    SetSelectionHandles(view);
    if (view == 1) {
      RECT mapped = MappedOwnRect(1);
      SendUp(GUIMESSAGE{GUIMSG_PANELRECT, nullptr, GetPickSegmentId(1), &mapped});
    }
    ShowPickSegment(view, selectedInParent_ || Container(0).active);
    return;
  }
  // With an inner face and no selection in the enclosing diagram, picking is left to the face's
  // own picks. TransformOwnView and ApplyRestrictions use the same condition, so a change here
  // belongs there too.
  const bool ownPicks = innerFace_ && !selectedInParent_;
  if (rootNode) {
    // This is true only when the symbol really changed its size, so an ordinary view change
    // neither recreates the segment nor repeats the selection message.
    if (AdoptFaceSize(*rootNode)) {
      if (!ownPicks)
        RecreatePickSegment(0);   // the picks of the old size go
      if (selectedInParent_) {
        // The record sent earlier was made with the old size. A fresh one is sent so that the
        // enclosing diagram can mark the component at its present size.
        SelectionRecord record = OwnSelectionRecord(0);
        SendUp(GUIMESSAGE{GUIMSG_SELECT, nullptr, 0, &record});
      }
    }
    // The node's rectangle follows the placement even when the face kept its size, because the
    // view change may have moved it.
    rootNode->rect = MappedRect(0, GetPlacement(0)->rect);
  }
  RefreshViewZeroPicks(ownPicks);
}

// Brings the own rectangle, the mark rectangle and the size known to the components in line with
// the placement. Call it whenever the placement of view 0 has been changed directly, as
// AdoptFaceSize does.
void CElemObjectUIEdit::TakeOwnRectFromPlacement() {
  RECT own{};
  GetObjectRect(&own);
  ownRects_[0] = own;
  View(0).markRect = own;
  // The components get the full size while the stored rectangles still hold the full extent; only
  // then are the stored ones made one smaller. A placement of 10,10 to 50,40 sends the size 40 by
  // 30 and ends as 10,10 to 49,39.
  int size[2] = {own.right - own.left, own.bottom - own.top};
  SendDown(GUIMESSAGE{GUIMSG_SIZE, nullptr, 0, size});
  ownRects_[0].right -= 1, ownRects_[0].bottom -= 1;
  View(0).markRect = ownRects_[0];
}

// Works at level 1 only, where the component has a face in the enclosing diagram. Without a symbol
// the earlier size is kept.
void CElemObjectUIEdit::RememberFaceSize() {
  if (GetLevel() != 1)
    return;
  if (const ComponentNode* node = DiagramRecord(); node && node->symbol)
    faceSize_ = SIZE{node->symbol->width, node->symbol->height};
}

// Returns true only when a known face size has changed and the placement was fitted to it. A
// missing symbol or a size that is not positive changes nothing, so a bad symbol cannot collapse
// the placement.
bool CElemObjectUIEdit::AdoptFaceSize(const ComponentNode& node) {
  if (!node.symbol || node.symbol->width <= 0 || node.symbol->height <= 0)
    return false;
  const SIZE face{node.symbol->width, node.symbol->height};
  const bool known = faceSize_.cx > 0 && faceSize_.cy > 0;
  if (!known || (face.cx == faceSize_.cx && face.cy == faceSize_.cy)) {
    faceSize_ = face;   // the placement was sized with this face (or by its host)
    return false;
  }
  faceSize_ = face;
  // The centre stays where it is and the edges are laid around it. With the centre at 100,60 and a
  // face of 51 by 30, the left edge is 100 - 25 = 75 and the right one 126, the top 45 and the
  // bottom 75; an odd size puts its extra unit to the right or bottom.
  ViewPlacement& placement = View(0).placement;
  placement.rect.left = placement.centreX - face.cx / 2;
  placement.rect.top = placement.centreY - face.cy / 2;
  placement.rect.right = placement.rect.left + face.cx;
  placement.rect.bottom = placement.rect.top + face.cy;
  TakeOwnRectFromPlacement();
  return true;
}

void CElemObjectUIEdit::PaintMessage(GUIMESSAGE* msg) {
  const int level = GetLevel();
  const int view = msg->intParam;
  const auto* record = static_cast<const DrawRecord*>(msg->vpParam);
  if (level == 0) {
    // The components paint first, so that connections, comments and drag feedback lie on top of
    // them.
    SendDown(*msg);
    const ComponentRecord* root = RootRecord();
    // The connections and comments go where the components went: into the paint's own
    // device context (a printer page or a metafile has no window to draw through), else into
    // the view window's.
    const HDC paintDc = record ? record->hdc : nullptr;
    // The connections belong to view 0 and need the pin style from the boundary's descriptor;
    // without a draw record or a descriptor they are skipped. The connection being dragged is
    // handed over as well, so the renderer knows which one it is.
    if (view == 0 && record && root && root->boundary && root->boundary->descriptor) {
      if (HDC dc = paintDc ? paintDc : GetViewDC(0)) {
        DiagramRenderer renderer(dc, Instance(), root->boundary->descriptor->pinStyle);
        renderer.DrawConnectionsInRect(root, record->rect, DraggedConnection());
      }
      // A device context that came with the record belongs to its sender and is not released here.
      if (!paintDc)
        ReleaseViewDC(0);
    }
    if ((view == 0 || view == 2) && record) {
      if (paintDc)
        DrawCommentsInto(paintDc, &record->rect);
      else
        DrawComments(&record->rect);
    }
    // A paint in the middle of a drag renews part of the XOR feedback drawn for it: the
    // feedback goes again into the paint's own device context, which holds only the renewed
    // area, so that the drag's next XOR takes it away whole and leaves no trace.
    if (view == 0 && tracking_.State() == TrackState::DrawingConnection)
      DrawRubberLine(paintDc);
    if (paintDc && view == tracking_.View())
      DrawTrackingFeedback(paintDc);
    return;
  }
  if (level > 2 || drawSuppressed_)
    return;
  // View 1 passes the paint on without a test, and so do the others when automatic scrolling is
  // not allowed. Otherwise only components whose mark rectangle meets the painted area are asked
  // to draw.
  if (view == 1 || !IsAllowed(kRestrictAutoScroll)) {
    SendDown(*msg);
    return;
  }
  // An invalid view gets an empty rectangle, which never intersects anything. Rectangles that
  // merely touch do not count either: a mark ending at x = 20 is not drawn for an area that starts
  // there.
  RECT mark = ValidView(view) ? MappedRect(view, View(view).markRect) : RECT{};
  RECT common{};
  if (record && IntersectRect(&common, &mark, &record->rect))
    SendDown(*msg);
}

void CElemObjectUIEdit::AfterPaint(GUIMESSAGE* msg) {
  const int view = msg->intParam;
  if (GetLevel() != 0 || IsRunningApplicationView(view) || !msg->vpParam)
    return;
  // The painted area is copied and each selection record is tested against it, so frames outside
  // the area are not drawn again. Records without a pick id or with an empty rectangle have no
  // frame to renew.
  const RECT paint = *static_cast<const RECT*>(msg->vpParam);
  for (SelectionRecord& record : selection_) {
    RECT common{};
    if (record.view != view || record.pickId == 0 || IsRectEmpty(&record.rect) ||
        !IntersectRect(&common, &record.rect, &paint))
      continue;
    // The frame is drawn from a copy, so the rectangle stored in the selection cannot be changed
    // by the call.
    RECT r = record.rect;
    DrawMarkFrame(view, &r, record.flags, true);
  }
  if (view == 0) {
    DrawConnectionMarks(false);
    DrawPinMarks(false);
    DrawCommentMarks(false, &paint);
  }
  // The tab order badges belong to view 1 and are asked for after each paint while that mode is
  // on, whichever view was painted.
  if (tracking_.State() == TrackState::TabOrder)
    SendDown(GUIMESSAGE{GUIMSG_BADGES, nullptr, 1, nullptr});
}

void CElemObjectUIEdit::CursorQuery(GUIMESSAGE* msg) {
  const int view = msg->intParam;
  // The mouse position arrives in the sender field, in the scrolled coordinates of the view, and
  // may be null. Without it there is neither automatic scrolling nor a hit test, but the cursor is
  // still updated.
  const auto* point = static_cast<const POINT*>(msg->pSender);
  if (tracking_.State() != TrackState::RubberBand && tracking_.State() != TrackState::DrawingConnection)
    ReportSelectionRect(view);
  const int level = GetLevel();
  if (level == 0) {
    HWND window = GetHwnd(view);
    const bool scrolls =
        IsAllowed(kRestrictAutoScroll) && window && point && AutoScrollsIn(tracking_.State(), view);
    if (scrolls) {
      RECT r{};
      GetClientRect(window, &r);
      // The client area is brought into the coordinates of the point: zoom taken out, a margin of
      // 10 taken off, scroll position added. An 800 by 600 window at zoom 2/1 gives 400 by 300, so
      // unscrolled the quiet zone runs from 10 to 390 and from 10 to 290; outside it scrolling
      // starts.
      const int multiplier = view == 0 ? ZoomMultiplier() : 1, divisor = view == 0 ? ZoomDivisor() : 1;
      r = RECT{r.left * divisor / multiplier, r.top * divisor / multiplier, r.right * divisor / multiplier,
               r.bottom * divisor / multiplier};
      InflateRect(&r, -10, -10);
      OffsetRect(&r, GetScrollPos(window, SB_HORZ), GetScrollPos(window, SB_VERT));
      if (!PtInRect(&r, *point))
        tracking_.StartAutoScroll(view);
      else
        tracking_.StopAutoScroll();
    } else {
      // Scrolling begun by a drag also has to end when the state or the restrictions no longer
      // call for it, even if the mouse never came back inside.
      tracking_.StopAutoScroll();
    }
  }
  if (level > 0)
    return;
  std::string text;
  if (point && (tracking_.State() == TrackState::Idle || tracking_.State() == TrackState::MovingDiagramPin ||
                tracking_.State() == TrackState::DrawingConnection)) {
    std::vector<PickListEntry> entries = PickAndHitTest(view, RECT{point->x, point->y, point->x, point->y}, point);
    // A rectangle without extent at the mouse position picks what lies under it. The hover list is
    // emptied before the picks are forwarded, so nothing from the previous position remains in it.
    hoverList_.clear();
    ForwardPickList(view, entries);
    if (tracking_.State() == TrackState::Idle)
      text = TooltipText();
  }
  // While a connection is drawn the tooltip stays as it is; other drags clear it.
  if (tracking_.State() != TrackState::DrawingConnection) {
    // `copy` returns the number of characters it took, at most one less than the buffer holds, and
    // the terminator goes right behind them. Long texts are cut off and an empty text clears the
    // tooltip.
    tooltip_[text.copy(tooltip_, sizeof tooltip_ - 1)] = '\0';
    if (HWND window = GetHwnd(view))
      SendMessageA(window, HM_TOOLTIP, reinterpret_cast<WPARAM>(tooltip_), 0);
  }
  UpdateCursor(view);
}

void CElemObjectUIEdit::TransformMessage(GUIMESSAGE* msg) {
  const int view = msg->intParam;
  const auto* transform = static_cast<const ViewTransform*>(msg->vpParam);
  if (!ValidView(view) || !transform)
    return;
  // Without a sender at level 0 the transform is meant for the selection, and only its translation
  // in column 3 is used. The casts cut towards zero, so 2.7 moves by 2 and -2.7 by -2; any
  // rotation is ignored here.
  if (!msg->pSender && !selectedInParent_ && GetLevel() == 0) {
    MoveSelectionBy(view, POINT{static_cast<LONG>(transform->m[0][3]), static_cast<LONG>(transform->m[1][3])});
    return;
  }
  TransformOwnView(view, transform);
}

void CElemObjectUIEdit::MoveSelectionBy(int view, POINT offset) {
  RECT u{};
  // The whole selection moves or none of it does. If the left edge of the union is at 3 and the
  // offset is -5, it would land at -2, so there is a beep and no move; the right and bottom are
  // not limited here.
  if (SelectionUnion(view, true, &u)) {
    OffsetRect(&u, offset.x, offset.y);
    if (u.left >= 0 && u.top >= 0)
      MoveMarked(view, offset);
    else
      MessageBeep(static_cast<UINT>(-1));
  }
  ReportSelectionRect(view);
}

void CElemObjectUIEdit::TransformOwnView(int view, const ViewTransform* transform) {
  ViewPlacement& placement = View(view).placement;
  if (!placement.object || !placement.current)
    return;
  // The old place has to be taken before any transform changes, since it is erased and invalidated
  // further down.
  const RECT before = MappedOwnRect(view);
  // The old transform is copied because the composition writes its result into the same object it
  // reads from.
  const ViewTransform oldObject = *placement.object;
  tolq::ComposeTransform(placement.object, transform, &oldObject);
  // With this flag set the turn or scaling takes effect in view 1 but the translation goes back to
  // its old values, so the panel stays where it was.
  if (view == 1 && (GetObjectFlags() & kSelectionNotMovedView1))
    for (int row = 0; row < 3; ++row)
      placement.object->m[row][3] = oldObject.m[row][3];
  // `current` is the base transform combined with the object's own; without a base the object's
  // transform is used as it is. It must be renewed before the mapped rectangles below are asked
  // for.
  if (placement.base)
    tolq::ComposeTransform(placement.current, placement.base, placement.object);
  else
    *placement.current = *placement.object;
  ComponentNode* rootNode = DiagramRecord();
  // The node turns with the diagram view and takes the place the view gives it.
  if (view == 0 && rootNode)
    rootNode->rotation = OrientationOf(*placement.current);
  if (view != 1 && rootNode)
    rootNode->rect = MappedRect(0, GetPlacement(0)->rect);
  // The print view takes only its new place; its picks are left as they are.
  if (view == 0) {
    RefreshViewZeroPicks(innerFace_ && !selectedInParent_);
  } else if (view == 1) {
    SetSelectionHandles(view);
    ShowPickSegment(view, selectedInParent_ || Container(0).active);
  }
  if (view == 1) {
    RECT mapped = MappedOwnRect(1);
    SendUp(GUIMESSAGE{GUIMSG_PANELRECT, nullptr, GetPickSegmentId(1), &mapped});
  }
  if (selectedInParent_) {
    SelectionRecord record = OwnSelectionRecord(view);
    SendUp(GUIMESSAGE{GUIMSG_SELECT, nullptr, view, &record});
  }
  // The components hear of the changed view before the old place is erased and again after.
  const GUIMESSAGE changed{GUIMSG_VIEWCHANGED, nullptr, view, nullptr};
  SendDown(changed);
  HWND window = GetHwnd(view);
  // Without a window there is nothing to erase or invalidate, yet the components still get the
  // message twice and the selection is still reported.
  if (!window) {
    SendDown(changed);
    ReportSelectionRect(view);
    return;
  }
  // The old place is painted again with the pins' zone in views 0 and 2, the new one with
  // it in view 0 only; the diagram view's places are painted in the print view as well.
  const int oldGrow = view == 1 ? 1 : kSymbolPinZone;
  const int newGrow = view == 0 ? kSymbolPinZone : 1;
  if (selectedInParent_) {
    RECT left = before;
    InflateRect(&left, oldGrow, oldGrow);
    RECT container{-1, -1, -1, -1};  // none: the whole place is erased
    // Only view 1 has a container window whose area must be spared. Its rectangle is converted
    // from the screen to the view's scrolled coordinates, the same ones `left` is in.
    if (HWND own = GetContainerWindowHandle(); view == 1 && own && IsWindow(own)) {
      GetWindowRect(own, &container);
      MapWindowPoints(HWND_DESKTOP, window, reinterpret_cast<POINT*>(&container), 2);
      OffsetRect(&container, GetScrollPos(window, SB_HORZ), GetScrollPos(window, SB_VERT));
    }
    if (HDC dc = GetViewPaintDC(view)) {
      EraseLeftPlace(dc, window, view, left, container);
      ReleaseViewPaintDC(view, dc);
    }
  }
  SendDown(changed);
  // Both places are invalidated, the old one so that whatever lay beneath shows again, the new one
  // so that the component appears there.
  RECT oldPlace = before, newPlace = MappedOwnRect(view);
  InflateRect(&oldPlace, oldGrow, oldGrow);
  InflateRect(&newPlace, newGrow, newGrow);
  std::vector<HWND> windows{window};
  if (HWND print = view == 0 ? GetHwnd(2) : nullptr)
    windows.push_back(print);
  for (HWND target : windows) {
    // Each window has its own scroll position, so the offset is taken per target, and the loop
    // works on copies so that the second window starts from the unshifted places. A left edge at
    // 100 in a view scrolled by 30 becomes 70.
    const POINT scroll{GetScrollPos(target, SB_HORZ), GetScrollPos(target, SB_VERT)};
    for (RECT r : {oldPlace, newPlace}) {
      OffsetRect(&r, -scroll.x, -scroll.y);
      InvalidateViewRect(target, &r, FALSE);
    }
  }
  ReportSelectionRect(view);
}

// Collects the state of drag, hit test and keyboard in one plain record and lets ChooseCursor
// decide on that alone. A new influence on the cursor needs a field there and a line here.
void CElemObjectUIEdit::UpdateCursor(int view) {
  CursorSituation s;
  s.blocked = IsBlocked() != 0;
  s.externalDrag = screenDrag_.Active();
  s.validDropTarget = screenDrag_.Target() != nullptr;
  s.runModeView1 = view == 1 && GetRunMode() == 2;
  s.state = tracking_.State();
  s.ctrl = KeyHeld(VK_CONTROL);
  s.handle = hit_.handle;
  s.comment = hit_.commentCode != 0;
  s.ownCode = hit_.ownCode;
  s.pin = hit_.pinCode != 0;
  s.validEndPin = endPin_.valid;
  s.connection = hit_.connectionCode != 0;
  s.verticalSegment = hitSegmentVertical_;
  s.anyComponent = hit_.anyComponent;
  // The pin codes are ordered, with the outputs starting at kCodeOutputFirst, so a single
  // comparison tells the two kinds apart.
  s.startPinIsOutput = startPinCode_ >= kCodeOutputFirst;
  const CursorChoice choice = ChooseCursor(s);
  if (!choice.library && choice.id == 0)
    return;   // the component under the mouse keeps its own cursor
  HCURSOR cursor = choice.library ? LoadCursorA(tolq::ModuleInstance(), MAKEINTRESOURCEA(choice.id))
                                  : LoadCursorA(nullptr, MAKEINTRESOURCEA(choice.id));
  // If the chosen cursor cannot be loaded, the standard arrow is shown; a null handle would make
  // the cursor vanish.
  SetCursor(cursor ? cursor : LoadCursorA(nullptr, IDC_ARROW));
}

// Gives the visible client area in screen coordinates: the view's own, cut to that of its parent
// window. The result is empty when there is no window or when the two do not overlap.
RECT CElemObjectUIEdit::GetViewClipRect(int view) const {
  HWND window = GetHwnd(view);
  RECT r{};
  if (!window)
    return r;
  GetClientRect(window, &r);
  MapWindowPoints(window, nullptr, reinterpret_cast<POINT*>(&r), 2);
  if (HWND parent = GetParent(window)) {
    RECT within{};
    GetClientRect(parent, &within);
    MapWindowPoints(parent, nullptr, reinterpret_cast<POINT*>(&within), 2);
    IntersectRect(&r, &r, &within);
  }
  return r;
}

// ---------------------------------------------------------------------------------------
// View commands of the hosts
// ---------------------------------------------------------------------------------------
POINT CElemObjectUIEdit::ViewPointOfScreen(int view, const POINT* screen) {
  // Turns a screen point, or the present cursor position if none is given, into view coordinates.
  // Without a window the result is the origin, which callers cannot tell from a real 0,0.
  HWND window = GetHwnd(view);
  POINT p{};
  if (screen)
    p = *screen;
  else
    GetCursorPos(&p);
  if (!window)
    return POINT{};
  ScreenToClient(window, &p);
  const int multiplier = view == 0 ? std::max(ZoomMultiplier(), 1) : 1;
  const int divisor = view == 0 ? std::max(ZoomDivisor(), 1) : 1;
  // Zoom is taken out before the scroll position is added, because the latter counts in unzoomed
  // units. At zoom 3/2 a client x of 300 becomes 200, and with a scroll position of 50 it ends as
  // 250.
  p = POINT{p.x * divisor / multiplier, p.y * divisor / multiplier};
  return POINT{p.x + GetScrollPos(window, SB_HORZ), p.y + GetScrollPos(window, SB_VERT)};
}

// Reverses ViewPointOfScreen by undoing its steps in the opposite order: 250 less a scroll
// position of 50, times 3/2, is 300 again. Integer division loses remainders, so a client x of 301
// also comes back as 300.
POINT CElemObjectUIEdit::ScreenPointOfView(int view, POINT logical) {
  HWND window = GetHwnd(view);
  if (!window)
    return POINT{};
  // Only view 0 is zoomed. The lower limit of 1 keeps a zero zoom value from causing a division by
  // zero.
  const int multiplier = view == 0 ? std::max(ZoomMultiplier(), 1) : 1;
  const int divisor = view == 0 ? std::max(ZoomDivisor(), 1) : 1;
  POINT p{(logical.x - GetScrollPos(window, SB_HORZ)) * multiplier / divisor,
          (logical.y - GetScrollPos(window, SB_VERT)) * multiplier / divisor};
  ClientToScreen(window, &p);
  return p;
}

// Carries out a host's command for one view. Commands that start a mouse mode cancel the running
// one first, while delete, copy and cut are simply ignored unless the view is idle.
void CElemObjectUIEdit::ViewOperation(int view, int operation, void* data) {
  if (!ValidView(view))
    return;
  switch (operation) {
    case EDVIEW_ADDDIAGRAMINPUT:
    case EDVIEW_ADDDIAGRAMOUTPUT: {
      // The new diagram pin's box follows the mouse along the frame until a click places it.
      const ComponentRecord* root = RootRecord();
      if (!root || !root->boundary || !data)
        break;
      CancelTracking(view);
      const bool input = operation == EDVIEW_ADDDIAGRAMINPUT;
      // Seen from inside the diagram, a diagram input delivers a value to the components. Its pin
      // therefore takes an output code, and a diagram output takes an input code.
      SetStartPin(root->boundary, input ? kCodeOutputFirst : kCodeInputFirst, *static_cast<const int32_t*>(data));
      tracking_.SetCurrent(POINT{0, 0});
      tracking_.SetState(TrackState::AddingPin, view);
      ClipCursorToView(view);
      break;
    }
    case EDVIEW_COPYAREA:
      CancelTracking(view);
      tracking_.SetState(TrackState::AreaArmed, view);
      ClipCursorToView(view);
      break;
    case EDVIEW_INFOTEXT:
      if (SystemService* system = tolq::GetSystemService(); system && DiagramRecord()) {
        system->EditInfoText(DiagramRecord(), 0);
        NotifyHost(HM_CHANGED, kChangedGeneral, 0);
      }
      break;
    case EDVIEW_SYMBOL:
      if (SystemService* system = tolq::GetSystemService(); system && DiagramRecord()) {
        system->EditSymbol(DiagramRecord(), 0);
        RefreshSymbol();
      }
      break;
    case EDVIEW_IMPORTSYMBOL:
      ImportSymbol();
      break;
    case EDVIEW_PLACECOMPONENT:
      if (data)
        ArmPlacement(static_cast<const char*>(data));
      break;
    case EDVIEW_CANCEL: {
      CancelTracking(view);
      GUIMESSAGE cancel{GUIMSG_CANCEL, nullptr, 0, nullptr};
      SendGUIMessage(&cancel);
      break;
    }
    case EDVIEW_DELETE:
      if (tracking_.State() == TrackState::Idle)
        DeleteMarked(view);
      break;
    case EDVIEW_COPY:
      if (tracking_.State() == TrackState::Idle)
        CopyMarked(view);
      break;
    case EDVIEW_PASTE: {
      // At the cursor (the origin when it is outside the view), snapped; a copy of another
      // view keeps its places, moved a little.
      POINT p{};
      // The point stays 0,0 unless the cursor is inside the client area, so a paste from a menu or
      // the keyboard does not land outside the visible part.
      if (HWND window = GetHwnd(view)) {
        POINT cursor{};
        GetCursorPos(&cursor);
        ScreenToClient(window, &cursor);
        RECT client{};
        GetClientRect(window, &client);
        if (PtInRect(&client, cursor))
          p = ViewPointOfScreen(view, nullptr);
      }
      const Raster raster = Rasters().EffectiveSymbol();
      p = SnapToSymbolRaster(p, POINT{raster.x, raster.y}, false);
      int size = 0;
      SystemService* system = tolq::GetSystemService();
      // The stored value counts only if it is exactly the size of the 32-bit view number. A
      // missing or odd entry is treated like a copy from another view.
      const void* last = system ? system->GetNamedValue(kLastCopyViewName, &size) : nullptr;
      if (last && size == sizeof(int32_t) && *static_cast<const int32_t*>(last) == view)
        PasteMarked(p, true);
      else
        PasteMarked(kPasteElsewhereOffset, false);
      break;
    }
    case EDVIEW_COPYDIAGRAM:
      if (tracking_.State() == TrackState::Idle)
        CopyWholeDiagram();
      break;
    case EDVIEW_RASTERDIALOG:
      RasterDialog(view, false);
      break;
    case EDVIEW_CUT:
      if (tracking_.State() != TrackState::Idle)
        break;
      BeginProgress(kProgressCut);
      // Copying fills the first half of the progress display and deleting the second. The copy has
      // to come first because the deletion removes what it reads. Afterwards the range goes back
      // to 0 to 100 for the next operation that reports progress.
      progressFrom_ = 0, progressTo_ = 50;
      CopyMarked(view);
      progressFrom_ = 50, progressTo_ = 100;
      DeleteMarked(view);
      progressFrom_ = 0, progressTo_ = 100;
      EndProgress(kProgressCut);
      break;
    default:
      break;
  }
}

// To be called after the diagram's symbol has changed: view 0 takes the new symbol's rectangle
// before the host is told to refresh and that the diagram was modified.
void CElemObjectUIEdit::RefreshSymbol() {
  if (ComponentNode* rootNode = DiagramRecord())
    View(0).placement.rect = GetSymbolRect(*rootNode);
  NotifyHost(HM_REFRESHTOOL, 0, 0);
  NotifyHost(HM_CHANGED, kChangedGeneral, 0);
}

void CElemObjectUIEdit::ImportSymbol() {
  SystemService* system = tolq::GetSystemService();
  ComponentNode* rootNode = DiagramRecord();
  std::string path;
  // The file is asked for last and before anything is touched, so a cancelled dialog leaves the
  // old symbol whole.
  if (!system || !rootNode || !AskSymbolBitmap(&path))
    return;
  // The old bitmap is freed before the import puts a new one in its place. Clearing the pointer
  // ensures that a failed import does not leave a deleted handle in the symbol.
  if (rootNode->symbol && rootNode->symbol->bitmap) {
    DeleteObject(rootNode->symbol->bitmap);
    rootNode->symbol->bitmap = nullptr;
  }
  SetCursor(LoadCursorA(nullptr, IDC_WAIT));
  system->ImportSymbol(path.c_str(), rootNode);
  RefreshSymbol();
}

void CElemObjectUIEdit::ArmPlacement(const char* path) {
  EngineInstance* instance = Instance();
  if (!instance || !path)
    return;
  // The path is kept because the component is inserted only later, by a click. The file loaded
  // below serves for checking and for its placement, and is let go when this method returns.
  placementPath_ = path;
  instance->BeginModification();
  const std::optional<LoadedComponent> loaded = LoadComponentFile(path);
  if (!loaded)
    return;   // the file cannot be placed: nothing is said
  const ComponentRecord* diagram = loaded->instance->GetComponent(1);
  if (!MayInsert(loaded->instance.get(), diagram)) {
    ShowStringMessage(IDS_ED_NOT_COMPATIBLE, IDS_ED_INFO_CAPTION, MB_OK | MB_ICONINFORMATION);
    return;
  }
  // A minimized window is restored and the view brought to the front before the cursor is confined
  // to it; otherwise the user would have to aim at a window that is hidden.
  if (HWND window = GetHwnd(0)) {
    if (IsIconic(window))
      ShowWindow(window, SW_RESTORE);
    BringWindowToTop(window);
    UpdateWindow(window);
  }
  placementRect_ = loaded->placement;
  ClipCursorToView(0);
  tracking_.SetState(TrackState::PlaceArmed, 0);
}

void CElemObjectUIEdit::DropCopyBuffer(int view, const POINT* screen) {
  const POINT p = ViewPointOfScreen(view, screen);
  // This view inserts the copy directly and offers no replacement of a component under the point.
  if (view == SHELL_VIEW) {
    InsertComponentAt(p, true);
    NotifyHost(HM_CHANGED, kChangedGeneral, 0);
    return;
  }
  // In the diagram and print views a component under the point may be replaced by the copy
  // instead.
  const RECT at{p.x, p.y, p.x, p.y};
  std::vector<PickListEntry> entries = PickAndHitTest(view, at, &p);
  ForwardPickList(view, entries);
  // The old selection is cleared before the component under the point is selected, so that the
  // question about replacing refers to that component and not to an earlier one.
  if (!selection_.empty())
    UnmarkAll(view, kMarkAll, nullptr);
  SelectCycledAt(view, p, &entries);
  // When the request has been dealt with here, the insertion is skipped; otherwise the component
  // would be added a second time.
  if (ReplaceOnRequest(HandleHitNode()))
    return;
  InsertComponentAt(p, true);
  NotifyHost(HM_CHANGED, kChangedGeneral, 0);
}

void CElemObjectUIEdit::ApplyRestrictions(const struct ViewCommand& request, int bits) {
  // A drag in progress was begun under the old restrictions, so it is ended before the new ones
  // apply.
  CancelTracking(request.view);
  // Bits outside the mask keep their value. With 0110 stored, a mask of 0011 and a parameter of
  // 0001, the first step leaves 0100 and the result is 0101.
  restrictions_ = (restrictions_ & ~bits) | (request.param & bits);
  const ComponentRecord* root = RootRecord();
  // The outer diagram hands the same request to its sub-diagrams and rebuilds its picks once they
  // all have it. The sub-diagrams, at level 1, only renew their own picks and handles, so the
  // request does not spread further from here.
  if (GetLevel() == 0 && root) {
    // Every component with a diagram of its own takes the same restrictions.
    for (ComponentNode* node = root->firstNode; node && Instance(); node = node->next)
      if (node->kind == KIND_DIAGRAM)
        Instance()->SendToElement(node->elementId, &request);
    RebuildPicks();
  } else if (GetLevel() == 1) {
    // A face that handles its own picks gets its segment made anew; any other component only has
    // its handles set again. The pin picks are renewed in both cases.
    if (innerFace_ && !selectedInParent_)
      RecreatePickSegment(0);
    else
      SetSelectionHandles(0);
    SetSymbolPinPicks();
  }
}
