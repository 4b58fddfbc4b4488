// The start-up popup ("INITWINDOW") both programs show while they start: its messages, its
// creation and the picture it shows, the program's name and version drawn into a bitmap.
#pragma once
#include <windows.h>

#include <string>

#include "ide/core/EventDispatcher.h"

// The popup's messages for the program's window procedure: creation and end go to the
// dispatcher as the popup's source; it paints the bitmap handed over with command 2026 (and
// deletes it with the window), or `textWithoutPicture` while it has none; after command 2029
// the first key, mouse press anywhere in the thread or loss of the focus closes it.
LRESULT DispatchStartupPopupMessage(CEventDispatcher& dispatcher, HWND popup, UINT message, WPARAM wParam,
                                    LPARAM lParam, std::string (*textWithoutPicture)());

// A visible popup of the class at the default place; null when it cannot be made.
HWND CreateStartupPopup(HINSTANCE instance, const char* title, DWORD exStyle, HWND owner);
// The first popup of a start: on top of the others without being activated, shown and painted.
void RaiseStartupPopup(HWND popup);
// From now on the first key, click or loss of focus closes the popup (command 2029).
void ArmStartupPopup(HWND popup);

// A program's two start-up pictures, by resource id.
struct SplashPictures {
  UINT fullColour;  // for 8 bits per pixel and more, loaded as a DIB section
  UINT lowColour;
};
UINT SplashPictureFor(const SplashPictures& pictures, int bitsPerPixel);
// Loads the picture for the screen and draws `versionText` right-aligned into its lower part;
// null when it cannot be loaded. The caller owns the bitmap.
HBITMAP DrawSplashBitmap(HINSTANCE instance, const SplashPictures& pictures, const std::string& versionText);
// What a program's dispatcher does when the popup is made: the popup takes the picture's size
// (the standard size without one), centred on the screen, and the picture to paint.
void ShowSplashPicture(HWND popup, HBITMAP picture);
