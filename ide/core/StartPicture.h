// The start picture shown while a program loads, and the drawing of a device bitmap through
// the palette of its colour table.
#pragma once
#include <windows.h>

// A logical palette of the colour table of the DIB section selected into the device context;
// the device context's halftone palette when it has none. The caller deletes it.
HPALETTE CreatePaletteFromDc(HDC dc);
// Draws the bitmap at the origin, through the palette of its colour table when it has one.
void DrawBitmapAt(HDC dc, HBITMAP bitmap);
// The start picture's window: the bitmap handed over at creation is drawn once, then deleted.
LRESULT CALLBACK RuntimeInitWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
