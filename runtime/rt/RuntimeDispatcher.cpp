// The run time's dispatcher: the window events of its frame and of the application's view
// windows, its commands and the host requests that matter while an application runs.
#include <windows.h>

#include "RuntimeHost.h"
#include "engine/include/TolqMessages.h"
#include "ide/core/AttachDiagram.h"
#include "ide/core/DocumentRecord.h"
#include "ide/core/ViewMapping.h"

namespace tolq::rt {

namespace {

// Wraps the arguments in a GUIMESSAGE for the record's instance. Without a record or an instance
// it answers 10 and sends nothing, so callers may pass a null record; the callers here ignore the
// result.
int SendGui(DocumentRecord* record, int message, void* sender, int intParam, void* data) {
  if (!record || !record->instance)
    return 10;
  GUIMESSAGE gui{message, sender, intParam, data};
  return record->instance->SendGuiMessage(&gui);
}

// The view that this window shows, with a negative index turned into kDiagramView. It may differ
// from ActiveViewOf, which goes by the record and not by a window.
int ViewOf(const DocumentRecord* record, HWND window) {
  const int view = FindViewIndex(record, window);
  return view >= 0 ? view : kDiagramView;
}

// An activeView outside 0 to kViewCount - 1 counts as the diagram view, so the result is in range
// for record->views.
int ActiveViewOf(const DocumentRecord* record) {
  return record->activeView >= 0 && record->activeView < kViewCount ? record->activeView : kDiagramView;
}

// The view window itself or its nearest ancestor that shows a document.
DocumentRecord* RecordOfWindowOrAncestor(HWND window, HWND* shown) {
  // The climb begins with the window itself and ends when GetParent gives null; `shown` is written
  // only when a record is found.
  for (HWND candidate = window; candidate; candidate = GetParent(candidate)) {
    if (DocumentRecord* record = FindDocumentRecord(candidate)) {
      *shown = candidate;
      return record;
    }
  }
  return nullptr;
}

}  // namespace

// Forwards mouse events of diagram windows to the instance, in logical coordinates of the record's
// active view. The result is kDefaultProcessing whether or not anything was sent.
LRESULT CRuntimeDispatcher::OnMouse(int kind, int keys, int x, int y, HWND window, int source) {
  DocumentRecord* record = source == kSourceDiagram ? FindDocumentRecord(window) : nullptr;
  if (!record || !record->instance)
    return kDefaultProcessing;
  const int view = ActiveViewOf(record);
  POINT point = LogicalPoint(record, view, x, y);
  // The record points at the local `point`, which is also passed as the sender, so both are valid
  // only until SendGui returns.
  MouseRecord mouse{MouseCode(kind), &point, view, keys};
  SendGui(record, GUIMSG_MOUSE, &point, view, &mouse);
  return kDefaultProcessing;
}

LRESULT CRuntimeDispatcher::OnInitMenu(int, HMENU, HWND, int) { return 1; }
LRESULT CRuntimeDispatcher::OnReserved(int, int, int, int, int) { return 1; }

// Separates menu commands, which carry no control, from notifications of controls. Of the menu
// commands only cancel reaches the instance; notifications go on as GUIMSG_COMMAND.
LRESULT CRuntimeDispatcher::OnViewCommand(int id, HWND control, int code, HWND window) {
  DocumentRecord* record = FindDocumentRecord(window);
  if (!record || !record->instance)
    return kDefaultProcessing;
  // Both conditions count: an id above kHighestMenuCommand is forwarded as a notification even
  // when there is no control.
  if (!control && id <= kHighestMenuCommand) {
    if (id == kCommandCancel) {
      ViewCommand cancel{EDMSG_VIEWCOMMAND, ActiveViewOf(record), EDVIEW_CANCEL, nullptr};
      record->instance->ViewCommand(&cancel);
    }
    return kDefaultProcessing;
  }
  const int view = ViewOf(record, window);
  ControlNotification command{code, control, view, id, nullptr};
  SendGui(record, GUIMSG_COMMAND, nullptr, view, &command);
  return kDefaultProcessing;
}

// Commands from anywhere but the frame go to OnViewCommand. OnHostRequest also calls this
// directly, with kSourceFrame, to run frame commands without a window message.
LRESULT CRuntimeDispatcher::OnCommand(int, int id, HWND control, int code, HWND window, int source) {
  if (source != kSourceFrame)
    return OnViewCommand(id, control, code, window);
  switch (id) {
    case kCommandStop:
      return 0;
    case kCommandSwitchToRunView:
      SwitchToRunView();
      return 0;
    case kCommandStart:
      StartRuntimeRun(window);
      return 0;
    case kCommandCancel:
      // The zero lParam means no control, which is what OnViewCommand needs to treat the command
      // as a menu cancel.
      if (HWND active = ActiveDiagramWindow())
        SendMessageA(active, WM_COMMAND, kCommandCancel, 0);
      return 0;
    case kCommandClose:
      // Here `control` is the window to close, not the origin of the command.
      if (control && IsWindow(control))
        SendMessageA(control, WM_CLOSE, 0, 0);
      return 0;
    case kCommandOpen:
      return OpenRuntimeApplication();
    default:
      return kDefaultProcessing;
  }
}

LRESULT CRuntimeDispatcher::OnPaint(WPARAM, HWND window, int source) {
  if (source == kSourceDiagram)
    RepaintWindow(window, false);
  if (HWND tool = Runtime().toolWindow; tool && IsWindow(tool))
    UpdateWindow(tool);
  return kDefaultProcessing;
}

LRESULT CRuntimeDispatcher::OnMdiActivate(int, HWND, HWND activated, int) {
  SelectDocumentView(activated, nullptr);
  return 0;
}

// Closing a document takes two rounds. The first, with the diagram view active, sends the stop
// command, destroys the user interface and print windows and returns kCloseThenAskAgain. A round
// with kind kCloseAgain then destroys the window itself. When the user interface or print view is
// active, the window is normally just hidden and the diagram comes forward.
LRESULT CRuntimeDispatcher::OnClose(int kind, int flags, HWND window, int source) {
  if (source == kSourceFrame)
    return kDefaultProcessing;
  RuntimeState& state = Runtime();
  DocumentRecord* record = window ? FindDocumentRecord(window) : nullptr;
  // A window without a record has no other views to take down, so it is destroyed at once, as in
  // the second round.
  if (kind == kCloseAgain || !window || !record) {
    if (window && IsWindow(window) && state.mdiClient)
      SendMessageA(state.mdiClient, WM_MDIDESTROY, reinterpret_cast<WPARAM>(window), 0);
    if (window)
      CloseDocumentIfHidden(window);
    return kDefaultProcessing;
  }
  const int active = ActiveViewOf(record);
  if (active == kUserInterfaceView || active == kPrintView) {
    // Hiding keeps the view's window for later use; it is destroyed only when there is no diagram
    // window to return to.
    if (HWND view0 = record->views[kDiagramView]; view0 && IsWindow(view0)) {
      ShowWindow(window, SW_HIDE);
      if (state.mdiClient)
        SendMessageA(state.mdiClient, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(view0), 0);
    } else if (state.mdiClient) {
      SendMessageA(state.mdiClient, WM_MDIDESTROY, reinterpret_cast<WPARAM>(window), 0);
    }
    return kDefaultProcessing;
  }
  if (HWND frame = state.frame.load())
    SendMessageA(frame, WM_COMMAND, kCommandStop, 0);
  // A maximized window is left as it is; a minimized one is brought back to its normal size.
  if (state.mdiClient && !IsZoomed(window))
    SendMessageA(state.mdiClient, WM_MDIRESTORE, reinterpret_cast<WPARAM>(window), 0);
  // Lifts any confinement of the mouse pointer to a rectangle, which would otherwise outlast the
  // run.
  ClipCursor(nullptr);
  for (int view : {kUserInterfaceView, kPrintView}) {
    HWND other = record->views[view];
    if (!other || !IsWindow(other))
      continue;
    if (state.mdiClient)
      SendMessageA(state.mdiClient, WM_MDIDESTROY, reinterpret_cast<WPARAM>(other), 0);
    CloseDocumentIfHidden(other);
  }
  return kCloseThenAskAgain;
}

LRESULT CRuntimeDispatcher::OnCreate(const CREATESTRUCTA*, HWND window, int source) {
  RuntimeState& state = Runtime();
  if (source == kSourceFrame) {
    state.hostFlag = false;
    state.frame = window;
  } else if (source == kSourceDiagram) {
    state.sizing = false;
    // Diagram windows start hidden; the frame is left visible.
    ShowWindow(window, SW_HIDE);
  }
  return kDefaultProcessing;
}

LRESULT CRuntimeDispatcher::OnScroll(int horizontal, int code, int position, HWND control, HWND window, int source) {
  // Only scrolls that component controls forward: the view windows themselves do not scroll.
  if (source != kSourceDiagram || !control || GetParent(control) == window)
    return kDefaultProcessing;
  DocumentRecord* record = FindDocumentRecord(window);
  if (!record || !record->instance)
    return kDefaultProcessing;
  // The third field is the inverse of `horizontal`: 0 for a horizontal scroll, 1 for a vertical
  // one.
  ScrollNotification scroll{code, control, horizontal ? 0 : 1, position};
  SendGui(record, GUIMSG_FORWARD, nullptr, kUserInterfaceView, &scroll);
  return kDefaultProcessing;
}

LRESULT CRuntimeDispatcher::OnMouseWheel(int, int, int, HWND, int) { return kDefaultProcessing; }

LRESULT CRuntimeDispatcher::OnTimer(UINT_PTR id, HWND window, int source) {
  if (source != kSourceFrame)
    return 0;
  RuntimeState& state = Runtime();
  // The process is polled even for id 0. Once it no longer runs, the timer that fired is killed
  // and runTimer cleared, so the polling ends by itself.
  if (!RuntimeProcessRunning() && id != 0) {
    KillTimer(window, id);
    state.runTimer = 0;
  }
  return 0;
}

LRESULT CRuntimeDispatcher::OnDestroy(HWND window, int source) {
  RuntimeState& state = Runtime();
  if (source == kSourceFrame) {
    // Embedded, the message loop is not this run time's to end, so no quit message is posted.
    if (state.mode != kStubModeEmbedded)
      PostQuitMessage(0);
  } else if (source == kSourceDiagram) {
    // With no document left, the tool window is told to show no diagram.
    if (!FirstDocumentRecord() && state.toolWindow && IsWindow(state.toolWindow))
      SendMessageA(state.toolWindow, HM_SETDIAGRAM, 0, 0);
    // The timer's id is the value of the window handle.
    KillTimer(window, reinterpret_cast<UINT_PTR>(window));
  }
  return 0;
}

LRESULT CRuntimeDispatcher::OnSize(int, int, int, HWND window, int source) {
  RuntimeState& state = Runtime();
  if (source != kSourceDiagram || state.sizing)
    return kDefaultProcessing;
  DocumentRecord* record = FindDocumentRecord(window);
  if (!record)
    return kDefaultProcessing;
  state.sizing = true;
  // Posted, not sent, so the tool window refreshes after the size message is done, and only for
  // the diagram view.
  if (FindViewIndex(record, window) == kDiagramView && state.toolWindow && IsWindow(state.toolWindow))
    PostMessageA(state.toolWindow, HM_REFRESHTOOL, 0, 0);
  state.sizing = false;
  return kDefaultProcessing;
}

LRESULT CRuntimeDispatcher::OnNcHitTest(LRESULT, int, int, HWND, int) { return kDefaultProcessing; }

// Tells the instance where the cursor is and decides who sets its shape: 1 means handled here, 0
// leaves it to others. `under` is either a view window, where only the client area counts, or a
// window inside one, in which case `shown` becomes the enclosing view.
LRESULT CRuntimeDispatcher::OnSetCursor(int hit, int mouseMessage, HWND under, HWND, int) {
  HWND shown = under;
  DocumentRecord* record = under ? FindDocumentRecord(under) : nullptr;
  if (record) {
    if (hit != HTCLIENT)
      return 0;
  } else {
    // `under` itself was looked up just before, so the climb starts at its parent.
    record = under ? RecordOfWindowOrAncestor(GetParent(under), &shown) : nullptr;
    if (!record)
      return 0;
  }
  const int view = ViewOf(record, shown);
  POINT cursor{};
  GetCursorPos(&cursor);
  POINT client = cursor;
  ScreenToClient(shown, &client);
  // The coordinates are relative to the view window, not to the control under the cursor.
  POINT point = LogicalPoint(record, view, client.x, client.y);
  SendGui(record, GUIMSG_CURSORQUERY, &point, view, nullptr);
  if (view == kUserInterfaceView && record->displayMode == DISPLAYMODE_RUN)
    return 0;
  if (IsWindowEnabled(under))
    return 1;
  // Windows gives a disabled window no mouse input, so the message is posted to it by hand, in its
  // own client coordinates. With the cursor at screen (500, 300) and the control's client origin
  // at (480, 290), it receives (20, 10).
  POINT atUnder = cursor;
  ScreenToClient(under, &atUnder);
  PostMessageA(under, static_cast<UINT>(mouseMessage), 0, MAKELPARAM(atUnder.x, atUnder.y));
  return 1;
}

// Ends the run of the first document whose instance has this id: its diagram is activated before
// the stop command goes to the frame. An unknown id does nothing.
void CRuntimeDispatcher::EndInstance(int32_t instanceId) {
  for (DocumentRecord* record = FirstDocumentRecord(); record; record = record->next) {
    if (!record->instance || record->instance->GetId() != instanceId)
      continue;
    RuntimeState& state = Runtime();
    if (state.mdiClient && record->views[kDiagramView])
      SendMessageA(state.mdiClient, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(record->views[kDiagramView]), 0);
    if (HWND frame = state.frame.load())
      SendMessageA(frame, WM_COMMAND, kCommandStop, 0);
    return;
  }
}

// What request->data holds depends on the message: a window handle, a document record, or the
// address of 32-bit numbers. `pair` is formed for every message, but may be read only in the cases
// where the data really is such numbers, after a null check.
LRESULT CRuntimeDispatcher::OnHostRequest(HWND window, const HostRequest* request) {
  if (!request)
    return 0;
  RuntimeState& state = Runtime();
  const auto* pair = reinterpret_cast<const int32_t*>(request->data);
  switch (request->message) {
    case HM_REFRESHTOOL:
      if (state.toolWindow && IsWindow(state.toolWindow))
        SendMessageA(state.toolWindow, HM_REFRESHTOOL, 0, 0);
      return 0;
    case HM_DEFERREDOUTPUT: {
      DocumentRecord* record = FindDocumentRecord(window);
      if (!pair || !record || !record->instance)
        return 0;
      // The first number is the address of the message, the second that of its path; without a
      // path the message goes to the root.
      auto* message = reinterpret_cast<BSTMESSAGE*>(static_cast<intptr_t>(pair[0]));
      const auto* path = reinterpret_cast<const int*>(static_cast<intptr_t>(pair[1]));
      if (!message)
        return 0;
      if (path)
        record->instance->DeliverMessage(path, message);
      else
        record->instance->SendToRoot(message);
      return 0;
    }
    case HM_SETTOOLWINDOW:
      state.toolWindow = reinterpret_cast<HWND>(request->data);
      return 0;
    case HM_STARTUP:
      Startup();
      return 0;
    case HM_CHANGED:
      if (DocumentRecord* record = FindDocumentRecord(window); record && record->instance)
        record->instance->Refresh();
      return 0;
    case HM_SCROLLTO: {
      DocumentRecord* record = FindDocumentRecord(window);
      if (!pair || !record || !record->instance)
        return 0;
      ViewCommand scroll{EDMSG_DROP, ViewOf(record, window), pair[0],
                         reinterpret_cast<void*>(static_cast<intptr_t>(pair[1]))};
      record->instance->ViewCommand(&scroll);
      return 0;
    }
    case HM_SETCURSOR: {
      DocumentRecord* record = FindDocumentRecord(window);
      if (!pair || !record)
        return 0;
      // The point is passed on as it came, without the LogicalPoint conversion that OnSetCursor
      // makes.
      int32_t point[2] = {pair[0], pair[1]};
      SendGui(record, GUIMSG_CURSORQUERY, point, kUserInterfaceView, nullptr);
      return 0;
    }
    case HM_ENDINSTANCE:
      if (pair)
        EndInstance(pair[0]);
      return 0;
    case HM_ENGINETICK:
      RuntimeProcessRunning();
      return 0;
    case HM_CLOSEDOCUMENT: {
      auto* record = reinterpret_cast<DocumentRecord*>(request->data);
      // Checking the list before touching the record makes a repeated request for an already
      // unlinked document harmless.
      if (record && IsDocumentLinked(record)) {
        UnlinkDocumentRecord(record);
        CloseDocument(record);
      }
      return 0;
    }
    case HM_RUNREQUEST: {
      if (!window)
        return 0;
      state.runView = window;
      const auto* arguments = reinterpret_cast<const int32_t*>(request->data);
      HWND frame = state.frame.load();
      // Missing arguments take the other branch, like any mode but kRunModeApplication.
      if (arguments && arguments[0] == kRunModeApplication)
        OnCommand(0, kCommandSwitchToRunView, nullptr, 0, frame, kSourceFrame);
      else {
        OnCommand(0, kCommandStop, nullptr, 0, frame, kSourceFrame);
        OnCommand(0, kCommandRunRequestOther, nullptr, 0, frame, kSourceFrame);
      }
      return 0;
    }
    case HM_GUIFORWARD: {
      DocumentRecord* record = FindDocumentRecord(window);
      if (!record)
        return 0;
      SendGui(record, GUIMSG_PICKLIST, nullptr, ActiveViewOf(record), reinterpret_cast<void*>(request->data));
      return 0;
    }
    default:
      return 0;
  }
}

// Control notifications of a view use the same GUIMSG_COMMAND as OnViewCommand, but with the NMHDR
// in the last field, which is null there. From the frame only tool tip requests are answered.
LRESULT CRuntimeDispatcher::OnNotify(HWND sender, int controlId, int code, NMHDR* data, HWND window, int source) {
  if (source == kSourceDiagram) {
    DocumentRecord* record = FindDocumentRecord(window);
    if (!record || !record->instance)
      return 0;
    const int view = ViewOf(record, window);
    ControlNotification notification{code, sender, view, controlId, data};
    SendGui(record, GUIMSG_COMMAND, nullptr, view, &notification);
    return 0;
  }
  if (source == kSourceFrame && code == kToolTipTextRequest && data) {
    auto* record = reinterpret_cast<ToolTipTextRecord*>(data);
    // The tip is the string resource whose id equals the control's id; LoadStringA cuts it to
    // kToolTipTextSize, terminator included.
    if (record->text)
      LoadStringA(Runtime().hostInstance, static_cast<UINT>(controlId), record->text, kToolTipTextSize);
  }
  return 0;
}

}  // namespace tolq::rt
