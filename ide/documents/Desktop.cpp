/*
 * Closes the windows of the MDI client one by one and, on request, records each visible one's
 * name, show state, position and view in numbered settings sections. CloseAllDocumentWindows lists
 * the windows first and hands one ClosePass to every CloseOneWindow call; it carries the running
 * number, the screen origin and the refusal. The first refusal ends the pass, and windows closed
 * before it stay closed.
 */
#include "ide/documents/Desktop.h"

#include <string>
#include <vector>

#include "framework/Module.h"
#include "ide/core/AppState.h"
#include "ide/core/DocumentRecord.h"
#include "ide/core/IdeRes.h"
#include "ide/documents/InPlaceDiagrams.h"
#include "ide/core/ServiceSettings.h"

namespace {

constexpr int kMinimisedBit = 1;
constexpr int kMaximisedBit = 2;

struct ClosePass {
  bool saveDesktop;
  int counter = 0;
  bool refused = false;
  POINT origin{};
};

// False goes together with pass.refused; a window that is gone, is owned or has no document counts
// as done.
bool CloseOneWindow(HWND window, ClosePass& pass) {
  if (!IsWindow(window) || GetWindow(window, GW_OWNER))
    return true;
  DocumentRecord* record = FindDocumentRecordSlow(window);
  if (!record)
    return true;
  const int view = FindViewIndex(record, window);
  // A window of a diagram with sub-diagrams open in its place: the sub-diagrams close first
  // (asking whether to write back) and give the main diagram's windows their places; the
  // main diagram's window of the same view is then closed and recorded under its own name.
  DocumentRecord* root = record->root ? record->root : record;
  if (DocumentRecord* first = root->child) {
    // Unlinked so that the call for the root's window below finds no child and takes the ordinary
    // path; a refusal links the chain again.
    root->child = nullptr;
    if (!CloseSubDiagramChain(first)) {
      root->child = first;
      pass.refused = true;
      return false;
    }
    return view < 0 || view >= kViewCount || CloseOneWindow(root->views[view], pass);
  }
  record->activeView = view;
  const bool recorded = pass.saveDesktop && IsWindowVisible(window);
  int state = 0;
  RECT rectangle{};
  std::string title;
  if (recorded) {
    // The state has to be read before WM_MDIRESTORE, which ends it; the rectangle is taken
    // afterwards and is thus the normal one.
    state = (IsIconic(window) ? kMinimisedBit : 0) | (IsZoomed(window) ? kMaximisedBit : 0);
    SendMessageA(App().mdiClient, WM_MDIRESTORE, reinterpret_cast<WPARAM>(window), 0);
    GetWindowRect(window, &rectangle);
    title = record->fileName;
    if (view == kUserInterfaceView)
      title += tolq::LoadText(IDS_TITLE_USER_INTERFACE);
    ++pass.counter;
  }
  if (!recorded)
    SendMessageA(App().mdiClient, WM_MDIRESTORE, reinterpret_cast<WPARAM>(window), 0);
  if (SendMessageA(window, WM_QUERYENDSESSION, 0, 0) == 0) {
    pass.refused = true;
    return false;
  }
  // Written only after the window agreed, so a refusing window leaves no entry.
  if (recorded)
    WriteDesktopLayout(title.c_str(), state, rectangle, pass.counter, pass.origin, view);
  // The question itself may already have destroyed the window.
  if (!IsWindow(window))
    return true;
  if (view == kUserInterfaceView)
    ShowWindow(window, SW_HIDE);
  else
    SendMessageA(App().mdiClient, WM_MDIDESTROY, reinterpret_cast<WPARAM>(window), 0);
  return true;
}

}  // namespace

void WriteDesktopLayout(const char* title, int showState, const RECT& rectangle, int number, POINT origin,
                        int view) {
  WriteSectionNumber(kDesktopSection, "WindowNumber", number);
  if (number == 0)
    return;
  const std::string section = std::string(kDesktopSection) + "\\Window" + std::to_string(number);
  WriteSectionText(section.c_str(), "Name", title ? title : "");
  WriteSectionNumber(section.c_str(), "Iconic", showState);
  // With the origin at 100, a left edge at 130 is stored as 30.
  RECT relative = rectangle;
  OffsetRect(&relative, -origin.x, -origin.y);
  WriteSectionBytes(section.c_str(), "Position", &relative, sizeof relative);
  WriteSectionNumber(section.c_str(), "View", view);
}

bool CloseAllDocumentWindows(bool saveDesktop) {
  HWND client = App().mdiClient;
  if (!client)
    return true;
  // Closing windows changes the sibling chain, so the handles are collected before the first
  // close.
  std::vector<HWND> children;
  for (HWND child = GetWindow(client, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
    children.push_back(child);
  ClosePass pass{saveDesktop};
  RECT clientArea;
  GetWindowRect(client, &clientArea);
  pass.origin = POINT{clientArea.left, clientArea.top};
  for (HWND child : children)
    if (!CloseOneWindow(child, pass))
      break;
  // The write-back answers given during the pass end with it.
  TakeWriteBackAnswer();
  TakeWriteAllAnswer();
  return !pass.refused;
}
