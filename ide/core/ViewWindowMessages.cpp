/*
 * Turns the Win32 messages of view windows and the frame into calls on the event dispatcher,
 * passing a source number that tells the two apart. In both dispatch functions a case that breaks
 * out of the switch still runs the default procedure at the bottom, while a case that returns has
 * settled the message. One file-wide handle records which window the user is sizing; the view
 * dispatch sets and clears it, and IsSizedByUser reads it. The other functions are helpers for the
 * wheel, pending paints and showing a view.
 */
#include "ide/core/ViewWindowMessages.h"

#include <windowsx.h>

#include <cstring>

#include "engine/include/TolqMessages.h"
#include "ide/core/AttachDiagram.h"
#include "ide/core/DocumentRecord.h"
#include "ide/core/WindowClasses.h"

namespace {

// Both ends of a scroll range count, hence the + 1: a range of 0 to 99 holds 100 units, so a page
// of 100 covers it and the result is false, while a page of 99 gives true. A window whose scroll
// data cannot be read counts as having nothing to scroll.
bool RangeExceedsPage(HWND window, int bar) {
  SCROLLINFO info{};
  info.cbSize = sizeof info;
  info.fMask = SIF_RANGE | SIF_PAGE;
  if (!GetScrollInfo(window, bar, &info))
    return false;
  return info.nMax - info.nMin + 1 > static_cast<int>(info.nPage);
}

// Returning FALSE ends the enumeration at the first match, TRUE goes on to the next window.
// EnumChildWindows also descends into children of children, so a match may lie deeper than the
// first level.
BOOL CALLBACK FindApplicationWindow(HWND child, LPARAM found) {
  char name[32] = {};
  GetClassNameA(child, name, sizeof name);
  if (strcmp(name, kApplicationWindowClass) != 0)
    return TRUE;
  *reinterpret_cast<bool*>(found) = true;
  return FALSE;
}

// The window the user is sizing, from the start of his drag or window-menu command to its end.
HWND userSizedWindow = nullptr;

bool IsUserSizeCommand(WPARAM command) {
  // Windows uses the low four bits of a system command itself, so they are masked off before
  // comparing. A border drag can arrive as 0xF002 and a double click on the caption as 0xF032;
  // masked they become SC_SIZE (0xF000) and SC_MAXIMIZE (0xF030).
  switch (command & 0xFFF0) {
    case SC_SIZE:
    case SC_MINIMIZE:
    case SC_MAXIMIZE:
    case SC_RESTORE:
      return true;
    default:
      return false;
  }
}

// Marks `window` as sized by the user for as long as it lives.
class UserSizing {
 public:
  // The previous mark is kept and put back at the end, so a size command that runs inside another
  // one does not wipe out the outer window's mark.
  explicit UserSizing(HWND window) : outer_(userSizedWindow) { userSizedWindow = window; }
  ~UserSizing() { userSizedWindow = outer_; }
  UserSizing(const UserSizing&) = delete;
  UserSizing& operator=(const UserSizing&) = delete;

 private:
  HWND outer_;
};

}  // namespace

// The null test matters because the mark itself is null while nobody is sizing; without it a null
// window would compare equal and count as sized.
bool IsSizedByUser(HWND window) { return window && window == userSizedWindow; }

bool HasApplicationWindowChild(HWND window) {
  bool found = false;
  EnumChildWindows(window, FindApplicationWindow, reinterpret_cast<LPARAM>(&found));
  return found;
}

// Windows reports WM_PAINT for as long as a window has an invalid region, and PM_REMOVE does not
// clear that region. The loop therefore ends only when the window procedures it reaches validate
// what they paint.
void DispatchWaitingPaints() {
  MSG message;
  while (PeekMessageA(&message, nullptr, WM_PAINT, WM_PAINT, PM_REMOVE))
    DispatchMessageA(&message);
}

LRESULT ForwardMouseWheel(CEventDispatcher& dispatcher, HWND window, WPARAM wParam, LPARAM lParam, int source) {
  // Wheel coordinates are screen coordinates, as is the window rectangle. They are read as signed
  // values because a monitor left of the primary one has negative x: -10 read with LOWORD would
  // become 65526.
  POINT cursor{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
  RECT area;
  GetWindowRect(window, &area);
  if (!PtInRect(&area, cursor))
    return DefWindowProcA(window, WM_MOUSEWHEEL, wParam, lParam);
  const int position = GetScrollPos(window, SB_VERT);
  const int delta = GET_WHEEL_DELTA_WPARAM(wParam);
  if (RangeExceedsPage(window, SB_VERT))
    dispatcher.OnMouseWheel(0, position, delta, window, source);
  else if (RangeExceedsPage(window, SB_HORZ))
    dispatcher.OnMouseWheel(1, position, delta, window, source);
  // A turn over a view that fits in both directions is also reported as handled, so the default
  // procedure does not pass it on to the parent window.
  return 1;
}

LRESULT DispatchViewWindowMessage(CEventDispatcher& dispatcher, HWND window, UINT message, WPARAM wParam,
                                  LPARAM lParam, WindowDefaultProc defaultProc) {
  switch (message) {
    case WM_CREATE:
      dispatcher.OnCreate(reinterpret_cast<const CREATESTRUCTA*>(lParam), window, kSourceDiagram);
      break;
    case WM_DESTROY:
      dispatcher.OnDestroy(window, kSourceDiagram);
      break;
    case WM_SIZE:
      dispatcher.OnSize(static_cast<int>(wParam), LOWORD(lParam), HIWORD(lParam), window, kSourceDiagram);
      break;
    case WM_SYSCOMMAND:
      if (IsUserSizeCommand(wParam)) {
        // The default procedure carries out the whole command before it returns, including the
        // modal loop of a border drag and the WM_SIZE that a maximise sends. The mark must
        // therefore live exactly as long as this call.
        UserSizing byUser(window);
        return defaultProc(window, message, wParam, lParam);
      }
      break;
    case WM_ENTERSIZEMOVE:
      // Windows sends this at the start of a caption drag as well as of a border drag, so both set
      // the mark. WM_EXITSIZEMOVE clears it only if it still names this window.
      userSizedWindow = window;
      break;
    case WM_EXITSIZEMOVE:
      if (userSizedWindow == window)
        userSizedWindow = nullptr;
      break;
    case WM_PAINT:
      dispatcher.OnPaint(wParam, window, kSourceDiagram);
      break;
    case WM_CLOSE:
      return CloseViewWindow(dispatcher, window, 0, 0, defaultProc, message, wParam, lParam);
    case WM_QUERYENDSESSION:
      // The 1 distinguishes the end of the session from an ordinary close, which passes 0; both
      // share one closing path that also receives the default procedure.
      return CloseViewWindow(dispatcher, window, 1, SessionEndFlags(wParam, lParam), defaultProc, message, wParam, lParam);
    case WM_SETCURSOR:
      // A nonzero result means the cursor has been chosen. It must be returned at once, since the
      // default procedure would set the window class's cursor over it.
      if (LRESULT result = dispatcher.OnSetCursor(LOWORD(lParam), HIWORD(lParam), reinterpret_cast<HWND>(wParam),
                                                  window, kSourceDiagram))
        return result;
      break;
    case WM_NOTIFY: {
      auto* header = reinterpret_cast<NMHDR*>(lParam);
      if (header)
        dispatcher.OnNotify(header->hwndFrom, static_cast<int>(wParam), header->code, header, window,
                            kSourceDiagram);
      break;
    }
    case WM_NCHITTEST: {
      // The default procedure runs first because the dispatcher is told its hit code. That code is
      // also the answer, whatever the dispatcher does with it.
      const LRESULT hit = defaultProc(window, message, wParam, lParam);
      dispatcher.OnNcHitTest(hit, GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam), window, kSourceDiagram);
      return hit;
    }
    case WM_COMMAND:
      dispatcher.OnCommand(0, LOWORD(wParam), reinterpret_cast<HWND>(lParam), HIWORD(wParam), window,
                           kSourceDiagram);
      return 0;
    case WM_TIMER:
      dispatcher.OnTimer(wParam, window, kSourceDiagram);
      return 0;
    case WM_HSCROLL:
    case WM_VSCROLL:
    case HM_HSCROLLCHILD:
    case HM_VSCROLLCHILD: {
      // Scroll messages relayed from child windows take the same path as the window's own.
      // Horizontal is passed as 1 and vertical as 0, and lParam carries the scroll bar control,
      // null for the window's own bar.
      const bool horizontal = message == WM_HSCROLL || message == HM_HSCROLLCHILD;
      dispatcher.OnScroll(horizontal ? 1 : 0, MapScrollCode(LOWORD(wParam)),
                          ScrollPositionOf(window, wParam, lParam, horizontal), reinterpret_cast<HWND>(lParam),
                          window, kSourceDiagram);
      break;
    }
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_RBUTTONDOWN:
      dispatcher.OnMouse(MouseKindOf(message), MouseKeys(wParam), GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam), window,
                         kSourceDiagram);
      return 0;
    case WM_LBUTTONDBLCLK:
      // Double clicks with Ctrl or Shift held are not passed on.
      if (wParam == MK_LBUTTON)
        dispatcher.OnMouse(kMouseDoubleClick, 0, GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam), window,
                           kSourceDiagram);
      return 0;
    case WM_MDIACTIVATE:
      dispatcher.OnMdiActivate(0, reinterpret_cast<HWND>(wParam), reinterpret_cast<HWND>(lParam), kSourceDiagram);
      return 0;
    case HM_EDITMODE: {
      // The diagram is told of edit mode first, then the record is brought into line. A window
      // without a record still gets the message sent to its diagram.
      BSTMESSAGE editMode{STDMSG_DISPLAYMODE, nullptr, DISPLAYMODE_EDIT, window};
      SendToDiagram(window, &editMode);
      if (DocumentRecord* record = FindDocumentRecord(window))
        record->displayMode = DISPLAYMODE_EDIT;
      break;
    }
    case HM_SHOWINFO:
      ForwardHostRequest(dispatcher, HostWindowKind::kView, window, message, wParam, lParam);
      return 1;
    default:
      ForwardHostRequest(dispatcher, HostWindowKind::kView, window, message, wParam, lParam);
      break;
  }
  return defaultProc(window, message, wParam, lParam);
}

LRESULT DispatchFrameWindowMessage(CEventDispatcher& dispatcher, HWND window, UINT message, WPARAM wParam,
                                   LPARAM lParam, WindowDefaultProc defaultProc) {
  switch (message) {
    case WM_CREATE:
      dispatcher.OnCreate(reinterpret_cast<const CREATESTRUCTA*>(lParam), window, kSourceFrame);
      break;
    case WM_DESTROY:
      dispatcher.OnDestroy(window, kSourceFrame);
      break;
    case WM_CLOSE:
      // Any result but kDefaultProcessing keeps the frame open, because the default handling of
      // WM_CLOSE is what would destroy it.
      if (dispatcher.OnClose(0, 0, window, kSourceFrame) != kDefaultProcessing)
        return 0;
      break;
    case WM_QUERYENDSESSION:
      // Answering 0 here refuses the end of the session, whereas the default procedure agrees to
      // it.
      if (dispatcher.OnClose(0, SessionEndFlags(wParam, lParam), window, kSourceFrame) != kDefaultProcessing)
        return 0;
      break;
    case WM_COMMAND: {
      const LRESULT result = dispatcher.OnCommand(0, LOWORD(wParam), reinterpret_cast<HWND>(lParam), HIWORD(wParam),
                                                  window, kSourceFrame);
      if (result != kDefaultProcessing)
        return result;
      break;
    }
    case WM_TIMER:
      dispatcher.OnTimer(wParam, window, kSourceFrame);
      return 0;
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
      dispatcher.OnMouse(MouseKindOf(message), MouseKeys(wParam), GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam), window,
                         kSourceFrame);
      return 0;
    default:
      ForwardHostRequest(dispatcher, HostWindowKind::kFrame, window, message, wParam, lParam);
      break;
  }
  return defaultProc(window, message, wParam, lParam);
}

bool ShowSizedWindow(HWND window, int showCommand) {
  if (!window || !IsWindow(window))
    return false;
  RECT client{};
  GetClientRect(window, &client);
  // A client rectangle starts at 0,0, so right and bottom are its width and height. The size
  // message is sent before the window is shown so that its layout is done by the time it becomes
  // visible.
  SendMessageA(window, WM_SIZE, SIZE_RESTORED, MAKELPARAM(client.right, client.bottom));
  ShowWindow(window, showCommand);
  if (showCommand == SW_HIDE)
    return false;
  UpdateWindow(window);
  return true;
}
