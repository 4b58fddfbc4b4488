// One record per diagram, sub-diagram or application the engine has loaded for this program:
// the engine instance, the view windows that show it, the scroll state and zoom of each view,
// the display mode and the file name. All records form one list, newest first; one of them
// is the current document.
//
// The record's layout is shared with the run-time library and copied raw by the ActiveX
// builder, so its fields, their order and its size must not change.
#pragma once
#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "engine/include/TolqEngine.h"

inline constexpr int kViewCount = 3;
inline constexpr int kDiagramView = 0;
inline constexpr int kUserInterfaceView = 1;
inline constexpr int kPrintView = 2;
inline constexpr size_t kFileNameSize = 260;

// Scroll state of one view in one direction, in logical units of the view.
struct ViewScroll {
  int32_t extent;    // size of the view's content
  int32_t page;      // visible part (the scroll bar's page)
  int32_t step;      // a line step is step / 4
  int32_t position;  // kept even
  int32_t barShown;  // 1 while the bar of this direction is shown
};
static_assert(sizeof(ViewScroll) == 20);

struct DocumentRecord {
  HWND views[kViewCount];
  EngineInstance* instance;  // one reference held by the record
  int32_t running;           // 1 while a test run is started
  ViewScroll horizontal[kViewCount];
  ViewScroll vertical[kViewCount];
  int32_t activeView;        // view last looked up through this record
  int32_t displayMode;       // DISPLAYMODE_EDIT or DISPLAYMODE_RUN
  char fileName[kFileNameSize];
  DocumentRecord* next;
  double zoom[kViewCount];
  int32_t* subPath;          // element ids from the root diagram down to this sub-diagram
  int32_t subPathLength;
  DocumentRecord* child;     // sub-diagram opened in this document's place
  HWND treeWindow;           // structure tree; destroyed with the record
  int32_t halted;            // 1 while a test run stands at a watch point
  int32_t closePending;      // 1 when all windows were closed while halted
  DocumentRecord* root;      // root document of an in-place chain
};
static_assert(offsetof(DocumentRecord, instance) == 12);
static_assert(offsetof(DocumentRecord, horizontal) == 20);
static_assert(offsetof(DocumentRecord, vertical) == 80);
static_assert(offsetof(DocumentRecord, activeView) == 140);
static_assert(offsetof(DocumentRecord, fileName) == 148);
static_assert(offsetof(DocumentRecord, next) == 408);
static_assert(offsetof(DocumentRecord, zoom) == 416);
static_assert(offsetof(DocumentRecord, subPath) == 440);
static_assert(offsetof(DocumentRecord, root) == 464);
static_assert(sizeof(DocumentRecord) == 472);

// A test run that was stopped while its run view stays: no cycles run, so nothing the
// diagram's controls send is delivered. Such a message is dropped rather than kept for the
// next start: its data lives only while its control sends it.
inline bool RunStopped(const DocumentRecord& record) {
  return record.displayMode == DISPLAYMODE_RUN && !record.running;
}

// A record with the initial scroll states, zoom 1 and edit mode; not linked. Null when
// memory is exhausted. The name is cut to the record's capacity.
DocumentRecord* NewDocumentRecord(HWND view0, HWND view1, HWND view2, const char* fileName);
// Frees the sub-path, releases the instance, destroys the tree window and frees the record.
void FreeDocumentRecord(DocumentRecord* record);

struct DocumentRecordDeleter {
  void operator()(DocumentRecord* record) const { FreeDocumentRecord(record); }
};
// A record not yet handed to the list.
using DocumentRecordPtr = std::unique_ptr<DocumentRecord, DocumentRecordDeleter>;

// Copies a file name into the record, cut to its capacity.
void SetDocumentFileName(DocumentRecord* record, const char* fileName);

void LinkDocumentRecord(DocumentRecord* record);
// Removes the record from the list; the current document is cleared when it was this one.
void UnlinkDocumentRecord(DocumentRecord* record);
// Moves a linked record to the end of the list (the palette's registers follow the user's
// documents); a record not in the list stays out.
void MoveDocumentRecordToEnd(DocumentRecord* record);
bool IsDocumentLinked(const DocumentRecord* record);
DocumentRecord* FirstDocumentRecord();
// Forgets the list and the current document (start of the program; tests).
void ResetDocumentList();

DocumentRecord* FindDocumentRecordSlow(HWND window);
DocumentRecord* FindDocumentRecord(HWND window);
int FindViewIndex(const DocumentRecord* record, HWND window);
// The record's active view, the diagram view when the index is out of range.
int ActiveViewOf(const DocumentRecord& record);
DocumentRecord* GetCurrentDocument();
void SetCurrentDocument(DocumentRecord* record);
// Once none of the record's views is visible: the record stops being the current document, its
// diagram is told to close and the record leaves the list. False, with nothing changed, while
// a view still shows.
bool DetachHiddenDocument(DocumentRecord* record);

struct SelectedView {
  int horizontalPosition;
  int verticalPosition;
  int running;
  int pinStyle;
};
// Makes the window's document current and its view the active one; false when no record
// has the window.
bool SelectDocumentView(HWND window, SelectedView* selected);
DocumentRecord* FindRunViewDocument();
// Sends the message to the structure tree that shows the document (its own, or its root
// document's when it is opened in place), with the document as lParam; nothing without one.
void TellStructureTree(DocumentRecord* record, UINT message, WPARAM wParam);
// View-0 window of the first document whose file name equals the name, ignoring case.
HWND FindDocumentByFileName(const char* fileName);
// The same among the documents shown in document windows: a register of the palette, whose
// diagram is shown on a page of the palette, is not one of them.
HWND FindDocumentWindowByFileName(const char* fileName);
std::string GetDocumentFileName(HWND window);
bool IsDocumentModified(HWND window);

// The root component node of the diagram (GetInfo), or null.
ComponentNode* RootNodeOf(EngineInstance* instance);
// Views 0 and 2 take the diagram's extent rectangle (right and bottom) as their extent.
void TakeDiagramExtent(DocumentRecord* record);
