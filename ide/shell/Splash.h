// The start-up picture: a bitmap of the program with its version drawn in.
#pragma once
#include <windows.h>

// The picture for a screen of the colour depth: 256 colours from 8 bits per pixel on.
UINT SplashBitmapId(int bitsPerPixel);
// Loads the picture for the screen and draws the version text into its lower part; null
// when it cannot be loaded. The caller owns the bitmap.
HBITMAP DrawSplashBitmap(HINSTANCE instance);
