// The debug window "Debug-Info": one docked tool window of the frame, above the status bar,
// holding one watch tree per open diagram and showing the tree of the active diagram. The
// watch points of running diagrams reach it only through window messages (1067-1074); a
// value with a halt request stops the run there until the user continues (command 194).
#pragma once
#include <windows.h>

#include "ide/core/DocumentRecord.h"

class WatchTree;

// The window title by which the watch points find the debug window among the frame's
// children.
inline constexpr const char* kDebugWindowTitle = "Debug-Info";

// Creates dialog 201 as a child of the frame (hidden or shown by "ShowDebug") and keeps it
// in App().debugWindow; null when it cannot be made.
HWND CreateDebugWindow(HWND frame, HINSTANCE instance);
INT_PTR CALLBACK DebugDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// Command 190: shows or hides the debug window; the MDI client gives or takes its room.
void ShowDebugWindow(bool show);
bool DebugWindowShown();
// Places the debug window above the status bar between palette and structure tree.
void PlaceDebugWindow();
// 0 while hidden; else its height (a third of the MDI client's while still 0).
int GetDebugWindowHeight();
// Command 191: every value of the active document's watch tree is dropped.
void ResetActiveWatchValues();

// The first document whose engine instance has the id, or null.
DocumentRecord* FindDocumentById(int id);
// The first document with the window as one of its view windows, or null.
DocumentRecord* FindDocumentByWindow(HWND window);

// The watch tree of a document (made when first needed, while the debug window exists and
// the document has its view-0 window); null without.
WatchTree* WatchTreeOf(DocumentRecord* record);
// The watch tree shown for a view-0 window goes with the window.
void DestroyWatchTree(HWND view0);

// Settings of the debug window, in the computer's "Desktop" section.
inline constexpr const char* kDebugSizeSetting = "DebugSize";
inline constexpr const char* kShowDebugSetting = "ShowDebug";
