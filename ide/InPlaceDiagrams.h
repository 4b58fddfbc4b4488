// Sub-diagrams opened in place of their parent and written back into the root diagram: the
// sub-diagram's record keeps the element ids from the root down to it (`subPath`), which
// the write-back resolves in the root's component tree.
#pragma once

struct DocumentRecord;

// Paths longer than this are not followed (a damaged record).
inline constexpr int kMaxSubPathLength = 64;

// The component-record number the sub-diagram's path reaches in its root's diagram; 0 when
// it has no root or a step is not found (the component was deleted meanwhile).
int ResolveSubPath(const DocumentRecord* sub);
// Writes the sub-diagram's changes into the opened occurrence only: 1 done (also with
// nothing to write), 0 refused (with the German message) or the path no longer resolves.
int WriteBackSubDiagram(DocumentRecord* sub);
// Writes the changes into every occurrence of the same component in the root diagram; the
// sub-diagram is no longer linked to its root afterwards. 1 done, 0 refused or unresolved.
int WriteBackAllOccurrences(DocumentRecord* sub);
