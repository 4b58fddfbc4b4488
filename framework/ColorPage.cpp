/*
 * Runs the dialog in which a colour table is edited, translating between the table's colour codes,
 * the buttons and lists, and the control ids of the template in use. The page callback has to run
 * first, because it puts the table and the layout into the one shared state; the dialog procedure
 * then passes commands and notifications to the handlers. These write straight into the table's
 * current entry and defined colour and repaint the buttons concerned. Filling an edit field raises
 * its change command at once, so OnEditChange also runs from within ShowDefined.
 */
#include "ColorPage.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <vector>

#include "FrameworkRes.h"
#include "base/Handles.h"
#include "Module.h"
#include "base/NumberText.h"

namespace tolq {
namespace {

// Both arrays are indexed by colour component, 0 red, 1 green, 2 blue, the same index the table's
// defined-colour methods take.
constexpr int kColorIds[] = {IDC_COLOR_RED, IDC_COLOR_GREEN, IDC_COLOR_BLUE};
constexpr int kSpinIds[] = {IDC_COLOR_RED_SPIN, IDC_COLOR_GREEN_SPIN, IDC_COLOR_BLUE_SPIN};

// Lists the ids in the order every layout shares: 64 colour buttons at 0 to 63, then eleven single
// controls at 64 to 74. Being evaluated at compile time, a write past the array would not compile.
constexpr ColorPageLayout MakeFrameworkLayout() {
  ColorPageLayout layout{IDD_COLOR_PAGE, {}};
  int n = 0;
  for (int id = IDC_COLOR_FIRST; id <= IDC_COLOR_LAST; ++id)
    layout.controlIds[n++] = id;
  for (int id : {IDC_COLOR_RED, IDC_COLOR_GREEN, IDC_COLOR_BLUE, IDC_COLOR_RED_SPIN, IDC_COLOR_GREEN_SPIN,
                 IDC_COLOR_BLUE_SPIN, IDC_COLOR_SELECTED, IDC_COLOR_ADD_DEFINED, IDC_COLOR_DEFINED,
                 IDC_COLOR_SYSTEM, IDC_COLOR_ENTRY})
    layout.controlIds[n++] = id;
  return layout;
}
constexpr ColorPageLayout kFrameworkLayout = MakeFrameworkLayout();
// Catches a list that is too short: the last place would then hold 0 instead of the entry list's
// id.
static_assert(kFrameworkLayout.controlIds[kColorPageControls - 1] == IDC_COLOR_ENTRY);

// The layouts of the pages made so far, by dialog id (few: one per library page).
std::vector<const ColorPageLayout*> knownLayouts;

// The open colour page: its table, the table as it was when the page opened, the sheet,
// and the layout of its template.
struct ColorPageState {
  // Not owned; it comes from the page record's lParam.
  CColorTable* table = nullptr;
  // Taken when the dialog is initialised, replaced on apply and emptied on cancel.
  std::optional<CColorTable> backup;
  // Null until the page is first activated; while it is null, OnCommand reports no change to the
  // sheet.
  HWND sheet = nullptr;
  const ColorPageLayout* layout = &kFrameworkLayout;
};
ColorPageState state;

// The page's own id of a control named by its framework id, and back (0 for none).
int Ctl(int frameworkId) {
  // The index is what links two layouts. In a sequential layout starting at 2000 the red field,
  // index 64, has the id 2064.
  for (int i = 0; i < kColorPageControls; ++i)
    if (kFrameworkLayout.controlIds[i] == frameworkId)
      return state.layout->controlIds[i];
  return 0;
}
int FrameworkIdOf(int pageId) {
  // An id outside the layout becomes 0, which OnCommand does not know and so leaves unhandled.
  for (int i = 0; i < kColorPageControls; ++i)
    if (state.layout->controlIds[i] == pageId)
      return kFrameworkLayout.controlIds[i];
  return 0;
}

// Button ids and slot codes both run without gaps through the basic and then the custom colours,
// so one offset converts them.
int CodeOfButton(int id) { return id - IDC_COLOR_FIRST + CColorTable::kFirstBasic; }
int ButtonOfCode(int code) { return code - CColorTable::kFirstBasic + IDC_COLOR_FIRST; }
bool IsSlotCode(int code) { return code >= CColorTable::kFirstBasic && code < CColorTable::kFirstSystem; }
bool IsSystemCode(int code) { return code >= CColorTable::kFirstSystem && code <= CColorTable::kLastSystem; }

// Shows a colour on a button as a bitmap of the button's client size; the previous bitmap
// is deleted.
void Paint(HWND page, int id, COLORREF color) {
  HWND button = GetDlgItem(page, Ctl(id));
  if (!button)
    return;
  RECT r;
  GetClientRect(button, &r);
  // Keeps the bitmap at least one pixel wide and high when the button has no client area.
  r.right = std::max<LONG>(r.right, 1);
  r.bottom = std::max<LONG>(r.bottom, 1);
  WindowDc dc(button);
  UniqueBitmap bitmap(CreateCompatibleBitmap(dc.get(), r.right, r.bottom));
  {
    // The inner block ends the selection before the bitmap goes to the button, since a bitmap can
    // be selected into only one device context at a time.
    UniqueMemoryDc memory(CreateCompatibleDC(dc.get()));
    SelectedObject selected(memory.get(), bitmap.get());
    UniqueBrush brush(CreateSolidBrush(color));
    FillRect(memory.get(), &r, brush.get());
  }
  // The button does not delete the images it is given. It returns the old handle, which is
  // released here, and the new one stays the page's duty until the next Paint or RemoveImage.
  UniqueBitmap previous(reinterpret_cast<HBITMAP>(
      SendMessageA(button, BM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(bitmap.release()))));
}

void RemoveImage(HWND page, int id) {
  if (HWND button = GetDlgItem(page, Ctl(id)))
    UniqueBitmap previous(reinterpret_cast<HBITMAP>(SendMessageA(button, BM_SETIMAGE, IMAGE_BITMAP, 0)));
}

void UncheckAll(HWND page) {
  for (int id = IDC_COLOR_FIRST; id <= IDC_COLOR_LAST; ++id)
    CheckDlgButton(page, Ctl(id), BST_UNCHECKED);
}

void PaintSlots(HWND page, const CColorTable& table) {
  for (int id = IDC_COLOR_FIRST; id <= IDC_COLOR_LAST; ++id)
    Paint(page, id, table.GetSlotColor(CodeOfButton(id)));
}

// One defined-colour field, as a number clamped to 0..255; a clamped value is written back.
int ReadComponent(HWND page, int i) {
  // Starts empty so that a failed read counts as 0, as does a field without a leading number.
  char text[32] = "";
  GetDlgItemTextA(page, Ctl(kColorIds[i]), text, sizeof text);
  long value = std::strtol(text, nullptr, 10);
  long clamped = std::clamp(value, 0L, 255L);
  // 300 is rewritten as 255 and -5 as 0. The rewrite raises the change command again, but that
  // nested read finds a value in range and stops there. An empty field reads as 0 and stays empty.
  if (clamped != value)
    SetDlgItemInt(page, Ctl(kColorIds[i]), static_cast<UINT>(clamped), FALSE);
  return static_cast<int>(clamped);
}

// The defined colour becomes `color`: table, fields and its button.
void ShowDefined(HWND page, CColorTable& table, COLORREF color) {
  // The table has to take the colour first, because the loop fills the fields from the table's
  // components.
  table.SetDefinedColor(color);
  for (int i = 0; i < 3; ++i) {
    SetDlgItemTextA(page, Ctl(kColorIds[i]), FormatInteger(table.GetDefinedComponent(i)).c_str());
  }
  // Setting the fields reads them back; the colour is the one asked for.
  table.SetDefinedColor(color);
  Paint(page, IDC_COLOR_DEFINED, color);
}

// Uses the position as the list index, so the list must keep the order in which Refresh fills it.
// Selecting by message raises no CBN_SELCHANGE, so OnSystemColor is not entered from here.
void SelectSystemPosition(HWND page, int position) {
  SendDlgItemMessageA(page, Ctl(IDC_COLOR_SYSTEM), CB_SETCURSEL, position, 0);
}

// Brings all controls in line with the current entry. Pass `first` only once per dialog, because
// it appends the system colours to the list.
void Refresh(HWND page, CColorTable& table, bool first) {
  ColorEntry& entry = *table.GetCurrent();
  UncheckAll(page);
  SendDlgItemMessageA(page, Ctl(IDC_COLOR_ENTRY), CB_SETCURSEL, table.GetCurrentEntry(), 0);
  PaintSlots(page, table);
  // A custom slot may have been given another colour since the entry took it; its button is
  // checked only while both colours still agree.
  if (IsSlotCode(entry.SysColorLetter) && table.GetSlotColor(entry.SysColorLetter) == entry.Color)
    CheckDlgButton(page, Ctl(ButtonOfCode(entry.SysColorLetter)), BST_CHECKED);
  // A system colour follows the present Windows settings, so merely showing such an entry can
  // change its colour in the table.
  if (IsSystemCode(entry.SysColorLetter))
    entry.Color = GetSysColor(SysColorFromCode(entry.SysColorLetter));
  Paint(page, IDC_COLOR_SELECTED, entry.Color);
  ShowDefined(page, table, table.GetDefinedColor());
  if (first) {
    HWND list = GetDlgItem(page, Ctl(IDC_COLOR_SYSTEM));
    for (int position = 0; position < kSystemColorPositions; ++position) {
      int item = static_cast<int>(SendMessageA(list, CB_ADDSTRING, 0,
                                               reinterpret_cast<LPARAM>(LoadText(IDS_SYSCOLOR_FIRST + position).c_str())));
      // The position travels as item data, which SelectedItemData reads back instead of relying on
      // the index.
      SendMessageA(list, CB_SETITEMDATA, item, position);
    }
  }
  // The first system code selects position 1; slot colours and colours given by value select
  // position 0, "none".
  SelectSystemPosition(page, IsSystemCode(entry.SysColorLetter) ? entry.SysColorLetter - CColorTable::kFirstSystem + 1 : 0);
}

void OnInitDialog(HWND page, CColorTable& table) {
  // Cleared before the fields are filled, so that the change commands this raises do not mark the
  // sheet as changed.
  state.sheet = nullptr;
  HWND entries = GetDlgItem(page, Ctl(IDC_COLOR_ENTRY));
  for (int i = 0; i < table.GetEntryCount(); ++i) {
    int item = static_cast<int>(SendMessageA(entries, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(table.GetEntry(i)->Name)));
    SendMessageA(entries, CB_SETITEMDATA, item, i);
  }
  // The low word is the upper limit and the high word the lower one: 0 to 255.
  for (int spin : kSpinIds)
    SendDlgItemMessageA(page, Ctl(spin), UDM_SETRANGE, 0, MAKELPARAM(255, 0));
  // Taken before Refresh, which may already update a system colour in the table, so cancelling
  // restores the colour as it was.
  state.backup = table;
  Refresh(page, table, true);
  for (int i = 0; i < 3; ++i)
    SendDlgItemMessageA(page, Ctl(kSpinIds[i]), UDM_SETPOS, 0, MAKELPARAM(table.GetDefinedComponent(i), 0));
}

void OnColorButton(HWND page, CColorTable& table, int id) {
  const COLORREF color = table.GetSlotColor(CodeOfButton(id));
  Paint(page, IDC_COLOR_SELECTED, color);
  ShowDefined(page, table, color);
  ColorEntry& entry = *table.GetCurrent();
  entry.Color = color;
  // The code is kept beside the colour so that Refresh can find the button again.
  entry.SysColorLetter = CodeOfButton(id);
  SelectSystemPosition(page, 0);
}

void OnAddDefined(HWND page, CColorTable& table) {
  const COLORREF color = RGB(ReadComponent(page, 0), ReadComponent(page, 1), ReadComponent(page, 2));
  table.SetDefinedColor(color);
  bool anyChecked = false;
  // A checked custom button is overwritten and the current entry takes the new colour with that
  // slot's code. The next free slot follows it: after slot 4 comes 5, after 15 comes 0.
  for (int k = 0; k < CColorTable::kCustomColors; ++k) {
    const int id = IDC_COLOR_FIRST_CUSTOM + k;
    if (IsDlgButtonChecked(page, Ctl(id)) != BST_CHECKED)
      continue;
    anyChecked = true;
    table.SetCustomColor(k, color);
    Paint(page, id, color);
    Paint(page, IDC_COLOR_SELECTED, color);
    ColorEntry& entry = *table.GetCurrent();
    entry.Color = color;
    entry.SysColorLetter = CColorTable::kFirstCustom + k;
    table.SetNextCustomSlot((k + 1) % CColorTable::kCustomColors);
  }
  // With no custom button checked, even if a basic one is, the colour goes into the next slot in
  // turn and the current entry keeps its own.
  if (!anyChecked) {
    const int slot = table.GetNextCustomSlot();
    table.SetCustomColor(slot, color);
    Paint(page, IDC_COLOR_FIRST_CUSTOM + slot, color);
    table.SetNextCustomSlot((slot + 1) % CColorTable::kCustomColors);
  }
}

// Gives -1 without a selection, which OnEntry and OnSystemColor both ignore.
int SelectedItemData(HWND page, int id) {
  LRESULT item = SendDlgItemMessageA(page, Ctl(id), CB_GETCURSEL, 0, 0);
  return item == CB_ERR ? -1 : static_cast<int>(SendDlgItemMessageA(page, Ctl(id), CB_GETITEMDATA, item, 0));
}

void OnSystemColor(HWND page, CColorTable& table) {
  const int position = SelectedItemData(page, IDC_COLOR_SYSTEM);
  ColorEntry& entry = *table.GetCurrent();
  if (position > 0) {
    UncheckAll(page);
    entry.SysColorLetter = CColorTable::kFirstSystem - 1 + position;
    entry.Color = GetSysColor(SysColorOfPosition(position));
    Paint(page, IDC_COLOR_SELECTED, entry.Color);
    ShowDefined(page, table, entry.Color);
  } else if (position == 0) {
    // Choosing "none" takes the system colour away from the entry, which falls back to the first
    // basic colour. An entry that had no system colour keeps what it has.
    if (IsSystemCode(entry.SysColorLetter)) {
      entry.SysColorLetter = CColorTable::kFirstBasic;
      entry.Color = table.GetSlotColor(CColorTable::kFirstBasic);
      SelectSystemPosition(page, 0);
      Paint(page, IDC_COLOR_SELECTED, entry.Color);
      ShowDefined(page, table, entry.Color);
    }
    // Comes after the fallback so that the first basic button is then checked too. An entry
    // coloured by value has no button to check.
    if (IsSlotCode(entry.SysColorLetter))
      CheckRadioButton(page, Ctl(IDC_COLOR_FIRST), Ctl(IDC_COLOR_LAST), Ctl(ButtonOfCode(entry.SysColorLetter)));
  }
}

void OnEntry(HWND page, CColorTable& table) {
  const int index = SelectedItemData(page, IDC_COLOR_ENTRY);
  if (!table.GetEntry(index))
    return;
  table.SetCurrentEntry(index);
  Refresh(page, table, false);
  // Refresh has shown the old defined colour; this replaces it with the new entry's colour, read
  // only now because Refresh may have updated it.
  ShowDefined(page, table, table.GetCurrent()->Color);
}

// Changes the defined colour only; the current entry is not touched until OnAddDefined runs.
void OnEditChange(HWND page, CColorTable& table, int id) {
  for (int i = 0; i < 3; ++i)
    if (kColorIds[i] == id)
      table.SetDefinedComponent(i, ReadComponent(page, i));
  Paint(page, IDC_COLOR_DEFINED, table.GetDefinedColor());
}

// Handles a command of the page; false for commands the page does not know.
bool OnCommand(HWND page, CColorTable& table, int id, int code) {
  const bool colorButton = id >= IDC_COLOR_FIRST && id <= IDC_COLOR_LAST;
  const bool known = (code == BN_CLICKED && (colorButton || id == IDC_COLOR_ADD_DEFINED)) ||
                     (code == CBN_SELCHANGE && (id == IDC_COLOR_SYSTEM || id == IDC_COLOR_ENTRY)) ||
                     (code == EN_CHANGE && (id == IDC_COLOR_RED || id == IDC_COLOR_GREEN || id == IDC_COLOR_BLUE));
  if (!known)
    return false;
  // Enables the sheet's Apply button. Every known command counts as a change, even choosing
  // another entry.
  if (state.sheet)
    SendMessageA(state.sheet, PSM_CHANGED, reinterpret_cast<WPARAM>(page), 0);
  if (colorButton)
    OnColorButton(page, table, id);
  else if (id == IDC_COLOR_ADD_DEFINED)
    OnAddDefined(page, table);
  else if (id == IDC_COLOR_SYSTEM)
    OnSystemColor(page, table);
  else if (id == IDC_COLOR_ENTRY)
    OnEntry(page, table);
  else
    OnEditChange(page, table, id);
  return true;
}

INT_PTR OnNotify(HWND page, CColorTable& table, const NMHDR& header) {
  switch (header.code) {
    case PSN_SETACTIVE:
    case PSN_KILLACTIVE:
      // The sheet's window is learned from its notifications. The result 0 accepts the activation
      // or lets the user leave the page; it goes through DWLP_MSGRESULT because the return value
      // only says that the message was handled.
      state.sheet = header.hwndFrom;
      SetWindowLongPtrA(page, DWLP_MSGRESULT, 0);
      return TRUE;
    case PSN_RESET:
      // Copies the whole table back, including the choice of current entry and the custom colours.
      if (state.backup)
        table = *state.backup;
      state.backup.reset();
      return TRUE;
    case PSN_APPLY:
      // What was applied stays when the sheet is cancelled later.
      state.backup = table;
      SetWindowLongPtrA(page, DWLP_MSGRESULT, PSNRET_NOERROR);
      return TRUE;
    default:
      return FALSE;
  }
}

}  // namespace

// Still returns the last page's table after that page has closed, until another page is created.
CColorTable* CurrentColorTable() { return state.table; }

const ColorPageLayout& FrameworkColorPageLayout() { return kFrameworkLayout; }

ColorPageLayout SequentialColorPageLayout(int dialogId, int firstId) {
  ColorPageLayout layout{dialogId, {}};
  for (int i = 0; i < kColorPageControls; ++i)
    layout.controlIds[i] = firstId + i;
  return layout;
}

UINT CALLBACK ColorPageCallback(HWND, UINT msg, LPPROPSHEETPAGEA page) {
  // Returning nonzero lets the page be created; for the other messages nothing needs doing.
  if (msg != PSPCB_CREATE)
    return 1;
  state.table = reinterpret_cast<CColorTable*>(page->lParam);
  // Set first, so that a template without a registered layout, or one given by name, uses the
  // framework's ids.
  state.layout = &kFrameworkLayout;
  if (IS_INTRESOURCE(page->pszTemplate)) {
    const int dialogId = static_cast<int>(reinterpret_cast<ULONG_PTR>(page->pszTemplate));
    // The search runs to the end, so of several layouts with the same dialog id the one registered
    // last applies.
    for (const ColorPageLayout* layout : knownLayouts)
      if (layout->dialogId == dialogId)
        state.layout = layout;
  }
  return 1;
}

void MakeColorPage(PROPSHEETPAGE* page, CColorTable* table, const char* title, const ColorPageLayout& layout) {
  // Compared by address: the same layout object is entered once, however many pages use it.
  if (std::find(knownLayouts.begin(), knownLayouts.end(), &layout) == knownLayouts.end())
    knownLayouts.push_back(&layout);
  *page = PROPSHEETPAGE{};
  page->dwSize = sizeof *page;
  // Without PSP_USECALLBACK the callback would not run and the dialog would not get this page's
  // table.
  page->dwFlags = PSP_USETITLE | PSP_USECALLBACK;
  page->hInstance = ModuleInstance();
  page->pszTemplate = MAKEINTRESOURCEA(layout.dialogId);
  page->pszTitle = title;
  page->pfnDlgProc = ColorPageDlgProc;
  page->pfnCallback = ColorPageCallback;
  page->lParam = reinterpret_cast<LPARAM>(table);
}

INT_PTR CALLBACK ColorPageDlgProc(HWND page, UINT msg, WPARAM wParam, LPARAM lParam) {
  CColorTable* table = state.table;
  // Handled ahead of the table check, because the button images must be deleted even when there is
  // no table or current entry.
  if (msg == WM_DESTROY) {
    for (int id = IDC_COLOR_FIRST; id <= IDC_COLOR_LAST; ++id)
      RemoveImage(page, id);
    RemoveImage(page, IDC_COLOR_SELECTED);
    RemoveImage(page, IDC_COLOR_DEFINED);
    return FALSE;
  }
  // The handlers below dereference the current entry unchecked and rely on this test.
  // WM_INITDIALOG still gets TRUE so that the dialog sets its default focus.
  if (!table || !table->GetCurrent())
    return msg == WM_INITDIALOG;
  switch (msg) {
    case WM_INITDIALOG:
      OnInitDialog(page, *table);
      return TRUE;
    case WM_COMMAND:
      return OnCommand(page, *table, FrameworkIdOf(LOWORD(wParam)), HIWORD(wParam));
    case WM_NOTIFY:
      return OnNotify(page, *table, *reinterpret_cast<const NMHDR*>(lParam));
    default:
      return FALSE;
  }
}

}  // namespace tolq
