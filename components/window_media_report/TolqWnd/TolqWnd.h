// TolqWnd: the application window library. Its four component classes are versions of one
// window element (AppWindow.h), each adding pins to the one before.
#pragma once
#include <windows.h>

// {4DE6CA12-A1A5-42E5-B2B9-92A04639FE8B}
inline constexpr CLSID CLSID_TolqWnd = {0x4DE6CA12, 0xA1A5, 0x42E5, {0xB2, 0xB9, 0x92, 0xA0, 0x46, 0x39, 0xFE, 0x8B}};

// Type numbers.
inline constexpr int TOLQWND_WINDOW = 1;
inline constexpr int TOLQWND_WINDOW2 = 2;
inline constexpr int TOLQWND_WINDOW3 = 3;
inline constexpr int TOLQWND_WINDOW4 = 4;
inline constexpr int TOLQWND_TYPE_COUNT = 4;
