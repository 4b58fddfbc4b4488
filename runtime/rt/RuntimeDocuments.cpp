// The application's document in the run time: its two view windows, the load with the start
// picture, the switch to the run view and the start, the engine pump, painting and closing.
#include <windows.h>

#include <algorithm>
#include <string>

#include "base/Handles.h"
#include "RuntimeHost.h"
#include "RuntimeRes.h"
#include "engine/include/TolqMessages.h"
#include "ide/core/AppState.h"
#include "ide/core/AttachDiagram.h"
#include "ide/core/DocumentRecord.h"
#include "ide/core/EngineCycles.h"
#include "ide/core/ViewMapping.h"
#include "ide/core/ViewWindowMessages.h"
#include "ide/core/WindowRegistryHost.h"

namespace tolq::rt {

namespace {

// Creates the popup windows of one document, attaches the built program's diagram to them, and
// later shows, runs, paints and frees that document. A thread of lowered priority sends ticks to
// the frame; the event cyclesWanted in Runtime() opens that stream when StartRuntimeRun sets it
// and closes it when RuntimeProcessRunning clears it. The pump is started first, then
// OpenRuntimeApplication stores the run view that the later steps rely on, SwitchToRunView asks
// the frame for the start, and CloseDocument comes last. Ticks are sent, not posted, so the
// frame's thread handles them while the pump waits.
constexpr const char* kDiagramViewClass = "SorvaMdiChild";
constexpr const char* kRunViewClass = "SorvaMdiChild-Runtime";
constexpr const char* kDiagramViewTitle = "Test";
constexpr const char* kRunViewTitle = "SORVA Runtime ";
constexpr const char* kApplicationWindowProperty = "SORVA_RuntimeMode_Wnd";
constexpr int kMaxDiagramCoordinate = 0x3FFF;
constexpr int kTicksBetweenPauses = 4;
constexpr DWORD kProgramPathSize = 512;

void DestroyViews(const RuntimeViews& views) {
  HWND client = Runtime().mdiClient;
  for (HWND view : {views.view0, views.view1}) {
    if (!view || !IsWindow(view))
      continue;
    if (client)
      SendMessageA(client, WM_MDIDESTROY, reinterpret_cast<WPARAM>(view), 0);
    // The MDI client may already have destroyed the window above, so the handle is tested again.
    // Without a client, or if the client left the window alone, it is destroyed directly.
    if (IsWindow(view))
      DestroyWindow(view);
  }
}

// Body of the pump thread. Each SendMessageA returns only when the frame's thread has handled the
// tick, so ticks cannot pile up in its queue. The loop ends when the flag handed over as parameter
// becomes zero, which is why the flag must be set before the thread is created.
DWORD WINAPI RuntimeWorkerThread(void* parameter) {
  auto* flag = static_cast<std::atomic<int32_t>*>(parameter);
  RuntimeState& state = Runtime();
  HANDLE wanted = state.cyclesWanted;
  int sent = 0;
  while (flag->load()) {
    // Rests while no running diagram wants cycles: the program then waits for its messages.
    WaitForSingleObject(wanted, INFINITE);
    // StopPumpThread clears the flag and then sets the event just to wake this thread, so the flag
    // is read again before a tick goes to a frame that may be closing.
    if (!flag->load())
      break;
    HWND frame = state.frame.load();
    if (frame && !state.pumpPaused.load()) {
      SendMessageA(frame, HM_ENGINETICK, 0, 0);
      ++sent;
    } else {
      // With no frame yet, or while loading pauses the pump, the count jumps to the limit so that
      // this pass sleeps. The event may stay set meanwhile, and the loop would otherwise spin
      // without rest.
      sent = kTicksBetweenPauses;
    }
    // Four ticks go out back to back, then the thread sleeps for a millisecond and counts from
    // zero again.
    if (sent >= kTicksBetweenPauses) {
      Sleep(1);
      sent = 0;
    }
  }
  if (state.mode == kStubModeEmbedded && state.module) {
    // The last leave cleared the flag from inside this library, on the caller's thread:
    // unloaded before that thread has returned, it would go on in code that is gone.
    if (HWND returned = state.callerReturned.exchange(nullptr))
      SendMessageA(returned, WM_CLOSE, 0, 0);  // handled (and the window closed) by the system class
    // Unloading and ending the thread must be one system call: after a plain FreeLibrary, this
    // function's own code might no longer be mapped when the call returns.
    FreeLibraryAndExitThread(state.module, 0);
  }
  return 0;
}

struct WindowsOfView1 {
  HWND view1;
};

// Restores and raises the application windows that belong to this run view.
BOOL CALLBACK RaiseApplicationWindow(HWND window, LPARAM parameter) {
  const auto* search = reinterpret_cast<const WindowsOfView1*>(parameter);
  // The property holds a pointer to a window handle, not the handle itself, so it is followed
  // before comparing. Windows without the property give null and are passed over.
  const auto* view1 = static_cast<const HWND*>(GetPropA(window, kApplicationWindowProperty));
  if (view1 && *view1 == search->view1) {
    if (IsIconic(window))
      ShowWindow(window, SW_RESTORE);
    BringWindowToTop(window);
  }
  // TRUE keeps the enumeration going, since several application windows may belong to the same run
  // view.
  return TRUE;
}

struct ApplicationWindowSearch {
  HWND view1;
  bool found;
};

BOOL CALLBACK FindApplicationWindow(HWND window, LPARAM parameter) {
  auto* search = reinterpret_cast<ApplicationWindowSearch*>(parameter);
  const auto* view1 = static_cast<const HWND*>(GetPropA(window, kApplicationWindowProperty));
  if (view1 && *view1 == search->view1) {
    search->found = true;
    // One match answers the question, so FALSE ends the enumeration early.
    return FALSE;
  }
  return TRUE;
}

// Whether the diagram of the run view has an application window (shown or not).
bool HasApplicationWindow(HWND view1) {
  ApplicationWindowSearch search{view1, false};
  // Looks only at the thread that owns the run view. The enumeration finishes before the call
  // returns, so the search record can live on the stack.
  EnumThreadWindows(GetWindowThreadProcessId(view1, nullptr), FindApplicationWindow,
                    reinterpret_cast<LPARAM>(&search));
  return search.found;
}

// The program's file name without folder and extension.
std::string ProgramName() {
  // The buffer is zeroed and its last byte is withheld from the call, so a path that is cut off
  // still ends in a null.
  char path[kProgramPathSize] = {};
  GetModuleFileNameA(Runtime().hostInstance, path, kProgramPathSize - 1);
  std::string name(path);
  // Without a separator find_last_of gives npos, and npos + 1 wraps to 0, so nothing is erased.
  // "C:\Apps\Mixer.v2.exe" becomes "Mixer.v2.exe" here and "Mixer.v2" below; a name whose only dot
  // comes first is kept whole.
  name.erase(0, name.find_last_of("\\/") + 1);
  if (const size_t dot = name.find_last_of('.'); dot != std::string::npos && dot > 0)
    name.erase(dot);
  return name;
}

// A diagram without an application window of its own would run unseen, with nothing the user
// could close: its run view becomes a window of the desktop instead, titled with the program's
// name, sized to the controls it holds and centred in the work area. Closing it ends the
// program as closing an application window does.
void ShowRunViewAsProgramWindow(HWND view1) {
  constexpr int kMargin = 8;
  constexpr SIZE kSmallest{240, 80};
  RECT controls{0, 0, 0, 0};
  // Collects the bounds of the direct children, hidden ones included, in the view's client
  // coordinates. UnionRect ignores empty rectangles, so the empty start value does not distort the
  // result.
  for (HWND child = GetWindow(view1, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    RECT area{};
    GetWindowRect(child, &area);
    MapWindowPoints(HWND_DESKTOP, view1, reinterpret_cast<POINT*>(&area), 2);
    UnionRect(&controls, &controls, &area);
  }
  // The view was created as a popup. The overlapped style gives it the caption, the sizing border
  // and the close box it needs as the program's main window.
  const DWORD style = (GetWindowLongA(view1, GWL_STYLE) & ~WS_POPUP) | WS_OVERLAPPEDWINDOW;
  SetWindowLongA(view1, GWL_STYLE, static_cast<LONG>(style));
  // Only the right and bottom edges of the controls count, so their offset from the client origin
  // is kept. Controls reaching to 300 and 60 ask for a client area of 308 by 80: the margin of 8
  // is added to both, and the smallest height then wins over 68.
  RECT frame{0, 0, std::max<LONG>(controls.right + kMargin, kSmallest.cx),
             std::max<LONG>(controls.bottom + kMargin, kSmallest.cy)};
  AdjustWindowRectEx(&frame, style, FALSE, static_cast<DWORD>(GetWindowLongA(view1, GWL_EXSTYLE)));
  RECT work{};
  SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
  // AdjustWindowRectEx moves left and top below zero, so the size is a difference of edges, not
  // right and bottom alone. It is capped so that the window fits the work area.
  const int width = std::min<LONG>(frame.right - frame.left, work.right - work.left);
  const int height = std::min<LONG>(frame.bottom - frame.top, work.bottom - work.top);
  SetWindowTextA(view1, ProgramName().c_str());
  // SWP_FRAMECHANGED makes the system recompute the frame after the style change. In a work area
  // from 0 to 1920, a window 320 wide is placed at 800.
  SetWindowPos(view1, HWND_TOP, work.left + (work.right - work.left - width) / 2,
               work.top + (work.bottom - work.top - height) / 2, width, height,
               SWP_FRAMECHANGED | SWP_SHOWWINDOW);
  SetForegroundWindow(view1);
}

}  // namespace

// Sorts the attach codes into the four outcomes OpenRuntimeApplication handles. A damaged file is
// reported like a missing one, and a code not listed here counts as a failed load.
LoadReaction ReactionToLoadCode(int code) {
  switch (code) {
    case kAttachOk: return LoadReaction::kRun;
    case kAttachDamagedFile: return LoadReaction::kFileMissing;
    case kAttachInsertOnly: return LoadReaction::kInsertOnly;
    default: return LoadReaction::kLoadFailed;
  }
}

bool StartPumpThread() {
  RuntimeState& state = Runtime();
  // An existing thread handle means the pump was already started, so a second call changes nothing
  // and reports success.
  if (state.pumpThread)
    return true;
  // Manual-reset and initially clear: the new thread rests at once, and after a start the event
  // stays set over many ticks until RuntimeProcessRunning clears it.
  if (!state.cyclesWanted)
    state.cyclesWanted = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  if (!state.cyclesWanted)
    return false;
  // The window belongs to the thread that creates it, so this must run on the user-interface
  // thread whose return to its message loop the pump later waits for.
  if (state.mode == kStubModeEmbedded && !state.callerReturned.load())
    state.callerReturned = CreateWindowExA(0, "STATIC", "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
  state.pumpThread = CreateThread(nullptr, 0, RuntimeWorkerThread, &state.pumpFlag, 0, nullptr);
  if (!state.pumpThread)
    return false;
  SetThreadPriority(state.pumpThread, THREAD_PRIORITY_BELOW_NORMAL);
  return true;
}

void StopPumpThread(bool wait) {
  RuntimeState& state = Runtime();
  // The flag is cleared before the event is set; in the other order the pump could wake, still see
  // the flag set and go on.
  state.pumpFlag = 0;
  HANDLE thread = state.pumpThread;
  state.pumpThread = nullptr;
  if (!thread)
    return;
  SetEvent(state.cyclesWanted);  // a resting pump wakes to see the flag
  if (wait) {
    // The pump may be blocked in its send to the frame: handle the sends while waiting.
    while (MsgWaitForMultipleObjects(1, &thread, FALSE, INFINITE, QS_SENDMESSAGE) != WAIT_OBJECT_0) {
      MSG message;
      // Nothing is removed from the queue. The call is made for its side effect of delivering
      // pending sent messages, which releases a pump blocked in SendMessageA.
      PeekMessageA(&message, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
    }
    // Only after the wait is it certain that the thread no longer uses the event.
    CloseHandle(state.cyclesWanted);
    state.cyclesWanted = nullptr;
  }
  // A pump not waited for may still look at the event: it is closed when the library goes.
  CloseHandle(thread);
}

RuntimeViews CreateDocumentWindows(const char* title) {
  RuntimeState& state = Runtime();
  RuntimeViews views;
  // Plain popups: a frame or caption would hold the run view at the smallest tracking size
  // instead of the one pixel it is moved to off the screen.
  const DWORD style = WS_POPUP | WS_VISIBLE;
  views.view0 = CreateWindowExA(0, kDiagramViewClass, kDiagramViewTitle, style, CW_USEDEFAULT, CW_USEDEFAULT,
                                CW_USEDEFAULT, CW_USEDEFAULT, state.mdiClient, nullptr, state.hostInstance, nullptr);
  views.view1 = CreateWindowExA(0, kRunViewClass, kRunViewTitle, style, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                                CW_USEDEFAULT, state.mdiClient, nullptr, state.hostInstance, nullptr);
  return views;
}

LRESULT OpenRuntimeApplication() {
  RuntimeState& state = Runtime();
  state.title = "Tolq RTSYS V1.0";
  const RuntimeViews views = CreateDocumentWindows(state.title.c_str());
  // Stored before the attach because ActiveDiagramWindow returns this window while a run mode is
  // set, and code running during the load may ask for it.
  state.runView = views.view1;
  char program[kProgramPathSize] = {};
  GetModuleFileNameA(state.hostInstance, program, kProgramPathSize - 1);
  int code;
  if (state.mode == kStubModeEmbedded) {
    code = AttachApplicationView(program, views.view0, views.view1, state.startArgument);
  } else {
    // The load with the start picture is bracketed by the pause, so the pump sends no new ticks to
    // the frame while the document is incomplete. The embedded branch does not use the pause.
    state.pumpPaused = true;
    code = AttachDiagramWithLogo(program, views.view0, views.view1, state.startArgument, state.frame.load());
    state.pumpPaused = false;
  }
  switch (ReactionToLoadCode(code)) {
    case LoadReaction::kRun:
      for (HWND view : {views.view0, views.view1})
        SetWindowTextA(view, state.title.c_str());
      ShowAndActivate(views.view0, SW_SHOW);
      ShowAndActivate(views.view1, SW_SHOW);
      InvalidateRect(views.view1, nullptr, TRUE);
      RepaintWindow(views.view1, true);
      // The views have been shown and painted once; now they and the frame are hidden.
      // SwitchToRunView decides later whether the run view becomes visible as the program's
      // window.
      for (HWND hidden : {state.frame.load(), views.view0, views.view1})
        if (hidden)
          ShowWindow(hidden, SW_HIDE);
      break;
    case LoadReaction::kFileMissing:
    case LoadReaction::kLoadFailed:
      DestroyViews(views);
      // The handle was just destroyed, and SwitchToRunView and ActiveDiagramWindow would otherwise
      // still use it.
      state.runView = nullptr;
      ShowErrorBox(ReactionToLoadCode(code) == LoadReaction::kFileMissing ? IDS_RT_FILE_MISSING
                                                                          : IDS_RT_LOAD_FAILED);
      PostQuitMessage(0);
      // StartRuntime takes 1 as the end of the application and gives up; the insert-only case
      // below keeps its views and returns 0.
      return 1;
    case LoadReaction::kInsertOnly:
      ShowErrorBox(IDS_RT_INSERT_ONLY);
      break;
  }
  // A maximized window keeps its size.
  if (views.view0 && IsWindow(views.view0) && !IsZoomed(views.view0))
    FitWindowToDiagram(views.view0, state.mdiClient);
  return 0;
}

void SwitchToRunView() {
  RuntimeState& state = Runtime();
  HWND active = ActiveDiagramWindow();
  DocumentRecord* record = active ? FindDocumentRecord(active) : nullptr;
  if (!record)
    return;
  RuntimeDispatcher().OnMdiActivate(0, nullptr, active, kSourceDiagram);
  HWND view1 = record->views[kUserInterfaceView];
  if (record->displayMode == DISPLAYMODE_EDIT) {
    if (view1 && IsWindowVisible(view1))
      ShowWindow(view1, SW_HIDE);
    else if (state.runView)
      ShowWindow(state.runView, SW_SHOW);
    // Only a document still in edit mode is told to change over; one already in run mode merely
    // has its application windows raised.
    BSTMESSAGE runMode{STDMSG_DISPLAYMODE, nullptr, DISPLAYMODE_RUN, record->views[kDiagramView]};
    SendToDiagram(active, &runMode);
    RepaintWindow(active, true);
  } else if (view1) {
    WindowsOfView1 search{view1};
    EnumThreadWindows(GetWindowThreadProcessId(view1, nullptr), RaiseApplicationWindow,
                      reinterpret_cast<LPARAM>(&search));
  }
  record->displayMode = DISPLAYMODE_RUN;
  // The start goes through the frame as a command, and is skipped for a running document so that
  // it is not started twice.
  if (!record->running)
    if (HWND frame = state.frame.load())
      SendMessageA(frame, WM_COMMAND, kCommandStart, 0);
  if (!state.runView)
    return;
  // Tested after the start command, since the diagram may create its application window while
  // starting. In embedded mode the run view stays hidden.
  if (state.mode == kStubModeApplication && view1 == state.runView && !HasApplicationWindow(view1))
    ShowRunViewAsProgramWindow(view1);
  else
    ShowWindow(state.runView, SW_HIDE);
}

// Prepares the diagram, starts it, and only then wakes the pump. The timer is created once and its
// id kept, so that Exit can kill it; a null window means no timer.
void StartRuntimeRun(HWND window) {
  RuntimeState& state = Runtime();
  HWND active = ActiveDiagramWindow();
  BSTMESSAGE prepare{STDMSG_PREPARESTEP, nullptr, 0, nullptr};
  SendToDiagram(active, &prepare);
  BSTMESSAGE start{STDMSG_START, nullptr, 0, nullptr};
  SendToDiagram(active, &start);
  if (!state.runTimer && window)
    state.runTimer = SetTimer(window, kRunTimerId, kRunTimerMilliseconds, nullptr);
  if (state.cyclesWanted)
    SetEvent(state.cyclesWanted);
}

bool RuntimeProcessRunning() {
  const bool wanted = ProcessRunningDiagrams();
  // No diagram wants another cycle, so the event is cleared and the pump blocks at its wait
  // instead of sending idle ticks.
  if (!wanted)
    if (HANDLE event = Runtime().cyclesWanted)
      ResetEvent(event);
  return wanted;
}

int RepaintWindow(HWND window, bool full) {
  RuntimeState& state = Runtime();
  DocumentRecord* record = window ? FindDocumentRecord(window) : nullptr;
  const int view = FindViewIndex(record, window);
  // Windows that are no view of a document, or whose document has no root node, give 10. The index
  // is tested first: for a missing record it has to be negative, or the record would be read
  // through null.
  if (view < 0 || !RootNodeOf(record->instance))
    return 10;
  const int previousView = record->activeView;
  // The painted view is made the active one only for the time of the painting; the earlier value
  // is put back below.
  record->activeView = view;
  const RECT painted = PaintViewWindow(record, view, window, full, state.afterPaintUnderWay);
  // The tool window is redrawn only where the diagram view was just painted, as its contents may
  // lie over that area.
  if (!IsRectEmpty(&painted) && view == kDiagramView && state.toolWindow && IsWindow(state.toolWindow))
    RedrawWindow(state.toolWindow, &painted, nullptr, RDW_FRAME | RDW_ERASENOW | RDW_ERASE | RDW_INVALIDATE);
  record->activeView = previousView;
  return 0;
}

void ShowAndActivate(HWND window, int showCommand) {
  if (!ShowSizedWindow(window, showCommand))
    return;
  // For a popup, GetParent gives the owner, so the activation message reaches the owner window
  // here.
  if (HWND parent = GetParent(window))
    SendMessageA(parent, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(window), 0);
}

void FitWindowToDiagram(HWND window, HWND mdiClient) {
  DocumentRecord* record = FindDocumentRecord(window);
  const int view = FindViewIndex(record, window);
  if (view < 0)
    return;
  RECT area{};
  // The user-interface view takes its size from the scroll extents, the diagram view from the
  // rectangle of the root node. Without a root there is nothing to measure and the window stays as
  // it is.
  if (view == kUserInterfaceView) {
    area = RECT{0, 0, record->horizontal[view].extent, record->vertical[view].extent};
  } else if (ComponentNode* root = RootNodeOf(record->instance)) {
    area = root->rect;
  } else {
    return;
  }
  // Both edges are limited to 16383 before the frame is added: an extent of 20000 is cut to 16383,
  // one of 800 is kept.
  if (area.right > kMaxDiagramCoordinate)
    area.right = kMaxDiagramCoordinate;
  if (area.bottom > kMaxDiagramCoordinate)
    area.bottom = kMaxDiagramCoordinate;
  AdjustWindowRect(&area, WS_OVERLAPPEDWINDOW | WS_HSCROLL | WS_VSCROLL | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, FALSE);
  RECT placed{};
  GetWindowRect(window, &placed);
  POINT corner{placed.left, placed.top};
  // SetWindowPos expects parent coordinates for a child window but screen coordinates for a popup,
  // so only a child's corner is converted. The window keeps its place and changes just its size.
  if (mdiClient && (GetWindowLongA(window, GWL_STYLE) & WS_CHILD))
    ScreenToClient(mdiClient, &corner);
  SetWindowPos(window, nullptr, corner.x, corner.y, area.right - area.left, area.bottom - area.top,
               SWP_NOZORDER | SWP_NOACTIVATE);
}

// Returns 1 only when the window has no document. The result 0 covers both a closed document and
// one that DetachHiddenDocument declined to release, so callers that need to know must look at the
// document list.
int CloseDocumentIfHidden(HWND window) {
  DocumentRecord* record = FindDocumentRecordSlow(window);
  if (!record)
    return 1;
  if (!DetachHiddenDocument(record))
    return 0;
  CloseDocument(record);
  return 0;
}

// Expects a record already taken out of the document list, as its callers do, and frees it: the
// pointer is dead afterwards. Null is accepted and ignored.
int CloseDocument(DocumentRecord* record) {
  if (!record)
    return 0;
  WindowRegistry* registry = GetWindowRegistry();
  // Taken by reference so that the record's own slots are cleared as each window leaves the
  // registry.
  for (HWND& view : record->views) {
    if (view && registry)
      registry->RemoveWindow(view);
    view = nullptr;
  }
  if (record->treeWindow && IsWindow(record->treeWindow))
    DestroyWindow(record->treeWindow);
  record->treeWindow = nullptr;
  HWND frame = Runtime().frame.load();
  // The title search covers top-level windows of other programs too, so a match is closed only if
  // its parent is this frame. A record without a file name skips the search.
  if (HWND titled = record->fileName[0] ? FindWindowA(nullptr, record->fileName) : nullptr;
      titled && frame && GetParent(titled) == frame)
    SendMessageA(titled, WM_CLOSE, 0, 0);
  FreeDocumentRecord(record);
  return 0;
}

void ReleaseCopyBuffer() { ReleaseCopyBufferInstance(); }

}  // namespace tolq::rt
