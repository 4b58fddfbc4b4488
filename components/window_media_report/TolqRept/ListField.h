// The list fields: a table of texts with optional column titles, separators and a gray
// frame, drawn into the user-interface view and onto paper. The diagram fills it from
// two-dimensional String or Float arrays (inputs 3 and 4); the second version also appends
// single rows (input 5) and clears the table (input 6). In the editing view the column
// separators are dragged with the mouse; a two-page sheet edits columns, titles, alignments,
// fonts and flags.
//
// Stored records before the framework's sections: ["Version 01.0000" of CListenfeld2]
// "Version 01.0000", the data font and the title font (LOGFONT, 60 bytes each), the flags,
// the column count n, per column its right edge (double), title and data alignment and
// title (with terminator), the row count, the data's column count and per cell, row-major,
// its text (with terminator). A state is taken only when every record is whole.
#pragma once
#include <windows.h>

#include <cstdint>
#include <vector>

#include "ListTable.h"
#include "ReptLibrary.h"

namespace tolq::rept {

enum ListFlag : std::int32_t { kListTitles = 1, kListSeparators = 2, kListFrame = 4 };
inline constexpr std::int32_t kDefaultListFlags = kListTitles | kListFrame;
inline constexpr COLORREF kListFrameColor = RGB(192, 192, 192);

class CListenfeld : public CReportComponent {
 public:
  CListenfeld();

  HRESULT UnpackData() override;
  HRESULT PackData() override;
  void OnDraw(int view, HDC hdc, RECT* drawRect) override;
  void OnMouseMessage(MOUSEMESSAGE* msg) override;

  // Input 3 and 4: the table's cells from a two-dimensional array; other arrays are ignored.
  // Neither repaints: the cells show at the next drawing or print.
  virtual void SetStringTable(const ArrayDatum& array);
  virtual void SetFloatTable(const ArrayDatum& array);
  void IN_SetStringTable(void* data);
  void IN_SetFloatTable(void* data);

  // A cell's rectangle in a view (row 0 the titles), with the font heights measured on the
  // view's device context; false outside the table.
  bool CellRect(int view, int row, int column, RECT* cell);

  const ListTable& Table() const { return table_; }
  ListTable& MutableTable() { return table_; }
  std::int32_t Flags() const { return flags_; }
  const LOGFONTA& TitleFont() const { return titleFont_; }
  const LOGFONTA& DataFont() const { return dataFont_; }

 protected:
  void CopyProperties() override;
  void FreeCopiedProperties() override;
  void InsertPropertySheets(PROPSHEETPAGE** sheets, int* cPages) override;

 public:
  void OnInitDialog(HWND hwnd) override;
  int ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) override;
  int OnApplyDialog(HWND hwnd) override;
  void RestoreProperties() override;

 private:
  struct FontHeights {
    int title;
    int data;
  };
  // Measured once per drawing or mouse message on the view's device context (on `fallback`
  // when the view has none).
  FontHeights MeasureHeights(int view, HDC fallback);
  bool ReadState();
  // The column up-down's position: set from the current column, or left to the control when
  // the page answers its change (the control then takes the step itself).
  enum class UpDownPosition { kSet, kLeftToTheControl };
  void RefreshPage(HWND page, UpDownPosition upDownPosition = UpDownPosition::kSet);
  void ChooseListFont(HWND page, LOGFONTA* font);
  bool Inside(int view, POINT point, RECT* field) const;
  void EndDrag() { armed_ = dragging_ = false; }
  RECT DragLine(int x) const;

  ListTable table_;
  std::int32_t flags_ = kDefaultListFlags;
  LOGFONTA dataFont_;
  LOGFONTA titleFont_;

  // The separator drag in view 1 (view coordinates).
  bool armed_ = false;
  bool dragging_ = false;
  int separator_ = 0;
  LONG startX_ = 0, currentX_ = 0, lineTop_ = 0, lineBottom_ = 0;

  struct SheetCopy {
    std::vector<ListColumn> columns;
    std::int32_t flags;
    LOGFONTA dataFont;
    LOGFONTA titleFont;
  } copy_{};
};

class CListenfeld2 : public CListenfeld {
 public:
  CListenfeld2();

  HRESULT UnpackData() override;
  HRESULT PackData() override;

  // Input 5: one row from a one-dimensional String array. Input 6: no rows any more.
  virtual void AppendRow(const ArrayDatum& array);
  virtual void ClearTable();
  void IN_AppendRow(void* data);
  void IN_ClearTable(void*) { ClearTable(); }
};

}  // namespace tolq::rept
