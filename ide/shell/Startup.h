// Start-up, message loop and end of the development environment.
#pragma once
#include <windows.h>

#include "ide/shell/WindowClasses.h"

// The stub marker of an unpatched program: no application data appended.
inline constexpr const char* kStubMarker = "ZZZSORVAZZZSORVA00000000";
inline constexpr const char* kRegistrationLibrary = "TolqReg.dll";

// Start-up, message loop, end; always 0.
int RunApplication(HINSTANCE instance, HINSTANCE previous, const char* commandLine, int showCommand);
// The start-up sequence; false means the program must end at once.
bool InitApplication(HINSTANCE instance, HINSTANCE previous, const char* commandLine, int showCommand);
bool RegisterWindowClasses();
bool CreateMainWindow(int showCommand);
void ExitApplication(int exitCode);

// Calls RegisterNewCOMDlls of the registration library (a file name, loaded from the
// program's own folder only) when the library and the export exist; returns whether it was
// called.
bool RegisterNewComponentLibraries(const char* libraryName);
