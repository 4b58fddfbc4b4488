// Pictures beside the commands of the development environment's main menu (the shell's
// routines in ide/core/MenuBitmaps.h).
#pragma once
#include <windows.h>

#include "ide/core/MenuBitmaps.h"

// The environment's pictures into its main menu.
void SetupMenuBitmaps(HMENU mainMenu);
