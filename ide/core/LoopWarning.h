// The engine's warning of a probable endless loop: each program installs its question once;
// the question stops the running diagrams through the program's stop command first.
#pragma once
#include <windows.h>

#include "engine/include/TolqEngine.h"

// The program's side of the question.
struct LoopQuestion {
  UINT stopCommand;  // WM_COMMAND sent to the top-level window of the active window first
  UINT text;         // string ids of the question and its caption
  UINT caption;
  UINT boxType;      // buttons and icon
  int goOnAnswer;    // the box result that lets the flow go on
};

// Hands the callback to the system service with the thresholds (0, 0), once per program;
// nothing without a service (a later call tries again). Returns 0.
int InstallLoopWarning(LoopWarningProc callback);
// Stops the runs and asks: 1 to go on, 0 to stop the flow.
int AskContinueLoopWith(const LoopQuestion& question);
