/*
 * Runs a modal property-sheet wizard in which the user picks the methods, property accessors,
 * events and names held by an ActiveX model. RunActiveXBuilderWizard creates the model and one
 * controller per page; a page's view is made when the sheet creates its dialog. Commands go from
 * the shared page procedure to the page's controller, which changes the model and then refills the
 * lists of the registered views. Edits therefore reach the model at once, while the settings file
 * is written only after an accepted Finish. The page procedure finds its objects through g_wizard,
 * so that must be filled before the sheet opens.
 */
#include "ide/builders/ActiveXWizard.h"

#include <commctrl.h>
#include <prsht.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "base/MessageBox.h"
#include "framework/Module.h"
#include "ide/core/IdeRes.h"
#include "ide/core/MessageBoxes.h"

namespace {

// What one run of the wizard works on.
struct WizardRun {
  CActiveXGenModel* model = nullptr;  // kept from one run to the next
  // Indexed by page kind and created before the sheet opens, because InitPage looks its controller
  // up here.
  CActiveXGenController* controllers[kWizardPages] = {};
  // Null until the sheet creates the page's dialog, so code calling through these pointers tests
  // them first.
  CActiveXGenView* views[kWizardPages] = {};
  // Read when the general page is created: true makes InitPage build a fresh table.
  bool settingsMissing = false;
  bool finished = false;
};
WizardRun g_wizard;

struct PageInfo {
  int dialog;
  DWORD buttons;  // shown while the page is active
};
// The row number is the page kind: it goes into the sheet page's lParam and later picks the
// buttons.
constexpr PageInfo kPages[kWizardPages] = {
    {IDD_ACTIVEX_GENERAL, PSWIZB_NEXT},
    {IDD_ACTIVEX_METHODS, PSWIZB_BACK | PSWIZB_NEXT},
    {IDD_ACTIVEX_PROPERTIES, PSWIZB_BACK | PSWIZB_NEXT},
    {IDD_ACTIVEX_EVENTS, PSWIZB_BACK | PSWIZB_FINISH},
};

// The buttons and the documentation edit of the list pages.
constexpr int kListPageControls[] = {IDC_AX_ADD_METHOD, IDC_AX_ADD_EVENT,     IDC_AX_ADD_GET, IDC_AX_ADD_PUT,
                                     IDC_AX_REMOVE_METHOD, IDC_AX_REMOVE_EVENT, IDC_AX_DOC_TEXT};
constexpr int kLists[] = {IDC_AX_FREE_INPUTS, IDC_AX_FREE_OUTPUTS, IDC_AX_METHODS, IDC_AX_EVENTS};

// Skips a control the dialog does not have, so one table of ids can serve all list pages.
void Enable(HWND window, int control, bool enable) {
  if (HWND item = GetDlgItem(window, control))
    EnableWindow(item, enable ? TRUE : FALSE);
}

// The size counts the terminator: 256 yields at most 255 characters. A missing control gives an
// empty text.
std::string ItemText(HWND window, int control, size_t size) {
  std::string text(size, '\0');
  const UINT length = GetDlgItemTextA(window, control, text.data(), static_cast<int>(size));
  text.resize(length);
  return text;
}

// A missing list counts as empty. A failed query is negative, which the callers' tests for > 0
// treat the same way.
LRESULT ItemCount(HWND window, int list) {
  HWND item = GetDlgItem(window, list);
  return item ? SendMessageA(item, LB_GETCOUNT, 0, 0) : 0;
}

// The pin is kept as item data because the shown text may carry a suffix; Selected reads it back.
// The index comes from LB_ADDSTRING, since a sorted list box does not append at the end.
void AddItem(HWND list, const std::string& text, int pin) {
  const LRESULT index = SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
  if (index >= 0)
    SendMessageA(list, LB_SETITEMDATA, static_cast<WPARAM>(index), pin);
}

// Whether the entry belongs into the list, and the text it shows there.
bool ShownIn(int list, const PinAssignment& entry, std::string* text) {
  *text = entry.name;
  // A get takes up two entries, but only its input is listed, with kGetSuffix. Its output passes
  // none of these tests, so it is neither a free output nor an event.
  switch (list) {
    case IDC_AX_FREE_INPUTS:
      return entry.direction == kEntryInput && entry.role == kRoleNone;
    case IDC_AX_FREE_OUTPUTS:
      return entry.direction == kEntryOutput && entry.role == kRoleNone;
    case IDC_AX_EVENTS:
      return entry.direction == kEntryOutput && entry.role == kRoleEvent;
    case IDC_AX_METHODS:
      if (entry.role == kRolePut)
        *text += kPutSuffix;
      else if (entry.role == kRoleGet && entry.direction == kEntryInput)
        *text += kGetSuffix;
      return entry.role == kRoleMethod || entry.role == kRolePut ||
             (entry.role == kRoleGet && entry.direction == kEntryInput);
    default:
      return false;
  }
}

// The entries of a list are inputs except on the output lists.
int DirectionOf(int list) {
  // The model looks entries up by pin and direction together, so a pin read from a list needs this
  // to find its entry.
  return list == IDC_AX_FREE_OUTPUTS || list == IDC_AX_EVENTS ? kEntryOutput : kEntryInput;
}

}  // namespace

// --- views ---------------------------------------------------------------------------------

CActiveXGenView::CActiveXGenView(CController* owner, CActiveXGenModel* data, int pageKind, HWND window) {
  controller = owner;
  model = data;
  page = pageKind;
  pageWindow = window;
}

void CActiveXGenView::Reset() {
  if (controller)
    controller->Reset();
}

// Rebuilds those of the lists that this page has from the model's table. Clearing a list box drops
// its selection without an LBN_SELCHANGE, so the buttons must be brought in line separately, by
// UpdateButtons.
void CActiveXGenView::FillLists() {
  CActiveXGenModel* data = Model();
  if (!data || !pageWindow)
    return;
  for (int list : kLists) {
    HWND item = GetDlgItem(pageWindow, list);
    if (!item)
      continue;
    SendMessageA(item, LB_RESETCONTENT, 0, 0);
    // ShownIn assigns the name afresh on each call, so one entry's suffix cannot run into the
    // next.
    std::string text;
    for (int i = 0; i < data->count; ++i)
      if (ShownIn(list, data->table[i], &text))
        AddItem(item, text, data->table[i].pin);
  }
}

void CActiveXGenView::FillGeneral() {
  CActiveXGenModel* data = Model();
  if (page != kPageGeneral || !data || !pageWindow)
    return;
  // These limits bind typing, not SetDlgItemText. 255 characters leave room for the terminator in
  // the model's fields.
  SendDlgItemMessageA(pageWindow, IDC_AX_LIBRARY_NAME, EM_LIMITTEXT, kModelNameSize - 1, 0);
  SendDlgItemMessageA(pageWindow, IDC_AX_CLASS_NAME, EM_LIMITTEXT, kModelNameSize - 1, 0);
  SendDlgItemMessageA(pageWindow, IDC_AX_VERSION, EM_LIMITTEXT, kLongestVersion, 0);
  // The texts are copied first: setting an edit stores its text in the model at once.
  const std::string library = *data->typeLibName ? data->typeLibName : kDefaultControlName;
  const std::string className = *data->className ? data->className : kDefaultControlName;
  const std::string version = data->version;
  // The EN_CHANGE this raises runs through the page procedure into OnGeneralCommand. That is how a
  // default name gets into the model even if the user never touches the edit, and why the
  // controller's view and pageWindow must be set before.
  SetDlgItemTextA(pageWindow, IDC_AX_LIBRARY_NAME, library.c_str());
  SetDlgItemTextA(pageWindow, IDC_AX_CLASS_NAME, className.c_str());
  SetDlgItemTextA(pageWindow, IDC_AX_VERSION, version.c_str());
}

// Tests the edits, not the model. Both names must be non-empty and the version needs punctuation:
// "1.0" passes, "10" brings up the message. The message is shown here, so a caller only has to
// keep the wizard open.
bool CActiveXGenView::Validate(HWND window) {
  if (page != kPageGeneral)
    return true;
  const bool complete = !ItemText(window, IDC_AX_LIBRARY_NAME, kModelNameSize).empty() &&
                        !ItemText(window, IDC_AX_CLASS_NAME, kModelNameSize).empty() &&
                        IsValidVersion(ItemText(window, IDC_AX_VERSION, kModelVersionSize).c_str());
  if (!complete)
    tolq::ShowMessageBox(window, tolq::LoadText(IDS_WIZARD_INCOMPLETE).c_str(),
                         tolq::LoadText(IDS_ACTIVEX_CAPTION).c_str(), MB_OK | MB_ICONINFORMATION);
  return complete;
}

void CActiveXGenView::EnableButtons(bool enable, HWND window) {
  if (page == kPageGeneral)
    return;
  for (int control : kListPageControls)
    Enable(window, control, enable);
}

// --- the name command ------------------------------------------------------------------------

NameEdtCommand::NameEdtCommand(const char* text) { CopyField(name, sizeof name, text); }

// Blocks until the dialog closes. The dialog receives this object and overwrites name on OK; on
// Cancel name keeps its old text.
INT_PTR NameEdtCommand::Execute() {
  return DialogBoxParamA(tolq::ModuleInstance(), MAKEINTRESOURCEA(IDD_NAME_EDIT), nullptr, NameEdtDlgProc,
                         reinterpret_cast<LPARAM>(this));
}

// Takes the pointer out without deleting the command. A pointer that is not in the list changes
// nothing.
void CommandList::Remove(AbstractCommand* command) {
  commands_.erase(std::remove(commands_.begin(), commands_.end(), command), commands_.end());
}

void CommandList::ExecuteAll() {
  // A copy: a command may change the list while it runs.
  const std::vector<AbstractCommand*> running = commands_;
  for (AbstractCommand* command : running)
    command->Execute();
}

INT_PTR CALLBACK NameEdtDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG: {
      auto* command = reinterpret_cast<NameEdtCommand*>(lParam);
      // Kept with the window because only WM_INITDIALOG brings the command in lParam; the OK
      // branch fetches it from here.
      SetWindowLongPtrA(dialog, DWLP_USER, lParam);
      SendDlgItemMessageA(dialog, IDC_NAME_EDIT_TEXT, EM_LIMITTEXT, kModelNameSize - 1, 0);
      SetDlgItemTextA(dialog, IDC_NAME_EDIT_TEXT, command ? command->name : "");
      SetFocus(GetDlgItem(dialog, IDC_NAME_EDIT_TEXT));
      CenterWindowOn(dialog, nullptr);
      return FALSE;  // the focus is set
    }
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case IDC_NAME_EDIT_OK: {
          auto* command = reinterpret_cast<NameEdtCommand*>(GetWindowLongPtrA(dialog, DWLP_USER));
          if (command)
            CopyField(command->name, sizeof command->name,
                      ItemText(dialog, IDC_NAME_EDIT_TEXT, kModelNameSize).c_str());
          EndDialog(dialog, IDOK);
          return TRUE;
        }
        case IDC_NAME_EDIT_CANCEL:
        // Esc and the title bar's close button arrive as IDCANCEL.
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

// --- controllers -----------------------------------------------------------------------------

CActiveXGenController::CActiveXGenController(CActiveXGenModel* data) : model(data) {}

void CActiveXGenController::Reset() {
  if (model)
    model->Reset();
}

// Gives the pin stored with the selected item, not its position; -1 when the list is missing or
// nothing is selected.
int CActiveXGenController::Selected(int list) const {
  HWND item = GetDlgItem(pageWindow, list);
  if (!item)
    return -1;
  const LRESULT index = SendMessageA(item, LB_GETCURSEL, 0, 0);
  if (index == LB_ERR)
    return -1;
  return static_cast<int>(SendMessageA(item, LB_GETITEMDATA, static_cast<WPARAM>(index), 0));
}

// Goes through the model's registered views, so pages already created also show a change made on
// another page. A page created later fills its lists in InitPage.
void CActiveXGenController::RefreshAllLists() {
  if (!model)
    return;
  for (int i = 0; i < model->viewCount; ++i)
    if (model->views[i])
      model->views[i]->FillLists();
}

// Works from the item counts of the list boxes, so the lists must be refilled before this is
// called.
void CActiveXGenController::UpdateButtons() {
  if (!pageWindow)
    return;
  // After a get was added the page waits for the put that pairs with it: of the buttons only the
  // put stays enabled, and no output can be chosen.
  if (state == PropertyState::kAwaitingPut) {
    const bool freeInputs = ItemCount(pageWindow, IDC_AX_FREE_INPUTS) > 0;
    if (freeInputs) {
      for (int control : kListPageControls)
        Enable(pageWindow, control, control == IDC_AX_ADD_PUT);
      Enable(pageWindow, IDC_AX_FREE_OUTPUTS, false);
      Enable(pageWindow, IDC_AX_FREE_INPUTS, true);
      return;
    }
    // No input is left to become a put, so the get stays alone. With two inputs, one already a
    // method and the other just used for the get, the count is 0 and the page returns to normal
    // here.
    state = PropertyState::kNormal;
  }
  for (int list : kLists)
    Enable(pageWindow, list, ItemCount(pageWindow, list) > 0);
  // After the lists were refilled nothing is selected: every button waits for a selection.
  for (int control : kListPageControls)
    Enable(pageWindow, control, false);
}

void CActiveXGenController::Rename(int list) {
  const int pin = Selected(list);
  const int direction = DirectionOf(list);
  PinAssignment* entry = pin >= 0 && model ? model->Find(pin, direction) : nullptr;
  if (!entry)
    return;
  // Starts with the current name, so a cancelled dialog merely gives the entry the name it already
  // had.
  NameEdtCommand command(entry->name);
  commands.Add(&command);
  commands.ExecuteAll();
  // The command is a local object: left in the list, its pointer would dangle once this function
  // returns.
  commands.Remove(&command);
  model->RenameEntry(pin, direction, command.name);
  RefreshAllLists();
  UpdateButtons();
}

void CActiveXGenController::OnGeneralCommand(int control, int notification) {
  if (control == IDC_AX_CLEAR_ALL && notification == BN_CLICKED) {
    model->Reset();
    RefreshAllLists();
    return;
  }
  if (notification != EN_CHANGE)
    return;
  switch (control) {
    case IDC_AX_LIBRARY_NAME:
      model->SetTypeLibName(ItemText(pageWindow, control, kModelNameSize).c_str());
      break;
    case IDC_AX_CLASS_NAME:
      model->SetClassName(ItemText(pageWindow, control, kModelNameSize).c_str());
      break;
    case IDC_AX_VERSION:
      // Ten means nine characters and the terminator, matching the limit FillGeneral sets on the
      // edit.
      model->SetVersionText(ItemText(pageWindow, control, kLongestVersion + 1).c_str());
      break;
    default:
      break;
  }
}

// Selection changes only adjust buttons and the documentation text. Clicks that change an
// assignment leave the last switch for the refill and UpdateButtons; clicks that change nothing
// return early, which keeps the selection.
void CActiveXGenController::OnListCommand(int control, int notification) {
  // The state on entry; the branches below may change the member before UpdateButtons reads it.
  const bool awaitingPut = state == PropertyState::kAwaitingPut;
  if (notification == LBN_DBLCLK &&
      (control == IDC_AX_FREE_INPUTS || control == IDC_AX_FREE_OUTPUTS || control == IDC_AX_METHODS ||
       control == IDC_AX_EVENTS)) {
    Rename(control);
    return;
  }
  if (notification == LBN_SELCHANGE) {
    switch (control) {
      case IDC_AX_FREE_INPUTS:
        Enable(pageWindow, IDC_AX_ADD_METHOD, !awaitingPut);
        // A get needs an input and an output, so the second of the two selections enables the
        // button. While a put is awaited, the refill has cleared the output selection and the list
        // is disabled, so the button stays off.
        Enable(pageWindow, IDC_AX_ADD_GET, Selected(IDC_AX_FREE_OUTPUTS) >= 0);
        break;
      case IDC_AX_FREE_OUTPUTS:
        Enable(pageWindow, IDC_AX_ADD_EVENT, true);
        Enable(pageWindow, IDC_AX_ADD_GET, Selected(IDC_AX_FREE_INPUTS) >= 0);
        break;
      case IDC_AX_METHODS: {
        Enable(pageWindow, IDC_AX_REMOVE_METHOD, true);
        Enable(pageWindow, IDC_AX_DOC_TEXT, true);
        const PinAssignment* entry = model->Find(Selected(control), kEntryInput);
        const bool documented =
            entry && (entry->role == kRoleMethod || entry->role == kRoleGet || entry->role == kRolePut);
        // A copy, because setting the edit can send EN_CHANGE back into this function, which
        // stores the text in the very entry it came from.
        const std::string text = documented ? entry->text : "";
        SetDlgItemTextA(pageWindow, IDC_AX_DOC_TEXT, text.c_str());
        break;
      }
      case IDC_AX_EVENTS: {
        Enable(pageWindow, IDC_AX_REMOVE_EVENT, true);
        Enable(pageWindow, IDC_AX_DOC_TEXT, true);
        const PinAssignment* entry = model->Find(Selected(control), kEntryOutput);
        const std::string text = entry && entry->role == kRoleEvent ? entry->text : "";
        SetDlgItemTextA(pageWindow, IDC_AX_DOC_TEXT, text.c_str());
        break;
      }
      default:
        break;
    }
    return;
  }
  if (control == IDC_AX_DOC_TEXT && notification == EN_CHANGE) {
    const std::string text = ItemText(pageWindow, control, kModelNameSize);
    const bool events = view && view->page == kPageEvents;
    // The edit does not know its entry: the text goes to whatever is selected now, and without a
    // selection it is dropped.
    const int pin = Selected(events ? IDC_AX_EVENTS : IDC_AX_METHODS);
    if (pin < 0)
      return;
    if (events)
      model->SetEventDoc(pin, text.c_str());
    else
      model->SetMethodDoc(pin, text.c_str());
    return;
  }
  if (notification != BN_CLICKED)
    return;
  switch (control) {
    case IDC_AX_ADD_METHOD: {
      const int input = Selected(IDC_AX_FREE_INPUTS);
      if (input < 0 || awaitingPut)
        return;
      model->AssignMethod(input);
      break;
    }
    case IDC_AX_ADD_GET: {
      const int input = Selected(IDC_AX_FREE_INPUTS);
      const int output = Selected(IDC_AX_FREE_OUTPUTS);
      if (input < 0 || output < 0 || awaitingPut)
        return;
      // One call handles the input's entry, the other the output's; both are given the whole pair.
      model->AssignGet(input, output);
      model->AssignGetOutput(input, output);
      // Remembered as the put's partner. A get on input 3 with output 5 stores 3; a put on input 4
      // then calls AssignPut(4, 3).
      lastGetInput = input;
      state = PropertyState::kAwaitingPut;
      // The order matters: the refill clears the selection, so the first remaining input is
      // selected after it, and UpdateButtons counts the new items. LB_SETCURSEL sends no
      // LBN_SELCHANGE, so UpdateButtons has to enable the put button.
      RefreshAllLists();
      SendDlgItemMessageA(pageWindow, IDC_AX_FREE_INPUTS, LB_SETCURSEL, 0, 0);
      UpdateButtons();
      return;
    }
    case IDC_AX_ADD_PUT: {
      const int input = Selected(IDC_AX_FREE_INPUTS);
      // The put button can be enabled with nothing selected, for instance after a rename refilled
      // the lists, so the selection is tested here.
      if (input < 0 || !awaitingPut)
        return;
      model->AssignPut(input, lastGetInput);
      state = PropertyState::kNormal;
      break;
    }
    case IDC_AX_ADD_EVENT: {
      const int output = Selected(IDC_AX_FREE_OUTPUTS);
      if (output < 0)
        return;
      model->AssignEvent(output);
      break;
    }
    case IDC_AX_REMOVE_METHOD: {
      const int input = Selected(IDC_AX_METHODS);
      if (input < 0)
        return;
      model->Unassign(input);
      if (awaitingPut && input == lastGetInput)
        state = PropertyState::kNormal;  // the get waiting for its put is gone
      break;
    }
    case IDC_AX_REMOVE_EVENT: {
      const int output = Selected(IDC_AX_EVENTS);
      if (output < 0)
        return;
      model->UnassignEvent(output);
      break;
    }
    default:
      return;
  }
  RefreshAllLists();
  UpdateButtons();
}

// Drops commands that come before InitPage has set pageWindow. The model is tested here for both
// handlers, which rely on it.
void CActiveXGenController::OnCommand(HWND window, int control, int notification) {
  if (!model || window != pageWindow)
    return;
  if (view && view->page == kPageGeneral)
    OnGeneralCommand(control, notification);
  else
    OnListCommand(control, notification);
}

// --- the wizard ------------------------------------------------------------------------------

namespace {

// Window data still at 0, before InitPage, gives -1; storing kind + 1 keeps page 0 apart from that
// case.
int PageOf(HWND page) { return static_cast<int>(GetWindowLongPtrA(page, DWLP_USER)) - 1; }

// The window data, the view and pageWindow are set before the edits are filled, since filling
// sends commands that need all three to reach the general page's handler.
void InitPage(HWND page, int kind) {
  SetWindowLongPtrA(page, DWLP_USER, kind + 1);
  CActiveXGenController* controller = g_wizard.controllers[kind];
  if (!controller || !g_wizard.model)
    return;
  auto* view = new CActiveXGenView(controller, g_wizard.model, kind, page);
  g_wizard.views[kind] = view;
  controller->view = view;
  controller->pageWindow = page;
  if (kind == kPageGeneral) {
    // A damaged settings file may have left some entries behind; Reset replaces them with a table
    // built from the diagram.
    if (g_wizard.settingsMissing)
      g_wizard.model->Reset();
    view->EnableButtons(false, page);
    view->FillGeneral();
  } else {
    view->FillGeneral();
    view->EnableButtons(false, page);
    view->FillLists();
  }
  // From here on RefreshAllLists reaches this page too.
  g_wizard.model->RegisterView(view);
}

// The general page's check at Finish; the list pages always pass theirs.
bool FinishAllowed() {
  // A page that was never created has no view and does not hold up Finish.
  CActiveXGenView* general = g_wizard.views[kPageGeneral];
  if (general && !general->Validate(general->pageWindow))
    return false;
  CActiveXGenView* methods = g_wizard.views[kPageMethods];
  CActiveXGenView* properties = g_wizard.views[kPageProperties];
  return (!methods || methods->Validate(methods->pageWindow)) ||
         (!properties || properties->Validate(properties->pageWindow));
}

// The sheet takes a notification's answer from DWLP_MSGRESULT, and the dialog procedure must
// return TRUE for it to count.
INT_PTR Answer(HWND page, LRESULT result) {
  SetWindowLongPtrA(page, DWLP_MSGRESULT, result);
  return TRUE;
}

INT_PTR CALLBACK WizardPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG: {
      const auto* sheetPage = reinterpret_cast<const PROPSHEETPAGEA*>(lParam);
      const int kind = sheetPage ? static_cast<int>(sheetPage->lParam) : -1;
      if (kind >= 0 && kind < kWizardPages)
        InitPage(page, kind);
      return TRUE;
    }
    case WM_COMMAND: {
      const int kind = PageOf(page);
      if (kind >= 0 && kind < kWizardPages && g_wizard.controllers[kind])
        g_wizard.controllers[kind]->OnCommand(page, LOWORD(wParam), HIWORD(wParam));
      return FALSE;
    }
    case WM_NOTIFY: {
      const int kind = PageOf(page);
      if (kind < 0 || kind >= kWizardPages)
        return FALSE;
      switch (reinterpret_cast<const NMHDR*>(lParam)->code) {
        case PSN_SETACTIVE:
          // Posted, not sent, so the buttons change after the sheet has finished switching pages.
          PostMessageA(GetParent(page), PSM_SETWIZBUTTONS, 0, kPages[kind].buttons);
          return Answer(page, 0);
        // FALSE lets the page go: the names and the version are checked at Finish, not on Next.
        case PSN_KILLACTIVE:
          return Answer(page, FALSE);
        case PSN_APPLY: {
          CActiveXGenView* view = g_wizard.views[kind];
          const bool valid = kind != kPageGeneral || !view || view->Validate(page);
          return Answer(page, valid ? PSNRET_NOERROR : PSNRET_INVALID_NOCHANGEPAGE);
        }
        case PSN_WIZFINISH: {
          const bool allowed = FinishAllowed();
          // A refused Finish stores false, so closing the wizard afterwards counts as a cancel.
          g_wizard.finished = allowed;
          return Answer(page, allowed ? FALSE : TRUE);  // nonzero keeps the wizard open
        }
        default:
          return FALSE;
      }
    }
    default:
      return FALSE;
  }
}

}  // namespace

// Keeps the model, which outlives the wizard window. Its view pointers must be cleared together
// with the deletes, or a later RefreshAllLists would follow them into freed views. A second call
// finds null pointers and deletes nothing.
void DestroyWizardViews() {
  for (int i = 0; i < kWizardPages; ++i) {
    delete g_wizard.views[i];
    g_wizard.views[i] = nullptr;
    delete g_wizard.controllers[i];
    g_wizard.controllers[i] = nullptr;
  }
  if (g_wizard.model) {
    // The model keeps no views beyond the wizard.
    std::fill(std::begin(g_wizard.model->views), std::end(g_wizard.model->views), nullptr);
    g_wizard.model->viewCount = 0;
  }
}

// Null before the first run and after DeleteWizardModel; the caller does not own the result.
CActiveXGenModel* WizardModel() { return g_wizard.model; }

// Also ends the life of the model handed out by an earlier run, so pointers kept from there must
// not be used afterwards.
void DeleteWizardModel() {
  DestroyWizardViews();
  delete g_wizard.model;
  g_wizard.model = nullptr;
}

// Returns 0 after a cancel and a positive number after an accepted Finish. The model handed out
// still belongs to g_wizard and lives until the next run or DeleteWizardModel. It is handed out
// after a cancel as well, with the edits made up to then, so the caller must go by the return
// value.
int RunActiveXBuilderWizard(const char* diagramPath, HINSTANCE instance, const DocumentRecord* document,
                            CActiveXGenModel** model) {
  DeleteWizardModel();
  g_wizard.model = new CActiveXGenModel(document);
  const std::string settings = SettingsPathFor(diagramPath ? diagramPath : "");
  // A diagram without a settings path counts as missing its settings, and Load is not called.
  g_wizard.settingsMissing = settings.empty() || !g_wizard.model->Load(settings.c_str());
  g_wizard.finished = false;
  for (CActiveXGenController*& controller : g_wizard.controllers)
    controller = new CActiveXGenController(g_wizard.model);

  INITCOMMONCONTROLSEX controls{sizeof controls, ICC_WIN95_CLASSES};
  InitCommonControlsEx(&controls);
  // Must live until the sheet closes, because the header only points to its characters.
  const std::string caption = tolq::LoadText(IDS_ACTIVEX_CAPTION);
  PROPSHEETPAGEA pages[kWizardPages] = {};
  for (int i = 0; i < kWizardPages; ++i) {
    pages[i].dwSize = sizeof pages[i];
    pages[i].dwFlags = PSP_DEFAULT;  // the title is the template's caption
    pages[i].hInstance = instance;
    pages[i].pszTemplate = MAKEINTRESOURCEA(kPages[i].dialog);
    pages[i].pfnDlgProc = WizardPageProc;
    pages[i].lParam = i;
  }
  PROPSHEETHEADERA header{};
  header.dwSize = sizeof header;
  header.dwFlags = PSH_PROPSHEETPAGE | PSH_WIZARD | PSH_NOAPPLYNOW;
  header.hwndParent = GetActiveWindow();
  header.hInstance = instance;
  header.pszCaption = caption.c_str();
  header.nPages = kWizardPages;
  header.nStartPage = 0;
  header.ppsp = pages;
  // Returns once the wizard is closed; by then PSN_WIZFINISH has recorded whether Finish was
  // accepted. If it was, a result of 0 becomes 1; if not, the answer is 0 whatever the result.
  const INT_PTR result = PropertySheetA(&header);
  // Some systems answer 0 to Finish as well: the finish check tells it.
  const int finished = g_wizard.finished ? (result > 0 ? static_cast<int>(result) : 1) : 0;
  if (finished && !settings.empty())
    g_wizard.model->Save(settings.c_str());
  DestroyWizardViews();
  if (model)
    *model = g_wizard.model;
  return finished;
}
