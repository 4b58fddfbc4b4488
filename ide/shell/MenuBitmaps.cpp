// The pictures beside the commands of the development environment's main menu.
#include "ide/shell/MenuBitmaps.h"

#include "ide/core/IdeRes.h"

namespace {

// Each row ends with a command id and the id of the picture shown beside it; the leading number is
// the same for the commands of one group.
constexpr MenuPicture kPictures[] = {
    {0, IDC_FILE_NEW, IDB_MENU_NEW},
    {0, IDC_FILE_OPEN, IDB_MENU_OPEN},
    {0, IDC_FILE_SAVE, IDB_MENU_SAVE},
    {0, IDC_FILE_SAVE_ALL, IDB_MENU_SAVE_ALL},
    {0, IDC_PRINT, IDB_MENU_PRINT},
    {1, IDC_EDIT_CUT, IDB_MENU_CUT},
    {1, IDC_EDIT_COPY, IDB_MENU_COPY},
    {1, IDC_EDIT_PASTE, IDB_MENU_PASTE},
    {1, IDC_EDIT_DELETE, IDB_MENU_DELETE},
    {1, IDC_EDIT_COPY_GRAPHIC, IDB_MENU_COPY_GRAPHIC},
    {2, IDC_INSERT_COMPONENT, IDB_MENU_INSERT_COMPONENT},
    {2, IDC_INSERT_INPUT, IDB_MENU_INSERT_INPUT},
    {2, IDC_INSERT_OUTPUT, IDB_MENU_INSERT_OUTPUT},
    {3, IDC_VIEW_DIAGRAM, IDB_MENU_VIEW_DIAGRAM},
    {3, IDC_VIEW_USER_INTERFACE, IDB_MENU_VIEW_USER_INTERFACE},
    {7, IDC_HELP_INDEX, IDB_MENU_HELP},
};

}  // namespace

// The array as second argument selects the two-parameter overload from the core header, so this is
// a forward and not a recursion.
void SetupMenuBitmaps(HMENU mainMenu) { SetupMenuBitmaps(mainMenu, kPictures); }
