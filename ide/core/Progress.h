// Progress of long operations (loading, saving, closing, building, the editor's long edits):
// a progress bar (0 to 100) in the status bar's second part and, in its first part, the
// operation's text with the percentage, e.g. "Wevra speichern - 30 % fertig".
//
// One operation runs at a time: an operation that begins while another runs changes
// nothing, and only the running operation's end counts. The bar is removed 250 ms after the
// end, so that operations that follow each other closely show one bar throughout.
#pragma once
#include <windows.h>

struct ProgressState {
  UINT textId = 0;  // text of the running operation; 0 while none runs
  int percent = 0;
};

// Starts the progress of the operation with the text (see above); the text 1908 also makes
// ProgressCallback ignore the engine's progress until the running operation ends.
void BeginProgress(UINT textId);
// The name the document code uses for BeginProgress.
inline void ShowProgress(UINT textId) { BeginProgress(textId); }
// Moves the bar and the text to `percent` and shows the wait cursor; nothing without a
// running operation or when the bar stands at that (non-zero) position already.
void SetProgressPercent(int percent);
// The engine's progress function (SystemService::SetProgressCallback): 1 while the engine's
// progress is ignored, else SetProgressPercent and 0.
int __stdcall ProgressCallback(int percent);
// Ends the operation with the text; another operation's end is ignored. The bar goes 250 ms
// later, then the status text is string 1848 "Bereit ".
void EndProgress(UINT textId);
ProgressState CurrentProgress();
// The text of a progress kind of the editor's progress requests (1 to 12), else 0.
UINT ProgressTextId(int kind);
