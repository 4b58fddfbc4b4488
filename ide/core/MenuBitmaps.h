// Pictures beside the commands of a program's main menu.
#pragma once
#include <windows.h>

#include <span>

// A command's picture: the popup's position in the main menu, the command, the bitmap.
struct MenuPicture {
  int submenu;
  UINT command;
  UINT bitmap;
};

// Gives the popups of the main menu their pictures: each command's item data becomes the
// resource id of its picture. Nothing happens where menus cannot show pictures.
void SetupMenuBitmaps(HMENU mainMenu, std::span<const MenuPicture> pictures);
// Loads the pictures of a popup about to open, white turned into the menu colour for the
// enabled items; the pictures it showed before are deleted.
void UpdateMenuBitmaps(HMENU popup);
// Deletes the pictures that the popup and its submenus show.
void ReleaseMenuBitmaps(HMENU menu);
