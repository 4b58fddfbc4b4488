// The designer's user-interface start: the main panel in the frame's left third with the
// class and data-type trees. The dispatcher calls it once, at the start request.
#pragma once
#include <windows.h>

namespace tolq::designer {

// False when the panel cannot be made.
bool InitDesigner(HWND frame, HWND mdiClient);

}  // namespace tolq::designer
