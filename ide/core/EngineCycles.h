// What every host does with the engine while diagrams run and when it ends: one processing
// cycle for each running diagram, and the give-back of the copy buffer's instance.
#pragma once

// One cycle of every running diagram, newest first, then the thread's windows are brought
// up to date; true when at least one runs.
bool ProcessRunningDiagrams();
// Releases the instance the engine's copy buffer holds (the reference handed out for the
// look-up and the buffer's own); nothing without a system service or copy.
void ReleaseCopyBufferInstance();
