// Combo boxes on "SORVACombobox":
//   CComboBox    an editable drop-down combo box ("Version 01.0002"; colours from its
//                property texts when loaded). Items given while its control does not exist
//                are lost; a loaded item list is handed to the control at its creation.
//   CComboBox2   a drop-down list with a 32-bit datum per item ("Version 01.0003"; colours
//                from the stored table). A hidden plain combo box, the holding list, keeps
//                the items (with data and selection) while the control does not exist; it
//                is made once and kept. The page's "Listeneinträge hinzufügen" replaces the
//                items line by line.
// Inputs 7 InsertItem, 8 DeleteItem, 9 DeleteAllItems, 10 SetInsertMode, 11 SendItemCount
// (output 5), 12 SelectItem (no output). Output 3: the user's selection {String, index
// [, datum]}; output 4: a mode-4 read (CComboBox: the String only).
#pragma once
#include <windows.h>

#include "ItemList.h"

namespace tolq::ui {

inline constexpr char kComboBoxClass[] = "SORVACombobox";

class CComboBox : public CItemList {
 public:
  CComboBox();

  HRESULT UnpackData() override;
  HRESULT PackData() override;
  void OnCreateWindow() override;
  void OnGUIMessage(GUIMESSAGE* msg) override;
  void ApplyProperty(int id, const VARIANT& value) override;

  static constexpr int kOutputSelection = 3;
  static constexpr int kOutputRead = 4;
  static constexpr int kOutputCount = 5;

  // The pick height of a closed combo box: its rectangle's bottom scaled from the mapped
  // height to the client height, at least 1.
  static int ClosedPickHeight(int rectBottom, int mappedHeight, int clientBottom);

 protected:
  CComboBox(bool withData, const char* version);
  void AddPropertyPages(PROPSHEETPAGE** pages, int* count) override;
  void InitPropertyPage(HWND page) override;
  int OnPropertyPageMessage(HWND page, UINT msg, WPARAM wParam, LPARAM lParam) override;
  int ApplyPropertyPage(HWND page) override;

  // The creation style with the sort bit of the property.
  virtual DWORD CreationStyle() const;
  // The style the control keeps after the properties were applied (0: the creation style).
  virtual DWORD SettledStyle() const { return 0; }
  // The items that enter a new control.
  virtual void FillNewControl(HWND control);

 private:
  void PlaceClosedPickArea();
  const char* version_;
};

class CComboBox2 : public CComboBox {
 public:
  CComboBox2();
  ~CComboBox2() override;

  void OnGUIMessage(GUIMESSAGE* msg) override;
  int DestroyObjectWindow() override;
  void ApplyProperty(int id, const VARIANT& value) override;
  void SelectItem(int index) override;
  HWND ItemWindow() const override;
  bool ColorsDropDownList() const override { return true; }

  HWND HoldingList() const { return holding_; }
  int RememberedSelection() const { return remembered_; }

 protected:
  int OnPropertyPageMessage(HWND page, UINT msg, WPARAM wParam, LPARAM lParam) override;
  int ApplyPropertyPage(HWND page) override;
  void InitPropertyPage(HWND page) override;
  DWORD CreationStyle() const override;
  DWORD SettledStyle() const override;
  void FillNewControl(HWND control) override;

 private:
  // Makes the holding list when there is none (or it went with an earlier host window).
  void EnsureHoldingList() const;

  mutable HWND holding_ = nullptr;
  int remembered_ = -1;
};

}  // namespace tolq::ui
