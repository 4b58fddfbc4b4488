#include "view/Tracking.h"

#include <iterator>
#include <utility>

#include "view/DragGeometry.h"

namespace tolq::editor {
namespace {

// The states whose drags scroll a view when held beyond its edge: in the diagram the moves,
// pin and segment drags, a connection being drawn and the extent; in the user interface the
// moves, a resize and the tab order.
struct StateTraits {
  TrackState state;
  bool scrollsView0;
  bool scrollsView1;
};
constexpr StateTraits kScrollingStates[] = {
    {TrackState::Moving, true, true},
    {TrackState::Resizing, false, true},
    {TrackState::MovingDiagramPin, true, false},
    {TrackState::DrawingConnection, true, false},
    {TrackState::AddingPin, true, false},
    {TrackState::DraggingSegment, true, false},
    {TrackState::Copying, true, true},
    {TrackState::Extent, true, false},
    {TrackState::TabOrder, false, true},
};

// The auto-scroll timer is a thread timer without a window; it remembers the tracking it
// serves and the view it scrolls.
struct AutoScrollTimer {
  UINT_PTR id = 0;
  Tracking* tracking = nullptr;
  int view = 0;
};
AutoScrollTimer g_autoScroll;
constexpr UINT kAutoScrollPeriod = 50;

}  // namespace

bool AutoScrollsIn(TrackState state, int view) {
  for (const StateTraits& traits : kScrollingStates)
    if (traits.state == state)
      return view == 0 ? traits.scrollsView0 : view == 1 && traits.scrollsView1;
  return false;
}

// The union leaves an empty rectangle out, so the first outline starts the trail.
void Tracking::AddToTrail(const RECT& outline) { UnionRect(&trail_, &trail_, &outline); }

RECT Tracking::TakeTrail() { return std::exchange(trail_, RECT{}); }

void Tracking::BeginExtent(int handleCode, POINT handlePoint, int view) {
  StartAt(handlePoint);
  extentHandle_ = handleCode;
  SetState(TrackState::Extent, view);
}

void Tracking::FollowExtent(POINT p) { current_ = ExtentHandlePoint(extentHandle_, p, anchor_); }

void Tracking::BeginResize(const std::vector<RECT>& sizes, const RECT& grabbed, HandleCode handle, POINT p) {
  grabbedHandle_ = handle;
  grabbedSize_ = SIZE{grabbed.right - grabbed.left, grabbed.bottom - grabbed.top};
  resizeLimits_ = ComputeResizeLimits(sizes, grabbed, handle);
  StartAt(ResizeAnchor(grabbed, handle, p));
}

Tracking::~Tracking() {
  if (g_autoScroll.tracking == this)
    StopAutoScroll();
}

void Tracking::StartAutoScroll(int view) {
  if (g_autoScroll.id && g_autoScroll.tracking == this && g_autoScroll.view == view)
    return;
  StopAutoScroll();
  g_autoScroll = AutoScrollTimer{SetTimer(nullptr, 0, kAutoScrollPeriod, AutoScrollTimerProc), this, view};
}

void Tracking::StopAutoScroll() {
  if (g_autoScroll.id)
    KillTimer(nullptr, g_autoScroll.id);
  g_autoScroll = AutoScrollTimer{};
}

bool Tracking::AutoScrolling() const { return g_autoScroll.id != 0 && g_autoScroll.tracking == this; }

void CALLBACK Tracking::AutoScrollTimerProc(HWND, UINT, UINT_PTR id, DWORD) {
  if (g_autoScroll.tracking && g_autoScroll.id == id)
    g_autoScroll.tracking->AutoScrollStep();
}

void Tracking::AutoScrollStep() {
  const int view = g_autoScroll.tracking == this ? g_autoScroll.view : view_;
  if (!AutoScrollsIn(state_, view))
    return;
  HWND window = host_.ScrollableViewWindow(view);
  if (!window)
    return;
  POINT p{};
  GetCursorPos(&p);
  ScreenToClient(window, &p);
  RECT client{};
  GetClientRect(window, &client);
  const ScrollLines lines = AutoScrollLines(p, client);
  if (!lines.horizontal && !lines.vertical)
    return;
  host_.DrawTrackingFeedback();
  if (lines.horizontal)
    SendMessageA(window, WM_HSCROLL, lines.horizontal < 0 ? SB_LINELEFT : SB_LINERIGHT, 0);
  if (lines.vertical)
    SendMessageA(window, WM_VSCROLL, lines.vertical < 0 ? SB_LINEUP : SB_LINEDOWN, 0);
  host_.DrawTrackingFeedback();
  PostMessageA(window, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(p.x, p.y));
}

}  // namespace tolq::editor
