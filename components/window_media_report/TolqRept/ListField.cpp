/*
 * Draws a table with an optional title row, stores it, and lets columns be changed on property
 * pages or by dragging a separator. The cells and the column geometry live in table_; this code
 * adds fonts, flags, mouse handling and dialogs around it. Rows and columns count from 1, and row
 * 0 is the titles. Drawing, dragging and storing use the same column edges, which are fractions of
 * the field's width. The derived field adds inputs that append a row or clear the table, and puts
 * its own version record in front.
 */
#include "ListField.h"

#include <commdlg.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <iterator>
#include <string>

#include "base/Handles.h"
#include "framework/Module.h"
#include "ReptRes.h"
#include "framework/StateBuffer.h"

namespace tolq::rept {
namespace {

constexpr char kListVersion[] = "Version 01.0000";
constexpr char kList2Version[] = "Version 01.0000";
constexpr RECT kListRect{0, 0, 450, 100};
constexpr int kTitleFontHeight = -16;
constexpr int kDataFontHeight = -11;
constexpr int kEditMode = 1;  // the run mode of a diagram being edited

const OBJ_PROC kListInputs[] = {
    ToObjProc(&CListenfeld::IN_SetStringTable),
    ToObjProc(&CListenfeld::IN_SetFloatTable),
};
const OBJ_PROC kList2Inputs[] = {
    ToObjProc(&CListenfeld2::IN_AppendRow),
    ToObjProc(&CListenfeld2::IN_ClearTable),
};

// The column the sheet's pages work on, from 1: one for the library, as only one sheet is
// open at a time.
int currentColumn = 1;

// The pointer to member lets one loop serve both groups of buttons, the titles' and the data's.
struct AlignmentButtons {
  int left, right, centre;
  std::int32_t ListColumn::*alignment;
};
constexpr AlignmentButtons kTitleAlignment{IDC_REPT_LIST_TITLE_LEFT, IDC_REPT_LIST_TITLE_RIGHT,
                                           IDC_REPT_LIST_TITLE_CENTRE, &ListColumn::titleAlignment};
constexpr AlignmentButtons kDataAlignment{IDC_REPT_LIST_DATA_LEFT, IDC_REPT_LIST_DATA_RIGHT,
                                          IDC_REPT_LIST_DATA_CENTRE, &ListColumn::dataAlignment};

// The ExtTextOut alignment of a stored one: right, centred, and left for every other number.
UINT TextAlignment(std::int32_t alignment) {
  switch (alignment) {
    case kAlignRight: return TA_RIGHT | TA_TOP;
    case kAlignCentre: return TA_CENTER | TA_TOP;
    default: return TA_LEFT | TA_TOP;
  }
}

// The x coordinate that ExtTextOut needs for the alignment: the right edge, the middle or the left
// edge of the cell. The sum is taken in 64 bits so that large coordinates cannot overflow; a cell
// from 100 to 201 gives 150.
LONG AnchorX(const RECT& cell, std::int32_t alignment) {
  switch (alignment) {
    case kAlignRight: return cell.right;
    case kAlignCentre: return static_cast<LONG>((static_cast<long long>(cell.left) + cell.right) / 2);
    default: return cell.left;
  }
}

// Metrics belong to the font selected in the device context, so the font is selected just for the
// query. A failed query gives height 0.
int TextHeight(HDC dc, HFONT font) {
  tolq::SelectedObject selected(dc, font);
  TEXTMETRICA metrics{};
  return GetTextMetricsA(dc, &metrics) ? metrics.tmHeight : 0;
}

// The records of a stored state one after another.
class Records {
 public:
  using NextRecord = std::function<void(const void** data, int* length)>;
  // Each call of next takes one record, so the order of the calls on this class has to match the
  // order in which PackData wrote.
  explicit Records(NextRecord next) : next_(std::move(next)) {}
  // The next record as a reader; one that is not there reads nothing.
  tolq::RecordReader Next() {
    const void* data = nullptr;
    int length = 0;
    next_(&data, &length);
    lastData_ = static_cast<const char*>(data);
    // A record without bytes counts as empty, whatever length was reported with it.
    lastLength_ = data ? length : 0;
    return tolq::RecordReader(data, lastLength_);
  }
  // The next record as a text ending within it.
  bool NextText(std::string* text) {
    Next();
    // The search stays within the record, so a text without a terminator is refused instead of
    // being read past its end. On failure the target string is left alone.
    const void* end = lastData_ ? std::memchr(lastData_, 0, static_cast<std::size_t>(lastLength_)) : nullptr;
    if (!end)
      return false;
    text->assign(lastData_, static_cast<const char*>(end));
    return true;
  }
  template <class T>
  bool NextValue(T* value) {
    return Next().Read(value);
  }

 private:
  NextRecord next_;
  // Kept from the last Next call, because NextText needs the raw bytes and not the reader.
  const char* lastData_ = nullptr;
  int lastLength_ = 0;
};

bool ReadFont(Records& records, LOGFONTA* font) {
  if (!records.NextValue(font))
    return false;
  // A stored face name may lack its terminator, so the last character is set to zero before the
  // font is used.
  font->lfFaceName[LF_FACESIZE - 1] = 0;
  return true;
}

}  // namespace

// ---- CListenfeld ----------------------------------------------------------------------
CListenfeld::CListenfeld()
    : CReportComponent(kListRect, PickShape::kBorderBands, kReportObjectFlags, IDS_REPT_CAPTION_LIST, true),
      dataFont_(DefaultReportFont(kDataFontHeight)), titleFont_(DefaultReportFont(kTitleFontHeight)) {
  // Hands over the table of this class; CListenfeld2 calls UESet again with its own table once
  // this constructor has finished.
  UESet(kListInputs, static_cast<int>(std::size(kListInputs)));
}

void CListenfeld::IN_SetStringTable(void* data) {
  if (data)
    SetStringTable(*static_cast<const ArrayDatum*>(data));
}

void CListenfeld::IN_SetFloatTable(void* data) {
  if (data)
    SetFloatTable(*static_cast<const ArrayDatum*>(data));
}

void CListenfeld::SetStringTable(const ArrayDatum& array) { table_.SetStringTable(array); }

void CListenfeld::SetFloatTable(const ArrayDatum& array) { table_.SetFloatTable(array); }

// Measures in the view's own device context and uses the fallback only if the view has none. With
// neither, both heights are 0. The fonts live in the inner block and are gone before the context
// is released.
CListenfeld::FontHeights CListenfeld::MeasureHeights(int view, HDC fallback) {
  HDC dc = GetViewDC(view);
  HDC measured = dc ? dc : fallback;
  FontHeights heights{};
  if (measured) {
    const ReportFont title(titleFont_);
    const ReportFont data(dataFont_);
    heights = {TextHeight(measured, title.get()), TextHeight(measured, data.get())};
  }
  ReleaseViewDC(view);
  return heights;
}

bool CListenfeld::CellRect(int view, int row, int column, RECT* cell) {
  // There is no drawing context to fall back on here, so a view without one gives heights of 0.
  const FontHeights heights = MeasureHeights(view, nullptr);
  return table_.CellRect(MappedRect(view), row, column, (flags_ & kListTitles) != 0, heights.title, heights.data, cell);
}

// Paints the cells first, then the separators, and the frame last, so that the lines lie over the
// texts.
void CListenfeld::OnDraw(int view, HDC hdc, RECT* drawRect) {
  if (!IsReportView(view) || !hdc)
    return;
  const RECT field = MappedRect(view);
  RECT met{};
  if (drawRect && !IntersectRect(&met, &field, drawRect))
    return;
  const bool titles = (flags_ & kListTitles) != 0;
  // Measured as in CellRect, so both agree on the rows whenever the view has a device context of
  // its own.
  const FontHeights heights = MeasureHeights(view, hdc);
  const ReportFont titleFont(titleFont_);
  const ReportFont dataFont(dataFont_);
  // Remembers the font that was selected before and puts it back at the end. Being declared after
  // both fonts, it does so before they are destroyed, even though the loop selects other fonts in
  // between.
  tolq::SelectedObject selected(hdc, titleFont.get());
  // Row 0 is drawn only when titles are switched on; data rows start at 1 in either case.
  for (int row = titles ? 0 : 1; row <= table_.Rows(); ++row) {
    SelectObject(hdc, row == 0 ? titleFont.get() : dataFont.get());
    for (int column = 1; column <= table_.ColumnCount(); ++column) {
      const char* text = table_.CellText(row, column);
      RECT cell{};
      // A cell with no text, or with no place in the field, is passed over without ending the
      // loop.
      if (!text || !table_.CellRect(field, row, column, titles, heights.title, heights.data, &cell))
        continue;
      // Only the clipping follows drawRect. The text is anchored to the full cell, so a partial
      // redraw puts it in exactly the same place.
      RECT clipped = cell;
      if (drawRect && !IntersectRect(&clipped, &cell, drawRect))
        continue;
      // Column numbers start at 1 and the vector at 0.
      const ListColumn& described = table_.Columns()[column - 1];
      const std::int32_t alignment = row == 0 ? described.titleAlignment : described.dataAlignment;
      // The alignment belongs to the device context and not to this field, so the former one is
      // put back after each text.
      const UINT former = SetTextAlign(hdc, TextAlignment(alignment));
      ExtTextOutA(hdc, AnchorX(cell, alignment), cell.top, ETO_CLIPPED, &clipped, text,
                  static_cast<UINT>(std::strlen(text)), nullptr);
      SetTextAlign(hdc, former);
    }
  }
  // On a raster printer neither the separators nor the frame are drawn.
  const bool onPaper = GetDeviceCaps(hdc, TECHNOLOGY) == DT_RASPRINTER;
  if (GetRunMode() == kEditMode && (flags_ & kListSeparators) && !onPaper) {
    tolq::SelectedObject pen(hdc, GetStockObject(BLACK_PEN));
    // Stops before the last column, whose right side is the edge of the field: three columns have
    // two separators.
    for (int column = 1; column < table_.ColumnCount(); ++column) {
      RECT cell{};
      // Asks for the title row with heights of 0, because only the right edge of the cell is used.
      if (!table_.CellRect(field, 0, column, true, 0, 0, &cell))
        continue;
      MoveToEx(hdc, cell.right, field.top, nullptr);
      LineTo(hdc, cell.right, field.bottom);
    }
  }
  if ((flags_ & kListFrame) && !onPaper) {
    const tolq::UniqueBrush gray(CreateSolidBrush(kListFrameColor));
    // Four bands, one unit wide, inside the field; they share their corners, which a solid brush
    // does not show.
    const RECT bands[] = {
        {field.left, field.top, field.left + 1, field.bottom},
        {field.left, field.top, field.right, field.top + 1},
        {field.right - 1, field.top, field.right, field.bottom},
        {field.left, field.bottom - 1, field.right, field.bottom},
    };
    for (const RECT& band : bands)
      FillRect(hdc, &band, gray.get());
  }
}

// ---- The separator drag ---------------------------------------------------------------
bool CListenfeld::Inside(int view, POINT point, RECT* field) const {
  *field = MappedRect(view);
  // All four edges count as inside, so a point exactly on the right or bottom edge still belongs
  // to the field.
  return point.x >= field->left && point.x <= field->right && point.y >= field->top && point.y <= field->bottom;
}

// The area of the drag line in the window, one unit wide. The scroll positions are subtracted: x =
// 120 in a window scrolled by 50 gives 70 to 71. Without a window nothing is subtracted.
RECT CListenfeld::DragLine(int x) const {
  HWND host = GetHwnd(SHELL_VIEW);
  const int scrollX = host ? GetScrollPos(host, SB_HORZ) : 0;
  const int scrollY = host ? GetScrollPos(host, SB_VERT) : 0;
  return RECT{x - scrollX, lineTop_ - scrollY, x + 1 - scrollX, lineBottom_ - scrollY};
}

// A move over a separator arms the drag, pressing the button starts it, further moves shift the
// line, and releasing inside the field sets the new edge. Only the shell view can be dragged in.
void CListenfeld::OnMouseMessage(MOUSEMESSAGE* msg) {
  if (!msg)
    return;
  const auto* point = static_cast<const POINT*>(msg->pSender);
  // From another view or without a point, only the release of the button matters: it ends the drag
  // and leaves the column as it was.
  if (msg->intParam != SHELL_VIEW || !point) {
    if (msg->Message == GUIMOUSE_LEFTUP)
      dragging_ = false;
    return;
  }
  RECT field{};
  const bool inside = Inside(SHELL_VIEW, *point, &field);
  switch (msg->Message) {
    case GUIMOUSE_MOVE:
      if (!inside)
        break;
      if (dragging_) {
        SetCursor(LoadCursor(nullptr, IDC_SIZEWE));
        // The old line must be invalidated before currentX_ takes the new position, or its place
        // would be lost and the line would stay on the screen.
        const RECT former = DragLine(currentX_);
        InvalidateView(SHELL_VIEW, &former, TRUE);
        currentX_ = point->x;
        if (HDC dc = GetViewDC(SHELL_VIEW)) {
          tolq::SelectedObject pen(dc, GetStockObject(BLACK_PEN));
          MoveToEx(dc, currentX_, lineTop_, nullptr);
          LineTo(dc, currentX_, lineBottom_);
        }
        ReleaseViewDC(SHELL_VIEW);
      } else if ((flags_ & kListSeparators) && !IsSelected(SHELL_VIEW)) {
        // Decided afresh on each such move, so leaving the separator within the field disarms the
        // drag again.
        armed_ = false;
        separator_ = table_.SeparatorAt(point->x, field.left, field.right);
        // Separators count from 1, so 0 means that none is near the pointer.
        if (separator_ != 0) {
          armed_ = true;
          // The ends of the line are noted when arming and used for the whole drag.
          lineTop_ = field.top;
          lineBottom_ = field.bottom;
          startX_ = currentX_ = point->x;
          SetCursor(LoadCursor(nullptr, IDC_SIZEWE));
        }
      }
      break;
    case GUIMOUSE_LEFTDOWN:
      // Pressing starts a drag only if the last move found a separator. The drag then works on
      // that one, as separator_ is not looked up again while it lasts.
      if (inside && armed_) {
        dragging_ = true;
        armed_ = false;
      } else {
        EndDrag();
      }
      break;
    case GUIMOUSE_LEFTUP:
      // Letting go outside the field gives the drag up without moving the edge.
      if (!inside || !dragging_) {
        dragging_ = false;
        break;
      }
      dragging_ = false;
      // A field without width would make the division below impossible.
      if (field.right > field.left) {
        // Turns the pointer position into a fraction of the field's width. In a field from 50 to
        // 500, x = 275 gives 225 / 450 = 0.5. Converting before subtracting keeps the differences
        // free of integer overflow.
        const double f = (static_cast<double>(point->x) - field.left) / (static_cast<double>(field.right) - field.left);
        // The change is reported only if the table accepted the new edge.
        if (table_.MoveSeparator(separator_, f))
          SetChanged();
      }
      InvalidateOwnArea(SHELL_VIEW);
      {
        // The same columns appear in view 2, so its area is invalidated as well.
        const RECT printArea = MappedRect(2);
        InvalidateView(2, &printArea, FALSE);
      }
      break;
    default:
      break;
  }
}

// ---- State ----------------------------------------------------------------------------
HRESULT CListenfeld::PackData() {
  // The order of these records is the format: ReadState takes them one by one in the same order.
  // Any change here needs the same change there.
  const tolq::VersionText version(kListVersion);
  WriteData(&version, sizeof version);
  WriteData(&dataFont_, sizeof dataFont_);
  WriteData(&titleFont_, sizeof titleFont_);
  WriteData(&flags_, sizeof flags_);
  // The number of columns comes before them, because the reader has to know how many groups of
  // four records follow.
  const std::int32_t n = table_.ColumnCount();
  WriteData(&n, sizeof n);
  for (const ListColumn& column : table_.Columns()) {
    WriteData(&column.edge, sizeof column.edge);
    WriteData(&column.titleAlignment, sizeof column.titleAlignment);
    WriteData(&column.dataAlignment, sizeof column.dataAlignment);
    // The terminator is stored too; the reader refuses a title or a cell without one.
    WriteData(column.title.c_str(), static_cast<int>(column.title.size() + 1));
  }
  const std::int32_t rows = table_.Rows();
  const std::int32_t dataColumns = table_.DataColumns();
  // Both counts precede the cells, and the reader takes exactly rows times dataColumns texts after
  // them.
  WriteData(&rows, sizeof rows);
  WriteData(&dataColumns, sizeof dataColumns);
  for (const std::string& cell : table_.Cells())
    WriteData(cell.c_str(), static_cast<int>(cell.size() + 1));
  return CReportComponent::PackData();
}

HRESULT CListenfeld::UnpackData() {
  const void* data = nullptr;
  int length = 0;
  GetDataPtr(&data, &length);
  // The result of ReadState is not passed on: after a refused state the field keeps its present
  // contents, and the base class goes on with its own part.
  if (tolq::RecordReader(data, length).HasVersion(kListVersion))
    ReadState();
  return CReportComponent::UnpackData();
}

// Reads everything into locals and changes the field only at the end, so a state that breaks off
// or holds impossible counts leaves fonts, flags and table as they were.
bool CListenfeld::ReadState() {
  Records records([this](const void** data, int* length) { GetDataPtr(data, length); });
  LOGFONTA dataFont{}, titleFont{};
  std::int32_t flags = 0, n = 0;
  // The conditions run from left to right, so each record is taken in its stored order. The column
  // count is checked before the loop relies on it.
  if (!ReadFont(records, &dataFont) || !ReadFont(records, &titleFont) || !records.NextValue(&flags) ||
      !records.NextValue(&n) || n < 1 || n > kMaxListColumns)
    return false;
  std::vector<ListColumn> columns;
  std::vector<double> edges;
  for (int c = 0; c < n; ++c) {
    ListColumn column{};
    if (!records.NextValue(&column.edge) || !records.NextValue(&column.titleAlignment) ||
        !records.NextValue(&column.dataAlignment) || !records.NextText(&column.title))
      return false;
    edges.push_back(column.edge);
    columns.push_back(std::move(column));
  }
  std::int32_t rows = 0, dataColumns = 0;
  // The product is formed in 64 bits: 65536 rows of 65536 columns would wrap to 0 in 32 bits and
  // pass the limit. Negative counts are refused first, as two of them would give a positive
  // product.
  if (!records.NextValue(&rows) || !records.NextValue(&dataColumns) || rows < 0 || dataColumns < 0 ||
      static_cast<std::int64_t>(rows) * dataColumns > kMaxListCells)
    return false;
  std::vector<std::string> cells;
  // Grows the vector one cell at a time, so a false count costs no more memory than there are
  // records to fill it.
  for (std::int64_t i = 0, count = static_cast<std::int64_t>(rows) * dataColumns; i < count; ++i) {
    std::string text;
    if (!records.NextText(&text))
      return false;
    cells.push_back(std::move(text));
  }
  // Stored edges are repaired before they are used. RepairEdges works on a plain vector of
  // numbers, so they are gathered apart and written back by index.
  RepairEdges(&edges);
  for (std::size_t c = 0; c < columns.size(); ++c)
    columns[c].edge = edges[c];
  // From here on nothing can be refused any more, so all parts of the state change together.
  dataFont_ = dataFont;
  titleFont_ = titleFont;
  flags_ = flags;
  table_.Replace(std::move(columns), rows, dataColumns, std::move(cells));
  return true;
}

// ---- The sheet ------------------------------------------------------------------------
void CListenfeld::CopyProperties() { copy_ = {table_.Columns(), flags_, dataFont_, titleFont_}; }

// Empties only the columns. RestoreProperties takes an empty copy as a sign to leave the table's
// columns alone.
void CListenfeld::FreeCopiedProperties() {
  copy_.columns.clear();
  copy_.columns.shrink_to_fit();
}

void CListenfeld::RestoreProperties() {
  // Only the columns are put back. The cells are not part of the copy, so data that arrived while
  // the sheet was open stays.
  if (!copy_.columns.empty())
    table_.ReplaceColumns(copy_.columns);
  flags_ = copy_.flags;
  dataFont_ = copy_.dataFont;
  titleFont_ = copy_.titleFont;
}

void CListenfeld::InsertPropertySheets(PROPSHEETPAGE** sheets, int* cPages) {
  AppendPage(sheets, cPages, IDD_REPT_LIST_COLUMNS, IDS_REPT_PAGE_COLUMNS);
  AppendPage(sheets, cPages, IDD_REPT_LIST, IDS_REPT_PAGE_LIST);
}

// Goes through the page's own command handling, which sets column 1 and then fills the controls.
void CListenfeld::OnInitDialog(HWND hwnd) { SendMessageA(hwnd, WM_COMMAND, ID_REPT_LIST_FIRST_COLUMN, 0); }

// Serves both pages: a control is filled only if the given page has it. kLeftToTheControl is for
// the call made while the up-down control is about to move by itself.
void CListenfeld::RefreshPage(HWND page, UpDownPosition upDownPosition) {
  const int n = table_.ColumnCount();
  // Brings the number back into range after a deletion: with column 4 of 4 gone, it becomes 3. The
  // inner max keeps the upper bound from falling below the lower one, which clamp does not allow.
  currentColumn = std::clamp(currentColumn, 1, std::max(n, 1));
  const ListColumn* column = table_.Column(currentColumn);
  const bool titles = (flags_ & kListTitles) != 0;
  if (GetDlgItem(page, IDC_REPT_LIST_INDEX))
    SetDlgItemInt(page, IDC_REPT_LIST_INDEX, static_cast<UINT>(currentColumn), FALSE);
  if (HWND upDown = GetDlgItem(page, IDC_REPT_LIST_UPDOWN)) {
    SendMessageA(upDown, UDM_SETRANGE32, 1, n);
    if (upDownPosition == UpDownPosition::kSet)
      SendMessageA(upDown, UDM_SETPOS32, 0, currentColumn);
  }
  if (HWND title = GetDlgItem(page, IDC_REPT_LIST_TITLE)) {
    // With titles switched off the box is shown empty and disabled, but the title kept in the
    // column is not touched here.
    SetWindowTextA(title, titles && column ? column->title.c_str() : "");
    EnableWindow(title, titles);
  }
  if (GetDlgItem(page, IDC_REPT_LIST_TITLES))
    CheckDlgButton(page, IDC_REPT_LIST_TITLES, titles ? BST_CHECKED : BST_UNCHECKED);
  for (const AlignmentButtons& buttons : {kTitleAlignment, kDataAlignment}) {
    // Skips a group that this page does not have, and both groups if there is no current column.
    if (!GetDlgItem(page, buttons.left) || !column)
      continue;
    const std::int32_t alignment = column->*buttons.alignment;
    const int checked = alignment == kAlignLeft ? buttons.left : alignment == kAlignRight ? buttons.right : buttons.centre;
    // Works on the range of ids from left to centre, so the id of the right button has to lie
    // between them.
    CheckRadioButton(page, buttons.left, buttons.centre, checked);
  }
  if (GetDlgItem(page, IDC_REPT_LIST_SEPARATORS))
    CheckDlgButton(page, IDC_REPT_LIST_SEPARATORS, (flags_ & kListSeparators) ? BST_CHECKED : BST_UNCHECKED);
  if (GetDlgItem(page, IDC_REPT_LIST_FRAME))
    CheckDlgButton(page, IDC_REPT_LIST_FRAME, (flags_ & kListFrame) ? BST_CHECKED : BST_UNCHECKED);
}

int CListenfeld::ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_NOTIFY) {
    const auto* header = reinterpret_cast<const NMHDR*>(lParam);
    if (header && header->idFrom == IDC_REPT_LIST_UPDOWN && header->code == UDN_DELTAPOS) {
      const auto* change = reinterpret_cast<const NMUPDOWN*>(lParam);
      // Added in 64 bits, so an extreme step cannot overflow before the range check.
      const long long wanted = static_cast<long long>(change->iPos) + change->iDelta;
      if (wanted < 1 || wanted > table_.ColumnCount()) {
        // In a dialog procedure the answer to a notification travels through DWLP_MSGRESULT, with
        // TRUE as the return value. The 1 forbids the step: from column 3 of 3, a step of +1 asks
        // for 4 and is refused.
        SetWindowLongPtrA(hwnd, DWLP_MSGRESULT, 1);
        return TRUE;
      }
      // Answered 0, the control takes the step itself from the position it reported: setting
      // the position here as well would step twice.
      currentColumn = static_cast<int>(wanted);
      RefreshPage(hwnd, UpDownPosition::kLeftToTheControl);
    }
    return 0;
  }
  if (msg != WM_COMMAND)
    return 0;
  const int control = LOWORD(wParam);
  const int code = HIWORD(wParam);
  // May be null, so the cases that use it check it first. The cases that insert or delete a column
  // return without using it again.
  ListColumn* column = table_.Column(currentColumn);
  switch (control) {
    case ID_REPT_LIST_FIRST_COLUMN:
      currentColumn = 1;
      SendMessageA(hwnd, WM_COMMAND, ID_REPT_LIST_REFRESH, 0);
      return 0;
    case ID_REPT_LIST_REFRESH:
      RefreshPage(hwnd);
      return 0;
    case IDC_REPT_LIST_TITLES:
      if (code == BN_CLICKED) {
        // The box has already changed its own state when the click arrives, so its new state is
        // read and not toggled here.
        const bool on = IsDlgButtonChecked(hwnd, IDC_REPT_LIST_TITLES) == BST_CHECKED;
        flags_ = on ? (flags_ | kListTitles) : (flags_ & ~kListTitles);
        // Needed because the title box is enabled and filled according to this flag.
        RefreshPage(hwnd);
      }
      return 0;
    case IDC_REPT_LIST_INSERT:
      // The page is filled again only if the table really changed; the number of columns, and with
      // it the range of the up-down control, is then different.
      if (code == BN_CLICKED && table_.InsertColumn(currentColumn))
        RefreshPage(hwnd);
      return 0;
    case IDC_REPT_LIST_DELETE:
      // Deleting the last column in the row leaves currentColumn beyond the end until RefreshPage
      // brings it back.
      if (code == BN_CLICKED && table_.DeleteColumn(currentColumn))
        RefreshPage(hwnd);
      return 0;
    case IDC_REPT_LIST_DATA_FONT:
      if (code == BN_CLICKED)
        ChooseListFont(hwnd, &dataFont_);
      return 0;
    case IDC_REPT_LIST_TITLE_FONT:
      if (code == BN_CLICKED)
        ChooseListFont(hwnd, &titleFont_);
      return 0;
    case IDC_REPT_LIST_SEPARATORS:
    case IDC_REPT_LIST_FRAME:
      if (code == BN_CLICKED) {
        // Both boxes differ only in their bit, and no other control on the page depends on them,
        // so no refresh follows.
        const std::int32_t bit = control == IDC_REPT_LIST_SEPARATORS ? kListSeparators : kListFrame;
        flags_ = IsDlgButtonChecked(hwnd, control) == BST_CHECKED ? (flags_ | bit) : (flags_ & ~bit);
      }
      return 0;
    case IDC_REPT_LIST_TITLE:
      // The title is taken when the box loses the focus, not with each key.
      if (code == EN_KILLFOCUS && column) {
        HWND edit = GetDlgItem(hwnd, IDC_REPT_LIST_TITLE);
        // Makes room for the terminator and then cuts the text to the number of characters copied.
        std::string text(static_cast<std::size_t>(GetWindowTextLengthA(edit)) + 1, '\0');
        text.resize(static_cast<std::size_t>(GetWindowTextA(edit, text.data(), static_cast<int>(text.size()))));
        column->title = std::move(text);
      }
      return 0;
    default:
      break;
  }
  // Reached only by controls that have no case above. A click on an alignment button changes the
  // current column at once, and a control that belongs to neither group changes nothing.
  if (code == BN_CLICKED && column) {
    for (const AlignmentButtons& buttons : {kTitleAlignment, kDataAlignment}) {
      if (control == buttons.left)
        column->*buttons.alignment = kAlignLeft;
      else if (control == buttons.right)
        column->*buttons.alignment = kAlignRight;
      else if (control == buttons.centre)
        column->*buttons.alignment = kAlignCentre;
    }
  }
  return 0;
}

// Works on either font through the pointer and writes to it only when the dialog is confirmed.
void CListenfeld::ChooseListFont(HWND page, LOGFONTA* font) {
  LOGFONTA chosen = *font;
  // A height of 0 names no definite size, so the dialog starts from the system's GUI font.
  if (chosen.lfHeight == 0)
    GetObjectA(GetStockObject(DEFAULT_GUI_FONT), sizeof chosen, &chosen);
  CHOOSEFONTA choose{};
  choose.lStructSize = sizeof choose;
  choose.hwndOwner = page;
  choose.lpLogFont = &chosen;
  choose.Flags = CF_SCREENFONTS | CF_INITTOLOGFONTSTRUCT;
  if (ChooseFontA(&choose))
    *font = chosen;
}

int CListenfeld::OnApplyDialog(HWND) {
  // The page's changes are already in the field; applying only asks for a redraw.
  InvalidateOwnArea(SHELL_VIEW);
  return 1;
}

// ---- CListenfeld2 ---------------------------------------------------------------------
CListenfeld2::CListenfeld2() { UESet(kList2Inputs, static_cast<int>(std::size(kList2Inputs))); }

// A null datum is ignored and appends nothing.
void CListenfeld2::IN_AppendRow(void* data) {
  if (data)
    AppendRow(*static_cast<const ArrayDatum*>(data));
}

void CListenfeld2::AppendRow(const ArrayDatum& array) { MutableTable().AppendRow(array); }

void CListenfeld2::ClearTable() { MutableTable().ClearTable(); }

HRESULT CListenfeld2::PackData() {
  const tolq::VersionText version(kList2Version);
  // Comes ahead of the records of the base class, which writes a version of its own next.
  WriteData(&version, sizeof version);
  return CListenfeld::PackData();
}

HRESULT CListenfeld2::UnpackData() {
  // The second version's own record is taken without a look.
  const void* data = nullptr;
  int length = 0;
  // This record must be taken here. Its text equals the list's own version, so the base class
  // would accept it and then read the real version record as the data font.
  GetDataPtr(&data, &length);
  return CListenfeld::UnpackData();
}

}  // namespace tolq::rept
