// How menu items and tool-bar buttons follow the active document, and the view commands
// handed to a document's diagram editor.
#include "ide/shell/CommandState.h"

#include <commctrl.h>

#include "framework/EngineServices.h"
#include "engine/include/TolqMessages.h"
#include "ide/core/AppState.h"
#include "ide/core/DocumentRecord.h"
#include "ide/core/IdeRes.h"
#include "ide/run/TestRuns.h"
#include "ide/shell/Toolbars.h"

namespace {

// The properties the diagram editor keeps on the view-0 window of its document.
constexpr const char* kMarkedComponents = "Sorva_Markierte_Bausteine";
// The umlaut makes the bytes of this name depend on the compiler's character sets, and GetPropA
// finds a property only under the name it was set with.
constexpr const char* kMarkedPins = "Sorva_Markierte_EinAusgänge";
constexpr const char* kMarkedConnections = "Sorva_Markierte_Verbindungen";
constexpr const char* kMarkedComments = "Sorva_Markierte_Kommentare";

// The count is the property's handle value itself, not a pointer to it. GetPropA returns null for
// a property that isn't set, so that reads as 0.
int CountProperty(HWND window, const char* name) {
  return static_cast<int>(reinterpret_cast<intptr_t>(GetPropA(window, name)));
}

void CheckItem(HMENU menu, UINT command, bool checked) {
  CheckMenuItem(menu, command, MF_BYCOMMAND | (checked ? MF_CHECKED : MF_UNCHECKED));
}

}  // namespace

void SendViewCommand(const DocumentRecord* record, int view, ViewOperation operation, void* data) {
  if (!record || !record->instance)
    return;
  struct ViewCommand command{EDMSG_VIEWCOMMAND, view, operation, data};
  record->instance->ViewCommand(&command);
}

MarkedCounts ReadMarkedCounts(HWND view0) {
  if (!view0)
    return {};
  return {CountProperty(view0, kMarkedComponents), CountProperty(view0, kMarkedPins),
          CountProperty(view0, kMarkedConnections), CountProperty(view0, kMarkedComments)};
}

// A halted document gets all four items off, even paste. With one marked comment and nothing else,
// delete is on, but cut and copy are on only if `commentsCount` is true.
EditItems EditItemsFor(bool halted, const MarkedCounts& marked, bool copyBufferFilled, bool commentsCount) {
  if (halted)
    return {};
  const bool copyable = marked.components != 0 || (commentsCount && marked.comments != 0);
  const bool anything = marked.components != 0 || marked.pins != 0 || marked.connections != 0 || marked.comments != 0;
  return {copyable, copyable, anything, copyBufferFilled};
}

// Components or comments alone are enough to fill the buffer; without a system service it counts
// as empty.
bool CopyBufferFilled() {
  SystemService* service = tolq::GetSystemService();
  return service && (service->GetCopyCount() != 0 || service->GetCopyCommentCount() != 0);
}

void ApplyEditItems(const EditItems& items) {
  EnableCommand(IDC_EDIT_CUT, items.cut);
  EnableCommand(IDC_EDIT_COPY, items.copy);
  EnableCommand(IDC_EDIT_DELETE, items.remove);
  EnableCommand(IDC_EDIT_PASTE, items.paste);
}

// The flag is passed on as `commentsCount`: after a mouse event, marked comments alone allow cut
// and copy.
void RefreshEditState(bool afterMouseEvent) {
  const DocumentRecord* current = GetCurrentDocument();
  if (!current)
    return;
  ApplyEditItems(EditItemsFor(current->halted != 0, ReadMarkedCounts(current->views[kDiagramView]),
                              CopyBufferFilled(), afterMouseEvent));
}

// Returns -1 without a root or descriptor, a value for which MarkPinStyle leaves the menu as it
// is.
int DocumentPinStyle(const DocumentRecord* record) {
  const ComponentNode* root = record ? RootNodeOf(record->instance) : nullptr;
  return root && root->descriptor ? root->descriptor->pinStyle : -1;
}

void MarkPinStyle(HMENU menu, int pinStyle, bool greyChosen) {
  UINT chosen = 0;
  switch (pinStyle) {
    case PINSTYLE_INVISIBLE: chosen = IDC_PINS_INVISIBLE; break;
    case PINSTYLE_LINE: chosen = IDC_PINS_LINE; break;
    case PINSTYLE_ARROW: chosen = IDC_PINS_ARROW; break;
    default: return;
  }
  if (!menu)
    return;
  // Going through all three items also clears the mark of the style chosen before.
  for (UINT item : {IDC_PINS_INVISIBLE, IDC_PINS_LINE, IDC_PINS_ARROW}) {
    CheckItem(menu, item, item == chosen);
    if (greyChosen)
      EnableMenuItem(menu, item, MF_BYCOMMAND | (item == chosen ? MF_GRAYED : MF_ENABLED));
  }
}

// `activeView` decides only the three view commands; for any other view index they keep their
// state. The rest follows the record.
void ShowDocumentCommandState(const DocumentRecord* record, int activeView) {
  if (!record)
    return;
  HMENU menu = App().frameMenu;
  const bool runView = record->displayMode == DISPLAYMODE_RUN;
  const bool halted = record->halted != 0;
  // Without a frame menu only the check marks are skipped; the commands below are still updated.
  if (menu) {
    CheckItem(menu, IDC_VIEW_RUN, runView);
    CheckItem(menu, IDC_VIEW_USER_INTERFACE, !runView);
  }
  SendToToolbars(TB_ENABLEBUTTON, IDC_DEBUG_CONTINUE, halted);
  if (activeView == kDiagramView) {
    EnableCommand(IDC_VIEW_RUN, true);
    EnableCommand(IDC_VIEW_USER_INTERFACE, true);
    EnableCommand(IDC_VIEW_DIAGRAM, false);
  } else if (activeView == kUserInterfaceView) {
    // From this view the user can always go to the diagram. In run mode the user-interface command
    // is on as the way back and the run command is off; in edit mode it is the reverse.
    EnableCommand(IDC_VIEW_DIAGRAM, true);
    EnableCommand(IDC_VIEW_USER_INTERFACE, runView);
    EnableCommand(IDC_VIEW_RUN, !runView);
  }
  ApplyEditItems(EditItemsFor(halted, ReadMarkedCounts(record->views[kDiagramView]), CopyBufferFilled(), false));
  for (UINT command : {IDC_EDIT_COPY_GRAPHIC, IDC_EDIT_REMOVE_WATCHES, IDC_INSERT_COMPONENT, IDC_INSERT_INPUT,
                       IDC_INSERT_OUTPUT})
    EnableCommand(command, !halted);
  // `running` is separate from the display mode, so start and stop don't depend on which view is
  // shown.
  const bool running = record->running != 0;
  EnableCommand(IDC_TEST_START, !running);
  EnableCommand(IDC_TEST_STEP, !running);
  EnableCommand(IDC_TEST_STOP, running);
  MarkPinStyle(menu, DocumentPinStyle(record), false);
}

void ChoosePinStyle(int pinStyle) {
  SetPinStyle(pinStyle);
  MarkPinStyle(App().frameMenu, pinStyle, false);
  if (HWND symbolWindow = App().symbolWindow) {
    // InvalidateRect only marks the area; UpdateWindow then has it painted at once in the new
    // style.
    InvalidateRect(symbolWindow, nullptr, TRUE);
    UpdateWindow(symbolWindow);
  }
}
