/*
 * Writes a sub-diagram back into its root diagram, either at its own place or wherever its
 * component occurs. ResolveSubPath turns the stored element ids into a record number of the root;
 * both write-backs use it to check uniqueness, then refresh the two instances and send the
 * replacement.
 */
#include "InPlaceDiagrams.h"

#include <vector>

#include "ComponentReplace.h"
#include "DocumentRecord.h"
#include "IdeRes.h"
#include "MessageBoxes.h"

namespace {

constexpr int kTopRecord = 1;

bool CanWriteBack(const DocumentRecord* sub) {
  return sub && sub->root && sub->root->instance && sub->instance;
}

// A missing, empty or over-long path gives an empty vector, which ResolveSubPath answers with 0.
std::vector<int> SubPathOf(const DocumentRecord* sub) {
  if (!sub->subPath || sub->subPathLength <= 0 || sub->subPathLength > kMaxSubPathLength)
    return {};
  return std::vector<int>(sub->subPath, sub->subPath + sub->subPathLength);
}

}  // namespace

// Walks down from record 1: for the path {7, 3} it finds diagram node 7 there, then node 3 in the
// record that node 7's identity names. 0 means that no place was found.
int ResolveSubPath(const DocumentRecord* sub) {
  if (!CanWriteBack(sub))
    return 0;
  const std::vector<int> path = SubPathOf(sub);
  EngineInstance* root = sub->root->instance;
  int number = kTopRecord;
  for (int elementId : path) {
    const ComponentRecord* record = root->GetComponent(number);
    const ComponentNode* found = nullptr;
    for (const ComponentNode* node = record ? record->firstNode : nullptr; node && !found; node = node->next)
      if (node->kind == KIND_DIAGRAM && node->elementId == elementId)
        found = node;
    if (!found)
      return 0;
    number = found->identity;
  }
  return path.empty() ? 0 : number;
}

int WriteBackSubDiagram(DocumentRecord* sub) {
  // Without a root there is nothing to write back, which counts as success.
  if (!sub || !sub->root)
    return 1;
  const int number = ResolveSubPath(sub);
  if (!number)
    return 0;
  EngineInstance* root = sub->root->instance;
  if (BreaksUniqueness(sub->instance, root, number, 1)) {
    ShowErrorById(IDS_WRITE_BACK_UNIQUE);
    return 0;
  }
  root->Refresh();
  sub->instance->Refresh();
  SendReplace(root, sub->instance->GetId(), {SubPathOf(sub)});
  return 1;
}

int WriteBackAllOccurrences(DocumentRecord* sub) {
  const int number = ResolveSubPath(sub);
  if (!number)
    return 0;
  EngineInstance* root = sub->root->instance;
  const std::vector<Occurrence> occurrences = CollectOccurrences(root, kTopRecord, number);
  // One occurrence may hold a unique type; several would duplicate it.
  if (occurrences.size() > 1 && HasUniqueType(sub->instance)) {
    ShowErrorById(IDS_WRITE_BACK_ALL_UNIQUE);
    return 0;
  }
  if (BreaksUniqueness(sub->instance, root, number, 1)) {
    ShowErrorById(IDS_WRITE_BACK_UNIQUE);
    return 0;
  }
  // Cuts the link, so a later ResolveSubPath on this record gives 0; root was copied beforehand
  // for the calls below.
  sub->root = nullptr;
  root->Refresh();
  sub->instance->Refresh();
  std::vector<std::vector<int>> idPaths;
  // Drops the leading id, so {1, 7, 3} is sent as {7, 3}; each list must hold at least one id.
  for (const Occurrence& occurrence : occurrences)
    idPaths.emplace_back(occurrence.elementIds.begin() + 1, occurrence.elementIds.end());
  SendReplace(root, sub->instance->GetId(), idPaths);
  return 1;
}
