// What every host does with the engine while diagrams run and when it ends: one processing
// cycle for each running diagram, and the give-back of the copy buffer's instance.
#pragma once

// One cycle of every running diagram, newest first, then the thread's windows are brought
// up to date. True while a running diagram wants further cycles: one whose engine has no input
// that a cycle drives wants none, and the drivers of the cycles (the pump thread, the frame's
// timer) may then rest until the next start, so that a running program waits for its window
// messages instead of spinning.
bool ProcessRunningDiagrams();
// Releases the instance the engine's copy buffer holds (the reference handed out for the
// look-up and the buffer's own); nothing without a system service or copy.
void ReleaseCopyBufferInstance();

// The current document's engine reset, or one processing cycle of it, each followed by a
// refresh; 14 without a current document.
int ResetActiveDiagram();
int StepActiveDiagram();
