/*
 * Runs the formula component: it saves and loads the formula settings, answers the engine's
 * messages and edits the settings in a two-page property sheet. The menu command opens the sheet.
 * Leaving the formula page hands the text to the settings, and entering the variables page
 * rebuilds the list from them. Edits go straight into the settings, with a backup to return to,
 * and an accepted sheet reports the change and generates the formula anew. Both pages share one
 * set of handlers, which tell the pages apart by the controls they contain.
 */
#include "FormulaComponent.h"

#include <commctrl.h>

#include <cstdlib>
#include <cstring>
#include <new>

#include "framework/EngineServices.h"
#include "FGen2Res.h"
#include "FormulaElements.h"
#include "base/MessageBox.h"
#include "framework/Module.h"
#include "engine/include/TolqMessages.h"

namespace tolq::fgen2 {

namespace {

enum Column { kColumnName = 0, kColumnTrigger = 1, kColumnType = 2 };
struct ColumnSpec {
  int textId;
  int width;
};
// In the order of Column: the position here becomes the column index that SetCell writes to.
constexpr ColumnSpec kColumns[] = {
    {IDS_COLUMN_VARIABLE, 100}, {IDS_START_CALCULATION, 150}, {IDS_COLUMN_TYPE, 100}};

struct TypeName {
  std::int32_t type;
  int textId;
};
constexpr TypeName kTypeNames[] = {{kTypeUnknown, IDS_TYPE_UNKNOWN}, {kTypeBool, IDS_TYPE_BOOL},
                                   {kTypeInteger, IDS_TYPE_INTEGER}, {kTypeFloat, IDS_TYPE_FLOAT},
                                   {kTypeString, IDS_TYPE_STRING}};

// A type number missing from the table is shown with the text for the unknown type.
std::string TypeText(std::int32_t type) {
  for (const TypeName& name : kTypeNames) {
    if (name.type == type)
      return tolq::LoadText(name.textId);
  }
  return tolq::LoadText(IDS_TYPE_UNKNOWN);
}

std::string FlagText(bool on) { return tolq::LoadText(on ? IDS_YES : IDS_NO); }

std::string ControlText(HWND control) {
  const int length = control ? GetWindowTextLengthA(control) : 0;
  if (length <= 0)
    return {};
  // One character more than the text, for the terminator GetWindowTextA writes. The reported
  // length may exceed the real one, so the string is then cut to the count actually copied.
  std::string text(static_cast<std::size_t>(length) + 1, '\0');
  text.resize(static_cast<std::size_t>(GetWindowTextA(control, text.data(), length + 1)));
  return text;
}

void SetCell(HWND list, int row, int column, const std::string& text) {
  LVITEMA item{};
  item.iSubItem = column;
  item.pszText = const_cast<char*>(text.c_str());
  SendMessageA(list, LVM_SETITEMTEXTA, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
}

void ShowMessage(int textId) {
  const std::string text = tolq::LoadText(textId);
  const std::string caption = tolq::LoadText(IDS_FORMULA_CAPTION);
  tolq::ShowMessageBox(GetActiveWindow(), text.c_str(), caption.c_str(), MB_OK);
}

bool IsChecked(HWND page, int id) { return IsDlgButtonChecked(page, id) == BST_CHECKED; }

}  // namespace

// Registered for its whole lifetime under Identity(), so FindHolder can resolve that pointer until
// the destructor withdraws it.
CGenerator::CGenerator() { RegisterHolder(Identity(), this); }

CGenerator::~CGenerator() { UnregisterHolder(Identity()); }

// ---- State -------------------------------------------------------------------------------
HRESULT CGenerator::PackData() {
  // The settings are written before the base class's data, and UnpackData reads in the same order;
  // changing one side alone would make saved data unreadable.
  settings_.Pack([this](const void* data, int length) { WriteData(data, length); });
  return CElemObjectUI::PackData();
}

HRESULT CGenerator::UnpackData() {
  try {
    // The reader reports false when no data pointer came back, which tells the settings that this
    // value is not available.
    settings_.Unpack(
        [this](const void** data, int* length) {
          GetDataPtr(data, length);
          return *data != nullptr;
        },
        [](const CException& error) { ShowStateError(error); });
  } catch (const std::bad_alloc&) {
    // A text that could not be copied: the settings keep what was read before it.
  }
  return CElemObjectUI::UnpackData();
}

// ---- Messages ----------------------------------------------------------------------------
void CGenerator::OnStandardMessage(BSTMESSAGE* msg) {
  // The held objects are released before the base class handles the close.
  if (msg && msg->Message == STDMSG_CLOSE) {
    diagram_.reset();
    inner_.reset();
  }
  CElemObjectUI::OnStandardMessage(msg);
}

void CGenerator::OnGUIMessage(GUIMESSAGE* msg) {
  if (!msg)
    return;
  switch (msg->Message) {
    case GUIMSG_ATTACHHOST:
      if (SystemService* system = GetSystemService()) {
        // Starts as null, so a lookup that delivers nothing leaves diagram_ empty.
        EngineInstance* instance = nullptr;
        system->GetObjectById(msg->intParam, &instance);
        diagram_ = tolq::ComPtr<EngineInstance>::Adopt(instance);
      }
      break;
    case GUIMSG_INIT:
      if (IsOwnSegment(*msg))
        OfferMenu(msg->intParam, IDM_FORMULA);
      break;
    case GUIMSG_DIAGRAMRECORD:
      container_ = msg->vpParam;
      break;
    case GUIMSG_MENUSELECT:
      if (msg->vpParam) {
        // The command arrives behind an untyped pointer; copying its bytes makes no assumption
        // about alignment.
        std::int32_t command = 0;
        std::memcpy(&command, msg->vpParam, sizeof command);
        if (command == ID_FORMULA_PROPERTIES)
          ShowProperties();
      }
      break;
    default:
      break;
  }
  // Messages handled above are passed on to the base class as well.
  CElemObjectUI::OnGUIMessage(msg);
}

// ---- Property sheet ----------------------------------------------------------------------
int CGenerator::ShowProperties() {
  // The titles are kept in members because InsertPropertySheets puts their raw character pointers
  // into the page descriptions, which are used after that method has returned.
  pageTitles_[0] = tolq::LoadText(IDS_FORMULA_PAGE);
  pageTitles_[1] = tolq::LoadText(IDS_VARIABLES_PAGE);
  const std::string caption = tolq::LoadText(IDS_FORMULA_CAPTION);
  // The two options are added to those already set and apply to this sheet only; the earlier value
  // returns once it has closed.
  const unsigned previous = GetSheetOptions();
  SetSheetOptions(previous | kNoApplyButton | kForwardAllPageMessages);
  const int result = ShowPropertyPage(GetActiveWindow(), caption.c_str());
  SetSheetOptions(previous);
  // Zero or a negative result means nothing was accepted, so neither a change is reported nor the
  // formula generated.
  if (result > 0) {
    SetChanged();
    Generate();
  }
  return result;
}

void CGenerator::InsertPropertySheets(PROPSHEETPAGE** sheets, int* cPages) {
  CPropertySheets::InsertPropertySheets(sheets, cPages);
  constexpr int kTemplates[] = {IDD_FORMULA_TEXT, IDD_FORMULA_VARIABLES};
  // The array grows with realloc, so it must come from the C heap. If that fails, the old block
  // and its count stay valid and the sheet keeps the base pages. With one base page, room is made
  // for 3, the new pages take indexes 1 and 2, and the count ends at 3.
  auto* grown = static_cast<PROPSHEETPAGE*>(std::realloc(*sheets, sizeof(PROPSHEETPAGE) * (*cPages + 2)));
  if (!grown)
    return;
  *sheets = grown;
  for (int i = 0; i < 2; ++i) {
    PROPSHEETPAGE& page = grown[(*cPages)++];
    page = PROPSHEETPAGE{};
    page.dwFlags = PSP_USETITLE;
    page.hInstance = tolq::ModuleInstance();
    page.pszTemplate = MAKEINTRESOURCEA(kTemplates[i]);
    page.pszTitle = pageTitles_[i].c_str();
    page.lParam = reinterpret_cast<LPARAM>(this);
  }
}

// The controls change settings_ while the sheet is open, so this backup is what makes the edits
// reversible.
void CGenerator::CopyProperties() { settings_.Backup(); }

void CGenerator::FreeCopiedProperties() { settings_.FreeBackup(); }

void CGenerator::RestoreProperties() { settings_.Restore(); }

// Called for either page; each lookup finds a control only on the page that has it, and the rest
// is skipped.
void CGenerator::OnInitDialog(HWND page) {
  if (HWND edit = GetDlgItem(page, IDC_FORMULA_EDIT))
    SetWindowTextA(edit, settings_.Text() ? settings_.Text()->c_str() : "");
  if (GetDlgItem(page, IDC_START_INPUT))
    CheckDlgButton(page, IDC_START_INPUT, settings_.StartInput() ? BST_CHECKED : BST_UNCHECKED);
  if (GetDlgItem(page, IDC_ALL_SET))
    CheckDlgButton(page, IDC_ALL_SET, settings_.AllSet() ? BST_CHECKED : BST_UNCHECKED);
  if (HWND list = GetDlgItem(page, IDC_VARIABLE_LIST)) {
    for (int i = 0; i < static_cast<int>(std::size(kColumns)); ++i) {
      const std::string title = tolq::LoadText(kColumns[i].textId);
      LVCOLUMNA column{};
      column.mask = LVCF_TEXT | LVCF_WIDTH;
      column.cx = kColumns[i].width;
      column.pszText = const_cast<char*>(title.c_str());
      SendMessageA(list, LVM_INSERTCOLUMNA, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&column));
    }
  }
}

// Returns 0 to let the page go. A rejected text brings a message, the faulty stretch is selected
// and the page stays.
int CGenerator::LeaveFormulaPage(HWND page) {
  HWND edit = GetDlgItem(page, IDC_FORMULA_EDIT);
  const FormulaSettings::PageLeave leave = settings_.LeaveFormulaPage(ControlText(edit));
  if (leave.mayLeave)
    return 0;
  ShowMessage(IDS_FORMULA_ERROR);
  // Posted, not sent, so that the selection is set after this notification has been dealt with.
  PostMessageA(edit, EM_SETSEL, static_cast<WPARAM>(leave.errorMark), static_cast<LPARAM>(leave.stop));
  return RefuseToLeavePage(page);
}

void CGenerator::FillVariableList(HWND page) {
  HWND list = GetDlgItem(page, IDC_VARIABLE_LIST);
  SendMessageA(list, LVM_DELETEALLITEMS, 0, 0);
  const CVarList& variables = settings_.Variables();
  // Variables count from 1 and rows from 0, so variable 1 is inserted at row 0.
  for (int index = 1; index <= variables.GetCount(); ++index) {
    const CVar& variable = *variables.Get(index);
    LVITEMA item{};
    item.mask = LVIF_TEXT | LVIF_PARAM;
    item.iItem = index - 1;
    item.pszText = const_cast<char*>(variable.GetName());
    item.lParam = index;  // the variable's place in the list, checked when it is used
    const int row = static_cast<int>(SendMessageA(list, LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&item)));
    if (row >= 0)
      UpdateRow(page, variable);
  }
  // Emptying the list also dropped the selection, so the detail controls are cleared and disabled
  // to match.
  ShowVariable(page, nullptr);
}

// Goes from the row to the variable through the stored index, so the order of the rows does not
// matter. Null means that no row is selected or no variable was found.
CVar* CGenerator::SelectedVariable(HWND page) const {
  HWND list = GetDlgItem(page, IDC_VARIABLE_LIST);
  const int row = static_cast<int>(SendMessageA(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
  if (row < 0)
    return nullptr;
  LVITEMA item{};
  item.mask = LVIF_PARAM;
  item.iItem = row;
  if (!SendMessageA(list, LVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&item)))
    return nullptr;
  return settings_.Variables().Get(static_cast<int>(item.lParam));
}

// Finds the variable by address, so it must be the object in the settings' own list; a copy would
// match nothing. The third variable has index 3, and the row whose lParam is 3 is rewritten,
// wherever it stands.
void CGenerator::UpdateRow(HWND page, const CVar& variable) {
  HWND list = GetDlgItem(page, IDC_VARIABLE_LIST);
  const CVarList& variables = settings_.Variables();
  for (int index = 1; index <= variables.GetCount(); ++index) {
    if (variables.Get(index) != &variable)
      continue;
    LVFINDINFOA find{};
    find.flags = LVFI_PARAM;
    find.lParam = index;
    const int row = static_cast<int>(SendMessageA(list, LVM_FINDITEMA, static_cast<WPARAM>(-1),
                                                  reinterpret_cast<LPARAM>(&find)));
    if (row < 0)
      return;
    SetCell(list, row, kColumnTrigger, FlagText(variable.GetTrigger()));
    SetCell(list, row, kColumnType, TypeText(variable.GetType()));
    return;
  }
}

// Null empties and disables the details. Otherwise the type box offers just the types that the
// variable's mask allows.
void CGenerator::ShowVariable(HWND page, const CVar* variable) {
  HWND types = GetDlgItem(page, IDC_VARIABLE_TYPE);
  HWND trigger = GetDlgItem(page, IDC_VARIABLE_TRIGGER);
  SetDlgItemTextA(page, IDC_VARIABLE_NAME, variable ? variable->GetName() : "");
  SendMessageA(types, CB_RESETCONTENT, 0, 0);
  CheckDlgButton(page, IDC_VARIABLE_TRIGGER, variable && variable->GetTrigger() ? BST_CHECKED : BST_UNCHECKED);
  EnableWindow(types, variable != nullptr);
  EnableWindow(trigger, variable != nullptr);
  if (!variable)
    return;
  for (const std::int32_t type : TypeChoices(variable->GetMask())) {
    const std::string name = TypeText(type);
    const LRESULT at = SendMessageA(types, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str()));
    if (at < 0)
      continue;
    // The type number travels with the entry, so later code need not rely on the entry's position
    // or text.
    SendMessageA(types, CB_SETITEMDATA, static_cast<WPARAM>(at), type);
  }
  const int count = static_cast<int>(SendMessageA(types, CB_GETCOUNT, 0, 0));
  for (int i = 0; i < count; ++i) {
    // If no entry carries the variable's type, the box stays without a selection.
    if (SendMessageA(types, CB_GETITEMDATA, static_cast<WPARAM>(i), 0) == variable->GetType())
      SendMessageA(types, CB_SETCURSEL, static_cast<WPARAM>(i), 0);
  }
}

// Setting a check mark or a combo box selection by message sends no BN_CLICKED or CBN_SELCHANGE,
// so ShowVariable filling the controls does not come back here as an edit.
void CGenerator::OnCommand(HWND page, int control, int notification) {
  switch (control) {
    case IDC_START_INPUT:
      if (notification == BN_CLICKED)
        settings_.SetStartInput(IsChecked(page, IDC_START_INPUT));
      break;
    case IDC_ALL_SET:
      if (notification == BN_CLICKED)
        settings_.SetAllSet(IsChecked(page, IDC_ALL_SET));
      break;
    case IDC_VARIABLE_TRIGGER:
      if (notification == BN_CLICKED) {
        if (CVar* variable = SelectedVariable(page)) {
          variable->SetTrigger(IsChecked(page, IDC_VARIABLE_TRIGGER));
          UpdateRow(page, *variable);
        }
      }
      break;
    case IDC_VARIABLE_TYPE:
      if (notification == CBN_SELCHANGE) {
        CVar* variable = SelectedVariable(page);
        HWND types = GetDlgItem(page, IDC_VARIABLE_TYPE);
        const LRESULT at = SendMessageA(types, CB_GETCURSEL, 0, 0);
        if (variable && at >= 0) {
          const auto type = static_cast<std::int32_t>(SendMessageA(types, CB_GETITEMDATA, static_cast<WPARAM>(at), 0));
          // The type is taken over only if the mask allows it; otherwise the variable keeps its
          // old one and the row shows that again.
          for (const std::int32_t allowed : TypeChoices(variable->GetMask())) {
            if (allowed == type)
              variable->SetType(type);
          }
          UpdateRow(page, *variable);
        }
      }
      break;
    default:
      break;
  }
}

int CGenerator::ProcessWindowMessage(HWND page, UINT msg, WPARAM wParam, LPARAM lParam) {
  // An exception must not travel out through the Windows code that called the page, so a lack of
  // memory ends here.
  try {
    if (msg == WM_COMMAND) {
      OnCommand(page, LOWORD(wParam), HIWORD(wParam));
      return 0;
    }
    if (msg != WM_NOTIFY || !lParam)
      return 0;
    const auto* header = reinterpret_cast<const NMHDR*>(lParam);
    switch (header->code) {
      case PSN_KILLACTIVE:
        // Windows sends this on a tab change and also on OK, so the formula text is checked before
        // the sheet can be accepted.
        return GetDlgItem(page, IDC_FORMULA_EDIT) ? LeaveFormulaPage(page) : 0;
      case PSN_SETACTIVE:
        // Filled on each activation, because the formula may have changed in the meantime. Without
        // a tree the list is left as it is.
        if (GetDlgItem(page, IDC_VARIABLE_LIST) && settings_.Tree())
          FillVariableList(page);
        return 0;
      case LVN_ITEMCHANGED: {
        const auto* change = reinterpret_cast<const NMLISTVIEW*>(lParam);
        // Choosing another row produces several of these notifications; only the one in which a
        // row turns from unselected to selected updates the details.
        if (header->idFrom == IDC_VARIABLE_LIST && (change->uChanged & LVIF_STATE) &&
            (change->uNewState & LVIS_SELECTED) && !(change->uOldState & LVIS_SELECTED))
          ShowVariable(page, settings_.Variables().Get(static_cast<int>(change->lParam)));
        return 0;
      }
      default:
        return 0;
    }
  } catch (const std::bad_alloc&) {
    return 0;
  }
}

// Returns 1 when the settings may be applied, and 0 after telling the user why not.
int CGenerator::OnApplyDialog(HWND) {
  if (settings_.MayApply())
    return 1;
  ShowMessage(IDS_RESULT_TYPE_UNKNOWN);
  return 0;
}

}  // namespace tolq::fgen2
