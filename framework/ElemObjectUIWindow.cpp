/*
 * Keeps a real control window lined up with an element's logical rectangle. SetObjectWindow adopts
 * the control, enters it in the window map and subclasses it; after that, GUI messages drive its
 * placement, its moves between containers and its z-order, and a run-mode change places it anew.
 * TargetRect is the calculation shared by both placing methods. It works with inclusive right and
 * bottom edges, so sizes need one added. While editing, OnDraw also paints grey where the control
 * sticks out of its container.
 */
#include "ElemObjectUIWindow.h"

#include <cstdio>
#include <cstring>

#include "base/NumberText.h"
#include "SubclassRegistry.h"
#include "WindowMap.h"

namespace {

constexpr char kWindowVersion[] = "Version 01.0003";
constexpr UINT kZOrderOnly = SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE;

// The child of `parent` that stands n-th from the top (counting from 1), or the last one
// when there are fewer.
HWND NthChildFromTop(HWND parent, int n) {
  // GW_CHILD gives the topmost child and GW_HWNDNEXT goes down. With A, B, C from the top, n = 2
  // gives B, n = 9 gives C, and 1 or less gives A.
  HWND child = GetWindow(parent, GW_CHILD);
  for (int i = 1; child && i < n; ++i) {
    HWND next = GetWindow(child, GW_HWNDNEXT);
    if (!next)
      break;
    child = next;
  }
  return child;
}

bool IsChildWindow(HWND window) { return (GetWindowLongA(window, GWL_STYLE) & WS_CHILD) != 0; }

bool IsOnlyRectangle(const RECT& result, const RECT& from) {
  // SubtractRect hands back the first rectangle unchanged when the rest would not be one
  // rectangle, for instance when W sticks out on both sides. That result and an empty one are
  // refused.
  return !IsRectEmpty(&result) && !EqualRect(&result, &from);
}

// A window's rectangle in its parent's client coordinates (screen without parent), right
// and bottom inclusive.
RECT CurrentRect(HWND window) {
  RECT r{};
  GetWindowRect(window, &r);
  if (HWND parent = GetParent(window))
    MapWindowPoints(HWND_DESKTOP, parent, reinterpret_cast<POINT*>(&r), 2);
  // GetWindowRect has exclusive edges; subtracting one makes the result comparable with
  // TargetRect.
  r.right -= 1;
  r.bottom -= 1;
  return r;
}

}  // namespace

int PartsOutsideContainer(const RECT& w, const RECT& c, RECT out[2]) {
  RECT common;
  if (!IntersectRect(&common, &w, &c)) {
    out[0] = w;
    return 1;
  }
  if (EqualRect(&common, &w))
    return 0;
  int n = 0;
  // Stretching C to W's full height isolates the left or right strip. W {0,0,100,50} and C
  // {20,10,200,200} give columns {20,0,200,50} and the part {0,0,20,50}; the rows below then give
  // {0,0,100,10}. The two parts may share a corner.
  const RECT columns{c.left, w.top, c.right, w.bottom};
  RECT part;
  if (SubtractRect(&part, &w, &columns) && IsOnlyRectangle(part, w))
    out[n++] = part;
  const RECT rows{w.left, c.top, w.right, c.bottom};
  if (SubtractRect(&part, &w, &rows) && IsOnlyRectangle(part, w))
    out[n++] = part;
  return n;
}

CElemObjectUIWindow::~CElemObjectUIWindow() {
  badge_.reset();
  for (int view = 0; view < kViewCount; ++view) {
    HWND window = View(view).objectWindow;
    // A parent may have destroyed the control already, so the handle is tested first. The map
    // entry is removed even for a dead window, since it was made for this element.
    if (window && IsWindow(window))
      DestroyWindow(window);
    if (window)
      HwndMapRemove(window);
    View(view).objectWindow = nullptr;
  }
}

int CElemObjectUIWindow::DestroyObjectWindow() {
  HWND window = View(SHELL_VIEW).objectWindow;
  if (window && IsWindow(window))
    DestroyWindow(window);
  if (window)
    HwndMapRemove(window);
  View(SHELL_VIEW).objectWindow = nullptr;
  // Cleared after DestroyWindow, so PreviousProc still answers while the window receives its last
  // messages.
  previousProc_ = nullptr;
  return 0;
}

HWND CElemObjectUIWindow::GetObjectWindow(int view) const {
  return ValidView(view) ? View(view).objectWindow : nullptr;
}

void CElemObjectUIWindow::SetObjectWindow(HWND window, const RECT* rect, int view) {
  if (!ValidView(view))
    return;
  View(view).objectWindow = window;
  // A null rect keeps the logical rectangle set earlier.
  if (rect)
    View(view).objectRect = *rect;
  if (window) {
    HwndMapAdd(window, this);
    previousProc_ = SubclassWindowClass(window, 1);
    OnRunMode(GetRunMode());
  }
  if (GetContainerWindow()) {
    HWND own = View(SHELL_VIEW).objectWindow;
    // SetWindowPos inserts behind the given window, so position 3 means behind the second child
    // from the top. Positions 0 and 1 both go to the top, and a window cannot be put behind
    // itself.
    if (own && zOrder_ <= 1)
      SetWindowPos(own, HWND_TOP, 0, 0, 0, 0, kZOrderOnly);
    else if (own)
      if (HWND after = NthChildFromTop(GetContainerWindow(), zOrder_ - 1); after && after != own)
        SetWindowPos(own, after, 0, 0, 0, 0, kZOrderOnly);
  }
}

// ---------------------------------------------------------------------------------------
// Placement
// ---------------------------------------------------------------------------------------
RECT CElemObjectUIWindow::TargetRect(int view, bool keep) const {
  const ViewData& v = View(view);
  RECT r = MappedRect(view, v.objectRect);
  const HWND parent = GetParent(v.objectWindow);
  const HWND container = GetContainerWindow();
  // In these cases the mapped rectangle counts from the parent's top left corner instead of the
  // host's client area.
  const bool relativeToParent =
      view == SHELL_VIEW && ((container && GetRunMode() == 2) || (parent && parent != v.host));
  if (relativeToParent) {
    RECT parentRect{};
    if (parent)
      GetWindowRect(parent, &parentRect);
    // Goes to screen coordinates, from which the conversion to the parent's client area starts.
    // With the parent window at x = 300 and its client area at 302, a left edge of 10 becomes 310
    // and ends as 8.
    OffsetRect(&r, parentRect.left, parentRect.top);
  } else if (parent || keep) {
    MapWindowPoints(v.host, HWND_DESKTOP, reinterpret_cast<POINT*>(&r), 2);
  }
  if (parent)
    MapWindowPoints(HWND_DESKTOP, parent, reinterpret_cast<POINT*>(&r), 2);
  // While editing without a container the control follows the host's scrolling: left 100 with a
  // scroll position of 40 gives 60.
  if (GetRunMode() == 1 && !container)
    OffsetRect(&r, -GetScrollPos(v.host, SB_HORZ), -GetScrollPos(v.host, SB_VERT));
  return r;
}

void CElemObjectUIWindow::PlaceObjectWindow(int view) {
  if (!ValidView(view) || !IsWindow(View(view).objectWindow))
    return;
  const HWND window = View(view).objectWindow;
  const RECT r = TargetRect(view, false);
  const RECT current = CurrentRect(window);
  // Inclusive edges 10 and 109 mean a width of 100, hence the added one. An unchanged rectangle
  // causes no move.
  if (!EqualRect(&r, &current))
    MoveWindow(window, r.left, r.top, r.right - r.left + 1, r.bottom - r.top + 1, FALSE);
}

void CElemObjectUIWindow::KeepObjectWindowPlaced(int view) {
  if (!ValidView(view) || !IsWindow(View(view).objectWindow))
    return;
  const HWND window = View(view).objectWindow;
  const RECT r = TargetRect(view, true);
  const RECT current = CurrentRect(window);
  // Unlike PlaceObjectWindow, a difference in size alone moves nothing here; a changed corner
  // applies the new size as well.
  if (r.left != current.left || r.top != current.top)
    MoveWindow(window, r.left, r.top, r.right - r.left + 1, r.bottom - r.top + 1, FALSE);
}

void CElemObjectUIWindow::ToBottom() {
  if (HWND own = View(SHELL_VIEW).objectWindow; own && IsWindow(own))
    SetWindowPos(own, HWND_BOTTOM, 0, 0, 0, 0, kZOrderOnly);
}

// Moves the view-1 window into `container` (null: no parent), places it and puts it at
// the bottom of the z-order.
void CElemObjectUIWindow::Reparent(HWND container) {
  HWND own = View(SHELL_VIEW).objectWindow;
  // The parent must change first, because TargetRect converts to the coordinates of the parent the
  // window has at that moment.
  SetParent(own, container);
  PlaceObjectWindow(SHELL_VIEW);
  ToBottom();
}

// ---------------------------------------------------------------------------------------
// Messages
// ---------------------------------------------------------------------------------------
void CElemObjectUIWindow::OnStandardMessage(BSTMESSAGE* msg) {
  // OnRunMode is called for the display-mode message alone, and a zero answer stops the placing
  // and drawing below.
  if (msg->Message != STDMSG_DISPLAYMODE || !OnRunMode(GetRunMode()))
    return;
  GUIMESSAGE place{GUIMSG_VIEWCHANGED, nullptr, SHELL_VIEW, nullptr};
  // Sent through the virtual handler, so a component's override sees the placement too.
  OnGUIMessage(&place);
  HWND own = View(SHELL_VIEW).objectWindow;
  if (own && IsWindowVisible(own)) {
    ShowWindow(own, SW_SHOW);
    RECT client{};
    GetClientRect(GetHwnd(SHELL_VIEW), &client);
    OnDraw(SHELL_VIEW, nullptr, &client);
  }
}

void CElemObjectUIWindow::OnGUIMessage(GUIMESSAGE* msg) {
  const int view = msg->intParam;
  const short level = GetLevel();
  // Read before the switch; branches that follow a possible creation or destruction fetch the
  // handle again as `current`.
  const HWND own = View(SHELL_VIEW).objectWindow;
  const auto* record = static_cast<const LevelWindowRecord*>(msg->vpParam);
  GUIMESSAGE place{GUIMSG_VIEWCHANGED, nullptr, SHELL_VIEW, nullptr};
  switch (msg->Message) {
    case GUIMSG_VIEWCHANGED:
      // Level 1 passes both level tests. Deeper elements are placed only while displayed and only
      // as child windows.
      if (ValidView(view) && IsWindow(View(view).objectWindow) && (IsDisplayed() || level <= 1) &&
          (IsChildWindow(View(view).objectWindow) || level == 1))
        PlaceObjectWindow(view);
      break;
    case GUIMSG_ATTACHHOST:
      if (level == 1) {
        OnCreateWindow();
        ToBottom();
      }
      break;
    case GUIMSG_CONTAINER1:
      if (!record)
        break;
      // Creation comes before the handle is read below, so a new control is moved into the
      // container in the same pass.
      if (level > 1 && record->level == level)
        OnCreateWindow();
      if (record->level == level) {
        HWND current = View(SHELL_VIEW).objectWindow;
        // The named container can be this element's own control, which cannot be its own parent.
        if (record->window == current) {
          SetContainerWindow(nullptr);
        } else {
          SetContainerWindow(record->window);
          if (current && IsWindow(current)) {
            Reparent(record->window);
            OnGUIMessage(&place);
          }
        }
        if (level != 1)
          OnDraw(SHELL_VIEW, nullptr, nullptr);
      } else if (own && IsWindow(own) && IsChildWindow(own)) {
        SetContainerWindow(record->window);
        Reparent(record->window);
        OnGUIMessage(&place);
      }
      break;
    case GUIMSG_CONTAINER1CLEAR:
      // Happens whatever the record says. `own` may then be a dead handle, which the IsWindow test
      // further down filters out.
      if (level > 1)
        DestroyObjectWindow();
      if (!record)
        break;
      if (record->level == level) {
        SetContainerWindow(nullptr);
        if (HWND current = View(SHELL_VIEW).objectWindow; current && IsWindow(current)) {
          SetParent(current, GetHostWindow());
          OnGUIMessage(&place);
        }
      } else if (own && IsWindow(own) && IsChildWindow(own)) {
        SetContainerWindow(nullptr);
        Reparent(nullptr);
      }
      break;
    case GUIMSG_ZORDER: {
      int position = 0;
      if (HWND container = GetContainerWindow()) {
        // Counts from 1 at the top: two siblings above give 3. Without a container 0 is reported
        // and the stored position stays as it was.
        position = 1;
        for (HWND child = GetWindow(container, GW_CHILD); child && child != own;
             child = GetWindow(child, GW_HWNDNEXT))
          ++position;
        zOrder_ = position;
      }
      GUIMESSAGE report{GUIMSG_ZORDER, nullptr, position, nullptr};
      SendGUIMessage(&report);
      break;
    }
    case GUIMSG_ZRESTORE:
      // The message names one position, and an element with a different stored position ignores
      // it.
      if (zOrder_ == msg->intParam && own && IsWindow(own)) {
        if (zOrder_ == 1)
          SetWindowPos(own, HWND_TOP, 0, 0, 0, 0, kZOrderOnly);
        else if (HWND after = NthChildFromTop(GetContainerWindow(), zOrder_); after && after != own)
          SetWindowPos(own, after, 0, 0, 0, 0, kZOrderOnly);
      }
      break;
    case GUIMSG_BADGES:
      if (GetContainerWindow())
        ShowBadge();
      break;
    case GUIMSG_TABORDEREND:
      badge_.reset();
      break;
    case GUIMSG_PANEL1:
      // Records the container without moving the window.
      if (own && record)
        SetContainerWindow(record->window);
      break;
    default:
      break;
  }
}

void CElemObjectUIWindow::ShowBadge() {
  const std::string text = tolq::FormatInteger(zOrder_);
  const HWND host = GetHostWindow();
  if (!badge_) {
    POINT corner{0, 0};
    if (HWND own = View(SHELL_VIEW).objectWindow) {
      RECT frame{};
      GetWindowRect(own, &frame);
      corner = {frame.left, frame.top};
      ScreenToClient(host, &corner);
    }
    // The 20 by 20 box starts 10 left of and above the control's corner, so it is centred there.
    // As a child of the host it is not clipped by the container.
    badge_.reset(CreateWindowExA(WS_EX_TRANSPARENT, "STATIC", "", WS_CHILD | WS_VISIBLE | WS_BORDER,
                                 corner.x - 10, corner.y - 10, 20, 20, host, nullptr,
                                 GetModuleHandleA(nullptr), nullptr));
  }
  if (badge_) {
    SetWindowTextA(badge_.get(), text.c_str());
    RedrawWindow(badge_.get(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ERASENOW | RDW_FRAME);
  }
}

void CElemObjectUIWindow::OnDraw(int view, HDC hdc, RECT* drawRect) {
  if (!ValidView(view))
    return;
  const HWND window = View(view).objectWindow;
  if (!window || !IsWindow(window))
    return;
  if (!IsDisplayed() && GetLevel() > 1) {
    ShowWindow(window, SW_HIDE);
    return;
  }
  KeepObjectWindowPlaced(view);
  const RECT mapped = MappedRect(view, View(view).objectRect);
  RECT common;
  // A null drawRect stands for the whole mapped rectangle.
  if (!IntersectRect(&common, &mapped, drawRect ? drawRect : &mapped))
    return;
  const HWND container = GetContainerWindow();
  if (GetRunMode() != 1 || !container || !IsWindow(container))
    return;
  RECT w{}, c{};
  GetWindowRect(window, &w);
  GetWindowRect(container, &c);
  RECT grey[2];
  const int parts = PartsOutsideContainer(w, c, grey);
  if (parts == 0)
    return;
  const HWND host = View(view).host;
  tolq::UniqueRegion empty(CreateRectRgn(0, 0, 0, 0));
  HDC dc = GetDCEx(host, empty.get(), DCX_EXCLUDERGN | DCX_CLIPSIBLINGS | DCX_CLIPCHILDREN);
  if (!dc)
    return;
  // After a successful GetDCEx the system owns the region, so it must not be deleted here; on
  // failure the early return still frees it.
  empty.release();
  const int scrollX = GetScrollPos(host, SB_HORZ);
  const int scrollY = GetScrollPos(host, SB_VERT);
  for (int i = 0; i < parts; ++i) {
    MapWindowPoints(HWND_DESKTOP, host, reinterpret_cast<POINT*>(&grey[i]), 2);
    // Adds the scroll position back: client x 60 with scroll 40 becomes 100.
    OffsetRect(&grey[i], scrollX, scrollY);
    FillRect(dc, &grey[i], static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH)));
  }
  ReleaseDC(host, dc);
}

// ---------------------------------------------------------------------------------------
// State: the window-object record
// ---------------------------------------------------------------------------------------
HRESULT CElemObjectUIWindow::PackData() {
  BeginSection(tolq::kSectionWindowObject);
  WindowStateRecord record{};
  // The text is 15 characters plus its terminator, which exactly fills the 16-byte version field.
  std::memcpy(record.version, kWindowVersion, sizeof kWindowVersion);
  record.zOrder = zOrder_;
  WriteData(&record, sizeof record);
  // The base class writes after this section, matching the order in UnpackData.
  return CElemObjectUI::PackData();
}

HRESULT CElemObjectUIWindow::UnpackData() {
  SeekOwnSection(tolq::kSectionWindowObject);
  const void* data = nullptr;
  int length = 0;
  GetDataPtr(&data, &length, false);
  tolq::RecordReader peek(data, length);
  // A view-object record of a buffer without sections is left for the view reader.
  const bool viewRecord = peek.HasVersion("Version 01.0000") || peek.HasVersion("Version 01.0001") ||
                          peek.HasVersion("Version 01.0002");
  if (data && !viewRecord) {
    GetDataPtr(&data, &length);
    tolq::RecordReader record(data, length);
    // zOrder_ keeps its value when the version differs or the skip fails.
    if (record.HasVersion(kWindowVersion) && record.Skip(tolq::kVersionTextSize))
      record.Read(&zOrder_);
  }
  return CElemObjectUI::UnpackData();
}
