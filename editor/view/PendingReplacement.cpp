/*
 * Carries a component replacement from the request to the rewired diagram. Store or Arm fills the
 * request and the source instance, SendDone or a direct Replace runs it, and End releases the
 * source. Both ways of replacing take the old node's connections out, rank their ends, unlink the
 * node, let the engine prepare the new one, put it at the old position and then let the
 * connections follow. If no new node comes about, the old one and its connections go back. The
 * type-wide way repeats this per id path and must also keep the engine's cursor in the right
 * level.
 */
#include "view/PendingReplacement.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "ComponentNodes.h"
#include "ElemObjectUIEditRun.h"
#include "Routing.h"
#include "dialogs/EditDialogs.h"
#include "engine/include/TolqMessages.h"
#include "framework/EngineServices.h"
#include "view/ConnectionRerouting.h"

namespace tolq::editor {
namespace {

// The deepest id path of an occurrence that is followed.
constexpr int kMaxOccurrenceDepth = 64;
// More occurrences than this in one request are taken for a damaged record.
constexpr int kMaxOccurrences = 65536;
// The state of a request that a component sent: its instance is closed afterwards.
constexpr int kStateFromComponent = 1;
// wParam of the close request to the instance a component's replacement came from.
constexpr int kCloseFromReplacement = 4;

// Progress kinds of the host's display: one component replaced, a type replaced everywhere.
constexpr int kProgressReplace = 8, kProgressReplaceType = 1;
// wParam of HM_CHANGED after a replacement.
constexpr WPARAM kChangedReplaced = 4;
// Where the display stands once a new component knows the instance it lives in.
constexpr int kProgressIdentified = 90;
// The share of the progress the occurrences of a type-wide replacement divide among them,
// and where it starts.
constexpr int kOccurrenceShare = 96, kOccurrenceStart = 2;

// Walks the links rather than the nodes, so the first node needs no special case. The node is only
// taken out, not freed: the caller still reads its position and may put it back.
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

// Entry i of the result belongs to entry i of `collected`; RewireReplaced relies on this, so
// neither list may be reordered afterwards.
std::vector<RankedConnection> RankAll(const std::vector<CollectedConnection>& collected, const ComponentNode* old) {
  std::vector<RankedConnection> ranked;
  for (const CollectedConnection& entry : collected)
    ranked.push_back(RankConnectionEnds(*entry.connection, old));
  return ranked;
}

}  // namespace

// The request is built aside and then replaces the former one as a whole. A target takes
// precedence: the occurrence paths are read only without one, and a count outside 1 to 65536
// leaves the request without paths, which ReplaceEverywhere answers with false.
void PendingReplacement::Store(const Gui41Record& record) {
  ReplacementRequest pending;
  pending.active = true;
  pending.state = record.state;
  pending.instanceId = record.sourceInstanceId;
  if (record.target) {
    pending.hasTarget = true;
    // Copies all 16 words, so the sender's record must hold 64 readable bytes.
    std::copy_n(reinterpret_cast<const int32_t*>(record.target), pending.target.size(), pending.target.begin());
  } else if (record.paths && record.pathLengths && record.count > 0 && record.count <= kMaxOccurrences) {
    for (int i = 0; i < record.count; ++i) {
      const int depth = record.pathLengths[i];
      if (!record.paths[i] || depth <= 0 || depth > kMaxOccurrenceDepth)
        continue;   // an occurrence that cannot be followed is left out
      pending.paths.emplace_back(record.paths[i], record.paths[i] + depth);
    }
  }
  request_ = std::move(pending);
  LookUpSource();
}

void PendingReplacement::LookUpSource() {
  SystemService* system = tolq::GetSystemService();
  if (!system)
    return;
  EngineInstance* found = nullptr;
  // An id of 0 or less looks nothing up; `found` stays null and a source held from an earlier
  // request is dropped below.
  if (request_.instanceId > 0)
    system->GetObjectById(request_.instanceId, &found);
  const auto lookup = tolq::ComPtr<EngineInstance>::Adopt(found);
  if (found != source_.get())
    source_ = lookup;   // holds its own reference; the lookup's goes with `lookup`
}

// The one-argument Arm resets the request, so it must run before the instance id is set; the id is
// read before `source` is moved away.
void PendingReplacement::Arm(int elementId, tolq::ComPtr<EngineInstance> source) {
  Arm(elementId);
  request_.instanceId = source ? source->GetId() : 0;
  source_ = std::move(source);
}

// `active` stays false, so SendDone does not run an armed request; the caller runs Replace itself.
// The state stays 0, so End releases a source without closing it.
void PendingReplacement::Arm(int elementId) {
  request_ = ReplacementRequest{};
  request_.hasTarget = true;
  request_.target[0] = elementId;
}

// Only the flag is cleared: Replace still needs the target or paths, and End the state.
bool PendingReplacement::TakeTurn() {
  if (!request_.active)
    return false;
  request_.active = false;
  return true;
}

std::vector<std::vector<int>> PendingReplacement::TakePaths() {
  std::vector<std::vector<int>> paths = std::move(request_.paths);
  // A moved-from vector has no guaranteed content, so it is emptied explicitly.
  request_.paths.clear();
  return paths;
}

// The state is read and the close message sent before the source reference and the request go.
void PendingReplacement::End() {
  if (source_) {
    if (request_.state == kStateFromComponent) {
      BSTMESSAGE close{STDMSG_CLOSE, nullptr, kCloseFromReplacement, nullptr};
      source_->SendToRoot(&close);
    }
    source_.reset();
  }
  request_ = ReplacementRequest{};
}

void PendingReplacement::Forget() {
  source_.reset();
  request_ = ReplacementRequest{};
}

// End runs even when no request waited, so it also clears what Arm left behind.
void PendingReplacement::SendDone() {
  if (TakeTurn())
    Replace(false);
  End();
}

void PendingReplacement::ProgressRange(int from, int to) { host_.NotifyHost(HM_PROGRESSRANGE, from, to); }

void PendingReplacement::ProgressPos(int percent) { host_.NotifyHost(HM_PROGRESSPOS, percent, 0); }

bool PendingReplacement::Replace(bool keepInstance) {
  return request_.hasTarget ? ReplaceOne(keepInstance) : ReplaceEverywhere(keepInstance);
}

// ---------------------------------------------------------------------------------------
// One component
// ---------------------------------------------------------------------------------------
bool PendingReplacement::ReplaceOne(bool keepInstance) {
  WaitCursor();
  host_.NotifyHost(HM_PROGRESSBEGIN, kProgressReplace, 0);
  ProgressRange(0, 10);
  if (!keepInstance && Source())
    Source()->PrepareSource();
  ProgressPos(10);
  // Early exits go through here so that the cursor and the progress display are restored. They all
  // lie before the node is unlinked; after that the code must run on to either FreeNode or
  // AppendNode.
  auto fail = [this] {
    ArrowCursor();
    host_.NotifyHost(HM_PROGRESSEND, kProgressReplace, 0);
    return false;
  };
  SystemService* system = tolq::GetSystemService();
  EngineInstance* instance = host_.ReplacingInstance();
  ComponentRecord* root = host_.ReplacingRoot();
  if (!system || !instance || !root)
    return fail();
  host_.LeaveRunMode();
  ComponentNode* old = host_.ShownComponent(request_.target[0]);
  if (!old || old->elementId <= kEditorElementId)
    return fail();
  const int oldId = old->elementId;
  // The old component's editor reports its views once more.
  int editorPath[3] = {oldId, kEditorElementId, 0};
  BSTMESSAGE report{STDMSG_REPORTVIEWS, nullptr, 0, old};
  instance->DeliverMessage(editorPath, &report);

  std::vector<CollectedConnection> collected;
  // `collected` holds these connection nodes from here on; RewireReplaced or RestoreConnections
  // must free them.
  rerouting_.CollectNodeConnections(root, old, &collected);
  // Ranks are taken while the old node is still in place, before the engine prepares its
  // replacement.
  const std::vector<RankedConnection> ranked = RankAll(collected, old);
  Unlink(root, old);
  if (host_.AnySelected()) {
    GUIMESSAGE deleting{GUIMSG_DELETING, nullptr, 0, nullptr};
    instance->SendGuiMessage(&deleting);
    // Only the component that goes is closed (the others stay in the diagram).
    BSTMESSAGE close{STDMSG_CLOSE, nullptr, 0, nullptr};
    instance->SendToNode(oldId, &close);
  }
  ProgressPos(20);
  ProgressRange(20, 70);
  // Word 0 tells the engine which element goes; PutInPlace afterwards reads the identity and kind
  // of the new one from the same array.
  int description[16] = {oldId};
  int count = 0;
  const int prepared = instance->PrepareReplacement(description, &count);

  // The old component's selection records go.
  host_.ForgetSelectionOf(old);

  ComponentNode* made = nullptr;
  // Any other result leaves `made` null and leads to the restoring branch below.
  if (prepared == ENGINE_OK || prepared == ENGINE_W_REPLACED)
    made = PutInPlace(root, old, description);
  if (made)
    SetUpReplacing(root, made, keepInstance);
  if (made) {
    // The collected connections name the old node as an end until they are rewired, so it is freed
    // last.
    RewireReplaced(root, made, ranked, collected);
    ProgressPos(100);
    system->FreeNode(old, 0);
  } else {
    // The engine kept the old component: it stays in the diagram with its connections.
    RestoreConnections(root, collected);
    AppendNode(root, old);
  }
  host_.ReplacementShown();
  ArrowCursor();
  instance->EndModification();
  host_.NotifyHost(HM_PROGRESSEND, kProgressReplace, 0);
  return made != nullptr;
}

ComponentNode* PendingReplacement::PutInPlace(ComponentRecord* record, const ComponentNode* old,
                                              const int* description) {
  // Only the id, identity and kind are taken over from the engine's description; the rest stays 0,
  // and a kind of 0 is read as a diagram.
  InsertDescription d{};
  d.words[0] = description[0];
  d.words[kDescriptionIdentity] = description[kDescriptionIdentity];
  d.words[kDescriptionKind] = description[kDescriptionKind] ? description[kDescriptionKind] : KIND_DIAGRAM;
  d.words[kDescriptionRotation] = 0;
  ComponentNode* node = CreateComponentNode(host_.ReplacingInstance(), record, POINT{old->x, old->y}, d, true);
  if (!node)
    return nullptr;
  ProgressPos(80);
  host_.NotifyHost(HM_CHANGED, kChangedReplaced, reinterpret_cast<LPARAM>(node));
  return node;
}

// `keep` is handed on as the host's `fromCopy`, so a kept source instance means that the component
// is set up as one from the copy buffer.
void PendingReplacement::SetUpReplacing(ComponentRecord* record, ComponentNode* made, bool keep) {
  host_.AdoptGenericPins(record, made);
  BSTMESSAGE settled{STDMSG_NONE, nullptr, 0, nullptr};
  host_.ReplacingInstance()->SendToRoot(&settled);
  host_.SetUpShownComponent(made, keep, POINT{made->x, made->y}, [this] { ProgressPos(kProgressIdentified); });
}

void PendingReplacement::RestoreConnections(ComponentRecord* record, std::vector<CollectedConnection>& collected) {
  SystemService* system = tolq::GetSystemService();
  for (const CollectedConnection& entry : collected) {
    ConnectionNode* c = entry.connection;
    // The copy is made from the old route points, so the collected node may be freed only
    // afterwards.
    CreateConnection(record, c->source, c->sourcePin, c->target, c->targetPin, c->points, c->pointCount);
    if (system)
      system->FreeConnectionNode(c);
  }
  collected.clear();
}

// Only the end that was on the old component changes. A connection from element 7 pin 0 to the old
// component keeps 7 and 0, while its target becomes `made` with the pin of the same rank. Where
// both ends were on the old component, both move.
void PendingReplacement::RewireReplaced(ComponentRecord* record, ComponentNode* made,
                                        const std::vector<RankedConnection>& ranked,
                                        std::vector<CollectedConnection>& collected) {
  SystemService* system = tolq::GetSystemService();
  EngineInstance* instance = host_.ReplacingInstance();
  if (!system || !instance)
    return;
  const TypeDescriptor* type = made->descriptor;
  for (size_t i = 0; i < collected.size(); ++i) {
    ConnectionNode* c = collected[i].connection;
    ComponentNode* source = c->source;
    ComponentNode* target = c->target;
    int sourcePin = c->sourcePin, targetPin = c->targetPin;
    // Without a descriptor there are no pins to follow: every connection is dropped, yet still
    // freed.
    bool kept = type != nullptr;
    if (kept && ranked[i].source.moves) {
      const std::optional<int> pin = FollowRankedEnd(ranked[i].source, type->tableB, c->format);
      kept = pin.has_value();
      source = made;
      // The -1 never reaches the engine, because `kept` is then false.
      sourcePin = pin.value_or(-1);
    }
    if (kept && ranked[i].target.moves) {
      const std::optional<int> pin = FollowRankedEnd(ranked[i].target, type->tableA, c->format);
      kept = pin.has_value();
      target = made;
      targetPin = pin.value_or(-1);
    }
    // The engine must accept the connection before a route is computed and drawn, so a refused one
    // does not appear in the diagram.
    if (kept && source && target &&
        instance->ConnectWithInfo(source->elementId, sourcePin, target->elementId, targetPin, collected[i].value) ==
            ENGINE_OK) {
      POINT route[kMaxRoutePoints]{};
      int count = 0;
      if (rerouting_.ComputeRoute(record, route, &count, source, target, sourcePin, targetPin))
        if (ConnectionNode* drawn = CreateConnection(record, source, sourcePin, target, targetPin, route, count))
          if (record == host_.ReplacingRoot()) {
            // Junctions and redrawing matter only for the shown record; an occurrence in a deeper
            // level is not on display.
            UpdateJunctionsOfNew(record, drawn);
            host_.InvalidateRoute(RouteBounds(drawn));
          }
    }
    // Freed whether it was followed or dropped; the new connection has its own node and route.
    system->FreeConnectionNode(c);
  }
  collected.clear();
}

// ---------------------------------------------------------------------------------------
// Every occurrence of a type
// ---------------------------------------------------------------------------------------
bool PendingReplacement::ReplaceEverywhere(bool keepInstance) {
  SystemService* system = tolq::GetSystemService();
  EngineInstance* instance = host_.ReplacingInstance();
  ComponentRecord* root = host_.ReplacingRoot();
  // The paths leave the request here, even if a check below fails, so a second call finds none.
  const std::vector<std::vector<int>> paths = TakePaths();
  if (!system || !instance || !root || paths.empty())
    return false;
  WaitCursor();
  host_.NotifyHost(HM_PROGRESSBEGIN, kProgressReplaceType, 0);
  ProgressRange(0, 100);
  host_.UnmarkDiagram();
  const int n = static_cast<int>(paths.size());
  bool replaced = false;
  bool broken = false;
  std::vector<std::pair<int, ComponentNode*>> topLevel;   // per occurrence: its top-level component
  for (int k = 0; k < n && !broken; ++k) {
    const std::vector<int>& path = paths[k];
    const int depth = static_cast<int>(path.size());
    // With three occurrences the starts are 2, 34 and 66, each with a range of 32, which ends at
    // 98. With more than 96 the integer share is 0 and a range has no width, but the start still
    // advances.
    const int start = k * kOccurrenceShare / n + kOccurrenceStart;
    ProgressRange(start, start + kOccurrenceShare / n);
    ProgressPos(start);
    if (!keepInstance && Source())
      Source()->PrepareSource();
    host_.LeaveRunMode();
    // Down the id path to the occurrence's level and node: the record of each level from the
    // shown one down, and the component that holds each level below it.
    std::vector<ComponentRecord*> levels{root};
    // For the path 5, 9, 14 the holders are 5 and 9, and the levels are the shown record, that of
    // 5 and that of 9, where 14 is looked up. So levels[i + 1] is the inside of holders[i]. A step
    // that finds no diagram adds null and ends the walk.
    std::vector<ComponentNode*> holders;
    for (int i = 0; i + 1 < depth && levels.back(); ++i) {
      ComponentNode* holder = FindComponentById(levels.back(), path[i]);
      holders.push_back(holder);
      levels.push_back(holder && holder->kind == KIND_DIAGRAM ? instance->GetComponent(holder->identity) : nullptr);
    }
    ComponentRecord* record = levels.back();
    ComponentNode* top = holders.empty() ? nullptr : holders.front();
    ComponentNode* old = FindComponentById(record, path.back());
    // A path that cannot be followed, or that names the editor's own element, ends the whole run.
    // Occurrences replaced earlier stay replaced, and the closing steps after the loop still run.
    if (!old || path.back() <= kEditorElementId) {
      broken = true;
      replaced = false;
      break;
    }
    if (depth == 1)
      top = old;
    // DeliverMessage gets no length, so the path carries a closing 0.
    std::vector<int> editorPath(path);
    editorPath.push_back(kEditorElementId);
    editorPath.push_back(0);
    BSTMESSAGE report{STDMSG_REPORTVIEWS, nullptr, 0, old};
    instance->DeliverMessage(editorPath.data(), &report);

    // The occurrence's connections, taken out of its level's lists.
    auto enter = [&] {
      // Enters every id but the last: for 5, 9, 14 first 5, then 9, and nothing at depth 1. Each
      // call needs a matching `leave`, or later occurrences start from the wrong level.
      for (int i = 0; i + 1 < depth; ++i)
        instance->EnterElement(path[i]);
    };
    auto leave = [&] {
      for (int i = 0; i + 1 < depth; ++i)
        instance->LeaveElement();
    };
    std::vector<CollectedConnection> collected;
    // The connection calls name elements by plain ids without a path, so the cursor must stand in
    // their level.
    enter();
    if (record == root) {
      rerouting_.CollectNodeConnections(root, old, &collected);
    } else {
      for (ConnectionNode* c : ConnectionsAt(record, old)) {
        int value = 0;
        // The value is read before the connection is removed, as ConnectWithInfo needs it for the
        // new one.
        instance->GetConnectionInfo(c->source ? c->source->elementId : 0, c->sourcePin,
                                    c->target ? c->target->elementId : 0, c->targetPin, &value);
        RemoveConnection(record, c, false);
        c->next = nullptr;
        collected.push_back({c, value});
      }
      // Sorting must come before RankAll, which pairs its entries with this order by index.
      SortCollectedConnections(collected);
    }
    // Back to the shown level, because the next call gets the whole path from there.
    leave();
    const std::vector<RankedConnection> ranked = RankAll(collected, old);

    int description[16] = {path.back()};
    int count = 0, ids1[16] = {}, ids2[16] = {};
    const int prepared =
        instance->PrepareNestedReplacement(description, path.data(), depth, &count, ids1, ids2);
    // The old node is still linked here, so only its connections need to return. An unchanged
    // occurrence counts as replaced and the run goes on; a real failure ends it.
    if (prepared == ENGINE_S_UNCHANGED || (prepared != ENGINE_OK && prepared != ENGINE_W_REPLACED)) {
      // The occurrence keeps its node: its connections go back as they were.
      RestoreConnections(record, collected);
      if (prepared != ENGINE_S_UNCHANGED) {
        broken = true;
        break;
      }
      replaced = true;
      if (top)
        topLevel.emplace_back(top->elementId, top);
      continue;
    }
    Unlink(record, old);
    enter();
    if (depth > 1)
      SetReplacedOccurrence(path);
    ComponentNode* made = PutInPlace(record, old, description);
    if (made) {
      // The generic formats it brings reach every level from its own up to the shown one.
      host_.AdoptGenericPins(record, made);
      // Climbs from the inside out, so each level can take on what the one below it received. At
      // depth 3 it handles 9 within the record of 5, then 5 within the shown record, and leaves
      // the cursor at the shown level.
      for (int level = depth - 1; level > 0; --level) {
        instance->LeaveElement();
        if (holders[level - 1])
          host_.AdoptGenericPins(levels[level - 1], holders[level - 1]);
      }
      BSTMESSAGE settled{STDMSG_NONE, nullptr, 0, nullptr};
      instance->SendToRoot(&settled);
      // It rises once for each level it stands below the shown diagram's top.
      std::vector<int> madePath(path.begin(), path.end() - 1);
      // The last id is exchanged for that of the new node: 5, 9, 14 becomes 5, 9, its id and a
      // closing 0.
      madePath.push_back(made->elementId);
      madePath.push_back(0);
      for (int level = 0; level < depth; ++level) {
        BSTMESSAGE up{STDMSG_LEVELUP, nullptr, 0, nullptr};
        instance->DeliverMessage(madePath.data(), &up);
      }
      // The climb left the level, but set-up and rewiring need the cursor inside it again.
      enter();
      host_.SetUpOccurrence(made, depth, POINT{made->x, made->y}, [this] { ProgressPos(kProgressIdentified); });
      RewireReplaced(record, made, ranked, collected);
      system->FreeNode(old, 0);
      // At depth 1 `top` was the node just freed; the list for the final set-up must hold the new
      // one.
      if (depth == 1)
        top = made;
    } else {
      RestoreConnections(record, collected);
      AppendNode(record, old);
    }
    SetReplacedOccurrence({});
    // Matches the enter before PutInPlace if no node was made, otherwise the one after the climb.
    leave();
    replaced = made != nullptr;
    if (top)
      topLevel.emplace_back(top->elementId, top);
    host_.ReplacementShown();
  }
  ProgressRange(0, 100);
  ProgressPos(100);
  ArrowCursor();
  // Every top-level component that held an occurrence is set up once more.
  int previous = -1;
  for (const auto& [id, node] : topLevel) {
    // Only neighbours are compared: the ids 5, 5, 8 give two set-ups. Occurrences under one
    // component share a set-up when their paths follow each other.
    if (id == previous)
      continue;
    previous = id;
    const SetupRecord setup{kSetupMessage, instance->GetId(), 1, node};
    instance->SendToElement(id, &setup);
  }
  instance->EndModification();
  host_.NotifyHost(HM_PROGRESSEND, kProgressReplaceType, 0);
  return replaced && !broken;
}

}  // namespace tolq::editor
