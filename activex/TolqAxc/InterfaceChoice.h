// How the container's "Control-Interface" command lets the user choose the members of the
// control that become pins: the interface sheet edits the description in place and answers
// whether the user confirmed. The editor (the sheet "OCX-Interface" unless replaced) can be
// replaced, as a test chooses without the sheet; the previous one is returned.
#pragma once
#include <windows.h>

#include "ControlDescription.h"
#include "OcxInterfaces.h"

namespace tolq::axc {

using InterfaceEditor = bool (*)(HWND owner, OcxControlDescription& description, IOcxContainer3* container);

InterfaceEditor SetInterfaceEditor(InterfaceEditor editor);

// The current editor; false (nothing chosen) when it was replaced by none.
bool EditInterface(HWND owner, OcxControlDescription& description, IOcxContainer3* container);

}  // namespace tolq::axc
