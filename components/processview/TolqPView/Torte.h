// CTorte, the pie chart ("Torte"): a list of values with optional names drawn as the slices
// of a flat or raised ellipse in its window of class "SORVALTorte".
//
//   input 3  Integer             get a property by id (answered on output 2)
//   input 4  PropertyAssignment  set a property by id
//   input 5  Array of TorteEntry the entries (the first dimension's elements)
//
// Pages: 116 "Allgemein" (window and the list of entries), 117 "Sonstiges", the colour page.
//
// Stored: the 252-byte block, the entry count, the entries (count x 16 bytes) when there are
// any, one record per named entry with its name, then the colour table.
#pragma once
#include <windows.h>

#include <string>
#include <vector>

#include "PViewBase.h"
#include "framework/PopupEdit.h"
#include "TorteBlock.h"

namespace tolq::pview {

inline constexpr char kTorteClass[] = "SORVALTorte";

enum TorteInput : int {
  kTtInGetProperty = 3,
  kTtInSetProperty = 4,
  kTtInEntries = 5,
};

enum TortePropertyId : int {
  kTtPropType = 48,
  kTtPropDepth = 515,
  kTtPropIndentWidth = 516,
  kTtPropIndentHeight = 517,
  kTtPropLineWidth = 521,
  kTtPropFirstColor = 541,  // 541..552: colour entries 1..12
  kTtPropLastColor = 552,
  kTtPropLabelNames = 590,
  kTtPropLabelValues = 591,
  kTtPropPercent = 650,
};

// The array value of input 5: dimension count, the sizes, the elements.
struct TorteArray {
  std::int32_t dimensions;
  const std::int32_t* sizes;
  const TorteEntry* elements;
};
static_assert(sizeof(TorteArray) == 12 || sizeof(void*) != 4);

// The columns of the list of entries and the commands of its menu.
enum TorteListColumn : int { kTtColumnName = 0, kTtColumnValue = 1, kTtColumnPercent = 2 };

class CTorte final : public CPViewComponent, private tolq::PopupEditOwner {
 public:
  CTorte();
  ~CTorte() override;

  HRESULT UnpackData() override;
  HRESULT PackData() override;
  void OnCreateWindow() override;

  void IN_GetProperty(void* data);
  void IN_SetProperty(void* data);
  void IN_Entries(void* data);
  void GetPropertyById(int id);
  void SetPropertyById(int id, int length, const char* text);
  void SetEntries(int dimensions, const std::int32_t* sizes, const TorteEntry* elements);

  const TorteSettings& Settings() const { return settings_; }
  TorteSettings& MutableSettings() { return settings_; }
  const std::vector<TorteItem>& Items() const { return items_; }
  std::vector<TorteItem>& MutableItems() { return items_; }
  void Draw(HDC dc, int width, int height);

  // Property sheet; the list page's logic is reachable for tests on a page made from the
  // dialog.
  void OnInitDialog(HWND page) override;
  int ProcessWindowMessage(HWND page, UINT msg, WPARAM wParam, LPARAM lParam) override;
  int OnApplyDialog(HWND page) override;
  void RestoreProperties() override;
  void FillEntryList(HWND list) const;
  // The list's commands: a new entry before `item` (-1: appended), the entry removed.
  void AddEntry(HWND page, int item);
  void DeleteEntry(HWND page, int item);
  // The in-place edit over a cell of the list (name or value); null for the percentages.
  HWND BeginEntryEdit(HWND page, int item, int column);

 protected:
  void CopyProperties() override;
  void FreeCopiedProperties() override;
  void InsertPropertySheets(PROPSHEETPAGE** pages, int* count) override;
  SharedFields Shared() override { return {&settings_.exStyle, &settings_.visible, &settings_.framePick}; }

 private:
  void OnPopupEditEnd(HWND page, int index, int column, const std::string& text) override;
  void ShowContextMenu(HWND page, HWND list);
  void OnDoubleClick(HWND page, HWND list);

  TorteSettings settings_;
  std::vector<TorteItem> items_ = DefaultTorteItems();
  std::vector<TorteItem> itemsCopy_;
  int currentItem_ = -1;  // the list item under the last right click
};

LRESULT CALLBACK TorteWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

}  // namespace tolq::pview
