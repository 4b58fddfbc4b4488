// The helper programs of both programs: the editors of info texts ("TextEditor") and of
// symbols ("IconEditor"), chosen in dialog 113 "Hilfsprogramme" (command 1504).
#pragma once
#include <windows.h>

#include <string>

// Asks for a program (*.exe) to use as a helper; "" when cancelled.
std::string ChooseProgramFile();
// Shows the program's dialog template IDD_HELPER_PROGRAMS (its resources, App().instance)
// owned by `owner` (the frame when null); OK writes both settings and hands each program that
// is not empty to the system service. IDOK, or 0 when cancelled.
INT_PTR ShowHelperProgramsDialog(HWND owner);
