// The dispatcher's window events of the view windows: painting through the diagram, mouse
// input as GUI messages, sizing, scrolling, the wheel, the cursor and control notifications.
#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "base/Handles.h"
#include "base/NumberText.h"
#include "engine/include/TolqMessages.h"
#include "framework/Module.h"
#include "ide/core/AppState.h"
#include "ide/core/AttachDiagram.h"
#include "ide/core/DocumentRecord.h"
#include "ide/core/FrameBars.h"
#include "ide/core/IdeRes.h"
#include "ide/core/ViewCursor.h"
#include "ide/core/ViewMapping.h"
#include "ide/documents/RenderView.h"
#include "ide/core/ViewScrolling.h"
#include "ide/core/ViewWindowMessages.h"
#include "ide/shell/AppEventDispatcher.h"
#include "ide/shell/CommandState.h"
#include "ide/shell/FrameSplitters.h"
#include "ide/shell/Toolbars.h"

namespace {

// Commands above this id come from the editor's context menus.
constexpr int kFirstEditorCommand = 30000;

std::string FormatPoint(POINT point) {
  return "(" + tolq::FormatInteger(point.x) + "/" + tolq::FormatInteger(point.y) + ")";
}

// Pane 3 counts what is marked in the current document's diagram.
void ShowMarkedCounts() {
  const DocumentRecord* current = GetCurrentDocument();
  if (!current)
    return;
  const MarkedCounts marked = ReadMarkedCounts(current->views[kDiagramView]);
  char text[128];
  std::snprintf(text, sizeof text, tolq::LoadText(IDS_MARKED_COUNTS).c_str(), marked.components, marked.pins,
                marked.connections, marked.comments);
  SetStatusPaneText(kStatusPaneMarked, text);
}

int SendGui(DocumentRecord* record, int message, void* sender, int intParam, void* data) {
  if (!record || !record->instance)
    return 10;
  GUIMESSAGE gui{message, sender, intParam, data};
  return record->instance->SendGuiMessage(&gui);
}

// The window is the user-interface view of a document that shows the run view.
bool ShowsRunView(HWND window) {
  const DocumentRecord* record = FindDocumentRecord(window);
  return record && record->displayMode == DISPLAYMODE_RUN && FindViewIndex(record, window) == kUserInterfaceView;
}

// The lParam of the user-interface view command that only switches to edit mode.
const HWND kLeaveRunViewHidden = reinterpret_cast<HWND>(-1);

}  // namespace

LRESULT CAppEventDispatcher::OnPaint(WPARAM wParam, HWND window, int source) {
  DocumentRecord* record = source == kSourceDiagram ? FindDocumentRecord(window) : nullptr;
  const int view = FindViewIndex(record, window);
  if (view < 0 || !RootNodeOf(record->instance))
    return kDefaultProcessing;
  RenderView(window, RenderMode::kPaint);
  return 0;
}

LRESULT CAppEventDispatcher::OnMouse(int kind, int keys, int x, int y, HWND window, int source) {
  if (source == kSourceFrame && TrackFrameSplitter(kind, POINT{x, y}))
    return 0;
  if (source != kSourceDiagram)
    return kDefaultProcessing;
  if (App().runMode == 0 && (kind == kMouseLeftDown || kind == kMouseRightDown))
    BringWindowToTop(window);
  DocumentRecord* record = FindDocumentRecord(window);
  const int view = FindViewIndex(record, window);
  if (view < 0)
    return kDefaultProcessing;
  POINT point = LogicalPoint(record, view, x, y);
  if (record->displayMode == DISPLAYMODE_EDIT || view == kDiagramView)
    SetStatusPaneText(kStatusPanePoint, FormatPoint(point));
  if (!record->halted) {
    MouseRecord mouse{MouseCode(kind), &point, view, keys};
    SendGui(record, GUIMSG_MOUSE, &point, view, &mouse);
  }
  // Clicks and drags change what is marked; moves alone do not.
  if (kind != kMouseMove)
    RefreshEditState(true);
  if (kind == kMouseMove) {
    if (!App().toolTipsOn)
      SetTooltipText(nullptr);
    ShowTooltipIfChanged(window);
  }
  ShowMarkedCounts();
  return kDefaultProcessing;
}

LRESULT CAppEventDispatcher::OnSize(int type, int width, int height, HWND window, int source) {
  if (source == kSourceFrame)
    return LayOutFrame(type, width, height);
  if (source != kSourceDiagram)
    return kDefaultProcessing;
  // The user sizing the run view takes it back to edit mode: minimised, without showing it. A
  // direct run shows its application in that view and has no edit mode to go back to.
  const bool userSizesRunView = App().runMode == 0 && IsSizedByUser(window) && ShowsRunView(window);
  if (type == SIZE_MINIMIZED) {
    if (userSizesRunView)
      OnCommand(0, IDC_VIEW_USER_INTERFACE, kLeaveRunViewHidden, 0, App().frame, kSourceFrame);
    return kDefaultProcessing;
  }
  if (sizing_)
    return kDefaultProcessing;
  sizing_ = true;
  const bool sized = SizeViewWindow(window, width, height);
  if (userSizesRunView && ShowsRunView(window))
    OnCommand(0, IDC_VIEW_USER_INTERFACE, nullptr, 0, App().frame, kSourceFrame);
  sizing_ = false;
  if (sized && FindViewIndex(FindDocumentRecord(window), window) == kDiagramView && App().symbolWindow)
    PostMessageA(App().symbolWindow, HM_REFRESHTOOL, 0, 0);
  return kDefaultProcessing;
}

// The status bar along the bottom of the frame, the MDI client above it.
LRESULT CAppEventDispatcher::LayOutFrame(int type, int width, int height) {
  const AppState& app = App();
  if (type == SIZE_MINIMIZED || !app.statusBar || !app.mdiClient)
    return kDefaultProcessing;
  SizeStatusBar(app.statusBar, width);
  SizeRebar(app.frame);
  if (app.toolbar)
    SendMessageA(app.toolbar, TB_AUTOSIZE, 0, 0);
  RECT bar{};
  if (IsWindowVisible(app.statusBar))
    GetWindowRect(app.statusBar, &bar);
  const int top = ToolbarAreaHeight();
  MoveWindow(app.mdiClient, 0, top, width, std::max(0L, height - top - (bar.bottom - bar.top)), TRUE);
  // The docked tool windows take their strips and place the MDI client between them.
  for (HWND docked : {app.paletteWindow, app.structureWindow})
    if (docked)
      SendMessageA(docked, HM_TOOLLAYOUT, 0, 0);
  return 0;
}

LRESULT CAppEventDispatcher::OnScroll(int horizontal, int code, int position, HWND control, HWND window,
                                      int source) {
  if (source == kSourceDiagram)
    ScrollViewWindow(window, horizontal != 0, code, position, control);
  return kDefaultProcessing;
}

LRESULT CAppEventDispatcher::OnMouseWheel(int horizontal, int, int delta, HWND window, int) {
  TurnViewWindowWheel(window, horizontal != 0, delta, wheelSum_);
  return kDefaultProcessing;
}

LRESULT CAppEventDispatcher::OnSetCursor(int hit, int mouseMessage, HWND under, HWND window, int) {
  return AnswerViewCursor(hit, mouseMessage, under, window);
}

bool CAppEventDispatcher::OnViewWindowCommand(int id, HWND control, int code, HWND window) {
  DocumentRecord* record = FindDocumentRecord(window);
  const int view = FindViewIndex(record, window);
  if (view < 0)
    return false;
  if (control && view == kUserInterfaceView && RunStopped(*record))
    return true;  // a control of a stopped run: nothing reaches the diagram
  if (control || id > kFirstEditorCommand) {
    ControlNotification command{code, control, view, id, nullptr};
    SendGui(record, GUIMSG_COMMAND, nullptr, view, &command);
    // A command of a component's own menu may have rebuilt it under another name (its sheet
    // confirmed): the structure tree follows the diagram.
    if (!control)
      if (DocumentRecord* still = FindDocumentRecord(window))
        TellStructureTree(still, HM_TREEFOLLOW, 0);
  } else if (id == IDC_CANCEL_ACTION) {
    SendViewCommand(record, record->activeView, kViewOpCancel, nullptr);
  }
  return true;
}

LRESULT CAppEventDispatcher::OnNotify(HWND sender, int controlId, int code, NMHDR* data, HWND window, int source) {
  if (source == kSourceFrame && code == static_cast<int>(TTN_GETDISPINFOA) && data) {
    // A tool-bar button's tip: the string of its command.
    auto* tip = reinterpret_cast<NMTTDISPINFOA*>(data);
    tip->hinst = App().instance;
    tip->lpszText = MAKEINTRESOURCEA(tip->hdr.idFrom);
    return 0;
  }
  if (source == kSourceFrame && code == static_cast<int>(RBN_HEIGHTCHANGE)) {
    for (HWND docked : {App().paletteWindow, App().structureWindow})
      if (docked)
        SendMessageA(docked, HM_TOOLLAYOUT, 0, 0);
    return 0;
  }
  if (source != kSourceDiagram)
    return 0;
  DocumentRecord* record = FindDocumentRecord(window);
  const int view = FindViewIndex(record, window);
  if (view < 0 || (view == kUserInterfaceView && RunStopped(*record)))
    return 0;
  ControlNotification notification{code, sender, view, controlId, data};
  SendGui(record, GUIMSG_COMMAND, nullptr, view, &notification);
  return 0;
}
