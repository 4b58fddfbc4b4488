// Replacing a component type of a diagram, in every occurrence, by the contents of a
// diagram file.
#include "ide/documents/ComponentReplace.h"

#include <cstring>
#include <set>

#include "framework/EngineServices.h"
#include "engine/include/TolqMessages.h"
#include "ide/core/DocumentRecord.h"
#include "ide/core/IdeRes.h"
#include "ide/core/MessageBoxes.h"
#include "ide/run/StructureTree.h"

namespace {

// Component trees are finite; a deeper walk means a damaged tree and stops.
constexpr size_t kMaxDepth = 64;
// Walks from the top of a diagram start at this record. The table loops in this code also begin at
// 1, so entry 0 is not looked at.
constexpr int kTopRecord = 1;

// A library type: the library's CLSID and the type's number in it.
struct LibraryType {
  // Both parts are needed: a number is only meaningful within its library, and numbers of
  // different libraries may coincide.
  GUID library{};
  int number = 0;
  bool operator==(const LibraryType& other) const {
    return IsEqualGUID(library, other.library) && number == other.number;
  }
};

// `identity` is valid only in its own instance. The result can be compared across instances, which
// is how contents and target are matched.
LibraryType ElementaryType(EngineInstance* instance, int identity) {
  LibraryType type;
  instance->GetComponentClsid(reinterpret_cast<DWORD*>(&type.library), identity, KIND_ELEMENTARY);
  type.number = instance->GetComponentNumber(identity);
  return type;
}

// A missing node or descriptor counts as having no flags, so callers can pass the result of a
// lookup without testing it.
int FlagsOf(const ComponentNode* node) { return node && node->descriptor ? node->descriptor->flags : 0; }

// The node after the record's first one: the element a single-element type stands for.
const ComponentNode* SecondNode(const ComponentRecord* record) {
  return record && record->firstNode ? record->firstNode->next : nullptr;
}

// The type id of a sub-diagram record; null for a record without a type of its own.
GUID DiagramType(EngineInstance* instance, int number) {
  GUID type{};
  instance->GetComponentClsid(reinterpret_cast<DWORD*>(&type), number, KIND_DIAGRAM);
  return type;
}

// Depth-first walk that keeps the chain from the start record to the current one in `path` and
// copies it for each hit. The two vectors in `path` always grow and shrink together.
struct OccurrenceWalk {
  EngineInstance* instance;
  int wanted;
  GUID wantedType;
  std::vector<Occurrence>& found;
  Occurrence path;

  // A match is the same record or the same type id. The null id is excluded, because otherwise all
  // records without a type of their own would match one another.
  bool IsWanted(int number) const {
    return number == wanted ||
           (!IsEqualGUID(wantedType, GUID{}) && IsEqualGUID(DiagramType(instance, number), wantedType));
  }

  void Visit(int number, int elementId) {
    const ComponentRecord* record = instance->GetComponent(number);
    if (!record || path.numbers.size() >= kMaxDepth)
      return;
    path.numbers.push_back(number);
    path.elementIds.push_back(elementId);
    for (const ComponentNode* node = record->firstNode; node; node = node->next) {
      if (node->kind != KIND_DIAGRAM)
        continue;
      if (IsWanted(node->identity)) {
        // The hit is the path so far plus the node itself. If record 4 is element 12 of the top
        // and holds record 7 as element 30, searching for 7 gives numbers {1, 4, 7} and element
        // ids {0, 12, 30}. A match is not entered, so occurrences inside it are not listed.
        Occurrence occurrence = path;
        occurrence.numbers.push_back(node->identity);
        occurrence.elementIds.push_back(node->elementId);
        found.push_back(std::move(occurrence));
      } else if (!(FlagsOf(node) & (TYPEFLAG_NOOPEN | TYPEFLAG_SINGLEELEMENT))) {
        Visit(node->identity, node->elementId);
      }
    }
    // Must undo the two pushes above, or the siblings visited next would inherit this record in
    // their paths.
    path.numbers.pop_back();
    path.elementIds.pop_back();
  }
};

// Unlike OccurrenceWalk, this descends into sub-diagrams whatever their flags. Both numbers must
// come from `instance`, as they are compared directly with node identities.
bool ContainsBelow(EngineInstance* instance, int elementaryNumber, int recordNumber, size_t depth) {
  const ComponentRecord* record = instance->GetComponent(recordNumber);
  if (!record || depth >= kMaxDepth)
    return false;
  for (const ComponentNode* node = record->firstNode; node; node = node->next) {
    if (node->kind == KIND_ELEMENTARY && node->identity == elementaryNumber)
      return true;
    if (node->kind == KIND_DIAGRAM && ContainsBelow(instance, elementaryNumber, node->identity, depth + 1))
      return true;
  }
  return false;
}

// New contents that stand for one element of a per-level type may not sit next to another
// component of the same kind, nor next to a second occurrence of the replaced component.
bool ClashesWithNeighbours(EngineInstance* contents, EngineInstance* target, int replaced,
                           const std::vector<Occurrence>& occurrences) {
  const ComponentRecord* top = contents->GetComponent(kTopRecord);
  const int flags = top ? FlagsOf(top->boundary) : 0;
  const ComponentNode* element = SecondNode(top);
  // Only contents that stand for a single element and carry one of the per-level flags can clash;
  // everything else is accepted here.
  if (!(flags & TYPEFLAG_SINGLEELEMENT) || !(flags & (TYPEFLAG_ONEPERLEVEL | TYPEFLAG_ONEPERLEVELLIB)) || !element)
    return false;
  const LibraryType newType = ElementaryType(contents, element->identity);
  for (const Occurrence& occurrence : occurrences) {
    const size_t length = occurrence.numbers.size();
    // The last number is the occurrence itself, so the one before it is the record holding it. It
    // exists because a path has at least the start record and the found node.
    const ComponentRecord* holder = target->GetComponent(occurrence.numbers[length - 2]);
    int replacedSeen = 0;
    for (const ComponentNode* node = holder ? holder->firstNode : nullptr; node; node = node->next) {
      if (node->kind != KIND_DIAGRAM)
        continue;
      // The first occurrence is the one being replaced and does not count as a neighbour; a second
      // would put two of the new type on one level.
      if (node->identity == replaced) {
        if (++replacedSeen > 1)
          return true;
        continue;
      }
      if (!(FlagsOf(node) & TYPEFLAG_SINGLEELEMENT))
        continue;
      const ComponentNode* neighbour = SecondNode(target->GetComponent(node->identity));
      if (!neighbour)
        continue;
      const LibraryType other = ElementaryType(target, neighbour->identity);
      if (!IsEqualGUID(other.library, newType.library))
        continue;
      // Within the same library, the library-wide flag forbids any neighbour, while the plain flag
      // forbids only the same number. New type 5 beside type 6 clashes only under the first.
      if ((flags & TYPEFLAG_ONEPERLEVELLIB) || other.number == newType.number)
        return true;
    }
  }
  return false;
}

// Releases the opened diagram on each way out of ReplaceComponentType. It must not be copied,
// since each copy would release the same reference.
struct InstanceReference {
  EngineInstance* instance = nullptr;
  ~InstanceReference() {
    if (instance)
      instance->Release();
  }
};

}  // namespace

// The start record enters the paths with element id 0, as no node leads to it. A null instance
// gives an empty list.
std::vector<Occurrence> CollectOccurrences(EngineInstance* instance, int start, int wanted) {
  std::vector<Occurrence> found;
  if (instance)
    OccurrenceWalk{instance, wanted, DiagramType(instance, wanted), found, {}}.Visit(start, 0);
  return found;
}

// Follows the ids down from the top record, the reverse of the paths given to SendReplace: {12,
// 30} leads through record 4 to record 7 if those elements hold them. An empty path gives the top
// record; 0 means that a step was not found.
int ResolveElementPath(EngineInstance* instance, const std::vector<int>& elementIds) {
  if (!instance || elementIds.size() > kMaxDepth)
    return 0;
  int number = kTopRecord;
  for (int elementId : elementIds) {
    const ComponentRecord* record = instance->GetComponent(number);
    std::set<const ComponentNode*> seen;  // a node list that runs into itself ends there
    const ComponentNode* found = nullptr;
    for (const ComponentNode* node = record ? record->firstNode : nullptr; node && !found && seen.insert(node).second;
         node = node->next)
      if (node->kind == KIND_DIAGRAM && node->elementId == elementId)
        found = node;
    if (!found)
      return 0;
    number = found->identity;
  }
  return number;
}

bool ContainsComponent(EngineInstance* instance, int elementaryNumber, int recordNumber) {
  return instance && ContainsBelow(instance, elementaryNumber, recordNumber, 0);
}

bool HasUniqueType(EngineInstance* contents) {
  if (!contents)
    return false;
  int elementaries = 0;
  int records = 0;
  contents->GetTableSizes(&elementaries, &records);
  for (int i = 1; i < records; ++i) {
    const ComponentRecord* record = contents->GetComponent(i);
    // The flag may sit on the record's boundary or on the element it stands for, so both are
    // tested.
    if (record && ((FlagsOf(record->boundary) | FlagsOf(SecondNode(record))) & TYPEFLAG_ONEINHIERARCHY))
      return true;
  }
  return false;
}

bool BreaksUniqueness(EngineInstance* contents, EngineInstance* target, int replaced, size_t occurrences) {
  if (!contents || !target)
    return false;
  int contentsElementaries = 0;
  int contentsRecords = 0;
  contents->GetTableSizes(&contentsElementaries, &contentsRecords);
  int targetElementaries = 0;
  int targetRecords = 0;
  target->GetTableSizes(&targetElementaries, &targetRecords);
  for (int i = 1; i < contentsRecords; ++i) {
    const ComponentRecord* record = contents->GetComponent(i);
    if (!record)
      continue;
    const ComponentNode* inner = SecondNode(record);
    if (!((FlagsOf(record->boundary) | FlagsOf(inner)) & TYPEFLAG_ONEINHIERARCHY))
      continue;
    // Replacing several occurrences would bring the unique type in several times, whatever the
    // target holds already.
    if (occurrences > 1)
      return true;
    if (!inner || inner->kind != KIND_ELEMENTARY)
      continue;
    const LibraryType unique = ElementaryType(contents, inner->identity);
    // A match in the target's table is a conflict only if the replaced component does not contain
    // it; one that lies inside is taken to go away with the replacement.
    for (int j = 1; j < targetElementaries; ++j)
      if (ElementaryType(target, j) == unique && !ContainsComponent(target, j, replaced))
        return true;
  }
  return false;
}

void SendReplace(EngineInstance* target, int sourceInstanceId, const std::vector<std::vector<int>>& idPaths) {
  // The record takes non-const pointers, hence the copy. `copies` must not be resized after its
  // data pointers are taken, and all three vectors must live until the messages have been sent.
  std::vector<std::vector<int>> copies = idPaths;
  std::vector<int*> paths;
  std::vector<int> lengths;
  for (std::vector<int>& path : copies) {
    paths.push_back(path.data());
    lengths.push_back(static_cast<int>(path.size()));
  }
  // `paths` and `lengths` are parallel arrays: entry i of the second is the number of ids in entry
  // i of the first.
  Gui41Record replace{-1, nullptr, sourceInstanceId, nullptr, paths.data(), lengths.data(),
                      static_cast<int>(paths.size())};
  GUIMESSAGE replaceMessage{GUIMSG_REPLACE, nullptr, 0, &replace};
  target->SendGuiMessage(&replaceMessage);
  GUIMESSAGE done{GUIMSG_REPLACEDONE, nullptr, 0, nullptr};
  target->SendGuiMessage(&done);
  // The engine may leave an object in the record; only one that is there is released.
  if (replace.leftObject)
    static_cast<EngineInstance*>(replace.leftObject)->Release();
}

int ReplaceComponentType(DocumentRecord* record, const char* file, int number) {
  SystemService* service = tolq::GetSystemService();
  if (!service || !record || !record->instance || !file)
    return 0;
  // Must stay alive until SendReplace returns, because the message names the source only by its
  // id.
  InstanceReference contents;
  service->OpenDiagram(file, &contents.instance);
  if (!contents.instance)
    return 0;
  EngineInstance* target = record->instance;
  const std::vector<Occurrence> occurrences = CollectOccurrences(target, kTopRecord, number);
  // Both checks run before anything is sent, so a refusal leaves the target diagram as it was.
  if (BreaksUniqueness(contents.instance, target, number, occurrences.size()) ||
      ClashesWithNeighbours(contents.instance, target, number, occurrences)) {
    ShowErrorById(IDS_REPLACE_INCOMPATIBLE);
    return 0;
  }
  // The engine takes the paths as element ids below the top level.
  std::vector<std::vector<int>> idPaths;
  // Drops the leading 0 of the start record, so {0, 12, 30} becomes {12, 30}.
  for (const Occurrence& occurrence : occurrences)
    idPaths.emplace_back(occurrence.elementIds.begin() + 1, occurrence.elementIds.end());
  target->Refresh();
  SendReplace(target, contents.instance->GetId(), idPaths);
  // Runs after the replacement so that the tree is refreshed from the new contents. The 1 below
  // says that the request was sent, not how many occurrences were found.
  RefreshStructureTreeAlong(record, idPaths);
  return 1;
}
