// The menu component CMenu (type 17): a menu bar for the window of its container, built
// from an item list that the menu editor (a one-page property sheet) changes. Choosing a
// command of the menu sends the item's id on output 2; input 3 changes an item's state and
// text while the diagram runs.
//
// The item list is the menu tree flattened in pre-order: an item's sub-items follow it
// directly, one level deeper; an item followed by a deeper one is a popup. The command of an
// item is its id + 40000. Only commands of the component's own items are answered (two menu
// components in one window do not both fire, other commands send nothing). An item that is
// not visible hides its whole submenu.
//
// Stored records (before the framework's sections): "Version 01.0000" | item count (4) | per
// item four records: text (64) | level (4) | id (4) | flags (4). A block with another
// version keeps the list as it is; item records shorter than their field, a count larger
// than the records and unterminated texts are read bounded.
#pragma once
#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "framework/ElemObjectUIWindow.h"
#include "base/Handles.h"
#include "framework/PropertySheet.h"
#include "DialogSupport.h"

namespace tolq::ui {

enum MenuItemFlag : std::int32_t {
  kItemVisible = 1,
  kItemEnabled = 2,
  kItemSeparator = 4,
  kItemChecked = 8,
  kItemGrayed = 16,
};
inline constexpr std::int32_t kNewItemFlags = kItemVisible | kItemEnabled;
inline constexpr int kMenuCommandBase = 40000;
inline constexpr int kMenuTextSize = 64;
// State bit of input 3 that also takes the text.
inline constexpr std::int32_t kItemStateTakesText = 0x4000;

struct MenuItem {
  char text[kMenuTextSize];
  std::int32_t level;
  std::int32_t id;
  std::int32_t flags;
};
static_assert(sizeof(MenuItem) == 76);

using MenuItems = std::vector<MenuItem>;

MenuItem MakeMenuItem(const char* text, int level, int id, std::int32_t flags = kNewItemFlags);

// The first rule an item list breaks: its message and the item's position; valid: an empty
// message and position -1.
struct MenuCheck {
  std::string message;
  int position = -1;
  bool Valid() const { return position < 0; }
};
MenuCheck ValidateItems(const MenuItems& items);

// Editing operations of the menu editor; each answers whether the list changed.
// Inserts a new item at the position (id 1 + the largest id, the level of the item before).
int InsertMenuItem(MenuItems* items, int position);
bool IndentMenuItem(MenuItems* items, int position);
bool OutdentMenuItem(MenuItems* items, int position);
bool MoveMenuItem(MenuItems* items, int position, int step);
// The editor's line for an item: "..." per level, then the text.
std::string MenuDisplayLine(const MenuItem& item);

// A menu bar of the items; null for an empty list (or when nothing could be created).
HMENU BuildMenu(const MenuItems& items);

// Data of input 3.
struct MenuItemInput {
  std::int32_t id;
  std::int32_t state;
  std::int32_t length;
  const char* text;
};
static_assert(sizeof(MenuItemInput) == 16);

class CMenu : public CElemObjectUIWindow, public tolq::CPropertySheets {
 public:
  CMenu();
  ~CMenu() override;

  HRESULT UnpackData() override;
  HRESULT PackData() override;
  void OnGUIMessage(GUIMESSAGE* msg) override;

  virtual void SetItemState(int id, int state, int length, const char* text);

  const MenuItems& Items() const { return items_; }
  void SetItems(MenuItems items) { items_ = std::move(items); }
  // Builds the menu and sets it on the container window (nothing without one).
  void AttachMenu();
  // The menu editor (sheet "Menü"); its result.
  int ShowMenuEditor();

  void IN_SetItem(void* data);

  static constexpr int kInputSetItem = 3;
  static constexpr int kOutputItem = 2;

 protected:
  void CopyProperties() override { editing_ = items_; }
  void InsertPropertySheets(PROPSHEETPAGE** sheets, int* cPages) override;

 public:
  void OnInitDialog(HWND page) override;
  int ProcessWindowMessage(HWND page, UINT msg, WPARAM wParam, LPARAM lParam) override;
  int OnApplyDialog(HWND page) override;
  void RestoreProperties() override;

 private:
  bool OwnsCommand(int command) const;
  void SetContainerMenu(HMENU menu);
  void FillList(HWND page) const;
  void ShowItem(HWND page);
  int Selected(HWND page) const;
  void Select(HWND page, int position) const;

  MenuItems items_;
  MenuItems editing_;
  tolq::UniqueBitmap arrows_[4];
  ElementMenu menu_;
  std::string pageTitle_;
  bool showing_ = false;  // the page sets its own fields
};

}  // namespace tolq::ui
