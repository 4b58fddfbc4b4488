/*
 * Turns a flat list of items with levels into a native menu, sets it on the container's window and
 * lets a property page edit the list. The window's menu is not patched: input, container message,
 * apply and restore go through AttachMenu, which builds a new menu from items_ and replaces the
 * old one. The page handlers write straight into items_ while editing_ keeps the copy for
 * restoring. List box lines and items_ share their positions, so a handler that changes an item
 * also refreshes its line and selects it again. Chosen commands come back through OnGUIMessage,
 * which turns them into item ids.
 */
#include "MenuBar.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/MessageBox.h"
#include "framework/Module.h"
#include "framework/StateBuffer.h"
#include "engine/include/TolqMessages.h"
#include "UIComponent.h"
#include "UiRes.h"

namespace tolq::ui {
namespace {

constexpr char kVersion[] = "Version 01.0000";
constexpr int kIdFieldSize = 20;  // 19 characters

// The constructor passes this table with a literal count of 1, so a further input needs that count
// raised too.
const OBJ_PROC kMenuInputs[] = {ToObjProc(&CMenu::IN_SetItem)};

// Page commands the page sends itself.
enum PageCommand : int { kShowItem = 1025, kFillList = 1026, kInitPage = 1027 };

struct ItemCheck {
  int control;
  std::int32_t flag;
};
// ShowItem sets the boxes from these rows, and a click on a box rebuilds the item's flags from
// them alone, so a flag without a row here is lost at that click.
constexpr ItemCheck kItemChecks[] = {
    {IDC_MENU_SEPARATOR, kItemSeparator}, {IDC_MENU_VISIBLE, kItemVisible}, {IDC_MENU_ENABLED, kItemEnabled},
    {IDC_MENU_GRAYED, kItemGrayed},       {IDC_MENU_CHECKED, kItemChecked},
};
// Both arrays and arrows_ are used with the same index, so their order must stay the same.
constexpr int kArrowButtons[4] = {IDC_MENU_LEFT, IDC_MENU_RIGHT, IDC_MENU_UP, IDC_MENU_DOWN};
constexpr int kArrowBitmaps[4] = {IDB_MENU_LEFT, IDB_MENU_RIGHT, IDB_MENU_UP, IDB_MENU_DOWN};

// Taking the array by reference lets the compiler refuse a field of another size.
void CopyText(char (&field)[kMenuTextSize], const char* text) {
  CopyToField(field, static_cast<int>(std::strlen(text)), text);
}

// Appends the items from `index` on that are at least `level` deep; returns where it stopped.
std::size_t AppendMenuItems(HMENU menu, const MenuItems& items, std::size_t index, int level) {
  // Levels 0,1,1,0 show the walk: item 0 is a popup, the recursive call starts at index 1 with
  // level 1, appends two items and returns 3 because level 0 is below 1; the outer loop goes on
  // with item 3.
  while (index < items.size() && items[index].level >= level) {
    const MenuItem& item = items[index];
    // Only the next item's level decides, not its visibility, so an item whose sub-items are all
    // hidden still becomes a popup, with an empty submenu.
    const bool popup = index + 1 < items.size() && items[index + 1].level > item.level;
    if (!(item.flags & kItemVisible)) {
      // The item and everything below it.
      ++index;
      while (index < items.size() && items[index].level > item.level)
        ++index;
      continue;
    }
    UINT flags = MF_STRING;
    if (item.flags & kItemSeparator) {
      flags = MF_SEPARATOR;
    } else {
      if (!(item.flags & kItemEnabled))
        flags |= MF_DISABLED;
      if (item.flags & kItemChecked)
        flags |= MF_CHECKED;
      if (item.flags & kItemGrayed)
        flags |= MF_GRAYED;
    }
    if (popup) {
      HMENU sub = CreatePopupMenu();
      // The level comes from the first sub-item instead of being item.level + 1, so after a jump
      // from 0 to 2 the deeper item still lands in this submenu.
      index = AppendMenuItems(sub, items, index + 1, items[index + 1].level);
      // A popup cannot be a separator, so that bit is dropped. On success the parent menu owns the
      // submenu and destroys it with itself; after a failure nobody else would, so it is destroyed
      // here.
      if (!AppendMenuA(menu, (flags & ~MF_SEPARATOR) | MF_POPUP, reinterpret_cast<UINT_PTR>(sub), item.text))
        DestroyMenu(sub);
    } else {
      // Id 5 becomes command 40005. OwnsCommand and OnGUIMessage rely on the same offset.
      AppendMenuA(menu, flags, static_cast<UINT_PTR>(item.id + kMenuCommandBase), item.text);
      ++index;
    }
  }
  return index;
}

std::string FormatMessageText(UINT id, int value) {
  const std::string format = tolq::LoadText(id);
  char text[128];
  std::snprintf(text, sizeof text, format.c_str(), value);
  return text;
}

}  // namespace

MenuItem MakeMenuItem(const char* text, int level, int id, std::int32_t flags) {
  // Zeroing the whole struct leaves no undefined bytes in the text field, which PackData stores in
  // full length.
  MenuItem item{};
  CopyText(item.text, text);
  item.level = level;
  item.id = id;
  item.flags = flags;
  return item;
}

// Answers with the first broken rule in list order, so that OnApplyDialog can select that item. An
// empty list is valid.
MenuCheck ValidateItems(const MenuItems& items) {
  const int count = static_cast<int>(items.size());
  const std::string skipped = tolq::LoadText(IDS_MENU_SKIPPED);
  if (count == 0)
    return {};
  if (items[0].level != 0)
    return {skipped, 0};
  for (int i = 0; i < count; ++i) {
    const MenuItem& item = items[i];
    const bool separator = (item.flags & kItemSeparator) != 0;
    // Separators belong into submenus, not into the bar itself.
    if (separator && item.level == 0)
      return {skipped, i};
    // A step down may be one level at most: 0 followed by 2 is refused, while 2 followed by 0 just
    // closes two submenus.
    if (i > 0 && item.level > items[i - 1].level + 1)
      return {skipped, i};
    // The next item must stand on the separator's level, so a separator can neither open a submenu
    // nor end one in mid-list. The bound count - 2 keeps i + 1 inside the list and exempts the
    // list's last item.
    if (separator && i >= 1 && i <= count - 2 && items[i + 1].level != item.level)
      return {skipped, i};
    // Separators skip this check, so several of them can share the id 0 that ShowItem gives them.
    if (!separator)
      for (int before = 0; before < i; ++before)
        if (items[before].id == item.id)
          return {FormatMessageText(IDS_MENU_DUPLICATE_ID, item.id), i};
  }
  return {};
}

int InsertMenuItem(MenuItems* items, int position) {
  // The clamped position is also the result, so callers must select that one and not the one they
  // asked for.
  position = std::clamp(position, 0, static_cast<int>(items->size()));
  int highest = 0;
  for (const MenuItem& item : *items)
    highest = std::max(highest, item.id);
  // Ids 3, 7 and 5 give 8, and an empty list gives 1. At INT32_MAX the id is repeated instead of
  // overflowing, and ValidateItems then reports the duplicate.
  MenuItem item = MakeMenuItem("", position > 0 ? (*items)[position - 1].level : 0,
                               highest < INT32_MAX ? highest + 1 : highest);
  items->insert(items->begin() + position, item);
  return position;
}

bool IndentMenuItem(MenuItems* items, int position) {
  // Position 0 is refused because the first item must stay on level 0.
  if (position < 1 || position >= static_cast<int>(items->size()))
    return false;
  // The limit is one level below the deepest of all earlier items, not of the one directly before;
  // ValidateItems applies the stricter rule for neighbours.
  int deepest = 0;
  for (int i = 0; i < position; ++i)
    deepest = std::max(deepest, (*items)[i].level);
  MenuItem& item = (*items)[position];
  if (item.level + 1 > deepest + 1)
    return false;
  ++item.level;
  return true;
}

bool OutdentMenuItem(MenuItems* items, int position) {
  if (position < 0 || position >= static_cast<int>(items->size()) || (*items)[position].level <= 0)
    return false;
  // Sub-items keep their level: outdenting the middle item of levels 0,1,2 gives 0,0,2, which
  // ValidateItems refuses until the last item follows.
  --(*items)[position].level;
  return true;
}

bool MoveMenuItem(MenuItems* items, int position, int step) {
  const int target = position + step;
  const int count = static_cast<int>(items->size());
  if (position < 0 || position >= count || target < 0 || target >= count || step == 0)
    return false;
  // Exchanges two entries together with their levels; sub-items do not travel with their parent.
  std::swap((*items)[position], (*items)[target]);
  return true;
}

std::string MenuDisplayLine(const MenuItem& item) {
  std::string line;
  // Level 2 puts six dots before the text. The bound keeps a huge level from storage from
  // producing an endless line.
  for (int level = 0; level < item.level && level < kMenuTextSize; ++level)
    line += "...";
  return line + item.text;
}

HMENU BuildMenu(const MenuItems& items) {
  if (items.empty())
    return nullptr;
  HMENU menu = CreateMenu();
  if (!menu)
    return nullptr;
  std::size_t index = 0;
  // A call stops at the first item above its starting level, for example at once after the first
  // of levels 1,0. The loop starts again there with that item's own level, so such items still
  // reach the bar.
  while (index < items.size()) {
    const std::size_t next = AppendMenuItems(menu, items, index, items[index].level);
    index = next > index ? next : index + 1;
  }
  return menu;
}

// ---- CMenu ----------------------------------------------------------------------------
CMenu::CMenu() {
  UESet(kMenuInputs, 1);
  for (int i = 0; i < 4; ++i)
    arrows_[i].reset(LoadBitmapA(tolq::ModuleInstance(), MAKEINTRESOURCEA(kArrowBitmaps[i])));
}

CMenu::~CMenu() {
  // Removes and destroys the menu while the window lives; a window that is already gone has taken
  // its menu with it.
  if (GetContainerWindow() && IsWindow(GetContainerWindow()))
    SetContainerMenu(nullptr);
}

void CMenu::IN_SetItem(void* data) {
  if (const auto* input = static_cast<const MenuItemInput*>(data))
    SetItemState(input->id, input->state, input->length, input->text);
}

void CMenu::SetItemState(int id, int state, int length, const char* text) {
  auto found = std::find_if(items_.begin(), items_.end(), [id](const MenuItem& item) { return item.id == id; });
  if (found == items_.end())
    return;
  // The state replaces all flags, with visible forced on and the text bit stripped: 0x400A stores
  // 11 (visible, enabled, checked) and takes the text.
  found->flags = (state & ~kItemStateTakesText) | kItemVisible;
  if (state & kItemStateTakesText)
    CopyToField(found->text, length, text);
  AttachMenu();
}

bool CMenu::OwnsCommand(int command) const {
  return std::any_of(items_.begin(), items_.end(), [command](const MenuItem& item) {
    // The sum is made in 64 bits because an id near INT32_MAX would overflow an int.
    return !(item.flags & kItemSeparator) && item.id + static_cast<long long>(kMenuCommandBase) == command;
  });
}

// Takes over the menu passed in: the window owns it afterwards, or it is destroyed here. Null
// removes the menu bar.
void CMenu::SetContainerMenu(HMENU menu) {
  HWND window = GetContainerWindow();
  HMENU previous = GetMenu(window);
  const LONG style = GetWindowLongA(window, GWL_STYLE);
  // SetMenu refuses child windows, so the style bit is cleared for this one call and put back
  // whether it succeeds or not.
  SetWindowLongA(window, GWL_STYLE, style & ~WS_CHILD);
  const BOOL set = SetMenu(window, menu);
  SetWindowLongA(window, GWL_STYLE, style);
  if (!set) {
    if (menu)
      DestroyMenu(menu);
    return;
  }
  // SetMenu only detaches the old menu, so it would leak without this.
  if (previous && previous != menu)
    DestroyMenu(previous);
  DrawMenuBar(window);
}

void CMenu::AttachMenu() {
  HWND window = GetContainerWindow();
  if (!window || !IsWindow(window))
    return;
  // An empty list builds null, which takes the bar off the window.
  SetContainerMenu(BuildMenu(items_));
}

HRESULT CMenu::PackData() {
  const tolq::VersionText version(kVersion);
  WriteData(version.text, sizeof version.text);
  const std::int32_t count = static_cast<std::int32_t>(items_.size());
  WriteData(&count, sizeof count);
  // UnpackData reads the four records back in exactly this order.
  for (const MenuItem& item : items_) {
    char text[kMenuTextSize];
    std::memcpy(text, item.text, sizeof text);
    // Items from SetItems may fill the field without a terminator, so the stored copy gets one.
    text[kMenuTextSize - 1] = 0;
    WriteData(text, sizeof text);
    WriteData(&item.level, sizeof item.level);
    WriteData(&item.id, sizeof item.id);
    WriteData(&item.flags, sizeof item.flags);
  }
  return CElemObjectUIWindow::PackData();
}

HRESULT CMenu::UnpackData() {
  const void* data = nullptr;
  int length = 0;
  GetDataPtr(&data, &length);
  if (tolq::RecordReader(data, length).HasVersion(kVersion)) {
    GetDataPtr(&data, &length);
    std::int32_t count = 0;
    tolq::RecordReader(data, length).Read(&count);
    // Items are collected apart and moved in at the end, so the old list is replaced as a whole. A
    // negative count gives an empty list.
    MenuItems items;
    for (std::int32_t i = 0; i < count; ++i) {
      MenuItem item = MakeMenuItem("", 0, 0);
      const void* field = nullptr;
      int size = 0;
      GetDataPtr(&field, &size);
      if (!field)
        break;  // fewer records than the count
      std::memcpy(item.text, field, std::min(size, kMenuTextSize));
      item.text[kMenuTextSize - 1] = 0;
      for (std::int32_t* number : {&item.level, &item.id, &item.flags}) {
        GetDataPtr(&field, &size);
        tolq::RecordReader(field, size).Read(number);
      }
      items.push_back(item);
    }
    items_ = std::move(items);
  }
  return CElemObjectUIWindow::UnpackData();
}

void CMenu::OnGUIMessage(GUIMESSAGE* msg) {
  switch (msg->Message) {
    case GUIMSG_CONTAINER1:
      // The base class handles the message before AttachMenu asks for the container window; the
      // return keeps it from being passed on a second time.
      CElemObjectUIWindow::OnGUIMessage(msg);
      AttachMenu();
      return;
    case GUIMSG_COMMAND: {
      const auto* record = static_cast<const ControlNotification*>(msg->vpParam);
      // The view number is range-checked before it selects a window, and the command must come
      // from that window and belong to an own item.
      if (record && record->view >= 0 && record->view < kViewCount && record->control == GetObjectWindow(record->view) &&
          OwnsCommand(record->controlId)) {
        int id = record->controlId - kMenuCommandBase;
        MessageFromElObj(kOutputItem, &id, sizeof id);
      }
      break;
    }
    case GUIMSG_INIT:
      menu_.OnInit(this, msg);
      break;
    default:
      if (ElementMenu::IsPropertiesCommand(msg)) {
        ShowMenuEditor();
      }
      break;
  }
  CElemObjectUIWindow::OnGUIMessage(msg);
}

int CMenu::ShowMenuEditor() {
  const std::string caption = tolq::LoadText(IDS_MENU_SHEET);
  const int result = ShowPropertyPage(GetActiveWindow(), caption.c_str());
  if (result > 0)
    SetChanged();
  return result;
}

void CMenu::InsertPropertySheets(PROPSHEETPAGE** sheets, int* cPages) {
  // The title is a member so that the pointer handed to the page outlives this method.
  pageTitle_ = tolq::LoadText(IDS_PAGE_PROPERTIES);
  AppendSheetPage(sheets, cPages, IDD_MENU, pageTitle_.c_str(), reinterpret_cast<LPARAM>(this));
}

void CMenu::RestoreProperties() {
  // The page edits items_ directly, so giving up the edit means copying the saved list back. The
  // menu is rebuilt too, since an earlier apply may already have shown the edited one.
  items_ = editing_;
  AttachMenu();
}

int CMenu::OnApplyDialog(HWND page) {
  const MenuCheck check = ValidateItems(items_);
  if (!check.Valid()) {
    const std::string caption = tolq::LoadText(IDS_MENU_CAPTION);
    tolq::ShowMessageBox(GetActiveWindow(), check.message.c_str(), caption.c_str(), MB_OK);
    // Setting the selection from code sends no LBN_SELCHANGE, so ShowItem must be called to fill
    // the fields.
    Select(page, check.position);
    ShowItem(page);
    return 0;
  }
  AttachMenu();
  return 1;
}

int CMenu::Selected(HWND page) const {
  const LRESULT selected = SendDlgItemMessageA(page, IDC_MENU_LIST, LB_GETCURSEL, 0, 0);
  // LB_GETCURSEL gives -1 without a selection; the upper bound protects indexing into items_
  // should the list box hold more lines.
  return selected >= 0 && selected < static_cast<LRESULT>(items_.size()) ? static_cast<int>(selected) : -1;
}

void CMenu::Select(HWND page, int position) const {
  SendDlgItemMessageA(page, IDC_MENU_LIST, LB_SETCURSEL, static_cast<WPARAM>(position), 0);
}

void CMenu::FillList(HWND page) const {
  HWND list = GetDlgItem(page, IDC_MENU_LIST);
  // Clearing the box also clears its selection, so callers select again after filling.
  SendMessageA(list, LB_RESETCONTENT, 0, 0);
  for (const MenuItem& item : items_)
    SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(MenuDisplayLine(item).c_str()));
}

void CMenu::ShowItem(HWND page) {
  const int position = Selected(page);
  // Setting an edit field's text sends EN_CHANGE at once, back into ProcessWindowMessage; the flag
  // keeps half-filled fields from being written into the item.
  showing_ = true;
  auto enable = [page](int control, bool on) { EnableWindow(GetDlgItem(page, control), on); };
  const bool any = position >= 0;
  for (int control : kArrowButtons)
    enable(control, any);
  enable(IDC_MENU_DELETE, any);
  enable(IDC_MENU_NEW, true);
  if (!any) {
    SetDlgItemTextA(page, IDC_MENU_TEXT, "");
    SetDlgItemTextA(page, IDC_MENU_ID, "");
    enable(IDC_MENU_TEXT, false);
    enable(IDC_MENU_ID, false);
    for (const ItemCheck& check : kItemChecks) {
      CheckDlgButton(page, check.control, BST_UNCHECKED);
      enable(check.control, false);
    }
  } else {
    const MenuItem& item = items_[position];
    const bool separator = (item.flags & kItemSeparator) != 0;
    enable(IDC_MENU_SEPARATOR, true);
    enable(IDC_MENU_VISIBLE, true);
    enable(IDC_MENU_TEXT, !separator);
    enable(IDC_MENU_ID, !separator);
    enable(IDC_MENU_ENABLED, !separator);
    enable(IDC_MENU_CHECKED, !separator);
    enable(IDC_MENU_GRAYED, !separator);
    if (separator) {
      // A shown separator takes what its fields show: the separator text and no id, so that
      // its line reads as a separator and no id the user cannot see collides with another.
      const std::string text = tolq::LoadText(IDS_MENU_SEPARATOR_TEXT);
      SetDlgItemTextA(page, IDC_MENU_TEXT, text.c_str());
      SetDlgItemTextA(page, IDC_MENU_ID, "");
      MenuItem& shown = items_[position];
      CopyText(shown.text, text.c_str());
      shown.id = 0;
      HWND list = GetDlgItem(page, IDC_MENU_LIST);
      // A list box cannot change a line in place, so it is deleted and inserted again, which loses
      // the selection.
      SendMessageA(list, LB_DELETESTRING, static_cast<WPARAM>(position), 0);
      SendMessageA(list, LB_INSERTSTRING, static_cast<WPARAM>(position), reinterpret_cast<LPARAM>(MenuDisplayLine(shown).c_str()));
      Select(page, position);
    } else {
      SetDlgItemTextA(page, IDC_MENU_TEXT, item.text);
      SetDlgItemTextA(page, IDC_MENU_ID, std::to_string(item.id).c_str());
    }
    for (const ItemCheck& check : kItemChecks) {
      bool on = (item.flags & check.flag) != 0;
      // Only the boxes change here, not the stored flags: a separator with flags 13 shows
      // separator, visible and enabled, with checked off. The next click on a box stores what is
      // shown.
      if (separator && (check.flag == kItemChecked || check.flag == kItemGrayed))
        on = false;
      if (separator && check.flag == kItemEnabled)
        on = true;
      CheckDlgButton(page, check.control, on ? BST_CHECKED : BST_UNCHECKED);
    }
  }
  showing_ = false;
}

void CMenu::OnInitDialog(HWND page) {
  // The limits leave room for the terminator in the buffers that read these fields back.
  SendDlgItemMessageA(page, IDC_MENU_TEXT, EM_LIMITTEXT, kMenuTextSize - 1, 0);
  SendDlgItemMessageA(page, IDC_MENU_ID, EM_LIMITTEXT, kIdFieldSize - 1, 0);
  FillList(page);
  Select(page, items_.empty() ? -1 : 0);
  ShowItem(page);
  // The buttons only borrow the bitmaps; arrows_ keeps owning them.
  for (int i = 0; i < 4; ++i)
    SendDlgItemMessageA(page, kArrowButtons[i], BM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(arrows_[i].get()));
}

int CMenu::ProcessWindowMessage(HWND page, UINT msg, WPARAM wParam, LPARAM) {
  if (msg != WM_COMMAND)
    return 0;
  const int control = LOWORD(wParam);
  const int code = HIWORD(wParam);
  int position = Selected(page);
  HWND list = GetDlgItem(page, IDC_MENU_LIST);
  switch (control) {
    case IDC_MENU_LIST:
      if (code == LBN_SELCHANGE) {
        ShowItem(page);
        SetFocus(GetDlgItem(page, IDC_MENU_TEXT));
      }
      break;
    case IDC_MENU_NEW: {
      const int inserted = InsertMenuItem(&items_, position < 0 ? 0 : position + 1);
      FillList(page);
      Select(page, inserted);
      ShowItem(page);
      const std::string text = tolq::LoadText(IDS_MENU_NEW_ITEM) + " " + std::to_string(items_[inserted].id);
      // ShowItem has already cleared showing_, so the EN_CHANGE from this call stores the text in
      // the new item and refreshes its line.
      SetDlgItemTextA(page, IDC_MENU_TEXT, text.c_str());
      SetFocus(GetDlgItem(page, IDC_MENU_TEXT));
      break;
    }
    case IDC_MENU_DELETE:
      if (position >= 0) {
        items_.erase(items_.begin() + position);
        FillList(page);
        // The item that moves up takes over the selection, or the new last one if the end was
        // deleted.
        Select(page, items_.empty() ? -1 : std::min(position, static_cast<int>(items_.size()) - 1));
        ShowItem(page);
      }
      break;
    case IDC_MENU_LEFT:
    case IDC_MENU_RIGHT:
      // Without a selection the position is -1, which both operations refuse.
      if (control == IDC_MENU_LEFT ? OutdentMenuItem(&items_, position) : IndentMenuItem(&items_, position)) {
        SendMessageA(list, LB_DELETESTRING, position, 0);
        SendMessageA(list, LB_INSERTSTRING, position,
                     reinterpret_cast<LPARAM>(MenuDisplayLine(items_[position]).c_str()));
        Select(page, position);
        ShowItem(page);
      }
      break;
    case IDC_MENU_UP:
    case IDC_MENU_DOWN: {
      const int step = control == IDC_MENU_UP ? -1 : 1;
      if (MoveMenuItem(&items_, position, step)) {
        FillList(page);
        // The selection follows the moved item, so the fields already show the right values.
        Select(page, position + step);
      }
      break;
    }
    case IDC_MENU_TEXT:
      if (code == EN_CHANGE && !showing_ && position >= 0) {
        char text[kMenuTextSize] = {};
        GetDlgItemTextA(page, IDC_MENU_TEXT, text, sizeof text);
        CopyText(items_[position].text, text);
        SendMessageA(list, LB_DELETESTRING, position, 0);
        SendMessageA(list, LB_INSERTSTRING, position,
                     reinterpret_cast<LPARAM>(MenuDisplayLine(items_[position]).c_str()));
        Select(page, position);
      }
      break;
    case IDC_MENU_ID:
      if (code == EN_CHANGE && !showing_ && position >= 0) {
        char text[kIdFieldSize] = {};
        GetDlgItemTextA(page, IDC_MENU_ID, text, sizeof text);
        char* end = nullptr;
        // Leading digits count, so "12ab" gives 12.
        const long long value = std::strtoll(text, &end, 10);
        // A field that is no number, or a number outside 32 bits, gives 0.
        items_[position].id = end != text && value >= INT32_MIN && value <= INT32_MAX ? static_cast<int>(value) : 0;
      }
      break;
    default:
      for (const ItemCheck& check : kItemChecks)
        if (check.control == control && position >= 0) {
          std::int32_t flags = 0;
          for (const ItemCheck& each : kItemChecks)
            if (IsDlgButtonChecked(page, each.control) & BST_CHECKED)
              flags |= each.flag;
          items_[position].flags = flags;
          ShowItem(page);
        }
      break;
  }
  return 0;
}

}  // namespace tolq::ui
