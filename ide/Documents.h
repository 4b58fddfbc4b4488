// Documents as the user sees them: opening a file or a new diagram in its windows, titling
// and showing them, and closing a document once all its windows are gone.
#pragma once
#include <windows.h>

#include <string>

#include "DocumentRecord.h"
#include "DocumentWindows.h"

// "noname" and a two-digit counter; the counter then counts up (StepBackUntitledName
// gives the number back).
std::string MakeUntitledName();
void StepBackUntitledName();

struct OpenPlacement {
  const RECT* rectangle = nullptr;  // null: default place
  int showCommand = SW_SHOW;         // for the view-0 window
};

// Opens the diagram file in new windows. On failure the windows are destroyed and the
// German message of the result is shown; returns the attach result (0 success).
int OpenDocument(const char* path, const OpenPlacement& placement);
// A new diagram from the default template, or an empty one when the template cannot be
// used; 0 on success.
int NewDocument();
// The error message of a failed open (none for success).
void ShowOpenError(int attachResult);

// Titles of the views: the name, then the view's suffix.
void TitleDocumentWindows(const DocumentWindows& windows, const std::string& name);
// Starts the view-0 window's auto-save timer when the option is on.
void ArmAutoSaveTimer(HWND view0);

// Closes the document of the window when none of its view windows is visible any more;
// 0 when it stays open.
int CloseDocumentIfHidden(HWND window);
// Closes and frees a document record that is no longer in the list.
int CloseDocument(DocumentRecord* record);
// Closes a record whose close was put off by a halted test run, once; records not waiting
// for their close (also unknown pointers) are ignored.
void ClosePendingDocument(DocumentRecord* record);
