/*
 * Creates, sizes, shows, activates and destroys the view windows of a document. In edit mode they
 * are children of the MDI client and are handled through its messages; in a direct run they are
 * popups handled by plain window calls. Each routine tells the two kinds apart by the window's
 * WS_CHILD style, so callers need not know the mode. CreateDocumentWindows may return null
 * handles, which DestroyDocumentWindows accepts.
 */
#include "ide/documents/DocumentWindows.h"

#include <algorithm>
#include <cstring>

#include "ide/core/AppState.h"
#include "ide/core/DocumentRecord.h"
#include "ide/core/ViewWindowMessages.h"

namespace {

constexpr DWORD kViewStyle = WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_OVERLAPPEDWINDOW | WS_VSCROLL | WS_HSCROLL;
constexpr int kDefaultClientWidth = 520;
constexpr int kDefaultClientHeight = 400;
constexpr LONG kLargestExtent = 0x3FFF;
constexpr const char* kCreationTitle = "Test";
constexpr const char* kRunViewTitle = "SORVA Runtime ";
constexpr int kTitleCapacity = 280;

// With `useDefault` only the position is left to the system; the size still comes from `geometry`.
// Null when there is no MDI client.
HWND CreateMdiView(const char* className, DWORD style, const RECT& geometry, bool useDefault) {
  HWND client = App().mdiClient;
  if (!client)
    return nullptr;
  MDICREATESTRUCTA create{};
  create.szClass = className;
  create.szTitle = kCreationTitle;
  create.hOwner = reinterpret_cast<HINSTANCE>(GetWindowLongPtrA(client, GWLP_HINSTANCE));
  create.x = useDefault ? CW_USEDEFAULT : geometry.left;
  create.y = useDefault ? CW_USEDEFAULT : geometry.top;
  create.cx = geometry.right - geometry.left;
  create.cy = geometry.bottom - geometry.top;
  create.style = style;
  return reinterpret_cast<HWND>(SendMessageA(client, WM_MDICREATE, 0, reinterpret_cast<LPARAM>(&create)));
}

// GetParent gives a popup's owner, here the MDI client, so a parent alone does not prove an MDI
// child; without this test a run popup would be sent MDI messages.
bool IsMdiChild(HWND window) { return (GetWindowLongA(window, GWL_STYLE) & WS_CHILD) != 0; }

HWND CreateRunPopup(const char* className, const char* title) {
  return CreateWindowExA(0, className, title, WS_POPUP | WS_VISIBLE, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                         CW_USEDEFAULT, App().mdiClient, nullptr, App().instance, nullptr);
}

struct TitleSearch {
  const char* title;
  HWND found;
};

// Returning FALSE ends the enumeration at the first match. At most 279 characters of a title are
// read, so a longer `title` is never found.
BOOL CALLBACK MatchTitle(HWND window, LPARAM data) {
  auto* search = reinterpret_cast<TitleSearch*>(data);
  char text[kTitleCapacity] = {};
  GetWindowTextA(window, text, kTitleCapacity);
  if (strcmp(text, search->title) != 0)
    return TRUE;
  search->found = window;
  return FALSE;
}

}  // namespace

DocumentWindows CreateDocumentWindows(const RECT* placement) {
  DocumentWindows windows;
  if (App().runMode != 0) {
    windows.views[kDiagramView] = CreateRunPopup(kDiagramViewClass, kCreationTitle);
    windows.views[kUserInterfaceView] = CreateRunPopup(kRunViewClass, kRunViewTitle);
    return windows;
  }
  // The 520 x 400 client area grows by frame and caption. The left and top become negative, but
  // only the differences count then, as the default position is used.
  RECT geometry{0, 0, kDefaultClientWidth, kDefaultClientHeight};
  if (placement)
    geometry = *placement;
  else
    AdjustWindowRect(&geometry, WS_POPUP | kViewStyle, FALSE);
  const bool useDefault = placement == nullptr;
  windows.views[kDiagramView] = CreateMdiView(kDiagramViewClass, kViewStyle, geometry, useDefault);
  windows.views[kUserInterfaceView] =
      CreateMdiView(kUserInterfaceViewClass, kViewStyle & ~WS_CLIPCHILDREN, geometry, useDefault);
  return windows;
}

// Null and dead handles are skipped, so a partly created set may be passed. An MDI child goes
// through WM_MDIDESTROY to let the client keep its own list and active child right.
void DestroyDocumentWindows(const DocumentWindows& windows) {
  HWND client = App().mdiClient;
  for (HWND window : windows.views) {
    if (!window || !IsWindow(window))
      continue;
    if (client && IsMdiChild(window))
      SendMessageA(client, WM_MDIDESTROY, reinterpret_cast<WPARAM>(window), 0);
    else
      DestroyWindow(window);
  }
}

HWND GetActiveDocumentWindow() {
  // A direct run has no MDI children: its document is the one of the run window.
  if (App().runMode != 0)
    return IsWindow(App().runWindow) ? App().runWindow : nullptr;
  HWND client = App().mdiClient;
  return client ? reinterpret_cast<HWND>(SendMessageA(client, WM_MDIGETACTIVE, 0, 0)) : nullptr;
}

void FitWindowToExtent(HWND window) {
  DocumentRecord* record = FindDocumentRecord(window);
  const int view = FindViewIndex(record, window);
  if (view < 0)
    return;
  // The view's scroll extents are the size for the user-interface view; the diagram view prefers
  // the rectangle of the root node and does nothing without a root.
  RECT extent{0, 0, record->horizontal[view].extent, record->vertical[view].extent};
  if (view != kUserInterfaceView) {
    ComponentNode* root = RootNodeOf(record->instance);
    if (!root)
      return;
    // A diagram that has not told its size yet keeps the view's own extents.
    if (!IsRectEmpty(&root->rect))
      extent = root->rect;
  }
  // Limited before the frame is added, so a right edge of 20000 becomes 16383 and the window ends
  // slightly larger than that.
  extent.right = std::min(extent.right, kLargestExtent);
  extent.bottom = std::min(extent.bottom, kLargestExtent);
  AdjustWindowRect(&extent, kViewStyle, FALSE);
  RECT current;
  GetWindowRect(window, &current);
  // GetWindowRect answers in screen coordinates, while MoveWindow expects a child's position
  // relative to its parent; a popup keeps its screen position.
  POINT topLeft{current.left, current.top};
  if (HWND parent = GetParent(window); parent && IsMdiChild(window))
    ScreenToClient(parent, &topLeft);
  MoveWindow(window, topLeft.x, topLeft.y, extent.right - extent.left, extent.bottom - extent.top, TRUE);
}

void ShowDocumentWindow(HWND window, int showCommand) {
  if (!ShowSizedWindow(window, showCommand))
    return;
  if (HWND parent = GetParent(window); parent && IsMdiChild(window))
    SendMessageA(parent, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(window), 0);
}

// A hidden window is left alone. Activation comes first because activating an MDI child moves the
// focus too; SetFocus then has the last word.
void FocusDocumentWindow(HWND window) {
  if (!window || !IsWindow(window) || !IsWindowVisible(window))
    return;
  if (HWND parent = GetParent(window); parent && IsMdiChild(window))
    SendMessageA(parent, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(window), 0);
  SetFocus(window);
}

HWND FindChildByTitle(HWND parent, const char* title) {
  if (!parent || !title)
    return nullptr;
  TitleSearch search{title, nullptr};
  // The enumeration also descends into the children of children. `search` lives on this stack
  // frame, which is enough because EnumChildWindows returns only when the callbacks are over.
  EnumChildWindows(parent, MatchTitle, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

