/*
 * Takes the window messages of the designer's frame, diagram windows and popup and answers them by
 * their source. For a diagram window, a handler looks up the document record and the view index
 * and passes the event to the record's engine instance, usually through SendGui. Frame commands
 * run through OnCommand into OnFrameCommand, which CloseDiagramWindow also calls to save a
 * diagram. The run timer, the pending step, the close answer and the run mode are members of a
 * single dispatcher, so messages from different windows work on the same state. Closing a diagram
 * takes two calls, with closeGoesAhead_ carrying the user's answer from the first to the second.
 */
#include "designer/program/DesignerDispatcher.h"

#include <commctrl.h>
#include <shellapi.h>

#include <cstdint>
#include <cstdio>

#include "framework/EngineServices.h"
#include "base/MessageBox.h"
#include "framework/Module.h"
#include "SettingsPort.h"
#include "engine/include/TolqMessages.h"
#include "designer/DesignerRes.h"
#include "designer/program/ClassSymbolCommands.h"
#include "designer/program/DesignerDiagrams.h"
#include "designer/program/DesignerFrame.h"
#include "designer/program/DesignerMessages.h"
#include "designer/program/DesignerPanel.h"
#include "designer/program/FileCommands.h"
#include "designer/program/GenerationCommands.h"
#include "designer/program/MainPanel.h"
#include "designer/program/Os9Dialog.h"
#include "designer/program/SettingsDialogs.h"
#include "designer/program/SymbolReadBack.h"
#include "ide/core/AppState.h"
#include "ide/core/AttachDiagram.h"
#include "ide/core/CommandLine.h"
#include "ide/core/DocumentRecord.h"
#include "ide/core/EngineCycles.h"
#include "ide/core/FrameBars.h"
#include "ide/core/HelperPrograms.h"
#include "ide/core/LoopWarning.h"
#include "ide/core/MenuBitmaps.h"
#include "ide/core/MessageBoxes.h"
#include "ide/core/MetafileExport.h"
#include "ide/core/RecentFiles.h"
#include "ide/core/ServiceSettings.h"
#include "ide/core/SymbolWindow.h"
#include "ide/core/ViewCursor.h"
#include "ide/core/ViewMapping.h"
#include "ide/core/ViewScrolling.h"
#include "ide/core/ViewWindowMessages.h"
#include "ide/core/WindowRegistryHost.h"

namespace tolq::designer {
namespace {

constexpr const char* kColorIntensitySetting = "ColorIntensity";
constexpr const char* kIconViewSetting = "IconView";
// The file a view is exported to: the designer names none.
constexpr const char* kExportFileName = "";
// Status-bar part of the mouse position in a diagram.
constexpr int kStatusPartPoint = 1;

// Sends a message that consists of its number alone, the other fields being empty, and hands back
// the diagram's answer. StartRun and StopRun read 0 as "done"; any other value leaves the menu and
// tool bar as they were.
int SendStandard(HWND window, int message) {
  BSTMESSAGE record{message, nullptr, 0, nullptr};
  return SendToDiagram(window, &record);
}

// A record without an instance is passed over here, so callers need to check the view index only.
// The message is a local, and callers often pass the address of a local as `data` too, so these
// addresses are valid only until the call returns.
void SendGui(DocumentRecord* record, int message, void* sender, int view, void* data) {
  if (!record || !record->instance)
    return;
  GUIMESSAGE gui{message, sender, view, data};
  record->instance->SendGuiMessage(&gui);
}

// The first record whose instance has the id, or null.
DocumentRecord* DocumentWithInstanceId(int id) {
  for (DocumentRecord* record = FirstDocumentRecord(); record; record = record->next)
    if (record->instance && record->instance->GetId() == id)
      return record;
  return nullptr;
}

// The symbol window, when there is one, shows the root component of the diagram whose view-0
// window is given; (null, null) leaves it empty.
void ShowInSymbolWindow(ComponentNode* root, HWND view0) {
  // The handle can outlast its window, hence the IsWindow test. The message is sent, not posted,
  // so the symbol window has taken the new root before the caller goes on.
  HWND symbolWindow = App().symbolWindow;
  if (symbolWindow && IsWindow(symbolWindow))
    SendMessageA(symbolWindow, kSymbolWindowShow, reinterpret_cast<WPARAM>(root), reinterpret_cast<LPARAM>(view0));
}

// True when no diagram window is left but the one going.
bool NoOtherDiagramWindow(HWND going) {
  // The window that is going must be left out by comparison: during its own WM_DESTROY it still
  // passes IsWindow. Any other living view counts, including a second view of the same document.
  for (const DocumentRecord* record = FirstDocumentRecord(); record; record = record->next)
    for (HWND view : record->views)
      if (view && view != going && IsWindow(view))
        return false;
  return true;
}

// Without a status bar the text is dropped. Callers may pass a temporary string, because the
// message is sent and the text is needed only until the call returns.
void SetStatusPart(int part, const std::string& text) {
  if (HWND bar = Designer().statusBar)
    SendMessageA(bar, SB_SETTEXTA, part, reinterpret_cast<LPARAM>(text.c_str()));
}

// The maker's web page and mail address, opened by the shell's "Open" verb as a browser or a
// new mail.
constexpr const char* kMakerHomePage = "http://www.brantwick.de";
constexpr const char* kMakerMail = "mailto:info@brantwick.de";

void OpenMakerAddress(HWND owner, const char* address) {
  ShellExecuteA(owner, "Open", address, nullptr, nullptr, SW_SHOWNORMAL);
}

// A diagram whose file name begins with "noname" (any case) has never been saved.
bool IsUntitledDiagram(const char* fileName) { return _strnicmp(fileName, "noname", 6) == 0; }

// HandleStartup gives this function to InstallLoopWarning as a callback, so its signature and
// calling convention must stay as that call expects them.
int __stdcall AskContinueDesignerLoop() {
  return AskContinueLoopWith(
      {IDC_DSG_RUN_STOP, IDS_DSG_PROBABLE_LOOP, IDS_DSG_MESSAGE_CAPTION, MB_ICONQUESTION | MB_OKCANCEL, IDOK});
}

}  // namespace

// The dispatcher is made on the first call and is the same object from then on, so its members
// hold state for the whole program and not for one window.
CDesignerDispatcher& GetDesignerDispatcher() {
  static CDesignerDispatcher dispatcher;
  return dispatcher;
}

// Runs before the frame has its menu: the menu is loaded and given its bitmaps here, and
// SetUpFrame later hands it to the frame. The command line is stored because HandleRestore reads
// it much later. Returns 1 when the program may go on, 0 when it may not.
int CDesignerDispatcher::Init(HINSTANCE instance, HINSTANCE, const char* commandLine, int) {
  DesignerApp& app = Designer();
  app.instance = instance;
  App().instance = instance;
  commandLine_ = commandLine ? commandLine : "";
  InitServiceSettings(ModuleBaseName(instance), instance);
  app.menu.reset(LoadMenuA(instance, MAKEINTRESOURCEA(IDR_DESIGNER_MENU)));
  ApplyDesignerMenuBitmaps(app.menu.get());
  // Without the window registry the program cannot start: an error is shown, 0 is returned and
  // running_ is not set.
  if (!CreateWindowRegistry()) {
    ShowSystemErrorById(IDS_DSG_DLL_MISSING, false);
    return 0;
  }
  running_ = true;
  return 1;
}

// running_ is cleared before anything is released, and the copy buffer's instance goes before the
// registry that Init created.
void CDesignerDispatcher::Exit() {
  running_ = false;
  ReleaseCopyBufferInstance();
  ReleaseWindowRegistry();
}

LRESULT CDesignerDispatcher::OnMouse(int kind, int keys, int x, int y, HWND window, int source) {
  if (source != kSourceDiagram)
    return 0;
  // Outside the run mode, pressing the left or right button raises the window first; the diagram
  // gets the click after that.
  if (runMode_ == 0 && (kind == kMouseLeftDown || kind == kMouseRightDown))
    BringWindowToTop(window);
  // FindViewIndex is given whatever the lookup returned, null included. A negative index covers
  // both an unknown window and a missing record, which is why the code after the test uses
  // `record` without checking it again. The other diagram handlers follow the same pattern.
  DocumentRecord* record = FindDocumentRecord(window);
  const int view = FindViewIndex(record, window);
  if (view < 0)
    return 0;
  POINT point = LogicalPoint(record, view, x, y);
  // The position is shown in logical units, so it is independent of window pixels: x 120 and y 45
  // read "(120/45)". View 0 shows it in any display mode, the other views only while editing.
  if (record->displayMode == DISPLAYMODE_EDIT || view == kDiagramView) {
    char text[32];
    std::snprintf(text, sizeof text, "(%ld/%ld)", point.x, point.y);
    SetStatusPart(kStatusPartPoint, text);
  }
  MouseRecord mouse{MouseCode(kind), &point, view, keys};
  SendGui(record, GUIMSG_MOUSE, &point, view, &mouse);
  // The diagram has already seen the move at this point, so a tip text set by a component in
  // response is the one compared and shown. With tips switched off the text is cleared first,
  // which leaves nothing to show.
  if (kind == kMouseMove) {
    if (!App().toolTipsOn)
      SetTooltipText(nullptr);
    ShowTooltipIfChanged(window);
  }
  return 0;
}

// The bitmaps are refreshed only for a frame menu with kind 1; the answer is 1 in either case.
LRESULT CDesignerDispatcher::OnInitMenu(int kind, HMENU menu, HWND, int source) {
  if (kind == 1 && source == kSourceFrame)
    UpdateMenuBitmaps(menu);
  return 1;
}

LRESULT CDesignerDispatcher::OnReserved(int, int, int, int, int) { return 1; }

// Diagram commands branch off before the generation test, so that test applies to frame commands
// alone. HM_ENDINSTANCE also calls this method directly, posing as the frame, and so passes
// through the same test.
LRESULT CDesignerDispatcher::OnCommand(int, int id, HWND control, int code, HWND window, int source) {
  if (source == kSourceDiagram)
    return OnDiagramCommand(id, control, code, window);
  // A generation run waiting for its compiler still takes messages: no second run, no close.
  if (RefusedWhileGenerating(id))
    return 0;
  // A window that closes itself through the frame names itself as the command's control.
  if (id == IDC_DSG_CLOSE_WINDOW && control)
    return OnFrameCommand(id, control);
  return OnFrameCommand(id, window);
}

LRESULT CDesignerDispatcher::OnPaint(WPARAM, HWND window, int source) {
  if (source != kSourceDiagram)
    return kDefaultProcessing;
  DocumentRecord* record = FindDocumentRecord(window);
  const int view = FindViewIndex(record, window);
  if (view < 0 || !record->instance)
    return kDefaultProcessing;
  // One variable for the paints of all diagram windows. Being static it outlives the call, so a
  // paint that arrives inside another meets the same flag.
  static bool afterPaintUnderWay = false;
  const RECT painted = PaintViewWindow(record, view, window, false, afterPaintUnderWay);
  // Must follow the diagram's painting and use the rectangle just painted: the symbol window lies
  // above view 0, and drawing it first would let the diagram cover it.
  PaintViewExtras(record, view, painted);
  return kDefaultProcessing;
}

LRESULT CDesignerDispatcher::OnMdiActivate(int, HWND, HWND activated, int) {
  SelectedView selected{};
  // The selection is made before the run mode is tested, so it takes place in the run mode too.
  // Only the menu state and the symbol window are left alone there. `activated` is null when no
  // child takes over, and then nothing is selected.
  const bool found = activated && SelectDocumentView(activated, &selected);
  if (runMode_ != 0 || !found)
    return 0;
  ShowRunState(selected.running != 0);
  // The symbol window follows the activated diagram.
  if (const DocumentRecord* record = FindDocumentRecord(activated))
    ShowInSymbolWindow(RootNodeOf(record->instance), record->views[kDiagramView]);
  return 0;
}

// Default processing lets the window go, while 0 keeps it. The frame therefore stays when a
// generation is running or when CloseDocumentCmd returns false. A diagram window's close is
// decided in CloseDiagramWindow, which is called twice with different kinds.
LRESULT CDesignerDispatcher::OnClose(int kind, int, HWND window, int source) {
  if (source == kSourceFrame && GenerationRunning())
    return 0;
  if (source == kSourceFrame)
    return CloseDocumentCmd() ? kDefaultProcessing : 0;
  if (source == kSourceDiagram)
    return CloseDiagramWindow(kind, window);
  return kDefaultProcessing;
}

LRESULT CDesignerDispatcher::OnCreate(const CREATESTRUCTA*, HWND window, int source) {
  if (source == kSourceFrame)
    SetUpFrame(window);
  if (source == kSourcePopup)
    ShowDesignerSplash(window);
  return kDefaultProcessing;
}

LRESULT CDesignerDispatcher::OnScroll(int horizontal, int code, int position, HWND control, HWND window,
                                      int source) {
  if (source == kSourceDiagram)
    ScrollViewWindow(window, horizontal != 0, code, position, control);
  return kDefaultProcessing;
}

// wheelSum_ is passed along with each delta and belongs to the dispatcher, so it lasts from one
// wheel message to the next and is shared by the windows.
LRESULT CDesignerDispatcher::OnMouseWheel(int horizontal, int, int delta, HWND window, int) {
  TurnViewWindowWheel(window, horizontal != 0, delta, wheelSum_);
  return kDefaultProcessing;
}

// Tells three timers apart. The frame's run timer drives the running diagrams; a diagram timer
// whose id equals its window handle is the automatic copy; any other diagram timer is taken as the
// end of a single step.
LRESULT CDesignerDispatcher::OnTimer(UINT_PTR id, HWND window, int source) {
  if (source == kSourceFrame) {
    // A false answer from ProcessRunningDiagrams ends the timer. runTimer_ must go back to 0 with
    // it, because StartRun sets a new timer only when it finds 0 there.
    if (id == kRunTimer && !ProcessRunningDiagrams()) {
      KillTimer(window, kRunTimer);
      runTimer_ = 0;
    }
    return 0;
  }
  if (source != kSourceDiagram)
    return 0;
  // Using the window handle as the id gives each diagram its own copy timer, and OnDestroy kills
  // the timer by the same id.
  if (id == reinterpret_cast<UINT_PTR>(window)) {
    // The diagram's automatic copy.
    const std::string name = GetDocumentFileName(window);
    // The status text names the file while the copy is written and returns to the ready text
    // afterwards, whatever DesignerAutoSave answered.
    SetStatusPart(0, LoadText(IDS_DSG_AUTOSAVE) + name);
    DesignerAutoSave(window);
    SetStatusPart(0, LoadText(IDS_DSG_READY));
    return 0;
  }
  // The step's end goes through the frame as a command and so reaches EndStep, which kills the
  // timer. A new diagram timer with an id of its own would also land here unless it is handled
  // above.
  if (Designer().frame)
    SendMessageA(Designer().frame, WM_COMMAND, IDC_DSG_END_STEP, 0);
  return 0;
}

LRESULT CDesignerDispatcher::OnDestroy(HWND window, int source) {
  if (source == kSourceFrame) {
    if (runTimer_)
      KillTimer(window, kRunTimer);
    runTimer_ = 0;
    // Ends the program's message loop. Destroying the frame is thus what quits, whether by its
    // close box or by the exit command.
    PostQuitMessage(0);
    return 0;
  }
  if (source == kSourceDiagram) {
    // The symbol window shows a component of some diagram. When the last diagram window goes it
    // must be emptied, or it would keep pointing to a component that is about to be closed.
    if (NoOtherDiagramWindow(window))
      ShowInSymbolWindow(nullptr, nullptr);
    KillTimer(window, reinterpret_cast<UINT_PTR>(window));
    // A pending step belongs to one window. Forgetting it here keeps EndStep and the next StepRun
    // from addressing a window that is gone; a step pending in another diagram goes on untouched.
    if (stepWindow_ == window) {
      KillTimer(window, kStepTimer);
      stepPending_ = false;
      stepWindow_ = nullptr;
    }
  }
  return 0;
}

LRESULT CDesignerDispatcher::OnSize(int type, int width, int height, HWND window, int source) {
  // Sizing a view can itself cause another WM_SIZE, for instance when scroll bars appear or
  // vanish. sizing_ lets such nested calls fall through to the default handling. A minimised
  // window has no useful size and is skipped.
  if (source != kSourceDiagram || type == SIZE_MINIMIZED || sizing_)
    return kDefaultProcessing;
  sizing_ = true;
  const bool sized = SizeViewWindow(window, width, height);
  sizing_ = false;
  // The symbol window keeps to the top right corner of the diagram view it stands in.
  if (sized && FindViewIndex(FindDocumentRecord(window), window) == kDiagramView && App().symbolWindow)
    PostMessageA(App().symbolWindow, HM_REFRESHTOOL, 0, 0);
  return kDefaultProcessing;
}

LRESULT CDesignerDispatcher::OnNcHitTest(LRESULT hit, int, int, HWND, int) { return hit; }

LRESULT CDesignerDispatcher::OnSetCursor(int hit, int mouseMessage, HWND under, HWND window, int source) {
  return source == kSourceDiagram ? AnswerViewCursor(hit, mouseMessage, under, window) : 0;
}

// Works in two stages. The first switch answers requests that do not need the sending window's
// diagram, such as startup or the engine's tick. The second is reached only when the window
// belongs to a document with a live instance, so its cases use `record` and `view` freely.
LRESULT CDesignerDispatcher::OnHostRequest(HWND window, const HostRequest* request) {
  if (!request)
    return 0;
  switch (request->message) {
    case HM_STARTUP:
      HandleStartup(window);
      return 0;
    case HM_RESTORE:
      HandleRestore();
      return 0;
    case HM_ENGINETICK:
      ProcessRunningDiagrams();
      return 0;
    case HM_EXPORTVIEW:
      // The current diagram's active view goes to the file the program names, as an enhanced
      // metafile for ".emf"; the designer names none, so the shared export writes nothing.
      if (DocumentRecord* current = GetCurrentDocument())
        ExportView(current->views[ActiveViewOf(*current)], kExportFileName, NamesEnhancedMetafile(kExportFileName),
                   reinterpret_cast<const RECT*>(request->data));
      return 0;
    case HM_SYMBOLWINDOW:
      UpdateSymbolWindow();
      return 0;
    case HM_SETTOOLWINDOW:
    case HM_REFRESHTOOL:
      TakeToolWindowRequest(*request);
      return 0;
    case HM_ENDINSTANCE: {
      if (request->size < static_cast<int32_t>(sizeof(int32_t)) || !request->data)
        return 0;
      DocumentRecord* record = DocumentWithInstanceId(*reinterpret_cast<const int32_t*>(request->data));
      HWND view0 = record ? record->views[kDiagramView] : nullptr;
      if (!view0)
        return 0;
      // The stop command acts on the active diagram, so the instance's diagram has to become
      // active first. In the run mode the current document decides which one is active, and
      // SetCurrentDocument takes care of that. Sending the stop before these two steps could stop
      // a different diagram.
      if (Designer().mdiClient && runMode_ == 0)
        SendMessageA(Designer().mdiClient, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(view0), 0);
      SetCurrentDocument(record);
      OnCommand(0, IDC_DSG_RUN_STOP, nullptr, 0, Designer().frame, kSourceFrame);
      // The run mode ends the instance's window: the frame's command closes the window that
      // sent it.
      if (runMode_ != 0 && Designer().frame)
        PostMessageA(Designer().frame, WM_COMMAND, IDC_DSG_CLOSE_WINDOW, reinterpret_cast<LPARAM>(view0));
      return 0;
    }
    default:
      break;
  }
  // From here on the request concerns the diagram of `window`. A request from the frame or from an
  // unknown window ends at the next test.
  DocumentRecord* record = FindDocumentRecord(window);
  const int view = FindViewIndex(record, window);
  if (view < 0 || !record->instance)
    return 0;
  switch (request->message) {
    case HM_DEFERREDOUTPUT: {
      if (request->size < 8 || !request->data)
        return 0;
      // The data are two 32-bit numbers, which explains the minimum of 8 bytes: the message's
      // address and the address of its path. A message without a path goes to the root component.
      const auto* pair = reinterpret_cast<const int32_t*>(request->data);
      auto* message = reinterpret_cast<BSTMESSAGE*>(static_cast<intptr_t>(pair[0]));
      auto* path = reinterpret_cast<const int*>(static_cast<intptr_t>(pair[1]));
      if (!message)
        return 0;
      if (path)
        record->instance->DeliverMessage(path, message);
      else
        record->instance->SendToRoot(message);
      return 0;
    }
    case HM_CHANGED:
      // {value, data}: the class symbol's pins moved or renamed go back into its class.
      record->instance->Refresh();
      // The refresh needs no data. Only the write-back into the class depends on the value, so a
      // request shorter than four bytes still refreshes the diagram.
      if (request->size >= static_cast<int32_t>(sizeof(int32_t)) && request->data)
        OnSymbolChanged(record, *reinterpret_cast<const int32_t*>(request->data));
      return 0;
    case HM_SCROLLTO: {
      // The view scrolls to the point {x, y}.
      if (request->size < 8 || !request->data)
        return 0;
      const auto* point = reinterpret_cast<const int32_t*>(request->data);
      // The coordinates travel in two different fields: for the point {120, 45} the number field
      // holds 120 and the pointer field holds 45. The pointer field is a plain number here and
      // must not be followed as an address.
      const ViewCommand scroll{EDMSG_DROP, view, point[0], reinterpret_cast<void*>(static_cast<intptr_t>(point[1]))};
      record->instance->ViewCommand(&scroll);
      return 0;
    }
    case HM_SETEXTENT:
    case HM_GROWEXTENT: {
      if (!request->data)  // the size's address
        return 0;
      const auto& size = *reinterpret_cast<const ViewSize*>(request->data);
      if (request->message == HM_SETEXTENT)
        SetViewExtent(size, window);
      else
        GrowViewExtent(size, window);
      return 0;
    }
    case HM_TOOLTIP: {
      // {text, show}: the text of the window's tip, shown at once when asked and new.
      if (request->size < 8 || !request->data)
        return 0;
      const auto* pair = reinterpret_cast<const int32_t*>(request->data);
      // The text is stored even when showing it is not asked for; the next mouse move over a
      // diagram can still bring it up through ShowTooltipIfChanged.
      SetTooltipText(reinterpret_cast<const char*>(static_cast<intptr_t>(pair[0])));
      if (pair[1])
        ShowTooltipIfChanged(window);
      return 0;
    }
    case HM_SETCURSOR:
      // The cursor over the point {x, y}: the diagram's components choose it.
      if (request->size < 8 || !request->data)
        return 0;
      SendGui(record, GUIMSG_CURSORQUERY, reinterpret_cast<void*>(request->data), 1, nullptr);
      return 0;
    case HM_AFTERPAINT:
      // A user-interface view without the application's window is painted in full first.
      if (view == kUserInterfaceView && !HasApplicationWindowChild(window))
        DispatchWaitingPaints();
      SendGui(record, GUIMSG_AFTERPAINT, nullptr, view, reinterpret_cast<void*>(request->data));
      return 0;
    case HM_OPENCOMPONENT:
      // The value is the address of the component's element id.
      if (request->data) {
        // The return code is not needed here, since DesignerOpenComponent reports a failure with
        // its own message. The frame is made active again in both cases.
        DesignerOpenComponent(record, reinterpret_cast<const int*>(request->data));
        if (Designer().frame)
          SetActiveWindow(Designer().frame);
      }
      return 0;
    case HM_GUIFORWARD:
      // Goes to the document's active view, which need not be the view of the window that passed
      // the request on.
      SendGui(record, GUIMSG_PICKLIST, nullptr, record->activeView, reinterpret_cast<void*>(request->data));
      return 0;
    default:
      return 0;
  }
}

LRESULT CDesignerDispatcher::OnNotify(HWND sender, int controlId, int code, NMHDR* data, HWND window, int source) {
  if (source == kSourceFrame && code == static_cast<int>(TTN_GETDISPINFOA) && data) {
    // A tool-bar button's tip: the string of its command, empty when there is none.
    auto* tip = reinterpret_cast<NMTTDISPINFOA*>(data);
    // With an instance and a resource id in place of a text, the tip control loads the string
    // itself. String ids must therefore equal command ids: the button of command 1103 shows string
    // 1103.
    tip->hinst = Designer().instance;
    tip->lpszText = MAKEINTRESOURCEA(tip->hdr.idFrom);
    return 0;
  }
  if (source == kSourceFrame && code == static_cast<int>(RBN_HEIGHTCHANGE)) {
    // The rebar took another row or gave one up: the children below it move. The layout
    // fits the rebar to the frame, which may report its height once more.
    static bool layingOut = false;
    if (window && !layingOut) {
      layingOut = true;
      // This WM_SIZE carries 0 x 0, so it is a call to lay out the frame again and not news of a
      // size. Because it is sent, layingOut still holds while the layout runs and stops a height
      // change reported from inside it.
      SendMessageA(window, WM_SIZE, SIZE_RESTORED, 0);
      layingOut = false;
    }
    return 0;
  }
  if (source != kSourceDiagram)
    return 0;
  DocumentRecord* record = FindDocumentRecord(window);
  const int view = FindViewIndex(record, window);
  if (view < 0)
    return 0;
  // The record has the same form as the one OnDiagramCommand builds and goes out under the same
  // message. Here `data` holds the notification's header, there it is null.
  ControlNotification notification{code, sender, view, controlId, data};
  SendGui(record, GUIMSG_COMMAND, nullptr, view, &notification);
  return 0;
}

// A null value is a valid setting and resets the parameter to 0 or to an empty text. The answer is
// 1 when the type is known, and 0 for an unknown type or no parameter at all.
int CDesignerDispatcher::SetParameter(const DispatcherParameter* parameter) {
  if (!parameter)
    return 0;
  switch (parameter->type) {
    case kParamRunMode:
      runMode_ = parameter->value ? *static_cast<const int32_t*>(parameter->value) : 0;
      // The run mode is kept twice, here and in the designer's shared state, so that code outside
      // the dispatcher can read it. Both copies must change together.
      Designer().runMode = runMode_;
      return 1;
    case kParamFileName:
      startText_ = parameter->value ? static_cast<const char*>(parameter->value) : "";
      return 1;
    case kParamStartArg:
      startArgument_ = parameter->value ? *static_cast<const int32_t*>(parameter->value) : 0;
      return 1;
    case kParamStubMarker:
      stubMarker_ = parameter->value ? static_cast<const char*>(parameter->value) : "";
      return 1;
    default:
      return 0;
  }
}

// The frame takes the main menu, the item texts of this program and the options' checks.
void CDesignerDispatcher::SetUpFrame(HWND frame) {
  DesignerApp& app = Designer();
  app.frame = frame;
  App().frame = frame;
  // The menu is normally the one Init loaded. It is loaded here only when Init's is gone and the
  // frame has none of its own.
  if (!app.menu && !GetMenu(frame)) {
    app.menu.reset(LoadMenuA(app.instance, MAKEINTRESOURCEA(IDR_DESIGNER_MENU)));
    ApplyDesignerMenuBitmaps(app.menu.get());
  }
  if (app.menu) {
    // A menu set on a window is destroyed with that window, so the smart pointer has to give it
    // up. If it kept the handle, the menu would be destroyed twice.
    HMENU menu = app.menu.release();
    SetMenu(frame, menu);
    App().frameMenu = menu;
  }
  // Read back from the frame, because a frame that came with its own menu skips the block above
  // and still needs its item texts and checks.
  HMENU menu = GetMenu(frame);
  if (HICON icon = LoadIconA(app.instance, MAKEINTRESOURCEA(IDI_DESIGNER)))
    SetClassLongPtrA(frame, GCLP_HICON, reinterpret_cast<LONG_PTR>(icon));
  if (menu) {
    const std::string about = LoadText(IDS_DSG_ABOUT_PREFIX) + LoadText(IDS_DSG_TITLE) + " ...";
    ModifyMenuA(menu, IDC_DSG_ABOUT, MF_BYCOMMAND | MF_STRING, IDC_DSG_ABOUT, about.c_str());
    LoadRecentFiles(DesignerRecentFiles(menu));
    int iconView = 0;
    // The option counts as on only when the setting can be read and is exactly 1; a missing entry
    // means off. The symbol window itself is not made here but on HM_SYMBOLWINDOW.
    app.iconView = app.settings.ReadNumber(kRootSection, kIconViewSetting, &iconView) && iconView == 1;
    CheckMenuItem(menu, IDC_DSG_ICON_VIEW, MF_BYCOMMAND | (app.iconView ? MF_CHECKED : MF_UNCHECKED));
  }
  App().toolTipsOn = true;
  DrawMenuBar(frame);
}

// The start request: the engine learns the loop question, the colour intensity and the
// program's key; then the main panel starts.
void CDesignerDispatcher::HandleStartup(HWND frame) {
  DesignerApp& app = Designer();
  InstallLoopWarning(AskContinueDesignerLoop);
  int intensity = kDefaultColorIntensity;
  // The default is assigned again after a failed read, so whatever the read may have left in the
  // variable has no effect.
  if (!app.settings.ReadNumber(kRootSection, kColorIntensitySetting, &intensity))
    intensity = kDefaultColorIntensity;
  if (SystemService* service = tolq::GetSystemService()) {
    service->SetColorIntensity(intensity);
    service->SetApplicationKey(kDesignerApplicationKey);
  }
  // Comes last, so the loop question and the engine's settings are in place before the panel
  // starts. Without an engine service those settings are skipped and the panel starts all the
  // same.
  app.panelStarted = InitDesigner(frame, app.mdiClient);
}

// Outside the run mode the file named on the command line is opened as a description.
void CDesignerDispatcher::HandleRestore() {
  if (runMode_ != 0)
    return;
  // Leading spaces are dropped first so that a quotation mark, if there is one, is the first
  // character when the quotes are taken off. An empty command line opens nothing.
  const std::string path = StripQuotes(SkipSpaces(commandLine_.c_str()));
  if (!path.empty())
    OpenDocumentPath(path);
}

// The option "IconView" on: the symbol window of the current diagram's root component, made
// once, its picture drawn anew from the symbol's image; off: no symbol window.
void CDesignerDispatcher::UpdateSymbolWindow() {
  static_assert(IDC_DSG_ICON_VIEW == kSymbolWindowOptionCommand, "the symbol window's close flips the option");
  // A reference, so the assignments below change the handle in the shell's shared state, which the
  // paint, size and close handling read as well.
  HWND& symbolWindow = App().symbolWindow;
  if (!Designer().iconView) {
    if (symbolWindow && IsWindow(symbolWindow))
      DestroyWindow(symbolWindow);
    // Cleared even when the window had already gone by itself; otherwise switching the option on
    // again would find an old handle and make no new window.
    symbolWindow = nullptr;
    return;
  }
  DocumentRecord* current = GetCurrentDocument();
  ComponentNode* root = current ? RootNodeOf(current->instance) : nullptr;
  if (!symbolWindow) {
    HWND active = ActiveDiagramWindow();
    const SymbolWindowResources resources{Designer().instance, IDD_DSG_SYMBOL_WINDOW, IDM_DSG_SYMBOL_CONTEXT};
    HWND symbol = CreateSymbolWindow(active ? active : Designer().frame, resources);
    if (!symbol)
      return;
    // The shared handle is set before the messages below go out, so code reached through them
    // already finds the new window. When creation fails the handle stays null and the next request
    // tries again.
    symbolWindow = symbol;
    if (active)
      SendMessageA(active, HM_SETTOOLWINDOW, reinterpret_cast<WPARAM>(symbol), 0);
    // Without a diagram the window stays empty and hidden.
    SendMessageA(symbol, kSymbolWindowShow, reinterpret_cast<WPARAM>(root),
                 reinterpret_cast<LPARAM>(current ? current->views[kDiagramView] : nullptr));
  }
  if (root && root->symbol && root->symbol->bitmap) {
    // Drawn again from the symbol's image, which the designer may have changed.
    DeleteObject(root->symbol->bitmap);
    // Cleared together with the deletion, or the component's symbol would keep the handle of a
    // deleted bitmap.
    root->symbol->bitmap = nullptr;
  }
  if (current && symbolWindow)
    SendMessageA(symbolWindow, HM_REFRESHTOOL, 0, 0);
}

// `window` matters only for saving a diagram, saving it under a name and closing its window; the
// other commands find their target themselves. The results of the two save commands must be passed
// on unchanged, because CloseDiagramWindow closes a changed diagram only when it gets 1.
LRESULT CDesignerDispatcher::OnFrameCommand(int id, HWND window) {
  DesignerApp& app = Designer();
  switch (id) {
    case IDC_DSG_SWITCH_TO_IDE:
      SwitchToIde();
      return kDefaultProcessing;
    case IDC_DSG_RECENT1:
    case IDC_DSG_RECENT1 + 1:
    case IDC_DSG_RECENT1 + 2:
    case IDC_DSG_RECENT4:
      return OpenRecentFile(static_cast<UINT>(id));
    case IDC_DSG_ICON_VIEW: {
      // The flag is flipped first, since the check mark, the stored setting and
      // UpdateSymbolWindow, reached by the message at the end, all read the new value.
      app.iconView = !app.iconView;
      if (HMENU menu = app.frame ? GetMenu(app.frame) : nullptr)
        CheckMenuItem(menu, IDC_DSG_ICON_VIEW, MF_BYCOMMAND | (app.iconView ? MF_CHECKED : MF_UNCHECKED));
      WriteSectionNumber(kRootSection, kIconViewSetting, app.iconView ? 1 : 0);
      if (app.frame)
        SendMessageA(app.frame, HM_SYMBOLWINDOW, 0, 0);
      return kDefaultProcessing;
    }
    case IDC_DSG_NEW:
      NewDocument();
      return 0;
    case IDC_DSG_OPEN:
      OpenDocument();
      return 0;
    case IDC_DSG_SAVE:
      SaveDocument();
      return 0;
    case IDC_DSG_SAVE_AS:
      SaveDocumentAs();
      return 0;
    case IDC_DSG_CLOSE:
      CloseDocumentCmd();
      return 0;
    case IDC_DSG_IMPORT_TYPES:
      ImportTypes();
      return 0;
    case IDC_DSG_COPY_NEW_GUID:
      CopyWithNewGuid();
      return 0;
    case IDC_DSG_EXPORT_NAMES:
      ExportNames();
      return 0;
    // The generation runs.
    case IDC_DSG_GENERATE_ALL:
      OnGenerateAll(ProgramGenerationTools());
      return 0;
    case IDC_DSG_GENERATE_CHANGES:
      OnGenerateChanges(ProgramGenerationTools());
      return 0;
    case IDC_DSG_GENERATE_COMPONENTS:
      OnGenerateComponentsOnly(ProgramGenerationTools());
      return 0;
    // The COM interface generator.
    case IDC_DSG_OLE_GENERATOR:
      OnComInterfaceGenerator(GetActiveWindow(), ProgramGenerationTools());
      return 0;
    case IDC_DSG_OS9:
      EditOs9Processors();
      return 0;
    // The current class's symbol.
    case IDC_DSG_SYMBOL_TOOLTIP:
      EditTooltip();
      return kDefaultProcessing;
    case IDC_DSG_DELETE_INFO:
      DeleteInfoText();
      return 0;
    case IDC_DSG_SYMBOL_IMPORT:
    case IDC_DSG_SYMBOL_EDIT:
    case IDC_DSG_SYMBOL_EDIT_INFO:
      OnSymbolEditCommand(static_cast<int>(id));
      return kDefaultProcessing;
    case IDC_DSG_DELETE_KEY:
      OnDeleteKey();
      return kDefaultProcessing;
    case IDC_DSG_LIBRARY_DATA:
      EditLibraryData();
      return 0;
    case IDC_DSG_VENDOR_DATA:
      EditVendorData();
      return 0;
    case IDC_DSG_EXIT:
      // The frame is destroyed directly, without another WM_CLOSE, so CloseDocumentCmd is not
      // asked twice. When it returns false, the program stays open.
      if (CloseDocumentCmd() && app.frame)
        DestroyWindow(app.frame);
      return kDefaultProcessing;
    case IDC_DSG_HELP_INDEX: {
      // The help file is looked for in the program's own folder under the module's base name, so a
      // renamed program needs a help file renamed to match.
      const std::string help = ModuleFolder(app.instance) + ModuleBaseName(app.instance) + ".hlp";
      WinHelpA(app.frame, help.c_str(), HELP_CONTENTS, 0);
      return 0;
    }
    case IDC_DSG_ABOUT:
      ShowAboutDialog(app.frame);
      return 0;
    case IDC_DSG_ABOUT_ENGINE:
      if (SystemService* service = tolq::GetSystemService())
        service->ShowAboutBox(app.frame);
      return 0;
    case IDC_DSG_GUID_FILE:
      if (app.document)
        ShowMessageBox(ActiveBoxOwner(), LoadText(IDS_DSG_NOT_AVAILABLE).c_str(), "", MB_OK);
      return 0;
    case IDC_DSG_OBJECT_MODULE: {
      HCURSOR previous = SetCursor(LoadCursorA(nullptr, MAKEINTRESOURCEA(32514)));  // IDC_WAIT
      SetCursor(previous);
      ShowMessageById(IDS_DSG_OBJECT_MODULE_MADE, MB_OK);
      return 0;
    }
    case IDC_DSG_FULL_SCREEN:
      ShowFullScreen();
      return 0;
    case IDC_DSG_HELPER_PROGRAMS:
      ShowHelperProgramsDialog(app.frame);
      return kDefaultProcessing;
    case IDC_DSG_MAKER_HOME:
    case IDC_DSG_MAKER_MAIL:
      OpenMakerAddress(app.frame, id == IDC_DSG_MAKER_HOME ? kMakerHomePage : kMakerMail);
      return kDefaultProcessing;
    case IDC_DSG_SAVE_DIAGRAM:
      return DesignerSaveDiagram(window);
    case IDC_DSG_SAVE_DIAGRAM_AS:
      return DesignerSaveDiagramAs(window);
    case IDC_DSG_CLOSE_WINDOW:
      if (window)
        SendMessageA(window, WM_CLOSE, 0, 0);
      return 0;
    case IDC_DSG_CANCEL_ACTION:
      // Passed on to the active diagram window, where OnDiagramCommand turns it into the engine's
      // cancel command.
      if (HWND active = ActiveDiagramWindow())
        SendMessageA(active, WM_COMMAND, IDC_DSG_CANCEL_ACTION, 0);
      return 0;
    case IDC_DSG_RUN_START:
      StartRun();
      return 0;
    case IDC_DSG_RUN_STEP:
      StepRun();
      return 0;
    case IDC_DSG_RUN_STOP:
      StopRun();
      return 0;
    case IDC_DSG_RUN_RESET:
      ResetActiveDiagram();
      return 0;
    case IDC_DSG_END_STEP:
      EndStep();
      return 0;
    case IDC_DSG_CASCADE:
      if (app.mdiClient)
        SendMessageA(app.mdiClient, WM_MDICASCADE, 0, 0);
      return 0;
    case IDC_DSG_TILE:
      if (app.mdiClient)
        SendMessageA(app.mdiClient, WM_MDITILE, MDITILE_HORIZONTAL, 0);
      return 0;
    case IDC_DSG_CLOSE_ALL:
      // An action under way in the active diagram is cancelled before the windows start to close.
      // The answer is 1 only when no diagram window is left, for example 0 after the user
      // cancelled one of the closes.
      if (HWND active = ActiveDiagramWindow())
        SendMessageA(active, WM_COMMAND, IDC_DSG_CANCEL_ACTION, 0);
      return CloseAllDiagramWindows() ? 1 : 0;
    default:
      return kDefaultProcessing;
  }
}

// From a diagram window only control notifications, the diagram's own commands and Esc count.
LRESULT CDesignerDispatcher::OnDiagramCommand(int id, HWND control, int code, HWND window) {
  DocumentRecord* record = FindDocumentRecord(window);
  const int view = FindViewIndex(record, window);
  if (view < 0)
    return kDefaultProcessing;
  // A control's handle is enough, whatever its id. Without a handle the id must lie above 30000:
  // 30001 goes to the diagram, 30000 does not.
  if (control || id > kDiagramCommandFirst) {
    ControlNotification notification{code, control, view, id, nullptr};
    SendGui(record, GUIMSG_COMMAND, nullptr, view, &notification);
    return 0;
  }
  if (id == IDC_DSG_CANCEL_ACTION && record->instance) {
    // The cancel is addressed to the document's active view, even when the key came through
    // another of its windows.
    ViewCommand cancel{EDMSG_VIEWCOMMAND, record->activeView, EDVIEW_CANCEL, nullptr};
    record->instance->ViewCommand(&cancel);
    return 0;
  }
  return kDefaultProcessing;
}

// The path is the item's text after "&n "; a file that is gone leaves the list with box 524.
LRESULT CDesignerDispatcher::OpenRecentFile(UINT command) {
  HMENU menu = Designer().frame ? GetMenu(Designer().frame) : nullptr;
  if (!menu)
    return 0;
  const RecentFileItems items = DesignerRecentFiles(menu);
  const std::string path = RecentFilePath(items, command);
  if (path.empty())
    return 0;
  if (GetFileAttributesA(path.c_str()) == INVALID_FILE_ATTRIBUTES) {
    ShowErrorById(IDS_DSG_FILE_MISSING);
    RemoveRecentFile(items, path);
    return 0;
  }
  // Only a path that really opened is entered in the list; one that exists but fails to open
  // leaves the list as it is.
  if (OpenDocumentPath(path))
    AddRecentFile(items, path);
  return 0;
}

// Start: prepare and start the active diagram; the frame's timer runs it from then on.
void CDesignerDispatcher::StartRun() {
  HWND active = ActiveDiagramWindow();
  if (!active)
    return;
  // The preparation has to come before the start. If the diagram then answers the start with
  // anything but 0, neither the menu nor the timer is touched.
  SendStandard(active, STDMSG_PREPARESTEP);
  if (SendStandard(active, STDMSG_START) != 0)
    return;
  ShowRunState(true);
  // One timer serves all running diagrams, so a second start finds runTimer_ set and adds none. If
  // SetTimer fails it yields 0, and the next start tries again.
  if (!runTimer_ && Designer().frame)
    runTimer_ = SetTimer(Designer().frame, kRunTimer, kRunTimerPeriod, nullptr);
}

// A single step; another F8 within the step's half second goes on with the same step.
void CDesignerDispatcher::StepRun() {
  HWND active = ActiveDiagramWindow();
  if (!active)
    return;
  // Worked out before stepPending_ is cleared below, because afterwards it could no longer be told
  // that this press continues a step.
  const bool sameWindow = stepPending_ && stepWindow_ == active;
  // The old timer goes in either case. A step pending in another diagram is finished with its end
  // message; one in the same diagram is left open and continued. With F8 at 0 ms and again at 300
  // ms, the second press sends no prepare or step message, runs the diagram once more, and the
  // step ends at about 800 ms.
  if (stepPending_) {
    KillTimer(stepWindow_, kStepTimer);
    stepPending_ = false;
    if (!sameWindow && IsWindow(stepWindow_))
      SendStandard(stepWindow_, STDMSG_ENDSTEP);
  }
  if (!sameWindow) {
    stepWindow_ = active;
    SendStandard(active, STDMSG_PREPARESTEP);
    SendStandard(active, STDMSG_STEP);
  }
  StepActiveDiagram();
  // The timer belongs to the diagram window, so its tick reaches OnTimer as a diagram timer and
  // from there EndStep. stepPending_ is set only when a timer really exists to end the step.
  if (SetTimer(stepWindow_, kStepTimer, kStepDuration, nullptr))
    stepPending_ = true;
}

void CDesignerDispatcher::StopRun() {
  HWND active = ActiveDiagramWindow();
  if (!active)
    return;
  // The menu and tool bar change back only when the diagram accepted the stop. The frame's run
  // timer is not touched here: other diagrams may still be running, and OnTimer ends it once none
  // is.
  if (SendStandard(active, STDMSG_STOP) == 0)
    ShowRunState(false);
  // A step pending in this diagram is dropped along with the run. With the timer killed and the
  // flag cleared, no end-of-step message follows later.
  if (stepPending_ && stepWindow_ == active) {
    KillTimer(active, kStepTimer);
    stepPending_ = false;
    SendStandard(active, STDMSG_STOP);
  }
}

void CDesignerDispatcher::EndStep() {
  // Makes a second call harmless, such as a late command after the step was stopped. stepWindow_
  // keeps its old value afterwards, but StepRun trusts it only while stepPending_ is set.
  if (!stepPending_)
    return;
  KillTimer(stepWindow_, kStepTimer);
  stepPending_ = false;
  if (IsWindow(stepWindow_))
    SendStandard(stepWindow_, STDMSG_ENDSTEP);
}

// While a diagram runs, start and step are greyed and stop enabled; else the other way.
void CDesignerDispatcher::ShowRunState(bool runningDiagram) {
  // The state shown is that of the active diagram, so OnMdiActivate calls this again on each
  // change of window. A frame without a menu still gets its tool buttons updated.
  HMENU menu = Designer().frame ? GetMenu(Designer().frame) : nullptr;
  const UINT startState = runningDiagram ? MF_GRAYED : MF_ENABLED;
  const UINT stopState = runningDiagram ? MF_ENABLED : MF_GRAYED;
  if (menu) {
    EnableMenuItem(menu, IDC_DSG_RUN_START, MF_BYCOMMAND | startState);
    EnableMenuItem(menu, IDC_DSG_RUN_STEP, MF_BYCOMMAND | startState);
    EnableMenuItem(menu, IDC_DSG_RUN_STOP, MF_BYCOMMAND | stopState);
  }
  EnableToolButton(IDC_DSG_RUN_START, !runningDiagram);
  EnableToolButton(IDC_DSG_RUN_STEP, !runningDiagram);
  EnableToolButton(IDC_DSG_RUN_STOP, runningDiagram);
}

// A view-0 window asks before a changed diagram closes; the close goes ahead in a second call
// after the default handling destroyed the window.
LRESULT CDesignerDispatcher::CloseDiagramWindow(int kind, HWND window) {
  DocumentRecord* record = FindDocumentRecord(window);
  const int view = FindViewIndex(record, window);
  if (kind == kCloseAgain) {
    // Takes the answer of the first call and sets the flag back to true. After a refused close,
    // the second call finds false, leaves window and record alone and returns 0.
    const bool wentAhead = closeGoesAhead_;
    closeGoesAhead_ = true;
    if (!wentAhead)
      return 0;
    // Normally the window is already gone by now. If it still exists as an MDI child it is
    // destroyed through the client, and the record is closed only after that.
    if (IsWindow(window) && Designer().mdiClient && runMode_ == 0)
      SendMessageA(Designer().mdiClient, WM_MDIDESTROY, reinterpret_cast<WPARAM>(window), 0);
    if (record)
      DesignerCloseIfUnused(record);
    if (!FirstDocumentRecord())
      ShowInSymbolWindow(nullptr, nullptr);
    return kDefaultProcessing;
  }
  if (view == kUserInterfaceView || view == kPrintView) {
    // A user-interface or print window is only hidden while its diagram window lives, and the
    // diagram becomes active in its place. Nothing is asked or saved, because the document stays
    // open; without a diagram window the view is destroyed.
    HWND view0 = record->views[kDiagramView];
    if (view0 && IsWindow(view0)) {
      ShowWindow(window, SW_HIDE);
      if (Designer().mdiClient)
        SendMessageA(Designer().mdiClient, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(view0), 0);
    } else {
      DestroyWindow(window);
    }
    return kDefaultProcessing;
  }
  // Sent, not posted, so the stop command has been handled before the question about saving
  // appears.
  if (Designer().frame)
    SendMessageA(Designer().frame, WM_COMMAND, IDC_DSG_RUN_STOP, 0);
  if (IsIconic(window))
    ShowWindow(window, SW_RESTORE);
  // Lifts any limit on the cursor's movement, so the mouse can reach the message box that may
  // follow.
  ClipCursor(nullptr);
  closeGoesAhead_ = true;
  if (record && IsDocumentModified(window)) {
    // An answer of 1 saves, -1 gives up the close, and anything else closes without saving. For a
    // changed "noname01.wvr", answering yes leads to saving under a name; if that is abandoned,
    // `saved` stays false and the window remains open just as after a cancel.
    const int answer = AskWarningYesNoCancel(record->fileName, IDS_DSG_DIAGRAM_CHANGED);
    bool saved = false;
    if (answer == 1) {
      const int command = IsUntitledDiagram(record->fileName) ? IDC_DSG_SAVE_DIAGRAM_AS : IDC_DSG_SAVE_DIAGRAM;
      saved = OnFrameCommand(command, window) == 1;
    }
    if (answer == -1 || (answer == 1 && !saved)) {
      // Remembered for the second call, which must not close the document either.
      closeGoesAhead_ = false;
      return 0;
    }
  }
  // The document's other views go before its diagram's window.
  if (record)
    for (int other : {kUserInterfaceView, kPrintView}) {
      HWND view = record->views[other];
      if (!view || !IsWindow(view))
        continue;
      // An MDI child has to be destroyed through its client, which keeps its own record of its
      // children. A popup, as used in the run mode, is destroyed directly.
      if (Designer().mdiClient && GetParent(view) == Designer().mdiClient)
        SendMessageA(Designer().mdiClient, WM_MDIDESTROY, reinterpret_cast<WPARAM>(view), 0);
      else
        DestroyWindow(view);
    }
  // Asks the caller to let the default handling destroy the window and then to call again with
  // kCloseAgain, where the record is closed.
  return kCloseThenAskAgain;
}

}  // namespace tolq::designer
