// List views on "SORVAListview": a table of rows and columns whose content lives in a
// CListViewData that outlives the control and fills it again whenever it is made.
//   CListenanzeige    "Version 01.0003": inputs 7 large / 8 small image list (Integer
//                     handles of the library's image list components; any other value is
//                     ignored), 9 InsertItem and 10 SetItem {row, column, String, image},
//                     11 GetItem {row, column} answered on output 3 {String, image}, 12
//                     DeleteItem, 13 DeleteAllItems. Output 4 sends every selected row
//                     (ascending) whenever a row becomes selected, so a range of m rows
//                     selected at once sends the whole selection m times.
//   CListenanzeige2   "Version 01.0001" before the base records; input 14 SelectItem
//                     {row, select}.
// Rows and columns are 1-based; item k of the control is row k + 1 (with Sort on the
// control's order may differ from the data's, which InsertItem does not follow).
//
// Stored block: version, ColumnIndex, SaveContent, the column block (one record), the row
// block when SaveContent is on, the colour table, then the component block. Older blocks:
// "Version 01.0000" (one record per value), "Version 01.0002" (no colour table).
#pragma once
#include <windows.h>
#include <commctrl.h>

#include <cstdint>

#include "ListViewData.h"
#include "framework/PopupEdit.h"
#include "UIComponent.h"

namespace tolq::ui {

inline constexpr char kListViewClass[] = "SORVAListview";

enum ListViewPropertyId : int {
  kPropViewSaveContent = 310,
  kPropView = 51,
  kPropViewAlign = 243,
  kPropViewSort = 323,
  kPropMultiSel = 330,
  kPropNoScroll = 87,
  kPropEditLabels = 222,
  kPropNoColumnHeader = 52,
  kPropViewItemCount = 600,
  kPropViewColCount = 601,
};

// Data of inputs 9 and 10.
struct ListViewItemInput {
  std::int32_t row;
  std::int32_t column;
  std::int32_t length;
  const char* text;
  std::int32_t image;
};
static_assert(sizeof(ListViewItemInput) == 20);

// Data of input 11 and of CListenanzeige2's input 14 ({row, select}).
struct ListViewCellInput {
  std::int32_t row;
  std::int32_t column;
};
static_assert(sizeof(ListViewCellInput) == 8);

// Data of output 3.
struct ListViewItemOutput {
  std::int32_t length;
  const char* text;
  std::int32_t image;
};
static_assert(sizeof(ListViewItemOutput) == 12);

class CListenanzeige : public CUIComponent, private tolq::PopupEditOwner {
 public:
  CListenanzeige();
  ~CListenanzeige() override;

  HRESULT UnpackData() override;
  HRESULT PackData() override;
  void OnGUIMessage(GUIMESSAGE* msg) override;
  void OnCreateWindow() override;
  int DestroyObjectWindow() override;
  void ApplyProperty(int id, const VARIANT& value) override;
  HBRUSH GetBackgroundBrush(HDC dc) override;

  virtual void SetLargeImageList(HIMAGELIST list);
  virtual void SetSmallImageList(HIMAGELIST list);
  virtual void InsertItem(int row, int column, const char* text, int image);
  virtual void SetItem(int row, int column, const char* text, int image);
  virtual void GetItem(int row, int column);
  virtual void DeleteItem(int row);
  virtual void DeleteAllItems();

  void IN_SetLargeImageList(void* data);
  void IN_SetSmallImageList(void* data);
  void IN_InsertItem(void* data);
  void IN_SetItem(void* data);
  void IN_GetItem(void* data);
  void IN_DeleteItem(void* data);
  void IN_DeleteAllItems(void* data);

  CListViewData& Data() { return data_; }
  const CListViewData& Data() const { return data_; }
  int ColumnIndex() const { return columnIndex_; }
  void SetColumnIndex(int index) { columnIndex_ = index; }

  // The control's columns and items made again from the data.
  void RefreshColumns(HWND list);
  void RefreshItems(HWND list);

  static constexpr int kOutputItem = 3;
  static constexpr int kOutputSelected = 4;

  // ---- Page logic (also driven by the tests on a page made from the dialog) ----------
  // Column page: "1. Spalte einfügen" (first) or "Spalte einfügen", "Spalte löschen".
  void InsertPageColumn(HWND page, bool first);
  void DeletePageColumn(HWND page);
  // Row page activated: false (the page refuses) without columns; else the page list is
  // filled from the data.
  bool FillRowPage(HWND page);
  // The row page's commands: a row before `hitIndex` (-1: at the top), or the hit row removed.
  void AddPageRow(HWND page, int hitIndex);
  void DeletePageRow(HWND page, int hitIndex);
  // The cell editor over item `index`, sub-item `column` - 1 of the row page's list; its end
  // writes the text into the row (EndCellEdit, also on focus loss or a click outside).
  HWND BeginCellEdit(HWND page, int index, int column);
  void EndCellEdit();

 protected:
  CListenanzeige(bool withSelect);
  void AddPropertyPages(PROPSHEETPAGE** pages, int* count) override;
  void InitPropertyPage(HWND page) override;
  int OnPropertyPageMessage(HWND page, UINT msg, WPARAM wParam, LPARAM lParam) override;
  int ApplyPropertyPage(HWND page) override;
  void SavePropertyBackup() override;
  void RestorePropertyBackup() override;

  // The stored records of this class (without the version record), and their reader.
  void PackListRecords();
  // False when the stored block of this class is damaged (the data readers' errors pass on).
  int UnpackListRecords();  // the version number read (0: another version)

 private:
  void RefreshColumnPage(HWND page);
  void SetColumnSpin(HWND page);
  void ReadLegacyRecords();
  void SendSelection();
  CRow* RowOfItem(HWND list, int index) const;
  // The cell editor's text written into its row and item.
  void OnPopupEditEnd(HWND page, int index, int column, const std::string& text) override;

  int columnIndex_ = 0;
  int backupColumnIndex_ = 0;
  bool windowCreated_ = false;
  CListViewData data_;
  CListViewData backup_;
  CRow* editRow_ = nullptr;  // the row of the cell editor in progress
  std::string standardTitle_, colorsTitle_, advancedTitle_;
};

class CListenanzeige2 : public CListenanzeige {
 public:
  CListenanzeige2();

  HRESULT UnpackData() override;
  HRESULT PackData() override;

  virtual void SelectItem(int row, int select);
  void IN_SelectItem(void* data);

  static constexpr int kInputSelect = 14;
};

}  // namespace tolq::ui
