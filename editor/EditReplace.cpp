// Replacing components: one component by the component of a file or the copy buffer, or
// every occurrence of a type in the diagram's hierarchy. The new component takes the old
// one's place, and each connection follows the pin of the same rank on the same side with
// the same format; a connection without such a pin is dropped.
#include <windows.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "ComponentNodes.h"
#include "ConnectionModel.h"
#include "dialogs/EditDialogs.h"
#include "EditorRes.h"
#include "ElemObjectUIEdit.h"
#include "framework/EngineServices.h"
#include "PinMatching.h"
#include "engine/include/TolqMessages.h"

using namespace tolq::editor;

namespace {

// Progress kinds of the host's display: one component replaced, a type replaced everywhere.
constexpr int kProgressReplace = 8, kProgressReplaceType = 1;
// wParam of HM_CHANGED after a replacement.
constexpr WPARAM kChangedReplaced = 4;
// The share of the progress the occurrences of a type-wide replacement divide among them,
// and where it starts.
constexpr int kOccurrenceShare = 96, kOccurrenceStart = 2;

// Walks one level's node list only, without descending into sub-diagrams. A null record gives
// null, so a path that breaks off higher up ends here as "not found".
ComponentNode* FindIn(const ComponentRecord* record, int elementId) {
  for (ComponentNode* n = record ? record->firstNode : nullptr; n; n = n->next)
    if (n->elementId == elementId)
      return n;
  return nullptr;
}

// Works on the link that points at the node, so the first node needs no case of its own. The node
// is not freed: the caller owns it afterwards and either frees it or appends it again, which is
// why its next pointer is cleared.
bool Unlink(ComponentRecord* record, ComponentNode* node) {
  for (ComponentNode** at = &record->firstNode; *at; at = &(*at)->next) {
    if (*at == node) {
      *at = node->next;
      node->next = nullptr;
      return true;
    }
  }
  return false;
}

// The result runs parallel to the collected list: entry i ranks the ends of connection i, and
// RewireReplaced relies on that. It has to run while the old component still exists, because the
// ranks are taken from it.
std::vector<RankedConnection> RankAll(const std::vector<CollectedConnection>& collected, const ComponentNode* old) {
  std::vector<RankedConnection> ranked;
  for (const CollectedConnection& entry : collected)
    ranked.push_back(RankConnectionEnds(*entry.connection, old));
  return ranked;
}

}  // namespace

// The turn is taken before replacing, and End follows whether or not a replacement ran or
// succeeded.
void CElemObjectUIEdit::OnSendDone() {
  if (replacement_.TakeTurn())
    ReplaceComponent(false);
  replacement_.End();
}

// ---------------------------------------------------------------------------------------
// One component
// ---------------------------------------------------------------------------------------
bool CElemObjectUIEdit::ReplaceComponent(bool keepInstance) {
  // A request without a fixed target means all occurrences of a type; the rest of this method
  // handles one top-level component.
  if (!replacement_.Request().hasTarget)
    return ReplaceEverywhere(keepInstance);
  WaitCursor();
  BeginProgress(kProgressReplace);
  SetProgressRange(0, 10);
  if (!keepInstance && replacement_.Source())
    replacement_.Source()->PrepareSource();
  SetProgressPos(10);
  // Used only for the early exits, before anything has been taken out of the diagram, so cursor
  // and progress are all there is to put back.
  auto fail = [this] {
    ArrowCursor();
    EndProgress(kProgressReplace);
    return false;
  };
  SystemService* system = tolq::GetSystemService();
  EngineInstance* instance = Instance();
  ComponentRecord* root = RootRecord();
  if (!system || !instance || !root)
    return fail();
  if (GetRunMode() == DISPLAYMODE_RUN)
    NotifyHost(HM_EDITMODE, 0, 0);
  // Only the first id of the target is used, because the component lies at the top level. Ids up
  // to the editor's own element are refused.
  ComponentNode* old = FindNodeById(replacement_.Request().target[0]);
  if (!old || old->elementId <= kEditorElementId)
    return fail();
  const int oldId = old->elementId;
  // The old component's editor reports its views once more.
  int editorPath[3] = {oldId, kEditorElementId, 0};
  // The path ends with 0. The message must go out while the old component is still in place.
  BSTMESSAGE report{STDMSG_REPORTVIEWS, nullptr, 0, old};
  instance->DeliverMessage(editorPath, &report);

  std::vector<CollectedConnection> collected;
  // The connections are collected and ranked before the node is unlinked. Together with the node
  // they are what the failure branch below needs to rebuild the diagram.
  rerouting_.CollectNodeConnections(root, old, &collected);
  const std::vector<RankedConnection> ranked = RankAll(collected, old);
  // Only taken off the list: its position is still needed for the new node, and it returns to the
  // list if no replacement is made.
  Unlink(root, old);
  if (!selection_.empty()) {
    GUIMESSAGE deleting{GUIMSG_DELETING, nullptr, 0, nullptr};
    instance->SendGuiMessage(&deleting);
    // Only the component that goes is closed (the others stay in the diagram).
    BSTMESSAGE close{STDMSG_CLOSE, nullptr, 0, nullptr};
    instance->SendToNode(oldId, &close);
  }
  SetProgressPos(20);
  SetProgressRange(20, 70);
  // Goes in with the old id in the first word; InsertReplacement later reads the new component's
  // identity and kind from the same array.
  int description[16] = {oldId};
  int count = 0;
  const int prepared = instance->PrepareReplacement(description, &count);

  // The old component's selection records go.
  for (auto it = selection_.begin(); it != selection_.end();) {
    // Selection records hold plain node pointers, so those of the old component must be gone
    // before it is freed below. The area is invalidated first, while its rectangle is still known,
    // and erase returns the next record, so the loop does not advance by itself.
    if (it->node != old) {
      ++it;
      continue;
    }
    if (HWND window = GetHwnd(it->view)) {
      RECT r = it->rect;
      // The first view needs the wider margin of the pin zone around the symbol; the other views
      // get one unit.
      const int grow = it->view == 0 ? kSymbolPinZone : 1;
      InflateRect(&r, grow, grow);
      InvalidateView(it->view, &r, 1);
      (void)window;
    }
    it = selection_.erase(it);
  }
  PublishSelection();

  ComponentNode* made = nullptr;
  // Any other result leaves made null, as does a node that cannot be created, and both end in the
  // branch that restores the old component.
  if (prepared == ENGINE_OK || prepared == ENGINE_W_REPLACED)
    InsertReplacement(root, old, description, keepInstance, 1, {oldId}, &made);
  SetProgressPos(90);
  if (made) {
    // Rewiring comes before the old node is freed, because the collected connections point at it
    // until they are freed themselves.
    RewireReplaced(root, made, ranked, collected);
    SetProgressPos(100);
    system->FreeNode(old, 0);
  } else {
    // The engine kept the old component: it stays in the diagram with its connections.
    RestoreConnections(root, collected);
    AppendNode(root, old);
  }
  // Done after either branch, when the node and connection lists are final again.
  RebuildPicks();
  if (HWND window = GetHwnd(0))
    InvalidateViewRect(window, nullptr, TRUE);
  ArrowCursor();
  instance->EndModification();
  EndProgress(kProgressReplace);
  return made != nullptr;
}

// Creates the node at the old component's position, then sets it up in one of two ways: depth 1
// goes through the usual configuration of a new component, deeper levels get the messages a nested
// component needs. On failure it returns false with *made null; old is only read, so the caller
// still decides what becomes of it.
bool CElemObjectUIEdit::InsertReplacement(ComponentRecord* record, ComponentNode* old, const int* description,
                                          bool keep, int depth, const std::vector<int>& path,
                                          ComponentNode** made) {
  EngineInstance* instance = Instance();
  *made = nullptr;
  InsertDescription d{};
  d.words[0] = description[0];
  d.words[kDescriptionIdentity] = description[kDescriptionIdentity];
  // A kind of 0 is taken as a diagram.
  d.words[kDescriptionKind] = description[kDescriptionKind] ? description[kDescriptionKind] : KIND_DIAGRAM;
  // The new component starts unrotated, even if the old one was turned.
  d.words[kDescriptionRotation] = 0;
  const POINT place{old->x, old->y};
  ComponentNode* node = CreateComponentNode(instance, record, place, d, true);
  if (!node)
    return false;
  SetProgressPos(80);
  NotifyHost(HM_CHANGED, kChangedReplaced, reinterpret_cast<LPARAM>(node));
  AdoptGenericFormats(record, node);
  BindGenericPins(record, node);
  BSTMESSAGE settled{STDMSG_NONE, nullptr, 0, nullptr};
  instance->SendToRoot(&settled);
  if (depth == 1) {
    // The position is passed for both points, and the progress callback does nothing because the
    // replacement drives the display itself.
    ConfigureNewComponent(node, keep ? Entry::FromCopy : Entry::FromFile, place, place, [](int) {});
    SettleFirstViewOneRecord();
  } else {
    // A component of a sub-diagram: it learns its level, instance and run mode; the views of
    // this editor do not show it.
    std::vector<int> newPath(path.begin(), path.end() - 1);
    // The new id takes the place of the occurrence's id: path 4, 7, 9 with new id 12 becomes 4, 7,
    // 12, 0.
    newPath.push_back(node->elementId);
    newPath.push_back(0);
    // One message per level, so an occurrence at depth 3 receives three.
    for (int level = 0; level < depth; ++level) {
      BSTMESSAGE up{STDMSG_LEVELUP, nullptr, 0, nullptr};
      instance->DeliverMessage(newPath.data(), &up);
    }
    int instanceId = instance->GetId();
    const SetupRecord setup{kSetupMessage, instanceId, depth, node};
    // Here the component is addressed by its own id alone, without a path; ReplaceEverywhere has
    // entered the holding components before the call and leaves them afterwards.
    instance->SendToElement(node->elementId, &setup);
    BSTMESSAGE id{STDMSG_INSTANCEID, nullptr, 0, &instanceId};
    instance->SendToNode(node->elementId, &id);
    BSTMESSAGE mode{STDMSG_DISPLAYMODE, nullptr, GetRunMode(), GetHwnd(0)};
    instance->SendToNode(node->elementId, &mode);
    AttachNestedComponent(*node);
  }
  *made = node;
  return true;
}

// Tells the nested component the host window of each view first, and then attaches it once to the
// graphics host.
void CElemObjectUIEdit::AttachNestedComponent(const ComponentNode& node) {
  EngineInstance* instance = Instance();
  if (!instance)
    return;
  for (int view = 0; view < kViewCount; ++view) {
    HWND host = View(view).host;
    GUIMESSAGE window{GUIMSG_HOSTWINDOW, nullptr, view, &host};
    instance->SendGuiToNode(node.elementId, &window);
  }
  GUIMESSAGE attach{GUIMSG_ATTACHHOST, nullptr, instance->GetId(), GetGraphicsHost()};
  instance->SendGuiToNode(node.elementId, &attach);
}

// Draws each connection anew from the ends, pins and points of the collected one, then frees that
// one. Pointers to the collected connections are invalid afterwards, so the list is emptied. The
// old component must still be alive, since the ends refer to it.
void CElemObjectUIEdit::RestoreConnections(ComponentRecord* record, std::vector<CollectedConnection>& collected) {
  SystemService* system = tolq::GetSystemService();
  for (const CollectedConnection& entry : collected) {
    ConnectionNode* c = entry.connection;
    CreateConnection(record, c->source, c->sourcePin, c->target, c->targetPin, c->points, c->pointCount);
    if (system)
      system->FreeConnectionNode(c);
  }
  collected.clear();
}

// Takes each collected connection, moves the ends that belonged to the old component to the pin of
// the same rank on made, and connects it again in the engine before drawing it. An end at another
// component keeps its node and pin. A connection from the old component to itself has both ends
// moved.
void CElemObjectUIEdit::RewireReplaced(ComponentRecord* record, ComponentNode* made,
                                       const std::vector<RankedConnection>& ranked,
                                       std::vector<CollectedConnection>& collected) {
  SystemService* system = tolq::GetSystemService();
  EngineInstance* instance = Instance();
  if (!system || !instance)
    return;
  const TypeDescriptor* type = made->descriptor;
  for (size_t i = 0; i < collected.size(); ++i) {
    ConnectionNode* c = collected[i].connection;
    ComponentNode* source = c->source;
    ComponentNode* target = c->target;
    int sourcePin = c->sourcePin, targetPin = c->targetPin;
    // Without a type descriptor there are no pins to match, so every connection is dropped.
    bool kept = type != nullptr;
    if (kept && ranked[i].source.moves) {
      // Source ends are looked up in tableB and target ends in tableA. The -1 stored when no pin
      // matches never reaches the engine, because kept is then false.
      const std::optional<int> pin = FollowRankedEnd(ranked[i].source, type->tableB, c->format);
      kept = pin.has_value();
      source = made;
      sourcePin = pin.value_or(-1);
    }
    if (kept && ranked[i].target.moves) {
      const std::optional<int> pin = FollowRankedEnd(ranked[i].target, type->tableA, c->format);
      kept = pin.has_value();
      target = made;
      targetPin = pin.value_or(-1);
    }
    // The value collected with the connection is handed back to the engine here. Drawing waits for
    // the engine's consent, so a refused connection does not appear in the diagram.
    if (kept && source && target &&
        instance->ConnectWithInfo(source->elementId, sourcePin, target->elementId, targetPin, collected[i].value) ==
            ENGINE_OK) {
      POINT route[kMaxRoutePoints]{};
      int count = 0;
      if (rerouting_.ComputeRoute(record, route, &count, source, target, sourcePin, targetPin))
        if (ConnectionNode* drawn = CreateConnection(record, source, sourcePin, target, targetPin, route, count))
          if (record == RootRecord()) {
            // Only for the top level, the one these views show; connections inside a sub-diagram
            // need no repaint here.
            UpdateJunctionsOfNew(record, drawn);
            const RECT bounds = RouteBounds(drawn);
            InvalidateView(0, &bounds, 1);
            InvalidateView(2, &bounds, 1);
          }
    }
    // Freed whether the connection was kept or dropped: a kept one has been drawn as a new node.
    system->FreeConnectionNode(c);
  }
  collected.clear();
}

// ---------------------------------------------------------------------------------------
// Every occurrence of a type
// ---------------------------------------------------------------------------------------
bool CElemObjectUIEdit::ReplaceEverywhere(bool keepInstance) {
  // Each path lists the ids from a top-level component down to one occurrence. The occurrences are
  // replaced one after another, each with its connections; afterwards the top-level components
  // concerned are set up again. Without paths it returns before the progress display begins.
  SystemService* system = tolq::GetSystemService();
  EngineInstance* instance = Instance();
  ComponentRecord* root = RootRecord();
  const std::vector<std::vector<int>> paths = replacement_.TakePaths();
  if (!system || !instance || !root || paths.empty())
    return false;
  WaitCursor();
  BeginProgress(kProgressReplaceType);
  SetProgressRange(0, 100);
  // Clears the marks up front, as the loop does not drop selection records node by node.
  UnmarkAll(0, kMarkAll, nullptr);
  const int n = static_cast<int>(paths.size());
  bool replaced = false;
  bool broken = false;
  std::vector<std::pair<int, ComponentNode*>> topLevel;   // per occurrence: its top-level component
  for (int k = 0; k < n && !broken; ++k) {
    const std::vector<int>& path = paths[k];
    const int depth = static_cast<int>(path.size());
    // With 4 occurrences each gets 24 steps: they start at 2, 26, 50 and 74, and the last ends at
    // 98. With more than 96 the step is 0 by integer division, and only the start advances.
    const int start = k * kOccurrenceShare / n + kOccurrenceStart;
    SetProgressRange(start, start + kOccurrenceShare / n);
    SetProgressPos(start);
    if (!keepInstance && replacement_.Source())
      replacement_.Source()->PrepareSource();
    if (GetRunMode() == DISPLAYMODE_RUN)
      NotifyHost(HM_EDITMODE, 0, 0);
    // Down the id path to the occurrence's level and node.
    ComponentRecord* record = root;
    ComponentNode* top = nullptr;
    // For path 4, 7, 9 the loop finds 4 in the root and 7 in the diagram of 4, which leaves the
    // record of 7, where 9 is looked up. A missing holder, or one that is not a diagram, makes the
    // record null and the lookup fail.
    for (int i = 0; i + 1 < depth && record; ++i) {
      ComponentNode* holder = FindIn(record, path[i]);
      if (i == 0)
        top = holder;
      record = holder && holder->kind == KIND_DIAGRAM ? instance->GetComponent(holder->identity) : nullptr;
    }
    ComponentNode* old = FindIn(record, path.back());
    // A path that no longer leads to a component ends the whole run; occurrences already replaced
    // stay replaced.
    if (!old || path.back() <= kEditorElementId) {
      broken = true;
      replaced = false;
      break;
    }
    if (depth == 1)
      top = old;
    // Addresses the editor inside the occurrence: its path, the editor's element id and the
    // closing 0.
    std::vector<int> editorPath(path);
    editorPath.push_back(kEditorElementId);
    editorPath.push_back(0);
    BSTMESSAGE report{STDMSG_REPORTVIEWS, nullptr, 0, old};
    instance->DeliverMessage(editorPath.data(), &report);

    // The occurrence's connections, taken out of its level's lists.
    auto enter = [&] {
      // Enters the holders from the top down but not the occurrence itself, so nothing is entered
      // at depth 1. Each enter needs its leave with the same count, or the engine stays at the
      // wrong level.
      for (int i = 0; i + 1 < depth; ++i)
        instance->EnterElement(path[i]);
    };
    auto leave = [&] {
      for (int i = 0; i + 1 < depth; ++i)
        instance->LeaveElement();
    };
    std::vector<CollectedConnection> collected;
    enter();
    if (record == root) {
      rerouting_.CollectNodeConnections(root, old, &collected);
    } else {
      // Gathered first and removed afterwards, so that the list does not change while it is being
      // walked. The single test on both ends lists a connection from the component to itself only
      // once.
      std::vector<ConnectionNode*> touching;
      ForEachConnection(record, [&](ConnectionNode* c, int) {
        if (c->source == old || c->target == old)
          touching.push_back(c);
        return true;
      });
      for (ConnectionNode* c : touching) {
        int value = 0;
        // The value is read while the connection is still in place; an end without a component is
        // passed as id 0.
        instance->GetConnectionInfo(c->source ? c->source->elementId : 0, c->sourcePin,
                                    c->target ? c->target->elementId : 0, c->targetPin, &value);
        RemoveConnection(record, c, false);
        c->next = nullptr;
        collected.push_back({c, value});
      }
      SortCollectedConnections(collected);
    }
    leave();
    const std::vector<RankedConnection> ranked = RankAll(collected, old);

    int description[16] = {path.back()};
    int count = 0, ids1[16] = {}, ids2[16] = {};
    const int prepared =
        instance->PrepareNestedReplacement(description, path.data(), depth, &count, ids1, ids2);
    if (prepared == ENGINE_S_UNCHANGED || (prepared != ENGINE_OK && prepared != ENGINE_W_REPLACED)) {
      // The occurrence keeps its node: its connections go back as they were.
      RestoreConnections(record, collected);
      // An unchanged occurrence counts as done and the run goes on; any other result stops it.
      if (prepared != ENGINE_S_UNCHANGED) {
        broken = true;
        break;
      }
      replaced = true;
      continue;
    }
    Unlink(record, old);
    enter();
    // Set only while a nested occurrence is being replaced, and emptied again below whichever way
    // the insertion ends.
    if (depth > 1)
      replacement_.SetReplacedOccurrence(path);
    ComponentNode* made = nullptr;
    InsertReplacement(record, old, description, keepInstance, depth, path, &made);
    if (made) {
      RewireReplaced(record, made, ranked, collected);
      system->FreeNode(old, 0);
      // The old node has just been freed, so the list of top-level components must hold the new
      // one.
      if (depth == 1)
        top = made;
    } else {
      RestoreConnections(record, collected);
      AppendNode(record, old);
    }
    replacement_.SetReplacedOccurrence({});
    leave();
    replaced = made != nullptr;
    if (top)
      topLevel.emplace_back(top->elementId, top);
    RebuildPicks();
    if (HWND window = GetHwnd(0))
      InvalidateViewRect(window, nullptr, TRUE);
  }
  SetProgressRange(0, 100);
  SetProgressPos(100);
  ArrowCursor();
  // Every top-level component that held an occurrence is set up once more.
  int previous = -1;
  for (const auto& [id, node] : topLevel) {
    // Skips only neighbours with the same id: 4, 4, 9 sets up 4 once and 9 once, while 4, 9, 4
    // would set up 4 twice.
    if (id == previous)
      continue;
    previous = id;
    const SetupRecord setup{kSetupMessage, instance->GetId(), 1, node};
    instance->SendToElement(id, &setup);
  }
  instance->EndModification();
  EndProgress(kProgressReplaceType);
  return replaced && !broken;
}
