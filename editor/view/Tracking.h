// The mouse tracking of an editing view: the state of the drag under way, the points it
// runs between, the offset and the grabbed handle of a move or resize, and the auto-scroll
// timer that scrolls a view while a drag is held beyond its edge.
#pragma once
#include <windows.h>

#include <vector>

#include "EditSides.h"
#include "view/DragGeometry.h"

namespace tolq::editor {

// What the mouse is doing in the editing view.
enum class TrackState {
  Idle,
  RubberBand,
  RubberArmed,
  Moving,
  Pressed,
  Resizing,
  ResizeArmed,
  PressedDiagramPin,
  MovingDiagramPin,
  DrawingConnection,
  AddPinArmed,
  AddingPin,
  DraggingSegment,
  PlaceArmed,
  Placing,
  PressedCopy,
  Copying,
  Extent,
  AreaBand,
  AreaArmed,
  CommentEdit,
  TabOrder,
};

// Whether a drag in `state` scrolls `view` (0 the diagram, 1 the user interface) when the
// mouse is held beyond the view's edge.
bool AutoScrollsIn(TrackState state, int view);

// What the tracking needs from the editing view it serves.
class TrackingHost {
 public:
  // The window of a view while the element is the top level's editor, else null: only
  // there does a drag scroll.
  virtual HWND ScrollableViewWindow(int view) = 0;
  // Draws the XOR feedback of the drag under way once (drawing twice erases it).
  virtual void DrawTrackingFeedback() = 0;

 protected:
  ~TrackingHost() = default;
};

class Tracking {
 public:
  explicit Tracking(TrackingHost& host) : host_(host) {}
  // The process-wide auto-scroll timer must not outlive the tracking it points to.
  ~Tracking();
  Tracking(const Tracking&) = delete;
  Tracking& operator=(const Tracking&) = delete;

  TrackState State() const { return state_; }
  bool Is(TrackState state) const { return state_ == state; }
  // The view the drag runs in.
  int View() const { return view_; }
  void SetState(TrackState state) { state_ = state; }
  void SetState(TrackState state, int view) { state_ = state, view_ = view; }
  void SetView(int view) { view_ = view; }
  void Reset() { state_ = TrackState::Idle; }

  // Where the drag began and where the mouse is now (both in the view's units).
  POINT Anchor() const { return anchor_; }
  POINT Current() const { return current_; }
  void SetAnchor(POINT p) { anchor_ = p; }
  void SetCurrent(POINT p) { current_ = p; }
  // Anchor and current point both at `p`.
  void StartAt(POINT p) { anchor_ = current_ = p; }
  // How far the outlines of a moved selection stand from the selection.
  POINT DragOffset() const { return dragOffset_; }
  void SetDragOffset(POINT offset) { dragOffset_ = offset; }
  // The anchor minus the selection's top-left corner when a move starts.
  POINT MoveGrab() const { return moveGrab_; }
  void SetMoveGrab(POINT grab) { moveGrab_ = grab; }
  // The handle a resize holds and the size of the component it belongs to.
  HandleCode GrabbedHandle() const { return grabbedHandle_; }
  SIZE GrabbedSize() const { return grabbedSize_; }
  // A resize of the view's resizable records (`sizes`) by the handle `handle` of `grabbed`,
  // pressed at `p`: the handle and the grabbed size are held, the limits of the records'
  // sizes computed, and the drag starts on the grabbed edge or corner nearest `p`.
  void BeginResize(const std::vector<RECT>& sizes, const RECT& grabbed, HandleCode handle, POINT p);
  // An offset of the grabbed handle against the anchor, held within the resize's limits.
  POINT ClampResize(POINT offset) const { return resizeLimits_.Clamp(offset); }
  // The area the XOR outlines of a drag have covered (in the view's units), so that the end
  // of the drag paints it again: a paint or a window over the view that came between two XOR
  // draws would otherwise leave a piece of an outline behind.
  void AddToTrail(const RECT& outline);
  // The trail so far, which starts empty again.
  RECT TakeTrail();

  // The drag of the frame's extent by the handle `handleCode` (its right edge, its bottom edge
  // or its corner), which starts at `handlePoint`; following the mouse to `p` puts the handle
  // where that edge or corner goes.
  void BeginExtent(int handleCode, POINT handlePoint, int view);
  void FollowExtent(POINT p);

  // The auto-scroll timer of `view` (one for the whole process: starting it for another
  // tracking stops that one's).
  void StartAutoScroll(int view);
  void StopAutoScroll();
  bool AutoScrolling() const;
  // One tick: while the drag scrolls the view and the cursor is beyond its edge, the view
  // scrolls a line that way, the feedback is drawn again and a mouse move is posted.
  void AutoScrollStep();

 private:
  static void CALLBACK AutoScrollTimerProc(HWND, UINT, UINT_PTR, DWORD);

  TrackingHost& host_;
  TrackState state_ = TrackState::Idle;
  int view_ = 0;
  POINT anchor_{}, current_{};
  POINT dragOffset_{};
  POINT moveGrab_{};
  HandleCode grabbedHandle_ = HandleCode::None;
  SIZE grabbedSize_{};
  ResizeLimits resizeLimits_;
  RECT trail_{};
  int extentHandle_ = 0;
};

}  // namespace tolq::editor
