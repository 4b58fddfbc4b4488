// GUI messages and component reports of the editing view that change its own state: resizing
// the sub-diagram by a handle, breakpoints and watch points, the transforms stored for the
// rotation menu, the pending replacement, scale resets and the panels of view 1.
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "EditorRes.h"
#include "ElemObjectUIEdit.h"
#include "framework/EngineServices.h"
#include "base/Handles.h"
#include "engine/include/TolqMessages.h"
#include "framework/ViewTransform.h"

using namespace tolq::editor;

namespace {

// The rectangle `r` moved by the handle by `offset` (the other handles move nothing).
RECT ResizedByHandle(RECT r, HandleCode handle, POINT offset) {
  // The result is not normalised: {10, 10, 50, 40} moved at TopLeft by {5, -3} becomes {15, 7, 50,
  // 40}, while the left edge moved by 60 would lie right of the right edge.
  switch (handle) {
    case HandleCode::LeftEdge: r.left += offset.x; break;
    case HandleCode::RightEdge: r.right += offset.x; break;
    case HandleCode::TopEdge: r.top += offset.y; break;
    case HandleCode::BottomEdge: r.bottom += offset.y; break;
    case HandleCode::BottomLeft: r.left += offset.x, r.bottom += offset.y; break;
    case HandleCode::BottomRight: r.right += offset.x, r.bottom += offset.y; break;
    case HandleCode::TopLeft: r.left += offset.x, r.top += offset.y; break;
    case HandleCode::TopRight: r.right += offset.x, r.top += offset.y; break;
    default: break;
  }
  return r;
}

// Writes two opposite corners as x, y, z triples. The z range 0 to 1 is the same for every
// rectangle, so two boxes built here differ only in x and y.
void BoxCorners(const RECT& r, float out[6]) {
  out[0] = static_cast<float>(r.left), out[1] = static_cast<float>(r.top), out[2] = 0.0f;
  out[3] = static_cast<float>(r.right), out[4] = static_cast<float>(r.bottom), out[5] = 1.0f;
}

POINT ScrollOf(HWND window) { return POINT{GetScrollPos(window, SB_HORZ), GetScrollPos(window, SB_VERT)}; }

}  // namespace

// Turns the handle's movement into a box transform from the old rectangle to the new one and
// composes it with the object part of the placement. The new placement is then reported up and
// down before the window is repainted.
void CElemObjectUIEdit::ResizeByHandle(const GUIMESSAGE* msg) {
  const int view = msg->intParam;
  const auto* offset = static_cast<const POINT*>(msg->pSender);
  const auto* request = static_cast<const ResizeRequest*>(msg->vpParam);
  // The request must name the view's own pick segment, and an empty own rectangle is refused
  // because it has no extent to scale from.
  if (!ValidView(view) || !offset || !request || !selectedInParent_ || request->pickId != GetPickSegmentId(view) ||
      IsRectEmpty(&ownRects_[view]))
    return;
  ViewPlacement& placement = View(view).placement;
  if (!placement.object || !placement.current)
    return;
  // Taken before the transform changes, since the wipe and the invalidation below still need the
  // old place.
  const RECT before = MappedOwnRect(view);
  const RECT after = ResizedByHandle(before, static_cast<HandleCode>(request->handle), *offset);
  float from[6], to[6];
  BoxCorners(before, from);
  BoxCorners(after, to);
  ViewTransform box{};
  tolq::SetBoxTransform(&box, from, to);
  // The composition writes into placement.object, so its old value has to be read from a copy.
  const ViewTransform oldObject = *placement.object;
  tolq::ComposeTransform(placement.object, &box, &oldObject);
  // With this flag the selection in view 1 changes its size only: the translation column is
  // cleared again and the scale stays.
  if (view == 1 && (GetObjectFlags() & kSelectionNotMovedView1))
    for (int row = 0; row < 3; ++row)
      placement.object->m[row][3] = 0.0;
  // The current transform is base and object composed, or the object part alone when there is no
  // base.
  if (placement.base)
    tolq::ComposeTransform(placement.current, placement.base, placement.object);
  else
    *placement.current = *placement.object;
  SetSelectionHandles(view);
  ShowPickSegment(view, 1);
  if (view == 0 && innerFace_) {
    SetSelectionHandles(0);
    SetSymbolPinPicks();
  }
  if (view == 1) {
    RECT mapped = MappedOwnRect(1);
    SendUp(GUIMESSAGE{GUIMSG_PANELRECT, nullptr, GetPickSegmentId(1), &mapped});
  }
  SelectionRecord record = OwnSelectionRecord(view);
  SendUp(GUIMESSAGE{GUIMSG_SELECT, nullptr, view, &record});
  SendDown(GUIMESSAGE{GUIMSG_VIEWCHANGED, nullptr, view, nullptr});
  HWND window = GetHwnd(view);
  if (!window)
    return;
  // The old place is wiped with the window's background, then old and new are painted again.
  RECT old = before;
  InflateRect(&old, 1, 1);
  if (HDC dc = GetViewPaintDC(view)) {
    // The class value may be a system colour index plus one instead of a brush handle, and
    // FillRect accepts both. With zero nothing is wiped.
    if (auto brush = reinterpret_cast<HBRUSH>(GetClassLongPtrA(window, GCLP_HBRBACKGROUND)))
      FillRect(dc, &old, brush);
    ReleaseViewPaintDC(view, dc);
  }
  const RECT mappedAfter = MappedOwnRect(view);
  RECT both{};
  UnionRect(&both, &before, &mappedAfter);
  const POINT scroll = ScrollOf(window);
  // The rectangles are in scrolled coordinates, the invalidation in window ones: with a horizontal
  // scroll position of 30, left 100 becomes 70.
  OffsetRect(&both, -scroll.x, -scroll.y);
  InflateRect(&both, 1, 1);
  InvalidateViewRect(window, &both, FALSE);
}

void CElemObjectUIEdit::RemoveWatchesAsked() {
  if (ShowStringMessage(IDS_ED_REMOVE_ALL_WATCHES, IDS_ED_CAPTION, MB_YESNO | MB_ICONQUESTION) != IDYES)
    return;
  watchPoints_.Clear();
  if (HWND window = GetHwnd(0))
    InvalidateViewRect(window, nullptr, TRUE);
}

// The records are read as an array of kViewCount entries, the shape in which ReportViewRecords
// sends them. Values are copied, and a view without an object part keeps what was stored before.
void CElemObjectUIEdit::StoreObjectTransforms(const ViewPlacement* records) {
  if (!records)
    return;
  for (int view = 0; view < kViewCount; ++view)
    if (records[view].object)
      storedTransforms_[view] = *records[view].object;
}

void CElemObjectUIEdit::ResetViewScale(int view) {
  if (!ValidView(view))
    return;
  ViewPlacement& placement = View(view).placement;
  // Just the diagonal is set to 1, so the translation and the other entries stay as they are.
  if (placement.object)
    for (int i = 0; i < 4; ++i)
      placement.object->m[i][i] = 1.0;
  if (placement.base) {
    // The change goes through the element's own GUI input, on the same path as a change announced
    // from outside.
    GUIMESSAGE changed{GUIMSG_VIEWCHANGED, nullptr, view, nullptr};
    IN_GUIMessage(&changed);
  }
}

void CElemObjectUIEdit::AnnounceEditorPanel(int index, GUIMESSAGE* msg) {
  const bool first = index == 0;
  const int level = GetLevel();
  short messageLevel = 0;
  if (msg->vpParam)
    std::memcpy(&messageLevel, msg->vpParam, sizeof messageLevel);
  // The base class stores the container and routes the message before the steps below add to it.
  CElemObjectUIEditRun::OnEditInput0(msg);
  if (first && msg->vpParam && messageLevel == level && level == 2) {
    // The panel's own area in view 1 is picked as a whole and marked as the element's.
    const RECT own = ownRects_[1];
    // The outline is closed by repeating its first corner, hence five points for four corners.
    const POINT outline[5] = {{own.left, own.top}, {own.right, own.top}, {own.right, own.bottom},
                              {own.left, own.bottom}, {own.left, own.top}};
    SetPickPolygon(1, 1, FM_OUTLINE, 5, outline);
    View(1).markRect = own;
    RECT reported = own;
    SendUp(GUIMESSAGE{GUIMSG_MARKRECT, nullptr, 1, &reported});
  }
  // At level 1 the panel becomes active whatever level the message carries. The base class does
  // this for message levels 1 and 2, and adopts the flags for 2 alone.
  if (level == 1) {
    ActivateContainer(index);
    AdoptObjectFlags(first ? kPanel1Flags : kPanel2Flags);
  }
}
