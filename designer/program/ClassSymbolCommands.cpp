// The current class's tooltip, symbol and info text.
#include "designer/program/ClassSymbolCommands.h"

#include "engine/include/TolqMessages.h"
#include "designer/DesignerRes.h"
#include "designer/program/ClassSymbol.h"
#include "designer/program/DesignerDiagrams.h"
#include "designer/program/DesignerFrame.h"
#include "designer/program/DesignerMessages.h"
#include "designer/program/DialogFields.h"
#include "designer/program/MainPanel.h"
#include "ide/core/MessageBoxes.h"

namespace tolq::designer {
namespace {

// The root's symbol record of the symbol diagram, with the class it is taken into.
SymbolRecord* RootSymbol(DocumentRecord* symbol) {
  // The document and the current class are tested here as well as the diagram, so a non-null
  // result lets TakeSymbolFromView and TakeInfoFromView dereference both without a test of their
  // own.
  if (!symbol || !symbol->instance || !Designer().document || !Panel().currentClass)
    return nullptr;
  ComponentNode* root = RootNodeOf(symbol->instance);
  return root ? root->symbol : nullptr;
}

}  // namespace

// Edits a std::string that the caller owns and passes by address through lParam. The address is
// kept in DWLP_USER between messages, so the string must outlive the dialog; EditTooltip meets
// this with a local and a modal call.
INT_PTR CALLBACK TooltipDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG: {
      CenterWindowOn(dialog, Designer().frame ? Designer().frame : GetParent(dialog));
      LimitDialogFields(dialog, {IDC_DSG_TOOLTIP_TEXT});
      const auto* name = reinterpret_cast<const std::string*>(lParam);
      SetDlgItemTextA(dialog, IDC_DSG_TOOLTIP_TEXT, name ? name->c_str() : "");
      SetWindowLongPtrA(dialog, DWLP_USER, lParam);
      return TRUE;
    }
    case WM_COMMAND:
      return EndOnOkOrCancel(dialog, LOWORD(wParam), [&] {
        if (auto* name = reinterpret_cast<std::string*>(GetWindowLongPtrA(dialog, DWLP_USER)))
          *name = DialogText(dialog, IDC_DSG_TOOLTIP_TEXT);
        return true;
      });
    default:
      return FALSE;
  }
}

void EditTooltip() {
  CElemDesc* cls = Panel().currentClass;
  CDllDesc* doc = Designer().document.get();
  if (!doc || !cls)
    return;
  // The dialog works on a copy, so leaving it by anything but OK keeps the class's name as it was.
  std::string name = cls->componentName;
  if (DialogBoxParamA(Designer().instance, MAKEINTRESOURCEA(IDD_DSG_TOOLTIP), PanelDialogOwner(), TooltipDlgProc,
                      reinterpret_cast<LPARAM>(&name)) != IDOK)
    return;
  // The document is marked changed only when SetComponentName returns true.
  if (cls->SetComponentName(name))
    doc->SetChanged();
}

void TakeSymbolFromView(DocumentRecord* symbol) {
  SymbolRecord* record = RootSymbol(symbol);
  // An empty image (size 0) passes even with a null pointer. A negative size is refused because
  // the cast to size_t below would turn it into a huge length, and a positive size needs a pointer
  // to read from.
  if (!record || record->imageSize < 0 || (record->imageSize > 0 && !record->image))
    return;
  Designer().document->SetClassSymbol(*Panel().currentClass, record->image,
                                      static_cast<std::size_t>(record->imageSize));
}

void TakeInfoFromView(DocumentRecord* symbol) {
  if (SymbolRecord* record = RootSymbol(symbol))
    Designer().document->SetClassInfoText(*Panel().currentClass, record->infoText);
}

void DeleteInfoText() {
  CElemDesc* cls = Panel().currentClass;
  CDllDesc* doc = Designer().document.get();
  // With no info text there is nothing to delete, so the question isn't asked.
  if (!doc || !cls || cls->infoText.empty())
    return;
  if (ShowMessageById(IDS_DSG_ASK_DELETE_INFO, MB_YESNO) != IDYES)
    return;
  doc->SetClassInfoText(*cls, nullptr);
}

// Runs the edit on the active diagram, then copies the outcome from the symbol diagram's root into
// the current class. Without an active diagram the edit is skipped but the copy still runs;
// without an open symbol the copy does nothing.
void OnSymbolEditCommand(int command) {
  int operation = 0;
  switch (command) {
    case IDC_DSG_SYMBOL_IMPORT:
      operation = EDVIEW_IMPORTSYMBOL;
      break;
    case IDC_DSG_SYMBOL_EDIT_INFO:
      operation = EDVIEW_INFOTEXT;
      break;
    case IDC_DSG_SYMBOL_EDIT:
      operation = EDVIEW_SYMBOL;
      break;
    default:
      return;
  }
  if (HWND active = ActiveDiagramWindow()) {
    // SendMessageA returns only after the window has handled the cancel, so that comes before the
    // record lookup and the edit.
    SendMessageA(active, WM_COMMAND, IDC_DSG_CANCEL_ACTION, 0);
    if (DocumentRecord* record = FindDocumentRecord(active); record && record->instance) {
      struct ViewCommand request{EDMSG_VIEWCOMMAND, kDiagramView, operation, nullptr};
      record->instance->ViewCommand(&request);
    }
  }
  // Import and edit both end in the symbol image and share one path; only the info command takes
  // the text.
  if (command == IDC_DSG_SYMBOL_EDIT_INFO)
    TakeInfoFromView(SymbolDocument());
  else
    TakeSymbolFromView(SymbolDocument());
}

}  // namespace tolq::designer
