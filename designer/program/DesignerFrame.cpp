#include "designer/program/DesignerFrame.h"

#include <commctrl.h>

#include <iterator>

#include "DocumentNames.h"
#include "Module.h"
#include "designer/DesignerRes.h"
#include "designer/program/DesignerMessages.h"
#include "designer/program/DesignerStart.h"
#include "designer/program/FileCommands.h"
#include "ide/core/AppState.h"
#include "ide/core/CommandLine.h"
#include "ide/core/RegistrationLibrary.h"
#include "ide/core/ServiceSettings.h"
#include "ide/core/WindowClasses.h"

namespace tolq::designer {
namespace {

constexpr int kMdiClientId = 1;
// What the development environment's frame title begins with.
constexpr const char* kIdeTitle = "Tolqide";
constexpr UINT kFirstMdiChildId = 1000;
constexpr int kStatusParts = 3;
// The smallest frame the user can drag.
constexpr int kMinimumFrameWidth = 600;
constexpr int kMinimumFrameHeight = 420;

// Commands that need a document: greyed without one; the first two are also disabled.
constexpr UINT kDisabledWithoutDocument[] = {IDC_DSG_CLOSE, IDC_DSG_SAVE};
constexpr UINT kGreyedWithoutDocument[] = {IDC_DSG_SAVE_AS,     IDC_DSG_GENERATE_ALL, IDC_DSG_GENERATE_CHANGES,
                                           IDC_DSG_LIBRARY_DATA, IDC_DSG_VENDOR_DATA};

HMENU FrameMenu() { return Designer().frame ? GetMenu(Designer().frame) : nullptr; }

HWND CreateDesignerStatusBar(HWND frame, HINSTANCE instance) {
  HWND bar = CreateWindowExA(0, STATUSCLASSNAMEA, "", WS_CHILD | WS_VISIBLE, 0, 0, 0, 0, frame, nullptr, instance,
                             nullptr);
  if (!bar)
    return nullptr;
  RECT client{};
  GetClientRect(frame, &client);
  const int width = client.right - client.left;
  int edges[kStatusParts] = {width / 2, width * 3 / 4, width};
  SendMessageA(bar, SB_SETPARTS, kStatusParts, reinterpret_cast<LPARAM>(edges));
  SendMessageA(bar, SB_SETTEXTA, 0, reinterpret_cast<LPARAM>(tolq::LoadText(IDS_DSG_READY).c_str()));
  return bar;
}

// The status bar at the bottom, the MDI client above it.
void LayOutFrame(HWND frame) {
  DesignerApp& app = Designer();
  RECT client{};
  GetClientRect(frame, &client);
  int barHeight = 0;
  if (app.statusBar) {
    SendMessageA(app.statusBar, WM_SIZE, 0, 0);
    RECT bar{};
    GetWindowRect(app.statusBar, &bar);
    barHeight = bar.bottom - bar.top;
  }
  if (app.mdiClient)
    MoveWindow(app.mdiClient, 0, 0, client.right, client.bottom - barHeight, TRUE);
}

LRESULT OnFrameCommand(HWND frame, UINT command) {
  switch (command) {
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
    case IDC_DSG_SWITCH_TO_IDE:
      SwitchToIde();
      return 0;
    case IDC_DSG_EXIT:
      if (CloseDocumentCmd())
        DestroyWindow(frame);
      return 0;
    default:
      return -1;
  }
}

}  // namespace

DesignerApp& Designer() {
  static DesignerApp app;
  return app;
}

void UpdateDesignerMenus() {
  HMENU menu = FrameMenu();
  if (!menu)
    return;
  const bool open = Designer().document != nullptr;
  for (UINT command : kDisabledWithoutDocument)
    EnableMenuItem(menu, command, MF_BYCOMMAND | (open ? MF_ENABLED : MF_GRAYED | MF_DISABLED));
  for (UINT command : kGreyedWithoutDocument)
    EnableMenuItem(menu, command, MF_BYCOMMAND | (open ? MF_ENABLED : MF_GRAYED));
  DrawMenuBar(Designer().frame);
}

void UpdateDesignerTitle() {
  if (Designer().frame)
    SetWindowTextA(Designer().frame,
                   DesignerTitle(tolq::LoadText(IDS_DSG_TITLE), Designer().document.get()).c_str());
}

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
  Designer().document.reset();
  UpdateDesignerMenus();
}

ProgramSwitch SwitchToIde() {
  return SwitchToProgram(kIdeInstallKey, kIdeTitle, IDS_DSG_IDE_NOT_INSTALLED, IDS_DSG_IDE_START_FAILED);
}

LRESULT CALLBACK DesignerFrameWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  DesignerApp& app = Designer();
  switch (message) {
    case WM_CREATE:
      app.frame = window;
      SetMenu(window, LoadMenuA(app.instance, MAKEINTRESOURCEA(IDR_DESIGNER_MENU)));
      break;
    case WM_SIZE:
      LayOutFrame(window);
      return 0;
    case WM_GETMINMAXINFO: {
      auto* info = reinterpret_cast<MINMAXINFO*>(lParam);
      info->ptMinTrackSize = {kMinimumFrameWidth, kMinimumFrameHeight};
      info->ptMaxTrackSize = info->ptMaxSize;
      return 0;
    }
    case WM_CLOSE:
    case WM_QUERYENDSESSION:
      if (!CloseDocumentCmd())
        return 0;
      break;
    case WM_COMMAND:
      if (LRESULT result = OnFrameCommand(window, LOWORD(wParam)); result != -1)
        return result;
      break;
    case WM_MENUSELECT: {
      const UINT item = LOWORD(wParam);
      const UINT flags = HIWORD(wParam);
      const bool plainItem = item != 0 && !(flags & (MF_POPUP | MF_SYSMENU)) && flags != 0xFFFF;
      const std::string text = plainItem ? tolq::LoadText(item) : tolq::LoadText(IDS_DSG_READY);
      if (app.statusBar)
        SendMessageA(app.statusBar, SB_SETTEXTA, 0, reinterpret_cast<LPARAM>(text.c_str()));
      return 0;
    }
    case WM_DESTROY:
      app.frame = nullptr;
      app.mdiClient = nullptr;
      app.statusBar = nullptr;
      App().frame = nullptr;
      PostQuitMessage(0);
      return 0;
  }
  return DefFrameProcA(window, app.mdiClient, message, wParam, lParam);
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
  app.mdiClient = CreateWindowExA(WS_EX_CLIENTEDGE, "MDICLIENT", nullptr,
                                  WS_CHILD | WS_CLIPCHILDREN | WS_VSCROLL | WS_HSCROLL | MDIS_ALLCHILDSTYLES, 0, 0,
                                  0, 0, frame, reinterpret_cast<HMENU>(static_cast<INT_PTR>(kMdiClientId)), instance,
                                  &mdi);
  app.statusBar = CreateDesignerStatusBar(frame, instance);
  if (!app.mdiClient || !app.statusBar) {
    DestroyWindow(frame);
    return nullptr;
  }
  App().mdiClient = app.mdiClient;
  App().statusBar = app.statusBar;
  app.accelerators = LoadAcceleratorsA(instance, MAKEINTRESOURCEA(IDR_DESIGNER_ACCELERATORS));
  LayOutFrame(frame);
  UpdateDesignerMenus();
  UpdateDesignerTitle();
  return frame;
}

bool TranslateDesignerMessage(MSG& message) {
  DesignerApp& app = Designer();
  if (app.mdiClient && TranslateMDISysAccel(app.mdiClient, &message))
    return true;
  return app.frame && app.accelerators && TranslateAcceleratorA(app.frame, app.accelerators, &message);
}

bool RegisterDesignerFrameClass(HINSTANCE instance) {
  WNDCLASSA frameClass{};
  frameClass.lpfnWndProc = DesignerFrameWndProc;
  frameClass.hInstance = instance;
  frameClass.hCursor = LoadCursorA(nullptr, MAKEINTRESOURCEA(32512));  // IDC_ARROW
  frameClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_APPWORKSPACE + 1);
  frameClass.lpszClassName = kFrameClass;
  return RegisterClassA(&frameClass) != 0;
}

bool InitDesignerApplication(HINSTANCE instance, const char* commandLine, int showCommand) {
  DesignerApp& app = Designer();
  app.instance = instance;
  App().instance = instance;
  InitServiceSettings(ModuleBaseName(instance), instance);
  const DesignerStartOptions options = ParseDesignerCommandLine(commandLine);
  app.runMode = options.runMode;

  if (!RegisterDesignerFrameClass(instance))
    return false;

  if (app.runMode == 0)
    RegisterNewComponentLibraries(kRegistrationLibrary);
  HWND frame = CreateDesignerMainWindow(instance);
  if (!frame)
    return false;
  if (app.runMode == 0) {
    ShowWindow(frame, showCommand == SW_HIDE ? SW_HIDE : SW_SHOWMAXIMIZED);
    ShowWindow(app.mdiClient, SW_SHOW);
    UpdateWindow(frame);
    // The restore step: the file the command line names.
    const std::string path = StripQuotes(SkipSpaces(commandLine ? commandLine : ""));
    if (!path.empty())
      OpenDocumentPath(path);
  }
  return true;
}

int RunDesigner(HINSTANCE instance, const char* commandLine, int showCommand) {
  if (!InitDesignerApplication(instance, commandLine, showCommand))
    return 0;
  MSG message;
  while (GetMessageA(&message, nullptr, 0, 0) > 0) {
    if (TranslateDesignerMessage(message))
      continue;
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
  Designer().document.reset();
  return 0;
}

}  // namespace tolq::designer
