/*
 * Starts the program, runs its message loop and ends it. RunApplication calls InitApplication,
 * which sets up the dispatcher, hands it the start options and then has the window classes
 * registered and the main window built. The directRun flag in the shared application state, set
 * from the command line before any window exists, splits the start in two: edit mode shows
 * pop-ups, palette and structure tree, while a direct run opens the named file and its run view.
 * Messages pass through TranslateAppMessage before the normal dispatch.
 */
#include "ide/shell/Startup.h"

#include <commctrl.h>

#include <string>
#include <vector>

#include "base/Handles.h"
#include "engine/include/TolqMessages.h"
#include "ide/core/AppState.h"
#include "ide/core/DocumentRecord.h"
#include "ide/core/FrameBars.h"
#include "ide/core/IdeRes.h"
#include "ide/core/StartPicture.h"
#include "ide/core/StartupPopup.h"
#include "ide/documents/Documents.h"
#include "ide/run/DebugWindow.h"
#include "ide/run/StructureTree.h"
#include "ide/shell/AppEventDispatcher.h"
#include "ide/core/CommandLine.h"
#include "ide/shell/MessageTranslation.h"
#include "ide/shell/Palette.h"
#include "ide/core/ServiceSettings.h"
#include "ide/shell/Toolbars.h"
#include "ide/shell/WindowProcs.h"

namespace {

constexpr int kMdiClientId = 1;
// Windows numbers the MDI children upwards from here: 1000, 1001 and so on, so other command ids
// of the frame must stay clear of that range.
constexpr UINT kFirstMdiChildId = 1000;

// Keeps a repeated InitApplication from registering the classes and building the frame again; set
// before the attempt, so a failed one is not retried.
bool windowsCreated = false;

// One row of the table in RegisterWindowClasses; the fields not listed here are the same for every
// class.
struct WindowClassSpec {
  const char* name;
  WNDPROC procedure;
  UINT style;
  bool programIcon;
  HBRUSH background;
};

// A window class takes a system colour as its index plus one, so that colour 0 is not mistaken for
// a null brush: COLOR_BTNFACE, 15, is passed as 16.
HBRUSH SystemColourBrush(int colour) { return reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(colour + 1)); }
HBRUSH WhiteBrush() { return static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)); }

// The frame's restored place: the work area. The frame starts maximized, and a display
// without a window manager keeps a maximized window at the size it was created with: from a
// default (smaller) size, the part of the maximized frame beyond it (the palette's tabs, the
// status bar) would never be drawn.
RECT FrameRestoredPlace() {
  RECT work{};
  // When the work area cannot be read, the whole primary screen is used.
  if (!SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0))
    work = RECT{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  return work;
}

// Fills the frame's client area as it is at this moment; the WM_SIZE sent at the end of the window
// building lets the frame lay it out again beside the bars.
HWND CreateMdiClient(HWND frame) {
  RECT client{};
  GetClientRect(frame, &client);
  CLIENTCREATESTRUCT create{nullptr, kFirstMdiChildId};
  return CreateWindowExA(WS_EX_CLIENTEDGE, "MDICLIENT", nullptr,
                         WS_CHILD | WS_CLIPCHILDREN | WS_VSCROLL | WS_HSCROLL | MDIS_ALLCHILDSTYLES,
                         client.left, client.top, client.right - client.left, client.bottom - client.top,
                         frame, reinterpret_cast<HMENU>(static_cast<INT_PTR>(kMdiClientId)), App().instance,
                         &create);
}

}  // namespace

int RunApplication(HINSTANCE instance, HINSTANCE previous, const char* commandLine, int showCommand) {
  if (!InitApplication(instance, previous, commandLine, showCommand)) {
    ExitApplication(1);
    return 0;
  }
  MSG message;
  // Ends on WM_QUIT, which gives 0, and also on an error, which gives -1.
  while (GetMessageA(&message, nullptr, 0, 0) > 0) {
    // A message consumed here must not be dispatched again.
    if (!TranslateAppMessage(&message)) {
      TranslateMessage(&message);
      DispatchMessageA(&message);
    }
  }
  ExitApplication(0);
  return 0;
}

bool InitApplication(HINSTANCE instance, HINSTANCE previous, const char* commandLine, int showCommand) {
  CAppEventDispatcher& dispatcher = GetDispatcher();
  App().directRun = false;
  if (!dispatcher.Init(instance, previous, commandLine, showCommand))
    return false;

  StartOptions options = ParseStartOptions(commandLine);
  // Decided before the windows are built, since CreateMainWindow reads it to choose what to
  // create.
  App().directRun = options.runMode == 1;
  int runMode = options.runMode;
  DispatcherParameter mode{kParamRunMode, &runMode};
  dispatcher.SetParameter(&mode);
  if (App().directRun) {
    DispatcherParameter file{kParamFileName, options.fileName.c_str()};
    dispatcher.SetParameter(&file);
  }
  DispatcherParameter marker{kParamStubMarker, kStubMarker};
  dispatcher.SetParameter(&marker);

  bool started = true;
  if (!windowsCreated) {
    windowsCreated = true;
    started = RegisterWindowClasses();
    // CreateMainWindow stands first in the condition, so it runs even after a failed registration;
    // the failure still makes the result false.
    started = CreateMainWindow(showCommand) && started;
  }
  if (!started || !App().directRun)
    return started;

  // Direct run: open the named file and show its run view. A command nobody handled has
  // opened nothing either.
  LRESULT opened = dispatcher.OnCommand(0, IDC_FILE_OPEN, nullptr, 0, nullptr, kSourceFrame);
  // Both 1 and kDefaultProcessing count as not opened, and the start then fails.
  if (opened == 1 || opened == kDefaultProcessing)
    return false;
  dispatcher.OnCommand(0, IDC_VIEW_RUN, nullptr, 0, nullptr, kSourceFrame);
  return true;
}

// Stops at the first class that cannot be registered. Must run before CreateMainWindow, which
// creates the frame and the start-up pop-ups from these classes.
bool RegisterWindowClasses() {
  const WindowClassSpec classes[] = {
      {kFrameClass, FrameWndProc, 0, true, SystemColourBrush(COLOR_BTNFACE)},
      {kStartupPopupClass, StartupPopupWndProc, 0, true, SystemColourBrush(COLOR_APPWORKSPACE)},
      {"RUNTIMEINITWINDOW", RuntimeInitWndProc, 0, true, SystemColourBrush(COLOR_APPWORKSPACE)},
      {"SorvaMdiChild", MdiChildWndProc,
       CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS | CS_OWNDC | CS_BYTEALIGNWINDOW, false, WhiteBrush()},
      {"SorvaMdiChildPrint", MdiChildWndProc, CS_DBLCLKS | CS_OWNDC | CS_BYTEALIGNWINDOW, false,
       WhiteBrush()},
      {"SorvaMdiChildShell", MdiChildWndProc, CS_DBLCLKS | CS_OWNDC | CS_BYTEALIGNWINDOW, false,
       SystemColourBrush(COLOR_WINDOW)},
      {"TabCtrlSorvagramm", TabCtrlWndProc, CS_DBLCLKS | CS_BYTEALIGNWINDOW, false, WhiteBrush()},
      {"SorvaMdiChild-Runtime", MdiChildWndProc, CS_DBLCLKS | CS_OWNDC | CS_BYTEALIGNWINDOW, false,
       SystemColourBrush(COLOR_WINDOW)},
  };
  HICON icon = LoadIconA(App().instance, MAKEINTRESOURCEA(IDI_PROGRAM));
  for (const WindowClassSpec& spec : classes) {
    WNDCLASSA windowClass{};
    windowClass.style = spec.style;
    windowClass.lpfnWndProc = spec.procedure;
    windowClass.hInstance = App().instance;
    windowClass.hIcon = spec.programIcon ? icon : nullptr;
    windowClass.hCursor = LoadCursorA(nullptr, MAKEINTRESOURCEA(32512));  // IDC_ARROW
    windowClass.hbrBackground = spec.background;
    windowClass.lpszClassName = spec.name;
    if (!RegisterClassA(&windowClass))
      return false;
  }
  return true;
}

// Builds the frame and its parts in a fixed order: frame, MDI client, bars, edit-mode windows,
// then a layout pass and the start-up messages. Returns false when the frame or, in edit mode, one
// of the two pop-ups cannot be created.
bool CreateMainWindow(int showCommand) {
  AppState& app = App();
  const bool editMode = !app.directRun;
  const std::string programName = LoadProgramKey();

  // Owns the first pop-up, so an early return does not leave it on the screen.
  tolq::UniqueWindow firstPopup;
  if (editMode) {
    firstPopup.reset(CreateStartupPopup(app.instance, programName.c_str(), WS_EX_TOOLWINDOW, nullptr));
    if (!firstPopup)
      return false;
    // Raised before the component libraries are registered, so that the picture stands while that
    // work goes on.
    RaiseStartupPopup(firstPopup.get());
    RegisterNewComponentLibraries(kRegistrationLibrary);
  }

  const RECT place = FrameRestoredPlace();
  HWND frame = CreateWindowExA(0, kFrameClass, programName.c_str(),
                               WS_OVERLAPPEDWINDOW | WS_MAXIMIZE | WS_CLIPCHILDREN, place.left, place.top,
                               place.right - place.left, place.bottom - place.top, nullptr, nullptr, app.instance,
                               nullptr);
  if (!frame)
    return false;
  app.mdiClient = CreateMdiClient(frame);
  // Active from the start: the tool-bar buttons always name themselves; the option
  // "Modan-Tooltips" only decides whether the views hand their texts to it.
  app.tooltip = CreateTooltipWindow(frame, true);
  // Version of the common controls decides between a rebar and the plain tool bar.
  if (CommonControlsVersion() >= kRebarControlsVersion)
    CreateRebar(frame, app.instance);
  else
    app.toolbar = CreateClassicToolbar(frame, app.instance);
  DisableDocumentCommands(app.frameMenu, frame);
  app.statusBar = CreateStatusBar(frame);
  if (editMode) {
    app.paletteWindow = CreatePaletteWindow(frame, app.instance);
    app.structureWindow = CreateStructureTree(frame, app.instance);
    CreateDebugWindow(frame, app.instance);
  }
  RECT client{};
  GetClientRect(frame, &client);  // the MDI client makes room for the status bar
  // The bars and the palette did not exist when the frame got its first size message, so the
  // current size is sent again to place them. A client area of 1280 by 760 travels as low word
  // 1280, high word 760.
  SendMessageA(frame, WM_SIZE, IsZoomed(frame) ? SIZE_MAXIMIZED : SIZE_RESTORED,
               MAKELPARAM(client.right, client.bottom));
  LoadAcceleratorTables();

  // Sent once all the child windows exist, in both modes.
  SendMessageA(frame, HM_STARTUP, 0, 0);

  HWND popup = nullptr;
  if (editMode) {
    // The frame was created without WS_VISIBLE; a direct run skips this block and leaves it hidden
    // here.
    ShowWindow(frame, SW_SHOWMAXIMIZED);
    ShowWindow(app.mdiClient, SW_SHOW);
    // The ownerless first pop-up goes once the frame is visible, and one created with the frame
    // takes its place.
    firstPopup.reset();
    popup = CreateStartupPopup(app.instance, nullptr, 0, frame);
    if (!popup)
      return false;
    ShowWindow(popup, SW_SHOW);
    // No message loop runs yet, so painting is forced: first the pop-up, then the frame behind it.
    UpdateWindow(popup);
    UpdateWindow(frame);
  }

  SendMessageA(frame, HM_RESTORE, 0, 0);

  if (editMode) {
    // Armed after HM_RESTORE has returned, so the pop-up is not armed while that message is still
    // being handled.
    ArmStartupPopup(popup);
    // Makes the frame's title bar draw as active, whichever window has the activation.
    SendMessageA(frame, WM_NCACTIVATE, TRUE, 0);
  }
  return true;
}

void ExitApplication(int exitCode) { GetDispatcher().Exit(); }

