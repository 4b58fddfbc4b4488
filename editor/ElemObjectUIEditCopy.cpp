// Copy, paste, delete and rotation of the selection, and the components that enter and leave
// the diagram on the way: pasted from the copy buffer, inserted from a file or a drop, set up
// as a component of this diagram, or removed with their connections and watch components.
#include <algorithm>
#include <array>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "CommentGeometry.h"
#include "ComponentNodes.h"
#include "ConnectionModel.h"
#include "EditorRes.h"
#include "ElemObjectUIEdit.h"
#include "framework/EngineServices.h"
#include "base/MessageBox.h"
#include "framework/Module.h"
#include "engine/include/TolqMessages.h"
#include "ViewMarks.h"
#include "framework/ViewTransform.h"

using namespace tolq::editor;

namespace {

// The size of the font record a comment is set with (a zero-filled one deletes the comment).
constexpr size_t kCommentFontRecordSize = 88;
// The level word of a container record that every level takes.
constexpr int32_t kAnyLevel = -1;

void ShowWaitCursor() { SetCursor(LoadCursorA(nullptr, IDC_WAIT)); }
void Beep() { MessageBeep(static_cast<UINT>(-1)); }

ViewTransform Translation(POINT by) {
  ViewTransform t{};
  tolq::SetTranslateTransform(&t, by.x, by.y);
  return t;
}

// The class id and number of the element a component stands for (its diagram's second node).
struct ComponentClass {
  // The zero ids of a default record are no class. `HoldsClass` looks at `known` first, so two
  // classes that could not be found out are not taken for the same one.
  std::array<DWORD, 4> clsid{};
  int number = 0;
  bool known = false;
};

ComponentClass ClassOfNode(EngineInstance* instance, const ComponentNode* element) {
  ComponentClass c;
  if (!instance || !element)
    return c;
  instance->GetComponentClsid(c.clsid.data(), element->identity, 1);
  c.number = instance->GetComponentNumber(element->identity);
  c.known = true;
  return c;
}

// An empty list or one with a single node has no second node. The class then stays unknown, which
// the callers treat as no match.
ComponentClass ClassOfDiagram(EngineInstance* instance, const ComponentRecord* diagram) {
  return ClassOfNode(instance, diagram && diagram->firstNode ? diagram->firstNode->next : nullptr);
}

// A missing node or descriptor gives 0, so such a component counts as one without restrictions on
// where it may stand.
int TypeFlagsOf(const ComponentNode* node) { return node && node->descriptor ? node->descriptor->flags : 0; }

// Whether `root` holds a component of that class (and number, unless `anyNumber`); descends
// into sub-diagrams with `recursive`. The node found goes to `found`.
bool HoldsClass(EngineInstance* instance, const ComponentRecord* root, const ComponentClass& wanted, bool anyNumber,
                bool recursive, ComponentNode** found, int depth = 0) {
  // The depth limit ends the descent in a hierarchy that contains itself. Whatever lies deeper
  // than 64 levels counts as not held, so the answer there is permission to insert.
  if (!instance || !root || !wanted.known || depth > 64)
    return false;
  for (ComponentNode* x = root->firstNode; x; x = x->next) {
    if (x->kind != KIND_DIAGRAM || x->elementId == 0)
      continue;
    const ComponentRecord* inner = instance->GetComponent(x->identity);
    // A component that is not a single element has no class of its own to compare, it is only a
    // way down. Without `recursive` it is passed over, which limits the search to the level of
    // `root`.
    if (!(TypeFlagsOf(x) & TYPEFLAG_SINGLEELEMENT)) {
      if (recursive && HoldsClass(instance, inner, wanted, anyNumber, true, found, depth + 1))
        return true;
      continue;
    }
    const ComponentClass have = ClassOfDiagram(instance, inner);
    // With number 3 wanted, an element of the same class id with number 5 matches under
    // `anyNumber` only.
    if (have.known && have.clsid == wanted.clsid && (anyNumber || have.number == wanted.number)) {
      if (found)
        *found = x;
      return true;
    }
  }
  return false;
}

// Whether a component of the inserted diagram `inserted` (seen through `copies`) may occur
// only once in the whole hierarchy and already stands in `shown`.
bool NestedConflict(EngineInstance* copies, EngineInstance* instance, const ComponentRecord* shown,
                    const ComponentRecord* inserted, int depth = 0) {
  if (!copies || !inserted || depth > 64)
    return false;
  // `boundary` marks the node that stands for the inserted diagram itself. It is tested for its
  // own flag but not descended into, because the loop below already walks that diagram's nodes and
  // going down from here would start the same check again.
  auto check = [&](const ComponentNode* y, bool boundary) {
    const int flags = TypeFlagsOf(y);
    if (flags & TYPEFLAG_ONEINHIERARCHY) {
      // A type that carries the one-in-hierarchy flag but is no single element leaves `c` unknown,
      // and so raises no conflict.
      ComponentClass c;
      if ((flags & TYPEFLAG_SINGLEELEMENT) && y->kind == KIND_DIAGRAM)
        c = ClassOfDiagram(copies, copies->GetComponent(y->identity));
      else if (flags & TYPEFLAG_SINGLEELEMENT)
        c = ClassOfNode(copies, y);   // an elementary element is its own class
      // The whole tree under `shown` is searched with an exact number. A node that has this flag
      // is decided here: what lies inside it is not looked at further.
      return c.known && HoldsClass(instance, shown, c, false, true, nullptr);
    }
    if (!boundary && y->kind == KIND_DIAGRAM)
      return NestedConflict(copies, instance, shown, copies->GetComponent(y->identity), depth + 1);
    return false;
  };
  if (inserted->boundary && check(inserted->boundary, true))
    return true;
  for (const ComponentNode* y = inserted->firstNode; y; y = y->next)
    if (check(y, false))
      return true;
  return false;
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Progress of the host
// ---------------------------------------------------------------------------------------
void CElemObjectUIEdit::SetProgressRange(int from, int to) { NotifyHost(HM_PROGRESSRANGE, from, to); }

void CElemObjectUIEdit::SetProgressPos(int percent) { NotifyHost(HM_PROGRESSPOS, percent, 0); }

// A pick id is looked up together with its view, so the same id in another view does not match.
// The result is null when no record fits, and callers have to test for it.
ComponentNode* CElemObjectUIEdit::GetSelectedNode(int pickId, int view) const {
  const int i = FindSelectionRecord(selection_.data(), static_cast<int>(selection_.size()), pickId, view);
  return i >= 0 ? selection_[i].node : nullptr;
}

// ---------------------------------------------------------------------------------------
// Copy
// ---------------------------------------------------------------------------------------
int CElemObjectUIEdit::CopyMarked(int view) {
  // The result is 1 when components or comments went into the buffer, otherwise 0 after a beep.
  // Marked connections alone are not enough, as a connection is copied only along with the
  // components at both its ends.
  ShowWaitCursor();
  SystemService* system = tolq::GetSystemService();
  EngineInstance* instance = Instance();
  if (!system || !instance)
    return 0;
  if (selection_.empty() && marks_.Comments().Count() == 0) {
    Beep();
    return 0;
  }
  BeginProgress(kProgressCopy);
  const int from = progressFrom_, to = progressTo_;
  SetProgressRange(from, to);
  std::vector<RECT> positions;
  std::vector<int> ids;
  std::vector<ComponentNode*> nodes;
  for (const SelectionRecord& record : selection_) {
    // A component can have several selection records. It is copied once, with the rectangle of its
    // first record in this view, so `positions`, `ids` and `nodes` keep the same order and length.
    if (record.view != view || !record.node ||
        std::find(ids.begin(), ids.end(), record.node->elementId) != ids.end())
      continue;
    positions.push_back(record.rect);
    ids.push_back(record.node->elementId);
    nodes.push_back(record.node);
  }
  int result = 0;
  const int k = static_cast<int>(ids.size());
  if (k > 0) {
    // The engine's copying takes the first 45 percent of the span: with a range of 0 to 100 it
    // runs from 0 to 45 and the rest from 45 to 100.
    const int split = from + (to - from) * 45 / 100;
    SetProgressRange(from, split);
    EngineInstance* made = nullptr;
    std::vector<int> copied(k);
    // `copied` receives the ids the components have inside the new instance. Those ids, not the
    // ones of this diagram, go to `SetCopyComponents` below.
    instance->CopyComponents(ids.data(), k, "", &made, copied.data());
    const auto copy = tolq::ComPtr<EngineInstance>::Adopt(made);
    if (!copy) {
      EndProgress(kProgressCopy);   // the host's display does not stay on
      Beep();
      return 0;
    }
    SetProgressRange(split, to);
    copy->SetCopyComponents(copied.data(), k);
    // The connection list is emptied first because `SetCopiedConnections` returns without setting
    // one when no connection qualifies.
    copy->SetCopyConnections(nullptr, 0);
    SetProgressPos(to);
    std::vector<const ConnectionNode*> marked;
    // The marks hold codes, not pointers. A code that no longer finds a connection is dropped
    // here.
    for (int code : marks_.Connections().Ids())
      if (const ConnectionNode* c = FindConnectionById(RootRecord(), code))
        marked.push_back(c);
    SetCopiedConnections(instance, copy.get(), marked, nodes);
    result = 1;
  }
  int comments = 0;
  if (view != 0 || marks_.Comments().Count() == 0) {
    // The comment list is set even when there is nothing to copy, so that a later paste does not
    // bring back the comments of an earlier copy.
    instance->SetCopyComments(nullptr, 0);
  } else {
    // With comments alone the component list has to be emptied for the same reason, since the
    // branch above that would have replaced it did not run.
    if (k == 0)
      instance->SetCopyComponents(nullptr, 0);
    std::vector<CommentRecord*> records;
    for (int id : marks_.Comments().Ids()) {
      if (CommentRecord* c = FindCommentById(RootRecord(), id)) {
        positions.push_back(MeasureComment(c));
        records.push_back(c);
      }
    }
    comments = static_cast<int>(records.size());
    instance->SetCopyComments(records.data(), comments);
    result = 1;
  }
  // The rectangles of the components come first and those of the comments after them, both in the
  // order in which the items themselves were handed over. Keep `positions` in step with the other
  // lists.
  system->SetCopyPositions(positions.data(), k + comments);
  const int32_t lastView = view;
  // Both paste methods read this value to decide which view takes the paste point and which takes
  // the fixed offset.
  system->SetNamedValue(kLastCopyViewName, &lastView, sizeof lastView);
  EndProgress(kProgressCopy);
  if (!result)
    Beep();
  return result;
}

// Hands the connections among the copied components to `onto`. The order of `nodes` must be the
// order given to `SetCopyComponents`, because the ends are stored as places in that list. `copy`
// is the instance the connection formats are copied into.
void CElemObjectUIEdit::SetCopiedConnections(EngineInstance* onto, EngineInstance* copy,
                                             const std::vector<const ConnectionNode*>& candidates,
                                             const std::vector<ComponentNode*>& nodes) {
  SystemService* system = tolq::GetSystemService();
  if (!system || !onto)
    return;
  // A connection is copied when both of its ends are: its ends become indexes among the
  // copied components.
  auto indexOf = [&nodes](const ComponentNode* n) {
    const auto it = std::find(nodes.begin(), nodes.end(), n);
    return it == nodes.end() ? -1 : static_cast<int>(it - nodes.begin());
  };
  std::vector<ConnectionNode*> connections;
  for (const ConnectionNode* c : candidates) {
    const int source = indexOf(c->source), target = indexOf(c->target);
    if (source < 0 || target < 0)
      continue;
    ConnectionNode* entry = system->NewConnectionNode(c->pointCount);
    if (!entry)
      continue;
    if (entry->points && c->points)
      std::copy(c->points, c->points + c->pointCount, entry->points);
    entry->pointCount = c->pointCount;
    // The two pointer fields carry plain numbers here and must not be followed. A connection from
    // the third copied component to the first gets source 2 and target 0, so a null target means
    // the first component and not a missing end.
    entry->source = reinterpret_cast<ComponentNode*>(static_cast<intptr_t>(source));
    entry->target = reinterpret_cast<ComponentNode*>(static_cast<intptr_t>(target));
    // The format is copied for the target instance, since the connection in the buffer belongs to
    // other components than the one it was taken from.
    entry->format = Instance() ? Instance()->CopyConnectionFormat(c->format, copy) : c->format;
    entry->sourcePin = c->sourcePin;
    entry->targetPin = c->targetPin;
    entry->junctionBits = c->junctionBits;
    connections.push_back(entry);
  }
  if (connections.empty())
    return;
  onto->SetCopyConnections(connections.data(), static_cast<int>(connections.size()));
  // The entries last only for the call above and are released one by one. They were made by the
  // system service, so they go back to it and are not deleted here.
  for (ConnectionNode* c : connections)
    system->FreeConnectionNode(c);
}

// Fills the copy buffer with everything in the diagram, whatever is selected. The components are
// named by their own ids in a sub-instance, where `CopyMarked` has the engine make copies first.
// The result is 1 even for a diagram without components or comments: the lists are then emptied.
int CElemObjectUIEdit::CopyWholeDiagram() {
  SystemService* system = tolq::GetSystemService();
  EngineInstance* instance = Instance();
  ComponentRecord* root = RootRecord();
  if (!system || !instance || !root)
    return 0;
  std::vector<RECT> positions;
  std::vector<int> ids;
  std::vector<ComponentNode*> nodes;
  for (ComponentNode* node = root->firstNode; node; node = node->next) {
    if (node->kind != KIND_DIAGRAM)
      continue;
    positions.push_back(GetSymbolRect(*node));
    ids.push_back(node->elementId);
    nodes.push_back(node);
  }
  const int k = static_cast<int>(ids.size());
  if (k > 0) {
    EngineInstance* made = nullptr;
    instance->OpenSubInstance(0, "", &made);
    const auto copy = tolq::ComPtr<EngineInstance>::Adopt(made);
    if (!copy)
      return 0;
    copy->SetCopyComponents(ids.data(), k);
    copy->SetCopyConnections(nullptr, 0);
    std::vector<const ConnectionNode*> all;
    // Connection codes run without a gap from the first one, so the first code that finds nothing
    // ends the walk.
    for (int code = kCodeConnectionFirst; code <= kCodeConnectionLast; ++code) {
      const ConnectionNode* c = FindConnectionById(root, code);
      if (!c)
        break;
      all.push_back(c);
    }
    SetCopiedConnections(copy.get(), copy.get(), all, nodes);
  } else {
    instance->SetCopyComponents(nullptr, 0);
  }
  std::vector<CommentRecord*> comments;
  if (root->boundary && root->boundary->descriptor)
    for (CommentRecord* c = root->boundary->descriptor->comments; c; c = c->next) {
      positions.push_back(MeasureComment(c));
      comments.push_back(c);
    }
  instance->SetCopyComments(comments.empty() ? nullptr : comments.data(), static_cast<int>(comments.size()));
  system->SetCopyPositions(positions.data(), static_cast<int>(positions.size()));
  // The whole diagram counts as copied from view 0, so a paste puts its symbols at the paste
  // point.
  const int32_t lastView = 0;
  system->SetNamedValue(kLastCopyViewName, &lastView, sizeof lastView);
  return 1;
}

// ---------------------------------------------------------------------------------------
// Paste
// ---------------------------------------------------------------------------------------
int CElemObjectUIEdit::PasteMarked(POINT p, bool align) {
  // Pastes components first, then comments, and tells the host once at the end. The result is
  // nonzero when either kind arrived.
  SystemService* system = tolq::GetSystemService();
  EngineInstance* instance = Instance();
  if (!system || !instance)
    return 0;
  const RECT* positions = nullptr;
  const int n = system->GetCopyPositions(&positions);
  // With `align`, `p` is where the upper left corner of the whole group should land, and it is
  // turned into an offset. For corners (40, 60) and (100, 20) and p = (200, 200), the group's
  // corner is (40, 20), the offset (160, 180), and the first item lands at (200, 240). Without
  // `align`, `p` is used as the offset directly.
  if (n > 0 && align && positions) {
    LONG left = positions[0].left, top = positions[0].top;
    for (int i = 1; i < n; ++i)
      left = std::min(left, positions[i].left), top = std::min(top, positions[i].top);
    p = POINT{p.x - left, p.y - top};
  }
  int size = 0;
  const void* last = system->GetNamedValue(kLastCopyViewName, &size);
  // A value that is absent or of another size counts as view 0.
  const int lastView = last && size == sizeof(int32_t) ? *static_cast<const int32_t*>(last) : 0;
  const int comments = system->GetCopyCommentCount();
  ShowWaitCursor();
  int pasted = 0;
  {
    // Each pasted component reports its selection; the selection is published once below.
    const auto held = HoldSelectionReports();
    pasted = PasteComponents(p);
  }
  if (lastView == 1)
    p = kPasteElsewhereOffset;
  if (comments == 0 && pasted == 0) {
    Beep();
    return 0;
  }
  int result = pasted;
  const ComponentRecord* root = RootRecord();
  if (comments > 0) {
    // `PasteComponents` clears the old selection only if it has accepted components to insert.
    // When comments alone arrive, the old selection is removed here, so that only the pasted items
    // stay marked.
    if (pasted == 0)
      UnmarkAll(0, kMarkAll, nullptr);
    // The comments are counted before the paste, because the new ones are numbered on from there.
    // With three present and two pasted, the new ids are `kFirstCommentId` + 3 and + 4. This
    // relies on pasted comments going to the end of the list.
    int count = 0;
    for (const CommentRecord* c = root && root->boundary && root->boundary->descriptor
                                      ? root->boundary->descriptor->comments
                                      : nullptr;
         c; c = c->next)
      ++count;
    instance->PasteComments(&p);
    RebuildPicks();
    std::vector<int> ids;
    for (int i = 0; i < comments; ++i)
      ids.push_back(kFirstCommentId + count + i);
    marks_.Assign(MarkKind::Comments, std::move(ids));
    result = 1;
  } else {
    // The old comment marks go even though no comment came, so that a following delete or copy
    // does not take them along with the pasted components.
    marks_.Assign(MarkKind::Comments, {});
    RebuildPicks();
  }
  if (HWND window = GetHwnd(0))
    InvalidateViewRect(window, nullptr, FALSE);
  if (HWND window = GetHwnd(2))
    InvalidateRect(window, nullptr, FALSE);
  PublishSelection();
  marks_.Publish(MarkKind::Comments);
  marks_.Publish(MarkKind::Connections);
  NotifyHost(HM_CHANGED, kChangedGeneral, 0);
  return result;
}

// Tells whether the copied diagram may stand in this one: first the rule for the whole hierarchy,
// which covers everything nested in it, then the two rules for the shown level, which concern only
// the diagram itself. Without the data to check, the answer is yes. `replaced` may be null and
// excuses one component of the same class.
bool CElemObjectUIEdit::MayInsert(EngineInstance* copies, const ComponentRecord* copied,
                                  const ComponentNode* replaced) {
  EngineInstance* instance = Instance();
  const ComponentRecord* shown = RootRecord();
  if (!copies || !copied || !instance || !shown)
    return true;
  if (NestedConflict(copies, instance, shown, copied))
    return false;
  const int flags = TypeFlagsOf(copied->boundary);
  if (!(flags & (TYPEFLAG_ONEPERLEVEL | TYPEFLAG_ONEPERLEVELLIB)))
    return true;
  const ComponentClass c = ClassOfDiagram(copies, copied);
  // The component about to be replaced may be the one of its class already there.
  ComponentNode* found = nullptr;
  // This flag forbids a second component of the same class and number on this level. The flag
  // tested below ignores the number, so there a component with the same class id is enough to
  // refuse.
  if ((flags & TYPEFLAG_ONEPERLEVEL) && HoldsClass(instance, shown, c, false, false, &found) && found != replaced)
    return false;
  found = nullptr;
  if ((flags & TYPEFLAG_ONEPERLEVELLIB) && HoldsClass(instance, shown, c, true, false, &found) && found != replaced)
    return false;
  return true;
}

// Inserts the buffer's components at `q`, then the connections among them. The result is 1 if at
// least one component came in, not how many. Connections wait until all the nodes exist, since
// each needs both of its ends.
int CElemObjectUIEdit::PasteComponents(POINT q) {
  SystemService* system = tolq::GetSystemService();
  EngineInstance* instance = Instance();
  ComponentRecord* root = RootRecord();
  if (!system || !instance || !root)
    return 0;
  // The view the copy was made in takes the paste point, the other one the fixed offset: after a
  // copy from view 1, `view1` keeps `q` and `view0` is replaced.
  POINT view0 = q, view1 = q;
  int size = 0;
  const void* last = system->GetNamedValue(kLastCopyViewName, &size);
  if (last && size == sizeof(int32_t) && *static_cast<const int32_t*>(last) == 1)
    view0 = kPasteElsewhereOffset;
  else
    view1 = kPasteElsewhereOffset;
  const int m = system->GetCopyCount();
  if (m <= 0)
    return 0;
  instance->BeginModification();
  std::vector<int> kinds(m), indexes(m);
  // The buffer answers with the id of the instance that holds the copies, and for each entry its
  // kind and its index within that instance.
  const int copyId = system->GetCopyEntries(kinds.data(), indexes.data());
  EngineInstance* held = nullptr;
  system->GetObjectById(copyId, &held);
  const auto copies = tolq::ComPtr<EngineInstance>::Adopt(held);
  if (!copies)
    return 0;
  // This holds places in the buffer, not ids. `ids` and `identities` below are ordered by the
  // place in `accepted`, so `ids[k]` belongs to buffer entry `accepted[k]`.
  std::vector<int> accepted;
  bool conflict = false;
  for (int i = 0; i < m; ++i) {
    if (kinds[i] == KIND_DIAGRAM && !MayInsert(copies.get(), copies->GetComponent(indexes[i]))) {
      conflict = true;
      continue;
    }
    accepted.push_back(i);
  }
  // Refused components are reported in one message after the loop, and the others are still
  // pasted.
  if (conflict)
    ShowStringMessage(IDS_ED_NOT_ALL_COMPATIBLE, IDS_ED_INFO_CAPTION, MB_OK | MB_ICONINFORMATION);
  BeginProgress(kProgressPaste);
  const int from = progressFrom_, to = progressTo_;
  const int split = from + (to - from) * 70 / 100;
  SetProgressRange(from, split);
  const int n = static_cast<int>(accepted.size());
  std::vector<int> ids(n), identities(n);
  if (n > 0) {
    instance->InsertCopies(ids.data(), identities.data(), accepted.data(), n);
    // The old selection has to go before the loop below, in which the new components report
    // themselves as selected. Done later, it would clear those too.
    UnmarkAll(0, kMarkAll, nullptr);
  }
  // One slot for each buffer entry, null where a component was refused or failed. The connections
  // name their ends by place in the buffer, so the gaps must stay: with the second of three
  // refused, slots 0 and 2 are filled and slot 1 is null.
  std::vector<ComponentNode*> created(m, nullptr);
  NodeTail tail(root);  // the copies go to the end of the list, one after the other
  for (int k = 0; k < n; ++k) {
    // Gives the position within one component's share of the remaining range. With split 70, end
    // 100, four components, k = 1 and fraction 0.5 it is 70 + 30 * 1.5 / 4, cut to 81.
    auto at = [&](float fraction) {
      SetProgressPos(split + static_cast<int>((to - split) * (k + fraction) / n));
    };
    SetProgressPos(split + (to - split) * k / n);
    if (ids[k] == 0)
      continue;   // the engine could not insert this one
    InsertDescription d{};
    d.words[0] = ids[k];
    d.words[kDescriptionIdentity] = identities[k];
    d.words[kDescriptionKind] = KIND_DIAGRAM;
    d.words[kDescriptionRotation] = 0;
    // The last argument is false here and the node is put in the list by `tail`, whereas
    // `InsertComponentAt` passes true and appends nothing itself.
    ComponentNode* node = CreateComponentNode(instance, root, q, d, false);
    at(0.2f);
    if (!node)
      continue;
    tail.Append(node);
    created[accepted[k]] = node;
    NotifyHost(HM_CHANGED, kChangedComponentInserted, reinterpret_cast<LPARAM>(node));
    AdoptGenericFormats(root, node);
    BindGenericPins(root, node);
    ConfigureNewComponent(node, Entry::Pasted, view0, view1, [&](SetupPoint step) {
      static constexpr std::pair<SetupPoint, float> kSteps[] = {{SetupPoint::InterfaceHost, 0.3f},
                                                                {SetupPoint::Size, 0.4f},
                                                                {SetupPoint::InterfacePlaced, 0.6f},
                                                                {SetupPoint::Containers, 0.8f},
                                                                {SetupPoint::RunMode, 0.9f}};
      for (const auto& [after, fraction] : kSteps)
        if (step == after)
          at(fraction);
    });
  }
  // The diagram's elements hear of the new ones once (the message asks nothing of them, and
  // once per copy it would cost every element of the diagram per pasted component).
  if (std::any_of(created.begin(), created.end(), [](ComponentNode* c) { return c != nullptr; })) {
    BSTMESSAGE settled{STDMSG_NONE, nullptr, 0, nullptr};
    instance->SendToRoot(&settled);
  }
  SetProgressPos(to);
  SettleViewOneRecords(SettleRecords::kEvery);
  tabOrder_.Apply();
  int result = 0;
  if (n > 0) {
    // `PasteConnections` needs `created` with its gaps, as explained there. Then the ids of the
    // new connections are collected as marks, and the junctions are updated for those marks, so
    // these calls cannot change places.
    instance->PasteConnections(created.data(), &q);
    CollectConnectionIdsOf(m, created.data());
    for (int code : marks_.Connections().Ids())
      if (ConnectionNode* c = FindConnectionById(root, code))
        UpdateJunctionsOfNew(root, c);
    DrawConnectionMarks(false);
    result = std::any_of(created.begin(), created.end(), [](ComponentNode* c) { return c != nullptr; }) ? 1 : 0;
  }
  EndProgress(kProgressPaste);
  return result;
}

// ---------------------------------------------------------------------------------------
// Set-up of a new component
// ---------------------------------------------------------------------------------------
void CElemObjectUIEdit::ConfigureNewComponent(ComponentNode* n, Entry entry, POINT p, POINT view1,
                                              const std::function<void(SetupPoint)>& progress, int depth) {
  // Leads a new component through its set-up by messages, for all four kinds of entry. `progress`
  // is called without a test, so callers must pass a callable function. The node must already have
  // its element id and be known to the engine, because the messages are addressed by that id.
  EngineInstance* instance = Instance();
  if (!instance || !n)
    return;
  const int id = n->elementId;
  // `depth` counts only for an occurrence. At depth 3 the set-up record says 3 and the display
  // message 2; for the other kinds of entry they say 1 and 0.
  const bool occurrence = entry == Entry::Occurrence;
  // The message and the data it points to, such as `zoom` and `size`, are locals of this method.
  // They are valid for the receiver only while the call runs.
  auto gui = [&](int message, void* sender, int param, void* data) {
    GUIMESSAGE g{message, sender, param, data};
    instance->SendGuiToNode(id, &g);
  };
  // What the whole diagram hears about the new component (it names itself as the sender).
  auto toDiagram = [&](int message, int param, void* data) {
    GUIMESSAGE g{message, n, param, data};
    instance->SendGuiMessage(&g);
  };
  auto standard = [&](int message, int param, void* data) {
    BSTMESSAGE b{message, nullptr, param, data};
    instance->SendToNode(id, &b);
  };
  auto place = [&](int view, POINT by) {
    const ViewTransform t = Translation(by);
    instance->SetElementTransform(id, view, &t);
  };
  const bool pasted = entry == Entry::Pasted;
  // Only a component loaded from a file is sent this message, and it comes before everything else.
  if (entry == Entry::FromFile)
    standard(STDMSG_LEVELUP, 0, nullptr);
  int zoom[2] = {ZoomDivisor(), ZoomMultiplier()};
  gui(GUIMSG_ZOOM, zoom, 0, nullptr);
  gui(GUIMSG_HOSTWINDOW, nullptr, 0, &View(0).host);
  progress(SetupPoint::DiagramHost);
  gui(GUIMSG_HOSTWINDOW, nullptr, 1, &View(1).host);
  progress(SetupPoint::InterfaceHost);
  // A pasted component also gets the host of view 2. The others have the transform of view 1 reset
  // instead.
  if (pasted)
    gui(GUIMSG_HOSTWINDOW, nullptr, 2, &View(2).host);
  if (!pasted)
    gui(GUIMSG_RESETTRANSFORM, nullptr, 1, &View(1).host);
  const RECT symbol = GetSymbolRect(*n);
  int size[2] = {symbol.right - symbol.left, symbol.bottom - symbol.top};
  gui(GUIMSG_SIZE, nullptr, 0, size);
  progress(SetupPoint::Size);
  int instanceId = instance->GetId();
  const SetupRecord setup{kSetupMessage, instanceId, occurrence ? depth : 1, n};
  instance->SendToElement(id, &setup);
  standard(STDMSG_INSTANCEID, 0, &instanceId);
  progress(SetupPoint::Identified);
  // An occurrence sends the base transforms to the whole diagram with itself as the sender; the
  // others have them sent to the one element.
  for (int view = 0; view < kViewCount; ++view) {
    if (occurrence)
      toDiagram(GUIMSG_BASETRANSFORM, view, View(view).placement.current);
    else
      gui(GUIMSG_BASETRANSFORM, nullptr, view, View(view).placement.current);
  }
  place(1, view1);
  progress(SetupPoint::InterfacePlaced);
  gui(GUIMSG_ATTACHHOST, nullptr, instanceId, GetGraphicsHost());
  place(0, p);
  // The container records are copied, so the messages point to locals and a receiver that writes
  // to them does not change the containers.
  ContainerRecord first = Container(0).record, second = Container(1).record;
  // An occurrence announces the first container even when it has no window, and for any level.
  // Otherwise the message goes out only if there is a window.
  if (occurrence) {
    ContainerRecord anyLevel{kAnyLevel, first.window};
    toDiagram(GUIMSG_CONTAINER1, 1, &anyLevel);
  } else if (first.window) {
    gui(GUIMSG_CONTAINER1, nullptr, 1, &first);
  }
  if (second.window)
    gui(GUIMSG_CONTAINER2, nullptr, 1, &second);
  progress(SetupPoint::Containers);
  int sublevel = occurrence ? depth - 1 : 0;
  gui(GUIMSG_DISPLAYON, nullptr, 1, &sublevel);
  place(1, POINT{0, 0});
  progress(SetupPoint::InterfaceReset);
  standard(STDMSG_DISPLAYMODE, GetRunMode(), GetHwnd(0));
  progress(SetupPoint::RunMode);
  // An occurrence leaves the selection as it is. For the rest, this is where the component gets
  // selected, which is why `PasteMarked` holds the reports back while it pastes several.
  if (!occurrence)
    gui(GUIMSG_SELECTONLY, nullptr, 0, nullptr);
}

// `rasterCorrection_` is one member that serves both views, so each correction has to be applied
// before the next one is computed.
void CElemObjectUIEdit::CorrectToRaster(const ComponentNode& n) {
  EngineInstance* instance = Instance();
  if (!instance)
    return;
  for (int view : {0, 1}) {
    ComputeRasterCorrection(view, false);
    const ViewTransform t = Translation(rasterCorrection_);
    instance->SetElementTransform(n.elementId, view, &t);
  }
}

// Moves a replacing component in view 0 so that its upper left corner lies on the symbol raster.
// The shift is the difference of the corners: from (21, 34) to a snapped (24, 32) it is (3, -2).
void CElemObjectUIEdit::SnapReplacingToRaster(const ComponentNode& n) {
  EngineInstance* instance = Instance();
  const auto first = std::find_if(selection_.begin(), selection_.end(),
                                  [](const SelectionRecord& r) { return r.view == 0; });
  // Only the replacing component moves, and only when it leads the selection.
  if (!instance || first == selection_.end() || first->node != &n)
    return;
  RECT r = first->rect;
  // A rectangle with swapped sides would otherwise give a corner other than the upper left one.
  tolq::NormalizeRect(&r);
  const Raster raster = Rasters().EffectiveSymbol();
  const POINT corner{r.left, r.top};
  const POINT snapped = SnapToSymbolRaster(corner, POINT{raster.x, raster.y}, false);
  if (snapped.x == corner.x && snapped.y == corner.y)
    return;
  const ViewTransform t = Translation(POINT{snapped.x - corner.x, snapped.y - corner.y});
  instance->SetElementTransform(n.elementId, 0, &t);
}

// ---------------------------------------------------------------------------------------
// Insertion of one component (a file being placed, or the copy buffer's single entry)
// ---------------------------------------------------------------------------------------
int CElemObjectUIEdit::InsertComponentAt(POINT p, bool fromCopy) {
  // Loads the file being placed, or takes the buffer's single entry, and sets it up at `p`. A
  // return of 0 means nothing was inserted. Each way out after `BeginProgress` has to call
  // `EndProgress`, otherwise the host's display stays on.
  SystemService* system = tolq::GetSystemService();
  EngineInstance* instance = Instance();
  ComponentRecord* root = RootRecord();
  if (!system || !instance || !root)
    return 0;
  instance->BeginModification();
  UnmarkAll(0, kMarkAll, nullptr);
  BeginProgress(kProgressInsert);
  // The engine's loading has the range up to 95. The steps of the set-up then report 96 to 99, and
  // 100 follows after the raster correction.
  SetProgressRange(0, 95);
  InsertDescription d{};
  int identity = 0;
  int result = 0;
  if (fromCopy) {
    int kind = 0, index = 0;
    const int copyId = system->GetSingleCopy(&kind, &index);
    EngineInstance* held = nullptr;
    if (copyId > 0)
      system->GetObjectById(copyId, &held);
    const auto copies = tolq::ComPtr<EngineInstance>::Adopt(held);
    if (!copies) {
      EndProgress(kProgressInsert);
      return 0;
    }
    // The check comes before the engine inserts anything, so a refusal leaves nothing to take
    // back.
    if (kind == KIND_DIAGRAM && !MayInsert(copies.get(), copies->GetComponent(index))) {
      ShowStringMessage(IDS_ED_NOT_COMPATIBLE, IDS_ED_INFO_CAPTION, MB_OK | MB_ICONINFORMATION);
      EndProgress(kProgressInsert);
      return 0;
    }
    result = instance->InsertComponent(d.words, &identity);
  } else {
    result = instance->LoadElementFile(placementPath_.c_str(), d.words, &identity);
  }
  // The engine's answer that something was replaced counts as success too.
  if (result != ENGINE_OK && result != ENGINE_W_REPLACED) {
    EndProgress(kProgressInsert);
    return 0;
  }
  SetProgressPos(95);
  // These words are set after the engine has filled the description and before the node is created
  // from it.
  d.words[kDescriptionIdentity] = identity;
  d.words[kDescriptionKind] = KIND_DIAGRAM;
  d.words[kDescriptionRotation] = 0;
  ComponentNode* node = CreateComponentNode(instance, root, p, d, true);
  if (!node) {
    instance->RemoveElement(d.ElementId());   // the engine does not keep what the diagram cannot show
    EndProgress(kProgressInsert);
    return 0;
  }
  NotifyHost(HM_CHANGED, kChangedComponentInserted, reinterpret_cast<LPARAM>(node));
  AdoptGenericFormats(root, node);
  BindGenericPins(root, node);
  BSTMESSAGE settled{STDMSG_NONE, nullptr, 0, nullptr};
  instance->SendToRoot(&settled);
  ConfigureNewComponent(node, fromCopy ? Entry::FromCopy : Entry::FromFile, p, p, [this](SetupPoint step) {
    static constexpr std::pair<SetupPoint, int> kSteps[] = {{SetupPoint::DiagramHost, 96},
                                                            {SetupPoint::Size, 97},
                                                            {SetupPoint::InterfacePlaced, 98},
                                                            {SetupPoint::InterfaceReset, 99}};
    for (const auto& [after, percent] : kSteps)
      if (step == after)
        SetProgressPos(percent);
  });
  // The correction is worked out from where the component now stands, so it comes after the set-up
  // has placed it.
  CorrectToRaster(*node);
  SetProgressPos(100);
  SettleViewOneRecords(SettleRecords::kFirstOnly);
  tabOrder_.Apply();
  EndProgress(kProgressInsert);
  return 1;
}

// Sends the selected components of view 1 a resize by nothing, as if their lower right handle had
// been grabbed and let go without moving, so that they settle their size themselves.
void CElemObjectUIEdit::SettleViewOneRecords(SettleRecords which) {
  EngineInstance* instance = Instance();
  if (!instance)
    return;
  // A component's answer may change the records: the ones to settle are taken first.
  std::vector<std::pair<int, int16_t>> settling;   // {element id, pick id}
  for (const SelectionRecord& record : selection_) {
    if (record.view != 1 || IsRectEmpty(&record.rect))
      continue;
    if (record.node)
      settling.emplace_back(record.node->elementId, record.pickId);
    // The first record of view 1 with a rectangle that is not empty ends the search, even if it
    // has no node.
    if (which == SettleRecords::kFirstOnly)
      break;
  }
  for (const auto& [elementId, pickId] : settling) {
    int none[2] = {0, 0};
    ResizeRequest grab{pickId, static_cast<int32_t>(HandleCode::BottomRight)};
    GUIMESSAGE settle{GUIMSG_RESIZE, none, 1, &grab};
    instance->SendGuiToNode(elementId, &settle);
  }
}

// ---------------------------------------------------------------------------------------
// Removal
// ---------------------------------------------------------------------------------------
int CElemObjectUIEdit::RemoveComponentNode(ComponentNode* x) { return RemoveComponentNodes({x}, nullptr) > 0; }

// Removes the nodes with their connections and watch components, and returns how many of the asked
// nodes went; watch components are not counted. The nodes are freed, so the caller's pointers are
// dead afterwards. Null, repeated and foreign entries are passed over, but each pointer must still
// point to a readable node, because its id is read.
int CElemObjectUIEdit::RemoveComponentNodes(const std::vector<ComponentNode*>& nodes,
                                            const std::function<void(int removed)>& progress) {
  SystemService* system = tolq::GetSystemService();
  EngineInstance* instance = Instance();
  ComponentRecord* root = RootRecord();
  if (!system || !instance || !root)
    return 0;
  // One walk over the diagram finds every node by id and tells which of the asked ones are in it.
  std::unordered_map<int, ComponentNode*> byId;
  for (ComponentNode* node = root->firstNode; node; node = node->next)
    byId.emplace(node->elementId, node);
  // The upper half of a watch key is the id of the watched element: a key of 7 << 32 plus the pin
  // code gives 7. The entries are copied by element, since the map itself loses entries during the
  // removal below.
  std::unordered_map<int, std::vector<std::pair<int64_t, int>>> watchesOf;
  for (const auto& [key, watchId] : Watches().Entries())
    watchesOf[static_cast<int>(key >> 32)].emplace_back(key, watchId);
  // The nodes that go, each after the watch components of its pins.
  struct Removal {
    ComponentNode* node;
    std::vector<std::pair<int64_t, ComponentNode*>> watches;
  };
  std::vector<Removal> removals;
  std::unordered_set<const ComponentNode*> leaving;
  for (ComponentNode* x : nodes) {
    // A node can already be leaving because it was named twice or is the watch component of an
    // earlier node. Listing it again would free it twice.
    if (!x || leaving.count(x))
      continue;
    auto found = byId.find(x->elementId);
    if (found == byId.end() || found->second != x)
      continue;
    Removal removal{x, {}};
    if (auto watched = watchesOf.find(x->elementId); watched != watchesOf.end()) {
      for (const auto& [key, watchId] : watched->second) {
        auto watch = byId.find(watchId);
        // A watch component that is already leaving is recorded as null: another entry disposes of
        // it, while its key is still kept here so that the map entry goes as well.
        ComponentNode* watchNode = watch != byId.end() && !leaving.count(watch->second) ? watch->second : nullptr;
        if (watchNode)
          leaving.insert(watchNode);
        removal.watches.emplace_back(key, watchNode);
      }
    }
    leaving.insert(x);
    removals.push_back(std::move(removal));
  }
  if (removals.empty())
    return 0;
  // Their connections go in one walk over all connections, then the nodes leave the list.
  std::vector<ConnectionNode*> touching;
  // The connections are collected first and removed afterwards, because removing one changes the
  // very list being walked. Returning true continues the walk.
  ForEachConnection(root, [&](ConnectionNode* c, int) {
    if (leaving.count(c->source) || leaving.count(c->target))
      touching.push_back(c);
    return true;
  });
  for (ConnectionNode* c : touching) {
    // The bounds must be read before the removal, after which the connection can no longer be
    // used.
    const RECT bounds = RouteBounds(c);
    InvalidateView(0, &bounds, 1);
    InvalidateView(2, &bounds, 1);
    RemoveConnection(root, c, true);
  }
  // `link` points to the pointer that leads to the current node, so the head needs no special
  // case. For A, B, C with B leaving, A's link is set to C and `link` stays put, which also
  // handles several leaving nodes in a row.
  for (ComponentNode** link = &root->firstNode; *link;) {
    if (leaving.count(*link)) {
      ComponentNode* gone = *link;
      *link = gone->next;
      gone->next = nullptr;
    } else {
      link = &(*link)->next;
    }
  }
  int removed = 0;
  // The host and the engine are told by id while the node still exists; freeing it comes last.
  auto dispose = [&](ComponentNode* node) {
    NotifyHost(HM_CHANGED, kChangedComponentRemoved, node->elementId);
    instance->RemoveElement(node->elementId);
    system->FreeNode(node, 0);
  };
  for (const Removal& removal : removals) {
    const int id = removal.node->elementId;
    NotifyHost(HM_CHANGED, kChangedComponentRemoved, id);
    for (const auto& [key, watchNode] : removal.watches) {
      if (watchNode)
        dispose(watchNode);
      Watches().Remove(key);
    }
    instance->RemoveElement(id);
    system->FreeNode(removal.node, 0);
    ++removed;
    if (progress)
      progress(removed);
  }
  return removed;
}

// ---------------------------------------------------------------------------------------
// Delete
// ---------------------------------------------------------------------------------------
int CElemObjectUIEdit::DeleteMarked(int view) {
  // Deletes whatever is marked in the numbered steps below. Connections and pins go while the
  // components still stand, so the ends of a connection can still be read. The result is 1 even if
  // nothing was marked.
  EngineInstance* instance = Instance();
  ComponentRecord* root = RootRecord();
  if (!instance || !root)
    return 0;
  ShowWaitCursor();
  // The components' reports while they go change the selection; step 7 publishes it.
  const auto held = HoldSelectionReports();
  // 1. The components hear of it first: their watch points go.
  if (!selection_.empty()) {
    GUIMESSAGE deleting{GUIMSG_DELETING, nullptr, view, nullptr};
    instance->SendGuiMessage(&deleting);
  }
  // 2. The selected components close.
  for (const SelectionRecord& record : selection_) {
    if (record.view != 0 || !record.node)
      continue;
    BSTMESSAGE close{STDMSG_CLOSE, nullptr, 0, nullptr};
    instance->SendToNode(record.node->elementId, &close);
  }
  // 3. Comments: an empty text deletes one.
  if (marks_.Comments().Count() > 0) {
    DrawCommentMarks(true, nullptr);
    NotifyHost(HM_CHANGED, kChangedGeneral, 0);
    // Comment ids follow the place in the list, so a deletion shifts the ids behind it.
    // `CodesAsDeleted` counts down: of the second and the fourth comment the fourth goes first,
    // and the second keeps its id.
    for (int id : CodesAsDeleted(marks_.Comments().Ids(), {{kCodeCommentFirst, kCodeCommentLast}})) {
      if (CommentRecord* c = FindCommentById(root, id)) {
        const std::array<BYTE, kCommentFontRecordSize> none{};
        instance->SetComment(c, "", none.data(), nullptr, 0);
      }
    }
    marks_.Assign(MarkKind::Comments, {});
    marks_.Publish(MarkKind::Comments);
  }
  // 4. Connections: out of the engine (and out of a watch component's input), then drawn no more.
  if (marks_.Connections().Count() > 0) {
    DrawConnectionMarks(true);
    NotifyHost(HM_CHANGED, kChangedGeneral, 0);
    for (int id : CodesAsDeleted(marks_.Connections().Ids(), {{kCodeConnectionFirst, kCodeConnectionLast}})) {
      if (ConnectionNode* c = FindConnectionById(root, id)) {
        // The element ids are taken before the connection is removed. A missing end is passed to
        // the engine as 0.
        const int source = c->source ? c->source->elementId : 0, target = c->target ? c->target->elementId : 0;
        instance->Disconnect(source, c->sourcePin, target, c->targetPin);
        const auto& watches = Watches().Entries();
        // A watch component on the input is fed by a link of its own from the same source. The
        // watch is found under the target's id and the pin's code: input pin 2 is stored as
        // `kCodeInputFirst` + 2.
        if (auto it = watches.find(WatchMap::Key(target, c->targetPin + kCodeInputFirst)); it != watches.end())
          instance->Disconnect(source, c->sourcePin, it->second, kWatchInputPin);
        const RECT bounds = RouteBounds(c);
        InvalidateView(0, &bounds, 1);
        InvalidateView(2, &bounds, 1);
        RemoveConnection(root, c, true);
      }
    }
    marks_.Assign(MarkKind::Connections, {});
    marks_.Publish(MarkKind::Connections);
  }
  // 5. Diagram pins; each table counts down on its own.
  if (marks_.Pins().Count() > 0) {
    DrawPinMarks(true);
    NotifyHost(HM_CHANGED, kChangedGeneral, 0);
    for (int code : CodesAsDeleted(marks_.Pins().Ids(), {{kCodeInputFirst, kCodeInputLast},
                                                         {kCodeOutputFirst, kCodeOutputLast}})) {
      // The code says which table the pin is in, and taking off that table's first code gives its
      // index from 0.
      const bool output = code >= kCodeOutputFirst;
      diagramPins_.DeleteBoundaryPin(output, code - (output ? kCodeOutputFirst : kCodeInputFirst));
    }
    marks_.Assign(MarkKind::DiagramPins, {});
    marks_.Publish(MarkKind::DiagramPins);
  }
  // 6. The components: panel entries of view 1 empty, view-0 nodes leave the diagram.
  if (!selection_.empty()) {
    NotifyHost(HM_CHANGED, kChangedGeneral, 0);
    // The loop further down works on a copy, because the components' reports during the removal
    // can change `selection_`. After that removal the node pointers in the copy are dead, so only
    // view, pick id and rectangle may be used.
    const std::vector<SelectionRecord> records = selection_;
    std::vector<ComponentNode*> leaving;
    for (const SelectionRecord& record : records)
      if (record.view == 0)
        leaving.push_back(record.node);
    const int m = static_cast<int>(leaving.size());
    BeginProgress(kProgressDelete);
    const int from = progressFrom_, to = progressTo_;
    RemoveComponentNodes(leaving, [&](int k) {
      // Each removed component gets an equal share of the range: for 0 to 100 with four
      // components, the second covers 25 to 50. The division is reached only after a removal, so
      // `m` is then at least 1.
      SetProgressRange(from + (to - from) * (k - 1) / m, from + k * (to - from) / m);
    });
    for (const SelectionRecord& record : records) {
      if (record.view == 1) {
        const RECT empty{};
        // The editor sends itself the message with an empty rectangle, and so takes the panel
        // entry away by the same path on which a component reports one.
        GUIMESSAGE panel{GUIMSG_PANELRECT, nullptr, record.pickId, const_cast<RECT*>(&empty)};
        OnEditInput0(&panel);
      }
      if (GetHwnd(record.view)) {
        RECT r = record.rect;
        // The symbol's pins reach beyond its rectangle in view 0, so the area to redraw is
        // enlarged by the pin zone. Without it, parts of the pins would stay on the screen.
        const int grow = record.view == 0 ? kSymbolPinZone : 1;
        InflateRect(&r, grow, grow);
        InvalidateView(record.view, &r, 1);
      }
    }
    selection_.clear();
    SetProgressRange(from, to);
    SetProgressPos(to);
    EndProgress(kProgressDelete);
  }
  // 7. The host learns of the empty selection.
  NotifyHost(HM_MARKED, 0, 0);
  PublishCount(kMarkedComponentsProperty, static_cast<int>(selection_.size()));
  if (HWND window = GetHwnd(0))
    if (HWND child = GetWindow(window, GW_CHILD))
      InvalidateRect(child, nullptr, TRUE);
  RebuildPicks();
  return 1;
}

// ---------------------------------------------------------------------------------------
// Rotation
// ---------------------------------------------------------------------------------------
int CElemObjectUIEdit::RotateMarked(int view, int orientation) {
  // Turns the first selected component of the view to an absolute orientation, which must lie
  // between 0 and 3. Further selected components stay as they are. One that already stands that
  // way counts as done.
  EngineInstance* instance = Instance();
  const auto first = std::find_if(selection_.begin(), selection_.end(),
                                  [view](const SelectionRecord& r) { return r.view == view && r.node; });
  if (!instance || first == selection_.end())
    return 0;
  ComponentNode* node = first->node;
  // View 0 keeps the orientation in the low two bits of the node; for another view it is worked
  // out from the stored transform.
  const int current = view == 0 ? (node->rotation & 3) : OrientationOf(storedTransforms_[view]);
  if (orientation == current)
    return 1;
  // The difference is brought into 0 to 3, as it is the index into the table below. From 3 to 1
  // gives -2, then 2, which is the half turn.
  int turns = orientation - current;
  if (turns < 0)
    turns += 4;
  static constexpr int kTurnKinds[4] = {0, 12, 13, 14};   // a quarter, half and three-quarter turn
  const RECT r = first->rect;
  ViewTransform turn{};
  tolq::SetRotationForRect(&turn, kTurnKinds[turns], &r);
  if (view == 0)
    node->rotation = orientation;
  instance->SetElementTransform(node->elementId, view, &turn);
  if (view == 0) {
    // The connections are routed anew only after the turn has been applied, because the pins have
    // moved with the symbol. The pick areas follow last, once the routes are final.
    rerouting_.RerouteConnectionsOf(node);
    RebuildPicks();
  }
  return 1;
}

// ---------------------------------------------------------------------------------------
// Component files
// ---------------------------------------------------------------------------------------
std::optional<CElemObjectUIEdit::LoadedComponent> CElemObjectUIEdit::LoadComponentFile(const char* path) {
  // Loads a component file into an instance of its own, without touching this diagram, and gathers
  // what a placement needs. There is no result when the load fails or the file has no root node.
  SystemService* system = tolq::GetSystemService();
  if (!system || !path)
    return std::nullopt;
  const std::string name(path);
  // The last four characters decide how the file is loaded, with A to Z made lower case:
  // "TANK.EXE" gives ".exe" and is loaded as an application. A shorter name gives an empty
  // extension and is tried as a diagram.
  std::string extension = name.size() >= 4 ? name.substr(name.size() - 4) : std::string();
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c); });
  EngineInstance* made = nullptr;
  const int result = extension == ".exe" ? system->LoadApplication(path, nullptr, &made)
                                         : system->LoadDiagram(path, &made);
  LoadedComponent loaded;
  // The instance is taken over before the result is tested, so it is also released when the load
  // reported an error.
  loaded.instance = tolq::ComPtr<EngineInstance>::Adopt(made);
  if (result != ENGINE_OK || !loaded.instance)
    return std::nullopt;
  const InfoRecord* info = loaded.instance->GetInfo();
  ComponentNode* own = info ? info->root : nullptr;
  if (!own)
    return std::nullopt;
  // The symbol has to be loaded before its width and height are read below. If there is none, both
  // count as 0.
  system->LoadSymbol(own);
  loaded.typeFlags = TypeFlagsOf(own);
  const int w = own->symbol ? own->symbol->width : 0, h = own->symbol ? own->symbol->height : 0;
  // The rectangle is centred on the origin and includes its last pixel. For 33 by 20 it runs from
  // -16 to 16 and from -10 to 9, so the width is right minus left plus 1.
  loaded.placement = RECT{-(w / 2), -(h / 2), -(w / 2) + w - 1, -(h / 2) + h - 1};
  if (loaded.typeFlags & TYPEFLAG_SINGLEELEMENT) {
    // As in `ClassOfDiagram`, the second node is the element. If it is missing, the class id and
    // number keep their initial values.
    const ComponentNode* element = info->firstNode ? info->firstNode->next : nullptr;
    if (element) {
      loaded.instance->GetComponentClsid(loaded.clsid.data(), element->identity, 1);
      loaded.number = loaded.instance->GetComponentNumber(element->identity);
    }
  }
  loaded.identity = own->identity;
  return loaded;
}

// A handle's pick id may belong to a component in either view; view 0 is searched first. An id of
// 0 means that no handle was hit.
ComponentNode* CElemObjectUIEdit::HandleHitNode() const {
  if (!hit_.handlePickId)
    return nullptr;
  ComponentNode* node = GetSelectedNode(hit_.handlePickId, 0);
  return node ? node : GetSelectedNode(hit_.handlePickId, 1);
}

// Asks the user, then puts the buffer's component in the place of `under`. False means there was
// nothing to replace or the user declined; true means the request has been dealt with, even when
// the buffer was empty or the component was refused. The question is not asked when `under` is
// null.
bool CElemObjectUIEdit::ReplaceOnRequest(const ComponentNode* under) {
  if (!under || ShowStringMessage(IDS_ED_REPLACE_MARKED, IDS_ED_CAPTION, MB_YESNO | MB_ICONQUESTION) != IDYES)
    return false;
  // The copy buffer's component takes the place of the one under the drop, when it may stand
  // in this diagram (beside the one it replaces).
  SystemService* system = tolq::GetSystemService();
  int kind = 0, index = 0;
  const int copyId = system ? system->GetSingleCopy(&kind, &index) : 0;
  EngineInstance* held = nullptr;
  if (copyId > 0)
    system->GetObjectById(copyId, &held);
  auto copies = tolq::ComPtr<EngineInstance>::Adopt(held);
  if (!copies)
    return true;
  // `under` is passed along so that a component limited to one per level can replace its own kind.
  if (kind == KIND_DIAGRAM && !MayInsert(copies.get(), copies->GetComponent(index), under)) {
    ShowStringMessage(IDS_ED_NOT_COMPATIBLE, IDS_ED_INFO_CAPTION, MB_OK | MB_ICONINFORMATION);
    return true;
  }
  // The instance is moved into the replacement here, so `copies` is empty from this line on and
  // the check above has to come first. `Forget` follows the replacement, so that nothing stays
  // armed for the next drop.
  replacement_.Arm(under->elementId, std::move(copies));
  replacement_.Replace(true);
  replacement_.Forget();
  NotifyHost(HM_CHANGED, kChangedGeneral, 0);
  return true;
}
