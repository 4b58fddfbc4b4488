/*
 * Keeps the loaded documents in one singly linked list with a pointer to the current one, and
 * answers look-ups by window or file name by walking that list from its head. A record is created
 * unlinked, linked at the head, and has to be unlinked before it is freed, because freeing does
 * not touch the list. Selecting a view stores the active view and the current document, the two
 * values the quick window look-up tests first.
 */
#include "ide/core/DocumentRecord.h"

#include <cstring>
#include <new>

#include "engine/include/TolqMessages.h"
#include "ide/core/AppState.h"
#include "ide/core/WindowClasses.h"

namespace {

constexpr int32_t kDiagramExtentWidth = 519;
constexpr int32_t kDiagramExtentHeight = 399;
constexpr int32_t kScrollStep = 120;

struct DocumentList {
  DocumentRecord* head = nullptr;
  DocumentRecord* current = nullptr;
};

// Compares only the prefix, so a class name that continues after it also matches. A null window or
// a failed class query gives false.
bool IsDocumentViewWindow(HWND window) {
  char name[32] = {};
  return window && GetClassNameA(window, name, sizeof name) &&
         std::strncmp(name, kDocumentViewClassPrefix, std::strlen(kDocumentViewClassPrefix)) == 0;
}

DocumentList& List() {
  static DocumentList list;
  return list;
}

// Page equals extent, so the whole content counts as visible at first; a step of 120 makes a line
// step of 30.
ViewScroll InitialScroll(int32_t extent) { return ViewScroll{extent, extent, kScrollStep, 0, 1}; }

}  // namespace

DocumentRecord* NewDocumentRecord(HWND view0, HWND view1, HWND view2, const char* fileName) {
  // The empty braces zero every field, so the instance, the links and the sub-path start out null.
  auto* record = new (std::nothrow) DocumentRecord{};
  if (!record)
    return nullptr;
  record->views[kDiagramView] = view0;
  record->views[kUserInterfaceView] = view1;
  record->views[kPrintView] = view2;
  for (int view = 0; view < kViewCount; ++view) {
    const bool userInterface = view == kUserInterfaceView;
    record->horizontal[view] = InitialScroll(userInterface ? 1 : kDiagramExtentWidth);
    record->vertical[view] = InitialScroll(userInterface ? 1 : kDiagramExtentHeight);
    record->zoom[view] = 1.0;
  }
  record->displayMode = DISPLAYMODE_EDIT;
  SetDocumentFileName(record, fileName);
  return record;
}

// The list is not consulted: a record still linked would leave its neighbour or the head pointing
// at freed memory.
void FreeDocumentRecord(DocumentRecord* record) {
  if (!record)
    return;
  delete[] record->subPath;
  if (record->instance)
    record->instance->Release();
  // The tree window may already have been destroyed, so the handle is checked first.
  if (record->treeWindow && IsWindow(record->treeWindow))
    DestroyWindow(record->treeWindow);
  delete record;
}

void SetDocumentFileName(DocumentRecord* record, const char* fileName) {
  if (!record)
    return;
  // Emptying the name first turns the append into a bounded copy: at most 259 characters plus the
  // terminator. A null name leaves it empty.
  record->fileName[0] = '\0';
  if (fileName)
    strncat(record->fileName, fileName, kFileNameSize - 1);
}

void LinkDocumentRecord(DocumentRecord* record) {
  // Linking the head a second time would make it its own successor, and every walk of the list
  // would then run forever.
  if (!record || IsDocumentLinked(record))
    return;
  record->next = List().head;
  List().head = record;
}

void UnlinkDocumentRecord(DocumentRecord* record) {
  DocumentList& list = List();
  // `link` addresses the pointer that leads to the record, so the head and later records are
  // removed in the same way. For a record not in the list nothing changes.
  for (DocumentRecord** link = &list.head; *link; link = &(*link)->next) {
    if (*link != record)
      continue;
    *link = record->next;
    record->next = nullptr;
    if (list.current == record)
      list.current = nullptr;
    // No record of an in-place chain keeps pointing at one that leaves.
    for (DocumentRecord* other = list.head; other; other = other->next) {
      if (other->child == record)
        other->child = nullptr;
      if (other->root == record)
        other->root = nullptr;
    }
    return;
  }
}

// With A, B, C, moving A closes the gap first and then walks on from it to the end, giving B, C,
// A. A record that is already last is put back where it was.
void MoveDocumentRecordToEnd(DocumentRecord* record) {
  DocumentList& list = List();
  DocumentRecord** link = &list.head;
  while (*link && *link != record)
    link = &(*link)->next;
  if (!*link)
    return;
  *link = record->next;
  while (*link)
    link = &(*link)->next;
  *link = record;
  record->next = nullptr;
}

bool IsDocumentLinked(const DocumentRecord* record) {
  for (const DocumentRecord* r = List().head; r; r = r->next)
    if (r == record)
      return true;
  return false;
}

DocumentRecord* FirstDocumentRecord() { return List().head; }

// Only the two pointers are cleared; the records themselves are not freed.
void ResetDocumentList() { List() = DocumentList{}; }

int FindViewIndex(const DocumentRecord* record, HWND window) {
  if (!record || !window)
    return -1;
  for (int view = 0; view < kViewCount; ++view)
    if (record->views[view] == window)
      return view;
  return -1;
}

int ActiveViewOf(const DocumentRecord& record) {
  return record.activeView >= 0 && record.activeView < kViewCount ? record.activeView : kDiagramView;
}

DocumentRecord* FindDocumentRecordSlow(HWND window) {
  if (!window)
    return nullptr;
  for (DocumentRecord* record = List().head; record; record = record->next)
    if (FindViewIndex(record, window) >= 0)
      return record;
  return nullptr;
}

// The shortcut covers just the active view of the current document; another view of the same
// document is found by the full search. Neither path changes the active view.
DocumentRecord* FindDocumentRecord(HWND window) {
  DocumentRecord* current = List().current;
  if (window && current && current->activeView >= 0 && current->activeView < kViewCount &&
      current->views[current->activeView] == window)
    return current;
  return FindDocumentRecordSlow(window);
}

DocumentRecord* GetCurrentDocument() { return List().current; }

void SetCurrentDocument(DocumentRecord* record) { List().current = record; }

// A view whose window no longer exists counts as hidden. The diagram gets its close message while
// the record is still linked. The record is not freed here, so that remains with the caller.
bool DetachHiddenDocument(DocumentRecord* record) {
  for (HWND view : record->views)
    if (view && IsWindow(view) && IsWindowVisible(view))
      return false;
  if (GetCurrentDocument() == record)
    SetCurrentDocument(nullptr);
  if (record->instance) {
    BSTMESSAGE close{STDMSG_CLOSE, nullptr, 4, nullptr};
    record->instance->SendToRoot(&close);
  }
  UnlinkDocumentRecord(record);
  return true;
}

ComponentNode* RootNodeOf(EngineInstance* instance) {
  InfoRecord* info = instance ? instance->GetInfo() : nullptr;
  return info ? info->root : nullptr;
}

// `selected` may be null, and it is left untouched when no record has the window. Without a root
// node or descriptor the pin style falls back to invisible.
bool SelectDocumentView(HWND window, SelectedView* selected) {
  DocumentRecord* record = FindDocumentRecordSlow(window);
  if (!record)
    return false;
  const int view = FindViewIndex(record, window);
  record->activeView = view;
  if (selected) {
    selected->horizontalPosition = record->horizontal[view].position;
    selected->verticalPosition = record->vertical[view].position;
    selected->running = record->running;
    ComponentNode* root = RootNodeOf(record->instance);
    selected->pinStyle = root && root->descriptor ? root->descriptor->pinStyle : PINSTYLE_INVISIBLE;
  }
  // The debug window shows the watch points of the current document.
  if (HWND debugWindow = App().debugWindow)
    SendMessageA(debugWindow, HM_DOCACTIVATED, reinterpret_cast<WPARAM>(GetCurrentDocument()),
                 reinterpret_cast<LPARAM>(record));
  // Set only after the message above, whose wParam must still carry the previous document.
  SetCurrentDocument(record);
  return true;
}

DocumentRecord* FindRunViewDocument() {
  for (DocumentRecord* record = List().head; record; record = record->next)
    if (record->displayMode == DISPLAYMODE_RUN)
      return record;
  return nullptr;
}

void TellStructureTree(DocumentRecord* record, UINT message, WPARAM wParam) {
  DocumentRecord* shown = !record ? nullptr : record->treeWindow ? record : record->root;
  if (shown && shown->treeWindow)
    SendMessageA(shown->treeWindow, message, wParam, reinterpret_cast<LPARAM>(record));
}

// Stored names are cut to 259 characters, so a longer name finds nothing.
HWND FindDocumentByFileName(const char* fileName) {
  if (!fileName)
    return nullptr;
  for (DocumentRecord* record = List().head; record; record = record->next)
    if (lstrcmpiA(record->fileName, fileName) == 0)
      return record->views[kDiagramView];
  return nullptr;
}

// The window test is part of the match, so a palette register with the same name is passed over
// and the search goes on.
HWND FindDocumentWindowByFileName(const char* fileName) {
  if (!fileName)
    return nullptr;
  for (DocumentRecord* record = List().head; record; record = record->next)
    if (lstrcmpiA(record->fileName, fileName) == 0 && IsDocumentViewWindow(record->views[kDiagramView]))
      return record->views[kDiagramView];
  return nullptr;
}

std::string GetDocumentFileName(HWND window) {
  const DocumentRecord* record = FindDocumentRecord(window);
  return record ? record->fileName : "";
}

bool IsDocumentModified(HWND window) {
  const DocumentRecord* record = FindDocumentRecord(window);
  return record && record->instance && record->instance->IsModified() != 0;
}

// Both sides must be positive: 800 by 0 keeps 519 by 399, while 800 by 600 replaces both extents.
// Page and position stay as they are.
void TakeDiagramExtent(DocumentRecord* record) {
  ComponentNode* root = RootNodeOf(record->instance);
  // A diagram that has not told its size yet keeps the default extents.
  if (!root || root->rect.right <= 0 || root->rect.bottom <= 0)
    return;
  for (int view : {kDiagramView, kPrintView}) {
    record->horizontal[view].extent = root->rect.right;
    record->vertical[view].extent = root->rect.bottom;
  }
}
