#include "ide/shell/AppEventDispatcher.h"

#include <cstring>
#include <string>

#include "framework/EngineServices.h"
#include "framework/Module.h"
#include "engine/include/TolqMessages.h"
#include "ide/builders/ActiveXWizard.h"
#include "ide/core/AppState.h"
#include "ide/core/AttachDiagram.h"
#include "ide/core/DocumentRecord.h"
#include "ide/core/FrameBars.h"
#include "ide/core/IdeRes.h"
#include "ide/core/WindowRegistryHost.h"
#include "ide/dialogs/FileDialogs.h"
#include "ide/dialogs/InfoWindows.h"
#include "ide/core/MessageBoxes.h"
#include "ide/documents/Desktop.h"
#include "ide/documents/DocumentWindows.h"
#include "ide/documents/Documents.h"
#include "ide/documents/InPlaceDiagrams.h"
#include "ide/documents/RecentFiles.h"
#include "ide/core/SymbolWindow.h"
#include "ide/core/ViewScrolling.h"
#include "ide/run/DebugWindow.h"
#include "ide/run/EnginePump.h"
#include "ide/run/TestRuns.h"
#include "ide/shell/CommandState.h"
#include "ide/shell/MenuBitmaps.h"
#include "ide/core/ServiceSettings.h"
#include "ide/shell/Splash.h"
#include "ide/shell/Toolbars.h"

namespace {

// Menu positions after the "&Test" popup has been removed at start.
constexpr UINT kTestMenuPosition = 4;

constexpr size_t kFileNameCapacity = 259;
constexpr size_t kStubMarkerLength = 24;

void CheckMenuItemBySetting(HMENU menu, UINT id, const char* setting) {
  CheckMenuItem(menu, id, MF_BYCOMMAND | (ReadNumberSetting(setting, 0) == 1 ? MF_CHECKED : MF_UNCHECKED));
}

// A diagram window stays after its close was cancelled or refused: once no document is left
// the symbol window goes, and once no window is left the document commands are greyed.
LRESULT DiagramWindowStays() {
  AppState& app = App();
  if (!FirstDocumentRecord() && app.symbolWindow) {
    if (IsWindow(app.symbolWindow))
      DestroyWindow(app.symbolWindow);
    app.symbolWindow = nullptr;
  }
  if (app.mdiClient && !GetWindow(app.mdiClient, GW_CHILD))
    DisableDocumentCommands(app.frameMenu, app.frame);
  return 0;
}

}  // namespace

int CAppEventDispatcher::RunMode() const { return App().runMode; }

CAppEventDispatcher& GetDispatcher() {
  static CAppEventDispatcher dispatcher;
  return dispatcher;
}

int CAppEventDispatcher::Init(HINSTANCE instance, HINSTANCE previous, const char* commandLine,
                              int showCommand) {
  AppState& app = App();
  app.instance = instance;
  InitServiceSettings(ModuleBaseName(instance), instance);

  app.mainMenu.reset(LoadMenuA(instance, MAKEINTRESOURCEA(IDM_MAINMENU)));
  if (app.mainMenu) {
    DeleteMenu(app.mainMenu.get(), kTestMenuPosition, MF_BYPOSITION);
    EnableMenuItem(app.mainMenu.get(), IDC_FILE_NEW, MF_BYCOMMAND | MF_ENABLED);
    EnableMenuItem(app.mainMenu.get(), IDC_FILE_OPEN, MF_BYCOMMAND | MF_ENABLED);
    SetupMenuBitmaps(app.mainMenu.get());
  }

  if (!CreateWindowRegistry()) {
    ShowSystemErrorById(IDS_DLL_MISSING, false);
    return 0;
  }
  // Without the pump, running diagrams still advance on the frame's timer.
  Pump().Start();
  return 1;
}

void CAppEventDispatcher::Exit() {
  Pump().Stop();
  DeleteWizardModel();
  ReleaseCopyBuffer(true);
  ReleaseWindowRegistry();
  ReleaseMenuBitmaps(App().mainMenu.get());
  App().mainMenu.reset();
}

LRESULT CAppEventDispatcher::OnInitMenu(int popup, HMENU menu, HWND window, int source) {
  if (source != kSourceFrame)
    return 1;
  if (popup) {
    UpdateMenuBitmaps(menu);
    return 1;
  }
  if (App().mdiClient)
    SendMessageA(App().mdiClient, WM_MDIREFRESHMENU, 0, 0);
  if (App().frame)
    DrawMenuBar(App().frame);
  const DocumentRecord* current = GetCurrentDocument();
  if (current)
    MarkPinStyle(menu, DocumentPinStyle(current), true);
  EnableMenuItem(menu, IDC_DEBUG_CONTINUE, MF_BYCOMMAND | (current && current->halted ? MF_ENABLED : MF_GRAYED));
  return 1;
}

LRESULT CAppEventDispatcher::OnReserved(int a, int b, int c, int d, int e) { return 1; }

LRESULT CAppEventDispatcher::OnCommand(int zero, int id, HWND control, int code, HWND window, int source) {
  if (source == kSourceDiagram && OnViewWindowCommand(id, control, code, window))
    return kDefaultProcessing;
  switch (id) {
    case IDC_FILE_EXIT:
      if (App().frame)
        PostMessageA(App().frame, WM_CLOSE, 0, 0);
      return 0;
    case IDC_FILE_NEW:
      if (App().runMode != 0)
        return kDefaultProcessing;
      // From the menu the user picks the template; others take the default one.
      NewDocument(control == nullptr);
      return 0;
    case IDC_FILE_OPEN:
      if (App().runMode != 0)
        return OpenForDirectRun();
      return OpenChosenDocument();
    case IDC_FILE_RECENT1:
    case IDC_FILE_RECENT2:
    case IDC_FILE_RECENT3:
    case IDC_FILE_RECENT4:
      return OpenRecentFile(static_cast<UINT>(id));
    case IDC_VIEW_SYMBOL_WINDOW: {
      AppState& app = App();
      app.iconViewOn = !app.iconViewOn;
      if (app.frameMenu)
        CheckMenuItem(app.frameMenu, IDC_VIEW_SYMBOL_WINDOW,
                      MF_BYCOMMAND | (app.iconViewOn ? MF_CHECKED : MF_UNCHECKED));
      WriteSectionNumber("", "IconView", app.iconViewOn ? 1 : 0);
      if (app.frame)
        SendMessageA(app.frame, HM_SYMBOLWINDOW, 0, 0);
      return 0;
    }
    default: {
      const LRESULT result = OnTestCommand(id, control);
      return result != kDefaultProcessing ? result : OnFrameCommand(id, control, window);
    }
  }
}

// Direct run: the file of the command line (run mode 1) or the program's own application
// data (run mode 2) in a run view. A failure ends the program; 1 reports it to the start.
LRESULT CAppEventDispatcher::OpenForDirectRun() {
  const DocumentWindows windows = CreateDocumentWindows(nullptr);
  std::string file = fileName_;
  int startArgument = 0;
  if (App().runMode == 2) {
    char program[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, program, MAX_PATH);
    file = program;
    startArgument = startArgument_;
  }
  const int result = AttachDiagramWithLogo(file.c_str(), windows.views[kDiagramView],
                                           windows.views[kUserInterfaceView], startArgument);
  if (result != kAttachOk) {
    if (result == kAttachInsertOnly)
      return 1;
    DestroyDocumentWindows(windows);
    ShowErrorById(result == kAttachDamagedFile ? IDS_FILE_MISSING
                                               : result == kAttachNoMemory ? IDS_OUT_OF_MEMORY : IDS_LOAD_FAILED);
    PostQuitMessage(0);
    return 1;
  }
  TitleDocumentWindows(windows, file);
  // The run view shows the application; closing it ends the program.
  HWND runView = windows.views[kUserInterfaceView];
  App().runWindow = runView;
  ShowWindow(runView, SW_SHOW);
  InvalidateRect(runView, nullptr, TRUE);
  UpdateWindow(runView);
  return 0;
}

LRESULT CAppEventDispatcher::OpenRecentFile(UINT command) {
  HMENU menu = App().frameMenu;
  if (!menu)
    return 0;
  CancelActiveEditing();  // before the file is looked for, as before the file box
  const std::string path = RecentFilePath(menu, command);
  if (path.empty())
    return 0;
  if (GetFileAttributesA(path.c_str()) == INVALID_FILE_ATTRIBUTES) {
    ShowErrorById(IDS_FILE_MISSING);
    RemoveRecentFile(menu, path);
    return 0;
  }
  OpenDocument(path.c_str(), OpenPlacement{});
  return 0;
}

LRESULT CAppEventDispatcher::OpenChosenDocument() {
  CancelActiveEditing();  // a drag or rubber line ends before the file box opens
  std::string path = ChooseDiagramFile();
  if (!path.empty())
    OpenDocument(path.c_str(), OpenPlacement{});
  return 0;
}

LRESULT CAppEventDispatcher::OnMdiActivate(int zero, HWND deactivated, HWND activated, int source) {
  const DocumentRecord* record =
      activated && SelectDocumentView(activated, nullptr) ? FindDocumentRecord(activated) : nullptr;
  if (record && App().runMode == 0) {
    const int view = FindViewIndex(record, activated);
    EnableDocumentCommands(App().frameMenu, App().frame);
    if (App().structureWindow)
      SendMessageA(App().structureWindow, HM_DOCACTIVATED, view, reinterpret_cast<LPARAM>(record));
    ShowDocumentCommandState(record, view);
  }
  // The symbol window follows the activated document.
  if (record && App().symbolWindow)
    SendMessageA(App().symbolWindow, kSymbolWindowShow, reinterpret_cast<WPARAM>(RootNodeOf(record->instance)),
                 reinterpret_cast<LPARAM>(record->views[kDiagramView]));
  return 0;
}

LRESULT CAppEventDispatcher::OnClose(int kind, int flags, HWND window, int source) {
  if (source == kSourceDiagram && window)
    return CloseDiagramWindow(kind, window);
  if (source == kSourceFrame)
    return CloseFrame();
  return kDefaultProcessing;
}

// Every diagram window is asked to close (recording the desktop when the option is on);
// a window that stays keeps the frame open.
LRESULT CAppEventDispatcher::CloseFrame() {
  const bool saveDesktop = ReadNumberSetting("SaveDesktop", 0) == 1;
  if (saveDesktop)
    WriteDesktopLayout(nullptr, 0, RECT{}, 0, POINT{}, 0);
  OnCommand(0, IDC_WINDOW_CLOSE_ALL, nullptr, 0, App().frame, kSourceFrame);
  HWND remaining = App().mdiClient ? GetWindow(App().mdiClient, GW_CHILD) : nullptr;
  if (remaining && App().runMode == 0)
    ShowWindow(remaining, SW_SHOW);
  if (App().frameMenu)
    SaveRecentFiles(App().frameMenu);
  // The information windows go even when a diagram keeps the frame open.
  CloseAllInfoWindows();
  return remaining ? 0 : kDefaultProcessing;
}

// Views 1 and 2 are only hidden. Closing view 0 asks to save a changed diagram, then closes
// the other views and lets the default close view 0; the second call (kind 2) closes the
// document once no window of it is visible.
LRESULT CAppEventDispatcher::CloseDiagramWindow(int kind, HWND window) {
  DocumentRecord* record = FindDocumentRecord(window);
  const int view = FindViewIndex(record, window);
  if (kind == kCloseAgain) {
    if (record && IsWindow(window))
      DestroyDocumentWindows(DocumentWindows{{window, nullptr, nullptr}});
    CloseDocumentIfHidden(window);
    AfterDiagramWindowClosed();
    return kDefaultProcessing;
  }
  if (view == kUserInterfaceView || view == kPrintView) {
    if (HWND view0 = record->views[kDiagramView]) {
      ShowWindow(window, SW_HIDE);
      ShowDocumentWindow(view0, SW_SHOW);
    } else {
      DestroyDocumentWindows(DocumentWindows{{window, nullptr, nullptr}});
    }
    return kDefaultProcessing;
  }
  if (record)
    OnCommand(0, IDC_TEST_STOP, nullptr, 0, App().frame, kSourceFrame);
  if (!IsZoomed(window) && App().mdiClient)
    SendMessageA(App().mdiClient, WM_MDIRESTORE, reinterpret_cast<WPARAM>(window), 0);
  ClipCursor(nullptr);
  if (record && record->root) {
    // A sub-diagram opened in place has no file: its changes go back into the root, if wanted.
    if (record->instance && record->instance->IsModified() && !WriteBackOnClose(record))
      return DiagramWindowStays();
  } else if (record && record->instance && record->instance->IsModified()) {
    switch (AskWarningYesNoCancel(record->fileName, IDS_DIAGRAM_CHANGED)) {
      case 1: {
        // The save's result decides whether the window may close.
        const int command = IsUntitledName(record->fileName) ? IDC_FILE_SAVE_AS : IDC_FILE_SAVE;
        if (OnCommand(0, command, nullptr, 0, App().frame, kSourceFrame) <= 0)
          return DiagramWindowStays();
        break;
      }
      case 0:
        break;
      default:
        return DiagramWindowStays();
    }
  }
  if (record)
    DestroyDocumentWindows(DocumentWindows{{nullptr, record->views[kUserInterfaceView],
                                            record->views[kPrintView]}});
  return kCloseThenAskAgain;
}

LRESULT CAppEventDispatcher::OnCreate(const CREATESTRUCTA* create, HWND window, int source) {
  switch (source) {
    case kSourceFrame:
      SetUpFrame(window);
      break;
    case kSourceDiagram:
      // The diagram windows carry the program's icon in their captions.
      if (HICON icon = LoadIconA(App().instance, MAKEINTRESOURCEA(IDI_PROGRAM)))
        SetClassLongPtrA(window, GCLP_HICON, reinterpret_cast<LONG_PTR>(icon));
      ShowWindow(window, SW_HIDE);
      AddTooltipTool(window);
      break;
    case kSourcePopup:
      ShowSplashPicture(window, DrawSplashBitmap(App().instance, kIdeSplashPictures, LoadVersionText() + "   "));
      break;
    default:
      break;
  }
  return kDefaultProcessing;
}

void CAppEventDispatcher::SetUpFrame(HWND frame) {
  AppState& app = App();
  app.frame = frame;
  Pump().SetFrame(frame);
  if (HICON icon = LoadIconA(app.instance, MAKEINTRESOURCEA(IDI_PROGRAM)))
    SetClassLongPtrA(frame, GCLP_HICON, reinterpret_cast<LONG_PTR>(icon));
  if (!app.mainMenu)
    return;
  app.frameMenu = app.mainMenu.get();
  if (SetMenu(frame, app.frameMenu))
    app.mainMenu.release();  // the frame destroys its menu
  std::string about = tolq::LoadText(IDS_ABOUT_PREFIX) + LoadProgramKey() + " ...";
  ModifyMenuA(app.frameMenu, IDC_HELP_ABOUT, MF_BYCOMMAND | MF_STRING, IDC_HELP_ABOUT, about.c_str());
  LoadRecentFiles(app.frameMenu);
  CheckMenuItemBySetting(app.frameMenu, IDC_OPT_SAVE_DESKTOP, "SaveDesktop");
  CheckMenuItemBySetting(app.frameMenu, IDC_VIEW_SYMBOL_WINDOW, "IconView");
  CheckMenuItemBySetting(app.frameMenu, IDC_VIEW_TOOLTIPS, "ToolTips");
  app.toolTipsOn = ReadNumberSetting("ToolTips", 0) == 1;
  app.iconViewOn = ReadNumberSetting("IconView", 0) == 1;
  DisableDocumentCommands(app.frameMenu, frame);
  SetActiveWindow(frame);
}

LRESULT CAppEventDispatcher::OnTimer(UINT_PTR id, HWND window, int source) {
  if (source == kSourceFrame) {
    if (!ProcessRunningDiagrams()) {
      Pump().Idle();
      if (runTimerId_ && App().frame)
        KillTimer(App().frame, runTimerId_);
      runTimerId_ = 0;
    }
    return 0;
  }
  if (source == kSourceDiagram)
    HandleViewTimer(id, window);
  return 0;
}

LRESULT CAppEventDispatcher::OnDestroy(HWND window, int source) {
  if (source == kSourceDiagram) {
    // With no diagram left the symbol window shows nothing.
    if (!FirstDocumentRecord() && IsWindow(App().symbolWindow))
      SendMessageA(App().symbolWindow, kSymbolWindowShow, 0, 0);
    KillTimer(window, reinterpret_cast<UINT_PTR>(window));
    DestroyWatchTree(window);
  }
  if (source == kSourceFrame) {
    AppState& app = App();
    Pump().SetFrame(nullptr);
    ReleaseMenuBitmaps(app.frameMenu);
    app.frame = nullptr;
    app.frameMenu = nullptr;
    app.mdiClient = nullptr;
    app.statusBar = nullptr;
    app.tooltip = nullptr;
    app.rebar = nullptr;
    app.toolbar = nullptr;
    ReleaseToolbarImages();
    CloseAllInfoWindows();
    PostQuitMessage(0);
  }
  return 0;
}

LRESULT CAppEventDispatcher::OnNcHitTest(LRESULT hit, int x, int y, HWND window, int source) {
  return kDefaultProcessing;
}

int CAppEventDispatcher::SetParameter(const DispatcherParameter* parameter) {
  if (!parameter)
    return 1;
  switch (parameter->type) {
    case kParamRunMode:
      if (parameter->value)
        App().runMode = *static_cast<const int32_t*>(parameter->value);
      return 1;
    case kParamFileName:
      if (parameter->value)
        fileName_.assign(static_cast<const char*>(parameter->value),
                         strnlen(static_cast<const char*>(parameter->value), kFileNameCapacity));
      return 1;
    case kParamStartArg:
      if (parameter->value)
        startArgument_ = *static_cast<const int32_t*>(parameter->value);
      return 1;
    case kParamStubMarker:
      if (parameter->value)
        stubMarker_.assign(static_cast<const char*>(parameter->value),
                           strnlen(static_cast<const char*>(parameter->value), kStubMarkerLength));
      return 1;
    case kParamIgnored:
      return 1;
    default:
      return 0;
  }
}

// Once no document is left the symbol window shows nothing; once no window is left the
// structure window forgets its document and the document commands are greyed.
void CAppEventDispatcher::AfterDiagramWindowClosed() {
  const AppState& app = App();
  if (!FirstDocumentRecord() && IsWindow(app.symbolWindow))
    SendMessageA(app.symbolWindow, kSymbolWindowShow, 0, 0);
  if (!app.mdiClient || GetWindow(app.mdiClient, GW_CHILD))
    return;
  if (app.structureWindow)
    SendMessageA(app.structureWindow, HM_DOCACTIVATED, 0, 0);
  DisableDocumentCommands(app.frameMenu, app.frame);
}
