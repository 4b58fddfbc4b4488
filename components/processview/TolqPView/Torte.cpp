/*
 * Keeps a pie chart's settings and entries, and lets inputs, a property sheet and stored data
 * change them. The inputs unpack their records and pass them to SetEntries and the property
 * methods; the sheet works on the same settings_ and items_, partly at once and partly on apply.
 * CopyProperties therefore has to run before editing, so that RestoreProperties can take the edits
 * back. Painting goes from TorteWndProc to Draw, which hands settings, entries and colours to
 * DrawTorte. PackData and UnpackData must agree on one sequence of records.
 */
#include "Torte.h"

#include <commctrl.h>
#include <commdlg.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <string>

#include "base/MessageBox.h"
#include "framework/Module.h"
#include "PageFields.h"
#include "PropertyText.h"
#include "TolqPViewRes.h"
#include "TorteDraw.h"

namespace tolq::pview {

const COLORREF kTorteDefaultColors[kTtColorCount] = {
    RGB(192, 192, 192), RGB(255, 0, 0),   RGB(255, 128, 0), RGB(255, 255, 0),   RGB(255, 0, 128),
    RGB(255, 0, 255),   RGB(0, 255, 0),   RGB(128, 255, 128), RGB(0, 0, 255),   RGB(0, 128, 255),
    RGB(128, 255, 255), RGB(255, 255, 255), RGB(0, 0, 0)};

std::vector<TorteItem> DefaultTorteItems() { return {TorteItem{100.0, 4, std::string("Bez.")}}; }

TorteSettings DefaultTorteSettings() {
  // Zeroes the whole block first, so fields not named below, among them the copies used by the
  // property sheet, start at 0.
  TorteSettings s{};
  std::memcpy(s.version, kBlockVersion, sizeof kBlockVersion);
  s.dimensions = 1;
  s.countSlot = 1;
  s.entriesSlot = 1;
  s.framePick = 0;
  s.visible = 1;
  s.exStyle = kClientEdge;
  s.lineWidth = 1;
  s.indentHeight = 4;
  s.indentWidth = 4;
  s.font.lfHeight = -16;
  s.font.lfWeight = 700;
  s.font.lfOutPrecision = 3;
  s.font.lfClipPrecision = 1;
  s.font.lfQuality = 1;
  s.font.lfPitchAndFamily = 0x22;
  std::strcpy(s.font.lfFaceName, "Arial");
  s.percent = 0;
  s.labelValues = 1;
  s.labelNames = 1;
  s.type = static_cast<std::int32_t>(TorteType::kFlat);
  s.depth = 25;
  return s;
}

namespace {

// Pairs a setting with its twin of the same name plus "Copy" inside TorteSettings. A setting
// missing from this table is neither saved nor restored by the property sheet; the entries are
// kept apart in itemsCopy_ because they are not part of the block.
#define PV_SAVED(field) \
  SavedField { offsetof(TorteSettings, field), offsetof(TorteSettings, field##Copy), sizeof(TorteSettings::field) }
const SavedField kSavedFields[] = {PV_SAVED(dimensions),   PV_SAVED(framePick),  PV_SAVED(visible),
                                   PV_SAVED(exStyle),      PV_SAVED(lineWidth),  PV_SAVED(indentHeight),
                                   PV_SAVED(indentWidth),  PV_SAVED(font),       PV_SAVED(percent),
                                   PV_SAVED(labelValues),  PV_SAVED(labelNames), PV_SAVED(type),
                                   PV_SAVED(depth)};
#undef PV_SAVED

const OBJ_PROC kInputs[] = {ToObjProc(&CTorte::IN_GetProperty), ToObjProc(&CTorte::IN_SetProperty),
                            ToObjProc(&CTorte::IN_Entries)};

constexpr RECT kLogicalRect{0, 0, 120, 100};
// The longest name the list's edit takes.
constexpr std::size_t kMaxEditedName = 255;

}  // namespace

CTorte::CTorte() : CPViewComponent(kLogicalRect, IDS_CAPTION_TORTE), settings_(DefaultTorteSettings()) {
  UESet(kInputs, static_cast<int>(std::size(kInputs)));
  // The strings stay in this array because pointers[] refers to their characters until InitColors
  // has returned.
  std::string names[kTtColorCount];
  const char* pointers[kTtColorCount];
  for (int i = 0; i < kTtColorCount; ++i) {
    names[i] = tolq::LoadText(IDS_TORTE_COLOR_FIRST + i);
    pointers[i] = names[i].c_str();
  }
  InitColors(kTtColorCount, pointers, kTorteDefaultColors);
}

// BeginEntryEdit passes this component to the popup edit, so the tie has to be cut before the
// object goes.
CTorte::~CTorte() { tolq::ForgetPopupEdit(this); }

// ---- Inputs ---------------------------------------------------------------------------
void CTorte::IN_GetProperty(void* data) {
  if (!data)
    return;
  std::int32_t id = 0;
  // Copying the bytes out means the input's data needs no particular alignment.
  std::memcpy(&id, data, sizeof id);
  GetPropertyById(id);
}

void CTorte::IN_SetProperty(void* data) {
  if (!data)
    return;
  PropertyAssignment record;
  std::memcpy(&record, data, sizeof record);
  SetPropertyById(record.id, record.value.length, record.value.text);
}

void CTorte::IN_Entries(void* data) {
  if (!data)
    return;
  TorteArray array;
  std::memcpy(&array, data, sizeof array);
  SetEntries(array.dimensions, array.sizes, array.elements);
}

// Replaces all entries with a copy of the given array. The names are copied as well, so the
// caller's strings need not outlive the call.
void CTorte::SetEntries(int dimensions, const std::int32_t* sizes, const TorteEntry* elements) {
  SetChanged();
  if (dimensions < 1 || !sizes)
    return;
  // Only the size of the first dimension is used as the entry count; the number of dimensions is
  // merely stored.
  const std::int32_t count = sizes[0];
  // A size near 2^28 overflows the byte count of the copy: beyond the bound nothing changes.
  if (count < 0 || count > kMaxTorteEntries || (count > 0 && !elements))
    return;
  // The new list is built aside and moved in at the end, so the chart never shows a half-filled
  // one. A count of 0 is valid, even without elements, and empties the chart.
  std::vector<TorteItem> items;
  items.reserve(static_cast<std::size_t>(count));
  for (std::int32_t i = 0; i < count; ++i) {
    TorteItem item;
    item.value = elements[i].value;
    // The record holds the name's address as an integer; 0 means an entry without a name, which
    // stays distinct from an empty name.
    if (const char* name = reinterpret_cast<const char*>(static_cast<std::uintptr_t>(elements[i].name))) {
      item.name = std::string(name);
      // The length counts the terminating zero: "abc" gives 4.
      item.length = static_cast<std::int32_t>(item.name->size() + 1);
    }
    items.push_back(std::move(item));
  }
  settings_.dimensions = dimensions;
  items_ = std::move(items);
  InvalidateView(SHELL_VIEW, nullptr, 0);
  if (HWND window = Window())
    InvalidateRect(window, nullptr, FALSE);
}

// ---- Properties by id -----------------------------------------------------------------
void CTorte::SetPropertyById(int id, int length, const char* text) {
  SetChanged();
  if (text && !SetSharedProperty(id, length, text)) {
    TorteSettings& s = settings_;
    // Read once for all numeric cases. Flags and colours ignore it and parse the text themselves.
    const int integer = ReadInteger(text);
    switch (id) {
      case kTtPropType:
        // Other numbers leave the kind as it is, so "2" has no effect. A text without digits reads
        // as 0 and selects kind 0.
        if (integer == 0 || integer == 1)
          s.type = integer;
        break;
      // Clamped rather than refused: "-5" becomes 0, and a value beyond the maximum becomes
      // kMaxTorteDepth. UnpackData rejects depths and line widths outside the same bounds, so
      // whatever is set here can be loaded again.
      case kTtPropDepth: s.depth = std::clamp(integer, 0, kMaxTorteDepth); break;
      case kTtPropIndentWidth: s.indentWidth = std::max(integer, 0); break;
      case kTtPropIndentHeight: s.indentHeight = std::max(integer, 0); break;
      case kTtPropLineWidth: s.lineWidth = std::clamp(integer, 0, kMaxTorteLine); break;
      case kTtPropLabelNames: SetFlag(&s.labelNames, text); break;
      case kTtPropLabelValues: SetFlag(&s.labelValues, text); break;
      case kTtPropPercent:
        if (integer == 0 || integer == 1)
          s.percent = integer;
        break;
      default:
        // Colour ids are consecutive and the colour table counts from 1: the first colour id maps
        // to 1, the next to 2.
        if (id >= kTtPropFirstColor && id <= kTtPropLastColor)
          SetColorFromText(id - kTtPropFirstColor + 1, length, text);
        break;
    }
  }
  RefreshAfterSet(true);
}

// Answers through SendAnswer in the text forms that SetPropertyById reads. An id that is neither
// shared nor listed here sends no answer at all.
void CTorte::GetPropertyById(int id) {
  SetChanged();
  std::string answer;
  if (!SharedAnswer(id, &answer)) {
    const TorteSettings& s = settings_;
    switch (id) {
      case kTtPropType: answer = IntegerAnswer(s.type); break;
      case kTtPropDepth: answer = IntegerAnswer(s.depth); break;
      case kTtPropIndentWidth: answer = IntegerAnswer(s.indentWidth); break;
      case kTtPropIndentHeight: answer = IntegerAnswer(s.indentHeight); break;
      case kTtPropLineWidth: answer = IntegerAnswer(s.lineWidth); break;
      case kTtPropLabelNames: answer = FlagAnswer(s.labelNames != 0); break;
      case kTtPropLabelValues: answer = FlagAnswer(s.labelValues != 0); break;
      case kTtPropPercent: answer = IntegerAnswer(s.percent); break;
      default:
        if (id < kTtPropFirstColor || id > kTtPropLastColor)
          return;
        answer = ColorText(id - kTtPropFirstColor + 1);
        break;
    }
  }
  SendAnswer(answer);
}

// ---- Window and drawing ---------------------------------------------------------------
void CTorte::OnCreateWindow() { CreateChildWindow(kTorteClass, nullptr); }

void CTorte::Draw(HDC dc, int width, int height) {
  // Filled on each call, so a colour changed since the last painting takes effect without further
  // notice to the drawing code.
  COLORREF colors[kTtColorCount];
  ColorsOrDefaults(colors, kTorteDefaultColors, kTtColorCount);
  DrawTorte(dc, width, height, settings_, items_, colors);
}

// Paints only for a window that belongs to a CTorte with a known kind. UnpackData takes the kind
// over unchecked, so another value can occur; painting then goes to the default procedure, as it
// does when no component is found, for which -1 stands.
LRESULT CALLBACK TorteWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_PAINT || message == WM_PRINTCLIENT) {
    auto* component = dynamic_cast<CTorte*>(HwndMapLookup(window));
    const std::int32_t type = component ? component->Settings().type : -1;
    if (type != static_cast<int>(TorteType::kFlat) && type != static_cast<int>(TorteType::kRaised))
      return CallWindowProcA(DefWindowProcA, window, message, wParam, lParam);
  }
  return PaintingWindowProc<CTorte>(window, message, wParam, lParam,
                                    [](CTorte& component, HDC dc, int width, int height) {
                                      component.Draw(dc, width, height);
                                    });
}

// ---- Property sheet -------------------------------------------------------------------
void CTorte::InsertPropertySheets(PROPSHEETPAGE** pages, int* count) {
  ClearPageTitles();
  AddPage(pages, count, IDD_TORTE_GENERAL, IDS_TORTE_PAGE_GENERAL);
  AddPage(pages, count, IDD_TORTE_OTHER, IDS_TORTE_PAGE_OTHER);
  AddColorPage(pages, count, IDS_TORTE_PAGE_COLORS);
}

// Saves the state for RestoreProperties: the plain settings into their twins inside settings_, the
// entries into itemsCopy_.
void CTorte::CopyProperties() {
  CopySavedFields(settings_, kSavedFields, true);
  itemsCopy_ = items_;
}

void CTorte::FreeCopiedProperties() {
  tolq::ForgetPopupEdit(this);
  itemsCopy_.clear();
}

// Undoes the sheet's edits, including those that were written at once, such as the font and the
// entries.
void CTorte::RestoreProperties() {
  // The popup edit is ended before the entries are put back, so that a text it may still deliver
  // is overwritten by the copy and not the other way round.
  tolq::EndPopupEdit(this);
  CopySavedFields(settings_, kSavedFields, false);
  items_ = itemsCopy_;
  // Has to follow the copying, since the visible flag may just have changed back.
  ShowByVisibleFlag();
  RefreshAfterSet(true);
}

// Brings the list in line with items_ by reusing its rows, without adding columns; OnInitDialog
// must have inserted those. All rows are rewritten each time because one changed value shifts the
// percentages of the others.
void CTorte::FillEntryList(HWND list) const {
  const int count = static_cast<int>(items_.size());
  // Deletes at the fixed index `count` until the surplus is gone, since later rows move up: with 5
  // rows and 3 entries, row 3 is deleted twice.
  while (static_cast<int>(SendMessageA(list, LVM_GETITEMCOUNT, 0, 0)) > count)
    SendMessageA(list, LVM_DELETEITEM, static_cast<WPARAM>(count), 0);
  const double sum = SliceSum(items_);
  for (int i = 0; i < count; ++i) {
    const TorteItem& item = items_[static_cast<std::size_t>(i)];
    // A local copy gives the list item a writable buffer, and an entry without a name shows as
    // empty text.
    std::string name = item.name ? *item.name : std::string();
    LVITEMA row{};
    row.mask = LVIF_TEXT;
    row.iItem = i;
    row.pszText = name.data();
    // Rows are inserted in ascending order, so index i is at most one past the last row and the
    // new row lands exactly there.
    if (i >= static_cast<int>(SendMessageA(list, LVM_GETITEMCOUNT, 0, 0)))
      SendMessageA(list, LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&row));
    else
      SendMessageA(list, LVM_SETITEMA, 0, reinterpret_cast<LPARAM>(&row));
    std::string value = NumberAnswer(item.value), percent = PercentText(item.value, sum);
    for (auto [column, text] : {std::pair<int, std::string*>{kTtColumnValue, &value}, {kTtColumnPercent, &percent}}) {
      LVITEMA cell{};
      cell.iSubItem = column;
      cell.pszText = text->data();
      SendMessageA(list, LVM_SETITEMTEXTA, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&cell));
    }
  }
}

// Serves several pages with one method: the presence of a page's key control decides which group
// of fields is filled.
void CTorte::OnInitDialog(HWND page) {
  const TorteSettings& s = settings_;
  SetChecked(page, IDC_VISIBLE, s.visible);
  SetChecked(page, IDC_CLIENT_EDGE, s.exStyle & kClientEdge);
  SetChecked(page, IDC_STATIC_EDGE, s.exStyle & kStaticEdge);
  SetChecked(page, IDC_MODAL_FRAME, s.exStyle & kModalFrame);
  SetChecked(page, IDC_FRAME_PICK, s.framePick);
  if (HWND type = GetDlgItem(page, IDC_TT_TYPE)) {
    SendMessageA(type, CB_RESETCONTENT, 0, 0);
    // The order matters, because the list index is used as the kind: flat must be 0 and raised 1.
    for (int text : {IDS_TORTE_FLAT, IDS_TORTE_RAISED})
      SendMessageA(type, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(tolq::LoadText(text).c_str()));
    SendMessageA(type, CB_SETCURSEL, s.type, 0);
    SetControlText(page, IDC_TT_DEPTH, IntegerAnswer(s.depth));
    // The depth field can be edited only for the raised kind; ProcessWindowMessage keeps this up
    // to date when the selection changes.
    EnableControl(page, IDC_TT_DEPTH, s.type == static_cast<int>(TorteType::kRaised));
    SetControlText(page, IDC_TT_LINE, IntegerAnswer(s.lineWidth));
    SetControlText(page, IDC_TT_INDENT_HEIGHT, IntegerAnswer(s.indentHeight));
    SetControlText(page, IDC_TT_INDENT_WIDTH, IntegerAnswer(s.indentWidth));
    // Clears every radio button in the id range before checking one, so the two ids must stay
    // adjacent with IDC_TT_NUMBERS the lower.
    CheckRadioButton(page, IDC_TT_NUMBERS, IDC_TT_PERCENT, s.percent ? IDC_TT_PERCENT : IDC_TT_NUMBERS);
    SetChecked(page, IDC_TT_LABEL_VALUES, s.labelValues);
    SetChecked(page, IDC_TT_LABEL_NAMES, s.labelNames);
  }
  if (HWND list = GetDlgItem(page, IDC_TT_LIST)) {
    const struct {
      int title, width;
    } columns[] = {{IDS_TORTE_COLUMN_NAME, 144}, {IDS_TORTE_COLUMN_VALUE, 97}, {IDS_TORTE_COLUMN_PERCENT, 67}};
    // The loop index becomes the subitem number, so the order of columns[] has to match the
    // kTtColumn constants used for filling and editing.
    for (int i = 0; i < 3; ++i) {
      std::string title = tolq::LoadText(columns[i].title);
      LVCOLUMNA column{};
      column.mask = LVCF_FMT | LVCF_WIDTH | LVCF_TEXT | LVCF_SUBITEM;
      column.fmt = LVCFMT_LEFT;
      column.cx = columns[i].width;
      column.pszText = title.data();
      column.iSubItem = i;
      SendMessageA(list, LVM_INSERTCOLUMNA, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&column));
    }
    FillEntryList(list);
  }
}

// Inserts before the given row, or appends when the index is out of range, as with the -1 that
// ShowContextMenu stores for a click beside the rows. The new entry has the default value of
// TorteItem.
void CTorte::AddEntry(HWND page, int item) {
  TorteItem added;
  added.name = tolq::LoadText(IDS_TORTE_NEW_ENTRY);
  added.length = static_cast<std::int32_t>(added.name->size());
  const auto at = item >= 0 && item < static_cast<int>(items_.size()) ? items_.begin() + item : items_.end();
  items_.insert(at, std::move(added));
  SetChanged();
  if (HWND list = GetDlgItem(page, IDC_TT_LIST)) {
    // Emptying the list first makes FillEntryList insert all rows anew, so no row state, such as a
    // selection, stays behind on a row that now shows another entry.
    SendMessageA(list, LVM_DELETEALLITEMS, 0, 0);
    FillEntryList(list);
  }
}

// The range check also covers -1, the mark for no row under the menu.
void CTorte::DeleteEntry(HWND page, int item) {
  if (item < 0 || item >= static_cast<int>(items_.size()))
    return;
  items_.erase(items_.begin() + item);
  SetChanged();
  if (HWND list = GetDlgItem(page, IDC_TT_LIST)) {
    SendMessageA(list, LVM_DELETEALLITEMS, 0, 0);
    FillEntryList(list);
  }
}

// Opens an edit field over one cell and passes row and column along, which come back in
// OnPopupEditEnd. Answers null when nothing can be edited there.
HWND CTorte::BeginEntryEdit(HWND page, int item, int column) {
  HWND list = GetDlgItem(page, IDC_TT_LIST);
  if (!list || item < 0 || item >= static_cast<int>(items_.size()))
    return nullptr;
  // Percentages are computed from the values and have no field of their own to edit, so the user
  // gets a hint instead.
  if (column == kTtColumnPercent) {
    tolq::ShowMessageBox(page, tolq::LoadText(IDS_TORTE_NO_PERCENT).c_str(), tolq::LoadText(IDS_TORTE_HINT).c_str(),
                         MB_OK);
    return nullptr;
  }
  if (column != kTtColumnName && column != kTtColumnValue)
    return nullptr;
  RECT cell{};
  // The message takes its request in the rectangle itself: the column goes into top and the wanted
  // part into left. LVIR_LABEL limits column 0 to its text cell, where the bounds would cover the
  // entire row.
  cell.top = column;
  cell.left = LVIR_LABEL;
  if (!SendMessageA(list, LVM_GETSUBITEMRECT, static_cast<WPARAM>(item), reinterpret_cast<LPARAM>(&cell)))
    return nullptr;
  // The list answers in its own client coordinates, while the edit is placed on the page. The
  // rectangle is converted as two points.
  MapWindowPoints(list, page, reinterpret_cast<POINT*>(&cell), 2);
  const TorteItem& entry = items_[static_cast<std::size_t>(item)];
  const std::string text =
      column == kTtColumnName ? (entry.name ? *entry.name : std::string()) : NumberAnswer(entry.value);
  return tolq::BeginPopupEdit(this, page, cell, text.c_str(), IDC_TT_EDIT, item, column);
}

// Takes over the text of a finished edit directly into items_, without waiting for apply.
void CTorte::OnPopupEditEnd(HWND page, int index, int column, const std::string& text) {
  // Entries may have been replaced or shortened through SetEntries while the edit was open, so the
  // index is checked again.
  if (index < 0 || index >= static_cast<int>(items_.size()))
    return;
  TorteItem& item = items_[static_cast<std::size_t>(index)];
  HWND list = GetDlgItem(page, IDC_TT_LIST);
  if (column == kTtColumnName) {
    // Longer names are cut: of 300 characters the first 255 remain.
    const std::string name = text.substr(0, kMaxEditedName);
    // An unchanged name is not written again, which keeps the length that came with the entry.
    if (!item.name || *item.name != name) {
      item.name = name;
      item.length = static_cast<std::int32_t>(name.size());
    }
    SetChanged();
  } else if (column == kTtColumnValue) {
    // A text without a number becomes 0, and others are rounded to single precision, as property
    // texts are.
    item.value = ReadSingle(text.c_str());
    SetChanged();
  }
  if (list)
    FillEntryList(list);
}

// Shows the add and delete menu at the cursor. The choice is not handled here; it reaches the page
// as WM_COMMAND and goes through ProcessWindowMessage.
void CTorte::ShowContextMenu(HWND page, HWND list) {
  LVHITTESTINFO hit{};
  GetCursorPos(&hit.pt);
  ScreenToClient(list, &hit.pt);
  SendMessageA(list, LVM_SUBITEMHITTEST, 0, reinterpret_cast<LPARAM>(&hit));
  // Remembered in a member because the command arrives after this method has done its hit test. -1
  // means no row: delete is greyed and add appends.
  currentItem_ = hit.iItem >= 0 ? hit.iItem : -1;
  tolq::UniqueMenu menu(CreatePopupMenu());
  if (!menu)
    return;
  AppendMenuA(menu.get(), MF_STRING, IDC_TT_ADD, tolq::LoadText(IDS_TORTE_ADD).c_str());
  AppendMenuA(menu.get(), MF_STRING | (currentItem_ < 0 ? MF_GRAYED : 0), IDC_TT_DELETE,
              tolq::LoadText(IDS_TORTE_DELETE).c_str());
  POINT cursor{};
  GetCursorPos(&cursor);
  TrackPopupMenu(menu.get(), TPM_LEFTALIGN | TPM_RIGHTBUTTON, cursor.x, cursor.y, 0, page, nullptr);
}

void CTorte::OnDoubleClick(HWND page, HWND list) {
  LVHITTESTINFO hit{};
  GetCursorPos(&hit.pt);
  ScreenToClient(list, &hit.pt);
  // The subitem test reports the column as well as the row, and BeginEntryEdit needs both.
  SendMessageA(list, LVM_SUBITEMHITTEST, 0, reinterpret_cast<LPARAM>(&hit));
  if (hit.iItem >= 0)
    BeginEntryEdit(page, hit.iItem, hit.iSubItem);
}

int CTorte::ProcessWindowMessage(HWND page, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_NOTIFY && lParam) {
    const auto* header = reinterpret_cast<const NMHDR*>(lParam);
    HWND list = GetDlgItem(page, IDC_TT_LIST);
    // Control notifications come from other senders too, so the sender is compared before the code
    // is interpreted.
    if (list && header->hwndFrom == list) {
      if (header->code == NM_RCLICK)
        ShowContextMenu(page, list);
      else if (header->code == NM_DBLCLK)
        OnDoubleClick(page, list);
    }
    return 0;
  }
  if (msg != WM_COMMAND)
    return 0;
  switch (LOWORD(wParam)) {
    case IDC_TT_ADD: AddEntry(page, currentItem_); break;
    case IDC_TT_DELETE: DeleteEntry(page, currentItem_); break;
    case IDC_TT_TYPE:
      // With nothing selected the answer is CB_ERR, not 1, and the depth field is disabled.
      EnableControl(page, IDC_TT_DEPTH, SendDlgItemMessageA(page, IDC_TT_TYPE, CB_GETCURSEL, 0, 0) == 1);
      break;
    case IDC_TT_EDIT:
      // Leaving the field ends the edit; its other notifications, such as text changes, must not
      // close it.
      if (HIWORD(wParam) == EN_KILLFOCUS)
        tolq::EndPopupEdit(this);
      break;
    case IDC_TT_FONT:
      // The chosen font goes straight into the settings. It is in kSavedFields, so
      // RestoreProperties can still take it back.
      PickScreenFont(page, &settings_.font);
      break;
    default:
      break;
  }
  return 0;
}

// Finds out from a key control which page is being applied and reads only that page's fields. The
// entry list needs no branch, as its edits are already in items_.
int CTorte::OnApplyDialog(HWND page) {
  TorteSettings& s = settings_;
  if (GetDlgItem(page, IDC_VISIBLE)) {
    s.visible = IsChecked(page, IDC_VISIBLE);
    ShowByVisibleFlag();
    // Each call concerns one style bit, so the remaining bits of exStyle are kept.
    SetStyleBit(&s.exStyle, kClientEdge, IsChecked(page, IDC_CLIENT_EDGE));
    SetStyleBit(&s.exStyle, kStaticEdge, IsChecked(page, IDC_STATIC_EDGE));
    SetStyleBit(&s.exStyle, kModalFrame, IsChecked(page, IDC_MODAL_FRAME));
    s.framePick = IsChecked(page, IDC_FRAME_PICK);
    RefreshAfterSet(true);
  } else if (GetDlgItem(page, IDC_TT_LINE)) {
    // Anything but the second list item, including no selection, gives kind 0.
    s.type = SendDlgItemMessageA(page, IDC_TT_TYPE, CB_GETCURSEL, 0, 0) == 1 ? 1 : 0;
    s.depth = ClampedField(page, IDC_TT_DEPTH, 0, kMaxTorteDepth);
    s.lineWidth = ClampedField(page, IDC_TT_LINE, 0, kMaxTorteLine);
    s.indentHeight = ClampedField(page, IDC_TT_INDENT_HEIGHT, 0, INT_MAX);
    s.indentWidth = ClampedField(page, IDC_TT_INDENT_WIDTH, 0, INT_MAX);
    s.percent = IsChecked(page, IDC_TT_PERCENT);
    s.labelValues = IsChecked(page, IDC_TT_LABEL_VALUES);
    s.labelNames = IsChecked(page, IDC_TT_LABEL_NAMES);
    Repaint();
  }
  return 1;
}

// ---- State ----------------------------------------------------------------------------
HRESULT CTorte::PackData() {
  // The slot fields are set on a copy, so storing leaves the live settings alone. In the stored
  // block they only tell whether a record follows.
  TorteSettings stored = settings_;
  stored.countSlot = 1;
  stored.entriesSlot = items_.empty() ? 0 : 1;
  stored.countCopySlot = 0;
  stored.entriesCopySlot = 0;
  stored.windowSlot = 0;
  WriteData(&stored, sizeof stored);
  const std::int32_t count = static_cast<std::int32_t>(items_.size());
  WriteData(&count, sizeof count);
  if (!items_.empty()) {
    std::vector<TorteEntry> entries;
    for (const TorteItem& item : items_)
      entries.push_back({item.value, item.length, item.name ? 1u : 0u});
    WriteData(entries.data(), static_cast<int>(entries.size() * sizeof(TorteEntry)));
  }
  for (const TorteItem& item : items_)
    if (item.name)
      WriteData(item.name->c_str(), static_cast<int>(item.name->size() + 1));
  WriteColorRecord();
  return CElemObjectUIWindow::PackData();
}

// Reads everything into locals and takes it over only after the last check, so a failure in this
// block leaves settings, entries and colours as they were. If the first block is not a current
// one, the component keeps its state and only the base class reads on.
HRESULT CTorte::UnpackData() {
  const void* block = nullptr;
  int blockLength = 0;
  GetDataPtr(&block, &blockLength);
  if (IsCurrentBlock(block, blockLength, sizeof(TorteSettings))) {
    TorteSettings read;
    std::memcpy(&read, block, sizeof read);
    if (read.depth < 0 || read.depth > kMaxTorteDepth || read.lineWidth < 0 || read.lineWidth > kMaxTorteLine)
      return E_FAIL;
    if (read.entriesSlot && !read.countSlot)
      return E_FAIL;  // entries without a count
    std::int32_t count = 0;
    if (read.countSlot) {
      const void* data = nullptr;
      int length = 0;
      GetDataPtr(&data, &length);
      if (!data || length != static_cast<int>(sizeof count))
        return E_FAIL;
      std::memcpy(&count, data, sizeof count);
      // A positive count demands an entry record, whereas a count of 0 may come with or without
      // one.
      if (count < 0 || count > kMaxTorteEntries || (count > 0 && !read.entriesSlot))
        return E_FAIL;
    }
    std::vector<TorteItem> items;
    if (read.entriesSlot) {
      const void* data = nullptr;
      int length = 0;
      GetDataPtr(&data, &length);
      // The length must match the count exactly. The product is formed in 64 bits so that it
      // cannot wrap and match by accident.
      if (!data || static_cast<long long>(length) != static_cast<long long>(count) * sizeof(TorteEntry))
        return E_FAIL;
      std::vector<TorteEntry> entries(static_cast<std::size_t>(count));
      if (count > 0)
        std::memcpy(entries.data(), data, entries.size() * sizeof(TorteEntry));
      for (const TorteEntry& entry : entries) {
        TorteItem item;
        item.value = entry.value;
        item.length = entry.length;
        if (entry.name) {
          const void* name = nullptr;
          int nameLength = 0;
          GetDataPtr(&name, &nameLength);
          // The zero has to lie within the record, because the string below is built from a bare
          // pointer and would otherwise read past its end.
          if (!name || nameLength <= 0 || !std::memchr(name, 0, static_cast<std::size_t>(nameLength)))
            return E_FAIL;
          item.name = std::string(static_cast<const char*>(name));
        }
        items.push_back(std::move(item));
      }
    }
    const void* image = nullptr;
    int imageLength = 0;
    GetDataPtr(&image, &imageLength);
    // The colour record always follows the names: a missing one means a name record is missing.
    tolq::CColorTable colors;
    if (!image || !CheckColorRecord(image, imageLength, &colors))
      return E_FAIL;
    // Sets the slots to fixed values again, so nothing stored in them is carried into the live
    // settings.
    read.countSlot = 1;
    read.entriesSlot = items.empty() ? 0 : 1;
    read.countCopySlot = read.entriesCopySlot = read.windowSlot = 0;
    settings_ = read;
    items_ = std::move(items);
    Colors() = colors;
  }
  return CElemObjectUIWindow::UnpackData();
}

}  // namespace tolq::pview
