// List boxes on "SORVAListbox":
//   CListbox    "Version 01.0004", colours from the stored table; the selected-items array
//               only in extended selection; a loaded item list goes to the control at its
//               creation and is forgotten.
//   CListbox2   a 32-bit datum per item, "Version 01.0003", colours from its property texts;
//               the selected-items array also in single selection; a fixed 400-pixel
//               horizontal extent; the page's "Listeneinträge hinzufügen" replaces the items.
// Neither keeps items given while its control does not exist. MultiSelect (extended
// selection) and Sort are creation styles: a change creates the control again with its
// items (and data); the selection is not carried over.
// Inputs 7 InsertItem, 8 DeleteItem, 9 DeleteAllItems, 10 SetInsertMode, 11
// SendSelectedItems (output 5, an array of {String, index[, datum]}), 12 SendItemCount
// (output 6), 13 SelectItem. Outputs 3 selection change, 4 double click, 7 mode-4 read.
#pragma once
#include <windows.h>

#include "ItemList.h"

namespace tolq::ui {

inline constexpr char kListBoxClass[] = "SORVAListbox";
inline constexpr int kHorizontalExtent = 400;

enum ListBoxPropertyId : int {
  kPropColumns = 44,
  kPropNoRedraw = 209,
  kPropTabIndex = 211,
  kPropNoData = 212,
  kPropWantsKeyInput = 230,
};

class CListbox : public CItemList {
 public:
  CListbox();

  HRESULT UnpackData() override;
  HRESULT PackData() override;
  void OnCreateWindow() override;
  void OnGUIMessage(GUIMESSAGE* msg) override;
  void ApplyProperty(int id, const VARIANT& value) override;

  virtual void SendSelectedItems();
  void IN_SendSelectedItems(void* data);

  static constexpr int kOutputSelection = 3;
  static constexpr int kOutputDoubleClick = 4;
  static constexpr int kOutputSelected = 5;
  static constexpr int kOutputCount = 6;
  static constexpr int kOutputRead = 7;

 protected:
  CListbox(bool withData, const char* version, int colorVersion);
  void AddPropertyPages(PROPSHEETPAGE** pages, int* count) override;
  void InitPropertyPage(HWND page) override;
  int OnPropertyPageMessage(HWND page, UINT msg, WPARAM wParam, LPARAM lParam) override;
  int ApplyPropertyPage(HWND page) override;
  void FocusItem(HWND list, LRESULT r) override;

  // The selected items (0-based, ascending); empty when the class sends none.
  virtual std::vector<int> SelectedItems() const;
  // After the control was made again (or a horizontal scroll bar was switched).
  virtual void AfterRecreation() {}
  // Forgets the saved list once the control has it.
  virtual bool KeepsSavedItems() const { return false; }

 private:
  const char* version_;
  int colorVersion_;  // the stored version whose colours come from the table
};

class CListbox2 : public CListbox {
 public:
  CListbox2();

 protected:
  int OnPropertyPageMessage(HWND page, UINT msg, WPARAM wParam, LPARAM lParam) override;
  int ApplyPropertyPage(HWND page) override;
  void InitPropertyPage(HWND page) override;
  LRESULT InsertAtEnd(HWND list, const char* text) override;
  std::vector<int> SelectedItems() const override;
  void AfterRecreation() override;
  bool KeepsSavedItems() const override { return true; }
};

}  // namespace tolq::ui
