/*
 * Creates, edits and deletes the functions of the class selected in the main panel. For a new or
 * edited function, FunctionFields is filled first and its address passed to a modal dialog; both
 * dialog procedures share FunctionDialogMessage, which works on one or two FunctionPart entries.
 * Parameter edits go to the parts' own lists. After OK, FindFormats looks the formats up again,
 * TakeFields fills the function record and NamePins carries the pin names to the references, in
 * that order. The document comes from Designer(), the current class and reference from Panel().
 */
#include "designer/program/FunctionDialogs.h"

#include <array>
#include <string>

#include "framework/Module.h"
#include "designer/DesignerRes.h"
#include "designer/ocx/OcxInterfaceBrowser.h"
#include "designer/program/ClassSymbol.h"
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
// Formats a client or server function's input may not carry.
constexpr std::int32_t kComputeFormat = -3;
constexpr std::int32_t kSendFormat = -4;

// The controls of one part of a function dialog: the format list, the pin name, the selected
// parameter's name and comment, the parameter list.
struct PartControls {
  int format;
  int pin;
  int paramName;
  int paramComment;
  int list;
};
constexpr PartControls kIoPart{IDC_DSG_FUNCTION_FORMAT, IDC_DSG_FUNCTION_PIN, IDC_DSG_PARAM_NAME,
                               IDC_DSG_PARAM_COMMENT, IDC_DSG_PARAM_LIST};
constexpr PartControls kCallInputPart{IDC_DSG_CALL_INPUT_FORMAT, IDC_DSG_CALL_INPUT_PIN, IDC_DSG_CALL_INPUT_NAME,
                                      IDC_DSG_CALL_INPUT_COMMENT, IDC_DSG_CALL_INPUT_LIST};
constexpr PartControls kCallOutputPart{IDC_DSG_CALL_OUTPUT_FORMAT, IDC_DSG_CALL_OUTPUT_PIN, IDC_DSG_CALL_OUTPUT_NAME,
                                       IDC_DSG_CALL_OUTPUT_COMMENT, IDC_DSG_CALL_OUTPUT_LIST};

// One part of a function: its format, pin name and a working copy of its parameters.
struct FunctionPart {
  PartControls controls{};
  bool input = true;
  ParamSide side = ParamSide::kInputOfInput;
  std::string pinName;
  // Points at a type of the document and is not owned by the part; it is looked up again by name
  // once the dialog has ended.
  const CTypDesc* format = nullptr;
  // Owned by the part, whose destructor deletes the records.
  CPtrList params;
  // Points into params, so it has to be cleared before that list is rebuilt.
  CTypMemberDesc* selected = nullptr;
  // The list box position of the selected parameter, set together with it; -1 when nothing is
  // selected.
  int keptIndex = -1;
  // Whether the part has a format; OK stays disabled until this holds for each part in use.
  bool chosen = false;

  FunctionPart() = default;
  ~FunctionPart() { params.RemoveAll(ListItems::kDelete); }
  // Copying is ruled out because the destructor deletes the listed records: two parts with the
  // same pointers would delete them twice.
  FunctionPart(const FunctionPart&) = delete;
  FunctionPart& operator=(const FunctionPart&) = delete;
};

// What a function dialog edits: an input or output function has one part, a client or server
// function two (input, then output).
struct FunctionFields {
  std::int32_t kind = kIoInput;
  std::string caption;
  std::string name;
  std::string comment;
  std::array<FunctionPart, 2> parts;
  // Loops run to this count, since the second part stays at its defaults for an input or output
  // function.
  int partCount = 1;
  const CFuncRef* edited = nullptr;  // null: a new function
  // Set when the parameters were copied from an existing function, so that the dialog does not
  // build them anew from the format.
  bool editing = false;

  // Compares the whole value, so kind must hold exactly one kind and no combination of bits.
  bool Call() const { return kind == kIoServer || kind == kIoClient; }
};

// The parts as the function's kind lays them out.
void SetUpParts(FunctionFields& fields) {
  if (!fields.Call()) {
    FunctionPart& part = fields.parts[0];
    part.controls = kIoPart;
    part.input = fields.kind == kIoInput;
    part.side = part.input ? ParamSide::kInputOfInput : ParamSide::kOutputOfOutput;
    fields.partCount = 1;
    return;
  }
  fields.parts[0].controls = kCallInputPart;
  fields.parts[0].input = true;
  fields.parts[0].side = ParamSide::kInputOfCall;
  fields.parts[1].controls = kCallOutputPart;
  fields.parts[1].input = false;
  fields.parts[1].side = ParamSide::kOutputOfCall;
  fields.partCount = 2;
}

// Inputs carry formats with flag 0x2 (a call's input neither Compute nor Send), outputs 0x4;
// internal formats only in the internal mode.
bool UsableFormat(const CTypDesc& type, bool input, bool call, bool internalUse) {
  if ((type.formatFlags & kFormatInternal) && !internalUse)
    return false;
  // Only a call's input leaves these two out; its output and a plain input function may still
  // offer them if their flags allow it.
  if (input && call && (type.id == kComputeFormat || type.id == kSendFormat))
    return false;
  return (type.formatFlags & (input ? kFormatInput : kFormatOutput)) != 0;
}

std::string FormatEntryText(const CTypDesc& type) { return type.typeName + " (" + type.comment + ")"; }

// Each entry carries its type's pointer as item data, and the entry for a new format carries 0.
// The data is set at the index CB_ADDSTRING returns, because a sorted list does not put a new
// string at its end. The refill drops the selection, so the caller has to set it again.
void FillFormats(HWND dialog, const FunctionPart& part, bool call) {
  const CDllDesc* doc = Designer().document.get();
  HWND combo = GetDlgItem(dialog, part.controls.format);
  SendMessageA(combo, CB_RESETCONTENT, 0, 0);
  const LRESULT fresh = SendMessageA(combo, CB_ADDSTRING, 0,
                                     reinterpret_cast<LPARAM>(tolq::LoadText(IDS_DSG_NEW_FORMAT_ENTRY).c_str()));
  SendMessageA(combo, CB_SETITEMDATA, fresh, 0);
  if (!doc)
    return;
  const bool internalUse = IsInternalUse(&Designer().settings);
  for (const CTypDesc* type : doc->types.As<CTypDesc>())
    if (UsableFormat(*type, part.input, call, internalUse)) {
      const LRESULT index =
          SendMessageA(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(FormatEntryText(*type).c_str()));
      SendMessageA(combo, CB_SETITEMDATA, index, reinterpret_cast<LPARAM>(type));
    }
}

// Compares the stored pointers, not the texts. A null type returns -1 at once, as it would
// otherwise match the entry for a new format, whose data is 0. Passed on to CB_SETCURSEL, -1
// clears the selection.
int FindFormatEntry(HWND dialog, const FunctionPart& part, const CTypDesc* type) {
  if (!type)
    return -1;
  HWND combo = GetDlgItem(dialog, part.controls.format);
  const int count = static_cast<int>(SendMessageA(combo, CB_GETCOUNT, 0, 0));
  for (int index = 0; index < count; ++index)
    if (reinterpret_cast<const CTypDesc*>(SendMessageA(combo, CB_GETITEMDATA, index, 0)) == type)
      return index;
  return -1;
}

// Null stands both for no selection and for the entry for a new format; OnFormatPicked treats the
// two alike.
const CTypDesc* SelectedFormat(HWND dialog, const FunctionPart& part) {
  HWND combo = GetDlgItem(dialog, part.controls.format);
  const LRESULT index = SendMessageA(combo, CB_GETCURSEL, 0, 0);
  if (index == CB_ERR)
    return nullptr;
  const LRESULT data = SendMessageA(combo, CB_GETITEMDATA, index, 0);
  return data == CB_ERR ? nullptr : reinterpret_cast<const CTypDesc*>(data);
}

std::string ParamEntry(const CTypMemberDesc& param) {
  const CDllDesc* doc = Designer().document.get();
  // A parameter whose type is not found still gets an entry, with an empty type name.
  const CTypDesc* type = doc ? doc->FindType(param.typeOrValue) : nullptr;
  return ParamEntryText(type ? type->typeName : std::string(), param.name, param.comment);
}

void EnableParamControls(HWND dialog, const FunctionPart& part, bool enabled) {
  for (int control : {part.controls.paramName, part.controls.paramComment, part.controls.list})
    EnableWindow(GetDlgItem(dialog, control), enabled);
}

// Empties the controls and forgets the selection but leaves the part's parameter list alone. With
// no selection, TakeParamFields does nothing, so a list rebuilt afterwards is not written through
// an old pointer.
void ClearParamControls(HWND dialog, FunctionPart& part) {
  SetDlgItemTextA(dialog, part.controls.paramName, "");
  SetDlgItemTextA(dialog, part.controls.paramComment, "");
  SendDlgItemMessageA(dialog, part.controls.list, LB_RESETCONTENT, 0, 0);
  EnableParamControls(dialog, part, false);
  part.selected = nullptr;
  part.keptIndex = -1;
}

void OnParamPicked(HWND dialog, FunctionPart& part) {
  const int index = static_cast<int>(SendDlgItemMessageA(dialog, part.controls.list, LB_GETCURSEL, 0, 0));
  // With nothing selected the call returns -1, and the former choice stays.
  if (index < 0)
    return;
  part.keptIndex = index;
  const LRESULT length = SendDlgItemMessageA(dialog, part.controls.list, LB_GETTEXTLEN, index, 0);
  // LB_GETTEXT also writes a terminating zero: an entry of 12 characters needs 13 bytes and is cut
  // back to 12 afterwards.
  std::string entry(length > 0 ? static_cast<std::size_t>(length) + 1 : 1, '\0');
  SendDlgItemMessageA(dialog, part.controls.list, LB_GETTEXT, index, reinterpret_cast<LPARAM>(entry.data()));
  entry.resize(length > 0 ? static_cast<std::size_t>(length) : 0);
  const StructEntry split = SplitParamEntry(entry);
  SetDlgItemTextA(dialog, part.controls.paramName, split.name.c_str());
  SetDlgItemTextA(dialog, part.controls.paramComment, split.comment.c_str());
  part.selected = nullptr;
  // The record is found by the name in the entry, not by its position; of several with that name
  // the first is taken.
  for (CTypMemberDesc* param : part.params.As<CTypMemberDesc>())
    if (!part.selected && param->name == split.name)
      part.selected = param;
}

// The list box from the working list; the first entry selected as a click would.
void ShowParams(HWND dialog, FunctionPart& part) {
  SendDlgItemMessageA(dialog, part.controls.list, LB_RESETCONTENT, 0, 0);
  for (const CTypMemberDesc* param : part.params.As<CTypMemberDesc>())
    SendDlgItemMessageA(dialog, part.controls.list, LB_ADDSTRING, 0,
                        reinterpret_cast<LPARAM>(ParamEntry(*param).c_str()));
  // An empty list leaves the parameter fields as they are, which is disabled after
  // ClearParamControls.
  if (part.params.Count() == 0)
    return;
  EnableParamControls(dialog, part, true);
  SendDlgItemMessageA(dialog, part.controls.list, LB_SETCURSEL, 0, 0);
  // LB_SETCURSEL sends no LBN_SELCHANGE, so the handler has to be called here to fill the fields.
  OnParamPicked(dialog, part);
}

// A field of the selected parameter lost the focus: the parameter takes both fields, its entry
// follows.
void TakeParamFields(HWND dialog, FunctionPart& part) {
  if (!part.selected || part.keptIndex < 0)
    return;
  part.selected->name = DialogText(dialog, part.controls.paramName);
  part.selected->comment = DialogText(dialog, part.controls.paramComment);
  // A list box cannot change an entry's text, so the entry is deleted and inserted at the same
  // index. LB_INSERTSTRING does not sort, which keeps keptIndex valid; the deletion drops the
  // selection, which is therefore set again.
  SendDlgItemMessageA(dialog, part.controls.list, LB_DELETESTRING, part.keptIndex, 0);
  SendDlgItemMessageA(dialog, part.controls.list, LB_INSERTSTRING, part.keptIndex,
                      reinterpret_cast<LPARAM>(ParamEntry(*part.selected).c_str()));
  SendDlgItemMessageA(dialog, part.controls.list, LB_SETCURSEL, part.keptIndex, 0);
}

void EnableOk(HWND dialog, const FunctionFields& fields) {
  bool chosen = true;
  // Both parts of a client or server function need a format: with only the input chosen, OK stays
  // disabled.
  for (int index = 0; index < fields.partCount; ++index)
    chosen = chosen && fields.parts[index].chosen;
  EnableWindow(GetDlgItem(dialog, IDOK), chosen);
}

void OnFormatPicked(HWND dialog, FunctionFields& fields, FunctionPart& part) {
  // The old parameters leave the controls first; if no format results below, the fields stay empty
  // and disabled.
  ClearParamControls(dialog, part);
  const CTypDesc* format = SelectedFormat(dialog, part);
  if (!format) {
    // "<Neues Format>": a type made on the spot becomes the format; every list is refilled,
    // the others keep their choice.
    CTypDesc* made = NewDataType(dialog);
    SetFocus(GetDlgItem(dialog, part.controls.format));
    if (made && Designer().document)
      RegisterSymbolFormat(*Designer().document, *made);
    for (int index = 0; index < fields.partCount; ++index) {
      FunctionPart& each = fields.parts[index];
      // The choice of the other part has to be read before FillFormats, which empties its list. If
      // no type was made, this part ends with no selection.
      const CTypDesc* kept = &each == &part ? made : SelectedFormat(dialog, each);
      FillFormats(dialog, each, fields.Call());
      SendDlgItemMessageA(dialog, each.controls.format, CB_SETCURSEL,
                          static_cast<WPARAM>(FindFormatEntry(dialog, each, kept)), 0);
    }
    // A new type may be missing from this part's list, for example one without the input flag made
    // from an input part. It then counts as no choice, and OK stays disabled.
    format = made && FindFormatEntry(dialog, part, made) >= 0 ? made : nullptr;
  }
  part.chosen = format != nullptr;
  if (format) {
    format->BuildParamList(part.side, part.params);
    ShowParams(dialog, part);
  }
  EnableOk(dialog, fields);
}

void InitFunctionDialog(HWND dialog, FunctionFields& fields) {
  CenterWindowOn(dialog, Designer().frame ? Designer().frame : GetParent(dialog));
  SetWindowTextA(dialog, fields.caption.c_str());
  LimitDialogFields(dialog, {IDC_DSG_FUNCTION_NAME, IDC_DSG_FUNCTION_COMMENT});
  SetDlgItemTextA(dialog, IDC_DSG_FUNCTION_COMMENT, fields.comment.c_str());
  SetDlgItemTextA(dialog, IDC_DSG_FUNCTION_NAME, fields.name.c_str());
  // The dialog for input and output functions serves two kinds, so its labels are set by the kind.
  if (!fields.Call()) {
    const bool input = fields.kind == kIoInput;
    SetDlgItemTextA(dialog, IDC_DSG_FUNCTION_PIN_LABEL,
                    tolq::LoadText(input ? IDS_DSG_INPUT_PIN_LABEL : IDS_DSG_OUTPUT_PIN_LABEL).c_str());
    SetDlgItemTextA(dialog, IDC_DSG_FUNCTION_FORMAT_LABEL,
                    tolq::LoadText(input ? IDS_DSG_INPUT_FORMAT_LABEL : IDS_DSG_OUTPUT_FORMAT_LABEL).c_str());
  }
  for (int index = 0; index < fields.partCount; ++index) {
    FunctionPart& part = fields.parts[index];
    LimitDialogFields(dialog, {part.controls.pin, part.controls.paramName, part.controls.paramComment});
    SetDlgItemTextA(dialog, part.controls.pin, part.pinName.c_str());
    FillFormats(dialog, part, fields.Call());
    ClearParamControls(dialog, part);
    // An edited function's format may not be offered, such as an internal one outside the internal
    // mode. The entry is then -1, nothing is selected, and OK waits for a new choice.
    const int entry = FindFormatEntry(dialog, part, part.format);
    SendDlgItemMessageA(dialog, part.controls.format, CB_SETCURSEL, static_cast<WPARAM>(entry), 0);
    part.chosen = entry >= 0;
    // An edited function brings its own parameters; building them from the format here would lose
    // their names and comments.
    if (part.chosen && !fields.editing)
      part.format->BuildParamList(part.side, part.params);
    ShowParams(dialog, part);
  }
  EnableOk(dialog, fields);
}

// Runs on OK and returns false to keep the dialog open, after a message and with the focus in the
// field at fault. The parameter names are checked before the function's name, and the parameter
// records take the typed text only when both checks have passed.
bool AcceptFunctionDialog(HWND dialog, FunctionFields& fields) {
  fields.comment = DialogText(dialog, IDC_DSG_FUNCTION_COMMENT);
  fields.name = DialogText(dialog, IDC_DSG_FUNCTION_NAME);
  for (int index = 0; index < fields.partCount; ++index) {
    FunctionPart& part = fields.parts[index];
    part.pinName = DialogText(dialog, part.controls.pin);
    part.format = SelectedFormat(dialog, part);
  }
  for (int index = 0; index < fields.partCount; ++index) {
    FunctionPart& part = fields.parts[index];
    // Only a format with the member type flag and a selected parameter has a name to check.
    if (!part.format || !(part.format->formatFlags & kFormatMemberType) || !part.selected)
      continue;
    // 1 - index is the other of the two parts, 1 for 0 and 0 for 1; a function with one part has
    // no other list to pass.
    const CPtrList* other = fields.partCount > 1 ? &fields.parts[1 - index].params : nullptr;
    const std::string param = DialogText(dialog, part.controls.paramName);
    // The check returns the id of the message to show, or 0 when the name is accepted.
    if (const UINT message = ValidateParamName(part.selected->number, param, part.params, other)) {
      ShowMessageById(message, MB_OK | MB_ICONERROR);
      SetFocus(GetDlgItem(dialog, part.controls.paramName));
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
  // What was typed for the selected parameters counts even when their fields kept the focus.
  for (int index = 0; index < fields.partCount; ++index)
    TakeParamFields(dialog, fields.parts[index]);
  return true;
}

INT_PTR FunctionDialogMessage(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* fields = DialogState<FunctionFields>(dialog, message, lParam);
  // Windows sends some messages before WM_INITDIALOG, when no record is stored yet; they get the
  // default handling.
  if (!fields)
    return FALSE;
  if (message == WM_INITDIALOG) {
    InitFunctionDialog(dialog, *fields);
    return TRUE;
  }
  if (message != WM_COMMAND)
    return FALSE;
  const int control = LOWORD(wParam);
  const int code = HIWORD(wParam);
  // The control ids come from the parts, so one handler serves both dialogs and the input and
  // output halves of a call.
  for (int index = 0; index < fields->partCount; ++index) {
    FunctionPart& part = fields->parts[index];
    if (control == part.controls.list) {
      if (code == LBN_SELCHANGE)
        OnParamPicked(dialog, part);
      return TRUE;
    }
    if (control == part.controls.format) {
      if (code == CBN_SELCHANGE)
        OnFormatPicked(dialog, *fields, part);
      return TRUE;
    }
    // Only the loss of focus stores the text. Other notifications, such as the EN_CHANGE caused by
    // filling the fields, are ignored, so filling them does not write back to the record.
    if (control == part.controls.paramName || control == part.controls.paramComment) {
      if (code == EN_KILLFOCUS)
        TakeParamFields(dialog, part);
      return TRUE;
    }
  }
  return EndOnOkOrCancel(dialog, control, [&] { return AcceptFunctionDialog(dialog, *fields); }) ? TRUE : FALSE;
}

bool RunFunctionDialog(FunctionFields& fields) {
  const bool call = fields.Call();
  // The dialog is modal, so the caller's record outlives it. Cancel returns 0 and a dialog that
  // cannot be made 0 or -1; only IDOK counts as accepted.
  return DialogBoxParamA(Designer().instance, MAKEINTRESOURCEA(call ? IDD_DSG_CALL_FUNCTION : IDD_DSG_IO_FUNCTION),
                         PanelDialogOwner(), call ? ClientServerDlgProc : IOFunctionDlgProc,
                         reinterpret_cast<LPARAM>(&fields)) == IDOK;
}

// The function's pin names are also the names its references show on the symbol.
void NamePins(CDllDesc& doc, const CIODesc& function) {
  // A client or server function passes both tests, so both of its pin names are carried over.
  const bool in = function.kind != kIoOutput;
  const bool out = function.kind != kIoInput;
  // Classes other than the function's own may refer to it, so the whole document is searched.
  for (CElemDesc* cls : doc.classes.As<CElemDesc>())
    if (CFuncRef* ref = cls->FindFuncRef(function.functionId, function.classId)) {
      if (in)
        ref->inputName = function.legacyInputName;
      if (out)
        ref->outputName = function.legacyOutputName;
    }
}

// The parts' formats found again by name after the dialog; false when one is missing.
bool FindFormats(const CDllDesc& doc, FunctionFields& fields) {
  for (int index = 0; index < fields.partCount; ++index) {
    FunctionPart& part = fields.parts[index];
    part.format = part.format ? doc.FindTypeByName(part.format->typeName) : nullptr;
    if (!part.format)
      return false;
  }
  return true;
}

// The fields into a function record: name, comment and each part's format, pin name and
// parameters.
void TakeFields(const FunctionFields& fields, CIODesc& function) {
  function.functionName = fields.name;
  function.comment = fields.comment;
  // Only the sides that have a part are written: an input function keeps the record's output
  // fields as they were. The formats are used without a test, so FindFormats must have succeeded
  // before.
  for (int index = 0; index < fields.partCount; ++index) {
    const FunctionPart& part = fields.parts[index];
    if (part.input) {
      function.inputFormat = part.format->id;
      function.legacyInputName = part.pinName;
      CopyMemberList(part.params, function.inputParams);
    } else {
      function.outputFormat = part.format->id;
      function.legacyOutputName = part.pinName;
      CopyMemberList(part.params, function.outputParams);
    }
  }
}

CIODesc* NewFunction(FunctionFields& fields) {
  CDllDesc* doc = Designer().document.get();
  CElemDesc* cls = Panel().currentClass;
  // The order matters: the function record is made only after OK and once the formats have been
  // found, so a cancelled dialog adds no function.
  if (!doc || !cls || !RunFunctionDialog(fields) || !FindFormats(*doc, fields))
    return nullptr;
  CIODesc* function = doc->NewIODesc(*cls, cls->NextFunctionId());
  if (!function)
    return nullptr;
  // The kind has to be set before NamePins, which decides by it which pin names to carry over.
  function->kind = fields.kind;
  TakeFields(fields, *function);
  NamePins(*doc, *function);
  return function;
}

}  // namespace

INT_PTR CALLBACK IOFunctionDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  return FunctionDialogMessage(dialog, message, wParam, lParam);
}

INT_PTR CALLBACK ClientServerDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  return FunctionDialogMessage(dialog, message, wParam, lParam);
}

CIODesc* NewIOFunction(std::int32_t kind) {
  const CDllDesc* doc = Designer().document.get();
  // Other kinds are refused, because they would be laid out with the wrong parts.
  if (!doc || !Panel().currentClass || (kind != kIoInput && kind != kIoOutput))
    return nullptr;
  FunctionFields fields;
  fields.kind = kind;
  SetUpParts(fields);
  // If the document lacks this format, the list starts without a selection and OK stays disabled
  // until one is picked.
  fields.parts[0].format = doc->FindType(kProposedFormat);
  fields.name = kind == kIoInput ? kInputPrefix : kOutputPrefix;
  fields.caption = tolq::LoadText(kind == kIoInput ? IDS_DSG_NEW_INPUT_FUNCTION : IDS_DSG_NEW_OUTPUT_FUNCTION);
  return NewFunction(fields);
}

CIODesc* NewClientServerFunction(std::int32_t kind) {
  const CDllDesc* doc = Designer().document.get();
  if (!doc || !Panel().currentClass || (kind != kIoServer && kind != kIoClient))
    return nullptr;
  FunctionFields fields;
  fields.kind = kind;
  SetUpParts(fields);
  fields.parts[0].format = doc->FindType(kProposedFormat);
  // Input and output start with the same format; each can then be changed on its own.
  fields.parts[1].format = fields.parts[0].format;
  fields.caption = tolq::LoadText(kind == kIoServer ? IDS_DSG_NEW_SERVER_FUNCTION : IDS_DSG_NEW_CLIENT_FUNCTION);
  return NewFunction(fields);
}

// False means that the dialog could not be offered, for want of a document or of one of the
// function's formats. A cancelled dialog returns true and leaves the function as it was.
bool EditFunctionRecord(CIODesc& function) {
  CDllDesc* doc = Designer().document.get();
  if (!doc)
    return false;
  FunctionFields fields;
  // Reduces the record's bits to the single kind the dialog needs. Input goes before output and
  // client before server; with none of these bits the function is edited as a server function.
  fields.kind = function.kind & (kIoInput | kIoOutput) ? (function.kind & kIoInput ? kIoInput : kIoOutput)
                                                        : (function.kind & kIoClient ? kIoClient : kIoServer);
  SetUpParts(fields);
  fields.name = function.functionName;
  fields.comment = function.comment;
  UINT prefix = IDS_DSG_INPUT_PREFIX;
  if (fields.kind == kIoOutput)
    prefix = IDS_DSG_OUTPUT_PREFIX;
  else if (fields.kind == kIoClient)
    prefix = IDS_DSG_CLIENT_PREFIX;
  else if (fields.kind == kIoServer)
    prefix = IDS_DSG_SERVER_PREFIX;
  fields.caption = tolq::LoadText(prefix) + function.functionName + tolq::LoadText(IDS_DSG_MENU_EDIT);
  for (int index = 0; index < fields.partCount; ++index) {
    FunctionPart& part = fields.parts[index];
    part.format = doc->FindType(part.input ? function.inputFormat : function.outputFormat);
    part.pinName = part.input ? function.legacyInputName : function.legacyOutputName;
    CopyMemberList(part.input ? function.inputParams : function.outputParams, part.params);
    if (!part.format)
      return false;
  }
  fields.editing = true;
  // The name check gets this reference as the edited one, so the panel's current reference has to
  // belong to the function passed in.
  fields.edited = Panel().currentRef;
  if (!RunFunctionDialog(fields) || !FindFormats(*doc, fields))
    return true;
  // The changes go into a copy, so UpdateIODesc gets the old and the new state side by side. The
  // copy starts from the whole record, which keeps the values the dialog does not show.
  CIODesc edited;
  edited.CopyFrom(function);
  TakeFields(fields, edited);
  doc->UpdateIODesc(function, edited);
  NamePins(*doc, function);
  return true;
}

void EditFunction() {
  CDllDesc* doc = Designer().document.get();
  const MainPanelState& panel = Panel();
  if (!doc || !panel.currentClass || !panel.currentRef)
    return;
  // The record is looked up by the class id of the reference, since the current class may refer to
  // a function of another class.
  if (CIODesc* function = doc->FindIODescRecord(panel.currentRef->classId, panel.currentRef->functionId))
    EditFunctionRecord(*function);
}

bool DeleteFunction() {
  CDllDesc* doc = Designer().document.get();
  MainPanelState& panel = Panel();
  // Only the class's own functions can be deleted here; a reference to another class's function is
  // refused.
  if (!doc || !panel.currentClass || !panel.currentRef || panel.currentRef->classId != panel.currentClass->id)
    return false;
  // The id is copied first, because the reference it comes from is given up on the next line.
  const std::int32_t functionId = panel.currentRef->functionId;
  panel.currentRef = nullptr;  // removed with its function
  // The symbol's view is bound to the class's references: it goes before the function does
  // (the panel shows the class again after the command).
  CloseClassSymbol();
  return doc->RemoveIODesc(*panel.currentClass, functionId);
}

bool BrowseOcxInterface() {
  CElemDesc* cls = Panel().currentClass;
  CDllDesc* doc = Designer().document.get();
  if (!doc || !cls || !cls->ocxControl)
    return false;
  // When the browser returns false, neither the class flags nor the document's state are touched.
  if (!ShowOcxInterfaceBrowser(PanelDialogOwner(), *cls->ocxControl, IsInternalUse(&Designer().settings)))
    return false;
  cls->AddFlags(kClassSources);
  doc->SetChanged();
  return true;
}

}  // namespace tolq::designer
