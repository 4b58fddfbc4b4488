// The window class "SORWindowClass" of the application window and its procedure.
#pragma once
#include <windows.h>

namespace tolq::wnd {

// Registers the class for the library's instance (and initialises the common controls);
// false when it cannot be registered.
bool RegisterAppWindowClass(HINSTANCE instance);
void UnregisterAppWindowClass(HINSTANCE instance);

LRESULT CALLBACK AppWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// The clock of the editing view's double-click detection (GetMessageTime by default); tests
// set their own so that no wall time decides a case. Null restores the default.
using PressClock = DWORD (*)();
void SetPressClock(PressClock clock);

// The window's parent in the window tree (GetParent answers the owner of a window without
// the child style), null for a top-level window.
HWND ParentOf(HWND window);

// AWM_ENABLE {flag, instance id} to every top-level application window of this thread.
void BroadcastEnable(int flag, int instanceId);

// Walks the children in z-order (nested application windows first searched through their
// own) and focuses the first visible, enabled tab stop; a focused push button becomes the
// only default button of the top-level window. 1 when a control was found.
int FocusFirstControl(HWND window);

}  // namespace tolq::wnd
