#include "ide/core/MenuBitmaps.h"

#include <commctrl.h>

#include "base/Handles.h"
#include "ide/core/AppState.h"

namespace {

constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr int kGapBeforeText = 4;  // pixels between a picture and its item's text

// The picture widened on its right by a gap in the menu's colour, so that it does not touch
// the item's text (the text follows the widest picture of the menu); the picture as it is
// when the wider one cannot be made.
HBITMAP WithGapBeforeText(HBITMAP picture) {
  BITMAP size{};
  if (!GetObjectA(picture, sizeof size, &size))
    return picture;
  tolq::WindowDc screen(nullptr);
  if (!screen)
    return picture;
  tolq::UniqueMemoryDc from(CreateCompatibleDC(screen.get()));
  tolq::UniqueMemoryDc to(CreateCompatibleDC(screen.get()));
  tolq::UniqueBitmap widened(CreateCompatibleBitmap(screen.get(), size.bmWidth + kGapBeforeText, size.bmHeight));
  if (!from || !to || !widened)
    return picture;
  {
    tolq::SelectedObject source(from.get(), picture);
    tolq::SelectedObject target(to.get(), widened.get());
    const RECT all{0, 0, size.bmWidth + kGapBeforeText, size.bmHeight};
    FillRect(to.get(), &all, GetSysColorBrush(COLOR_MENU));
    BitBlt(to.get(), 0, 0, size.bmWidth, size.bmHeight, from.get(), 0, 0, SRCCOPY);
  }
  DeleteObject(picture);
  return widened.release();
}

using SetMenuInfoProc = BOOL(WINAPI*)(HMENU, LPCMENUINFO);

// Looked up at run time: older systems have no pictures in menus.
SetMenuInfoProc MenuInfoSetter() {
  HMODULE user = GetModuleHandleA("user32.dll");
  return user ? reinterpret_cast<SetMenuInfoProc>(reinterpret_cast<void*>(GetProcAddress(user, "SetMenuInfo")))
              : nullptr;
}

// Bitmaps that only stand for a system picture are no objects of ours.
bool IsOwnBitmap(HBITMAP bitmap) {
  const auto value = reinterpret_cast<INT_PTR>(bitmap);
  return bitmap && value != -1 && (value < 1 || value > 11);
}

void SetItemBitmap(HMENU menu, int position, HBITMAP bitmap) {
  MENUITEMINFOA item{};
  item.cbSize = sizeof item;
  item.fMask = MIIM_BITMAP;
  item.hbmpItem = bitmap;
  SetMenuItemInfoA(menu, position, TRUE, &item);
}

}  // namespace

void SetupMenuBitmaps(HMENU mainMenu, std::span<const MenuPicture> pictures) {
  SetMenuInfoProc setMenuInfo = MenuInfoSetter();
  if (!mainMenu || !setMenuInfo)
    return;
  for (const MenuPicture& picture : pictures) {
    HMENU submenu = GetSubMenu(mainMenu, picture.submenu);
    if (!submenu)
      continue;
    MENUINFO info{};
    info.cbSize = sizeof info;
    info.fMask = MIM_STYLE;
    info.dwStyle = MNS_CHECKORBMP;
    setMenuInfo(submenu, &info);
    MENUITEMINFOA item{};
    item.cbSize = sizeof item;
    item.fMask = MIIM_DATA;
    item.dwItemData = picture.bitmap;
    SetMenuItemInfoA(submenu, picture.command, FALSE, &item);
  }
}

void UpdateMenuBitmaps(HMENU popup) {
  const int count = popup ? GetMenuItemCount(popup) : 0;
  for (int position = 0; position < count; ++position) {
    MENUITEMINFOA item{};
    item.cbSize = sizeof item;
    item.fMask = MIIM_BITMAP | MIIM_DATA | MIIM_STATE;
    if (!GetMenuItemInfoA(popup, position, TRUE, &item))
      continue;
    if (IsOwnBitmap(item.hbmpItem)) {
      SetItemBitmap(popup, position, nullptr);
      DeleteObject(item.hbmpItem);
    }
    const auto id = static_cast<INT_PTR>(item.dwItemData);
    if (id <= 0 || id > 0xFFFF)
      continue;
    HBITMAP bitmap = nullptr;
    if (item.fState & MFS_DISABLED) {
      bitmap = static_cast<HBITMAP>(LoadImageA(App().instance, MAKEINTRESOURCEA(id), IMAGE_BITMAP, 0, 0, 0));
    } else {
      COLORMAP menuColour{kWhite, GetSysColor(COLOR_MENU)};
      bitmap = CreateMappedBitmap(App().instance, id, 0, &menuColour, 1);
    }
    if (bitmap)
      SetItemBitmap(popup, position, WithGapBeforeText(bitmap));
  }
}

void ReleaseMenuBitmaps(HMENU menu) {
  const int count = menu ? GetMenuItemCount(menu) : 0;
  for (int position = 0; position < count; ++position) {
    MENUITEMINFOA item{};
    item.cbSize = sizeof item;
    item.fMask = MIIM_BITMAP | MIIM_SUBMENU;
    if (!GetMenuItemInfoA(menu, position, TRUE, &item))
      continue;
    if (item.hSubMenu)
      ReleaseMenuBitmaps(item.hSubMenu);
    if (IsOwnBitmap(item.hbmpItem)) {
      SetItemBitmap(menu, position, nullptr);
      DeleteObject(item.hbmpItem);
    }
  }
}
