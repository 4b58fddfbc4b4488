// The window procedures of the program. Each turns the messages it knows into calls of the
// dispatcher, adding the source of the message, and leaves the rest to the default procedure.
#pragma once
#include <windows.h>

LRESULT CALLBACK FrameWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK MdiChildWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK TabCtrlWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK StartupPopupWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
