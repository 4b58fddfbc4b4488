// The small modal dialogs of the development environment.
#include "ide/dialogs/SmallDialogs.h"

#include <commctrl.h>
#include <commdlg.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <utility>
#include <vector>

#include "framework/EngineServices.h"
#include "base/Handles.h"
#include "framework/Module.h"
#include "ide/core/AppState.h"
#include "ide/core/DocumentRecord.h"
#include "ide/core/IdeRes.h"
#include "ide/core/MessageBoxes.h"
#include "ide/core/ServiceSettings.h"

namespace {

// Pixel offsets from App().frame that InitFormatChoice passes to PlaceWindowAt; CommonDlgProc
// centres the window first, and this placing then replaces it.
constexpr int kFormatDialogOffsetX = 180;
constexpr int kFormatDialogOffsetY = 70;
// Chosen with kDaysPerYear so that 1 January 1997 gets number 1: 97 * 365 + 0 - 35404 = 1.
constexpr int kBuildNumberBase = 35404;
constexpr int kDaysPerYear = 365;
// These bounds serve twice: stored values are clamped to them when a dialog fills its fields, and
// typed values are tested against them on OK. A new limit therefore takes effect on both sides.
constexpr int kMinAutoSaveMinutes = 1;
constexpr int kMaxAutoSaveMinutes = 120;
constexpr int kDefaultAutoSaveMinutes = 10;
constexpr int kMaxColorIntensity = 10;
constexpr int kMaxMargin = 50;
// The numbers stored under "orient" in the page section, so existing settings depend on them.
constexpr int kPortrait = 1;
constexpr int kLandscape = 2;
constexpr int kPermissionBoxCount = 9;
constexpr const char* kPageSection = "PageSetup";

// A null owner falls back to App().frame, so a modal dialog still disables a window of the program
// while it runs.
HWND Owner(HWND owner) { return owner ? owner : App().frame; }

// Returns only after EndDialog, so `data` may point at a local variable of the caller. It arrives
// as lParam of WM_INITDIALOG. A dialog that cannot be created yields the failure value of
// DialogBoxParamA, which is passed on unchanged.
INT_PTR RunDialog(HWND owner, UINT dialog, DLGPROC procedure, void* data) {
  return DialogBoxParamA(App().instance, MAKEINTRESOURCEA(dialog), Owner(owner), procedure,
                         reinterpret_cast<LPARAM>(data));
}

// T must be the type that KeepDialogData stored for this dialog; nothing checks it. Before
// WM_INITDIALOG the slot is still zero and the result is null.
template <class T>
T* DialogData(HWND dialog) {
  return reinterpret_cast<T*>(GetWindowLongPtrA(dialog, DWLP_USER));
}

void KeepDialogData(HWND dialog, LPARAM data) { SetWindowLongPtrA(dialog, DWLP_USER, data); }

bool IsChecked(HWND dialog, int control) { return IsDlgButtonChecked(dialog, control) == BST_CHECKED; }
void Check(HWND dialog, int control, bool on) { CheckDlgButton(dialog, control, on ? BST_CHECKED : BST_UNCHECKED); }

// Returns at most `capacity` characters, the extra byte being for the terminator. Longer text is
// cut, which cannot turn a bad number into a good one here: callers pass 16 and ParseBoundedNumber
// refuses more than 10 characters.
std::string ItemText(HWND dialog, int control, int capacity) {
  std::vector<char> text(capacity + 1);
  GetDlgItemTextA(dialog, control, text.data(), capacity + 1);
  return text.data();
}

// A setting number forced into its range; a value of another type or size counts as missing.
int ReadClamped(const char* section, const char* name, int fallback, int low, int high) {
  return std::clamp(ReadSectionNumber(section, name, fallback), low, high);
}

// The field's number from 0 to `limit`, or the error box with the focus back on the field.
bool TakeBoundedField(HWND dialog, int control, int32_t limit, UINT message, int32_t* value) {
  if (ParseBoundedNumber(ItemText(dialog, control, 16), limit, value))
    return true;
  // The box comes first and the focus afterwards, because closing the box would otherwise decide
  // where the focus lands. Selecting the whole text lets the next keystroke replace the refused
  // value.
  ShowErrorById(message);
  SetFocus(GetDlgItem(dialog, control));
  SendDlgItemMessageA(dialog, control, EM_SETSEL, 0, -1);
  return false;
}

// A dialog that fills its controls, may react to its own controls, and on OK takes its
// values: `ok` answers the result to end with, or kKeepOpen. Abbruch ends with 0.
constexpr INT_PTR kKeepOpen = -1;
// Default for `command`, so that a table may leave it out and CommonDlgProc can call it without
// testing for null.
void IgnoreCommand(HWND, WPARAM) {}
struct DialogHandlers {
  void (*init)(HWND dialog, LPARAM data);
  INT_PTR (*ok)(HWND dialog);
  void (*command)(HWND dialog, WPARAM wParam) = IgnoreCommand;
};

// The handler table is a template argument, so each dialog gets a procedure of its own and
// DWLP_USER stays free for the caller's data.
template <const DialogHandlers& handlers>
INT_PTR CALLBACK CommonDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      // Stored before `init` runs, so that `init` and every later handler can use DialogData.
      KeepDialogData(dialog, lParam);
      CenterWindowOn(dialog, App().frame);
      handlers.init(dialog, lParam);
      return TRUE;
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case IDOK:
          // A handler that returns kKeepOpen has already told the user why; any other value
          // becomes the result of RunDialog.
          if (const INT_PTR result = handlers.ok(dialog); result != kKeepOpen)
            EndDialog(dialog, result);
          return TRUE;
        case IDCANCEL:
          EndDialog(dialog, 0);
          return TRUE;
        default:
          handlers.command(dialog, wParam);
          return TRUE;
      }
    default:
      return FALSE;
  }
}

// ----- Format choice -------------------------------------------------------------------

void FillFormats(HWND combo) {
  // Without a current document or an instance the list stays empty, and EnableFormatOk then keeps
  // OK disabled.
  const DocumentRecord* current = GetCurrentDocument();
  if (!current || !current->instance)
    return;
  int count = 0;
  FormatListEntry8* entries = nullptr;
  current->instance->GetFormatList(&count, &entries);
  if (!entries)
    return;
  for (int i = 0; i < count; ++i) {
    // A null name is added as an empty string. Such an entry can be selected, but EnableFormatOk
    // does not let it be confirmed.
    const char* name = entries[i].name ? entries[i].name : "";
    // The id is attached at the index the combo box answers, because a sorting list may insert the
    // name elsewhere than at the end. Negative answers are errors and get no id.
    const LRESULT index = SendMessageA(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name));
    if (index >= 0)
      SendMessageA(combo, CB_SETITEMDATA, index, entries[i].id);
  }
}

// OK needs a selected entry with a name.
void EnableFormatOk(HWND dialog) {
  HWND combo = GetDlgItem(dialog, IDC_FORMAT_LIST);
  // With no selection CB_GETCURSEL gives CB_ERR, and the length is then not asked for.
  const LRESULT selected = SendMessageA(combo, CB_GETCURSEL, 0, 0);
  const bool named = selected != CB_ERR && SendMessageA(combo, CB_GETLBTEXTLEN, selected, 0) > 0;
  EnableWindow(GetDlgItem(dialog, IDOK), named);
}

void InitFormatChoice(HWND dialog, LPARAM) {
  PlaceWindowAt(dialog, App().frame, kFormatDialogOffsetX, kFormatDialogOffsetY);
  HWND combo = GetDlgItem(dialog, IDC_FORMAT_LIST);
  FillFormats(combo);
  // Selecting by message sends no CBN_SELCHANGE, so the OK button has to be set explicitly
  // afterwards. On an empty list the selection stays at none.
  SendMessageA(combo, CB_SETCURSEL, 0, 0);
  EnableFormatOk(dialog);
}

// The caller's variable takes the selected format; an empty list has nothing to take.
INT_PTR TakeFormat(HWND dialog) {
  HWND combo = GetDlgItem(dialog, IDC_FORMAT_LIST);
  // Result 0 equals that of a cancelled dialog, and the caller's variable is left untouched.
  const LRESULT selected = SendMessageA(combo, CB_GETCURSEL, 0, 0);
  if (selected == CB_ERR)
    return 0;
  *DialogData<int32_t>(dialog) = static_cast<int32_t>(SendMessageA(combo, CB_GETITEMDATA, selected, 0));
  return IDOK;
}

void FormatChoiceCommand(HWND dialog, WPARAM wParam) {
  if (LOWORD(wParam) == IDC_FORMAT_LIST && HIWORD(wParam) == CBN_SELCHANGE)
    EnableFormatOk(dialog);
}

constexpr DialogHandlers kFormatChoice{InitFormatChoice, TakeFormat, FormatChoiceCommand};

// ----- About ---------------------------------------------------------------------------

// The modification date of the program file; false when it cannot be read.
bool ProgramFileDate(SYSTEMTIME* date) {
  // A null module handle asks for the path of the running program, not of a library this code may
  // be linked into.
  char path[MAX_PATH] = {};
  if (!GetModuleFileNameA(nullptr, path, MAX_PATH))
    return false;
  tolq::UniqueFile file(CreateFileA(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                    0, nullptr));
  // The time is UTC and is not converted, so a file written at 00:30 in a zone one hour ahead of
  // UTC counts for the previous day. `date` is filled only by the last step of the chain.
  FILETIME written{};
  return file && GetFileTime(file.get(), nullptr, nullptr, &written) && FileTimeToSystemTime(&written, date);
}

void InitAbout(HWND dialog, LPARAM) {
  // If the file date cannot be read, the line ends after the suffix, without a number.
  std::string line = LoadVersionText() + tolq::LoadText(IDS_BUILD_SUFFIX);
  SYSTEMTIME date{};
  if (ProgramFileDate(&date))
    line += FormatBuildNumber(BuildNumber(date.wYear, DayOfYear(date)));
  SetDlgItemTextA(dialog, IDC_ABOUT_VERSION, line.c_str());
  SetDlgItemTextA(dialog, IDC_ABOUT_EMPTY, "");
}

// Nothing is edited here, so OK needs no checks and no stored data.
constexpr DialogHandlers kAbout{InitAbout, [](HWND) -> INT_PTR { return IDOK; }};

// ----- Automatic saving ----------------------------------------------------------------

void InitAutoSave(HWND dialog, LPARAM) {
  // A missing setting counts as on. The clamp turns any stored number into 0 or 1, for example 5
  // into 1.
  const bool on = ReadClamped("", "AutoSave", 1, 0, 1) != 0;
  Check(dialog, IDC_AUTOSAVE_ON, on);
  // A stored time outside the range is shown as the nearest bound, for example 500 as 120; the
  // setting itself changes only on OK.
  SetDlgItemInt(dialog, IDC_AUTOSAVE_TIME,
                ReadClamped("", "AutoSaveTime", kDefaultAutoSaveMinutes, kMinAutoSaveMinutes, kMaxAutoSaveMinutes),
                FALSE);
  EnableWindow(GetDlgItem(dialog, IDC_AUTOSAVE_TIME), on);
}

// While saving is on the time must lie in its range; off, a time outside it is stored as
// the default.
INT_PTR TakeAutoSave(HWND dialog) {
  const bool on = IsChecked(dialog, IDC_AUTOSAVE_ON);
  int32_t minutes = 0;
  // The parser accepts 0, so the lower bound needs its own test: "0" parses but is out of range,
  // as are "121" and an empty field.
  const bool inRange = ParseBoundedNumber(ItemText(dialog, IDC_AUTOSAVE_TIME, 16), kMaxAutoSaveMinutes, &minutes) &&
                       minutes >= kMinAutoSaveMinutes;
  if (on && !inRange) {
    ShowErrorById(IDS_AUTOSAVE_RANGE);
    SetFocus(GetDlgItem(dialog, IDC_AUTOSAVE_TIME));
    return kKeepOpen;
  }
  // Reached only once the time is accepted or saving is off, so a refused OK leaves both settings
  // as they were.
  WriteSectionNumber("", "AutoSave", on ? 1 : 0);
  WriteSectionNumber("", "AutoSaveTime", inRange ? minutes : kDefaultAutoSaveMinutes);
  return IDOK;
}

void AutoSaveCommand(HWND dialog, WPARAM wParam) {
  // The notification code is not looked at: the field's state is derived anew from the box, so
  // repeating it changes nothing.
  if (LOWORD(wParam) == IDC_AUTOSAVE_ON)
    EnableWindow(GetDlgItem(dialog, IDC_AUTOSAVE_TIME), IsChecked(dialog, IDC_AUTOSAVE_ON));
}

constexpr DialogHandlers kAutoSave{InitAutoSave, TakeAutoSave, AutoSaveCommand};

// ----- Colour intensity ----------------------------------------------------------------

void InitColorIntensity(HWND dialog, LPARAM) {
  // The range must be set before the position, because a trackbar forces the position into its
  // current range. Only the second message asks for a redraw.
  SendDlgItemMessageA(dialog, IDC_INTENSITY_BAR, TBM_SETRANGE, FALSE, MAKELPARAM(0, kMaxColorIntensity));
  SendDlgItemMessageA(dialog, IDC_INTENSITY_BAR, TBM_SETPOS, TRUE,
                      ReadClamped("", "ColorIntensity", kMaxColorIntensity, 0, kMaxColorIntensity));
}

INT_PTR TakeColorIntensity(HWND dialog) {
  // No check is needed, since the trackbar keeps its position within the range set in
  // InitColorIntensity.
  WriteSectionNumber("", "ColorIntensity",
                     static_cast<int>(SendDlgItemMessageA(dialog, IDC_INTENSITY_BAR, TBM_GETPOS, 0, 0)));
  return IDOK;
}

constexpr DialogHandlers kColorIntensity{InitColorIntensity, TakeColorIntensity};

// ----- Page setup ----------------------------------------------------------------------

struct MarginField {
  const char* name;
  int control;
  UINT message;
};
// In the order they are checked.
constexpr MarginField kMargins[] = {{"left", IDC_MARGIN_LEFT, IDS_MARGIN_LEFT_RANGE},
                                    {"top", IDC_MARGIN_TOP, IDS_MARGIN_TOP_RANGE},
                                    {"right", IDC_MARGIN_RIGHT, IDS_MARGIN_RIGHT_RANGE},
                                    {"bottom", IDC_MARGIN_BOTTOM, IDS_MARGIN_BOTTOM_RANGE}};
struct PageOption {
  const char* name;
  int control;
};
constexpr PageOption kPageOptions[] = {
    {"number", IDC_PAGE_NUMBER}, {"file", IDC_PAGE_FILE_NAME}, {"fit", IDC_PAGE_FIT}};

void InitPageSetup(HWND dialog, LPARAM) {
  for (const MarginField& margin : kMargins)
    SetDlgItemInt(dialog, margin.control, ReadClamped(kPageSection, margin.name, 0, 0, kMaxMargin), FALSE);
  // Anything but the stored number for portrait, including a missing setting, selects landscape.
  const bool portrait = ReadSectionNumber(kPageSection, "orient", kLandscape) == kPortrait;
  CheckRadioButton(dialog, IDC_PAGE_PORTRAIT, IDC_PAGE_LANDSCAPE, portrait ? IDC_PAGE_PORTRAIT : IDC_PAGE_LANDSCAPE);
  for (const PageOption& option : kPageOptions)
    Check(dialog, option.control, ReadClamped(kPageSection, option.name, 0, 0, 1) != 0);
}

// The first margin outside its range is refused; otherwise all eight values are written.
INT_PTR TakePageSetup(HWND dialog) {
  // Margins are collected first and written in a second pass, so a refused bottom margin does not
  // leave the other three already stored.
  int32_t values[std::size(kMargins)] = {};
  for (size_t i = 0; i < std::size(kMargins); ++i)
    if (!TakeBoundedField(dialog, kMargins[i].control, kMaxMargin, kMargins[i].message, &values[i]))
      return kKeepOpen;
  for (size_t i = 0; i < std::size(kMargins); ++i)
    WriteSectionNumber(kPageSection, kMargins[i].name, values[i]);
  WriteSectionNumber(kPageSection, "orient", IsChecked(dialog, IDC_PAGE_PORTRAIT) ? kPortrait : kLandscape);
  for (const PageOption& option : kPageOptions)
    WriteSectionNumber(kPageSection, option.name, IsChecked(dialog, option.control) ? 1 : 0);
  return IDOK;
}

constexpr DialogHandlers kPageSetup{InitPageSetup, TakePageSetup};

// ----- Module properties ---------------------------------------------------------------

struct ModuleField {
  int control;
  int32_t ModuleProperties::*value;
  int32_t limit;
  UINT message;
};
constexpr ModuleField kModuleFields[] = {
    {IDC_MODULE_GROUP, &ModuleProperties::group, kMaxByteValue, IDS_VALUE_RANGE_BYTE},
    {IDC_MODULE_USER, &ModuleProperties::userId, kMaxByteValue, IDS_VALUE_RANGE_BYTE},
    {IDC_MODULE_EDITION, &ModuleProperties::edition, kMaxEdition, IDS_VALUE_RANGE_WORD},
    {IDC_MODULE_REVISION, &ModuleProperties::revision, kMaxByteValue, IDS_VALUE_RANGE_BYTE},
    {IDC_MODULE_STACK, &ModuleProperties::stackSize, kMaxStackSize, IDS_VALUE_RANGE_STACK},
};

// Owner read, write, execute, then group and public: three bits in each nibble.
int32_t PermissionBit(int box) { return (1 << (box % 3)) << (4 * (box / 3)); }

// Created in WM_INITDIALOG and owned by the dialog through DWLP_USER until WM_DESTROY;
// `properties` still belongs to the caller.
struct ModuleDialogState {
  ModuleProperties* properties;
  bool checking = false;  // a refused value is being answered
};

// Null for a control without a row in the table, whose loss of focus is then ignored.
const ModuleField* FieldOf(int control) {
  for (const ModuleField& field : kModuleFields)
    if (field.control == control)
      return &field;
  return nullptr;
}

// A field that loses the focus with a value above its limit gets the record's value back.
void CheckModuleField(HWND dialog, ModuleDialogState* state, const ModuleField& field) {
  int32_t value = 0;
  // A disabled field is left out because it may be blank, which would otherwise count as a bad
  // number.
  if (state->checking || !IsWindowEnabled(GetDlgItem(dialog, field.control)) ||
      ParseBoundedNumber(ItemText(dialog, field.control, 16), field.limit, &value))
    return;
  // The message box and SetFocus both move the focus and can send EN_KILLFOCUS again while this
  // method is still running. The flag makes those nested calls return at once, so one bad value is
  // answered once.
  state->checking = true;
  ShowInfoById(field.message);
  // The value shown is the one the dialog was opened with, since the record changes only on OK.
  SetDlgItemInt(dialog, field.control, static_cast<UINT>(state->properties->*field.value), FALSE);
  SetFocus(GetDlgItem(dialog, field.control));
  state->checking = false;
}

INT_PTR CALLBACK ModulePropertiesDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG: {
      auto* state = new ModuleDialogState{reinterpret_cast<ModuleProperties*>(lParam)};
      KeepDialogData(dialog, reinterpret_cast<LPARAM>(state));
      CenterWindowOn(dialog, App().frame);
      const ModuleProperties& properties = *state->properties;
      // The nine boxes must have consecutive ids in the order PermissionBit counts them.
      // Permissions 0x21 check box 0 (owner read, 0x01) and box 4 (group write, (1 << 1) << 4 =
      // 0x20).
      for (int box = 0; box < kPermissionBoxCount; ++box)
        Check(dialog, IDC_MODULE_OWNER_READ + box, (properties.permissions & PermissionBit(box)) != 0);
      // When the stack size is not offered its field stays blank and is disabled below; OK relies
      // on that disabled state to skip it.
      for (const ModuleField& field : kModuleFields)
        if (field.control != IDC_MODULE_STACK || properties.stackEditable)
          SetDlgItemInt(dialog, field.control, static_cast<UINT>(properties.*field.value), FALSE);
      EnableWindow(GetDlgItem(dialog, IDC_MODULE_STACK), properties.stackEditable != 0);
      return TRUE;
    }
    case WM_DESTROY:
      // Clearing the slot after the delete makes later messages find null instead of a freed
      // state.
      delete DialogData<ModuleDialogState>(dialog);
      KeepDialogData(dialog, 0);
      return FALSE;
    case WM_COMMAND: {
      auto* state = DialogData<ModuleDialogState>(dialog);
      // Controls can send commands while there is no state, before WM_INITDIALOG or after
      // WM_DESTROY.
      if (!state)
        break;
      // Tested before the ids, because LOWORD names the edit field here. A button click carries
      // notification code 0 and passes on to the switch.
      if (HIWORD(wParam) == EN_KILLFOCUS) {
        if (const ModuleField* field = FieldOf(LOWORD(wParam)))
          CheckModuleField(dialog, state, *field);
        return TRUE;
      }
      switch (LOWORD(wParam)) {
        case IDOK: {
          // The edits go into a copy, and the caller's record is replaced only when every field
          // has passed, so a refused field or a cancelled dialog leaves it untouched.
          ModuleProperties edited = *state->properties;
          for (const ModuleField& field : kModuleFields) {
            // A disabled stack field keeps the value copied from the record.
            if (!IsWindowEnabled(GetDlgItem(dialog, field.control)))
              continue;
            if (!TakeBoundedField(dialog, field.control, field.limit, field.message, &(edited.*field.value)))
              return TRUE;
          }
          // Rebuilt from zero so that an unchecked box clears its bit. Bits that no box stands
          // for, such as 0x08, do not survive OK.
          edited.permissions = 0;
          for (int box = 0; box < kPermissionBoxCount; ++box)
            if (IsChecked(dialog, IDC_MODULE_OWNER_READ + box))
              edited.permissions |= PermissionBit(box);
          *state->properties = edited;
          EndDialog(dialog, IDOK);
          return TRUE;
        }
        case IDCANCEL:
          EndDialog(dialog, 0);
          return TRUE;
      }
      break;
    }
  }
  return FALSE;
}

// ----- Write back, tree options, print progress ----------------------------------------

INT_PTR CALLBACK WriteBackDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG:
      CenterWindowOn(dialog, App().frame);
      return TRUE;
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case IDYES:
          // The box matters only together with yes; its state is ignored for the other answers.
          EndDialog(dialog, IsChecked(dialog, IDC_WRITE_BACK_ALL) ? kWriteBackAll : kWriteBackThis);
          return TRUE;
        case IDNO:
          EndDialog(dialog, kWriteBackNo);
          return TRUE;
        case IDCANCEL:
          EndDialog(dialog, kWriteBackEscape);
          return TRUE;
      }
      break;
  }
  return FALSE;
}

struct TreeOption {
  const char* name;
  int control;
};
constexpr TreeOption kTreeOptions[] = {{"TreeShowElem", IDC_TREE_SHOW_ELEMENTARY},
                                       {"TreeShowType", IDC_TREE_SHOW_TYPE},
                                       {"TreeShowSzNr", IDC_TREE_SHOW_SUBCENTRE},
                                       {"TreeShowInvObj", IDC_TREE_SHOW_INVISIBLE}};

void InitTreeOptions(HWND dialog, LPARAM) {
  // The hidden box is still filled below and compared on OK, so its setting is kept when it is not
  // offered.
  ShowWindow(GetDlgItem(dialog, IDC_TREE_SHOW_INVISIBLE), ReadNumberSetting("InternalUse", 0) ? SW_SHOW : SW_HIDE);
  for (const TreeOption& option : kTreeOptions)
    Check(dialog, option.control, ReadClamped("", option.name, 0, 0, 1) != 0);
}

// Each option whose box differs is written; TRUE when at least one changed.
INT_PTR TakeTreeOptions(HWND dialog) {
  bool changed = false;
  for (const TreeOption& option : kTreeOptions) {
    const bool on = IsChecked(dialog, option.control);
    // Compared with the clamped value: a stored 5 and a checked box count as equal, and nothing is
    // written.
    if (on == (ReadClamped("", option.name, 0, 0, 1) != 0))
      continue;
    WriteSectionNumber("", option.name, on ? 1 : 0);
    changed = true;
  }
  // FALSE is also what a cancelled dialog returns, so the caller need only act on a nonzero
  // result.
  return changed ? TRUE : FALSE;
}

constexpr DialogHandlers kTreeOptionsDialog{InitTreeOptions, TakeTreeOptions};

// The flag belongs to the caller and must outlive the window, because the dialog keeps only its
// address. A null address is accepted and then nothing is reported.
INT_PTR CALLBACK PrintProgressDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      KeepDialogData(dialog, lParam);
      // Reset on opening, so that one variable can serve several print runs.
      if (auto* cancelled = reinterpret_cast<volatile LONG*>(lParam))
        *cancelled = 0;
      CenterWindowOn(dialog, App().frame);
      return TRUE;
    case WM_COMMAND:
      if (LOWORD(wParam) == IDCANCEL) {
        // The flag is set before the window goes, so whoever finds 1 must no longer use the
        // dialog's handle. A modeless dialog is ended with DestroyWindow; EndDialog is for modal
        // ones.
        if (auto* cancelled = DialogData<volatile LONG>(dialog))
          *cancelled = 1;
        DestroyWindow(dialog);
        return TRUE;
      }
      break;
  }
  return FALSE;
}

}  // namespace

INT_PTR ShowFormatChoice(HWND owner, UINT dialog, int32_t* formatId) {
  // Both templates share one handler table. Null is refused here because TakeFormat writes through
  // the pointer without a test.
  if (!formatId || (dialog != IDD_ADD_INPUT && dialog != IDD_ADD_OUTPUT))
    return 0;
  return RunDialog(owner, dialog, CommonDlgProc<kFormatChoice>, formatId);
}

INT_PTR ShowAboutDialog(HWND owner) { return RunDialog(owner, IDD_ABOUT, CommonDlgProc<kAbout>, nullptr); }
INT_PTR ShowAutoSaveDialog(HWND owner) { return RunDialog(owner, IDD_AUTOSAVE, CommonDlgProc<kAutoSave>, nullptr); }
INT_PTR ShowColorIntensityDialog(HWND owner) {
  return RunDialog(owner, IDD_COLOR_INTENSITY, CommonDlgProc<kColorIntensity>, nullptr);
}
INT_PTR ShowPageSetupDialog(HWND owner) { return RunDialog(owner, IDD_PAGE_SETUP, CommonDlgProc<kPageSetup>, nullptr); }
int ShowWriteBackDialog(HWND owner) {
  return static_cast<int>(RunDialog(owner, IDD_WRITE_BACK, WriteBackDlgProc, nullptr));
}
INT_PTR ShowTreeOptionsDialog(HWND owner) {
  return RunDialog(owner, IDD_TREE_OPTIONS, CommonDlgProc<kTreeOptionsDialog>, nullptr);
}

INT_PTR ShowModulePropertiesDialog(HWND owner, ModuleProperties* properties) {
  // The procedure dereferences the record as soon as WM_INITDIALOG arrives.
  if (!properties)
    return 0;
  return RunDialog(owner, IDD_MODULE_PROPERTIES, ModulePropertiesDlgProc, properties);
}

// Returns at once, with null if the window cannot be made. Cancelling works only while the
// caller's thread keeps dispatching messages.
HWND CreatePrintProgressDialog(HWND owner, volatile LONG* cancelled) {
  return CreateDialogParamA(App().instance, MAKEINTRESOURCEA(IDD_PRINT_PROGRESS), Owner(owner),
                            PrintProgressDlgProc, reinterpret_cast<LPARAM>(cancelled));
}

// For 1 March 2024 the day is 60, which gives 124 * 365 + 60 - 35404 = 9916.
int BuildNumber(int year, int dayOfYear) { return (year - 1900) * kDaysPerYear + dayOfYear - kBuildNumberBase; }

int DayOfYear(const SYSTEMTIME& date) {
  static constexpr int kDaysBefore[] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
  // The clamp keeps the table index within 0 to 11 even for a zeroed date.
  const int month = std::clamp<int>(date.wMonth, 1, 12);
  const int year = date.wYear;
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  // The leap day counts only from March on: 1 March is 59 + 0 + 1 - 1 = 59 in 2023 and 59 + 1 + 1
  // - 1 = 60 in 2024.
  return kDaysBefore[month - 1] + (leap && month > 2 ? 1 : 0) + date.wDay - 1;
}

std::string FormatBuildNumber(int number) {
  char text[16];
  // 7 becomes "007" and 9916 stays "9916"; 16 bytes hold any 32-bit number with its sign.
  snprintf(text, sizeof text, "%03d", number);
  return text;
}

bool ParseBoundedNumber(const std::string& text, int32_t limit, int32_t* value) {
  // Signs, blanks and empty text are refused here, since strtoull would accept them. Ten digits at
  // most, leading zeros included, always fit the 64-bit result, so overflow cannot occur before
  // the comparison.
  if (text.empty() || text.size() > 10 || text.find_first_not_of("0123456789") != std::string::npos)
    return false;
  const unsigned long long parsed = std::strtoull(text.c_str(), nullptr, 10);
  // `limit` itself is allowed: with 255, "255" passes and "256" does not. On failure `value` is
  // not written. A limit must not be negative, as the cast would make it huge.
  if (parsed > static_cast<unsigned long long>(limit))
    return false;
  *value = static_cast<int32_t>(parsed);
  return true;
}
