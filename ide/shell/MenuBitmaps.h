// Pictures beside the commands of the main menu.
#pragma once
#include <windows.h>

// Gives the submenus of the main menu their pictures: each command's item data becomes the
// resource id of its picture. Nothing happens where menus cannot show pictures.
void SetupMenuBitmaps(HMENU mainMenu);
// Loads the pictures of a popup about to open, white turned into the menu colour for the
// enabled items; the pictures it showed before are deleted.
void UpdateMenuBitmaps(HMENU popup);
// Deletes the pictures that the popup and its submenus show.
void ReleaseMenuBitmaps(HMENU menu);
