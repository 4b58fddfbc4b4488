// Class names of the program's top-level windows that other parts look for.
#pragma once

inline constexpr const char* kFrameClass = "DRAVOLIN";
inline constexpr const char* kStartupPopupClass = "INITWINDOW";
// The application window of a running diagram's user interface (the window component's).
inline constexpr const char* kApplicationWindowClass = "SORWindowClass";
