// The symbol window: the root component's symbol of the active diagram, in the top-right
// corner of the diagram's window.
#include "ide/core/SymbolWindow.h"

#include "framework/EngineServices.h"
#include "base/Handles.h"
#include "engine/include/TolqMessages.h"
#include "ide/core/AppState.h"
#include "ide/core/DocumentRecord.h"

namespace {

// Added once to the whole width and once to the whole height, not to each side.
constexpr int kSymbolMargin = 32;
// Far outside the usual screen area, where a new window waits until it is first placed.
constexpr int kFarAway = -32000;

// What the window shows. Both pointers are borrowed and may be null; the window is visible only
// while both are set.
struct SymbolWindowState {
  ComponentNode* node = nullptr;
  HWND diagramWindow = nullptr;
  SymbolWindowResources resources{};
};

SymbolWindowState& StateOf(HWND window) {
  static SymbolWindowState state;  // one symbol window at a time
  return state;
}

// Sized to the symbol plus the frame and a margin, in the top-right corner of the diagram
// window's client area; hidden without a diagram.
void PlaceSymbolWindow(HWND window) {
  SymbolWindowState& state = StateOf(window);
  if (!state.diagramWindow || !state.node) {
    ShowWindow(window, SW_HIDE);
  } else {
    SystemService* service = tolq::GetSystemService();
    if (service && (!state.node->symbol || !state.node->symbol->bitmap))
      service->LoadSymbol(state.node);
    // Read after the loading above, which may have supplied it. It can still be null, and the
    // window then has just its frame and margin.
    const SymbolRecord* symbol = state.node->symbol;
    RECT frame{0, 0, symbol ? symbol->width : 0, symbol ? symbol->height : 0};
    AdjustWindowRectEx(&frame, GetWindowLongA(window, GWL_STYLE), FALSE, GetWindowLongA(window, GWL_EXSTYLE));
    // The frame grows outwards from 0, so left and top can be negative. A symbol 48 wide with a
    // border of 1 on each side gives 50 + 32 = 82.
    const int width = frame.right - frame.left + kSymbolMargin;
    const int height = frame.bottom - frame.top + kSymbolMargin;
    RECT client{};
    GetClientRect(state.diagramWindow, &client);
    // In a client area 800 wide, a window of 82 starts at 800 + 1 - 82 = 719 and ends at 801, one
    // pixel past the edge; -2 likewise moves its top edge just out of view.
    SetWindowPos(window, HWND_TOP, client.right + 1 - width, -2, width, height, SWP_NOACTIVATE | SWP_SHOWWINDOW);
  }
  InvalidateRect(window, nullptr, TRUE);
  UpdateWindow(window);
}

void ShowFor(HWND window, ComponentNode* node, HWND diagramWindow) {
  SymbolWindowState& state = StateOf(window);
  state.node = node;
  // A handle that no longer names a window counts as no diagram, so the symbol window is hidden
  // and not attached.
  state.diagramWindow = IsWindow(diagramWindow) ? diagramWindow : nullptr;
  if (state.diagramWindow) {
    // A child of the diagram window, so that it moves and scrolls along with it.
    SetWindowLongA(window, GWL_STYLE, (GetWindowLongA(window, GWL_STYLE) & ~WS_POPUP) | WS_CHILD);
    // SetParent leaves the style bits alone, so WS_POPUP has to give way to WS_CHILD before it.
    SetParent(window, state.diagramWindow);
    // Announces this window to the diagram window; WM_DESTROY withdraws it with a null handle.
    SendMessageA(state.diagramWindow, HM_SETTOOLWINDOW, reinterpret_cast<WPARAM>(window), 0);
  }
  PlaceSymbolWindow(window);
}

void Paint(HWND window) {
  tolq::PaintDc{window};  // validated at once: the symbol is drawn through the view's own DC
  DocumentRecord* current = GetCurrentDocument();
  // The stored node only decides whether there is something to draw; the drawing itself is asked
  // of the current document's instance.
  if (!StateOf(window).node || !current || !current->instance)
    return;
  GUIMESSAGE draw{GUIMSG_DRAWSYMBOL, nullptr, 0, window};
  current->instance->SendGuiMessage(&draw);
}

// Mouse input over the symbol goes to the diagram window beneath, in its coordinates.
void PassMouseOn(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  HWND parent = GetParent(window);
  if (!parent)
    return;
  // The casts to short keep the sign: a point left of or above the origin, such as -5, would
  // otherwise become 65531.
  POINT point{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
  if (message >= WM_NCMOUSEMOVE && message <= WM_NCLBUTTONDBLCLK) {
    // Both groups of messages have the same order, so one offset converts them all: 0x00A1, the
    // non-client press, plus 0x0160 is 0x0201, the client press.
    message += WM_MOUSEMOVE - WM_NCMOUSEMOVE;  // screen point of a non-client message
    ScreenToClient(parent, &point);
    // A non-client message carries a hit-test code here, which the client message would read as
    // key and button flags.
    wParam = 0;
  } else {
    MapWindowPoints(window, parent, &point, 1);
  }
  SendMessageA(parent, message, wParam, MAKELPARAM(point.x, point.y));
}

void ShowContextMenu(HWND window) {
  const SymbolWindowResources& resources = StateOf(window).resources;
  HMENU menus = LoadMenuA(resources.instance, MAKEINTRESOURCEA(resources.contextMenu));
  if (!menus)
    return;
  POINT cursor{};
  GetCursorPos(&cursor);
  // The chosen command goes to the main frame when there is one, else to this window. The submenu
  // belongs to `menus` and is destroyed with it.
  TrackPopupMenu(GetSubMenu(menus, 0), TPM_LEFTALIGN | TPM_RIGHTBUTTON, cursor.x, cursor.y, 0,
                 App().frame ? App().frame : window, nullptr);
  DestroyMenu(menus);
}

INT_PTR CALLBACK SymbolWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      StateOf(window) = SymbolWindowState{};
      // Copied, because the pointer refers to the creator's argument, which need not outlive the
      // creation.
      StateOf(window).resources = *reinterpret_cast<const SymbolWindowResources*>(lParam);
      return TRUE;
    case kSymbolWindowShow:
      ShowFor(window, reinterpret_cast<ComponentNode*>(wParam), reinterpret_cast<HWND>(lParam));
      return TRUE;
    case HM_REFRESHTOOL:
      PlaceSymbolWindow(window);
      return TRUE;
    case WM_PAINT:
      Paint(window);
      return TRUE;
    case WM_CTLCOLORDLG:
      // For this message the dialog procedure's return value is itself the brush, so TRUE would
      // not do.
      return reinterpret_cast<INT_PTR>(GetStockObject(WHITE_BRUSH));
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_LBUTTONDBLCLK:
    case WM_NCMOUSEMOVE:
    case WM_NCLBUTTONDOWN:
    case WM_NCLBUTTONUP:
    case WM_NCLBUTTONDBLCLK:
      PassMouseOn(window, message, wParam, lParam);
      return TRUE;
    case WM_RBUTTONUP:
      ShowContextMenu(window);
      return TRUE;
    case WM_CLOSE:
      // Closing does not destroy the window: the parent gets the option command and acts on it.
      if (HWND parent = GetParent(window))
        SendMessageA(parent, WM_COMMAND, kSymbolWindowOptionCommand, 0);
      return TRUE;
    case WM_DESTROY:
      // The diagram window has to drop the handle while it is still valid.
      if (HWND parent = GetParent(window))
        SendMessageA(parent, HM_SETTOOLWINDOW, 0, 0);
      StateOf(window) = SymbolWindowState{};
      return TRUE;
    default:
      return FALSE;
  }
}

}  // namespace

HWND CreateSymbolWindow(HWND owner, const SymbolWindowResources& resources) {
  HWND window = CreateDialogParamA(resources.instance, MAKEINTRESOURCEA(resources.dialog), owner, SymbolWindowProc,
                                   reinterpret_cast<LPARAM>(&resources));
  if (window)
    SetWindowPos(window, nullptr, kFarAway, kFarAway, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  return window;
}

// Keeps the program's symbol window handle up to date. A set request with data 0 clears it, and
// refresh requests are then ignored.
void TakeToolWindowRequest(const HostRequest& request) {
  HWND& toolWindow = App().symbolWindow;
  if (request.message == static_cast<int32_t>(HM_SETTOOLWINDOW))
    toolWindow = reinterpret_cast<HWND>(request.data);
  else if (request.message == static_cast<int32_t>(HM_REFRESHTOOL) && toolWindow)
    SendMessageA(toolWindow, HM_REFRESHTOOL, 0, 0);
}

void RedrawSymbolWindowOverlap(HWND view, const RECT& painted) {
  HWND symbol = App().symbolWindow;
  if (!symbol || !view || !IsWindow(symbol) || !IsWindowVisible(symbol))
    return;
  RECT symbolRect{};
  GetWindowRect(symbol, &symbolRect);
  // A RECT is laid out like two POINTs, so a count of 2 converts both corners.
  MapWindowPoints(HWND_DESKTOP, view, reinterpret_cast<POINT*>(&symbolRect), 2);
  RECT overlap{};
  // Only the shared part is redrawn: a symbol window from x 700 to 800 and a painted area from 0
  // to 750 leave 700 to 750. Without an overlap nothing is done.
  if (!IntersectRect(&overlap, &symbolRect, &painted))
    return;
  MapWindowPoints(view, symbol, reinterpret_cast<POINT*>(&overlap), 2);
  RedrawWindow(symbol, &overlap, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ERASENOW | RDW_FRAME);
}
