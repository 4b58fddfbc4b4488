// CItemList: what the combo boxes and the list boxes share. Both hold a list of text items
// that the diagram fills through an insert mode, reads, deletes and counts, optionally with a
// 32-bit datum per item (the "2" classes), and both can store the texts with the diagram.
//
// Inputs 7 on (numbered from the class's first own input):
//   InsertItem {String, index[, datum]}, DeleteItem index, DeleteAllItems pulse,
//   SetInsertMode mode, then the class's own (count, selection, select).
// Indexes on inputs and outputs count from 1.
//
// Stored records before the component block:
//   16-byte version; the colour-table image (always written, empty for an empty table);
//   int32 SaveContent; when that is nonzero the int32 item count n and n texts with their
//   terminating zero. The items come from the control when it exists, else from the saved
//   list. Item data are not stored.
//
// Sorting is a creation style of both controls (a sort bit set later is ignored by them),
// so a change of Sort creates the control again with its items and data.
#pragma once
#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "base/Handles.h"
#include "UIComponent.h"

namespace tolq::ui {

enum ItemListPropertyId : int {
  kPropListLeftScrollbar = 80,
  kPropDisableNoScroll = 81,
  kPropAutoHScroll = 82,
  kPropHorizontalScroll = 83,
  kPropVerticalScroll = 84,
  kPropNoIntegralHeight = 207,
  kPropSaveContent = 310,
  kPropInsertMode = 311,
  kPropAutoFocusAfterInsert = 312,
  kPropSort = 320,
  kPropMultiSelect = 330,
};

// The insert modes of InsertItem (property 311).
enum InsertMode : int {
  kInsertAtIndex = 0,
  kInsertFront = 1,
  kInsertEnd = 2,
  kInsertReplace = 3,
  kInsertRead = 4,
};
inline constexpr int kLastInsertMode = kInsertRead;

// The window messages of one kind of item list.
struct ItemListMessages {
  UINT insert, add, remove, textLength, text, count, setSelection, getSelection, setData, getData, reset;
};
inline constexpr ItemListMessages kComboMessages{CB_INSERTSTRING, CB_ADDSTRING,   CB_DELETESTRING, CB_GETLBTEXTLEN,
                                                 CB_GETLBTEXT,    CB_GETCOUNT,    CB_SETCURSEL,    CB_GETCURSEL,
                                                 CB_SETITEMDATA,  CB_GETITEMDATA, CB_RESETCONTENT};
inline constexpr ItemListMessages kListMessages{LB_INSERTSTRING, LB_ADDSTRING,   LB_DELETESTRING, LB_GETTEXTLEN,
                                                LB_GETTEXT,      LB_GETCOUNT,    LB_SETCURSEL,    LB_GETCURSEL,
                                                LB_SETITEMDATA,  LB_GETITEMDATA, LB_RESETCONTENT};

// Data of InsertItem and of the item outputs: {String text, index} and with the datum.
struct ItemInput {
  std::int32_t length;
  const char* text;
  std::int32_t index;
};
static_assert(sizeof(ItemInput) == 12);
struct ItemDataInput {
  std::int32_t length;
  const char* text;
  std::int32_t index;
  std::int32_t datum;
};
static_assert(sizeof(ItemDataInput) == 16);

// One item of a list window.
struct ListItem {
  std::string text;
  LRESULT datum;
};

// The text of item `index` read with its real length; false when the list has no such item.
bool ReadListItem(HWND list, const ItemListMessages& messages, int index, std::string* text);
// Every item of the list window, with its datum.
std::vector<ListItem> ReadListItems(HWND list, const ItemListMessages& messages);
// Deletes the first item until the list is empty; stops when the list answers an error.
void DeleteAllListItems(HWND list, const ItemListMessages& messages);
// The pieces of a page text, one item a line: split at "\n", a "\r" ends a piece, empty
// pieces are dropped.
std::vector<std::string> SplitItemLines(const std::string& text);
// The items as the page's edit shows them: each followed by "\r\n".
std::string JoinItemLines(const std::vector<ListItem>& items);

// Output numbers of a class.
struct ItemListOutputs {
  int selection;  // the user's selection
  int read;       // mode-4 read
  int count;      // SendItemCount
};

class CItemList : public CUIComponent {
 public:
  CItemList(const ItemListMessages& messages, bool withData, const ItemListOutputs& outputs);

  HRESULT PackData() override;
  void ApplyProperty(int id, const VARIANT& value) override;
  HBRUSH GetBackgroundBrush(HDC dc) override;

  virtual void InsertItem(int length, const char* text, int index, int datum);
  virtual void DeleteItem(int index);
  virtual void DeleteAllItems();
  virtual void SetInsertMode(int mode);
  virtual void SendItemCount();
  virtual void SelectItem(int index);

  void IN_InsertItem(void* data);
  void IN_DeleteItem(void* data);
  void IN_DeleteAllItems(void* data);
  void IN_SetInsertMode(void* data);
  void IN_SendItemCount(void* data);
  void IN_SelectItem(void* data);

  bool WithData() const { return withData_; }
  const std::vector<std::string>& SavedItems() const { return saved_; }
  const ItemListMessages& Messages() const { return messages_; }
  // The window the item operations work on (the control; a combo box's holding list while
  // the control does not exist); null when there is none.
  virtual HWND ItemWindow() const { return Control(); }

 protected:
  // Reads the class records after a recognised version: the colour record (unpacked into
  // the table when `takeColors`) and, with `withItems`, SaveContent and the saved texts.
  void ReadItemRecords(bool takeColors, bool withItems);
  // Reads the first record as the class's version: its 1-based place among `versions`, 0
  // for another text (the record is passed over either way).
  int ReadVersionNumber(const char* const* versions, int count);
  // The records after the version, as PackData writes them.
  void WriteItemRecords();
  // Puts the saved texts into the list (CB/LB_ADDSTRING or, with `atIndex`, INSERTSTRING
  // at their place); the list is kept.
  void AddSavedItems(HWND list, bool atIndex) const;
  void ForgetSavedItems() { saved_.clear(); }
  void SetSavedItems(std::vector<std::string> items) { saved_ = std::move(items); }

  // The item that a class inserts in mode 2 (the end); r or -1.
  virtual LRESULT InsertAtEnd(HWND list, const char* text);
  // The mode-0 rule: insert at `at` (the class with data and a sorted list adds at the
  // sorted place), else add.
  LRESULT InsertAtIndex(HWND list, int at, const char* text);
  // Brings item r into view without leaving it selected.
  virtual void FocusItem(HWND list, LRESULT r);
  // Sends {String, index[, datum]} of item `selected` (0-based) on `output`; nothing when
  // the item cannot be read.
  void SendItem(int output, HWND list, int selected);

  // Creates the control again with `style` at its place, its items (and data) put back:
  // sorted again when `sortAgain` is set, else at their places.
  bool RecreateControl(const char* base, const char* superclass, DWORD style, bool sortAgain);
  // The context menu of the class and its two commands; true when the message was handled
  // to its end (the base's menu must not replace the class's).
  bool HandleMenu(GUIMESSAGE* msg, int menu, int propertiesCommand, int clearCommand);

  // Page transfer of the page's item lines (the "2" classes): the edit gets the control's
  // items; on apply a checked "Einträge speichern" replaces the saved list and the items.
  void ItemsToPageEdit(HWND page, int edit) const;
  void PageEditToItems(HWND page, int edit, int saveCheck);
  // EN_CHANGE of the edit checks "Einträge speichern".
  static void MarkItemsEdited(HWND page, UINT msg, WPARAM wParam, int edit, int saveCheck);

  // The sheet's backup also holds the items and the saved list, which Cancel puts back.
  void SavePropertyBackup() override;
  void RestorePropertyBackup() override;
  void ReleasePropertyBackup() override;

 private:
  const ItemListMessages& messages_;
  bool withData_;
  ItemListOutputs outputs_;
  std::vector<std::string> saved_;
  std::vector<ListItem> itemsBackup_;
  std::vector<std::string> savedBackup_;
};

}  // namespace tolq::ui
