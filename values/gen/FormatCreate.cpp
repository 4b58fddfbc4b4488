/*
 * Runs the dialog in which the user composes a structure, union or array out of existing formats.
 * Both ways of opening pass the object as the creation parameter; DialogProc keeps it in the
 * window and forwards control notifications to OnCommand. The controls hold the working state:
 * names are shown as text while format ids travel as item data, and Create collects those ids into
 * a record for the generation service. After a successful creation the registered windows learn
 * the new id before the dialog closes.
 */
#include "FormatCreate.h"

#include <cstdio>
#include <cstdlib>

#include "Formats.h"
#include "GenRes.h"
#include "base/MessageBox.h"

namespace tolq::gen {

namespace {

// The length is asked for first; the extra byte takes the terminating zero and is cut off again,
// so "abc" is read into four bytes and returned as three characters.
std::string ControlText(HWND dialog, int control) {
  HWND item = GetDlgItem(dialog, control);
  const int length = GetWindowTextLengthA(item);
  std::string text(length + 1, '\0');
  GetWindowTextA(item, text.data(), length + 1);
  text.resize(length);
  return text;
}

// The zeroed buffer makes an id without a string come out as an empty text; texts beyond 511
// characters are cut.
std::string LoadString(HINSTANCE library, UINT id) {
  char text[512] = {};
  LoadStringA(library, id, text, sizeof text);
  return text;
}

// A text of the string table with the names filled in for its "%s" places.
std::string Compose(HINSTANCE library, UINT id, const std::string& first, const std::string& second = {}) {
  const std::string pattern = LoadString(library, id);
  char text[1024] = {};
  // A pattern with a single "%s" ignores the second argument, which is why `second` may stay
  // empty. The result is cut at 1023 characters.
  std::snprintf(text, sizeof text, pattern.c_str(), first.c_str(), second.c_str());
  return text;
}

void Show(HWND dialog, int control, bool shown) { ShowWindow(GetDlgItem(dialog, control), shown ? SW_SHOW : SW_HIDE); }
void Enable(HWND dialog, int control, bool enabled) { EnableWindow(GetDlgItem(dialog, control), enabled); }
bool IsArray(HWND dialog) { return IsDlgButtonChecked(dialog, IDC_FC_ARRAY) == BST_CHECKED; }
int MemberCount(HWND dialog) { return static_cast<int>(SendDlgItemMessageA(dialog, IDC_FC_MEMBERS, LB_GETCOUNT, 0, 0)); }

// Yields the format id stored with the entry, not its position in the list; 0 stands for no
// selection.
int SelectedType(HWND dialog) {
  const LRESULT selected = SendDlgItemMessageA(dialog, IDC_FC_TYPE, CB_GETCURSEL, 0, 0);
  if (selected == CB_ERR)
    return 0;
  return static_cast<int>(SendDlgItemMessageA(dialog, IDC_FC_TYPE, CB_GETITEMDATA, selected, 0));
}

}  // namespace

// The diagram id set here is what GetDiagramId later supplies to the list, lookup and creation
// calls.
CFormatCreate::CFormatCreate(HINSTANCE library, int diagramId) : library_(library) { SetDiagramId(diagramId); }

CFormatCreate::~CFormatCreate() = default;

// SendMessageA returns only after the window has dealt with the message, so the receivers have
// reacted to the new format by the time this method ends.
void CFormatCreate::NotifyWindows(int formatId) {
  for (HWND window : windows_)
    SendMessageA(window, WM_USER, 0, formatId);
}

INT_PTR CFormatCreate::Open(HWND parent) {
  // Recorded before the dialog exists, because End relies on it to pick the matching way of
  // closing.
  modal_ = true;
  return DialogBoxParamA(library_, MAKEINTRESOURCEA(IDD_FORMAT_CREATE), parent, &DialogProc,
                         reinterpret_cast<LPARAM>(this));
}

HWND CFormatCreate::OpenModeless(HWND parent) {
  modal_ = false;
  return CreateDialogParamA(library_, MAKEINTRESOURCEA(IDD_FORMAT_CREATE), parent, &DialogProc,
                            reinterpret_cast<LPARAM>(this));
}

// A modal dialog has to be left through EndDialog, which ends the loop inside DialogBoxParamA; a
// modeless one has no such loop and is destroyed directly.
void CFormatCreate::End(HWND dialog, INT_PTR result) {
  if (modal_)
    EndDialog(dialog, result);
  else
    DestroyWindow(dialog);
}

INT_PTR CALLBACK CFormatCreate::DialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    // Stored before Initialise runs: setting the focus there already sends a WM_COMMAND back into
    // this procedure, which then needs the object.
    SetWindowLongPtrA(dialog, DWLP_USER, lParam);
    reinterpret_cast<CFormatCreate*>(lParam)->Initialise(dialog);
    return TRUE;
  }
  auto* self = reinterpret_cast<CFormatCreate*>(GetWindowLongPtrA(dialog, DWLP_USER));
  // Messages sent ahead of WM_INITDIALOG, such as WM_SETFONT, still find a null pointer here and
  // get the default handling.
  if (!self || message != WM_COMMAND)
    return FALSE;
  const int control = LOWORD(wParam);
  const int code = HIWORD(wParam);
  if (control == IDC_FC_CANCEL && code == BN_CLICKED) {
    self->End(dialog, 0);
    return TRUE;
  }
  self->OnCommand(dialog, control, code);
  return TRUE;
}

void CFormatCreate::Initialise(HWND dialog) {
  // CheckRadioButton clears the whole id range it is given, so the union button's id has to lie
  // between the other two for the three to exclude each other.
  CheckRadioButton(dialog, IDC_FC_STRUCT, IDC_FC_ARRAY, IDC_FC_STRUCT);
  FillDataTypes(dialog);
  Enable(dialog, IDC_FC_OK, false);
  Enable(dialog, IDC_FC_DELETE, false);
  Show(dialog, IDC_FC_DIMS, false);
  Show(dialog, IDC_FC_DIMS_LABEL, false);
  // With one character allowed, a typed dimension count cannot exceed 9.
  SendDlgItemMessageA(dialog, IDC_FC_DIMS, EM_LIMITTEXT, 1, 0);
  SetFocus(GetDlgItem(dialog, IDC_FC_NAME));
}

void CFormatCreate::FillDataTypes(HWND dialog) {
  HWND combo = GetDlgItem(dialog, IDC_FC_TYPE);
  SendMessageA(combo, CB_RESETCONTENT, 0, 0);
  int count = 0;
  FormatListEntry* entries = nullptr;
  if (ListFormats(GetDiagramId(), &count, &entries)) {
    for (int i = 0; i < count; ++i) {
      if (entries[i].id == FORMAT_IMPULS)
        continue;
      // The returned position is used for the item data, because a sorting combo box may insert
      // the name somewhere other than at the end.
      const LRESULT item = SendMessageA(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(entries[i].name));
      SendMessageA(combo, CB_SETITEMDATA, item, entries[i].id);
    }
  }
  // On an empty list this selects nothing, and SelectedType then answers 0.
  SendMessageA(combo, CB_SETCURSEL, 0, 0);
}

// Ids above 255 are looked up in the diagram, the others in the table of built-in names. An
// unknown id gives an empty text in both cases.
std::string CFormatCreate::FormatName(int id) {
  if (id > 255) {
    FormatDescriptionRecord record{};
    return GetFormat(GetDiagramId(), id, &record) && record.name ? record.name : "";
  }
  const char* name = BuiltinFormatName(id);
  return name ? name : "";
}

// "&OK": a name and two or more members, or for an array a name and its dimensions.
void CFormatCreate::UpdateOk(HWND dialog) {
  const bool named = !ControlText(dialog, IDC_FC_NAME).empty();
  const bool enabled = IsArray(dialog) ? named && !ControlText(dialog, IDC_FC_DIMS).empty()
                                       : named && MemberCount(dialog) > 1;
  Enable(dialog, IDC_FC_OK, enabled);
}

// For a format named "X" and the entry "2" the name becomes "X-Array (2 Dim)". Setting the text of
// a single-line field raises EN_CHANGE, so UpdateOk also runs when only the type was changed.
void CFormatCreate::ProposeArrayName(HWND dialog) {
  const std::string name =
      FormatName(SelectedType(dialog)) + "-Array (" + ControlText(dialog, IDC_FC_DIMS) + " Dim)";
  SetDlgItemTextA(dialog, IDC_FC_NAME, name.c_str());
}

void CFormatCreate::OnCommand(HWND dialog, int control, int code) {
  switch (control) {
    case IDC_FC_ADD:
      if (code == BN_CLICKED) {
        const int id = SelectedType(dialog);
        const std::string name = FormatName(id);
        const LRESULT item = SendDlgItemMessageA(dialog, IDC_FC_MEMBERS, LB_ADDSTRING, 0,
                                                 reinterpret_cast<LPARAM>(name.c_str()));
        // Create reads only this id; the text of the row is for display.
        SendDlgItemMessageA(dialog, IDC_FC_MEMBERS, LB_SETITEMDATA, item, id);
        UpdateOk(dialog);
      }
      break;
    case IDC_FC_DELETE:
      if (code == BN_CLICKED) {
        const LRESULT selected = SendDlgItemMessageA(dialog, IDC_FC_MEMBERS, LB_GETCURSEL, 0, 0);
        // The button stays enabled while members remain, so a click without a selected row is
        // possible and must delete nothing.
        if (selected != LB_ERR)
          SendDlgItemMessageA(dialog, IDC_FC_MEMBERS, LB_DELETESTRING, selected, 0);
        Enable(dialog, IDC_FC_DELETE, MemberCount(dialog) > 0);
        UpdateOk(dialog);
        SetFocus(GetDlgItem(dialog, IDC_FC_MEMBERS));
      }
      break;
    case IDC_FC_STRUCT:
    case IDC_FC_UNION:
      if (code == BN_CLICKED) {
        for (int shown : {IDC_FC_MEMBERS, IDC_FC_DELETE, IDC_FC_ADD, IDC_FC_NAME_LABEL})
          Show(dialog, shown, true);
        Show(dialog, IDC_FC_DIMS, false);
        Show(dialog, IDC_FC_DIMS_LABEL, false);
        Enable(dialog, IDC_FC_NAME, true);
        UpdateOk(dialog);
      }
      break;
    // The members are only hidden, not removed, so a return to structure or union finds the same
    // list again.
    case IDC_FC_ARRAY:
      if (code == BN_CLICKED) {
        for (int hidden : {IDC_FC_MEMBERS, IDC_FC_DELETE, IDC_FC_ADD})
          Show(dialog, hidden, false);
        Show(dialog, IDC_FC_DIMS_LABEL, true);
        Show(dialog, IDC_FC_DIMS, true);
        // An array takes its name from ProposeArrayName, so the field is closed to typing.
        Enable(dialog, IDC_FC_NAME, false);
        UpdateOk(dialog);
      }
      break;
    case IDC_FC_TYPE:
      if (code == CBN_SELCHANGE && IsArray(dialog))
        ProposeArrayName(dialog);
      break;
    case IDC_FC_MEMBERS:
      if (code == LBN_SELCHANGE)
        Enable(dialog, IDC_FC_DELETE, true);
      break;
    case IDC_FC_NAME:
      if (code == EN_CHANGE)
        UpdateOk(dialog);
      break;
    case IDC_FC_DIMS:
      if (code == EN_CHANGE) {
        ProposeArrayName(dialog);
        UpdateOk(dialog);
      }
      break;
    case IDC_FC_OK:
      // A result of 0 leaves the dialog open for another try. Success and Cancel both end with 0,
      // so a caller of Open learns about a new format through NotifyWindows, not through the
      // result.
      if (code == BN_CLICKED && Create(dialog) != 0)
        End(dialog, 0);
      break;
    default:
      break;
  }
}

int CFormatCreate::Create(HWND dialog) {
  std::string name = ControlText(dialog, IDC_FC_NAME);
  std::vector<int32_t> members;
  FormatDescriptionRecord record{};
  if (IsArray(dialog)) {
    record.flags = FORMATFLAG_ARRAY;
    record.dimensions = std::atoi(ControlText(dialog, IDC_FC_DIMS).c_str());
    // An array is described by three members, two Integers followed by the element format, while
    // the number of dimensions goes into its own field.
    members = {FORMAT_INTEGER, FORMAT_INTEGER, SelectedType(dialog)};
  } else {
    record.flags = IsDlgButtonChecked(dialog, IDC_FC_UNION) == BST_CHECKED ? FORMATFLAG_UNION : FORMATFLAG_STRUCT;
    for (int i = 0; i < MemberCount(dialog); ++i)
      members.push_back(static_cast<int32_t>(SendDlgItemMessageA(dialog, IDC_FC_MEMBERS, LB_GETITEMDATA, i, 0)));
  }
  // The record merely points into `name` and `members`; both must stay alive and unresized until
  // CreateFormat has returned.
  record.name = name.data();
  record.memberCount = static_cast<int32_t>(members.size());
  record.members = members.data();

  const std::string caption = LoadString(library_, IDS_FC_CAPTION);
  int count = 0;
  FormatListEntry* entries = nullptr;
  // A name already in use is a question, not an error: No returns 0 with nothing created, Yes goes
  // on. The search stops at the first match, so the user is asked once.
  if (ListFormats(GetDiagramId(), &count, &entries)) {
    for (int i = 0; i < count; ++i) {
      if (name != entries[i].name)
        continue;
      const std::string question = Compose(library_, IDS_FC_NAME_EXISTS, name);
      if (tolq::ShowMessageBox(GetActiveWindow(), question.c_str(), caption.c_str(), MB_ICONQUESTION | MB_YESNO) ==
          IDNO)
        return 0;
      break;
    }
  }

  int id = 0;  // stays 0 when the service creates nothing
  if (!CGenInt::CreateFormat(GetDiagramId(), &record, &id) || id == 0)
    return 0;

  // The list is fetched again because the returned id may belong to an entry with a different
  // name. In that case the user is told which name it is listed under.
  if (ListFormats(GetDiagramId(), &count, &entries)) {
    for (int i = 0; i < count; ++i) {
      if (entries[i].id != id || name == entries[i].name)
        continue;
      const std::string notice = Compose(library_, IDS_FC_SAME_STRUCTURE, name, entries[i].name);
      tolq::ShowMessageBox(GetActiveWindow(), notice.c_str(), caption.c_str(), MB_ICONINFORMATION);
      break;
    }
  }

  NotifyWindows(id);
  // Create does not close the dialog itself, so it leaves it ready for the next format: types
  // reread, members emptied and "&OK" disabled until UpdateOk finds enough input.
  FillDataTypes(dialog);
  SendDlgItemMessageA(dialog, IDC_FC_MEMBERS, LB_RESETCONTENT, 0, 0);
  Enable(dialog, IDC_FC_OK, false);
  return id;
}

}  // namespace tolq::gen
