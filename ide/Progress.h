// Progress of long engine operations (opening, saving): the text of the running operation
// and its percentage, fed by the engine through ProgressCallback.
#pragma once
#include <windows.h>

struct ProgressState {
  UINT textId = 0;  // 0 while no operation runs
  int percent = 0;
};

void ShowProgress(UINT textId);
// Hands the engine's progress on; the result is ignored by the engine.
int __stdcall ProgressCallback(int percent);
// Ends the progress of the operation with the text (another operation's end is ignored).
void EndProgress(UINT textId);
const ProgressState& CurrentProgress();
// The text of a progress kind of the editor's progress requests (1 to 12), else 0.
UINT ProgressTextId(int kind);
