// Documents as the user sees them: opening a file or a new diagram in its windows, titling
// and showing them, and closing a document once all its windows are gone.
#pragma once
#include <windows.h>

#include <functional>
#include <string>

#include "ide/core/DocumentRecord.h"
#include "ide/core/SaveTime.h"
#include "ide/core/UntitledNames.h"
#include "ide/documents/DocumentWindows.h"

struct OpenPlacement {
  const RECT* rectangle = nullptr;  // null: default place
  int showCommand = SW_SHOW;         // for the view-0 window
};

// Opens the diagram file in new windows. On failure the windows are destroyed and the
// German message of the result is shown; returns the attach result (0 success).
int OpenDocument(const char* path, const OpenPlacement& placement);
// A new diagram from a template (the default one, or one the user chooses starting there),
// or an empty one when the template cannot be used; 0 on success, -1 when the choice was
// cancelled.
int NewDocument(bool chooseTemplate = false);
// The name of a new diagram: "noname", a two-digit counter and the template's extension.
std::string UntitledNameFor(const std::string& templatePath);
// The error message of a failed open (none for success).
void ShowOpenError(int attachResult);

// A component's sub-diagram in the three windows: attached, titled and shown; on failure the
// windows are destroyed and the German message shown. `standalone` keeps the new document
// unlinked from its parent (the current document when none is given). `depth` counts the
// levels from the root's diagram down to the sub-diagram.
int OpenComponentWindows(const DocumentWindows& windows, const int* elementId, const std::string& name,
                         bool standalone, DocumentRecord* parent, int depth = 1);

// Titles of the views: the name, then the view's suffix.
void TitleDocumentWindows(const DocumentWindows& windows, const std::string& name);
// Starts the view-0 window's auto-save timer when the option is on.
void ArmAutoSaveTimer(HWND view0);

// Saving. Results: 0 saved, 1 no document, 11 nothing saved (unchanged or failed).
int SaveDocumentIfModified(HWND window);
int SaveDocumentTo(HWND window, const char* newName);
// Writes the document's auto-save copy into the temporary folder.
int AutoSaveDocument(HWND window);
// Saves under the path after checking that it is not a read-only file and the free space of
// its drive; a failure is told to the user and leaves the document modified.
bool SaveDiagram(DocumentRecord* record, const char* path);
// The drive holds the bytes with more than two sectors to spare.
bool EnoughFreeSpace(long long neededBytes, DWORD sectorsPerCluster, DWORD bytesPerSector, DWORD freeClusters);
// "noname" at the start of the name, in any case: the diagram has no name of its own yet.
bool IsUntitledName(const char* name);
// The root folder of a path's drive ("C:\", "\\server\share\"), or "" for a relative path.
std::string DriveRoot(const std::string& path);

// The active document window's document cancels its current editing action.
void CancelActiveEditing();
// Whether the record is a sub-diagram opened in the place of its root document.
bool IsOpenInPlace(const DocumentRecord& record);
// Runs `work` on the root document of a sub-diagram opened in place: the root item of the
// root's structure tree is selected first, which writes the sub-diagram back (as the user
// answers) and closes the chain; `work` then runs on the root document, and the sub-diagram
// that was open opens again in its place. Nothing runs while the chain stays open.
void ThroughRootDocument(DocumentRecord* sub, const std::function<void(DocumentRecord* root)>& work);

// Closes the document of the window when none of its view windows is visible any more;
// 0 when it stays open.
int CloseDocumentIfHidden(HWND window);
// Closes and frees a document record that is no longer in the list.
int CloseDocument(DocumentRecord* record);
// Closes a record whose close was put off by a halted test run, once; records not waiting
// for their close (also unknown pointers) are ignored.
void ClosePendingDocument(DocumentRecord* record);
