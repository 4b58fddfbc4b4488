// The view windows of a document: creation, size fitted to the diagram, showing, and the
// hourglass shown during long operations.
#pragma once
#include <windows.h>

#include <cstdint>
#include <string>

#include "engine/include/TolqMessages.h"
#include "ide/core/WaitCursor.h"

inline constexpr const char* kDiagramViewClass = "SorvaMdiChild";
inline constexpr const char* kUserInterfaceViewClass = "SorvaMdiChildShell";
inline constexpr const char* kRunViewClass = "SorvaMdiChild-Runtime";

struct DocumentWindows {
  HWND views[3] = {};
};

// Creates the view windows of a new document, hidden: MDI children in edit mode, popups
// owned by the MDI client in direct-run mode. `placement` may be null (default place with
// a 520 x 400 client area). View 2 is never created.
DocumentWindows CreateDocumentWindows(const RECT* placement);
// Destroys the windows of a document that could not be attached.
void DestroyDocumentWindows(const DocumentWindows& windows);
// The MDI child that is active in the frame, or null; in a direct run (no MDI children) the
// run window.
HWND GetActiveDocumentWindow();

// Sizes the window to its view's extent (at most 16383), keeping its top-left corner.
void FitWindowToExtent(HWND window);

// Shows the window with the command; any command but SW_HIDE also activates it.
void ShowDocumentWindow(HWND window, int showCommand);
// The view window becomes the active document window (an MDI child is activated) and takes
// the keyboard focus, as a click into it gives them.
void FocusDocumentWindow(HWND window);
// The first child (in enumeration order) whose title equals `title` exactly, or null.
HWND FindChildByTitle(HWND parent, const char* title);

