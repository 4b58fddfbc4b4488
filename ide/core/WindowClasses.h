// Class names of the program's top-level windows that other parts look for.
#pragma once

inline constexpr const char* kFrameClass = "DRAVOLIN";
inline constexpr const char* kStartupPopupClass = "INITWINDOW";
// The classes of a document's view windows all begin so (diagram, user interface, print and
// run views); a palette page shows a diagram too but is none of them.
inline constexpr const char* kDocumentViewClassPrefix = "SorvaMdiChild";
// The application window of a running diagram's user interface (the window component's).
inline constexpr const char* kApplicationWindowClass = "SORWindowClass";
