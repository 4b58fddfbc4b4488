// The frame's commands that build the active diagram into a program of its own.
#pragma once
#include <windows.h>

// Asks for the target, builds it under the wait cursor and tells the result. A sub-diagram
// is built through its top-level diagram. 0.
LRESULT BuildWin32ApplicationCommand();
// The same into an OS-9 module or an OS-9 dynamic link module, for 68k or x86 by the chosen
// file type; cancelling the module properties ends the command quietly.
LRESULT BuildModuleCommand();
LRESULT BuildDlmCommand();
// Runs the ActiveX builder's wizard, asks for the control and builds it; a cancelled wizard
// or file box ends the command quietly. 0.
LRESULT BuildActiveXControlCommand();
