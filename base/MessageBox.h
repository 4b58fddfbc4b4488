// Every message box of the system goes through ShowMessageBox.
//
// A host program that exports a C function named "TolqMessageBoxHook" of type MessageBoxHook
// receives the boxes of every module in its process instead of the user: the test programs
// do, so that no test ever waits on a modal box.
#pragma once
#include <windows.h>

namespace tolq {

using MessageBoxHook = int (*)(HWND owner, const char* text, const char* caption, UINT flags);

// Shows a message box (or hands it to the host's hook) and returns the button pressed.
int ShowMessageBox(HWND owner, const char* text, const char* caption, UINT flags);

}  // namespace tolq
