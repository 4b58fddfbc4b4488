/*
 * Answers the events of the frame, diagram and popup windows and carries the program's start and
 * end. Init loads the main menu into the shared AppState, SetUpFrame passes it to the new frame,
 * and the start-up request then trims it in place, so these run in that order. OnCommand, OnCreate
 * and OnDestroy use the source code to tell which kind of window called; many other handlers just
 * return a fixed result. SetParameter stands apart from the events and stores start values in the
 * dispatcher itself.
 */
#include "AppEventDispatcher.h"

#include <cstring>
#include <string>

#include "AppState.h"
#include "EngineServices.h"
#include "MessageBoxes.h"
#include "Module.h"
#include "ServiceSettings.h"
#include "TolqMessages.h"
#include "WindowRegistryHost.h"
#include "resource.h"

namespace {

// Menu positions after the "&Test" popup has been removed at start.
constexpr UINT kTestMenuPosition = 4;
// Position 5 here was position 6 in the menu resource, because Init deletes the popup at 4 and the
// later ones move up by one.
constexpr int kOptionsMenuPosition = 5;
constexpr int kWindowMenuPosition = 6;

// The start-up popup's size: the splash picture's.
constexpr int kSplashWidth = 523;
constexpr int kSplashHeight = 410;

// Longest text SetParameter takes over; a longer one is cut, not refused.
constexpr size_t kFileNameCapacity = 259;
constexpr size_t kStubMarkerLength = 24;

// Only the exact value 1 sets the tick; 0, 2 or -1 clear it.
void CheckMenuItemBySetting(HMENU menu, UINT id, const char* setting) {
  CheckMenuItem(menu, id, MF_BYCOMMAND | (ReadNumberSetting(setting, 0) == 1 ? MF_CHECKED : MF_UNCHECKED));
}

// Uses the primary monitor's size: on a 1920 by 1080 screen the 523 by 410 popup goes to left 698,
// top 335. A window larger than the screen gets a negative corner.
void CentreOnScreen(HWND window, int width, int height) {
  int left = (GetSystemMetrics(SM_CXSCREEN) - width) / 2;
  int top = (GetSystemMetrics(SM_CYSCREEN) - height) / 2;
  SetWindowPos(window, nullptr, left, top, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
}

// Removes a separator left at the end of a popup.
void DropTrailingSeparator(HMENU popup) {
  // The count is -1 for an invalid handle, so a popup that GetSubMenu did not find fails the test
  // below.
  int count = GetMenuItemCount(popup);
  if (count > 0 && (GetMenuState(popup, count - 1, MF_BYPOSITION) & MF_SEPARATOR))
    DeleteMenu(popup, count - 1, MF_BYPOSITION);
}

}  // namespace

// Built at the first call; callers share the parameters stored in it.
CAppEventDispatcher& GetDispatcher() {
  static CAppEventDispatcher dispatcher;
  return dispatcher;
}

// Returns 0 only when the window registry cannot be created. A menu that fails to load does not
// stop the start: SetUpFrame then leaves the frame without one.
int CAppEventDispatcher::Init(HINSTANCE instance, HINSTANCE previous, const char* commandLine,
                              int showCommand) {
  AppState& app = App();
  app.instance = instance;
  InitServiceSettings(ModuleBaseName(instance), instance);

  app.mainMenu.reset(LoadMenuA(instance, MAKEINTRESOURCEA(IDM_MAINMENU)));
  if (app.mainMenu) {
    // Must run once per loaded menu, since a second call would remove the popup that has moved
    // into position 4.
    DeleteMenu(app.mainMenu.get(), kTestMenuPosition, MF_BYPOSITION);
    EnableMenuItem(app.mainMenu.get(), IDC_FILE_NEW, MF_BYCOMMAND | MF_ENABLED);
    EnableMenuItem(app.mainMenu.get(), IDC_FILE_OPEN, MF_BYCOMMAND | MF_ENABLED);
  }

  if (!CreateWindowRegistry()) {
    ShowSystemErrorById(IDS_DLL_MISSING, false);
    return 0;
  }
  return 1;
}

void CAppEventDispatcher::Exit() {
  tolq::ReleaseSystemService();
  ReleaseWindowRegistry();
  // Destroys the menu only if no frame took it over; after a successful SetMenu the pointer has
  // already been released.
  App().mainMenu.reset();
}

LRESULT CAppEventDispatcher::OnMouse(int kind, int keys, int x, int y, HWND window, int source) {
  return kDefaultProcessing;
}

LRESULT CAppEventDispatcher::OnInitMenu(int popup, HMENU menu, HWND window, int source) { return 1; }

LRESULT CAppEventDispatcher::OnReserved(int a, int b, int c, int d, int e) { return 1; }

LRESULT CAppEventDispatcher::OnCommand(int zero, int id, HWND control, int code, HWND window, int source) {
  if (source == kSourceFrame && id == IDC_FILE_EXIT && App().frame) {
    // Posted rather than sent, so this handler returns before the frame begins to close.
    PostMessageA(App().frame, WM_CLOSE, 0, 0);
    return 0;
  }
  return kDefaultProcessing;
}

LRESULT CAppEventDispatcher::OnPaint(WPARAM wParam, HWND window, int source) { return kDefaultProcessing; }

LRESULT CAppEventDispatcher::OnMdiActivate(int zero, HWND deactivated, HWND activated, int source) {
  return 0;
}

LRESULT CAppEventDispatcher::OnClose(int kind, int flags, HWND window, int source) {
  return kDefaultProcessing;
}

LRESULT CAppEventDispatcher::OnCreate(const CREATESTRUCTA* create, HWND window, int source) {
  switch (source) {
    case kSourceFrame:
      SetUpFrame(window);
      break;
    case kSourceDiagram:
      ShowWindow(window, SW_HIDE);
      break;
    case kSourcePopup:
      CentreOnScreen(window, kSplashWidth, kSplashHeight);
      break;
    default:
      break;
  }
  return kDefaultProcessing;
}

void CAppEventDispatcher::SetUpFrame(HWND frame) {
  AppState& app = App();
  app.frame = frame;
  // The icon is set on the window class, so it applies to other windows of that class too.
  if (HICON icon = LoadIconA(app.instance, MAKEINTRESOURCEA(IDI_PROGRAM)))
    SetClassLongPtrA(frame, GCLP_HICON, reinterpret_cast<LONG_PTR>(icon));
  if (!app.mainMenu)
    return;
  // Plain copy of the handle, needed because mainMenu gives up ownership below while later steps
  // still change the menu.
  app.frameMenu = app.mainMenu.get();
  // If SetMenu fails, mainMenu stays the owner and Exit destroys the menu.
  if (SetMenu(frame, app.frameMenu))
    app.mainMenu.release();  // the frame destroys its menu
  std::string about = tolq::LoadText(IDS_ABOUT_PREFIX) + LoadProgramKey() + " ...";
  // The first id finds the item and the second becomes its new id; keeping them equal leaves the
  // command unchanged.
  ModifyMenuA(app.frameMenu, IDC_HELP_ABOUT, MF_BYCOMMAND | MF_STRING, IDC_HELP_ABOUT, about.c_str());
  CheckMenuItemBySetting(app.frameMenu, IDC_OPT_SAVE_DESKTOP, "SaveDesktop");
  CheckMenuItemBySetting(app.frameMenu, IDC_VIEW_SYMBOL_WINDOW, "IconView");
  CheckMenuItemBySetting(app.frameMenu, IDC_VIEW_TOOLTIPS, "ToolTips");
  // Windows does not redraw the bar by itself when an attached menu is changed.
  DrawMenuBar(frame);
  SetActiveWindow(frame);
}

LRESULT CAppEventDispatcher::OnScroll(int horizontal, int code, int position, HWND control, HWND window,
                                      int source) {
  return kDefaultProcessing;
}

LRESULT CAppEventDispatcher::OnMouseWheel(int horizontal, int position, int delta, HWND window, int source) {
  return kDefaultProcessing;
}

LRESULT CAppEventDispatcher::OnTimer(UINT_PTR id, HWND window, int source) { return 0; }

LRESULT CAppEventDispatcher::OnDestroy(HWND window, int source) {
  if (source == kSourceFrame) {
    AppState& app = App();
    // The menu is destroyed along with the frame, so the stored handles must not outlive it.
    app.frame = nullptr;
    app.frameMenu = nullptr;
    app.mdiClient = nullptr;
    // Ends the message loop for the frame alone; destroying a diagram or popup window leaves the
    // program running.
    PostQuitMessage(0);
  }
  return 0;
}

LRESULT CAppEventDispatcher::OnSize(int type, int width, int height, HWND window, int source) {
  return kDefaultProcessing;
}

LRESULT CAppEventDispatcher::OnNcHitTest(LRESULT hit, int x, int y, HWND window, int source) {
  return kDefaultProcessing;
}

LRESULT CAppEventDispatcher::OnSetCursor(int hit, int mouseMessage, HWND under, HWND window, int source) {
  return 0;
}

// A null request, an unknown message and a handled one all give 0, so the result does not tell
// whether anything was done.
LRESULT CAppEventDispatcher::OnHostRequest(HWND window, const HostRequest* request) {
  if (!request)
    return 0;
  if (request->message == static_cast<int32_t>(HM_STARTUP))
    HandleStartupRequest(window);
  return 0;
}

// Makes the program known to the engine and fits the menus to what is available.
void CAppEventDispatcher::HandleStartupRequest(HWND frame) {
  AppState& app = App();
  const bool internalUse = ReadNumberSetting("InternalUse", 0) != 0;
  // Comes before the menu check so that the engine gets the key even without a menu. The temporary
  // string lives only until this statement ends.
  if (SystemService* service = tolq::GetSystemService())
    service->SetApplicationKey(LoadProgramKey().c_str());
  if (!app.frameMenu)
    return;
  if (!internalUse) {
    DeleteMenu(app.frameMenu, IDC_OPT_REGISTER_COMPONENT, MF_BYCOMMAND);
    // The deleted item may have been the last one below a separator, which would now close the
    // popup.
    DropTrailingSeparator(GetSubMenu(app.frameMenu, kOptionsMenuPosition));
  }
  // Names the popup in which the MDI client lists its child windows. The deletion above was inside
  // a popup, so the positions on the bar still hold.
  if (app.mdiClient)
    SendMessageA(app.mdiClient, WM_MDISETMENU, reinterpret_cast<WPARAM>(app.frameMenu),
                 reinterpret_cast<LPARAM>(GetSubMenu(app.frameMenu, kWindowMenuPosition)));
  // WM_MDISETMENU does not redraw the menu bar, so it is done here.
  DrawMenuBar(frame);
}

LRESULT CAppEventDispatcher::OnNotify(HWND sender, int controlId, int code, NMHDR* data, HWND window,
                                      int source) {
  return 0;
}

// Returns 0 only for an unknown type. A null parameter or null value counts as accepted and keeps
// what was stored. The type decides how value is read, as a 32-bit integer or as characters, so
// the caller must match them.
int CAppEventDispatcher::SetParameter(const DispatcherParameter* parameter) {
  if (!parameter)
    return 1;
  switch (parameter->type) {
    case kParamRunMode:
      if (parameter->value)
        runMode_ = *static_cast<const int32_t*>(parameter->value);
      return 1;
    case kParamFileName:
      // The text needs no terminating zero if 259 bytes are readable; a name of 300 characters is
      // stored as its first 259.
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
    // Accepted without being stored, so the caller does not take it for an unknown type.
    case kParamIgnored:
      return 1;
    default:
      return 0;
  }
}
