/*
 * Opens a sub-diagram in windows laid over those of its parent and takes such a chain apart again,
 * deepest record first, replacing components in the root's engine instance where the user wants
 * the changes kept. Opening fills the record's `root`, `child` and `subPath`; closing and
 * write-back work from these links. CloseSubDiagramChain sends WM_CLOSE to a sub-diagram's window,
 * and WriteBackOnClose settles whether a closing sub-diagram may go. The user's answer lives in
 * one shared static, so a closing pass has to end by taking both answers, as CloseChainOfRoot does
 * when the root has no tree window.
 */
#include "ide/documents/InPlaceDiagrams.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "ide/core/AppState.h"
#include "ide/core/AttachDiagram.h"
#include "ide/core/DocumentRecord.h"
#include "ide/core/IdeRes.h"
#include "ide/core/MessageBoxes.h"
#include "ide/dialogs/SmallDialogs.h"
#include "ide/documents/ComponentReplace.h"
#include "ide/documents/DocumentWindows.h"
#include "ide/documents/Documents.h"
#include "ide/run/StructureTree.h"

namespace {

constexpr int kTopRecord = 1;

// The answers of a closing pass: once "Ja" was given, the next changed sub-diagram closing
// in the same pass is written back the same way without asking again.
struct WriteBackAnswers {
  bool intoOpened = false;
  bool intoAll = false;
};

// One instance serves all documents. An answer stays set until its Take function clears it; left
// behind, it would let a later pass write back without asking.
WriteBackAnswers& Answers() {
  static WriteBackAnswers answers;
  return answers;
}

// The window's own visibility, whatever its parents show.
bool IsShown(HWND window) { return window && (GetWindowLongA(window, GWL_STYLE) & WS_VISIBLE); }

// Where and how each view window of a document stands.
struct ViewPlaces {
  WINDOWPLACEMENT placement[kViewCount] = {};
  bool known[kViewCount] = {};
  bool visible[kViewCount] = {};
};

// Views without a live window keep `known` false, and TakePlaces then skips them.
ViewPlaces PlacesOf(const DocumentRecord* record) {
  ViewPlaces places;
  for (int view = 0; view < kViewCount; ++view) {
    HWND window = record->views[view];
    if (!window || !IsWindow(window))
      continue;
    // GetWindowPlacement fails unless the length is set beforehand.
    places.placement[view].length = sizeof(WINDOWPLACEMENT);
    places.known[view] = GetWindowPlacement(window, &places.placement[view]) != FALSE;
    // Read from the style, since the placement's showCmd does not tell that a window is hidden.
    places.visible[view] = IsShown(window);
  }
  return places;
}

// Gives each window of `record` the place of the same view in `places`, hidden where that
// one was hidden.
void TakePlaces(const DocumentRecord* record, const ViewPlaces& places) {
  for (int view = 0; view < kViewCount; ++view) {
    HWND window = record->views[view];
    if (!window || !IsWindow(window) || !places.known[view])
      continue;
    WINDOWPLACEMENT placement = places.placement[view];
    // SetWindowPlacement carries out showCmd itself, so a hidden view would appear for a moment
    // with the recorded command.
    if (!places.visible[view])
      placement.showCmd = SW_HIDE;
    SetWindowPlacement(window, &placement);
    ShowWindow(window, places.visible[view] ? SW_SHOW : SW_HIDE);
  }
}

void ActivateView(HWND window) {
  if (window && IsWindow(window) && App().mdiClient)
    SendMessageA(App().mdiClient, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(window), 0);
}

// The structure tree is told not to act on replaced components while a write runs.
class TreeReplaceSuppressed {
 public:
  explicit TreeReplaceSuppressed(const DocumentRecord* root) : tree_(root ? root->treeWindow : nullptr) {
    if (tree_)
      SendMessageA(tree_, HM_TREESUPPRESS, 1, 0);
  }
  ~TreeReplaceSuppressed() {
    // The write may have destroyed the tree window meanwhile, so the handle is tested again.
    if (tree_ && IsWindow(tree_))
      SendMessageA(tree_, HM_TREESUPPRESS, 0, 0);
  }
  TreeReplaceSuppressed(const TreeReplaceSuppressed&) = delete;
  TreeReplaceSuppressed& operator=(const TreeReplaceSuppressed&) = delete;

 private:
  HWND tree_;
};

bool CanWriteBack(const DocumentRecord* sub) {
  return sub && sub->root && sub->root->instance && sub->instance;
}

// A missing path or a length outside 1 to 64 gives an empty vector, which ResolveSubPath turns
// into 0.
std::vector<int> SubPathOf(const DocumentRecord* sub) {
  if (!sub->subPath || sub->subPathLength <= 0 || sub->subPathLength > kMaxSubPathLength)
    return {};
  return std::vector<int>(sub->subPath, sub->subPath + sub->subPathLength);
}

}  // namespace

int ResolveSubPath(const DocumentRecord* sub) {
  if (!CanWriteBack(sub))
    return 0;
  const std::vector<int> path = SubPathOf(sub);
  return path.empty() ? 0 : ResolveElementPath(sub->root->instance, path);
}

// A record without a root counts as done here, while WriteBackAllOccurrences returns 0 for it.
int WriteBackSubDiagram(DocumentRecord* sub) {
  if (!sub || !sub->root)
    return 1;
  const int number = ResolveSubPath(sub);
  if (!number)
    return 0;
  EngineInstance* root = sub->root->instance;
  // Checked before anything is replaced, so a refusal leaves both diagrams as they were.
  if (BreaksUniqueness(sub->instance, root, number, 1)) {
    ShowErrorById(IDS_WRITE_BACK_UNIQUE);
    return 0;
  }
  root->Refresh();
  sub->instance->Refresh();
  // A single path is sent, so other occurrences of the component keep their old content.
  SendReplace(root, sub->instance->GetId(), {SubPathOf(sub)});
  RefreshStructureTreeAlong(sub->root, {SubPathOf(sub)});
  return 1;
}

int WriteBackAllOccurrences(DocumentRecord* sub) {
  const int number = ResolveSubPath(sub);
  if (!number)
    return 0;
  DocumentRecord* rootRecord = sub->root;
  EngineInstance* root = rootRecord->instance;
  const std::vector<Occurrence> occurrences = CollectOccurrences(root, kTopRecord, number);
  // A unique type cannot go into several places at once. With one occurrence the ordinary check
  // below decides.
  if (occurrences.size() > 1 && HasUniqueType(sub->instance)) {
    ShowErrorById(IDS_WRITE_BACK_ALL_UNIQUE);
    return 0;
  }
  if (BreaksUniqueness(sub->instance, root, number, 1)) {
    ShowErrorById(IDS_WRITE_BACK_UNIQUE);
    return 0;
  }
  // No refusal can follow from here on, so the link is cut; the root is reached through
  // `rootRecord` from now on.
  sub->root = nullptr;
  TakePlaces(rootRecord, PlacesOf(sub));
  root->Refresh();
  sub->instance->Refresh();
  std::vector<std::vector<int>> idPaths;
  // The first id of each occurrence is dropped, because paths start below the root: ids 0, 5, 9
  // become 5, 9. An occurrence therefore needs at least one id.
  for (const Occurrence& occurrence : occurrences)
    idPaths.emplace_back(occurrence.elementIds.begin() + 1, occurrence.elementIds.end());
  SendReplace(root, sub->instance->GetId(), idPaths);
  RefreshStructureTreeAlong(rootRecord, idPaths);
  return 1;
}

DocumentRecord* OpenSubDiagramInPlace(DocumentRecord* parent, const std::vector<int>& path, bool keep) {
  if (!parent || !parent->instance || path.empty() || path.size() > static_cast<size_t>(kMaxSubPathLength))
    return nullptr;
  const ViewPlaces places = PlacesOf(parent);
  // The engine opens the component of the level it stands on: down to the level that holds it.
  EngineInstance* engine = parent->instance;
  size_t entered = 0;
  // For the path 4, 7, 2 the engine enters 4 and 7 and stops there, since 2 is the component to
  // open. A step that fails ends the loop early, and the test below then opens nothing.
  while (entered + 1 < path.size() && engine->EnterElement(path[entered]) == 0)
    ++entered;
  DocumentWindows windows;
  int result = kAttachFailed;
  if (entered + 1 == path.size()) {
    windows = CreateDocumentWindows(nullptr);
    result = OpenComponentWindows(windows, &path.back(), MakeUntitledName() + ".wvr", false, parent,
                                  static_cast<int>(path.size()));
  }
  // One leave for each level entered, on failure too, so the parent's engine stands where it stood
  // before.
  for (; entered > 0; --entered)
    engine->LeaveElement();
  DocumentRecord* child = result == kAttachOk ? FindDocumentRecord(windows.views[kDiagramView]) : nullptr;
  if (!child)
    return nullptr;
  // A parent that is itself a sub-diagram hands on its root, so the new record points to the top
  // document and not to the level above.
  child->root = parent->root ? parent->root : parent;
  child->subPath = new int32_t[path.size()];
  std::copy(path.begin(), path.end(), child->subPath);
  child->subPathLength = static_cast<int32_t>(path.size());
  parent->child = child;
  for (int view = 0; view < kViewCount; ++view) {
    HWND own = child->views[view];
    if (!own || !places.known[view])
      continue;
    SetWindowPlacement(own, &places.placement[view]);
    // One window of each pair gives way: the parent's if it was visible, otherwise the new one.
    // With `keep` the new one is hidden in both cases.
    if (places.visible[view] && !keep)
      ShowWindow(parent->views[view], SW_HIDE);
    else
      ShowWindow(own, SW_HIDE);
  }
  // Clamped because it is used as an index into the views.
  const int active = std::clamp<int>(parent->activeView, 0, kViewCount - 1);
  ActivateView(IsShown(child->views[active]) ? child->views[active]
                                                                             : child->views[kDiagramView]);
  return child;
}

int CloseSubDiagramChain(DocumentRecord* record) {
  if (!record)
    return 1;
  // The link is taken off before the child closes and put back if the child refuses, so the record
  // never points to a child that has closed.
  if (DocumentRecord* child = std::exchange(record->child, nullptr)) {
    if (!CloseSubDiagramChain(child)) {
      record->child = child;
      return 0;
    }
  }
  DocumentRecord* root = record->root;
  HWND view0 = record->views[kDiagramView];
  // The root document itself ends here: it counts as closed, but its window gets no WM_CLOSE.
  if (!root || !view0 || !IsWindow(view0))
    return 1;
  const ViewPlaces own = PlacesOf(record);
  const ViewPlaces rootBefore = PlacesOf(root);
  // Done before the close, so the root's windows already stand there when the sub-diagram's
  // disappear.
  TakePlaces(root, own);
  ActivateView(view0);
  // The lParam 1 makes CloseInPlaceWindow let this message pass; otherwise it would start closing
  // the chain again.
  SendMessageA(view0, WM_CLOSE, 1, 1);
  // SendMessage returns after the message was handled, so a window that still exists means the
  // close was refused.
  if (!IsWindow(view0))
    return 1;
  // Refused: the sub-diagram stays where it was, the root hidden behind it again.
  TakePlaces(record, own);
  TakePlaces(root, rootBefore);
  for (HWND window : root->views)
    if (window && IsWindow(window))
      ShowWindow(window, SW_HIDE);
  ActivateView(view0);
  return 0;
}

bool CloseChainOfRoot(DocumentRecord* root, DocumentRecord* record) {
  if (root->treeWindow)
    return SelectStructureTreeRoot(root);
  // Without a child link the given member of the chain is where closing starts.
  DocumentRecord* first = root->child ? root->child : record;
  root->child = nullptr;
  const bool closed = CloseSubDiagramChain(first) != 0;
  if (!closed)
    root->child = first;
  // Cleared after a refusal as well, so the next attempt asks the user again.
  TakeWriteBackAnswer();
  TakeWriteAllAnswer();
  return closed;
}

bool CloseInPlaceWindow(HWND window, LPARAM lParam) {
  if (lParam == 1 || App().directRun)
    return false;
  DocumentRecord* record = FindDocumentRecord(window);
  if (!record || !record->root || FindViewIndex(record, window) != kDiagramView)
    return false;
  DocumentRecord* root = record->root;
  const bool closed = CloseChainOfRoot(root, record);
  // Closing the chain may have taken the root out of the list, so that is tested before its views
  // are read.
  if (closed && IsDocumentLinked(root) && root->views[kDiagramView])
    SendMessageA(root->views[kDiagramView], WM_CLOSE, 0, 0);
  return true;
}

bool WriteBackOnClose(DocumentRecord* sub) {
  if (!sub || !sub->root)
    return true;
  WriteBackAnswers& answers = Answers();
  // An answer for all places outranks one for the opened place; 0 means the user has not been
  // asked in this pass.
  int answer = answers.intoAll ? kWriteBackAll : answers.intoOpened ? kWriteBackThis : 0;
  if (!answer)
    answer = ShowWriteBackDialog(App().frame);
  if (answer != kWriteBackAll && answer != kWriteBackThis)
    return true;  // nothing written, the window closes
  int written = 0;
  {
    // The inner block ends the suppression as soon as the write is over.
    TreeReplaceSuppressed quiet(sub->root);
    written = answer == kWriteBackAll ? WriteBackAllOccurrences(sub) : WriteBackSubDiagram(sub);
  }
  // The answer is remembered after a successful write only; a refused one leads to the question
  // again.
  if (written) {
    (answer == kWriteBackAll ? answers.intoAll : answers.intoOpened) = true;
    return true;
  }
  return false;
}

bool TakeWriteBackAnswer() { return std::exchange(Answers().intoOpened, false); }
bool TakeWriteAllAnswer() { return std::exchange(Answers().intoAll, false); }
