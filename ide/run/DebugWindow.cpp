/*
 * Runs the docked debug dialog: it takes the watch messages, finds the document by instance id or
 * by window and passes the work to that document's watch tree. One static state holds the dialog,
 * its height, the visible flag, the trees keyed by view-0 window and a queue of tree notices that
 * wait. When a document is activated its tree is shown, and the waiting notices are offered to it
 * again. A watch value with a halt request can enter a nested message loop, so that its sender
 * gets no answer until the run goes on.
 */
#include "ide/run/DebugWindow.h"

#include <commctrl.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <string>

#include "engine/include/TolqMessages.h"
#include "ide/core/AppState.h"
#include "ide/core/AttachDiagram.h"
#include "ide/core/IdeRes.h"
#include "ide/documents/DocumentWindows.h"
#include "ide/run/EnginePump.h"
#include "ide/run/WatchTree.h"
#include "ide/shell/DockLayout.h"
#include "ide/shell/MessageTranslation.h"
#include "ide/core/ServiceSettings.h"
#include "ide/shell/Toolbars.h"

namespace {

// A tree-view change notice is at most this long; notices wait in the queue as copies.
constexpr size_t kNoticeSize = 104;
// Notices kept at most while their tree's document is not the active one.
constexpr size_t kMaxQueuedNotices = 64;
// Passed as the default when reading, so that a missing setting can be told from a stored 0.
constexpr int kMissingSetting = INT_MIN;
constexpr int kMinDebugHeight = 10;
// WM_SIZE type of the frame's splitter above the debug window when it is dropped.
constexpr WPARAM kSplitterDropped = 5;
constexpr int kSplitterMinimum = 10;
constexpr int kSplitterKept = 14;
// The window's top stands this far below the position it is told; the position stays this
// far above the status bar at least.
constexpr int kSplitterBelow = 4;

// The structure behind a notice's lParam belongs to its sender and need not outlive the call. The
// bytes are therefore kept here, and lParam is rebuilt from them when the notice is offered again.
struct QueuedNotice {
  HWND window;
  UINT message;
  std::array<unsigned char, kNoticeSize> bytes;
};

struct DebugState {
  HWND dialog = nullptr;
  bool visible = true;
  int height = 0;
  HWND shownView = nullptr;  // view-0 window of the document whose tree is shown
  std::map<HWND, std::unique_ptr<WatchTree>> trees;  // by view-0 window
  std::deque<QueuedNotice> queue;
};

DebugState& State() {
  static DebugState state;
  return state;
}

// Only looks up and makes nothing; WatchTreeOf is what makes a tree. A null window finds nothing,
// because no tree is stored under null, so callers can pass `shownView` unchecked.
WatchTree* ExistingTree(HWND view0) {
  auto found = State().trees.find(view0);
  return found == State().trees.end() ? nullptr : found->second.get();
}

// The tree of the document with the instance id, or null.
WatchTree* TreeById(int id, DocumentRecord** document) {
  DocumentRecord* record = FindDocumentById(id);
  if (document)
    *document = record;
  return record ? WatchTreeOf(record) : nullptr;
}

// An unreadable name gives the same empty text as a null one. Callers test the original pointer as
// well, so that "no name" reaches the tree as null and not as an empty name.
std::string OptionalName(const char* name) {
  std::string text;
  if (name && ReadGuardedText(name, kMaxItemName, &text))
    return text;
  return std::string();
}

int FrameWindowHeight() {
  RECT frame{};
  if (!App().frame || !GetWindowRect(App().frame, &frame))
    return 0;
  return frame.bottom - frame.top;
}

void CheckShowCommand(bool shown) {
  if (App().frameMenu)
    CheckMenuItem(App().frameMenu, IDC_DEBUG_SHOW_WINDOW, MF_BYCOMMAND | (shown ? MF_CHECKED : MF_UNCHECKED));
}

// `state.dialog` has to be set first, because PlaceDebugWindow returns at once without it. The MDI
// client is placed last, when the height and the visible flag are settled.
void InitDebugWindow(HWND dialog) {
  DebugState& state = State();
  state.dialog = dialog;
  const std::string section = ComputerSettingsSection();
  const int stored = ReadSectionNumber(section.c_str(), kDebugSizeSetting, kMissingSetting);
  state.height = InitialDebugHeight(stored != kMissingSetting, stored, FrameWindowHeight());
  state.visible = ReadSectionNumber(section.c_str(), kShowDebugSetting, 1) != 0;
  PlaceDebugWindow();
  ShowWindow(dialog, state.visible ? SW_SHOWNA : SW_HIDE);
  CheckShowCommand(state.visible);
  PlaceMdiClient();
}

// Needs the window to exist still, since the height is taken from its real rectangle and not from
// `state.height`. A hidden window keeps its rectangle, so its height survives as well.
void SaveDebugSettings(HWND dialog) {
  DebugState& state = State();
  const std::string section = ComputerSettingsSection();
  RECT rect{};
  GetWindowRect(dialog, &rect);
  WriteSectionNumber(section.c_str(), kDebugSizeSetting, rect.bottom - rect.top);
  WriteSectionNumber(section.c_str(), kShowDebugSetting, state.visible ? 1 : 0);
}

// The frame's splitter above the debug window was dropped: the window's new top is `y` + 4
// (frame client coordinates); a `y` less than 10 pixels above the limit (4 above the status
// bar) becomes 14 above it. The window keeps standing on the status bar.
void DropSplitter(int y) {
  const int statusTop = CurrentDockMetrics().bottom;
  const int limit = statusTop - kSplitterBelow;
  if (limit - y < kSplitterMinimum)
    y = limit - kSplitterKept;
  // With the status bar at 600, a drop at 400 gives the height 196. A drop at 590 is only 6 above
  // the limit of 596, becomes 582 and gives 14. PlaceDebugWindow then applies its own limits to
  // this height.
  State().height = std::max(0, statusTop - (y + kSplitterBelow));
  PlaceDebugWindow();
  PlaceMdiClient();
}

// A null record is ignored while a tree is shown, so the last tree stays in view until another
// document is activated or its own window goes.
void ShowDocumentTree(DocumentRecord* record) {
  DebugState& state = State();
  if (state.shownView && !record)
    return;
  if (WatchTree* previous = ExistingTree(state.shownView))
    ShowWindow(previous->control(), SW_HIDE);
  // Cleared before the new tree is fetched, so that a document without a tree leaves none recorded
  // as shown.
  state.shownView = nullptr;
  WatchTree* tree = record ? WatchTreeOf(record) : nullptr;
  if (!tree)
    return;
  state.shownView = record->views[kDiagramView];
  ShowWindow(tree->control(), SW_SHOWNA);
  // Size changes are passed to the shown tree alone, so this one may have missed some while it was
  // hidden.
  tree->Relayout();
  // Notices of this tree that came while its document was not the active one.
  for (size_t pending = state.queue.size(); pending > 0 && !state.queue.empty(); --pending) {
    QueuedNotice notice = state.queue.front();
    state.queue.pop_front();
    // The number of rounds is fixed before the loop, so a notice answered with -1 again goes to
    // the back and is not tried twice in one activation. It leaves the queue before it is handled,
    // so a nested call cannot take it a second time.
    if (tree->HandleTreeMessage(notice.window, notice.message, 0, reinterpret_cast<LPARAM>(notice.bytes.data())) == -1)
      state.queue.push_back(notice);
  }
}

// Copies the notice at its greatest length and, when that much cannot be read, just its NMHDR. A
// notice whose header cannot be read either is dropped.
void QueueNotice(HWND window, UINT message, LPARAM lParam) {
  QueuedNotice notice{window, message, {}};
  const auto* header = reinterpret_cast<const NMHDR*>(lParam);
  if (!ReadGuarded(header, kNoticeSize, notice.bytes.data()) && !ReadGuarded(header, sizeof(NMHDR), notice.bytes.data()))
    return;
  std::deque<QueuedNotice>& queue = State().queue;
  // Notices of trees that are gone are never taken.
  queue.erase(std::remove_if(queue.begin(), queue.end(),
                             [](const QueuedNotice& queued) {
                               const auto* from = reinterpret_cast<const NMHDR*>(queued.bytes.data());
                               return !WatchTree::FromControl(from->hwndFrom);
                             }),
              queue.end());
  // With 64 notices waiting, the oldest gives way to the new one.
  if (queue.size() >= kMaxQueuedNotices)
    queue.pop_front();
  queue.push_back(notice);
}

// The messages of the active document's watch tree (layout, notices, menu, splitter).
INT_PTR RouteToActiveTree(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  // The active document can differ from the one whose tree is shown. Its tree is looked up and not
  // made here, so a document without a tree handles no messages.
  DocumentRecord* active = FindDocumentByWindow(GetActiveDocumentWindow());
  WatchTree* tree = active ? ExistingTree(active->views[kDiagramView]) : nullptr;
  LRESULT result = 0;
  if (tree) {
    // The answer -1 means that the notice has to wait and goes to the queue; above 0 it was
    // handled, and 0 leaves it to the dialog's default handling.
    result = tree->HandleTreeMessage(dialog, message, wParam, lParam);
  } else if (message == WM_NOTIFY && lParam &&
             WatchTree::FromControl(reinterpret_cast<const NMHDR*>(lParam)->hwndFrom)) {
    // There is no active tree, but the notice comes from some watch tree: it waits like one that
    // the active tree put off.
    result = -1;
  }
  if (result == -1) {
    QueueNotice(dialog, message, lParam);
    return FALSE;
  }
  return result > 0 ? TRUE : FALSE;
}

// GetLastActivePopup gives the frame itself when it has no popup. A popup counts as a dialog when
// its dialog procedure slot is filled; a window without these extra bytes gives 0.
bool ModalDialogOpen() {
  HWND frame = App().frame;
  if (!frame)
    return false;
  HWND popup = GetLastActivePopup(frame);
  return popup && popup != frame && GetWindowLongPtrA(popup, DWLP_DLGPROC) != 0;
}

// Brings the menus and tool bar of the current document up to date with its halted mark.
void ShowHaltState(DocumentRecord* record, bool halted) {
  const bool current = record == GetCurrentDocument();
  if (current) {
    const int view = ActiveViewOf(*record);
    // The view is told that it is being activated although the active window does not change, so
    // that it goes through its activation work again with the new halted mark.
    if (HWND shown = record->views[view])
      SendMessageA(shown, WM_MDIACTIVATE, 0, reinterpret_cast<LPARAM>(shown));
  }
  // A halt enables the button whichever document is current. The end of a halt disables it just
  // for the current document, so another document's release leaves the button alone.
  if (halted || current)
    SendToToolbars(TB_ENABLEBUTTON, IDC_DEBUG_CONTINUE, MAKELONG(halted ? TRUE : FALSE, 0));
}

bool StaysHalted(DocumentRecord* record) {
  // The record may have left the list (its windows were closed): it is not read then.
  return IsDocumentLinked(record) && record->halted && !record->closePending &&
         record->displayMode == DISPLAYMODE_RUN;
}

// The halt at a watch point: the diagram is told, and this thread's messages are handled
// here until command 194 clears the mark, the document closes or stops running.
void HaltAt(DocumentRecord* record, WatchTree* tree, int index) {
  tree->SelectWatch(index);
  // Set before anything is sent, because the loop below ends as soon as this mark is 0.
  record->halted = 1;
  HWND view0 = record->views[kDiagramView];
  BSTMESSAGE block{STDMSG_BLOCK, nullptr, 0, nullptr};
  SendToDiagram(view0, &block);
  ShowHaltState(record, true);
  MSG message{};
  // Tested again after each message, so the loop ends right after the one that cleared the mark,
  // closed the document or changed its mode.
  while (StaysHalted(record)) {
    const BOOL got = GetMessageA(&message, nullptr, 0, 0);
    if (got == 0) {
      // The quit message was taken from the program's main loop, so it is posted again for that
      // loop to end too.
      PostQuitMessage(static_cast<int>(message.wParam));
      break;
    }
    if (got == -1)
      break;
    if (!TranslateAppMessage(&message)) {
      TranslateMessage(&message);
      DispatchMessageA(&message);
    }
  }
  // A record that has left the list may not be touched any more: the mark stays as it is and no
  // unblock is sent.
  if (!IsDocumentLinked(record))
    return;
  // The mark is still set when the loop ended for another reason, such as WM_QUIT or the end of
  // the run.
  record->halted = 0;
  ShowHaltState(record, false);
  BSTMESSAGE unblock{STDMSG_UNBLOCK, nullptr, 0, nullptr};
  SendToDiagram(view0, &unblock);
  Pump().Wake();  // it rested while no diagram could take a cycle
}

// Works on a copy of the caller's record and writes just the new index back into the original.
// When the record cannot be read or there is no tree, the caller's index stays as it was.
void OnWatchAdd(WPARAM format, LPARAM lParam) {
  auto* target = reinterpret_cast<WatchAddRecord*>(lParam);
  WatchAddRecord add{};
  if (!ReadGuardedValue(target, &add))
    return;
  DocumentRecord* record = nullptr;
  WatchTree* tree = TreeById(add.instanceId, &record);
  if (!tree)
    return;
  const std::string name = OptionalName(add.name);
  const int index = tree->AddWatch(static_cast<int>(format), add.name ? name.c_str() : nullptr, record->instance,
                                   add.key, add.halt != 0);
  WriteGuarded(&target->index, &index, sizeof index);
}

// Here wParam carries the record and lParam the instance id, the reverse of the save, restore and
// free messages. A value that the tree does not accept cannot halt the run.
void OnWatchValue(WPARAM wParam, LPARAM lParam) {
  WatchValueRecord value{};
  if (!ReadGuardedValue(reinterpret_cast<const WatchValueRecord*>(wParam), &value))
    return;
  DocumentRecord* record = nullptr;
  WatchTree* tree = TreeById(static_cast<int>(lParam), &record);
  if (!tree)
    return;
  const std::string name = OptionalName(value.newName);
  const bool halt = value.halt != 0;
  if (!tree->SetWatchValue(value.index, value.value, value.format, value.newName ? name.c_str() : nullptr, halt))
    return;
  // These are the conditions that StaysHalted tests, so no halt begins that would end at once. An
  // open modal dialog prevents the halt too: it keeps the frame disabled, and the user could not
  // reach the command to continue.
  if (halt && !record->closePending && record->displayMode == DISPLAYMODE_RUN && !ModalDialogOpen())
    HaltAt(record, tree, value.index);
}

// The request holds a watch index and a pointer to the caller's {size, block} record. Saving fills
// that record and leaves the block with the caller, who returns it with HM_WATCHFREE; restoring
// reads the block and does not free it.
void OnWatchBlock(UINT message, WPARAM wParam, LPARAM lParam) {
  WatchBlockRequest request{};
  if (!ReadGuardedValue(reinterpret_cast<const WatchBlockRequest*>(lParam), &request))
    return;
  WatchTree* tree = TreeById(static_cast<int>(wParam), nullptr);
  if (!tree)
    return;
  WatchBlock block{};
  switch (message) {
    case HM_WATCHSAVE: {
      const WatchStateResult saved = tree->SaveWatchState(request.index);
      block = WatchBlock{saved.size, saved.block};
      // If the result cannot be written to the caller, nobody else knows the block, so it is freed
      // here.
      if (!WriteGuarded(request.block, &block, sizeof block))
        WatchTree::FreeWatchState(saved.block);
      break;
    }
    case HM_WATCHRESTORE:
      // The size must be above 0 before the cast, which would turn a negative one into a huge
      // length.
      if (ReadGuardedValue(request.block, &block) && block.size > 0 &&
          tolq::IsReadableRange(block.block, static_cast<size_t>(block.size)))
        tree->RestoreWatchState(request.index, block.size, block.block);
      break;
    case HM_WATCHFREE:
      // The record's second field points to the {size, block} record that HM_WATCHSAVE
      // filled (as the watch point sends it), not to the block itself: the block is read
      // from there.
      if (ReadGuardedValue(request.block, &block))
        WatchTree::FreeWatchState(block.block);
      break;
    default:
      break;
  }
}

}  // namespace

HWND CreateDebugWindow(HWND frame, HINSTANCE instance) {
  // The tree-view class has to be registered before the first watch tree makes its control in this
  // dialog.
  INITCOMMONCONTROLSEX controls{sizeof controls, ICC_TREEVIEW_CLASSES};
  InitCommonControlsEx(&controls);
  HWND dialog = CreateDialogParamA(instance, MAKEINTRESOURCEA(IDD_DEBUG), frame, DebugDlgProc, 0);
  if (!dialog)
    return nullptr;
  SetWindowTextA(dialog, kDebugWindowTitle);
  // WM_INITDIALOG has already run inside CreateDialogParamA, so this field is still unset while
  // InitDebugWindow works.
  App().debugWindow = dialog;
  return dialog;
}

INT_PTR CALLBACK DebugDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  DebugState& state = State();
  switch (message) {
    case WM_INITDIALOG:
      InitDebugWindow(dialog);
      return FALSE;
    case WM_DESTROY:
      // Saving comes first because it reads the rectangle and the visible flag. Child windows
      // still exist during WM_DESTROY, so the trees are given up while their controls are there.
      SaveDebugSettings(dialog);
      state.trees.clear();
      state.queue.clear();
      state.shownView = nullptr;
      state.dialog = nullptr;
      if (App().debugWindow == dialog)
        App().debugWindow = nullptr;
      return FALSE;
    case HM_DOCACTIVATED:
      ShowDocumentTree(reinterpret_cast<DocumentRecord*>(lParam));
      return TRUE;
    case HM_TOOLLAYOUT:
      if (WatchTree* tree = ExistingTree(state.shownView))
        tree->Relayout();
      return TRUE;
    case WM_SIZE:
      // The cast to short keeps a drop above the frame's client area negative; without it, -5
      // would be read as 65531.
      if (wParam == kSplitterDropped)
        DropSplitter(static_cast<short>(HIWORD(lParam)));
      if (WatchTree* tree = ExistingTree(state.shownView))
        tree->Relayout();
      return TRUE;
    case HM_WATCHADD:
      OnWatchAdd(wParam, lParam);
      return TRUE;
    case HM_WATCHVALUE:
      OnWatchValue(wParam, lParam);
      return TRUE;
    case HM_WATCHREMOVE:
      if (WatchTree* tree = TreeById(static_cast<int>(lParam), nullptr))
        tree->RemoveWatch(static_cast<int>(wParam));
      return TRUE;
    case HM_WATCHSTOPMARK: {
      WatchStopMark mark{};
      WatchTree* tree = TreeById(static_cast<int>(wParam), nullptr);
      if (tree && ReadGuardedValue(reinterpret_cast<const WatchStopMark*>(lParam), &mark))
        tree->SetStopMark(mark.index, mark.halt != 0);
      return TRUE;
    }
    case HM_WATCHSAVE:
    case HM_WATCHRESTORE:
    case HM_WATCHFREE:
      OnWatchBlock(message, wParam, lParam);
      return TRUE;
    default:
      return RouteToActiveTree(dialog, message, wParam, lParam);
  }
}

// The menu check and the MDI client are brought up to date even when the state does not change.
void ShowDebugWindow(bool show) {
  DebugState& state = State();
  if (!state.dialog)
    return;
  if (show && !state.visible) {
    state.visible = true;
    // Placed before it is shown, so that it appears at once where the frame and the docks now
    // leave room.
    PlaceDebugWindow();
    ShowWindow(state.dialog, SW_SHOWNA);
  } else if (!show && state.visible) {
    state.visible = false;
    ShowWindow(state.dialog, SW_HIDE);
  }
  CheckShowCommand(state.visible);
  PlaceMdiClient();
}

bool DebugWindowShown() { return State().dialog && State().visible; }

void PlaceDebugWindow() {
  DebugState& state = State();
  if (!state.dialog || !App().frame)
    return;
  const DockMetrics metrics = CurrentDockMetrics();
  const int statusTop = metrics.bottom;
  // With the status bar at 600 and a frame 700 high, a height of 200 puts the top at 400. A height
  // of 300 would put it at 300, but the half, 350, holds and the height becomes 250. A height of 0
  // is raised to 10.
  int y = std::max(FrameWindowHeight() / 2, statusTop - state.height);
  if (statusTop - y < kMinDebugHeight)
    y = statusTop - kMinDebugHeight;
  // The limited height replaces the wanted one, so a frame made smaller and then larger again does
  // not bring the old height back.
  state.height = statusTop - y;
  // Without a palette or a structure tree at its side the window reaches the frame's edge;
  // otherwise a gap of kDockGap stays free.
  const int left = metrics.paletteRight > 0 ? metrics.paletteRight + kDockGap : 0;
  const int right = metrics.treeLeft < metrics.frameWidth ? metrics.treeLeft - kDockGap : metrics.frameWidth;
  MoveWindow(state.dialog, left, y, std::max(0, right - left), state.height, TRUE);
  if (WatchTree* tree = ExistingTree(state.shownView))
    tree->Relayout();
}

int GetDebugWindowHeight() {
  DebugState& state = State();
  if (!state.dialog || !state.visible)
    return 0;
  // The third is stored, so later calls and the next placement start from it.
  if (state.height == 0 && App().mdiClient) {
    RECT client{};
    GetWindowRect(App().mdiClient, &client);
    state.height = (client.bottom - client.top) / 3;
  }
  return state.height;
}

void ResetActiveWatchValues() {
  DocumentRecord* active = FindDocumentByWindow(GetActiveDocumentWindow());
  if (WatchTree* tree = active ? ExistingTree(active->views[kDiagramView]) : nullptr)
    tree->ResetWatchValues();
}

DocumentRecord* FindDocumentById(int id) {
  for (DocumentRecord* record = FirstDocumentRecord(); record; record = record->next)
    if (record->instance && record->instance->GetId() == id)
      return record;
  return nullptr;
}

DocumentRecord* FindDocumentByWindow(HWND window) {
  if (!window)
    return nullptr;
  for (DocumentRecord* record = FirstDocumentRecord(); record; record = record->next)
    if (FindViewIndex(record, window) >= 0)
      return record;
  return nullptr;
}

WatchTree* WatchTreeOf(DocumentRecord* record) {
  DebugState& state = State();
  HWND view0 = record ? record->views[kDiagramView] : nullptr;
  if (!view0 || !state.dialog)
    return nullptr;
  if (WatchTree* tree = ExistingTree(view0))
    return tree;
  auto tree = std::make_unique<WatchTree>(state.dialog, App().instance);
  // A tree without a control is thrown away and not stored, so the next call tries again.
  if (!tree->control())
    return nullptr;
  // Taken before the move, which leaves `tree` empty.
  WatchTree* made = tree.get();
  state.trees[view0] = std::move(tree);
  return made;
}

// With `shownView` cleared, ShowDocumentTree acts on a null record again. Notices of this tree may
// stay in the queue until QueueNotice next removes those whose control is gone.
void DestroyWatchTree(HWND view0) {
  DebugState& state = State();
  if (state.shownView == view0)
    state.shownView = nullptr;
  state.trees.erase(view0);
}
