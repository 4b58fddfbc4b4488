// The start of the designer's user interface while it has no main panel yet: the menu bar
// fitted to the mode, the menus and the title set.
#include "SettingsPort.h"
#include "designer/program/DesignerFrame.h"
#include "designer/program/DesignerPanel.h"

namespace tolq::designer {

bool InitDesigner(HWND frame, HWND) {
  if (HMENU menu = frame ? GetMenu(frame) : nullptr)
    TrimDesignerMenu(menu, IsInternalUse(&Designer().settings));
  UpdateDesignerMenus();
  UpdateDesignerTitle();
  return true;
}

}  // namespace tolq::designer
