// How menu items and tool-bar buttons follow the active document: the edit items by the
// marked objects and the copy buffer, the view and test items, the pin-style marks; and the
// view commands handed to a document's diagram editor.
#pragma once
#include <windows.h>

struct DocumentRecord;

// Operations of the view command record {EDMSG_VIEWCOMMAND, view, operation, data}.
enum ViewOperation : int {
  kViewOpInsertInput = 1,     // data: the format id chosen for the new diagram input
  kViewOpInsertOutput = 2,    // data: the format id chosen for the new diagram output
  kViewOpInsertFile = 3,      // data: the path of the component file
  kViewOpCancel = 4,          // cancel the current editing action
  kViewOpDelete = 5,
  kViewOpCopy = 6,
  kViewOpPaste = 7,
  kViewOpCut = 8,
  kViewOpCopyGraphic = 9,
  kViewOpEditInfo = 10,
  kViewOpEditSymbol = 11,
  kViewOpImportSymbol = 12,
  kViewOpRaster = 14,
};

// Hands the view command to the document's diagram; nothing without a document.
void SendViewCommand(const DocumentRecord* record, int view, ViewOperation operation, void* data);

// The marked objects of a diagram, from the properties its editor sets on the view-0 window
// (a missing property counts 0).
struct MarkedCounts {
  int components = 0;
  int pins = 0;         // diagram inputs and outputs
  int connections = 0;
  int comments = 0;
};
MarkedCounts ReadMarkedCounts(HWND view0);

struct EditItems {
  bool cut = false;
  bool copy = false;
  bool remove = false;
  bool paste = false;
};
// The edit items for a document: nothing while it is halted at a watch point; cut and copy
// with marked components (after a mouse event also with marked comments), delete with
// anything marked, paste while the copy buffer holds something.
EditItems EditItemsFor(bool halted, const MarkedCounts& marked, bool copyBufferFilled, bool commentsCount);
// The copy buffer holds components or comments to paste.
bool CopyBufferFilled();
// Sets the menu items and buttons 142, 143, 131 and 144.
void ApplyEditItems(const EditItems& items);
// The edit items for the current document after a command or a mouse event.
void RefreshEditState(bool afterMouseEvent);

// The pin style of the document's diagram (its root type descriptor), or -1 when unknown.
int DocumentPinStyle(const DocumentRecord* record);
// Checks the item of the pin style among 1511, 1512 and 1513 and clears the others; with
// `greyChosen` the checked item is also greyed and the others enabled. Other styles leave
// the items alone.
void MarkPinStyle(HMENU menu, int pinStyle, bool greyChosen);

// The pin style chosen from the menu: the diagram takes it, only its item is checked, and
// the symbol window is drawn again.
void ChoosePinStyle(int pinStyle);

// The state of menu items and buttons for the activated document (view items, edit items,
// insert items, test items and pin-style marks).
void ShowDocumentCommandState(const DocumentRecord* record, int activeView);
