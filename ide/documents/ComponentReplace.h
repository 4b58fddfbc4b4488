// Replacing a component type of a diagram, in every occurrence, by the contents of a
// diagram file.
#pragma once
#include <vector>

#include "engine/include/TolqEngine.h"

struct DocumentRecord;

// One occurrence of a sub-diagram component: the component-record numbers from the record
// where the search started down to it, and the element ids along the same path (0 for the
// start).
struct Occurrence {
  std::vector<int> numbers;
  std::vector<int> elementIds;
};

// Every sub-diagram node of the wanted component below the component record `start`: a node
// with the wanted number, or one whose diagram has the same type (each placed component
// has a record of its own, the type id tells which are the same component); nodes that may
// not be opened (or stand for one element) are not searched through.
std::vector<Occurrence> CollectOccurrences(EngineInstance* instance, int start, int wanted);
// The component-record number reached from the top record by following the sub-diagram
// nodes with these element ids (the top record for none); 0 when a step is not found.
int ResolveElementPath(EngineInstance* instance, const std::vector<int>& elementIds);
// Whether an elementary node of that number lies in the component record or, recursively,
// in the records of its sub-diagram nodes.
bool ContainsComponent(EngineInstance* instance, int elementaryNumber, int recordNumber);
// Whether the diagram holds a component type that may exist only once across all levels.
bool HasUniqueType(EngineInstance* contents);
// Whether putting `contents` in place of component `replaced` of `target` would give a type
// that may exist only once a second place: a unique type of the contents that the target
// has outside the replaced component, or any unique type when it goes to several places.
bool BreaksUniqueness(EngineInstance* contents, EngineInstance* target, int replaced, size_t occurrences);
// Tells `target` to take the contents of the diagram with the instance id in every place
// the element-id paths (below the top level) name, and that the replace is complete.
void SendReplace(EngineInstance* target, int sourceInstanceId, const std::vector<std::vector<int>>& idPaths);
// Replaces component type `number` of the document's diagram by the diagram in the file:
// 1 done, 0 refused (with the German message) or not possible.
int ReplaceComponentType(DocumentRecord* record, const char* file, int number);
