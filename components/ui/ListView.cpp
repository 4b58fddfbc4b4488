/*
 * Runs a list view whose contents live twice: in data_, a table of columns and rows, and in the
 * Windows control. Each control item carries the pointer to its CRow as its parameter, and
 * RowOfItem goes back that way, since a sorting control may order items differently from the
 * table. Item inputs change both sides; the property sheet edits data_ directly, and
 * ApplyPropertyPage or RestorePropertyBackup then rebuilds the control from it. Rows count from 1
 * in the table and from 0 in the control. Packing writes the table in a fixed record order, which
 * unpacking must follow.
 */
#include "ListView.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "DialogSupport.h"
#include "ImageList.h"
#include "framework/Module.h"
#include "framework/PopupEdit.h"
#include "framework/StateBuffer.h"
#include "engine/include/TolqMessages.h"
#include "UiRes.h"

namespace tolq::ui {
namespace {

// These texts start a stored block. StoredVersion numbers them for this code only, so "Version
// 01.0000" is 1 and "Version 01.0003" is 3. kListView2Version belongs to CListenanzeige2, which
// puts it in front of a complete base block.
constexpr char kListViewVersion[] = "Version 01.0003";
constexpr char kListViewVersionNoColors[] = "Version 01.0002";
constexpr char kListViewVersionLegacy[] = "Version 01.0000";
constexpr char kListView2Version[] = "Version 01.0001";
enum StoredVersion : int { kOtherVersion = 0, kLegacy = 1, kNoColors = 2, kWithColors = 3 };

constexpr RECT kListViewRect{0, 0, 100, 200};
constexpr DWORD kListViewStyle = WS_TABSTOP | LVS_SHAREIMAGELISTS;
constexpr int kMaxItemText = 999;
// The item states SelectItem sets or clears.
constexpr UINT kSelectionStateMask = 0x000F;

// A column made on the standard page.
constexpr int kPageColumnWidth = 75;
// Page commands: the refresh of the column controls, and the row page's popup menu.
constexpr int kRefreshCommand = 1025;
constexpr int kAddRowCommand = 1026;
constexpr int kDeleteRowCommand = 1027;
// The control id of the in-place cell editor on the row page.
constexpr int kCellEditorId = 1028;

enum ViewSort : int { kSortNone = 0, kSortAscending = 1, kSortDescending = 2 };
enum ViewAlign : int { kAlignTop = 0, kAlignLeft = 1 };

const PropertyDefault kListViewProperties[] = {
    {"Enabled", kTypeBool, "1", kSettable, kPropEnabled},
    {"Visible", kTypeBool, "1", kSettable, kPropVisible},
    {"SaveContent", kTypeBool, "0", kSettable, kPropViewSaveContent},
    {"View", kTypeInteger, "1", kSettable, kPropView},
    {"Align", kTypeInteger, "1", kSettable, kPropViewAlign},
    {"Sort", kTypeInteger, "0", kSettable, kPropViewSort},
    {"MultiSel", kTypeBool, "0", kSettable, kPropMultiSel},
    {"NoScroll", kTypeBool, "0", kSettable, kPropNoScroll},
    {"EditLabels", kTypeBool, "0", kSettable, kPropEditLabels},
    {"NoColumnHeader", kTypeBool, "0", kSettable, kPropNoColumnHeader},
    {"Transparent", kTypeBool, "0", kSettable, kPropTransparent},
    {"ClientEdge", kTypeBool, "1", kSettable, kPropClientEdge},
    {"StaticEdge", kTypeBool, "0", kSettable, kPropStaticEdge},
    {"ModalFrame", kTypeBool, "0", kSettable, kPropModalFrame},
    {"ItemCount", kTypeInteger, "0", kSettable, kPropViewItemCount},
    {"ColCount", kTypeInteger, "0", kSettable, kPropViewColCount},
    {"TabStop", kTypeBool, "1", kSettable, kPropTabStop},
    {"Group", kTypeBool, "0", kSettable, kPropGroup},
    {"Font", kTypeFont, "NULL", kSettable, kPropFont},
    {"BackColor", kTypeInteger, "-1", kSettable, kPropBackColor},
    {"TextColor", kTypeUnsigned, "0", kSettable, kPropTextColor},
};
static_assert(std::size(kListViewProperties) == 21);

constexpr StyleBit kListViewStyles[] = {
    {kPropNoScroll, GWL_STYLE, LVS_NOSCROLL},           {kPropEditLabels, GWL_STYLE, LVS_EDITLABELS},
    {kPropNoColumnHeader, GWL_STYLE, LVS_NOCOLUMNHEADER}, {kPropTabStop, GWL_STYLE, WS_TABSTOP},
    {kPropGroup, GWL_STYLE, WS_GROUP},                  {kPropTransparent, GWL_EXSTYLE, WS_EX_TRANSPARENT},
    {kPropClientEdge, GWL_EXSTYLE, WS_EX_CLIENTEDGE},   {kPropStaticEdge, GWL_EXSTYLE, WS_EX_STATICEDGE},
    {kPropModalFrame, GWL_EXSTYLE, WS_EX_DLGMODALFRAME},
};

constexpr PageCheck kListViewChecks[] = {
    {IDC_LV_ENABLED, kPropEnabled},         {IDC_LV_VISIBLE, kPropVisible},
    {IDC_LV_SAVECONTENT, kPropViewSaveContent}, {IDC_LV_MULTISEL, kPropMultiSel},
    {IDC_LV_NOSCROLL, kPropNoScroll},       {IDC_LV_EDITLABELS, kPropEditLabels},
    {IDC_LV_NOHEADER, kPropNoColumnHeader}, {IDC_LV_TRANSPARENT, kPropTransparent},
    {IDC_LV_CLIENTEDGE, kPropClientEdge},   {IDC_LV_STATICEDGE, kPropStaticEdge},
    {IDC_LV_MODALFRAME, kPropModalFrame},   {IDC_LV_TABSTOP, kPropTabStop},
    {IDC_LV_GROUP, kPropGroup},
};

const OBJ_PROC kListViewInputs[] = {
    ToObjProc(&CListenanzeige::IN_SetLargeImageList), ToObjProc(&CListenanzeige::IN_SetSmallImageList),
    ToObjProc(&CListenanzeige::IN_InsertItem),        ToObjProc(&CListenanzeige::IN_SetItem),
    ToObjProc(&CListenanzeige::IN_GetItem),           ToObjProc(&CListenanzeige::IN_DeleteItem),
    ToObjProc(&CListenanzeige::IN_DeleteAllItems),
};
// The same seven inputs in the same order with SelectItem behind them, so the shared inputs keep
// their places in both classes.
const OBJ_PROC kListView2Inputs[] = {
    ToObjProc(&CListenanzeige::IN_SetLargeImageList), ToObjProc(&CListenanzeige::IN_SetSmallImageList),
    ToObjProc(&CListenanzeige::IN_InsertItem),        ToObjProc(&CListenanzeige::IN_SetItem),
    ToObjProc(&CListenanzeige::IN_GetItem),           ToObjProc(&CListenanzeige::IN_DeleteItem),
    ToObjProc(&CListenanzeige::IN_DeleteAllItems),    ToObjProc(&CListenanzeige2::IN_SelectItem),
};

// The row page's item under the last right click (-1: none).
int rowPageHit = -1;

// A String's text up to its zero byte ("" for a null text).
const char* TextOf(const char* text) { return text ? text : ""; }

// The 32-bit value of a record; false when it is missing or of another size.
bool ReadIntRecord(const void* data, int length, std::int32_t* value) {
  // Only a record of exactly 4 bytes is read. With another length *value keeps what the caller put
  // there, so callers preset their defaults.
  tolq::RecordReader reader(data, length);
  return length == static_cast<int>(sizeof *value) && reader.Read(value);
}

// A record as text: up to its first zero byte, or all of it.
std::string RecordText(const void* data, int length) {
  if (!data || length <= 0)
    return {};
  const auto* text = static_cast<const char*>(data);
  const void* end = std::memchr(text, 0, static_cast<std::size_t>(length));
  return std::string(text, end ? static_cast<std::size_t>(static_cast<const char*>(end) - text)
                               : static_cast<std::size_t>(length));
}

LPARAM ItemParam(HWND list, int index) {
  LVITEMA item{};
  item.mask = LVIF_PARAM;
  item.iItem = index;
  if (index < 0 || !SendMessageA(list, LVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&item)))
    return 0;
  return item.lParam;
}

// Returns the place the control chose, which under a sort style can differ from index, or -1 on
// failure; callers must go on with that value. The row pointer becomes the item's parameter, which
// RowOfItem reads back.
int InsertListItem(HWND list, int index, const std::string& text, int image, CRow* row, bool withImage) {
  LVITEMA item{};
  item.mask = LVIF_TEXT | LVIF_PARAM | (withImage ? LVIF_IMAGE : 0);
  item.iItem = index;
  item.pszText = const_cast<char*>(text.c_str());
  item.iImage = image;
  item.lParam = reinterpret_cast<LPARAM>(row);
  return static_cast<int>(SendMessageA(list, LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&item)));
}

void SetSubItemText(HWND list, int index, int subItem, const std::string& text) {
  LVITEMA item{};
  item.iSubItem = subItem;
  item.pszText = const_cast<char*>(text.c_str());
  SendMessageA(list, LVM_SETITEMTEXTA, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item));
}

int ControlColumnCount(HWND list) {
  int count = 0;
  LVCOLUMNA column{};
  column.mask = LVCF_WIDTH;
  while (SendMessageA(list, LVM_GETCOLUMNA, static_cast<WPARAM>(count), reinterpret_cast<LPARAM>(&column)))
    ++count;
  return count;
}

// Compares pointers without following them, so it may be asked about a row that has already been
// freed.
bool HoldsRow(const CListViewData& data, const CRow* row) {
  if (!row)
    return false;
  for (int r = 1; r <= data.GetRowCount(); ++r)
    if (data.GetRow(r) == row)
      return true;
  return false;
}

}  // namespace

// ---- CListenanzeige ---------------------------------------------------------------------
CListenanzeige::CListenanzeige() : CListenanzeige(false) {}

CListenanzeige::CListenanzeige(bool withSelect) {
  if (withSelect)
    UESet(kListView2Inputs, static_cast<int>(std::size(kListView2Inputs)));
  else
    UESet(kListViewInputs, static_cast<int>(std::size(kListViewInputs)));
  SetTypeCaption(tolq::LoadText(IDS_TYPE_LISTVIEW).c_str());
  SetProperties(kListViewProperties, static_cast<int>(std::size(kListViewProperties)));
  SetInitialRect(kListViewRect);
  InitTextAndBackColors(COLOR_WINDOW);
}

// The pop-up editor is started with this object as its owner, so that link must be cut before the
// object goes.
CListenanzeige::~CListenanzeige() { tolq::ForgetPopupEdit(this); }

void CListenanzeige::IN_SetLargeImageList(void* data) {
  if (data)
    SetLargeImageList(reinterpret_cast<HIMAGELIST>(static_cast<INT_PTR>(*static_cast<const std::int32_t*>(data))));
}
void CListenanzeige::IN_SetSmallImageList(void* data) {
  if (data)
    SetSmallImageList(reinterpret_cast<HIMAGELIST>(static_cast<INT_PTR>(*static_cast<const std::int32_t*>(data))));
}
void CListenanzeige::IN_InsertItem(void* data) {
  if (const auto* input = static_cast<const ListViewItemInput*>(data))
    InsertItem(input->row, input->column, TextOf(input->text), input->image);
}
void CListenanzeige::IN_SetItem(void* data) {
  if (const auto* input = static_cast<const ListViewItemInput*>(data))
    SetItem(input->row, input->column, TextOf(input->text), input->image);
}
void CListenanzeige::IN_GetItem(void* data) {
  if (const auto* input = static_cast<const ListViewCellInput*>(data))
    GetItem(input->row, input->column);
}
void CListenanzeige::IN_DeleteItem(void* data) {
  if (data)
    DeleteItem(*static_cast<const std::int32_t*>(data));
}
void CListenanzeige::IN_DeleteAllItems(void*) { DeleteAllItems(); }

void CListenanzeige::SetLargeImageList(HIMAGELIST list) {
  // The handle comes in as a bare number, so it reaches the control only if IsIssuedImageList
  // accepts it; otherwise the present image list stays.
  if (HWND control = Control(); control && IsIssuedImageList(list))
    SendMessageA(control, LVM_SETIMAGELIST, LVSIL_NORMAL, reinterpret_cast<LPARAM>(list));
}

void CListenanzeige::SetSmallImageList(HIMAGELIST list) {
  if (HWND control = Control(); control && IsIssuedImageList(list))
    SendMessageA(control, LVM_SETIMAGELIST, LVSIL_SMALL, reinterpret_cast<LPARAM>(list));
}

// The property sheet can delete rows while the control still shows their items. The pointer from
// the item is therefore used only if data_ still holds that row; otherwise the result is null and
// the caller does nothing.
CRow* CListenanzeige::RowOfItem(HWND list, int index) const {
  auto* row = reinterpret_cast<CRow*>(ItemParam(list, index));
  return HoldsRow(data_, row) ? row : nullptr;
}

// Example with two items, two table rows and row 5: three rows are added, rows 3 and 4 become
// empty items at index 2 and 3, and row 5 becomes item 4. With row 2 instead, one row is put
// before the present second one. A row or column below 1, or no control, changes nothing.
void CListenanzeige::InsertItem(int row, int column, const char* text, int image) {
  HWND control = Control();
  if (row < 1 || column < 1 || !control)
    return;
  const int items = static_cast<int>(SendMessageA(control, LVM_GETITEMCOUNT, 0, 0));
  const int rowsBefore = data_.GetRowCount();
  CRow* inserted = nullptr;
  if (row > items) {
    if (!data_.InsertRows(items, row - items, false))
      return;
    // Rows in between get empty items; the last one is the new row.
    for (int k = 1; k < row - items; ++k)
      if (CRow* gap = data_.GetRow(rowsBefore + k))
        InsertListItem(control, items + k - 1, "", gap->image, gap, true);
    inserted = data_.GetRow(rowsBefore + row - items);
  } else {
    if (!data_.InsertRows(row, 1, true))
      return;
    inserted = data_.GetRow(row);
  }
  if (!inserted)
    return;
  // The first column's text must be there at insertion, because a sorting control places the item
  // by it. SetItem then gets index + 1, the place really taken, and stores text and image in the
  // row.
  const int index = InsertListItem(control, row - 1, column == 1 ? text : "", image, inserted, true);
  if (index >= 0)
    SetItem(index + 1, column, text, image);
}

void CListenanzeige::SetItem(int row, int column, const char* text, int image) {
  HWND control = Control();
  if (row < 1 || column < 1 || !control)
    return;
  // The row is found through the control's item, not by its number in the table: under sorting,
  // item 0 need not be table row 1.
  CRow* target = RowOfItem(control, row - 1);
  if (!target)
    return;
  // Table and control get the same text, so that a later RefreshItems shows it again. A row has
  // one image, so the image given with whichever column replaces it.
  target->SetCell(column, text);
  target->image = image;
  LVITEMA item{};
  item.mask = LVIF_TEXT | LVIF_IMAGE;
  item.iItem = row - 1;
  item.iSubItem = column - 1;
  item.pszText = const_cast<char*>(text);
  item.iImage = image;
  SendMessageA(control, LVM_SETITEMA, 0, reinterpret_cast<LPARAM>(&item));
}

// Answers even when there is no control or no such item, with an empty text and image 0; only a
// row or column below 1 gives no answer. The text lives in this call's buffer, so its pointer is
// valid only while the output is being delivered.
void CListenanzeige::GetItem(int row, int column) {
  if (row < 1 || column < 1)
    return;
  char text[kMaxItemText + 1] = {};
  LVITEMA item{};
  item.mask = LVIF_TEXT | LVIF_IMAGE;
  item.iItem = row - 1;
  item.iSubItem = column - 1;
  item.pszText = text;
  item.cchTextMax = sizeof text;
  HWND control = Control();
  if (!control || !SendMessageA(control, LVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&item))) {
    text[0] = 0;
    item.iImage = 0;
  }
  text[kMaxItemText] = 0;
  ListViewItemOutput answer{static_cast<std::int32_t>(std::strlen(text)), text, item.iImage};
  MessageFromElObj(kOutputItem, &answer, sizeof answer);
}

void CListenanzeige::DeleteItem(int row) {
  HWND control = Control();
  if (row < 1 || !control)
    return;
  CRow* target = RowOfItem(control, row - 1);
  if (!target)
    return;
  // The item goes first, so that the control's notifications never see a freed row.
  SendMessageA(control, LVM_DELETEITEM, static_cast<WPARAM>(row - 1), 0);
  data_.RemoveRow(target);
}

void CListenanzeige::DeleteAllItems() {
  if (HWND control = Control())
    SendMessageA(control, LVM_DELETEALLITEMS, 0, 0);
  data_.SetRowCount(0);
}

void CListenanzeige::RefreshColumns(HWND list) {
  if (!list)
    return;
  const int wanted = data_.GetColumnCount();
  // The number of columns is adjusted at the end first, then each column gets its values. With
  // five present and three wanted, index 3 is deleted twice, since the fifth column moves up after
  // the first deletion.
  int present = ControlColumnCount(list);
  for (; present > wanted; --present)
    SendMessageA(list, LVM_DELETECOLUMN, static_cast<WPARAM>(wanted), 0);
  for (; present < wanted; ++present) {
    LVCOLUMNA column{};
    column.mask = LVCF_TEXT;
    column.pszText = const_cast<char*>("");
    SendMessageA(list, LVM_INSERTCOLUMNA, static_cast<WPARAM>(present), reinterpret_cast<LPARAM>(&column));
  }
  for (int k = 0; k < wanted; ++k) {
    const CColumn* source = data_.GetColumn(k + 1);
    LVCOLUMNA column{};
    column.mask = LVCF_FMT | LVCF_WIDTH | LVCF_TEXT | LVCF_SUBITEM;
    column.fmt = source->format;
    column.cx = source->width;
    column.pszText = const_cast<char*>(source->title.c_str());
    // Each column shows its own cells.
    column.iSubItem = k;
    SendMessageA(list, LVM_SETCOLUMNA, static_cast<WPARAM>(k), reinterpret_cast<LPARAM>(&column));
  }
}

void CListenanzeige::RefreshItems(HWND list) {
  if (!list)
    return;
  // Rebuilding from the table also gives each item a current row pointer; the selection is lost.
  // The cells from the second on go to index, not to r - 1, since a sorting control may have
  // placed the item elsewhere.
  SendMessageA(list, LVM_DELETEALLITEMS, 0, 0);
  for (int r = 1; r <= data_.GetRowCount(); ++r) {
    CRow* row = data_.GetRow(r);
    const int index = InsertListItem(list, r - 1, row->GetCell(1), row->image, row, true);
    if (index < 0)
      continue;
    for (int c = 2; c <= data_.GetColumnCount(); ++c)
      SetSubItemText(list, index, c - 1, row->GetCell(c));
  }
}

// ---- Window -----------------------------------------------------------------------------
void CListenanzeige::OnCreateWindow() {
  HWND control = CreateControl(WC_LISTVIEWA, kListViewClass, "", kListViewStyle, 0);
  if (!control)
    return;
  windowCreated_ = true;
  RefreshColumns(control);
  // Without SaveContent the control starts with its columns only, even if the table still holds
  // rows.
  if (GetBoolProperty(kPropViewSaveContent))
    RefreshItems(control);
}

int CListenanzeige::DestroyObjectWindow() {
  HWND control = Control();
  // Column widths dragged by the user are known only to the control, so they are saved in the
  // table before the window goes. The control may already have gone with its parent, hence
  // IsWindow.
  if (windowCreated_ && control && IsWindow(control))
    for (int c = 1; c <= data_.GetColumnCount(); ++c)
      data_.GetColumn(c)->width = static_cast<int>(SendMessageA(control, LVM_GETCOLUMNWIDTH, static_cast<WPARAM>(c - 1), 0));
  return CUIComponent::DestroyObjectWindow();
}

void CListenanzeige::ApplyProperty(int id, const VARIANT& value) {
  const bool on = VariantIsOn(value);
  if (ApplyStyleBit(kListViewStyles, id, on))
    return;
  HWND control = Control();
  switch (id) {
    case kPropEnabled:
      if (control)
        EnableWindow(control, on);
      break;
    case kPropVisible:
      if (control)
        ShowWindow(control, on ? SW_SHOW : SW_HIDE);
      break;
    case kPropView:
      if (control) {
        // The View value is itself the list view type: LVS_TYPEMASK is 3, so the two lowest bits
        // are replaced and the others kept. The default 1 is the report view.
        const DWORD style = static_cast<DWORD>(GetWindowLongA(control, GWL_STYLE));
        SetWindowLongA(control, GWL_STYLE, static_cast<LONG>((style & ~LVS_TYPEMASK) | (GetIntProperty(id) & LVS_TYPEMASK)));
        RefreshFrame(control);
      }
      break;
    case kPropViewAlign: {
      const int align = GetIntProperty(id);
      if (align == kAlignTop || align == kAlignLeft)
        SetStyleBits(GWL_STYLE, LVS_ALIGNLEFT, align == kAlignLeft);
      break;
    }
    case kPropViewSort: {
      const int sort = GetIntProperty(id);
      // Both bits are cleared first, so a change from ascending to descending does not leave both
      // set, and kSortNone leaves neither.
      SetStyleBits(GWL_STYLE, LVS_SORTASCENDING | LVS_SORTDESCENDING, false);
      if (sort == kSortAscending)
        SetStyleBits(GWL_STYLE, LVS_SORTASCENDING, true);
      else if (sort == kSortDescending)
        SetStyleBits(GWL_STYLE, LVS_SORTDESCENDING, true);
      break;
    }
    case kPropMultiSel:
      // The property says multiple while the style bit says single, so the bit is set when the
      // property is off.
      SetStyleBits(GWL_STYLE, LVS_SINGLESEL, !on);
      break;
    case kPropFont:
      ApplyFontDescription();
      break;
    case kPropBackColor: {
      SetBackgroundColor(GetIntProperty(id));
      if (control) {
        // A list view has a separate colour behind its texts; without this message they would keep
        // the former one. The window is then invalidated so that the new colours show.
        SendMessageA(control, LVM_SETTEXTBKCOLOR, 0, static_cast<LPARAM>(ColorOfValue(GetIntProperty(id))));
        InvalidateRect(control, nullptr, TRUE);
      }
      break;
    }
    case kPropTextColor:
      if (control) {
        SendMessageA(control, LVM_SETTEXTCOLOR, 0, static_cast<LPARAM>(ColorOfValue(GetIntProperty(id))));
        InvalidateRect(control, nullptr, TRUE);
      }
      break;
    default:
      break;
  }
}

HBRUSH CListenanzeige::GetBackgroundBrush(HDC dc) {
  SetBkMode(dc, TRANSPARENT);
  return ControlColors(dc, true);
}

void CListenanzeige::SendSelection() {
  HWND control = Control();
  // Starting from -1 finds the first selected item, each answer is where the next search starts,
  // and -1 ends the loop. With items 1 and 3 selected, the output gives 2 and then 4. The control
  // must exist, which holds because OnGUIMessage calls this only for the control's own
  // notification.
  int index = -1;
  while ((index = static_cast<int>(SendMessageA(control, LVM_GETNEXTITEM, static_cast<WPARAM>(index), LVNI_SELECTED))) >= 0)
    SendInteger(kOutputSelected, index + 1);
}

void CListenanzeige::OnGUIMessage(GUIMESSAGE* msg) {
  if (msg->Message == GUIMSG_MENUSELECT && msg->vpParam && *static_cast<const int*>(msg->vpParam) == kPropertiesCommand) {
    // The row page refuses to open without columns: it needs the activation notifications.
    SheetOptionsScope options(tolq::CPropertySheets::kForwardAllPageMessages);
    // The options hold as long as the scope object lives, so the sheet must be shown inside this
    // block. The message then goes straight to CElemObjectUIWindow, past CUIComponent.
    ShowPropertySheet();
    CElemObjectUIWindow::OnGUIMessage(msg);
    return;
  }
  if (msg->Message == GUIMSG_COMMAND && msg->vpParam) {
    const auto* notification = static_cast<const ControlNotification*>(msg->vpParam);
    if (ValidView(notification->view) && notification->control &&
        notification->control == GetObjectWindow(notification->view) &&
        notification->code == static_cast<std::int32_t>(LVN_ITEMCHANGED) && notification->header) {
      // The header may be read as an NMLISTVIEW only because the code was found to be
      // LVN_ITEMCHANGED from this object's own window. An iItem of -1 stands for a change to the
      // whole list. One newly selected item sends the complete selection: a third item added to
      // two gives three outputs.
      const auto* change = reinterpret_cast<const NMLISTVIEW*>(notification->header);
      // A row that becomes selected; a selected row that only loses the focus is not news.
      if (change->iItem != -1 && (change->uNewState & LVIS_SELECTED) && !(change->uOldState & LVIS_SELECTED))
        SendSelection();
    }
  }
  CUIComponent::OnGUIMessage(msg);
}

// ---- State ------------------------------------------------------------------------------
void CListenanzeige::PackListRecords() {
  // The order is version, current column, content flag, columns, rows, colours, and
  // UnpackListRecords reads it the same way. The rows are written only if the flag is not 0, so
  // the flag tells the reader whether that record is there.
  WriteVersion(kListViewVersion);
  const std::int32_t index = columnIndex_;
  WriteData(&index, sizeof index);
  const std::int32_t saveContent = GetIntProperty(kPropViewSaveContent);
  WriteData(&saveContent, sizeof saveContent);
  const void* bytes = nullptr;
  int size = 0;
  tolq::CBlob columns;
  data_.WriteColumnData(columns);
  columns.GetBuffer(&bytes, &size);
  WriteData(bytes, size);
  if (saveContent != 0) {
    tolq::CBlob rows;
    data_.WriteRowData(rows);
    rows.GetBuffer(&bytes, &size);
    WriteData(bytes, size);
  }
  WriteColorTable();
}

HRESULT CListenanzeige::PackData() {
  PackListRecords();
  return CUIComponent::PackData();
}

// This layout has one record per value: column index, column count, content flag and, if that is
// set, the row count. Each column follows with format, width, title flag and, if flagged, the
// title, then for each row an image, a skipped record and the text. Two titled columns with three
// rows make 4 + 2 * (4 + 9) = 30 records. If the records end early, what was read so far stays.
void CListenanzeige::ReadLegacyRecords() {
  const void* data = nullptr;
  int length = 0;
  std::int32_t columnCount = 0, content = 0, rowCount = 0;
  GetDataPtr(&data, &length);
  ReadIntRecord(data, length, &columnIndex_);
  GetDataPtr(&data, &length);
  if (!ReadIntRecord(data, length, &columnCount))
    return;
  GetDataPtr(&data, &length);
  ReadIntRecord(data, length, &content);
  if (content != 0) {
    GetDataPtr(&data, &length);
    ReadIntRecord(data, length, &rowCount);
  }
  data_.SetColumnCount(0);
  data_.SetRowCount(0);
  // Columns and rows are made as their records come, never from the stored counts alone.
  for (int c = 1; c <= columnCount; ++c) {
    std::int32_t format = 0, width = 0, hasTitle = 0;
    GetDataPtr(&data, &length);
    if (!data)
      return;
    ReadIntRecord(data, length, &format);
    GetDataPtr(&data, &length);
    ReadIntRecord(data, length, &width);
    GetDataPtr(&data, &length);
    ReadIntRecord(data, length, &hasTitle);
    std::string title;
    if (hasTitle != 0) {
      GetDataPtr(&data, &length);
      title = RecordText(data, length);
    }
    data_.SetColumnCount(c);
    CColumn* column = data_.GetColumn(c);
    column->format = format;
    column->width = width;
    column->title = title;
    // The stored row count is used only with the first column, which makes the rows; further
    // columns fill the rows that really exist.
    const int rows = c == 1 ? rowCount : data_.GetRowCount();
    for (int r = 1; r <= rows; ++r) {
      std::int32_t image = 0;
      GetDataPtr(&data, &length);
      if (!data)
        return;
      ReadIntRecord(data, length, &image);
      if (c == 1) {
        data_.SetRowCount(r);
        data_.GetRow(r)->image = image;
      }
      SkipRecord();
      GetDataPtr(&data, &length);
      data_.SetCell(r, c, RecordText(data, length));
    }
  }
}

int CListenanzeige::UnpackListRecords() {
  int version = kOtherVersion;
  if (NextRecordIs(kListViewVersion))
    version = kWithColors;
  else if (NextRecordIs(kListViewVersionNoColors))
    version = kNoColors;
  else if (NextRecordIs(kListViewVersionLegacy))
    version = kLegacy;
  // The tests above only look at the record; this steps over it, even if the version is unknown.
  // In that case no further list records are read here.
  SkipRecord();
  if (version == kLegacy) {
    ReadLegacyRecords();
  } else if (version != kOtherVersion) {
    const void* data = nullptr;
    int length = 0;
    std::int32_t content = 0;
    GetDataPtr(&data, &length);
    ReadIntRecord(data, length, &columnIndex_);
    GetDataPtr(&data, &length);
    ReadIntRecord(data, length, &content);
    GetDataPtr(&data, &length);
    tolq::CBlob columns(data, data ? length : 0);
    data_.ReadColumnData(columns);
    if (content != 0) {
      GetDataPtr(&data, &length);
      tolq::CBlob rows(data, data ? length : 0);
      data_.ReadRowData(rows);
    }
    if (version == kWithColors)
      ReadColorTable();
  }
  // Keeps the index within the columns that were really read: 5 with three columns becomes 3. 0
  // means that there is no current column.
  columnIndex_ = std::clamp(columnIndex_, 0, data_.GetColumnCount());
  return version;
}

HRESULT CListenanzeige::UnpackData() {
  const int version = UnpackListRecords();
  const HRESULT result = CUIComponent::UnpackData();
  // Only the newest version brings a colour table. Otherwise the table is filled from the colour
  // properties, which must wait until CUIComponent::UnpackData has read them.
  if (version == kWithColors)
    TextAndBackFromColors();
  else
    ColorsFromTextAndBack();
  return result;
}

// ---- Property sheet ---------------------------------------------------------------------
void CListenanzeige::AddPropertyPages(PROPSHEETPAGE** pages, int* count) {
  // The pages get pointers to these titles, so the texts are members and outlive this call.
  standardTitle_ = tolq::LoadText(IDS_LV_PAGE_STANDARD);
  advancedTitle_ = tolq::LoadText(IDS_LV_PAGE_ADVANCED);
  AddPage(pages, count, IDD_LISTVIEW, standardTitle_.c_str());
  AddColorPage(pages, count);
  AddPage(pages, count, IDD_LISTVIEW_ROWS, advancedTitle_.c_str());
}

void CListenanzeige::SetColumnSpin(HWND page) {
  HWND spin = GetDlgItem(page, IDC_LV_SPIN);
  if (!spin)
    return;
  const int count = data_.GetColumnCount();
  // With three columns the spin control runs from 1 to 3; without columns both ends are 0.
  SendMessageA(spin, UDM_SETRANGE32, count > 0 ? 1 : 0, count);
  SendMessageA(spin, UDM_SETPOS32, 0, columnIndex_);
}

void CListenanzeige::RefreshColumnPage(HWND page) {
  HWND title = GetDlgItem(page, IDC_LV_TITLE);
  if (!title)
    return;
  const int count = data_.GetColumnCount();
  if (count == 0) {
    // The index changes before the title field does: setting the text can raise EN_CHANGE, and
    // OnPropertyPageMessage would then store the empty text as the title of the column the index
    // still names. With 0 it stores nothing.
    columnIndex_ = 0;
    SetDlgItemTextA(page, IDC_LV_NUMBER, "");
    SetWindowTextA(title, "");
    EnableWindow(title, FALSE);
    EnableWindow(GetDlgItem(page, IDC_LV_DELETE), FALSE);
    return;
  }
  columnIndex_ = std::clamp(columnIndex_, 1, count);
  SetDlgItemTextA(page, IDC_LV_NUMBER, std::to_string(columnIndex_).c_str());
  SetWindowTextA(title, data_.GetColumn(columnIndex_)->title.c_str());
  EnableWindow(title, TRUE);
  EnableWindow(GetDlgItem(page, IDC_LV_DELETE), TRUE);
}

void CListenanzeige::InitPropertyPage(HWND page) {
  // Of the sheet's pages only the standard page has the title field, so the others leave here. The
  // row page is filled when it is activated.
  if (!GetDlgItem(page, IDC_LV_TITLE))
    return;
  PropertyToPageComboList(page, IDC_LV_VIEW, kPropView, IDS_LV_VIEWS);
  PropertyToPageComboList(page, IDC_LV_ALIGN, kPropViewAlign, IDS_LV_ALIGNS);
  PropertyToPageComboList(page, IDC_LV_SORT, kPropViewSort, IDS_LV_SORTS);
  PropertiesToPageChecks(page, kListViewChecks);
  SetColumnSpin(page);
  RefreshColumnPage(page);
}

void CListenanzeige::InsertPageColumn(HWND page, bool first) {
  if (first)
    columnIndex_ = 0;
  // The new column goes behind the current one and becomes the current one: with column 2 chosen
  // it is number 3, and the old third moves to 4. With first set the index starts at 0, so the new
  // column is number 1.
  if (!data_.InsertColumns(columnIndex_ + 1, 1, true))
    return;
  CColumn* column = data_.GetColumn(columnIndex_ + 1);
  column->format = LVCFMT_LEFT;
  column->width = kPageColumnWidth;
  column->title = tolq::LoadText(IDS_LV_NEW_COLUMN);
  ++columnIndex_;
  SetColumnSpin(page);
  RefreshColumnPage(page);
}

void CListenanzeige::DeletePageColumn(HWND page) {
  if (columnIndex_ > 0)
    data_.DeleteColumns(columnIndex_, 1);
  // The index stays, so the next column moves into the deleted one's place. After deleting the
  // last of three it drops to 2, after deleting the only one to 0.
  columnIndex_ = std::min(columnIndex_, data_.GetColumnCount());
  SetColumnSpin(page);
  RefreshColumnPage(page);
}

// Returns false without columns, and PSN_SETACTIVE then refuses the page. The items made here
// carry the same CRow pointers as those of the real control, so edits on the page change data_ at
// once.
bool CListenanzeige::FillRowPage(HWND page) {
  HWND list = GetDlgItem(page, IDC_LV_ROWS);
  if (!list || data_.GetColumnCount() == 0)
    return false;
  const int sort = GetIntProperty(kPropViewSort);
  DWORD style = static_cast<DWORD>(GetWindowLongA(list, GWL_STYLE)) & ~(LVS_SORTASCENDING | LVS_SORTDESCENDING);
  if (sort == kSortAscending)
    style |= LVS_SORTASCENDING;
  else if (sort == kSortDescending)
    style |= LVS_SORTDESCENDING;
  // The sort style must be set before the rows go in, because the list sorts them while they are
  // inserted.
  SetWindowLongA(list, GWL_STYLE, static_cast<LONG>(style));
  SendMessageA(list, LVM_DELETEALLITEMS, 0, 0);
  while (SendMessageA(list, LVM_DELETECOLUMN, 0, 0)) {
  }
  for (int c = 1; c <= data_.GetColumnCount(); ++c) {
    const CColumn* source = data_.GetColumn(c);
    LVCOLUMNA column{};
    column.mask = LVCF_FMT | LVCF_WIDTH | LVCF_TEXT | LVCF_SUBITEM;
    column.fmt = LVCFMT_LEFT;
    column.cx = source->width;
    column.pszText = const_cast<char*>(source->title.c_str());
    column.iSubItem = c - 1;
    SendMessageA(list, LVM_INSERTCOLUMNA, static_cast<WPARAM>(c - 1), reinterpret_cast<LPARAM>(&column));
  }
  for (int r = 1; r <= data_.GetRowCount(); ++r) {
    CRow* row = data_.GetRow(r);
    const int index = InsertListItem(list, r - 1, row->GetCell(1), 0, row, false);
    for (int c = 2; index >= 0 && c <= data_.GetColumnCount(); ++c)
      SetSubItemText(list, index, c - 1, row->GetCell(c));
  }
  return true;
}

void CListenanzeige::AddPageRow(HWND page, int hitIndex) {
  // A right click on item 2 gives position 3: the new row takes that place and the row that held
  // it moves to 4. Without a hit the new row becomes row 1.
  const int position = hitIndex >= 0 ? hitIndex + 1 : 1;
  if (!data_.InsertRows(position, 1, true))
    return;
  CRow* row = data_.GetRow(position);
  if (!row)
    return;
  const std::string text = tolq::LoadText(IDS_LV_NEW_ROW);
  row->SetCell(1, text);
  if (HWND list = GetDlgItem(page, IDC_LV_ROWS))
    InsertListItem(list, position - 1, text, 0, row, false);
}

void CListenanzeige::DeletePageRow(HWND page, int hitIndex) {
  HWND list = GetDlgItem(page, IDC_LV_ROWS);
  // A hitIndex of -1 finds no row, so nothing is deleted. The pointer must be taken now, since it
  // cannot be reached once the item is gone.
  CRow* row = list ? RowOfItem(list, hitIndex) : nullptr;
  if (!row)
    return;
  SendMessageA(list, LVM_DELETEITEM, static_cast<WPARAM>(hitIndex), 0);
  data_.RemoveRow(row);
}

HWND CListenanzeige::BeginCellEdit(HWND page, int index, int column) {
  // Ends a running edit first, so that its text is stored in its own row before editRow_ names
  // another.
  EndCellEdit();
  HWND list = GetDlgItem(page, IDC_LV_ROWS);
  CRow* row = list ? RowOfItem(list, index) : nullptr;
  if (!row || column < 1 || column > data_.GetColumnCount())
    return nullptr;
  // LVM_GETSUBITEMRECT takes its input in the rectangle itself: the sub-item in top, 0 for column
  // 1, and the wanted part in left. The answer is relative to the list, while the editor is placed
  // in the page, hence MapWindowPoints.
  RECT label{};
  label.top = column - 1;
  label.left = LVIR_LABEL;
  if (!SendMessageA(list, LVM_GETSUBITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&label)))
    return nullptr;
  MapWindowPoints(list, page, reinterpret_cast<POINT*>(&label), 2);
  HWND editor = tolq::BeginPopupEdit(this, page, label, row->GetCell(column).c_str(), kCellEditorId, index, column);
  editRow_ = editor ? row : nullptr;
  return editor;
}

void CListenanzeige::EndCellEdit() { tolq::EndPopupEdit(this); }

void CListenanzeige::OnPopupEditEnd(HWND page, int index, int column, const std::string& text) {
  // The row is remembered by pointer because it can be deleted while the editor is open; the text
  // is then dropped. editRow_ is cleared first, so the text of one edit is stored only once.
  CRow* row = editRow_;
  editRow_ = nullptr;
  if (!HoldsRow(data_, row) || column <= 0 || index < 0)
    return;
  row->SetCell(column, text);
  if (HWND list = GetDlgItem(page, IDC_LV_ROWS))
    SetSubItemText(list, index, column - 1, text);
}

int CListenanzeige::OnPropertyPageMessage(HWND page, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_COMMAND) {
    const int id = LOWORD(wParam);
    const int code = HIWORD(wParam);
    switch (id) {
      case kRefreshCommand:
        RefreshColumnPage(page);
        return 0;
      case IDC_LV_INSERT_FIRST:
      case IDC_LV_INSERT:
        if (code == BN_CLICKED)
          InsertPageColumn(page, id == IDC_LV_INSERT_FIRST);
        return 0;
      case IDC_LV_DELETE:
        if (code == BN_CLICKED)
          DeletePageColumn(page);
        return 0;
      case IDC_LV_TITLE:
        // RefreshColumnPage can cause this message too; it has set columnIndex_ by then, so the
        // title is only written back to its own column. The extra byte holds the zero that
        // GetWindowTextA appends, and resize takes it off again.
        if (code == EN_CHANGE && columnIndex_ > 0 && columnIndex_ <= data_.GetColumnCount()) {
          HWND title = reinterpret_cast<HWND>(lParam);
          const int length = GetWindowTextLengthA(title);
          std::string text(static_cast<std::size_t>(std::max(length, 0)) + 1, '\0');
          GetWindowTextA(title, text.data(), length + 1);
          text.resize(static_cast<std::size_t>(std::max(length, 0)));
          data_.GetColumn(columnIndex_)->title = text;
        }
        return 0;
      case IDC_LV_SORT:
        // Stored at once instead of when the page is applied, because FillRowPage reads the
        // property as soon as the row page is opened.
        if (code == CBN_SELCHANGE)
          PageComboToProperty(page, IDC_LV_SORT, kPropViewSort);
        return 0;
      case kAddRowCommand:
        // The menu's command arrives as a message of its own after the right click was handled;
        // rowPageHit carries the row over.
        AddPageRow(page, rowPageHit);
        return 0;
      case kDeleteRowCommand:
        DeletePageRow(page, rowPageHit);
        return 0;
      case kCellEditorId:
        if (code == EN_KILLFOCUS)
          EndCellEdit();
        return 0;
      default:
        return OnFontButton(page, msg, wParam, IDC_LV_FONT);
    }
  }
  if (msg != WM_NOTIFY || !lParam)
    return 0;
  const auto* header = reinterpret_cast<const NMHDR*>(lParam);
  HWND list = GetDlgItem(page, IDC_LV_ROWS);
  switch (header->code) {
    case UDN_DELTAPOS:
      if (header->idFrom == IDC_LV_SPIN) {
        const auto* change = reinterpret_cast<const NMUPDOWN*>(lParam);
        const int count = data_.GetColumnCount();
        // iPos is the position before the step, so the delta is added. At column 3 of 3 a step
        // upwards stays at 3.
        columnIndex_ = count > 0 ? std::clamp(change->iPos + change->iDelta, 1, count) : 0;
        RefreshColumnPage(page);
      }
      return 0;
    case PSN_SETACTIVE:
      if (list && !FillRowPage(page)) {
        // The result -1 refuses the activation, and TRUE makes the dialog hand that result on.
        // Pages without the row list are let through.
        SetWindowLongPtrA(page, DWLP_MSGRESULT, -1);
        return TRUE;
      }
      return 0;
    case PSN_KILLACTIVE:
      if (list) {
        // The open cell goes into the table first. Then the widths dragged on this page are kept;
        // the list's columns match those of the table because FillRowPage makes them anew at each
        // activation.
        EndCellEdit();
        for (int c = 1; c <= data_.GetColumnCount(); ++c)
          data_.GetColumn(c)->width = static_cast<int>(SendMessageA(list, LVM_GETCOLUMNWIDTH, static_cast<WPARAM>(c - 1), 0));
      }
      return 0;
    case NM_RCLICK:
    case NM_DBLCLK: {
      if (!list || header->hwndFrom != list)
        return 0;
      LVHITTESTINFO hit{};
      GetCursorPos(&hit.pt);
      ScreenToClient(list, &hit.pt);
      // This hit test also finds the column, from 0, while BeginCellEdit counts from 1. Beside the
      // rows iItem is -1: a double click then does nothing, and a right click leaves only the
      // adding of a row enabled.
      SendMessageA(list, LVM_SUBITEMHITTEST, 0, reinterpret_cast<LPARAM>(&hit));
      if (header->code == NM_DBLCLK) {
        if (hit.iItem >= 0)
          BeginCellEdit(page, hit.iItem, hit.iSubItem + 1);
        return 0;
      }
      rowPageHit = hit.iItem >= 0 ? hit.iItem : -1;
      tolq::UniqueMenu menu(CreatePopupMenu());
      if (!menu)
        return 0;
      AppendMenuA(menu.get(), MF_STRING, kAddRowCommand, tolq::LoadText(IDS_LV_ADD_ROW).c_str());
      AppendMenuA(menu.get(), MF_STRING | (rowPageHit < 0 ? MF_GRAYED : 0), kDeleteRowCommand,
                  tolq::LoadText(IDS_LV_DELETE_ROW).c_str());
      POINT cursor{};
      GetCursorPos(&cursor);
      TrackPopupMenu(menu.get(), TPM_LEFTALIGN | TPM_RIGHTBUTTON, cursor.x, cursor.y, 0, page, nullptr);
      return 0;
    }
    default:
      return 0;
  }
}

int CListenanzeige::ApplyPropertyPage(HWND page) {
  SetChanged();
  if (GetDlgItem(page, IDC_LV_TITLE)) {
    PageChecksToProperties(page, kListViewChecks);
    PageComboToProperty(page, IDC_LV_VIEW, kPropView);
    PageComboToProperty(page, IDC_LV_ALIGN, kPropViewAlign);
    PageComboToProperty(page, IDC_LV_SORT, kPropViewSort);
  }
  // The rebuild does not depend on the page and puts the rows into the control even without
  // SaveContent. It also removes items whose rows were deleted on the row page.
  if (HWND control = Control()) {
    RefreshColumns(control);
    RefreshItems(control);
  }
  TextAndBackFromColors();
  return TRUE;
}

void CListenanzeige::SavePropertyBackup() {
  backup_.Assign(data_);
  backupColumnIndex_ = columnIndex_;
  CUIComponent::SavePropertyBackup();
}

void CListenanzeige::RestorePropertyBackup() {
  // An open edit is ended while its row still exists; what it stores is then overwritten by the
  // backup. Afterwards the control is rebuilt, since its items may point to rows that Assign has
  // replaced.
  EndCellEdit();
  data_.Assign(backup_);
  columnIndex_ = backupColumnIndex_;
  if (HWND control = Control()) {
    RefreshColumns(control);
    RefreshItems(control);
  }
  CUIComponent::RestorePropertyBackup();
}

// ---- CListenanzeige2 --------------------------------------------------------------------
CListenanzeige2::CListenanzeige2() : CListenanzeige(true) {}

void CListenanzeige2::IN_SelectItem(void* data) {
  // The record type is shared with GetItem, but here its column field is a switch: 0 clears the
  // selection, another value sets it.
  if (const auto* input = static_cast<const ListViewCellInput*>(data))
    SelectItem(input->row, input->column);
}

void CListenanzeige2::SelectItem(int row, int select) {
  HWND control = Control();
  // Row 0 would become index -1, which LVM_SETITEMSTATE applies to the whole list, so rows below 1
  // must stop here.
  if (row < 1 || !control)
    return;
  LVITEMA item{};
  item.stateMask = kSelectionStateMask;
  item.state = select != 0 ? (LVIS_SELECTED | LVIS_FOCUSED) : 0;
  SendMessageA(control, LVM_SETITEMSTATE, static_cast<WPARAM>(row - 1), reinterpret_cast<LPARAM>(&item));
  SetFocus(control);
  // TRUE accepts an item that is only partly visible, so the list does not scroll for it.
  SendMessageA(control, LVM_ENSUREVISIBLE, static_cast<WPARAM>(row - 1), TRUE);
}

HRESULT CListenanzeige2::PackData() {
  // The own version and colour table come before a complete base block, which has a version of its
  // own; UnpackData reads them in the same order.
  WriteVersion(kListView2Version);
  WriteColorTable();
  return CListenanzeige::PackData();
}

HRESULT CListenanzeige2::UnpackData() {
  // A block without this class's own version is left to the base reader as it is.
  if (ReadVersion(kListView2Version))
    ReadColorTable();
  const HRESULT result = CListenanzeige::UnpackData();
  TextAndBackFromColors();
  return result;
}

}  // namespace tolq::ui
