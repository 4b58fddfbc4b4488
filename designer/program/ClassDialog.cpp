/*
 * Carries out the designer's commands on component classes: deriving, editing, copying and
 * deleting them, and setting the pin raster of the current one. The commands start from the class
 * pointers in the shared panel state and from the open document, and return without effect when
 * one they need is missing. A dialog fills a ClassDialogFields or returns a packed number; the
 * document is changed after OK, followed by the tree row and the menus. Deletion runs the other
 * way round: panel pointers and the symbol view are given up before the class record, and the tree
 * row goes last.
 */
#include "designer/program/ClassDialog.h"

#include <vector>

#include "DesignerServices.h"
#include "framework/Module.h"
#include "designer/DesignerRes.h"
#include "designer/ocx/OcxControls.h"
#include "designer/program/ClassSymbol.h"
#include "designer/program/DesignerFrame.h"
#include "designer/program/DesignerMessages.h"
#include "designer/program/DialogFields.h"
#include "designer/program/MainPanel.h"
#include "designer/program/PanelRows.h"
#include "ide/core/MessageBoxes.h"

namespace tolq::designer {
namespace {

// Put before the typed file name to suggest a class name: "Valve" gives "CValve".
constexpr const char* kClassPrefix = "C";

// Ties a check box to its class flag; filling the dialog and reading it back both run over the
// same table, so a new box needs just one more entry.
struct FlagBox {
  int control;
  std::uint32_t flag;
};
constexpr FlagBox kFlagBoxes[] = {{IDC_DSG_CLASS_SHEETS, kClassPropertySheets},
                                  {IDC_DSG_CLASS_ABSTRACT, kClassAbstract},
                                  {IDC_DSG_CLASS_ONE_PER_LEVEL, kClassOnePerLevel},
                                  {IDC_DSG_CLASS_ONE_PER_DIAGRAM, kClassOnePerDiagram}};

// Abstract disables both instance options; otherwise "one per level" only while "all levels"
// is off.
void EnableInstanceOptions(HWND dialog) {
  // Reads the boxes as they stand, so it must run after they are set and again whenever one of the
  // two deciding boxes is clicked.
  const bool abstract = DialogChecked(dialog, IDC_DSG_CLASS_ABSTRACT);
  EnableWindow(GetDlgItem(dialog, IDC_DSG_CLASS_ONE_PER_DIAGRAM), !abstract);
  EnableWindow(GetDlgItem(dialog, IDC_DSG_CLASS_ONE_PER_LEVEL),
               !abstract && !DialogChecked(dialog, IDC_DSG_CLASS_ONE_PER_DIAGRAM));
}

void InitClassDialog(HWND dialog, const ClassDialogFields& fields) {
  CenterWindowOn(dialog, Designer().frame ? Designer().frame : GetParent(dialog));
  SetWindowTextA(dialog, fields.caption.c_str());
  LimitDialogFields(dialog, {IDC_DSG_CLASS_FILE, IDC_DSG_CLASS_COMPONENT});
  SetDlgItemTextA(dialog, IDC_DSG_CLASS_BASE, fields.baseName.c_str());
  SetDlgItemTextA(dialog, IDC_DSG_CLASS_COMPONENT, fields.componentName.c_str());
  // The file name last: its change handler must not overwrite a stored tooltip.
  SetDlgItemTextA(dialog, IDC_DSG_CLASS_FILE, fields.fileName.c_str());
  // Set after the file name, whose EN_CHANGE arrives during SetDlgItemTextA and fills this field
  // with the prefixed file name; the stored class name then replaces it.
  SetDlgItemTextA(dialog, IDC_DSG_CLASS_NAME, fields.className.c_str());
  for (const FlagBox& box : kFlagBoxes)
    CheckDlgButton(dialog, box.control, (fields.flags & box.flag) ? BST_CHECKED : BST_UNCHECKED);
  const bool internal = IsInternalUse(&Designer().settings);
  ShowWindow(GetDlgItem(dialog, IDC_DSG_CLASS_SHEETS), internal ? SW_SHOW : SW_HIDE);
  // The hidden box is also cleared, so on OK AcceptClassDialog takes its flag out of the fields.
  if (!internal)
    CheckDlgButton(dialog, IDC_DSG_CLASS_SHEETS, BST_UNCHECKED);
  EnableInstanceOptions(dialog);
}

// OK: the fields taken, the names checked; false keeps the dialog open.
bool AcceptClassDialog(HWND dialog, ClassDialogFields& fields) {
  // The fields are overwritten before the check, so after a refusal they hold the rejected names;
  // the next OK reads them again.
  fields.fileName = DialogText(dialog, IDC_DSG_CLASS_FILE);
  fields.className = DialogText(dialog, IDC_DSG_CLASS_NAME);
  fields.componentName = DialogText(dialog, IDC_DSG_CLASS_COMPONENT);
  for (const FlagBox& box : kFlagBoxes) {
    // Just the bits in the table are changed; other flags that came in with the fields stay.
    if (DialogChecked(dialog, box.control))
      fields.flags |= box.flag;
    else
      fields.flags &= ~box.flag;
  }
  const CDllDesc* doc = Designer().document.get();
  if (!doc)
    return true;
  // An edited class would otherwise clash with its own names; for a new class nothing is left out
  // of the comparison.
  const CElemDesc* edited = fields.editing ? Panel().selectedClass : nullptr;
  if (const UINT message = ValidateClassNames(*doc, fields.fileName, fields.className, edited)) {
    ShowMessageById(message, MB_OK | MB_ICONERROR);
    // The name the user can correct is the file name (the class name follows it).
    SetFocus(GetDlgItem(dialog, IDC_DSG_CLASS_FILE));
    return false;
  }
  return true;
}

constexpr int kRasterMin = 1;
constexpr int kRasterMax = 50;
// The raster result packs the signed step into the upper 16 bits and a 1 into the lower ones. The
// 1 keeps an accepted result from being 0, which stands for cancel or refusal.
constexpr int kRasterShift = 16;
constexpr std::uint32_t kRasterLow = 1;

void ShowRasterStep(HWND dialog) {
  EnableWindow(GetDlgItem(dialog, IDC_DSG_RASTER_STEP), DialogChecked(dialog, IDC_DSG_RASTER_ON));
}

}  // namespace

// A negative step means the raster is off but remembers its size. On with 10 gives 0x000A0001, off
// with 10 gives 0xFFF60001, and on with 80 gives 0 and the range message.
std::uint32_t RasterResult(bool on, int step, UINT* message) {
  const bool inRange = step >= kRasterMin && step <= kRasterMax;
  if (on && !inRange) {
    if (message)
      *message = IDS_DSG_RASTER_RANGE;
    return 0;
  }
  // The range matters only while the raster is on. Switched off, an unusable number is replaced by
  // 1, so 80 is stored as -1.
  const int stored = inRange ? step : kRasterMin;
  const int signedStep = on ? stored : -stored;
  // The step passes through 16 unsigned bits so that a negative one is shifted as a plain bit
  // pattern, without sign bits above it.
  return (static_cast<std::uint32_t>(static_cast<std::uint16_t>(static_cast<std::int16_t>(signedStep)))
          << kRasterShift) +
         kRasterLow;
}

INT_PTR CALLBACK RasterDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG: {
      CenterWindowOn(dialog, Designer().frame ? Designer().frame : GetParent(dialog));
      // The class's pinRaster as EditRaster passed it: its sign sets the check box and its
      // magnitude fills the step field.
      const auto raster = static_cast<std::int16_t>(lParam);
      SetDlgItemInt(dialog, IDC_DSG_RASTER_STEP, raster < 0 ? -raster : raster, TRUE);
      CheckDlgButton(dialog, IDC_DSG_RASTER_ON, raster < 0 ? BST_UNCHECKED : BST_CHECKED);
      ShowRasterStep(dialog);
      return TRUE;
    }
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case IDC_DSG_RASTER_ON:
          ShowRasterStep(dialog);
          return TRUE;
        case IDOK: {
          BOOL read = FALSE;
          // Text that is not a number reads as 0, which is refused while the raster is on and
          // becomes 1 while it is off.
          const auto typed = static_cast<std::int16_t>(GetDlgItemInt(dialog, IDC_DSG_RASTER_STEP, &read, TRUE));
          UINT problem = 0;
          const std::uint32_t result = RasterResult(DialogChecked(dialog, IDC_DSG_RASTER_ON), typed, &problem);
          // Zero here means the step was refused: the message is shown and the dialog stays open
          // with the focus on the step.
          if (!result) {
            ShowMessageById(problem, MB_OK);
            SetFocus(GetDlgItem(dialog, IDC_DSG_RASTER_STEP));
            return TRUE;
          }
          EndDialog(dialog, static_cast<INT_PTR>(result));
          return TRUE;
        }
        case IDCANCEL:
          EndDialog(dialog, 0);
          return TRUE;
        default:
          return FALSE;
      }
    default:
      return FALSE;
  }
}

std::uint32_t EditRaster() {
  CElemDesc* cls = Panel().currentClass;
  if (!Designer().document || !cls)
    return 0;
  HWND owner = GetActiveWindow();
  const auto result = static_cast<std::uint32_t>(
      DialogBoxParamA(Designer().instance, MAKEINTRESOURCEA(IDD_DSG_RASTER), owner ? owner : PanelDialogOwner(),
                      RasterDlgProc, static_cast<LPARAM>(cls->pinRaster)));
  // Undoes the packing: 0xFFF60001 shifted right by 16 is 0xFFF6, which as a signed 16-bit value
  // is -10.
  const auto raster = static_cast<std::int16_t>(result >> kRasterShift);
  // The document is marked as changed only for a new value; confirming the old one leaves it as it
  // was.
  if (result && raster != cls->pinRaster) {
    cls->pinRaster = raster;
    Designer().document->SetChanged();
  }
  // The symbol gets the packed result after each OK, even when the class's raster stayed the same.
  if (result)
    SetSymbolPinRaster(SymbolDocument(), static_cast<std::int32_t>(result));
  return result;
}

// Returns the message id of the first rule that is broken, or 0 when the names can be used. The
// order decides which message the user sees when several rules are broken.
UINT ValidateClassNames(const CDllDesc& doc, const std::string& fileName, const std::string& className,
                        const CElemDesc* edited) {
  if (fileName.empty())
    return IDS_DSG_NO_FILE_NAME;
  if (!IsCppIdentifier(className.c_str()))
    return IDS_DSG_CLASS_NOT_IDENTIFIER;
  for (const CElemDesc* cls : doc.classes.As<CElemDesc>()) {
    // Matched by id, so the class being edited may keep its own names.
    if (edited && cls->id == edited->id)
      continue;
    if (cls->className == className)
      return IDS_DSG_CLASS_EXISTS;
    // The typed file name serves as both component and code file name, so it is compared with both
    // names of the other classes.
    if (cls->componentFileName == fileName)
      return IDS_DSG_FILE_NAME_TAKEN;
    if (cls->codeFileName == fileName)
      return IDS_DSG_CODE_FILE_TAKEN;
  }
  // Class names and type names share one name space here, so a class may not take the name of a
  // type in the document.
  for (const CTypDesc* type : doc.types.As<CTypDesc>())
    if (type->typeName == className)
      return IDS_DSG_CLASS_NAME_IS_TYPE;
  return 0;
}

INT_PTR CALLBACK ClassDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* fields = reinterpret_cast<ClassDialogFields*>(GetWindowLongPtrA(dialog, DWLP_USER));
  switch (message) {
    case WM_INITDIALOG:
      // Stored before the fields are filled, because setting the file name sends EN_CHANGE back
      // into this procedure, which then needs the pointer.
      SetWindowLongPtrA(dialog, DWLP_USER, lParam);
      fields = reinterpret_cast<ClassDialogFields*>(lParam);
      if (!fields) {
        EndDialog(dialog, 0);
        return TRUE;
      }
      InitClassDialog(dialog, *fields);
      return TRUE;
    case WM_COMMAND: {
      if (!fields)
        return FALSE;
      const int control = LOWORD(wParam);
      if (control == IDC_DSG_CLASS_FILE && HIWORD(wParam) == EN_CHANGE) {
        const std::string typed = DialogText(dialog, IDC_DSG_CLASS_FILE);
        SetDlgItemTextA(dialog, IDC_DSG_CLASS_NAME, (kClassPrefix + typed).c_str());
        // A new class's component name follows the file name while it is typed; an existing one
        // keeps its own. These two fields do not trigger this branch again, as it tests for the
        // file field.
        if (!fields->editing)
          SetDlgItemTextA(dialog, IDC_DSG_CLASS_COMPONENT, typed.c_str());
        return TRUE;
      }
      if (control == IDC_DSG_CLASS_ABSTRACT || control == IDC_DSG_CLASS_ONE_PER_DIAGRAM) {
        EnableInstanceOptions(dialog);
        return TRUE;
      }
      return EndOnOkOrCancel(dialog, control, [&] { return AcceptClassDialog(dialog, *fields); }) ? TRUE : FALSE;
    }
    default:
      return FALSE;
  }
}

// Comparing with IDOK makes a dialog that could not be created count as cancelled.
bool RunClassDialog(HWND owner, ClassDialogFields& fields) {
  return DialogBoxParamA(Designer().instance, MAKEINTRESOURCEA(IDD_DSG_CLASS), owner, ClassDlgProc,
                         reinterpret_cast<LPARAM>(&fields)) == IDOK;
}

void DeriveClass() {
  MainPanelState& panel = Panel();
  CDllDesc* doc = Designer().document.get();
  CElemDesc* base = panel.selectedClass;
  if (!doc || !base)
    return;
  // Looked up before the dialog opens, so that a missing row ends the command before the user has
  // typed anything. The new class's row is inserted below it.
  HTREEITEM baseRow = FindTreeRow(panel.classTree, base);
  if (!baseRow)
    return;
  ClassDialogFields fields;
  fields.caption = tolq::LoadText(IDS_DSG_NEW_CLASS);
  fields.baseName = base->className;
  if (!RunClassDialog(PanelDialogOwner(), fields))
    return;
  std::string controlName, progId;
  CLSID clsid{};
  // Applies when the base itself is the control class; a class derived from a class with a control
  // is not asked for one.
  const bool withControl = base->id == kClassElemObjectUIOcx;
  // Chosen before the class is created, so cancelling here leaves the document unchanged.
  if (withControl && !ChooseOcxControl(PanelDialogOwner(), &controlName, &progId, &clsid))
    return;
  CElemDesc* cls = doc->NewClass(base, doc->NextClassId());
  if (!cls)
    return;
  cls->SetComponentName(fields.componentName);
  cls->SetClassName(fields.className);
  cls->SetCodeFileName(fields.fileName);
  cls->SetComponentFileName(fields.fileName);
  // The mask lets the dialog add its own flags and no others.
  cls->AddFlags(fields.flags & kClassDialogFlags);
  if (withControl) {
    // LoadOcxControl works on an existing record, so the record is created first.
    cls->ocxControl = std::make_unique<COcxTypeInfo>();
    LoadOcxControl(*cls->ocxControl, controlName, progId, clsid);
    // The function reference may be missing; then there is nothing to flag.
    if (CFuncRef* gui = cls->FindFuncRef(kFunctionGuiMessage, kClassElemObjectUI))
      gui->flags |= kRefOnGuiMessage;
  }
  HTREEITEM row = InsertTreeRow(panel.classTree, baseRow, ClassRowText(*cls, ControlBracket::kAfterEdit),
                                kUserClassImage, cls);
  if (row)
    SelectTreeRow(panel.classTree, row);
  UpdateDesignerMenus();
}

void EditClass() {
  MainPanelState& panel = Panel();
  CDllDesc* doc = Designer().document.get();
  CElemDesc* cls = panel.selectedClass;
  // Ids below kFirstUserClassId belong to classes the user may not edit, copy or delete; the same
  // limit is tested in each of these commands.
  if (!doc || !cls || cls->id < kFirstUserClassId)
    return;
  HTREEITEM row = FindTreeRow(panel.classTree, cls);
  const CElemDesc* base = doc->FindClass(cls->baseId);
  if (!row || !base)
    return;
  ClassDialogFields fields;
  fields.caption = tolq::LoadText(IDS_DSG_EDIT_CLASS);
  fields.baseName = base->className;
  fields.componentName = cls->componentName;
  fields.className = cls->className;
  fields.fileName = cls->codeFileName;
  // The complete flags go in, and the dialog changes just the bits of its boxes.
  fields.flags = cls->flags;
  fields.editing = true;
  if (!RunClassDialog(PanelDialogOwner(), fields))
    return;
  // The one file name is passed for both file names. Flags outside the mask come from the class,
  // those inside it from the dialog, so a box the user cleared really clears its flag.
  doc->SetClassProperties(*cls, fields.componentName, fields.className, fields.fileName, fields.fileName,
                          (cls->flags & ~kClassDialogFlags) | (fields.flags & kClassDialogFlags));
  SetTreeRowText(panel.classTree, row, ClassRowText(*cls, ControlBracket::kAfterEdit));
  SendMessageA(panel.classTree, TVM_SORTCHILDREN, 0, 0);
  UpdateDesignerMenus();
}

void CopyClass() {
  MainPanelState& panel = Panel();
  CDllDesc* doc = Designer().document.get();
  if (!doc || !panel.selectedClass || panel.selectedClass->id < kFirstUserClassId ||
      !IsInternalUse(&Designer().settings))
    return;
  ClassIdMap map;
  // A successful copy has the whole tree filled again instead of inserting a single row.
  if (doc->CopyClass(map, *panel.selectedClass, nullptr))
    FillClassTree();
}

// Deletes a class together with the classes below it, the deepest first, so no class is removed
// while one derived from it has a row. The first failure stops the recursion and returns false;
// what was deleted up to then stays deleted.
bool DeleteClassRows(HTREEITEM row) {
  MainPanelState& panel = Panel();
  CDllDesc* doc = Designer().document.get();
  if (!doc || !row)
    return false;
  // The handles are gathered first because deleting a row while walking would break the step to
  // its next sibling.
  std::vector<HTREEITEM> children;
  for (HTREEITEM child = TreeView_GetChild(panel.classTree, row); child;
       child = TreeView_GetNextSibling(panel.classTree, child))
    children.push_back(child);
  for (HTREEITEM child : children)
    if (!DeleteClassRows(child))
      return false;
  auto* cls = static_cast<CElemDesc*>(ItemRecord(panel.classTree, row));
  if (!cls || cls->id < kFirstUserClassId)
    return false;
  // The panel's pointers are cleared before RemoveClass, so that none of them is left pointing to
  // a removed record.
  if (panel.selectedClass == cls)
    panel.selectedClass = nullptr;
  if (panel.currentClass == cls) {
    // The symbol's view is bound to the class: it goes before the class does.
    CloseClassSymbol();
    panel.currentClass = nullptr;
  }
  // The record goes before its row: if the document refuses, the row stays and still shows the
  // class.
  if (!doc->RemoveClass(cls))
    return false;
  return TreeView_DeleteItem(panel.classTree, row) != FALSE;
}

void DeleteClass() {
  MainPanelState& panel = Panel();
  CElemDesc* cls = panel.selectedClass;
  if (!Designer().document || !cls || cls->id < kFirstUserClassId)
    return;
  // Asked once for the class and everything derived from it; DeleteClassRows asks nothing more.
  if (ShowMessageById(IDS_DSG_ASK_DELETE_CLASS, MB_YESNO | MB_ICONQUESTION) != IDYES)
    return;
  HTREEITEM row = FindTreeRow(panel.classTree, cls);
  if (!row)
    return;
  // Read before the deletion, since the row's handle is no longer valid afterwards.
  HTREEITEM parent = TreeView_GetParent(panel.classTree, row);
  DeleteClassRows(row);
  // Cleared whatever DeleteClassRows returned, so the menus are updated without a selection;
  // selecting the parent row comes after that.
  panel.selectedClass = nullptr;
  panel.currentClass = nullptr;
  panel.currentRef = nullptr;
  UpdateDesignerMenus();
  if (parent)
    SelectTreeRow(panel.classTree, parent);
}

}  // namespace tolq::designer
