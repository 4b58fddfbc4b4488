#include "designer/program/FunctionDialogs.h"

#include <string>

#include "Module.h"
#include "designer/DesignerRes.h"
#include "designer/program/DataTypeDialogs.h"
#include "designer/program/DataTypeRules.h"
#include "designer/program/DesignerFrame.h"
#include "designer/program/DesignerMessages.h"
#include "designer/program/DialogFields.h"
#include "designer/program/MainPanel.h"
#include "ide/core/MessageBoxes.h"

namespace tolq::designer {
namespace {

// The format a new function proposes: Integer.
constexpr std::int32_t kProposedFormat = 3;
constexpr const char* kInputPrefix = "IN_";
constexpr const char* kOutputPrefix = "OUT_";

// What dialog 169 edits; the parameters are a working copy handed to the document on OK.
struct IOFunctionFields {
  std::int32_t kind = kIoInput;
  std::string caption;
  std::string name;
  std::string comment;
  std::string pinName;
  const CTypDesc* format = nullptr;
  CPtrList params;
  CTypMemberDesc* selected = nullptr;
  int keptIndex = -1;
  const CFuncRef* edited = nullptr;  // null: a new function
  bool editing = false;

  IOFunctionFields() = default;
  ~IOFunctionFields() { params.RemoveAll(ListItems::kDelete); }
  IOFunctionFields(const IOFunctionFields&) = delete;
  IOFunctionFields& operator=(const IOFunctionFields&) = delete;
  bool Input() const { return kind == kIoInput; }
};

constexpr int kParamControls[] = {IDC_DSG_PARAM_NAME, IDC_DSG_PARAM_COMMENT, IDC_DSG_PARAM_LIST};

// The formats a part may carry: inputs flag 0x2, outputs 0x4; internal ones in the internal mode.
bool UsableFormat(const CTypDesc& type, bool input, bool internalUse) {
  if ((type.formatFlags & kFormatInternal) && !internalUse)
    return false;
  return (type.formatFlags & (input ? kFormatInput : kFormatOutput)) != 0;
}

std::string FormatEntryText(const CTypDesc& type) { return type.typeName + " (" + type.comment + ")"; }

void FillFormats(HWND dialog, bool input) {
  const CDllDesc* doc = Designer().document.get();
  HWND combo = GetDlgItem(dialog, IDC_DSG_FUNCTION_FORMAT);
  SendMessageA(combo, CB_RESETCONTENT, 0, 0);
  const LRESULT fresh = SendMessageA(combo, CB_ADDSTRING, 0,
                                     reinterpret_cast<LPARAM>(tolq::LoadText(IDS_DSG_NEW_FORMAT_ENTRY).c_str()));
  SendMessageA(combo, CB_SETITEMDATA, fresh, 0);
  if (!doc)
    return;
  const bool internalUse = IsInternalUse(&Designer().settings);
  for (const CTypDesc* type : doc->types.As<CTypDesc>())
    if (UsableFormat(*type, input, internalUse)) {
      const LRESULT index =
          SendMessageA(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(FormatEntryText(*type).c_str()));
      SendMessageA(combo, CB_SETITEMDATA, index, reinterpret_cast<LPARAM>(type));
    }
}

int FindFormatEntry(HWND dialog, const CTypDesc* type) {
  if (!type)
    return -1;
  HWND combo = GetDlgItem(dialog, IDC_DSG_FUNCTION_FORMAT);
  const int count = static_cast<int>(SendMessageA(combo, CB_GETCOUNT, 0, 0));
  for (int index = 0; index < count; ++index)
    if (reinterpret_cast<const CTypDesc*>(SendMessageA(combo, CB_GETITEMDATA, index, 0)) == type)
      return index;
  return -1;
}

const CTypDesc* SelectedFormat(HWND dialog) {
  HWND combo = GetDlgItem(dialog, IDC_DSG_FUNCTION_FORMAT);
  const LRESULT index = SendMessageA(combo, CB_GETCURSEL, 0, 0);
  if (index == CB_ERR)
    return nullptr;
  const LRESULT data = SendMessageA(combo, CB_GETITEMDATA, index, 0);
  return data == CB_ERR ? nullptr : reinterpret_cast<const CTypDesc*>(data);
}

std::string ParamEntry(const CTypMemberDesc& param) {
  const CDllDesc* doc = Designer().document.get();
  const CTypDesc* type = doc ? doc->FindType(param.typeOrValue) : nullptr;
  return ParamEntryText(type ? type->typeName : std::string(), param.name, param.comment);
}

void EnableParamControls(HWND dialog, bool enabled) {
  for (int control : kParamControls)
    EnableWindow(GetDlgItem(dialog, control), enabled);
}

void ClearParamControls(HWND dialog, IOFunctionFields& fields) {
  SetDlgItemTextA(dialog, IDC_DSG_PARAM_NAME, "");
  SetDlgItemTextA(dialog, IDC_DSG_PARAM_COMMENT, "");
  SendDlgItemMessageA(dialog, IDC_DSG_PARAM_LIST, LB_RESETCONTENT, 0, 0);
  EnableParamControls(dialog, false);
  fields.selected = nullptr;
  fields.keptIndex = -1;
}

void OnParamPicked(HWND dialog, IOFunctionFields& fields) {
  const int index = static_cast<int>(SendDlgItemMessageA(dialog, IDC_DSG_PARAM_LIST, LB_GETCURSEL, 0, 0));
  if (index < 0)
    return;
  fields.keptIndex = index;
  const LRESULT length = SendDlgItemMessageA(dialog, IDC_DSG_PARAM_LIST, LB_GETTEXTLEN, index, 0);
  std::string entry(length > 0 ? static_cast<std::size_t>(length) + 1 : 1, '\0');
  SendDlgItemMessageA(dialog, IDC_DSG_PARAM_LIST, LB_GETTEXT, index, reinterpret_cast<LPARAM>(entry.data()));
  entry.resize(length > 0 ? static_cast<std::size_t>(length) : 0);
  const StructEntry split = SplitParamEntry(entry);
  SetDlgItemTextA(dialog, IDC_DSG_PARAM_NAME, split.name.c_str());
  SetDlgItemTextA(dialog, IDC_DSG_PARAM_COMMENT, split.comment.c_str());
  fields.selected = nullptr;
  for (CTypMemberDesc* param : fields.params.As<CTypMemberDesc>())
    if (!fields.selected && param->name == split.name)
      fields.selected = param;
}

// The list box from the working list; the first entry selected as a click would.
void ShowParams(HWND dialog, IOFunctionFields& fields) {
  SendDlgItemMessageA(dialog, IDC_DSG_PARAM_LIST, LB_RESETCONTENT, 0, 0);
  for (const CTypMemberDesc* param : fields.params.As<CTypMemberDesc>())
    SendDlgItemMessageA(dialog, IDC_DSG_PARAM_LIST, LB_ADDSTRING, 0,
                        reinterpret_cast<LPARAM>(ParamEntry(*param).c_str()));
  if (fields.params.Count() == 0)
    return;
  EnableParamControls(dialog, true);
  SendDlgItemMessageA(dialog, IDC_DSG_PARAM_LIST, LB_SETCURSEL, 0, 0);
  OnParamPicked(dialog, fields);
}

void RebuildParams(HWND dialog, IOFunctionFields& fields, const CTypDesc& format) {
  format.BuildParamList(fields.Input() ? ParamSide::kInputOfInput : ParamSide::kOutputOfOutput, fields.params);
  ShowParams(dialog, fields);
}

// A field of the selected parameter lost the focus: the parameter takes it, its entry follows.
void TakeParamField(HWND dialog, IOFunctionFields& fields, int control) {
  if (!fields.selected || fields.keptIndex < 0)
    return;
  const std::string text = DialogText(dialog, control);
  if (control == IDC_DSG_PARAM_NAME)
    fields.selected->name = text;
  else
    fields.selected->comment = text;
  SendDlgItemMessageA(dialog, IDC_DSG_PARAM_LIST, LB_DELETESTRING, fields.keptIndex, 0);
  SendDlgItemMessageA(dialog, IDC_DSG_PARAM_LIST, LB_INSERTSTRING, fields.keptIndex,
                      reinterpret_cast<LPARAM>(ParamEntry(*fields.selected).c_str()));
  SendDlgItemMessageA(dialog, IDC_DSG_PARAM_LIST, LB_SETCURSEL, fields.keptIndex, 0);
}

void OnFormatPicked(HWND dialog, IOFunctionFields& fields) {
  ClearParamControls(dialog, fields);
  const CTypDesc* format = SelectedFormat(dialog);
  if (!format) {
    // "<Neues Format>": a type made on the spot becomes the format.
    CTypDesc* made = NewDataType(dialog);
    SetFocus(GetDlgItem(dialog, IDC_DSG_FUNCTION_FORMAT));
    FillFormats(dialog, fields.Input());
    const int index = FindFormatEntry(dialog, made);
    SendDlgItemMessageA(dialog, IDC_DSG_FUNCTION_FORMAT, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
    EnableWindow(GetDlgItem(dialog, IDOK), index >= 0);
    if (index < 0)
      return;
    format = made;
  }
  RebuildParams(dialog, fields, *format);
  EnableWindow(GetDlgItem(dialog, IDOK), TRUE);
}

void InitIOFunctionDialog(HWND dialog, IOFunctionFields& fields) {
  CenterWindowOn(dialog, Designer().frame ? Designer().frame : GetParent(dialog));
  SetWindowTextA(dialog, fields.caption.c_str());
  LimitDialogFields(dialog, {IDC_DSG_FUNCTION_NAME, IDC_DSG_FUNCTION_COMMENT, IDC_DSG_FUNCTION_PIN,
                             IDC_DSG_PARAM_NAME, IDC_DSG_PARAM_COMMENT});
  SetDlgItemTextA(dialog, IDC_DSG_FUNCTION_COMMENT, fields.comment.c_str());
  SetDlgItemTextA(dialog, IDC_DSG_FUNCTION_NAME, fields.name.c_str());
  SetDlgItemTextA(dialog, IDC_DSG_FUNCTION_PIN, fields.pinName.c_str());
  const bool input = fields.Input();
  SetDlgItemTextA(dialog, IDC_DSG_FUNCTION_PIN_LABEL,
                  tolq::LoadText(input ? IDS_DSG_INPUT_PIN_LABEL : IDS_DSG_OUTPUT_PIN_LABEL).c_str());
  SetDlgItemTextA(dialog, IDC_DSG_FUNCTION_FORMAT_LABEL,
                  tolq::LoadText(input ? IDS_DSG_INPUT_FORMAT_LABEL : IDS_DSG_OUTPUT_FORMAT_LABEL).c_str());
  FillFormats(dialog, input);
  ClearParamControls(dialog, fields);
  const int index = FindFormatEntry(dialog, fields.format);
  SendDlgItemMessageA(dialog, IDC_DSG_FUNCTION_FORMAT, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
  if (index >= 0 && !fields.editing)
    fields.format->BuildParamList(input ? ParamSide::kInputOfInput : ParamSide::kOutputOfOutput, fields.params);
  ShowParams(dialog, fields);
}

bool AcceptIOFunctionDialog(HWND dialog, IOFunctionFields& fields) {
  fields.comment = DialogText(dialog, IDC_DSG_FUNCTION_COMMENT);
  fields.name = DialogText(dialog, IDC_DSG_FUNCTION_NAME);
  fields.pinName = DialogText(dialog, IDC_DSG_FUNCTION_PIN);
  fields.format = SelectedFormat(dialog);
  if (fields.format && (fields.format->formatFlags & kFormatMemberType) && fields.selected) {
    const std::string param = DialogText(dialog, IDC_DSG_PARAM_NAME);
    if (const UINT message = ValidateParamName(fields.selected->number, param, fields.params, nullptr)) {
      ShowMessageById(message, MB_OK | MB_ICONERROR);
      SetFocus(GetDlgItem(dialog, IDC_DSG_PARAM_NAME));
      return false;
    }
  }
  const CDllDesc* doc = Designer().document.get();
  const CElemDesc* cls = Panel().currentClass;
  if (doc && cls) {
    if (const UINT message = ValidateFunctionName(*doc, *cls, fields.name, fields.edited)) {
      ShowMessageById(message, MB_OK | MB_ICONERROR);
      SetFocus(GetDlgItem(dialog, IDC_DSG_FUNCTION_NAME));
      return false;
    }
  }
  return true;
}

bool RunIOFunctionDialog(IOFunctionFields& fields) {
  return DialogBoxParamA(Designer().instance, MAKEINTRESOURCEA(IDD_DSG_IO_FUNCTION), PanelDialogOwner(),
                         IOFunctionDlgProc, reinterpret_cast<LPARAM>(&fields)) == IDOK;
}

// The function's pin name is also the name its references show on the symbol.
void NamePins(CDllDesc& doc, const CIODesc& function, const std::string& pinName) {
  for (CElemDesc* cls : doc.classes.As<CElemDesc>())
    if (CFuncRef* ref = cls->FindFuncRef(function.functionId, function.classId))
      (function.kind == kIoInput ? ref->inputName : ref->outputName) = pinName;
}

}  // namespace

INT_PTR CALLBACK IOFunctionDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG)
    SetWindowLongPtrA(dialog, DWLP_USER, lParam);
  auto* fields = reinterpret_cast<IOFunctionFields*>(GetWindowLongPtrA(dialog, DWLP_USER));
  if (!fields)
    return FALSE;
  if (message == WM_INITDIALOG) {
    InitIOFunctionDialog(dialog, *fields);
    return TRUE;
  }
  if (message != WM_COMMAND)
    return FALSE;
  const int control = LOWORD(wParam);
  const int code = HIWORD(wParam);
  switch (control) {
    case IDC_DSG_PARAM_LIST:
      if (code == LBN_SELCHANGE)
        OnParamPicked(dialog, *fields);
      return TRUE;
    case IDC_DSG_FUNCTION_FORMAT:
      if (code == CBN_SELCHANGE)
        OnFormatPicked(dialog, *fields);
      return TRUE;
    case IDC_DSG_PARAM_NAME:
    case IDC_DSG_PARAM_COMMENT:
      if (code == EN_KILLFOCUS)
        TakeParamField(dialog, *fields, control);
      return TRUE;
    case IDOK:
      if (AcceptIOFunctionDialog(dialog, *fields))
        EndDialog(dialog, IDOK);
      return TRUE;
    case IDCANCEL:
      EndDialog(dialog, 0);
      return TRUE;
    default:
      return FALSE;
  }
}

CIODesc* NewIOFunction(std::int32_t kind) {
  CDllDesc* doc = Designer().document.get();
  CElemDesc* cls = Panel().currentClass;
  if (!doc || !cls || (kind != kIoInput && kind != kIoOutput))
    return nullptr;
  IOFunctionFields fields;
  fields.kind = kind;
  fields.format = doc->FindType(kProposedFormat);
  fields.name = kind == kIoInput ? kInputPrefix : kOutputPrefix;
  fields.caption = tolq::LoadText(kind == kIoInput ? IDS_DSG_NEW_INPUT_FUNCTION : IDS_DSG_NEW_OUTPUT_FUNCTION);
  if (!RunIOFunctionDialog(fields) || !fields.format)
    return nullptr;
  const CTypDesc* format = doc->FindTypeByName(fields.format->typeName);
  if (!format)
    return nullptr;
  CIODesc* function = doc->NewIODesc(*cls, cls->NextFunctionId());
  if (!function)
    return nullptr;
  function->functionName = fields.name;
  function->comment = fields.comment;
  function->kind = kind;
  if (kind == kIoInput) {
    function->inputFormat = format->id;
    function->legacyInputName = fields.pinName;
    CopyMemberList(fields.params, function->inputParams);
  } else {
    function->outputFormat = format->id;
    function->legacyOutputName = fields.pinName;
    CopyMemberList(fields.params, function->outputParams);
  }
  NamePins(*doc, *function, fields.pinName);
  return function;
}

bool EditIOFunction(CIODesc& function) {
  CDllDesc* doc = Designer().document.get();
  if (!doc)
    return false;
  const bool input = function.kind == kIoInput;
  IOFunctionFields fields;
  fields.kind = input ? kIoInput : kIoOutput;
  fields.name = function.functionName;
  fields.comment = function.comment;
  fields.format = doc->FindType(input ? function.inputFormat : function.outputFormat);
  fields.caption = tolq::LoadText(input ? IDS_DSG_INPUT_PREFIX : IDS_DSG_OUTPUT_PREFIX) + function.functionName +
                   tolq::LoadText(IDS_DSG_MENU_EDIT);
  fields.pinName = input ? function.legacyInputName : function.legacyOutputName;
  CopyMemberList(input ? function.inputParams : function.outputParams, fields.params);
  if (!fields.format)
    return false;
  fields.editing = true;
  fields.edited = Panel().currentRef;
  if (!RunIOFunctionDialog(fields) || !fields.format)
    return true;
  const CTypDesc* format = doc->FindTypeByName(fields.format->typeName);
  if (!format)
    return true;
  CIODesc edited;
  edited.CopyFrom(function);
  edited.comment = fields.comment;
  edited.functionName = fields.name;
  if (input) {
    edited.legacyInputName = fields.pinName;
    edited.inputFormat = format->id;
    CopyMemberList(fields.params, edited.inputParams);
  } else {
    edited.legacyOutputName = fields.pinName;
    edited.outputFormat = format->id;
    CopyMemberList(fields.params, edited.outputParams);
  }
  doc->UpdateIODesc(function, edited);
  NamePins(*doc, function, fields.pinName);
  return true;
}

void EditFunction() {
  CDllDesc* doc = Designer().document.get();
  const MainPanelState& panel = Panel();
  if (!doc || !panel.currentClass || !panel.currentRef)
    return;
  CIODesc* function = doc->FindIODescRecord(panel.currentRef->classId, panel.currentRef->functionId);
  if (!function)
    return;
  if (function->kind & (kIoInput | kIoOutput))
    EditIOFunction(*function);
}

bool DeleteFunction() {
  CDllDesc* doc = Designer().document.get();
  MainPanelState& panel = Panel();
  if (!doc || !panel.currentClass || !panel.currentRef || panel.currentRef->classId != panel.currentClass->id)
    return false;
  const std::int32_t functionId = panel.currentRef->functionId;
  panel.currentRef = nullptr;  // removed with its function
  return doc->RemoveIODesc(*panel.currentClass, functionId);
}

}  // namespace tolq::designer
