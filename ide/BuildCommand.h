// The frame's command that builds the active diagram into a stand-alone Win32 program.
#pragma once
#include <windows.h>

// Asks for the target, builds it under the wait cursor and tells the result. A sub-diagram
// is built through its top-level diagram. 0.
LRESULT BuildWin32ApplicationCommand();
