// Subclassing of adopted control windows, so that while editing their mouse input reaches
// the view-1 host window instead of the control.
//
// The process-wide registry remembers per window class the procedure that was replaced:
// a system class, or a window whose procedure differs from its class's, is subclassed
// window by window (per-class flag clear); any other class has its class procedure
// replaced once (per-class flag set), so that every later window of it is subclassed too.
// Used on the user-interface thread only.
#pragma once
#include <windows.h>

// The window procedure installed on adopted windows.
LRESULT CALLBACK SubclassForwardProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// With subclass nonzero: subclasses the window (registering its class when new) and
// returns the procedure it replaced; with subclass 0: the registered procedure of the
// window's class. Null when the class name cannot be read or (subclass 0) is unknown.
WNDPROC SubclassWindowClass(HWND window, int subclass);

// Frees the registry. With restoreClassProcedures the replaced class procedures are put
// back first (the library is being unloaded and the classes may outlive it).
void FreeSubclassRegistry(bool restoreClassProcedures = true);
