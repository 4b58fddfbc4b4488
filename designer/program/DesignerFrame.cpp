/*
 * Builds the designer's MDI frame with its bars and runs the program from command line to exit.
 * RunDesigner calls InitDesignerApplication, which sets up the dispatcher, registers the window
 * classes and makes the frame, and then runs the message loop. DesignerFrameWndProc does layout,
 * sizing and menu texts itself and hands the remaining messages to the dispatcher. Window handles
 * and the open document live in the object behind Designer(), and several handles are also kept in
 * App(), so the two have to agree. Whoever sets or drops the document must call
 * UpdateDesignerMenus afterwards.
 */
#include "designer/program/DesignerFrame.h"

#include <commctrl.h>

#include <iterator>

#include "DocumentNames.h"
#include "CompilerDetection.h"
#include "framework/Module.h"
#include "engine/include/TolqMessages.h"
#include "designer/DesignerRes.h"
#include "designer/program/ClassSymbol.h"
#include "designer/program/DesignerDiagrams.h"
#include "designer/program/DesignerDispatcher.h"
#include "designer/program/DesignerMessages.h"
#include "designer/program/DesignerStart.h"
#include "designer/program/FileCommands.h"
#include "designer/program/GenerationCommands.h"
#include "designer/program/MainPanel.h"
#include "ide/core/AppState.h"
#include "ide/core/CommandLine.h"
#include "ide/core/MessageBoxes.h"
#include "ide/core/RegistrationLibrary.h"
#include "ide/core/ServiceSettings.h"
#include "ide/core/StartupPopup.h"
#include "ide/core/FrameBars.h"
#include "ide/core/MenuBitmaps.h"
#include "ide/core/ToolbarBands.h"
#include "ide/core/ViewWindowMessages.h"
#include "ide/core/WindowClasses.h"

namespace tolq::designer {
namespace {

constexpr int kMdiClientId = 1;
// What the development environment's frame title begins with.
constexpr const char* kIdeTitle = "Tolqide";
// Windows numbers the MDI children upwards from this id and DefFrameProcA takes such ids as child
// activations, so the range must stay clear of kMdiClientId and the command ids.
constexpr UINT kFirstMdiChildId = 1000;
constexpr int kStatusParts = 3;
// The smallest frame the user can drag.
constexpr int kMinimumFrameWidth = 600;
constexpr int kMinimumFrameHeight = 420;

// Commands that need a document: greyed without one; the first two are also disabled.
constexpr UINT kDisabledWithoutDocument[] = {IDC_DSG_CLOSE, IDC_DSG_SAVE};
constexpr UINT kGreyedWithoutDocument[] = {IDC_DSG_SAVE_AS,     IDC_DSG_GENERATE_ALL, IDC_DSG_GENERATE_CHANGES,
                                           IDC_DSG_LIBRARY_DATA, IDC_DSG_VENDOR_DATA,  IDC_DSG_IMPORT_TYPES,
                                           IDC_DSG_GENERATE_COMPONENTS};
// Tool buttons that follow the document.
constexpr UINT kToolButtonsWithDocument[] = {IDC_DSG_SAVE, IDC_DSG_GENERATE_ALL, IDC_DSG_GENERATE_CHANGES};
// Positions in the menu bar: the options popup and its entry "Betriebssysteme", the debug popup.
constexpr int kOptionsPopup = 2;
// Positions count from zero and include separators, so this is the sixth entry; a change in the
// menu's order has to be repeated here.
constexpr int kSystemsEntry = 5;
constexpr int kDebugPopup = 3;
// The designer's tool-bar pictures: six of 16 x 16 pixels.
constexpr int kStripImages = 6;
constexpr ToolStrip kStrip{IDB_DSG_TOOLBAR_STRIP, IDB_DSG_TOOLBAR_MASK, IDB_DSG_TOOLBAR_STRIP_DISABLED,
                           IDB_DSG_TOOLBAR_MASK_DISABLED, kStripImages};
// One icon tool bar: the id of its rebar band and its buttons. Each button pairs a command with a
// picture index in kStrip, which must stay below kStripImages.
struct DesignerBand {
  UINT bandId;
  std::vector<ToolButton> buttons;
};
// The file, generator and help bars; the switch bar follows as the fourth band.
const DesignerBand kIconBands[] = {
    {IDW_DSG_BAND_FILE, {{IDC_DSG_NEW, 0}, {IDC_DSG_OPEN, 1}, {IDC_DSG_SAVE, 2}}},
    {IDW_DSG_BAND_GENERATOR, {{IDC_DSG_GENERATE_CHANGES, 3}, {IDC_DSG_GENERATE_ALL, 4}}},
    {IDW_DSG_BAND_HELP, {{IDC_DSG_HELP_INDEX, 5}}},
};
// Zero-based index of the band after those of kIconBands, so it equals their number and has to
// grow with that table.
constexpr int kSwitchBand = 3;

// The stub marker handed over unpatched: the designer carries no application of its own.
constexpr const char* kStubMarker = "ZZZSORVAZZZSORVA00000000";

// Null without a frame and also after ShowFullScreen has taken the menu off, so callers have to
// test the result.
HMENU FrameMenu() { return Designer().frame ? GetMenu(Designer().frame) : nullptr; }

// A class whose file names change gives the active diagram window (its symbol's) the new
// component file name as its title.
void TitleActiveDiagram(const std::string& componentFileName) {
  // The hook can run with no MDI client or no active child; then no title changes.
  HWND mdiClient = Designer().mdiClient;
  HWND active = mdiClient ? reinterpret_cast<HWND>(SendMessageA(mdiClient, WM_MDIGETACTIVE, 0, 0)) : nullptr;
  if (active)
    SetWindowTextA(active, componentFileName.c_str());
}

// Set while the user drags the frame's size with a diagram shown: the class's component view is
// built again once, for the size the drag ends with.
bool sizePending = false;

HWND CreateDesignerStatusBar(HWND frame, HINSTANCE instance) {
  HWND bar = CreateWindowExA(0, STATUSCLASSNAMEA, "", WS_CHILD | WS_VISIBLE, 0, 0, 0, 0, frame, nullptr, instance,
                             nullptr);
  if (!bar)
    return nullptr;
  RECT client{};
  GetClientRect(frame, &client);
  const int width = client.right - client.left;
  // Each value is the right edge of a part, not its width: a client 1200 pixels wide gives 600,
  // 900 and 1200, so parts of 600, 300 and 300.
  int edges[kStatusParts] = {width / 2, width * 3 / 4, width};
  SendMessageA(bar, SB_SETPARTS, kStatusParts, reinterpret_cast<LPARAM>(edges));
  SendMessageA(bar, SB_SETTEXTA, 0, reinterpret_cast<LPARAM>(tolq::LoadText(IDS_DSG_READY).c_str()));
  return bar;
}

// The rebar with the three icon tool bars and the switch bar; null when it cannot be made.
HWND CreateDesignerRebar(HWND frame, HINSTANCE instance) {
  DesignerApp& app = Designer();
  HWND rebar = CreateRebarWindow(frame, instance, IDW_DSG_REBAR);
  if (!rebar)
    return nullptr;
  // A tool bar that cannot be made is left out and the others still go in; only a missing rebar
  // makes the function fail.
  for (const DesignerBand& band : kIconBands)
    if (HWND toolbar = CreateImageToolbar(rebar, instance, band.bandId, kStrip, band.buttons, App().tooltip)) {
      AddToolbarBand(rebar, toolbar, band.bandId);
      app.toolbars.push_back(toolbar);
    }
  // The switch bar is not added to app.toolbars, so EnableToolButton and the TB_AUTOSIZE pass in
  // LayOutFrame do not reach it.
  if (HWND toolbar = CreateSwitchToolbar(rebar, instance, IDW_DSG_BAND_SWITCH, IDS_DSG_SWITCH_TEXT,
                                         IDC_DSG_SWITCH_TO_IDE, App().tooltip))
    AddToolbarBand(rebar, toolbar, IDW_DSG_BAND_SWITCH);
  // The rebar gets the frame's width before the bands are sized, because maximising a band shares
  // out the width present at that moment.
  FitRebarToFrame(rebar, frame);
  for (int band = 0; band < kSwitchBand; ++band)
    SendMessageA(rebar, RB_MINIMIZEBAND, band, 0);
  SendMessageA(rebar, RB_MAXIMIZEBAND, kSwitchBand, 0);
  return rebar;
}

// The rebar at the top, the status bar at the bottom, the MDI client between them.
void LayOutFrame(HWND frame) {
  DesignerApp& app = Designer();
  RECT client{};
  GetClientRect(frame, &client);
  int barsHeight = 0;
  // A rebar hidden by ShowFullScreen counts with height 0, so the MDI client may start at the top
  // edge.
  if (app.rebar && IsWindowVisible(app.rebar)) {
    FitRebarToFrame(app.rebar, frame);
    RECT bars{};
    GetWindowRect(app.rebar, &bars);
    barsHeight = bars.bottom - bars.top;
  }
  int barHeight = 0;
  if (app.statusBar) {
    // On WM_SIZE a status bar moves itself to the bottom of its parent and takes its own height,
    // whatever the parameters say. It therefore has to come before the measuring.
    SendMessageA(app.statusBar, WM_SIZE, 0, 0);
    RECT bar{};
    GetWindowRect(app.statusBar, &bar);
    barHeight = bar.bottom - bar.top;
  }
  // With the main panel the MDI client takes the right two thirds.
  if (GetMainPanel()) {
    RECT status{};
    if (app.statusBar)
      GetClientRect(app.statusBar, &status);
    // Without a status bar the last argument is 0, as the rectangle was cleared above.
    const FrameLayout layout = ComputeFrameLayout(client.right, client.bottom, barsHeight, barHeight, status.right);
    if (app.mdiClient)
      MoveWindow(app.mdiClient, layout.mdiClient.left, layout.mdiClient.top,
                 layout.mdiClient.right - layout.mdiClient.left, layout.mdiClient.bottom - layout.mdiClient.top, TRUE);
    LayOutMainPanel(layout);
    for (HWND bar : app.toolbars)
      SendMessageA(bar, TB_AUTOSIZE, 0, 0);
    return;
  }
  // With a client area of 1000 x 700, a rebar 60 high and a status bar 20 high, the MDI client
  // starts at y = 60 and is 700 - 20 - 60 = 620 high.
  if (app.mdiClient)
    MoveWindow(app.mdiClient, 0, barsHeight, client.right, client.bottom - barHeight - barsHeight, TRUE);
}

// Serves both as the fallback given to DispatchFrameWindowMessage and for messages the frame
// passes on itself. A handler may have destroyed the window by then, hence the test. DefFrameProcA
// needs the MDI client to carry out the child window commands.
LRESULT DefaultFrame(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (!IsWindow(window))
    return 0;
  return DefFrameProcA(window, Designer().mdiClient, message, wParam, lParam);
}

INT_PTR CALLBACK AboutDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG: {
      CenterWindowOn(dialog, ActiveBoxOwner());
      char path[MAX_PATH] = {};
      GetModuleFileNameA(Designer().instance, path, sizeof path);
      // The build number is read from the running program's own file, so the box shows the build
      // of the file on disk and not a constant compiled in.
      const std::string text = tolq::LoadText(IDS_DSG_VERSION) + tolq::LoadText(IDS_DSG_BUILD) +
                               BuildNumberText(BuildNumberOfFile(path));
      SetDlgItemTextA(dialog, IDC_DSG_ABOUT_VERSION, text.c_str());
      return TRUE;
    }
    case WM_COMMAND:
      if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) {
        EndDialog(dialog, LOWORD(wParam) == IDOK ? IDOK : 0);
        return TRUE;
      }
      return FALSE;
    default:
      return FALSE;
  }
}

}  // namespace

// Built at the first call and kept until the process ends, so every caller shares one state. The
// document inside is released earlier, by RunDesigner.
DesignerApp& Designer() {
  static DesignerApp app;
  return app;
}

void CentreOverFrame(HWND dialog) { CenterWindowOn(dialog, Designer().frame ? Designer().frame : GetParent(dialog)); }

// The title hook is set before the test for a menu, so a document receives it even when the frame
// has none. Without a menu the function ends there, and tool buttons and main panel are not
// refreshed either.
void UpdateDesignerMenus() {
  // Every document change comes here: the open document learns where a class's new name shows.
  if (CDllDesc* document = Designer().document.get())
    document->SetClassTitleHook(TitleActiveDiagram);
  HMENU menu = FrameMenu();
  if (!menu)
    return;
  const bool open = Designer().document != nullptr;
  for (UINT command : kDisabledWithoutDocument)
    EnableMenuItem(menu, command, MF_BYCOMMAND | (open ? MF_ENABLED : MF_GRAYED | MF_DISABLED));
  for (UINT command : kGreyedWithoutDocument)
    EnableMenuItem(menu, command, MF_BYCOMMAND | (open ? MF_ENABLED : MF_GRAYED));
  if (HMENU options = GetSubMenu(menu, kOptionsPopup))
    EnableMenuItem(options, kSystemsEntry, MF_BYPOSITION | (open ? MF_ENABLED : MF_GRAYED));
  for (UINT command : kToolButtonsWithDocument)
    EnableToolButton(command, open);
  DrawMenuBar(Designer().frame);
  if (HWND panel = GetMainPanel())
    SendMessageA(panel, WM_COMMAND, IDC_DSG_PANEL_UPDATE, 0);
}

void TrimDesignerMenu(HMENU menu, bool internalUse) {
  if (!menu)
    return;
  // The systems entry first: removing the debug popup moves no entry of the options popup.
  if (HMENU options = GetSubMenu(menu, kOptionsPopup); options && GetMenuItemCount(options) > kSystemsEntry)
    DeleteMenu(options, kSystemsEntry, MF_BYPOSITION);
  // The debug popup goes only while at least five entries stand in the bar. With exactly five, the
  // first call removes position 3 and leaves four, so a second call does not take the popup that
  // moved into its place.
  if (!internalUse && GetMenuItemCount(menu) > kDebugPopup + 1)
    DeleteMenu(menu, kDebugPopup, MF_BYPOSITION);
}

void ApplyDesignerMenuBitmaps(HMENU menu) {
  if (!menu)
    return;
  // The help popup's position is worked out from the present count, because TrimDesignerMenu may
  // have removed the debug popup. Positions 0 and 1 lie before that one and do not shift.
  const int help = HelpPopupPosition(GetMenuItemCount(menu));
  const MenuPicture pictures[] = {
      {0, IDC_DSG_NEW, IDB_DSG_MENU_NEW},
      {0, IDC_DSG_OPEN, IDB_DSG_MENU_OPEN},
      {0, IDC_DSG_SAVE, IDB_DSG_MENU_SAVE},
      {1, IDC_DSG_GENERATE_ALL, IDB_DSG_MENU_GENERATE_ALL},
      {1, IDC_DSG_GENERATE_CHANGES, IDB_DSG_MENU_GENERATE_CHANGES},
      {help, IDC_DSG_HELP_INDEX, IDB_DSG_MENU_HELP},
  };
  SetupMenuBitmaps(menu, pictures);
}

// The message goes to every icon bar, and a bar without a button for the command ignores it, so
// callers need not know where the button sits.
void EnableToolButton(UINT command, bool enabled) {
  for (HWND bar : Designer().toolbars)
    SendMessageA(bar, TB_ENABLEBUTTON, command, MAKELPARAM(enabled ? TRUE : FALSE, 0));
}

void ShowAboutDialog(HWND owner) {
  DialogBoxParamA(Designer().instance, MAKEINTRESOURCEA(IDD_DSG_ABOUT), owner, AboutDlgProc, 0);
}

void ShowFullScreen() {
  DesignerApp& app = Designer();
  // Without a current document there is nothing to fill the screen with, and the frame keeps its
  // caption, menu and bars.
  DocumentRecord* current = GetCurrentDocument();
  if (!current || !app.frame)
    return;
  SetWindowLongPtrA(app.frame, GWL_STYLE, GetWindowLongPtrA(app.frame, GWL_STYLE) & ~(WS_CAPTION | WS_SYSMENU));
  // This detaches the menu without destroying it. Until a menu is set again FrameMenu returns null
  // and UpdateDesignerMenus stops early.
  SetMenu(app.frame, nullptr);
  for (HWND bar : {app.rebar, app.statusBar, GetMainPanel()})
    if (bar)
      ShowWindow(bar, SW_HIDE);
  // Measured only after caption, menu and bars are gone, so that the MDI client and the diagram
  // view also cover the space these gave up.
  RECT client{};
  GetClientRect(app.frame, &client);
  if (app.mdiClient)
    MoveWindow(app.mdiClient, 0, 0, client.right, client.bottom, TRUE);
  if (HWND view0 = current->views[kDiagramView])
    MoveWindow(view0, 0, 0, client.right, client.bottom, TRUE);
}

void UpdateDesignerTitle() {
  if (Designer().frame)
    SetWindowTextA(Designer().frame,
                   DesignerTitle(tolq::LoadText(IDS_DSG_TITLE), Designer().document.get()).c_str());
}

// The new document is initialised on its own first, so a failure shows a message and leaves the
// open document untouched. On success the assignment destroys the previous one; whatever points
// into it must be gone by then, as DiscardLibraryDocument arranges. Menus and title are left to
// the caller.
bool CreateLibraryDocument(const std::string& name, const std::string& defaultDir) {
  DesignerApp& app = Designer();
  auto document = std::make_unique<CDllDesc>(&app.settings);
  if (!document->Init(name, defaultDir)) {
    ShowMessageById(IDS_DSG_NO_STANDARD_FORMATS, MB_OK);
    return false;
  }
  app.document = std::move(document);
  return true;
}

void DiscardLibraryDocument() {
  // What points into the document goes first: the class symbol, then the trees' rows.
  if (Designer().document) {
    CloseClassSymbol();
    ClearPanelTrees();
  }
  Designer().document.reset();
  // Has to follow the reset, since the menu states are taken from whether a document is present.
  UpdateDesignerMenus();
}

ProgramSwitch SwitchToIde() {
  return SwitchToProgram(kIdeInstallKey, kIdeTitle, IDS_DSG_IDE_NOT_INSTALLED, IDS_DSG_IDE_START_FAILED);
}

// Windows sends some messages, such as WM_GETMINMAXINFO, while CreateWindowExA is still running.
// The bars and the MDI client do not exist then, so code reached from here has to accept null
// handles.
LRESULT CALLBACK DesignerFrameWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  DesignerApp& app = Designer();
  CDesignerDispatcher& dispatcher = GetDesignerDispatcher();
  switch (message) {
    case WM_SIZE:
      LayOutFrame(window);
      // The class's component view is built again for the new size, except while the user
      // drags the frame (then once when the drag ends) and while the frame is an icon.
      if (!sizePending && wParam != SIZE_MINIMIZED)
        RefreshClassView();
      return 1;
    case WM_GETMINMAXINFO: {
      auto* info = reinterpret_cast<MINMAXINFO*>(lParam);
      info->ptMinTrackSize = {kMinimumFrameWidth, kMinimumFrameHeight};
      // Windows has filled ptMaxSize with the maximised size before sending the message, so
      // dragging cannot make the frame larger than maximising does.
      info->ptMaxTrackSize = info->ptMaxSize;
      return 0;
    }
    case WM_ENTERSIZEMOVE:
      // From here until WM_EXITSIZEMOVE each WM_SIZE only lays out the frame. Windows sends the
      // same pair for a plain move, so the view is built again after a move too.
      if (GetCurrentDocument())
        sizePending = true;
      return DefaultFrame(window, message, wParam, lParam);
    case WM_EXITSIZEMOVE:
      if (sizePending) {
        // Cleared before the rebuild, so a WM_SIZE arriving during it is treated as an ordinary
        // one.
        sizePending = false;
        RefreshClassView();
      }
      return DefaultFrame(window, message, wParam, lParam);
    case WM_ACTIVATEAPP:
      // A zero wParam means another application is becoming active. The active diagram is told to
      // cancel its current action, and as the message is sent, not posted, it has been handled
      // before default processing goes on.
      if (!wParam)
        if (HWND active = ActiveDiagramWindow())
          SendMessageA(active, WM_COMMAND, IDC_DSG_CANCEL_ACTION, 0);
      return DefaultFrame(window, message, wParam, lParam);
    case WM_NOTIFY: {
      auto* header = reinterpret_cast<NMHDR*>(lParam);
      // kDefaultProcessing is the dispatcher's answer for a notification it leaves alone. With any
      // other answer the message ends here, and the sender receives 0 rather than that answer.
      if (header && dispatcher.OnNotify(header->hwndFrom, static_cast<int>(wParam), static_cast<int>(header->code),
                                        header, window, kSourceFrame) != kDefaultProcessing)
        return 0;
      return DefaultFrame(window, message, wParam, lParam);
    }
    case WM_INITMENUPOPUP:
      // The dispatcher's result is ignored: it may adapt the popup, and default processing follows
      // in any case.
      dispatcher.OnInitMenu(1, reinterpret_cast<HMENU>(wParam), window, kSourceFrame);
      return DefaultFrame(window, message, wParam, lParam);
    case WM_MENUSELECT: {
      const UINT item = LOWORD(wParam);
      const UINT flags = HIWORD(wParam);
      // Only a plain command has an id that can serve as a string id. For a popup the low word is
      // a position, a separator has id 0, and flags of 0xFFFF report a closed menu; in these cases
      // the status bar returns to its ready text.
      const bool plainItem = item != 0 && !(flags & (MF_POPUP | MF_SYSMENU)) && flags != 0xFFFF;
      const std::string text = plainItem ? tolq::LoadText(item) : tolq::LoadText(IDS_DSG_READY);
      if (app.statusBar)
        SendMessageA(app.statusBar, SB_SETTEXTA, 0, reinterpret_cast<LPARAM>(text.c_str()));
      return 0;
    }
    case WM_DESTROY: {
      ReleaseMenuBitmaps(GetMenu(window));
      // The dispatcher gets the message while the handles are still set, so its handler can use
      // them. Afterwards they are cleared in both Designer() and App(), because the child windows
      // go with the frame and later code tests for null.
      const LRESULT result = DispatchFrameWindowMessage(dispatcher, window, message, wParam, lParam, DefaultFrame);
      app.frame = nullptr;
      app.mdiClient = nullptr;
      app.statusBar = nullptr;
      app.rebar = nullptr;
      app.toolbars.clear();
      App().frame = nullptr;
      App().mdiClient = nullptr;
      App().statusBar = nullptr;
      App().frameMenu = nullptr;
      App().rebar = nullptr;
      App().tooltip = nullptr;
      ReleaseToolbarImages();
      return result;
    }
    default:
      return DispatchFrameWindowMessage(dispatcher, window, message, wParam, lParam, DefaultFrame);
  }
}

HWND CreateDesignerMainWindow(HINSTANCE instance) {
  DesignerApp& app = Designer();
  // A maximised frame keeps its creation size where no window manager maximises it, so it is
  // made at the work area's size.
  RECT work{};
  SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
  HWND frame = CreateWindowExA(0, kFrameClass, tolq::LoadText(IDS_DSG_TITLE).c_str(),
                               WS_OVERLAPPEDWINDOW | WS_MAXIMIZE | WS_CLIPCHILDREN, work.left, work.top,
                               work.right - work.left, work.bottom - work.top, nullptr, nullptr, instance, nullptr);
  if (!frame)
    return nullptr;
  App().frame = frame;
  CLIENTCREATESTRUCT mdi{nullptr, kFirstMdiChildId};
  // Created with no size; LayOutFrame gives it its place once the bars exist. MDIS_ALLCHILDSTYLES
  // lets the child windows choose their own styles instead of the MDI defaults.
  app.mdiClient = CreateWindowExA(WS_EX_CLIENTEDGE, "MDICLIENT", nullptr,
                                  WS_CHILD | WS_CLIPCHILDREN | WS_VSCROLL | WS_HSCROLL | MDIS_ALLCHILDSTYLES, 0, 0,
                                  0, 0, frame, reinterpret_cast<HMENU>(static_cast<INT_PTR>(kMdiClientId)), instance,
                                  &mdi);
  app.statusBar = CreateDesignerStatusBar(frame, instance);
  if (!app.mdiClient || !app.statusBar) {
    // Destroying the frame also destroys whichever child was made, and the WM_DESTROY case clears
    // the stored handles.
    DestroyWindow(frame);
    return nullptr;
  }
  App().mdiClient = app.mdiClient;
  App().statusBar = app.statusBar;
  app.accelerators = LoadAcceleratorsA(instance, MAKEINTRESOURCEA(IDR_DESIGNER_ACCELERATORS));
  // Must come before the rebar, whose tool bars are given this tooltip window when they are
  // created.
  App().tooltip = CreateTooltipWindow(frame, true);
  // A null rebar is accepted: LayOutFrame then counts no height for it, and the program runs
  // without tool bars.
  app.rebar = CreateDesignerRebar(frame, instance);
  App().rebar = app.rebar;
  LayOutFrame(frame);
  // Sent, not posted, so the start-up work is finished before the menus and the title are brought
  // up to date.
  SendMessageA(frame, HM_STARTUP, 0, 0);
  UpdateDesignerMenus();
  UpdateDesignerTitle();
  return frame;
}

// True means the message has been used up and RunDesigner must not dispatch it again. The order
// sets the precedence: MDI keys such as Ctrl+F4 first, then the frame's accelerators, then the
// dialog keys of the tool window and the main panel. A key in the accelerator table therefore wins
// over its meaning inside those dialogs.
bool TranslateDesignerMessage(MSG& message) {
  DesignerApp& app = Designer();
  if (app.mdiClient && TranslateMDISysAccel(app.mdiClient, &message))
    return true;
  if (app.frame && app.accelerators && TranslateAcceleratorA(app.frame, app.accelerators, &message))
    return true;
  HWND toolWindow = App().symbolWindow;
  if (toolWindow && IsWindow(toolWindow) && IsDialogMessageA(toolWindow, &message))
    return true;
  // The main panel is a dialog of its own: its keys go through its dialog manager.
  HWND panel = GetMainPanel();
  return panel && IsWindow(panel) && IsDialogMessageA(panel, &message);
}

bool RegisterDesignerFrameClass(HINSTANCE instance) {
  // The frame's class is the program's own; the popup's may be there already.
  const struct {
    const char* name;
    WNDPROC procedure;
    bool mayExist;
  } classes[] = {{kFrameClass, DesignerFrameWndProc, false}, {kStartupPopupClass, DesignerStartupPopupWndProc, true}};
  for (const auto& spec : classes) {
    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = spec.procedure;
    windowClass.hInstance = instance;
    windowClass.hIcon = LoadIconA(instance, MAKEINTRESOURCEA(IDI_DESIGNER));
    windowClass.hCursor = LoadCursorA(nullptr, MAKEINTRESOURCEA(32512));  // IDC_ARROW
    // A class brush given as a system colour needs the colour's index plus one, so that index 0 is
    // not taken for no brush.
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_APPWORKSPACE + 1);
    windowClass.lpszClassName = spec.name;
    // An existing class is accepted for the popup only. For the frame it is a failure, since
    // windows would then run with a procedure other than DesignerFrameWndProc.
    if (!RegisterClassA(&windowClass) && !(spec.mayExist && GetLastError() == ERROR_CLASS_ALREADY_EXISTS))
      return false;
  }
  return true;
}

LRESULT CALLBACK DesignerStartupPopupWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return DispatchStartupPopupMessage(GetDesignerDispatcher(), window, message, wParam, lParam, nullptr);
}

void ShowDesignerSplash(HWND popup) {
  ShowSplashPicture(popup, DrawSplashBitmap(Designer().instance, kDesignerSplashPictures,
                                            tolq::LoadText(IDS_DSG_VERSION_TEXT) + "   "));
}

// Stops with false at the first step that fails and leaves the clean-up to the caller, which then
// calls Exit. The dispatcher has to be initialised first and the classes registered before a
// window of theirs is made.
bool InitDesignerApplication(HINSTANCE instance, const char* commandLine, int showCommand) {
  DesignerApp& app = Designer();
  CDesignerDispatcher& dispatcher = GetDesignerDispatcher();
  if (!dispatcher.Init(instance, nullptr, commandLine, showCommand))
    return false;
  const DesignerStartOptions options = ParseDesignerCommandLine(commandLine);
  const int32_t runMode = options.runMode;
  DispatcherParameter mode{kParamRunMode, &runMode};
  dispatcher.SetParameter(&mode);
  // The text from the command line is handed over only for a run mode other than 0. The parameter
  // carries a pointer into options, which lives until the function returns.
  if (runMode != 0) {
    DispatcherParameter text{kParamFileName, options.text.c_str()};
    dispatcher.SetParameter(&text);
  }
  DispatcherParameter marker{kParamStubMarker, kStubMarker};
  dispatcher.SetParameter(&marker);

  if (!RegisterDesignerFrameClass(instance) || !RegisterDesignerDiagramClasses(instance))
    return false;
  app.os9Lookup = compile::MakeOs9ToolChainLookup(ProgramCompilerDetection());

  // The start-up popup stands while the libraries are registered and the frame is made; a
  // second one, owned by the frame, until the first key or click after the start.
  tolq::UniqueWindow firstPopup;
  // Only mode 0 shows popups and frame and registers new component libraries. In other modes the
  // frame is still created, but is not shown here.
  if (app.runMode == 0) {
    firstPopup.reset(CreateStartupPopup(instance, tolq::LoadText(IDS_DSG_TITLE).c_str(), WS_EX_TOOLWINDOW, nullptr));
    if (!firstPopup)
      return false;
    RaiseStartupPopup(firstPopup.get());
    RegisterNewComponentLibraries(kRegistrationLibrary);
  }
  HWND frame = CreateDesignerMainWindow(instance);
  if (!frame)
    return false;
  HWND popup = nullptr;
  if (app.runMode == 0) {
    // Any show command except SW_HIDE ends in a maximised frame, so a start with SW_SHOWMINIMIZED
    // comes up maximised too.
    ShowWindow(frame, showCommand == SW_HIDE ? SW_HIDE : SW_SHOWMAXIMIZED);
    ShowWindow(app.mdiClient, SW_SHOW);
    // The first popup goes only once the frame is on the screen. The second is owned by the frame,
    // which keeps it above the frame.
    firstPopup.reset();
    popup = CreateStartupPopup(instance, nullptr, 0, frame);
    if (!popup)
      return false;
    ShowWindow(popup, SW_SHOW);
    // The message loop is not running yet, so both windows are painted at once instead of staying
    // blank while HM_RESTORE is carried out.
    UpdateWindow(popup);
    UpdateWindow(frame);
  }
  SendMessageA(frame, HM_RESTORE, 0, 0);
  if (popup) {
    ArmStartupPopup(popup);
    // Draws the frame's caption as active although the popup stands in front of it.
    SendMessageA(frame, WM_NCACTIVATE, TRUE, 0);
  }
  return true;
}

int RunDesigner(HINSTANCE instance, const char* commandLine, int showCommand) {
  if (!InitDesignerApplication(instance, commandLine, showCommand)) {
    // Exit runs on this path as well, so it has to cope with a start that stopped at any step.
    GetDesignerDispatcher().Exit();
    return 0;
  }
  MSG message;
  // GetMessageA returns 0 for WM_QUIT and -1 for an error; comparing with 0 ends the loop for
  // both.
  while (GetMessageA(&message, nullptr, 0, 0) > 0) {
    if (TranslateDesignerMessage(message))
      continue;
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
  // Released before Exit instead of with the static DesignerApp at process end, so the document is
  // gone while the dispatcher is still set up.
  Designer().document.reset();
  GetDesignerDispatcher().Exit();
  return 0;
}

}  // namespace tolq::designer
