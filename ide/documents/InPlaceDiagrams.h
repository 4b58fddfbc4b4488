// Sub-diagrams opened in place of their parent and written back into the root diagram: the
// sub-diagram's record keeps the element ids from the root down to it (`subPath`), which
// the write-back resolves in the root's component tree.
#pragma once
#include <windows.h>

#include <vector>

struct DocumentRecord;

// Paths longer than this are not followed (a damaged record).
inline constexpr int kMaxSubPathLength = 64;

// Opens the sub-diagram that `path` (element ids from the top level of the root's diagram
// down) reaches in new windows at the places of the parent's windows. The parent's visible
// windows are hidden unless `keep`; the new record is the parent's child, knows the root of
// the chain and holds the whole path. Null (with the German message) when it cannot be
// opened.
DocumentRecord* OpenSubDiagramInPlace(DocumentRecord* parent, const std::vector<int>& path, bool keep);
// Closes the in-place chain from `record` down, the deepest first: the root's windows take
// the places of the closed ones. 1 closed, 0 refused (the chain and its windows as before).
int CloseSubDiagramChain(DocumentRecord* record);
// Closes the in-place chain of the root document, through its structure tree's root item when
// it has one (the changes are written back as the user answers); `record` is a member of the
// chain. True when the chain is closed.
bool CloseChainOfRoot(DocumentRecord* root, DocumentRecord* record);
// The user closes the diagram window of an in-place sub-diagram: the chain closes through
// the root's structure tree, then the root document is asked to close. True when the window
// was one of these (the close is then handled); the chain's own close (lParam 1) is not.
bool CloseInPlaceWindow(HWND window, LPARAM lParam);
// Asks whether a changed in-place sub-diagram that is closing is written back (once per
// closing pass) and writes it; false when the writing was refused (the window stays).
bool WriteBackOnClose(DocumentRecord* sub);
// Whether changes were written back (into the opened place, into every place) since the
// last question; each clears its answer.
bool TakeWriteBackAnswer();
bool TakeWriteAllAnswer();

// The component-record number the sub-diagram's path reaches in its root's diagram; 0 when
// it has no root or a step is not found (the component was deleted meanwhile).
int ResolveSubPath(const DocumentRecord* sub);
// Writes the sub-diagram's changes into the opened occurrence only: 1 done (also with
// nothing to write), 0 refused (with the German message) or the path no longer resolves.
int WriteBackSubDiagram(DocumentRecord* sub);
// Writes the changes into every occurrence of the same component in the root diagram; the
// sub-diagram is no longer linked to its root afterwards. 1 done, 0 refused or unresolved.
int WriteBackAllOccurrences(DocumentRecord* sub);
