// The property sheet of the string-operation component: the function page (102) and the
// settings page of the chosen function, exchanged when the choice changes.
#include <windows.h>
#include <commctrl.h>
#include <prsht.h>

#include <string>

#include "framework/Module.h"
#include "StrOpRes.h"
#include "StringOp.h"

namespace tolq::strop {

namespace {

// Posted by the function page to itself: exchange the settings page (lParam 1 at start).
constexpr UINT kExchangePage = WM_USER + 1;
// The function page is the sheet's first page, index 0, and at most one settings page follows it.
constexpr int kSettingsPageIndex = 1;

// The component whose sheet is open; set by the function page's creation callback.
CStringOp* sheetOwner = nullptr;

struct SettingsPage {
  int function;
  int dialog;
  int titleId;
};
// Functions missing here, such as compare or upper case, have no options page; PageOf returns null
// for them and the sheet then shows the function page alone.
constexpr SettingsPage kSettingsPages[] = {
    {kFunctionPad, IDD_STROP_PAD, IDS_STROP_FUNCTION_FIRST + kFunctionPad},
    {kFunctionSplit, IDD_STROP_SPLIT, IDS_STROP_FUNCTION_FIRST + kFunctionSplit},
    {kFunctionSearch, IDD_STROP_SEARCH, IDS_STROP_FUNCTION_FIRST + kFunctionSearch},
    {kFunctionReplace, IDD_STROP_REPLACE, IDS_STROP_FUNCTION_FIRST + kFunctionReplace},
    {kFunctionConcat, IDD_STROP_CONCAT, IDS_STROP_FUNCTION_FIRST + kFunctionConcat},
    {kFunctionTrim, IDD_STROP_TRIM, IDS_STROP_FUNCTION_FIRST + kFunctionTrim},
    {kFunctionConst, IDD_STROP_CONST, IDS_STROP_FUNCTION_FIRST + kFunctionConst},
};

const SettingsPage* PageOf(int function) {
  for (const SettingsPage& page : kSettingsPages)
    if (page.function == function)
      return &page;
  return nullptr;
}

// Radio buttons that enable the control belonging to them and disable the others'.
struct RadioRule {
  int radio;
  int enable;      // 0: none
  int disable[2];  // 0: none
};
// Buttons without an entry, such as the replace-one and replace-all pair or the trim boxes, pass
// through ApplyRadioRule without effect.
constexpr RadioRule kRadioRules[] = {
    {IDC_PAD_FILLER_FIX, IDC_PAD_FILLER_TEXT, {}},
    {IDC_PAD_FILLER_ENTRY, 0, {IDC_PAD_FILLER_TEXT}},
    {IDC_PAD_LENGTH_FIX, IDC_PAD_LENGTH_TEXT, {}},
    {IDC_PAD_LENGTH_ENTRY, 0, {IDC_PAD_LENGTH_TEXT}},
    {IDC_SPLIT_FIX, IDC_SPLIT_TEXT, {IDC_SPLIT_LIST}},
    {IDC_SPLIT_LIST_OPTION, IDC_SPLIT_LIST, {IDC_SPLIT_TEXT}},
    {IDC_SPLIT_ENTRY, 0, {IDC_SPLIT_TEXT, IDC_SPLIT_LIST}},
    {IDC_SEARCH_FIX, IDC_SEARCH_TEXT, {}},
    {IDC_SEARCH_ENTRY, 0, {IDC_SEARCH_TEXT}},
    {IDC_REPLACE_SEARCH_FIX, IDC_REPLACE_SEARCH_TEXT, {}},
    {IDC_REPLACE_SEARCH_ENTRY, 0, {IDC_REPLACE_SEARCH_TEXT}},
    {IDC_REPLACE_FIX, IDC_REPLACE_TEXT, {}},
    {IDC_REPLACE_ENTRY, 0, {IDC_REPLACE_TEXT}},
    {IDC_CONCAT_FIXED, IDC_CONCAT_FILLER, {}},
    {IDC_CONCAT_ENTRY, 0, {IDC_CONCAT_FILLER}},
    {IDC_CONCAT_NONE, 0, {IDC_CONCAT_FILLER}},
};

// ---- Controls ----
std::string ControlText(HWND page, int id) {
  HWND control = GetDlgItem(page, id);
  const int length = control ? GetWindowTextLengthA(control) : 0;
  // One character more than the length, for the terminating null that GetWindowTextA writes: "abc"
  // needs a buffer of 4 and the call returns 3. Resizing to the returned count drops the null and
  // also covers a length that was reported too large.
  std::string text(static_cast<std::size_t>(length) + 1, '\0');
  if (length > 0)
    text.resize(GetWindowTextA(control, text.data(), length + 1));
  else
    text.clear();
  return text;
}
void SetControlText(HWND page, int id, const std::string& text) { SetDlgItemTextA(page, id, text.c_str()); }
bool IsOn(HWND page, int id) { return IsDlgButtonChecked(page, id) == BST_CHECKED; }
void SetOn(HWND page, int id, bool on) { CheckDlgButton(page, id, on ? BST_CHECKED : BST_UNCHECKED); }
void Enable(HWND page, int id, bool enable) { EnableWindow(GetDlgItem(page, id), enable); }
const char* Flag(bool on) { return on ? kSet : kNotSet; }

// A pair of radio buttons for a fixed text or an input, with the fixed text's edit.
void LoadChoice(HWND page, bool fixed, int fixedRadio, int entryRadio, int edit) {
  // CheckDlgButton changes only the button it is given, so this relies on neither button being
  // checked yet, as is the case when the page is being initialised.
  SetOn(page, fixed ? fixedRadio : entryRadio, true);
  Enable(page, edit, fixed);
}

void ApplyRadioRule(HWND page, int radio) {
  for (const RadioRule& rule : kRadioRules) {
    if (rule.radio != radio)
      continue;
    // Disabling comes first and enabling second, so the focus ends on the control that belongs to
    // the clicked button.
    for (int id : rule.disable)
      if (id)
        Enable(page, id, false);
    if (rule.enable) {
      Enable(page, rule.enable, true);
      SetFocus(GetDlgItem(page, rule.enable));
    }
  }
}

// ---- Settings pages ----
void LoadPage(HWND page, int function, CStoreSettings& s) {
  switch (function) {
    case kFunctionPad:
      SetControlText(page, IDC_PAD_FILLER_TEXT, s.GetValue(key::kFillerText));
      // Only the fixed key is read; when it is not set the page shows the input choice.
      // StoreChoice writes both keys as opposites, so the entry key needs no look here.
      LoadChoice(page, s.IsSet(key::kFillerFix), IDC_PAD_FILLER_FIX, IDC_PAD_FILLER_ENTRY, IDC_PAD_FILLER_TEXT);
      SetControlText(page, IDC_PAD_LENGTH_TEXT, s.GetValue(key::kLengthText));
      LoadChoice(page, s.IsSet(key::kLengthFix), IDC_PAD_LENGTH_FIX, IDC_PAD_LENGTH_ENTRY, IDC_PAD_LENGTH_TEXT);
      break;
    case kFunctionSplit: {
      HWND list = GetDlgItem(page, IDC_SPLIT_LIST);
      // StorePage uses the list position as an index into kSplitProposals, so the proposal strings
      // must stand in the same order as that array.
      for (int i = 0; i < kSplitProposalCount; ++i)
        SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(tolq::LoadText(IDS_STROP_PROPOSAL_FIRST + i).c_str()));
      // The limit applies to what the user types, not to text set by the program, so a longer
      // stored separator would still be shown whole.
      SendDlgItemMessageA(page, IDC_SPLIT_TEXT, EM_LIMITTEXT, 1, 0);
      SetControlText(page, IDC_SPLIT_TEXT, s.GetValue(key::kDivText));
      const int position = DecimalValue(s.GetValue(key::kDivListPos));
      // A stored position outside the list selects nothing, and StorePage then leaves the stored
      // list keys as they are.
      if (position >= 0 && position < SendMessageA(list, LB_GETCOUNT, 0, 0))
        SendMessageA(list, LB_SETCURSEL, position, 0);
      // The fixed text wins over the list and the list over the input, so exactly one button is
      // checked even if several keys are set.
      const bool fixed = s.IsSet(key::kDivFix), listed = !fixed && s.IsSet(key::kDivList);
      SetOn(page, fixed ? IDC_SPLIT_FIX : listed ? IDC_SPLIT_LIST_OPTION : IDC_SPLIT_ENTRY, true);
      Enable(page, IDC_SPLIT_TEXT, fixed);
      Enable(page, IDC_SPLIT_LIST, listed);
      break;
    }
    case kFunctionSearch:
      SetControlText(page, IDC_SEARCH_TEXT, s.GetValue(key::kSearchText));
      LoadChoice(page, s.IsSet(key::kSearchFix), IDC_SEARCH_FIX, IDC_SEARCH_ENTRY, IDC_SEARCH_TEXT);
      break;
    case kFunctionReplace:
      SetControlText(page, IDC_REPLACE_SEARCH_TEXT, s.GetValue(key::kSearchText));
      LoadChoice(page, s.IsSet(key::kSearchFix), IDC_REPLACE_SEARCH_FIX, IDC_REPLACE_SEARCH_ENTRY,
                 IDC_REPLACE_SEARCH_TEXT);
      SetControlText(page, IDC_REPLACE_TEXT, s.GetValue(key::kReplaceText));
      LoadChoice(page, s.IsSet(key::kReplaceFix), IDC_REPLACE_FIX, IDC_REPLACE_ENTRY, IDC_REPLACE_TEXT);
      SetOn(page, s.IsSet(key::kReplaceOne) ? IDC_REPLACE_ONE : IDC_REPLACE_ALL, true);
      break;
    case kFunctionConcat: {
      SendDlgItemMessageA(page, IDC_CONCAT_PARTS_SPIN, UDM_SETBUDDY,
                          reinterpret_cast<WPARAM>(GetDlgItem(page, IDC_CONCAT_PARTS)), 0);
      SendDlgItemMessageA(page, IDC_CONCAT_PARTS_SPIN, UDM_SETRANGE32, kMinParts, kMaxParts);
      SendDlgItemMessageA(page, IDC_CONCAT_PARTS_SPIN, UDM_SETPOS32, 0, ConcatParts(s));
      // The edit is written directly as well, because an up-down control updates its buddy's text
      // only when it has the UDS_SETBUDDYINT style.
      SetControlText(page, IDC_CONCAT_PARTS, std::to_string(ConcatParts(s)));
      SetControlText(page, IDC_CONCAT_FILLER, s.GetValue(key::kFiller));
      const bool fixed = s.IsSet(key::kFixed);
      SetOn(page, fixed ? IDC_CONCAT_FIXED : s.IsSet(key::kEntry) ? IDC_CONCAT_ENTRY : IDC_CONCAT_NONE, true);
      Enable(page, IDC_CONCAT_FILLER, fixed);
      break;
    }
    case kFunctionTrim:
      SetOn(page, IDC_TRIM_FRONT, s.IsSet(key::kTrimFront));
      SetOn(page, IDC_TRIM_TAIL, s.IsSet(key::kTrimTail));
      break;
    case kFunctionConst:
      SetControlText(page, IDC_CONST_TEXT, s.GetValue(key::kText));
      break;
    default:
      break;
  }
}

// Stores a fixed-or-input choice: the fixed key "1" when `fixed`, the entry key the reverse.
void StoreChoice(CStoreSettings& s, bool fixed, const char* fixedKey, const char* entryKey) {
  // The two keys have different readers: LoadPage looks at the fixed key, while PlanGeneration
  // looks at the entry key to decide on a control pin. Writing them together keeps the page and
  // the pins in agreement.
  s.SetValue(fixedKey, Flag(fixed));
  s.SetValue(entryKey, Flag(!fixed));
}

void StorePage(HWND page, int function, CStoreSettings& s) {
  switch (function) {
    case kFunctionPad:
      s.SetValue(key::kFillerText, ControlText(page, IDC_PAD_FILLER_TEXT));
      // Decided by the input button, so with neither button checked the choice counts as fixed.
      // The search and replace pages ask the fixed button instead, where the same state would
      // count as input.
      StoreChoice(s, !IsOn(page, IDC_PAD_FILLER_ENTRY), key::kFillerFix, key::kFillerEntry);
      s.SetValue(key::kLengthText, ControlText(page, IDC_PAD_LENGTH_TEXT));
      StoreChoice(s, !IsOn(page, IDC_PAD_LENGTH_ENTRY), key::kLengthFix, key::kLengthEntry);
      break;
    case kFunctionSplit: {
      s.SetValue(key::kDivText, ControlText(page, IDC_SPLIT_TEXT));
      const LRESULT position = SendDlgItemMessageA(page, IDC_SPLIT_LIST, LB_GETCURSEL, 0, 0);
      // LB_GETCURSEL returns LB_ERR (-1) without a selection; position and text then keep their
      // earlier values. Otherwise both are written together so that they name the same proposal.
      if (position >= 0 && position < kSplitProposalCount) {
        s.SetValue(key::kDivListPos, std::to_string(position));
        s.SetValue(key::kDivListText, kSplitProposals[position]);
      }
      const bool fixed = IsOn(page, IDC_SPLIT_FIX), listed = !fixed && IsOn(page, IDC_SPLIT_LIST_OPTION);
      s.SetValue(key::kDivFix, Flag(fixed));
      s.SetValue(key::kDivList, Flag(listed));
      s.SetValue(key::kDivEntry, Flag(!fixed && !listed));
      break;
    }
    case kFunctionSearch:
      s.SetValue(key::kSearchText, ControlText(page, IDC_SEARCH_TEXT));
      StoreChoice(s, IsOn(page, IDC_SEARCH_FIX), key::kSearchFix, key::kSearchEntry);
      break;
    case kFunctionReplace:
      s.SetValue(key::kSearchText, ControlText(page, IDC_REPLACE_SEARCH_TEXT));
      StoreChoice(s, IsOn(page, IDC_REPLACE_SEARCH_FIX), key::kSearchFix, key::kSearchEntry);
      s.SetValue(key::kReplaceText, ControlText(page, IDC_REPLACE_TEXT));
      StoreChoice(s, IsOn(page, IDC_REPLACE_FIX), key::kReplaceFix, key::kReplaceEntry);
      // The same helper serves this pair: replace-one takes the place of the fixed key and
      // replace-all is its opposite.
      StoreChoice(s, IsOn(page, IDC_REPLACE_ONE), key::kReplaceOne, key::kReplaceAll);
      break;
    case kFunctionConcat: {
      // Stored just as it stands in the edit; the range is applied when ConcatParts reads it back.
      s.SetValue(key::kParts, ControlText(page, IDC_CONCAT_PARTS));
      s.SetValue(key::kFiller, ControlText(page, IDC_CONCAT_FILLER));
      const bool fixed = IsOn(page, IDC_CONCAT_FIXED), entry = !fixed && IsOn(page, IDC_CONCAT_ENTRY);
      s.SetValue(key::kFixed, Flag(fixed));
      s.SetValue(key::kEntry, Flag(entry));
      s.SetValue(key::kNone, Flag(!fixed && !entry));
      break;
    }
    case kFunctionTrim:
      s.SetValue(key::kTrimFront, Flag(IsOn(page, IDC_TRIM_FRONT)));
      s.SetValue(key::kTrimTail, Flag(IsOn(page, IDC_TRIM_TAIL)));
      break;
    case kFunctionConst:
      s.SetValue(key::kText, ControlText(page, IDC_CONST_TEXT));
      break;
    default:
      break;
  }
}

// Serves all the settings pages. The function number arrives in the page's lParam at
// initialisation and is kept in the window's user data, because later messages no longer carry the
// page structure.
INT_PTR CALLBACK SettingsPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG: {
      const int function = static_cast<int>(reinterpret_cast<const PROPSHEETPAGEA*>(lParam)->lParam);
      SetWindowLongPtrA(page, GWLP_USERDATA, function);
      if (CStoreSettings* settings = sheetOwner ? sheetOwner->Settings(function) : nullptr)
        LoadPage(page, function, *settings);
      return TRUE;
    }
    case WM_COMMAND:
      if (HIWORD(wParam) == BN_CLICKED)
        ApplyRadioRule(page, LOWORD(wParam));
      if (HIWORD(wParam) == BN_CLICKED || HIWORD(wParam) == EN_CHANGE || HIWORD(wParam) == LBN_SELCHANGE)
        PropSheet_Changed(GetParent(page), page);
      return FALSE;
    case WM_NOTIFY:
      // Sent when the page loses activation, both on a change to the function page and on OK. The
      // controls therefore reach the live settings before the sheet is confirmed, which is why
      // ShowProperties needs backups to undo a cancelled sheet.
      if (reinterpret_cast<const NMHDR*>(lParam)->code == PSN_KILLACTIVE) {
        const int function = static_cast<int>(GetWindowLongPtrA(page, GWLP_USERDATA));
        if (CStoreSettings* settings = sheetOwner ? sheetOwner->Settings(function) : nullptr)
          StorePage(page, function, *settings);
        // FALSE as the message result lets the page be left; nothing typed here is refused.
        SetWindowLongPtrA(page, DWLP_MSGRESULT, FALSE);
        return TRUE;
      }
      return FALSE;
    default:
      return FALSE;
  }
}

// ---- Function page ----
void ExchangeSettingsPage(HWND page, LPARAM atStart) {
  if (!sheetOwner)
    return;
  HWND combo = GetDlgItem(page, IDC_STROP_FUNCTIONS);
  const LRESULT selected = SendMessageA(combo, CB_GETCURSEL, 0, 0);
  // No selection happens when the sheet opens with a function number that is not in the list;
  // there is then no settings page to show.
  if (selected == CB_ERR)
    return;
  const LRESULT function = SendMessageA(combo, CB_GETITEMDATA, selected, 0);
  if (function == -1 || function < 0 || function >= kFunctionCount)
    return;
  // Choosing the same function again must not rebuild its page. At the start the numbers are equal
  // too, but the page has not been added yet, so atStart skips this test.
  if (function == sheetOwner->SheetIndex() && !atStart)
    return;
  HWND sheet = GetParent(page);
  if (PageOf(sheetOwner->SheetIndex()))
    PropSheet_RemovePage(sheet, kSettingsPageIndex, nullptr);
  if (const SettingsPage* next = PageOf(static_cast<int>(function))) {
    // Held in a local variable because pszTitle is a bare pointer that must stay valid during the
    // creation call.
    const std::string title = tolq::LoadText(next->titleId);
    PROPSHEETPAGEA settingsPage{};
    settingsPage.dwSize = sizeof settingsPage;
    settingsPage.dwFlags = PSP_USETITLE;
    settingsPage.hInstance = tolq::ModuleInstance();
    settingsPage.pszTemplate = MAKEINTRESOURCEA(next->dialog);
    settingsPage.pfnDlgProc = &SettingsPageProc;
    settingsPage.pszTitle = title.c_str();
    settingsPage.lParam = function;
    if (HPROPSHEETPAGE created = CreatePropertySheetPageA(&settingsPage))
      PropSheet_AddPage(sheet, created);
  }
  // Set last: until here the index still names the function whose page was on show, and the
  // removal above depends on that.
  sheetOwner->SetSheetIndex(static_cast<int>(function));
}

void FillFunctionPage(HWND page) {
  SetDlgItemTextA(page, IDC_STROP_CHOOSE_LABEL, tolq::LoadText(IDS_STROP_CHOOSE).c_str());
  HWND combo = GetDlgItem(page, IDC_STROP_FUNCTIONS);
  for (int function = 0; function < kFunctionCount; ++function) {
    const LRESULT item = SendMessageA(combo, CB_ADDSTRING, 0,
                                      reinterpret_cast<LPARAM>(tolq::LoadText(IDS_STROP_FUNCTION_FIRST + function).c_str()));
    // The number is kept as item data, so the exchange does not depend on the item's position in
    // the list matching the function number.
    SendMessageA(combo, CB_SETITEMDATA, item, function);
    if (sheetOwner && function == sheetOwner->SheetIndex())
      SendMessageA(combo, CB_SETCURSEL, item, 0);
  }
  // Posted, not called, so that the exchange runs only after this page's initialisation has
  // returned. The 1 in lParam marks the start.
  PostMessageA(page, kExchangePage, 0, 1);
}

INT_PTR CALLBACK FunctionPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      FillFunctionPage(page);
      return TRUE;
    case WM_COMMAND:
      if (LOWORD(wParam) == IDC_STROP_FUNCTIONS && HIWORD(wParam) == CBN_SELCHANGE) {
        // The exchange is posted here as well, so the combo box has finished its notification
        // before pages are removed and added.
        PostMessageA(page, kExchangePage, 0, 0);
        PropSheet_Changed(GetParent(page), page);
      }
      return FALSE;
    case kExchangePage:
      ExchangeSettingsPage(page, lParam);
      return TRUE;
    case WM_NOTIFY:
      if (reinterpret_cast<const NMHDR*>(lParam)->code == PSN_APPLY) {
        // Records the confirmation on the component, where ShowProperties finds it after the sheet
        // has closed, whatever PropertySheetA returned.
        if (sheetOwner)
          sheetOwner->NoteSheetConfirmed();
        SetWindowLongPtrA(page, DWLP_MSGRESULT, PSNRET_NOERROR);
        return TRUE;
      }
      return FALSE;
    default:
      return FALSE;
  }
}

// PSPCB_CREATE comes before the page's dialog is made, so sheetOwner is set by the time
// FillFunctionPage needs it. A result other than 0 allows the page to be created.
UINT CALLBACK FunctionPageCallback(HWND, UINT message, LPPROPSHEETPAGEA page) {
  if (message == PSPCB_CREATE && page)
    sheetOwner = reinterpret_cast<CStringOp*>(page->lParam);
  return 1;
}

}  // namespace

void CStringOp::ShowProperties(HWND parent) {
  if (sheetOwner)
    return;  // one sheet at a time
  // The pages work on this copy of the function number; function_ itself is left alone while the
  // sheet is open, so cancelling has no choice to take back there.
  sheetIndex_ = function_;
  sheetConfirmed_ = false;
  // Every settings object is backed up, not just the current function's, because the user can
  // visit and change several pages in one sitting.
  for (auto& settings : settings_)
    if (settings)
      settings->SaveBackup();

  const std::string caption = tolq::LoadText(IDS_STROP_CAPTION);
  const std::string title = tolq::LoadText(IDS_STROP_PROPERTIES);
  PROPSHEETPAGEA page{};
  page.dwSize = sizeof page;
  page.dwFlags = PSP_USETITLE | PSP_USECALLBACK;
  page.hInstance = tolq::ModuleInstance();
  page.pszTemplate = MAKEINTRESOURCEA(IDD_STROP_FUNCTION);
  page.pfnDlgProc = &FunctionPageProc;
  page.pszTitle = title.c_str();
  page.lParam = reinterpret_cast<LPARAM>(this);
  page.pfnCallback = &FunctionPageCallback;
  PROPSHEETHEADERA header{};
  header.dwSize = sizeof header;
  // Without an Apply button the sheet ends in one of two ways, confirmed or cancelled, which
  // matches the single decision after the call.
  header.dwFlags = PSH_PROPSHEETPAGE | PSH_NOAPPLYNOW;
  header.hwndParent = parent;
  header.hInstance = tolq::ModuleInstance();
  header.pszCaption = caption.c_str();
  header.nPages = 1;
  header.ppsp = &page;
  // Modal: the call returns after the sheet has closed, so the page, the header and both strings
  // can live on this stack frame.
  const INT_PTR result = PropertySheetA(&header);
  // Must be cleared on every way out of the sheet, as a value left here would make the next
  // ShowProperties return at once.
  sheetOwner = nullptr;

  // Cancel gives 0 and a failure -1, and both go to the restoring branch unless the confirmation
  // was noted. For example, a filler edited and stored by changing to the function page is put
  // back when the user then cancels.
  if (result > 0 || sheetConfirmed_) {
    ConfirmFunction(sheetIndex_);
  } else {
    sheetIndex_ = kFunctionNone;
    for (auto& settings : settings_)
      if (settings)
        settings->RestoreBackup();
  }
}

}  // namespace tolq::strop
