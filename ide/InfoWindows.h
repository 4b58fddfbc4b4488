// Information windows that show a component's info text in a read-only rich edit.
#pragma once
#include <windows.h>

// Opens a window titled "Modan Info - " and the type name, showing the text; returns it.
HWND ShowComponentInfo(const char* typeName, const char* text);
// Closes every information window still open.
void CloseAllInfoWindows();
