/*
 * Lets the user edit a routing matrix on a two-page sheet and rebuilds the container from it, with
 * inputs along the top, outputs down the right side and a wire for each cell holding 1. Leaving
 * the size page resizes the matrix; activating the matrix page then makes its child window lay
 * itself out for that size. MatrixViewProc changes the generator's own matrix through a pointer,
 * so a click takes effect at once and undoing it depends on the copy made by CopyProperties.
 * PackData and UnpackData must keep the same record order.
 */
#include "CrossDistributor.h"

#include <commctrl.h>
#include <prsht.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "GenLibrary.h"
#include "base/Handles.h"
#include "framework/Module.h"
#include "engine/include/TolqMessages.h"

namespace tolq::gen {

namespace {

using tolq::LoadText;

// Fifteen characters and the terminator fill the 16 bytes of version_ exactly.
constexpr char kCrossVersion[] = "Version 01.0000";
constexpr int kPages = 2;

// ---------------------------------------------------------------------------------------
// The matrix view
// ---------------------------------------------------------------------------------------
struct MatrixView {
  // Borrowed: the matrix must outlive the window, which frees its MatrixView but not the matrix.
  RoutingMatrix* matrix = nullptr;
  int columnPage = 0;  // visible columns and rows, from the last layout
  int rowPage = 0;
  // Cells scrolled off to the left and at the top, counted from 0, whereas matrix indices start at
  // 1.
  int column = 0;  // scroll positions
  int row = 0;
};

// Null until WM_CREATE has stored the view, as Windows sends other messages before it, and null
// again after WM_NCDESTROY.
MatrixView* ViewOf(HWND window) { return reinterpret_cast<MatrixView*>(GetWindowLongPtrA(window, GWLP_USERDATA)); }

// A scroll bar over `count` cells of which `page` are visible, at `position`.
void SetScrollBar(HWND window, int bar, int count, int page, int position) {
  SCROLLINFO info{};
  info.cbSize = sizeof info;
  info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
  info.nMin = 0;
  // The range is inclusive: 50 cells give 0 to 49, and an empty matrix gives 0 to 0 rather than a
  // negative end.
  info.nMax = std::max(count - 1, 0);
  info.nPage = static_cast<UINT>(std::max(page, 0));
  info.nPos = position;
  SetScrollInfo(window, bar, &info, TRUE);
}

void Layout(HWND window, MatrixView& view) {
  const int rows = static_cast<int>(view.matrix->GetRows()), columns = static_cast<int>(view.matrix->GetColumns());
  RECT before{}, after{};
  GetClientRect(window, &after);
  // Showing one scroll bar narrows the other side: until the client area stays.
  for (int round = 0; round < 4 && (round == 0 || !EqualRect(&before, &after)); ++round) {
    // In a client area of 150 x 150, 12 rows and 10 columns first need only the vertical bar. If
    // that is 17 wide, 133 / 15 leaves 8 columns, so the second round shows the horizontal bar
    // too. Four rounds at most end the loop even if the bars keep changing the area.
    before = after;
    view.rowPage = (before.bottom - before.top) / kMatrixPitch;
    view.columnPage = (before.right - before.left) / kMatrixPitch;
    // Pulls back a position that lies beyond a matrix made smaller. The inner max matters for an
    // empty matrix, since std::clamp needs an upper bound no lower than the lower one.
    view.row = std::clamp(view.row, 0, std::max(rows - 1, 0));
    view.column = std::clamp(view.column, 0, std::max(columns - 1, 0));
    SetScrollBar(window, SB_VERT, rows, view.rowPage, view.row);
    SetScrollBar(window, SB_HORZ, columns, view.columnPage, view.column);
    ShowScrollBar(window, SB_VERT, view.rowPage < rows);
    ShowScrollBar(window, SB_HORZ, view.columnPage < columns);
    GetClientRect(window, &after);
  }
}

void Paint(HWND window, const MatrixView& view) {
  tolq::PaintDc paint(window);
  HDC dc = paint.get();
  RECT client{};
  GetClientRect(window, &client);
  FillRect(dc, &client, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  // One cell more than fits whole, so that a cell cut off by the edge is drawn too: 100 pixels
  // give 6 + 1 = 7 columns, or fewer if the matrix ends sooner.
  const int columns = std::min(static_cast<int>(client.right) / kMatrixPitch + 1,
                               static_cast<int>(view.matrix->GetColumns()) - view.column);
  const int rows =
      std::min(static_cast<int>(client.bottom) / kMatrixPitch + 1, static_cast<int>(view.matrix->GetRows()) - view.row);
  if (columns <= 0 || rows <= 0)
    return;
  {
    tolq::SelectedObject pen(dc, GetStockObject(BLACK_PEN));
    for (int k = 0; k <= columns; ++k) {
      MoveToEx(dc, k * kMatrixPitch, 0, nullptr);
      LineTo(dc, k * kMatrixPitch, rows * kMatrixPitch);
    }
    for (int k = 0; k <= rows; ++k) {
      MoveToEx(dc, 0, k * kMatrixPitch, nullptr);
      LineTo(dc, columns * kMatrixPitch, k * kMatrixPitch);
    }
  }
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < columns; ++c) {
      const bool set = view.matrix->Get(r + 1 + view.row, c + 1 + view.column) != 0;
      // FillRect leaves out the right and bottom edges, so the first cell covers pixels 1 to 14
      // and the grid lines at 0 and 15 survive.
      const RECT cell{c * kMatrixPitch + 1, r * kMatrixPitch + 1, (c + 1) * kMatrixPitch, (r + 1) * kMatrixPitch};
      FillRect(dc, &cell, static_cast<HBRUSH>(GetStockObject(set ? GRAY_BRUSH : WHITE_BRUSH)));
    }
  }
}

// Changes the view's own row or column through the reference, then moves the bar and repaints.
// Codes not handled here, such as SB_ENDSCROLL, leave everything as it is.
void Scroll(HWND window, int bar, int code, int thumb, int& position, int page, int count) {
  const int last = std::max(count - 1, 0);
  switch (code) {
    case SB_LINEUP:
      position = position > 0 ? position - 1 : position;
      break;
    case SB_LINEDOWN:
      position = position < last ? position + 1 : position;
      break;
    case SB_PAGEUP:
      // With 20 rows and a page of 8, paging up from 5 gives -3 and ends at 0; paging down from 15
      // gives 23 and ends at 19.
      position = std::clamp(position - page, 0, last);
      break;
    case SB_PAGEDOWN:
      position = std::clamp(position + page, 0, last);
      break;
    case SB_THUMBTRACK:
      position = std::clamp(thumb, 0, last);
      break;
    default:
      return;
  }
  SetScrollBar(window, bar, count, page, position);
  InvalidateRect(window, nullptr, TRUE);
}

// The cell under a client point: {row, column} from 1, possibly outside the matrix.
POINT CellAt(const MatrixView& view, int x, int y) {
  // x carries the column and y the row: unscrolled, the point (20, 40) gives column 2 and row 3.
  return {x / kMatrixPitch + 1 + view.column, y / kMatrixPitch + 1 + view.row};
}

void ShowCell(HWND window, const char* row, const char* column) {
  HWND parent = GetParent(window);
  SetDlgItemTextA(parent, IDC_GEN_KV_OUTPUT_TEXT, row);
  SetDlgItemTextA(parent, IDC_GEN_KV_INPUT_TEXT, column);
}

}  // namespace

// The first switch creates and frees the MatrixView, the second handles the messages that need
// one.
LRESULT CALLBACK MatrixViewProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  MatrixView* view = ViewOf(window);
  switch (message) {
    case WM_CREATE: {
      const auto* create = reinterpret_cast<const CREATESTRUCTA*>(lParam);
      auto* matrix = create ? static_cast<RoutingMatrix*>(create->lpCreateParams) : nullptr;
      // Returning -1 makes CreateWindowExA destroy the window and return null, so no view runs
      // without a matrix.
      if (!matrix)
        return -1;
      auto* made = new (std::nothrow) MatrixView{matrix};
      if (!made)
        return -1;
      SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(made));
      return 0;
    }
    case WM_NCDESTROY:
      // The local pointer is still set after this, but the second switch just hands the message to
      // DefWindowProcA and does not touch the freed view. If WM_CREATE failed, the pointer is null
      // and delete does nothing.
      delete view;
      SetWindowLongPtrA(window, GWLP_USERDATA, 0);
      break;
    default:
      break;
  }
  if (!view)
    return DefWindowProcA(window, message, wParam, lParam);
  switch (message) {
    case WM_PAINT:
      Paint(window, *view);
      return 0;
    case WM_HSCROLL:
      Scroll(window, SB_HORZ, LOWORD(wParam), HIWORD(wParam), view->column, view->columnPage,
             static_cast<int>(view->matrix->GetColumns()));
      return 0;
    case WM_VSCROLL:
      Scroll(window, SB_VERT, LOWORD(wParam), HIWORD(wParam), view->row, view->rowPage,
             static_cast<int>(view->matrix->GetRows()));
      return 0;
    case WM_MOUSEMOVE: {
      // The casts keep the sign: under capture the pointer can be left of or above the view, where
      // coordinates are negative.
      const int x = static_cast<short>(LOWORD(lParam)), y = static_cast<short>(HIWORD(lParam));
      RECT client{};
      GetClientRect(window, &client);
      const POINT point{x, y};
      if (!PtInRect(&client, point)) {
        if (GetCapture() == window)
          ReleaseCapture();
        ShowCell(window, "", "");
        return 0;
      }
      // Capture keeps the moves coming once the pointer has left the view. Without it the numbers
      // of the last cell could stay on the page; the first move outside clears them and releases
      // the capture.
      if (GetCapture() != window)
        SetCapture(window);
      const POINT cell = CellAt(*view, x, y);
      if (view->matrix->Contains(static_cast<uint32_t>(cell.y), static_cast<uint32_t>(cell.x))) {
        char row[16] = {}, column[16] = {};
        std::snprintf(row, sizeof row, "%u", static_cast<unsigned>(cell.y));
        std::snprintf(column, sizeof column, "%u", static_cast<unsigned>(cell.x));
        ShowCell(window, row, column);
      } else {
        ShowCell(window, "", "");
      }
      return 0;
    }
    case WM_LBUTTONUP: {
      const int x = static_cast<short>(LOWORD(lParam)), y = static_cast<short>(HIWORD(lParam));
      // Division rounds towards zero, so without this test x = -5 would give -5 / 15 + 1 = column
      // 1 and a release outside the view would count as a hit.
      if (x >= 0 && y >= 0) {
        const POINT cell = CellAt(*view, x, y);
        view->matrix->Toggle(static_cast<uint32_t>(cell.y), static_cast<uint32_t>(cell.x));
      }
      InvalidateRect(window, nullptr, TRUE);
      return 0;
    }
    case kMatrixLayoutMessage:
      Layout(window, *view);
      InvalidateRect(window, nullptr, TRUE);
      return 0;
    default:
      return DefWindowProcA(window, message, wParam, lParam);
  }
}

// ---------------------------------------------------------------------------------------
// The generator
// ---------------------------------------------------------------------------------------
CGeneratorKreuzverteiler::CGeneratorKreuzverteiler() {
  // The element handles no inputs, because Generate wires the container's pins directly to each
  // other.
  UESet(nullptr, 0);
  InitVersion(version_, kCrossVersion);
}

HRESULT CGeneratorKreuzverteiler::PackData() {
  WriteData(version_, sizeof version_);
  const uint32_t rows = matrix_.GetRows(), columns = matrix_.GetColumns();
  WriteData(&format_, 4);
  WriteData(&rows, 4);
  WriteData(&columns, 4);
  // UnpackData assigns these bytes row by row, so Cells() has to deliver them in that order.
  for (const uint8_t& cell : matrix_.Cells())
    WriteData(&cell, 1);
  return CGenerator::PackData();
}

// A state is taken whole or not at all: sizes within 0..50 and one 1-byte record per cell.
HRESULT CGeneratorKreuzverteiler::UnpackData() {
  if (ReadVersionRecord(*this, kCrossVersion, version_)) {
    // Declarators are initialised from left to right, so the records are taken in the order
    // PackData wrote them.
    const Record format = NextRecord(*this), rows = NextRecord(*this), columns = NextRecord(*this);
    const bool sized = format.HasWord() && rows.HasWord() && columns.HasWord() && rows.Word() >= 0 &&
                       rows.Word() <= kMaxCrossSize && columns.Word() >= 0 && columns.Word() <= kMaxCrossSize;
    if (sized) {
      // Filled apart from matrix_, so that a missing or wrongly sized cell record halfway leaves
      // the present format and routing untouched.
      RoutingMatrix read;
      read.SetColumns(static_cast<uint32_t>(columns.Word()));
      read.SetRows(static_cast<uint32_t>(rows.Word()));
      bool complete = true;
      for (uint32_t r = 1; complete && r <= read.GetRows(); ++r) {
        for (uint32_t c = 1; complete && c <= read.GetColumns(); ++c) {
          const Record cell = NextRecord(*this);
          complete = cell.data && cell.length == 1;
          if (complete)
            read.Set(r, c, *static_cast<const uint8_t*>(cell.data));
        }
      }
      if (complete) {
        format_ = format.Word();
        matrix_ = std::move(read);
      }
    }
  }
  // Reached on every path, so the base class reads its part even after a refused state.
  return CGenerator::UnpackData();
}

void CGeneratorKreuzverteiler::OnGUIMessage(GUIMESSAGE* msg) {
  CGenerator::OnGUIMessage(msg);
  OfferMenu(msg, kMenu);
  if (IsCommand(msg, ID_GEN_PROPERTIES_DOTS))
    ShowProperties();
}

void CGeneratorKreuzverteiler::ShowProperties() {
  if (!MatrixWindowClassReady())
    return;
  int format = 0;
  // A format found on output pin 1 replaces the stored one before the sheet opens, so the format
  // list starts from it.
  if (GetOutputPinFormat(InstanceId(), OwnDiagram(), 1, &format) == 1 && format > 0)
    format_ = format;
  tolq::CPropertySheets::SetSheetOptions(kForwardAllPageMessages | kNoApplyButton);
  if (ShowPropertyPage(GetHwnd(0), LoadText(IDS_GEN_KV_CAPTION).c_str()) != 0)
    Generate();
}

// The pages and the matrix view write straight into format_ and matrix_, so both are saved here
// for RestoreProperties to put back.
void CGeneratorKreuzverteiler::CopyProperties() {
  savedFormat_ = format_;
  savedMatrix_ = matrix_;
}

void CGeneratorKreuzverteiler::RestoreProperties() {
  matrix_ = savedMatrix_;
  format_ = savedFormat_;
}

void CGeneratorKreuzverteiler::InsertPropertySheets(PROPSHEETPAGE** sheets, int* cPages) {
  // The array must come from malloc or realloc, or be null. If growing fails, the old block stays
  // valid and neither the pointer nor the count has changed.
  auto* grown = static_cast<PROPSHEETPAGE*>(std::realloc(*sheets, sizeof(PROPSHEETPAGE) * (*cPages + kPages)));
  if (!grown)
    return;
  *sheets = grown;
  const int dialogs[kPages] = {IDD_GEN_KV_SIZE, IDD_GEN_KV_MATRIX};
  const int titles[kPages] = {IDS_GEN_KV_SIZE_TITLE, IDS_GEN_KV_MATRIX_TITLE};
  for (int i = 0; i < kPages; ++i) {
    // pszTitle merely points to the text, so the string is kept in a member; a local one would be
    // gone before the sheet reads it.
    titles_[i] = LoadText(titles[i]);
    PROPSHEETPAGE& page = grown[*cPages + i];
    std::memset(&page, 0, sizeof page);
    page.dwSize = sizeof page;
    page.dwFlags = PSP_USETITLE;
    page.hInstance = tolq::ModuleInstance();
    page.pszTemplate = MAKEINTRESOURCEA(dialogs[i]);
    page.pszTitle = titles_[i].c_str();
    page.lParam = reinterpret_cast<LPARAM>(this);
  }
  *cPages += kPages;
}

void CGeneratorKreuzverteiler::OnInitDialog(HWND page) {
  // A page with this placeholder is the matrix page. The real view takes over its area and its
  // control id; any other page gets the size and format lists below.
  if (HWND placeholder = GetDlgItem(page, IDC_GEN_KV_MATRIX)) {
    RECT area{};
    GetWindowRect(placeholder, &area);
    // GetWindowRect gives screen coordinates, but a child window is placed relative to its
    // parent's client area.
    MapWindowPoints(nullptr, page, reinterpret_cast<POINT*>(&area), 2);
    DestroyWindow(placeholder);
    matrixWindow_ = CreateWindowExA(WS_EX_CLIENTEDGE, kMatrixWindowClass, "",
                                    WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | WS_VSCROLL | WS_HSCROLL, area.left,
                                    area.top, area.right - area.left, area.bottom - area.top, page,
                                    reinterpret_cast<HMENU>(static_cast<INT_PTR>(IDC_GEN_KV_MATRIX)),
                                    tolq::ModuleInstance(), &matrix_);
    return;
  }
  for (const int combo : {IDC_GEN_KV_INPUTS, IDC_GEN_KV_OUTPUTS}) {
    for (int n = 1; n <= kMaxCrossSize; ++n) {
      char item[8] = {};
      std::snprintf(item, sizeof item, "%02d", n);
      SendDlgItemMessageA(page, combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item));
    }
  }
  // Item 0 is size 1, so 8 columns select item 7. A size of 0 gives -1, which clears the
  // selection, and the page then cannot be left until a size is chosen.
  SendDlgItemMessageA(page, IDC_GEN_KV_INPUTS, CB_SETCURSEL, static_cast<WPARAM>(matrix_.GetColumns()) - 1, 0);
  SendDlgItemMessageA(page, IDC_GEN_KV_OUTPUTS, CB_SETCURSEL, static_cast<WPARAM>(matrix_.GetRows()) - 1, 0);
  FillFormats(GetDlgItem(page, IDC_GEN_KV_FORMAT), format_, false, [](int id) { return id >= 0; });
  matrixWindow_ = nullptr;
}

int CGeneratorKreuzverteiler::ProcessWindowMessage(HWND page, UINT msg, WPARAM wParam, LPARAM lParam) {
  const bool sizePage = GetDlgItem(page, IDC_GEN_KV_INPUTS) != nullptr;
  if (msg == WM_NOTIFY && lParam) {
    const auto* notice = reinterpret_cast<const NMHDR*>(lParam);
    // The old page is left before the new one is activated, so the matrix has its new size by the
    // time PSN_SETACTIVE lays out the view. The format is just checked for a selection here; its
    // value was taken on CBN_SELCHANGE.
    if (sizePage && notice->code == static_cast<UINT>(PSN_KILLACTIVE)) {
      const LRESULT inputs = SendDlgItemMessageA(page, IDC_GEN_KV_INPUTS, CB_GETCURSEL, 0, 0);
      const LRESULT outputs = SendDlgItemMessageA(page, IDC_GEN_KV_OUTPUTS, CB_GETCURSEL, 0, 0);
      const LRESULT format = SendDlgItemMessageA(page, IDC_GEN_KV_FORMAT, CB_GETCURSEL, 0, 0);
      if (inputs == CB_ERR || outputs == CB_ERR || format == CB_ERR)
        return RefuseToLeavePage(page);
      matrix_.SetColumns(static_cast<uint32_t>(inputs) + 1);
      matrix_.SetRows(static_cast<uint32_t>(outputs) + 1);
      return 0;
    }
    if (!sizePage && notice->code == static_cast<UINT>(PSN_SETACTIVE) && matrixWindow_) {
      // Hiding both bars first lets the layout start from the full client area instead of one
      // narrowed by bars for the former size.
      ShowScrollBar(matrixWindow_, SB_BOTH, FALSE);
      SendMessageA(matrixWindow_, kMatrixLayoutMessage, 0, 0);
    }
    return 0;
  }
  if (msg == WM_COMMAND && LOWORD(wParam) == IDC_GEN_KV_FORMAT && HIWORD(wParam) == CBN_SELCHANGE) {
    const int format = SelectedFormat(GetDlgItem(page, IDC_GEN_KV_FORMAT));
    if (format != -1)
      format_ = format;
  }
  return 0;
}

int CGeneratorKreuzverteiler::Generate() {
  if (!BeginOnContainer())
    return 0;
  // The old pins go first and the wires come last, since Connect names pins by number and needs
  // them in place.
  DeleteInputsAbove(0);
  DeleteOutputsAbove(0);
  const int format = Import(format_);
  const int columns = static_cast<int>(matrix_.GetColumns()), rows = static_cast<int>(matrix_.GetRows());
  const double width = 9.0 * columns, height = 9.0 * rows;
  const std::string inputName = LoadText(IDS_GEN_KV_INPUT), outputName = LoadText(IDS_GEN_KV_OUTPUT);
  int pin = 0;
  for (int i = 1; i <= columns; ++i) {
    char name[32] = {};
    std::snprintf(name, sizeof name, inputName.c_str(), i);
    // The centre of cell i as a fraction of the face's width: with 4 columns, input 1 sits at 4.5
    // / 36 = 0.125 and input 4 at 31.5 / 36 = 0.875, above their columns on the face.
    AddInputPinDefined(format, PinPosition{(9 * i - 4.5) / width, 0.0}, &pin, name);
  }
  for (int j = 1; j <= rows; ++j) {
    char name[32] = {};
    std::snprintf(name, sizeof name, outputName.c_str(), j);
    AddOutputPinDefined(format, PinPosition{1.0, (9 * j - 4.5) / height}, &pin, name);
  }
  // Get takes the row first, but Connect the input: a 1 in row 3, column 2 wires input 2 to output
  // 3.
  for (int i = 1; i <= columns; ++i)
    for (int j = 1; j <= rows; ++j)
      if (matrix_.Get(static_cast<uint32_t>(j), static_cast<uint32_t>(i)) == 1)
        Connect(0, i, 0, j);
  DrawFace();
  Commit();
  return 1;
}

void CGeneratorKreuzverteiler::DrawFace() {
  const int width = FaceWidth(matrix_), height = FaceHeight(matrix_);
  const int columns = static_cast<int>(matrix_.GetColumns()), rows = static_cast<int>(matrix_.GetRows());
  HandOverFace(width, height, [&](FaceCanvas& face) {
    face.Fill({0, 0, width, height}, kFaceHighlight);
    face.Line(kFaceInk, {{0, 0}, {width - 1, 0}, {width - 1, height - 1}, {0, height - 1}, {0, 0}});
    // The loops draw inner lines only, because the border already holds the outer ones: 3 columns
    // give lines at 9 and 18 between the borders at 0 and 27.
    for (int k = 1; k < rows; ++k)
      face.Line(kFaceInk, {{0, 9 * k}, {9 * columns, 9 * k}});
    for (int k = 1; k < columns; ++k)
      face.Line(kFaceInk, {{9 * k, 0}, {9 * k, 9 * rows}});
    for (int j = 1; j <= rows; ++j)
      for (int i = 1; i <= columns; ++i)
        if (matrix_.Get(static_cast<uint32_t>(j), static_cast<uint32_t>(i)) != 0)
          face.Fill({9 * i - 8, 9 * j - 8, 9 * i, 9 * j}, kFaceInk);
  });
}

}  // namespace tolq::gen
