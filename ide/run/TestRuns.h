// Test runs of diagrams inside the development environment: processing cycles for the
// running diagrams, single steps, reset, the pin style, the endless-loop warning and the
// release of the engine's copy buffer at the end.
#pragma once
#include <windows.h>

#include "ide/core/EngineCycles.h"

// 0 invisible, 1 line, 2 arrow; on the current document.
void SetPinStyle(int style);
// Installs the loop warning once per program.
int InitLoopWarning();
// The engine asks whether a probable endless loop may go on: 1 yes, 0 stop.
int __stdcall AskContinueLoop();
// Gives back the instance the engine's copy buffer holds, then the system service.
void ReleaseCopyBuffer(bool release);
